// An application's devmode entering the settings: the public fields it
// marks in dmFields win over the plug-in's own values of the same settings
// (its defaults, or a block written before the application changed the
// fields), as the core driver's merge makes its own features follow them.
// The core driver validated the devmode before the plug-in sees it: every
// field the core keeps is marked and holds a value the core has, so the
// plug-in takes no field the core does not take. The plug-in takes from
// them what it keeps in its block or reads from the public devmode: the
// collation, the zoom, the copies, the TrueType handling (under the
// PostScript core, where the description keeps its own choice), a form it
// offers (a local form, which the core does not know) named by dmFormName
// and a custom size's width and length. The core's own features (paper, two-sided printing, colour,
// resolution) follow the fields in the core. A value outside the range of
// the setting it enters is brought into the range, and a form name of no
// paper refused, and said.
//
// Inside the framework: a list of notes, no exceptions.
#pragma once

#include <string>
#include <vector>

namespace Kvpf {

class CDeviceModelMgr;

// The start of each note the user interface says on the debug output.
inline constexpr char kDevmodeNotePrefix[] = "Devmode: ";

// The manager's public devmode's marked fields become its settings; the
// notes say, one sentence each, what was brought into a range or not taken.
std::vector<std::string> TakeMarkedPublicFields(CDeviceModelMgr& manager);

}  // namespace Kvpf
