// Whether the job prints in colour, as every picture of a print shows it:
// the sheets' pictures draw their ink in grey while it does not.
//
// Error style: a setting that cannot be read asks for nothing (colour).
#pragma once

namespace Kvpf {

class IDataMgr;

// Not while the core's colour mode ("ColorMode") asks for black and white,
// nor while it asks for colour and the description's colour mode
// ("OutputColor") is gray.
bool PrintsInColour(IDataMgr* dataMgr);

}  // namespace Kvpf
