// Hot keys of the controls whose window procedure the library takes over
// (edit boxes, the edit part of editable combo boxes): F1 asks for help once
// the entry is accepted, Alt+D raises the flag the edit boxes consult before
// they check an entry whose focus moves to Cancel, Alt+H raises the help flag
// on an invalid entry, and Alt with another control's access key keeps the
// focus in a box whose entry is invalid. The flags are pseudo-settings of
// the data manager: "IsHelpHotKeyDown", "IsDefultCancelBtnDown" (spelled so)
// and "HotKeyTable". Built on the stack for one message.
#pragma once

#include <cstdint>
#include <string_view>

#include "controls/msginfo.h"
#include "win/types.h"

namespace Kvpf {

class CCtrlBase;
class IDataMgr;

// One row of the access-key table: the character, a zero byte and the
// virtual-key code (16 bits, little-endian).
struct AccessKeyRow {
    std::uint8_t character;
    std::uint8_t zero;
    std::uint8_t keyLow;
    std::uint8_t keyHigh;
};
static_assert(sizeof(AccessKeyRow) == 4);

// The virtual-key code of an access-key character (digits and letters but
// D and H, either case); 0 for any other character.
WORD AccessKeyCode(char character);

class CHotKeyEvent {
public:
    CHotKeyEvent(CMsgInfo* msg, IDataMgr* dataMgr, CCtrlBase* control, HWND focusWindow, HWND dialog)
        : msg_(msg), dataMgr_(dataMgr), control_(control), focusWindow_(focusWindow), dialog_(dialog)
    {
    }
    CHotKeyEvent(const CHotKeyEvent&) = delete;
    CHotKeyEvent& operator=(const CHotKeyEvent&) = delete;
    virtual ~CHotKeyEvent() = default;

    // Non-zero when the message is consumed and must not reach the window's
    // own procedure.
    virtual int HandleKey();

protected:
    // The control's entry is accepted (no control: accepted).
    bool ControlAcceptsEntry();

    CMsgInfo* msg_;
    IDataMgr* dataMgr_;
    CCtrlBase* control_;
    HWND focusWindow_;
    HWND dialog_;
};

// The favorite-name boxes: Alt+D on an invalid entry keeps the focus in the
// box instead of raising the flag.
class CHotKeyEvent_DeleteAction : public CHotKeyEvent {
public:
    using CHotKeyEvent::CHotKeyEvent;
    int HandleKey() override;
};

}  // namespace Kvpf
