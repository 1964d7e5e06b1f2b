// The rules between settings that the Basic tab's controls keep: a sample
// print needs at least two copies; the zoom value can only be typed while
// the application zoom is on, a ticked zoom box starts at 100 and every
// accepted zoom value is checked against the poster settings; the paper-size
// lists change their features through the poster constraint handler. The
// control classes are declared with the dialog-bound controls
// (controls/dlgclasses); the tests they share are here.
//
// Error style: Booleans; a setting that cannot be read matches nothing.
#pragma once

#include <string>

namespace Kvpf {

class CCtrlBase;
class CEditBox;

// The control's feature reads and equals the option byte for byte.
bool IsCtrlSettingValue(CCtrlBase& control, const std::string& feature, const std::string& option);
// The zoom value is not typed: the application zoom is off, whatever the
// layout (the value then is the scale that fits the paper to the output).
bool IsZoomValueReadOnly(CCtrlBase& control);
// "JobType" "SamplePrint" and the box shows exactly "1".
bool IsSamplePrintWithOneCopy(CEditBox& copies);

}  // namespace Kvpf
