/*
 * Decides for one key message whether a control's hot key consumes it, and checks the control's
 * entry on the way. HandleKey sorts by message and key, then passes its result on through flags in
 * the data manager or by moving the focus back. The flag for Alt+D goes up on key down and comes
 * down on key up, so both messages have to pass through here. The derived class steps in ahead of
 * the base handling for a single case, Alt+D on a refused entry.
 */
#include "controls/hotkey.h"

#include <string>

#include "controls/ctrlbase.h"
#include "idatamgr.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr WORD kKeyF1 = 0x70;
constexpr WORD kKeyD = 0x44;
constexpr WORD kKeyH = 0x48;

constexpr AccessKeyRow Row(char character, WORD key)
{
    // The key is split into low and high byte; AccessKeyCode joins them again.
    return {static_cast<std::uint8_t>(character), 0, static_cast<std::uint8_t>(key & 0xFF),
            static_cast<std::uint8_t>(key >> 8)};
}

// Digits 1 to 9 and 0, then each letter but D and H, lower case before
// upper case, A to Z.
constexpr AccessKeyRow kAccessKeyTable[] = {
    Row('1', 0x31), Row('2', 0x32), Row('3', 0x33), Row('4', 0x34), Row('5', 0x35), Row('6', 0x36),
    Row('7', 0x37), Row('8', 0x38), Row('9', 0x39), Row('0', 0x30), Row('a', 0x41), Row('A', 0x41),
    Row('b', 0x42), Row('B', 0x42), Row('c', 0x43), Row('C', 0x43), Row('e', 0x45), Row('E', 0x45),
    Row('f', 0x46), Row('F', 0x46), Row('g', 0x47), Row('G', 0x47), Row('i', 0x49), Row('I', 0x49),
    Row('j', 0x4A), Row('J', 0x4A), Row('k', 0x4B), Row('K', 0x4B), Row('l', 0x4C), Row('L', 0x4C),
    Row('m', 0x4D), Row('M', 0x4D), Row('n', 0x4E), Row('N', 0x4E), Row('o', 0x4F), Row('O', 0x4F),
    Row('p', 0x50), Row('P', 0x50), Row('q', 0x51), Row('Q', 0x51), Row('r', 0x52), Row('R', 0x52),
    Row('s', 0x53), Row('S', 0x53), Row('t', 0x54), Row('T', 0x54), Row('u', 0x55), Row('U', 0x55),
    Row('v', 0x56), Row('V', 0x56), Row('w', 0x57), Row('W', 0x57), Row('x', 0x58), Row('X', 0x58),
    Row('y', 0x59), Row('Y', 0x59), Row('z', 0x5A), Row('Z', 0x5A),
};
// Ten digits and 24 letters in two cases make 58 rows.
static_assert(std::size(kAccessKeyTable) == 58);

// Virtual-key codes of digits and letters equal the ASCII codes of '0' to '9' and 'A' to 'Z', so
// lower case needs the table.
bool IsAlphanumericKey(WORD key) { return (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A); }

}  // namespace

WORD AccessKeyCode(char character)
{
    for (const AccessKeyRow& row : kAccessKeyTable)
        if (row.character == static_cast<std::uint8_t>(character))
            return static_cast<WORD>(row.keyLow | (row.keyHigh << 8));
    return 0;
}

bool CHotKeyEvent::ControlAcceptsEntry() { return control_ == nullptr || control_->ValidateOnHotKey(); }

int CHotKeyEvent::HandleKey()
{
    if (msg_ == nullptr || dataMgr_ == nullptr) return 0;
    const auto key = static_cast<WORD>(msg_->wParam & 0xFFFF);
    switch (msg_->message) {
    case WM_KEYDOWN:
        if (key != kKeyF1) return 0;
        // Raised before the entry is checked, and left raised when the entry is refused.
        dataMgr_->SetOptionA("IsHelpHotKeyDown", "True");
        // A missing control counts as accepted, so the pointer needs its own test before the help
        // call.
        if (ControlAcceptsEntry() && control_ != nullptr) control_->OnHelp(*msg_);
        return 1;
    case WM_SYSKEYDOWN: {
        // Other Alt combinations, such as Alt+F4, stay unconsumed and reach the window's own
        // procedure.
        if (!IsAlphanumericKey(key)) return 0;
        if (key == kKeyD) {
            dataMgr_->SetOptionA("IsDefultCancelBtnDown", "True");
            return 1;
        }
        if (key == kKeyH) {
            // The check runs first and only a refusal raises the flag; the key is consumed either
            // way.
            if (!ControlAcceptsEntry()) dataMgr_->SetOptionA("IsHelpHotKeyDown", "True");
            return 1;
        }
        // The display rebuilds the table from its controls' access keys.
        SendMessageW(dialog_, kMsgUpdateHotKeys, 0, 0);
        // SendMessageW returns after the dialog has handled the message, so the table is read only
        // once the rebuild is done.
        std::string table;
        if (dataMgr_->GetOptionA("HotKeyTable", table) != S_OK) return 1;
        for (char character : table) {
            // A 'b' or 'B' in the table matches Alt+B (0x42). Characters without a code give 0,
            // which no key that got this far can equal.
            if (AccessKeyCode(character) != key) continue;
            if (!ControlAcceptsEntry() && focusWindow_ != nullptr) SetFocus(focusWindow_);
            // One match is enough: a character listed twice must not check the entry twice.
            break;
        }
        return 1;
    }
    case WM_SYSKEYUP:
        if (key != kKeyD) return 0;
        dataMgr_->SetOptionA("IsDefultCancelBtnDown", "False");
        return 1;
    default:
        return 0;
    }
}

int CHotKeyEvent_DeleteAction::HandleKey()
{
    // An accepted entry falls through to the base class, which raises the flag as usual.
    if (msg_ != nullptr && msg_->message == WM_SYSKEYDOWN && (msg_->wParam & 0xFFFF) == kKeyD &&
        !ControlAcceptsEntry()) {
        if (focusWindow_ != nullptr) SetFocus(focusWindow_);
        return 1;
    }
    return CHotKeyEvent::HandleKey();
}

}  // namespace Kvpf
