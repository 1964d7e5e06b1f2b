// The host's PostScript core driver's settings and its mirror of the public
// devmode, from what a core driver has: the printer's data file (its
// features, options and their display names and sizes), the spooler's
// forms, the user's locale and the public DEVMODE. The public fields are
// kept in step with the core's features as the core keeps them: the paper
// (dmPaperSize, dmFormName, dmPaperWidth, dmPaperLength and their dmFields
// bits) follows PageSize, dmDuplex follows Duplex, dmColor ColorModel,
// dmDefaultSource InputSlot (its options numbered from DMBIN_USER, as the
// core's device capabilities number the bins), dmPrintQuality and
// dmYResolution Resolution; and back, a public field the
// devmode marks in dmFields selects its feature's option, the paper by its
// number (a custom size by its width and length), else by its form's name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win/devmode.h"
#include "win/printcore.h"
#include "win/scoped.h"
#include "win/types.h"

namespace host {

// The PostScript core over the printer's data file. Raises HostError naming
// the printer when the spooler gives no data file or the core cannot read it.
win::ScopedInterface<IPrintCoreHelperPS> OpenPostScriptCore(HANDLE printer, const std::string& printerName);

// Every core feature's option in the devmode (null: the core's current
// settings).
using CoreOptions = std::map<std::string, std::string>;
CoreOptions ReadCoreOptions(IPrintCoreHelper* core, const DEVMODEW* devmode, DWORD size);

// Copies every core feature's option from one set of the core's settings to
// another: a devmode's (with its size), or the core's current settings (null).
void CopyCoreOptions(IPrintCoreHelper* core, const DEVMODEW* from, DWORD fromSize, DEVMODEW* to, DWORD toSize);

// The public fields of the features whose option in `now` differs from
// `before` (every one of them when before is null) are set from `now`.
// printer gives the spooler's forms.
void PublicFieldsFollowOptions(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const CoreOptions& now,
                               const CoreOptions* before);
// The same from the core's current settings.
void PublicFieldsFollowCore(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const CoreOptions* before);

// The public fields of the core's features hold its current settings; the
// paper's only when the page size is another than `paperBefore` (the page
// size the fields were read with; empty: always), so that a form the fields
// name beyond the data file's page sizes stays named.
void PublicFieldsHoldCore(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const std::string& paperBefore);

// The core's current settings take the options the devmode's marked public
// fields name (duplex, colour, paper source, resolution, and the paper: its
// number, a custom size, or a form whose name is one of the data file's page
// sizes).
// printer gives the spooler's forms.
void CoreFollowsPublicFields(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode);
// The core's current page size takes the paper the devmode's marked public
// fields name (a user interface wrote them itself: a size of the user's own
// goes the custom size's road), and the public paper fields follow the page
// size it took. False when the core's paper stays as it was.
bool CoreFollowsPublicPaper(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode);

// The core driver takes a devmode an application gives as its own, as it
// validates every devmode before its plug-in sees it: each public field it
// keeps (orientation, paper, scale, copies, paper source, resolution,
// colour, two-sided printing, TrueType handling, collation) then holds what
// the core prints and is marked in dmFields. A field the devmode marks is
// taken when the core has that value; a field it does not mark holds the
// core's own: its feature's option in the devmode's core data, else the
// core's default (portrait, one copy, 100 percent, collated, the printer's
// fonts for TrueType fonts). A marked value no setting of the core has is
// not taken: the core keeps its own, and a note (one sentence) says which
// field, what it held and what is taken instead. A form name that is
// neither a page size of the data file nor a spooler form is left marked
// for the plug-in, which keeps the user's local forms. The devmode is one
// this core laid out (BuildCoreDevmode, its core data readable); the core's
// current settings become the devmode's. printer gives the spooler's forms.
std::vector<std::string> TakeApplicationDevmode(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode,
                                                DWORD size);

// A new devmode takes the paper of the user's measure ("Letter" in U.S.
// units, else "A4"), as the core picks it for a devmode it makes; the
// public fields follow.
void ResolveInitialDefaults(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, DWORD size);

// The paper a new devmode starts from under the user's measure: "Letter" in
// U.S. units, else "A4".
std::string InitialPaper();

// The bits of the job fields a new devmode fills with their defaults (copies,
// orientation, collation, scale), which the core driver reads only when
// they are marked.
constexpr DWORD kDefaultJobFieldBits = DM_COPIES | DM_ORIENTATION | DM_COLLATE | DM_SCALE;

// A custom size's dimensions (tenths of a millimetre), which the core takes
// as the devmode's paper width and length while its current PageSize is
// "CustomPageSize" and both are positive.
void PaperFollowsCustomSize(IPrintCoreHelper* core, DEVMODEW* devmode, std::int32_t width, std::int32_t length);

}  // namespace host
