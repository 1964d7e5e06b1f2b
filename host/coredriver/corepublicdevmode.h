// The host's PostScript core driver's mirror of the public devmode: its
// fields kept in step with the core's features, as the core keeps them: the
// paper (dmPaperSize, dmFormName, dmPaperWidth, dmPaperLength and their
// dmFields bits) follows PageSize, dmDuplex follows Duplex, dmColor
// ColorModel, dmPrintQuality and dmYResolution Resolution; and back, a public
// field the devmode marks in dmFields selects its feature's option.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "win/printcore.h"
#include "win/devmode.h"
#include "win/types.h"

namespace host {

// Every core feature's option in the devmode (null: the core's current
// settings).
using CoreOptions = std::map<std::string, std::string>;
CoreOptions ReadCoreOptions(IPrintCoreHelper* core, const DEVMODEW* devmode, DWORD size);

// The public fields of the features whose option differs from `before`
// (every one of them when before is null) are set from the core's current
// settings. printer gives the spooler's forms.
void PublicFieldsFollowCore(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const CoreOptions* before);

// The core's current settings take the options the devmode's marked public
// fields name (duplex, colour, resolution, and a paper whose form name is
// one of the data file's page sizes). printer gives the description, which
// names the core's option of each duplex and colour mode.
void CoreFollowsPublicFields(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode);

// A new devmode takes the printer's initial settings, resolved once where
// the devmode is made so that every road starts from the same ones: the
// paper of the user's measure ("Letter" in U.S. units, else "A4", as the
// plug-in's first merge of a fresh default picks it), and the colour mode
// and two-sided printing the printer's profile pre-configures. The public
// fields follow the core's.
void ResolveInitialDefaults(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, DWORD size);

// The paper a new devmode starts from under the user's measure: "Letter" in
// U.S. units, else "A4".
std::string InitialPaper();

// The public devmode's bit in dmFields of a field of the public model
// ("Copies", "Orientation", "Collate"...); 0 for a name without one.
DWORD PublicFieldBit(const std::string& field);

// A job field (copies, orientation, collation, scale, source, colour,
// duplex, resolution, TrueType, colour matching, media) set since `before`
// carries its dmFields bit, as a devmode filled by a person does: the core
// driver honours only the fields the devmode marks. The paper's fields are
// marked where the paper is followed.
void MarkSetPublicFields(DEVMODEW* devmode, const DEVMODEW& before);

// The bits of the job fields a new devmode fills with their defaults (copies,
// orientation, collation, scale), which the core driver reads only when
// they are marked.
constexpr DWORD kDefaultJobFieldBits = DM_COPIES | DM_ORIENTATION | DM_COLLATE | DM_SCALE;

// A custom size's dimensions are the plug-in's settings (tenths of a
// millimetre), which the core takes as the devmode's paper width and length
// while its current PageSize is "CustomPageSize" and both are positive.
void PaperFollowsCustomSize(IPrintCoreHelper* core, DEVMODEW* devmode, std::int32_t width, std::int32_t length);

}  // namespace host
