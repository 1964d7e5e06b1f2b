// The colour-profile settings page: whether colour matching uses ICC profile
// files and which file serves the monitor and the input image. A profile
// file that fails the file check (iccprofilecheck.h) never stays in the
// settings: the page's activation and the browse button refuse it with
// message 10 naming the reason. The page and button classes are declared
// with the other display and control classes (display/dspclasses.h,
// controls/dlgclasses/buttons.h).
//
// Error style: result codes of the file check (0 when the file passes or is
// not in use); messages are shown, not returned.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// Caption ids of message 10 by the check's result; the text is the next id.
inline constexpr DWORD kProfileCannotOpenCaption = 4087;
inline constexpr DWORD kProfileBadPathCaption = 4091;
inline constexpr DWORD kProfileRefusedCaption = 4093;

// Runs the file check on `path` for the path feature ("MonitorICCSetting"
// or "InputImageICCSetting"): 0 when it passes, else the negative result.
std::int32_t TestProfileFile(IDataMgr* dataMgr, const char* feature, const std::u16string& path);

// Message 10 for a refused profile, naming the file (the part of the path
// after its last backslash). A path that is not empty and holds no
// backslash shows nothing.
void ShowProfileFileMessage(IDataMgr* dataMgr, HWND owner, const std::u16string& path, std::int32_t code);

}  // namespace Kvpf
