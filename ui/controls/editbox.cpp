/*
 * Runs the edit boxes of a settings dialog: text boxes with length and character rules,
 * whole-number boxes and decimal boxes that follow the chosen unit. The base class replaces the
 * window procedure of the edit window, so that hot keys are tried before the edit handles a
 * message. Edit notifications arrive through OnCommand; a loss of focus checks the text, then
 * either writes it through dspInfo_ or shows a message and puts earlier text back. The flags
 * inUpdate_ and validating_ hold back that check while a refresh or an error message is under way.
 */
#include "controls/editbox.h"

#include <algorithm>
#include <cwchar>

#include "base/guardedcall.h"
#include "checkstringcode.h"
#include "controls/decimaltext.h"
#include "controls/dlgclasses/edits.h"
#include "controls/hotkey.h"
#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// GetText reads at most this many characters and the terminator.
constexpr int kEditTextBuffer = 1024;
// Capacities of the range text and of the caption made from it.
constexpr std::size_t kRangeTextCapacity = 128;
constexpr std::size_t kValueTextCapacity = 256;
// Windows gives the Cancel button of a dialog this standard id (IDCANCEL).
constexpr int kCancelItem = 2;

// Finds the box through the window's user data, which SubclassWindow sets and the destructor
// clears. With no box there, the message gets the default handling.
LRESULT CALLBACK EditBoxSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<CEditBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (box == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, window);
    return GuardedCall<LRESULT>("EditBoxSubclassProc", 0, [&] { return box->WindowProc(msg); });
}

// WM_COMMAND carries the notification code in the high word of wParam; the low word holds the
// control id.
bool IsKillFocusCommand(const CMsgInfo* msg)
{
    return msg != nullptr && msg->message == WM_COMMAND && HIWORD(msg->wParam) == EN_KILLFOCUS;
}

std::u16string EditNumberText(std::int64_t number)
{
    std::u16string text;
    const bool negative = number < 0;
    // Negating the lowest 64-bit number directly would overflow, so one is added before the
    // negation and again afterwards in unsigned arithmetic. For -5 this gives -(-4) = 4, then 4 +
    // 1 = 5.
    std::uint64_t rest = negative ? static_cast<std::uint64_t>(-(number + 1)) + 1 : static_cast<std::uint64_t>(number);
    // The do loop runs at least once, so that zero gives "0" and not an empty text.
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + rest % 10));
        rest /= 10;
    } while (rest != 0);
    return negative ? u"-" + text : text;
}

}  // namespace

// Fills the "%s" marks from left to right. A mark without a text left for it vanishes, surplus
// texts are ignored, and a "%s" inside an inserted text stays as it is, because only the format is
// scanned.
std::u16string ReplaceTextInserts(const std::u16string& format, std::initializer_list<std::u16string> texts,
                                  std::size_t capacity)
{
    std::u16string result;
    auto next = texts.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            if (next != texts.end()) result += *next++;
            ++i;
        } else {
            result.push_back(format[i]);
        }
    }
    // The capacity counts a terminator, as for a C buffer: 128 leaves room for 127 characters, and
    // anything longer is cut at the end.
    if (capacity == 0) return {};
    if (result.size() > capacity - 1) result.resize(capacity - 1);
    return result;
}

// --- CEditBox

CEditBox::CEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(owner, dataMgr, dialog, name, kTextKindTitle)
{
}

// The window can outlive this object, so its old procedure is put back before the pointer to the
// box is cleared. IsWindow covers the case that the window has already gone.
CEditBox::~CEditBox()
{
    if (savedProc_ != nullptr && IsWindow(ctrlWindow_)) {
        SetWindowLongPtrW(ctrlWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedProc_));
        SetWindowLongPtrW(ctrlWindow_, GWLP_USERDATA, 0);
    }
}

// Until EndUpdate clears the flag, CanValidate turns down focus losses, so a refresh that moves
// the focus raises no input error.
int CEditBox::BeginUpdate()
{
    inUpdate_ = true;
    return 0;
}

int CEditBox::EndUpdate()
{
    inUpdate_ = false;
    return Refresh();
}

// SubclassWindow does nothing without a window or when it has already run, so calling it after
// each refresh catches the first one that has a window.
int CEditBox::Refresh()
{
    const int result = CCtrlBase::Refresh();
    SubclassWindow();
    return result;
}

// EN_UPDATE comes while the text is being edited, EN_KILLFOCUS when the box is left. The result is
// 1 when the handler accepted the notification, else 0.
LRESULT CEditBox::OnCommand(CMsgInfo& msg)
{
    switch (HIWORD(msg.wParam)) {
    case EN_UPDATE:
        return OnChange(msg) ? 1 : 0;
    case EN_KILLFOCUS:
        return OnKillFocus(msg) ? 1 : 0;
    default:
        return 0;
    }
}

void CEditBox::InitCtrl(int, bool)
{
    SetTitleText();
    // EM_LIMITTEXT restricts what the user can enter, not what SetText puts in. A length of 0
    // means the edit's own largest limit, not an empty box.
    if (dspInfo_ != nullptr)
        SendMessageW(ctrlWindow_, EM_LIMITTEXT, static_cast<WPARAM>(dspInfo_->GetMaxLength()), 0);
    IDeviceModelMgr* manager = dataMgr_ != nullptr ? dataMgr_->GetDeviceModelMgr() : nullptr;
    // Without a device model manager the checker stays null, and CEditBoxChecked::IsValidChars
    // then accepts every text.
    checker_.reset(manager != nullptr ? new CCheckStringCode(manager, GetFeatureName()) : nullptr);
}

void CEditBox::ShowValue()
{
    if (dspInfo_ != nullptr) SetText(dspInfo_->GetText());
    Update();
}

// Keeps the text of dspInfo_ in step with the window while the user types. Nothing is written to
// the settings here; OnKillFocus does that.
bool CEditBox::OnChange(CMsgInfo&)
{
    if (dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    if (text != dspInfo_->GetText()) dspInfo_->SetText(text);
    return true;
}

bool CEditBox::OnKillFocus(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return false;
    // Reads the text that OnChange stored, not the window.
    const std::u16string text = dspInfo_->GetText();
    const bool valid = IsValidText(text);
    if (valid) {
        // ApplyValue is false when the text already is the value, so leaving an unchanged box
        // posts no update. The return value still reports the text as valid.
        if (dspInfo_->ApplyValue()) msg.PostUpdateMessage();
    } else {
        SetSettingA("IsDeltaPosActive", "False");
        // Takes back the last edit instead of showing a message, then sets the caret behind the
        // text.
        SendMessageW(ctrlWindow_, EM_UNDO, 0, 0);
        const WPARAM caret = static_cast<WPARAM>(dspInfo_->GetText().size());
        SendMessageW(ctrlWindow_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    }
    // Emptied on both paths, so that a later EM_UNDO can reach back only to edits made after this
    // focus loss.
    SendMessageW(ctrlWindow_, EM_EMPTYUNDOBUFFER, 0, 0);
    return valid;
}

// Both length limits are inclusive. Derived classes add their character rules through
// IsValidChars.
bool CEditBox::IsValidText(const std::u16string& text)
{
    if (dspInfo_ == nullptr) return false;
    return text.size() >= dspInfo_->GetMinLength() && text.size() <= dspInfo_->GetMaxLength() && IsValidChars(text);
}

bool CEditBox::IsValidChars(const std::u16string&) { return true; }

void CEditBox::GetText(std::u16string& text)
{
    WCHAR buffer[kEditTextBuffer] = {};
    // The buffer size passed includes the terminator, so at most 1023 characters come back.
    // Without a window the text is empty.
    const int length = ctrlWindow_ != nullptr ? GetWindowTextW(ctrlWindow_, buffer, kEditTextBuffer) : 0;
    text.assign(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

void CEditBox::SetText(const std::u16string& text)
{
    SetWindowTextW(ctrlWindow_, text.c_str());
    const WPARAM caret = static_cast<WPARAM>(text.size());
    SendMessageW(ctrlWindow_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

bool CEditBox::IsInvalidNumber(std::u16string&) { return false; }

void CEditBox::ShowInputError() {}

// Decides whether a failed check may bother the user now. Messages other than a focus loss always
// may; a focus loss may not during an update or an error message, nor when the focus goes to a
// Cancel button or to the related control.
bool CEditBox::CanValidate(CMsgInfo* msg)
{
    if (msg == nullptr) return false;
    if (!IsKillFocusCommand(msg)) return true;
    if (validating_ || inUpdate_) return false;
    HWND focus = GetFocus();
    return !IsCancelFocus(focus) && !IsRelatedCtrlFocus(focus, msg);
}

// Lets the user cancel a dialog while the box holds a refused text. A button in this dialog counts
// only while the option says that it is pressed, so reaching it by keyboard does not skip the
// check. The parent dialog's Cancel button counts whenever it has the focus.
bool CEditBox::IsCancelFocus(HWND focus)
{
    if (focus == nullptr) return false;
    std::string pressed;
    const bool cancelPressed =
        dataMgr_ != nullptr && dataMgr_->GetOptionA("IsDefultCancelBtnDown", pressed) == S_OK && pressed == "True";
    for (int id : {kCancelItem, kCancelLikeItem1, kCancelLikeItem2}) {
        HWND item = GetDlgItem(dialog_, id);
        if (item == nullptr || item != focus || !cancelPressed) continue;
        // The button keeps the id and replays this focus loss when the
        // click is abandoned outside it.
        PostMessageW(item, kMsgDeferredFocus, 0, static_cast<LPARAM>(ctrlId_));
        return true;
    }
    HWND parent = GetParent(dialog_);
    return parent != nullptr && focus == GetDlgItem(parent, kCancelItem);
}

// The layout can name one control that belongs to this box. Moving the focus there skips the check
// but still posts the update message, so this test has a side effect when it succeeds.
bool CEditBox::IsRelatedCtrlFocus(HWND focus, CMsgInfo* msg)
{
    if (focus == nullptr || dataMgr_ == nullptr) return false;
    const std::string related = dataMgr_->GetLayoutAttrID("*RelatedCtrlID:", name_);
    if (related.empty()) return false;
    std::u16string library;
    DWORD id = 0;
    if (!dataMgr_->GetLayoutResource(related, "Resource", library, id)) return false;
    if (focus != GetDlgItem(dialog_, static_cast<int>(id))) return false;
    msg->PostUpdateMessage();
    return true;
}

LRESULT CEditBox::WindowProc(CMsgInfo& msg)
{
    CHotKeyEvent hotKey(&msg, dataMgr_, this, ctrlWindow_, dialog_);
    return PassEditMessage(msg, hotKey);
}

LRESULT CEditBox::PassEditMessage(CMsgInfo& msg, CHotKeyEvent& hotKey)
{
    // A handled key stops here and never reaches the edit. Other messages must go on to the saved
    // procedure, which does the actual editing.
    if (hotKey.HandleKey() != 0) return 0;
    if (savedProc_ == nullptr) return static_cast<LRESULT>(E_FAIL);
    return CallWindowProcW(savedProc_, ctrlWindow_, msg.message, msg.wParam, msg.lParam);
}

void CEditBox::SubclassWindow()
{
    // A second run would save EditBoxSubclassProc as the old procedure, and PassEditMessage would
    // then call itself without end.
    if (savedProc_ != nullptr || ctrlWindow_ == nullptr) return;
    // The pointer has to be in place before the procedure is replaced, because the new procedure
    // looks it up for each message.
    SetWindowLongPtrW(ctrlWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    savedProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(ctrlWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditBoxSubclassProc)));
}

// Millimetres are the fallback for a missing option and for an unknown unit name.
int CEditBox::GetUnits()
{
    std::string units;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA("Units", units) != S_OK) return kDisplayUnitMm;
    if (units == "Inches") return kDisplayUnitInch;
    if (units == "Point") return kDisplayUnitPoint;
    return kDisplayUnitMm;
}

std::u16string CEditBox::GetPlainTitle()
{
    std::u16string title;
    ExtractCtrlText(title, GetDisplayName());
    return PlainDisplayName(title);
}

void CEditBox::SetSettingA(const char* name, const char* value)
{
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA(name, value);
}

// --- Single-byte and multi-byte text

bool CEditBoxChecked::OnKillFocus(CMsgInfo& msg)
{
    // A focus loss that CanValidate turns down leaves the typed text in the window, neither
    // written nor restored.
    if (dspInfo_ == nullptr || !CanValidate(&msg)) return false;
    std::u16string text;
    GetText(text);
    const bool valid = IsValidText(text);
    if (!valid) SetSettingA("IsDeltaPosActive", "False");
    if (!AcceptOrRestore(text, valid)) return false;
    msg.PostUpdateMessage();
    return true;
}

// Only a box in the normal state is checked; in other states it never blocks the caller.
bool CEditBoxChecked::Validate()
{
    if (dspInfo_ == nullptr || dspInfo_->GetState() != kCtrlStateNormal) return true;
    std::u16string text;
    GetText(text);
    return AcceptOrRestore(text, IsValidText(text));
}

// Handles both outcomes for OnKillFocus and Validate. lastText_ holds the last accepted text and
// is what a refused one is replaced by.
bool CEditBoxChecked::AcceptOrRestore(const std::u16string& text, bool valid)
{
    if (valid) {
        lastText_ = text;
        dspInfo_->SetText(text);
        dspInfo_->ApplyValue();
        return true;
    }
    // The message and SetFocus can cause another focus loss of this box. The flag makes
    // CanValidate refuse it, so the error is not reported again from within itself.
    validating_ = true;
    ShowInputError();
    SetFocus(ctrlWindow_);
    SetText(lastText_);
    validating_ = false;
    return false;
}

int CEditBoxChecked::EndUpdate()
{
    inUpdate_ = false;
    Refresh();
    std::u16string value;
    // The stored value becomes the text to fall back to, so that a refusal after an update does
    // not bring back an older entry. If the read fails, lastText_ stays as it was.
    if (dataMgr_ != nullptr && dataMgr_->GetOptionW(GetFeatureName(), value) == S_OK) lastText_ = value;
    return 0;
}

bool CEditBoxChecked::IsValidChars(const std::u16string& text)
{
    return checker_ == nullptr || checker_->CheckWideString(text.c_str(), IsSingleByteOnly());
}

void CEditBoxSBCS::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    const std::string feature = GetFeatureName();
    CCstMessage_54(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, feature).Show();
}

void CEditBoxMBCS::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    const std::string feature = GetFeatureName();
    CCstMessage_24(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, feature).Show();
}

// Here the feature's maximum length is measured in bytes of the device's code page, not in
// characters.
void CEditBoxMBCS::FitToByteLength(std::u16string& text)
{
    IDeviceModelMgr* manager = dataMgr_ != nullptr ? dataMgr_->GetDeviceModelMgr() : nullptr;
    if (manager == nullptr || dspInfo_ == nullptr) return;
    TruncateToByteLength(text, GetDxdCodePage(*manager), dspInfo_->GetMaxLength());
}

namespace {

// The refusal of a user ID or document name: message 24 (the length and
// character rules) on devices of type "MF", else message 05 with the box's
// title.
void EditBoxShowUserIdError(IDataMgr& dataMgr, HWND dialog, const std::string& feature,
                            const std::u16string& title)
{
    std::string deviceType;
    if (dataMgr.GetOptionA("pfsst_DeviceType", deviceType) == S_OK && deviceType == "MF") {
        CCstMessage_24(dataMgr, StringLibraryOf(&dataMgr), dialog, feature).Show();
        return;
    }
    CCstMessage_05(dataMgr, StringLibraryOf(&dataMgr), dialog, feature).Show(title);
}

}  // namespace

void CEditBoxMBCS_DocName::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    EditBoxShowUserIdError(*dataMgr_, dialog_, GetFeatureName(), GetPlainTitle());
}

void CEditBoxMBCS_UserID::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    EditBoxShowUserIdError(*dataMgr_, dialog_, GetFeatureName(), GetPlainTitle());
}

// --- Whole numbers

CEditBox_Value::CEditBox_Value(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               int scale)
    : CEditBox(owner, dataMgr, dialog, name), scale_(scale)
{
}

bool CEditBox_Value::Validate()
{
    switch (GetDspState()) {
    case kCtrlStateNormal:
    case kCtrlStateDisabled:
    case kCtrlStateHidden:
        return ValidateNumber(true);
    case kCtrlStateEnabled: {
        // Shown and enabled by the constraints: only what the user typed
        // over the shown value is checked and written.
        std::u16string text;
        GetText(text);
        if (dspInfo_ == nullptr || ShowsStoredValue(text)) return true;
        return ValidateNumber(true);
    }
    // States outside 0, 5, 6 and 7 pass without a check.
    default:
        return true;
    }
}

bool CEditBox_Value::ValidateNumber(bool applyAccepted)
{
    if (dspInfo_ == nullptr) return true;
    std::u16string text;
    GetText(text);
    if (IsInvalidNumber(text)) {
        validating_ = true;
        ShowInputError();
        ShowStoredValue();
        SetFocus(ctrlWindow_);
        validating_ = false;
        return false;
    }
    // IsInvalidNumber has put the text into its plain form by now: "007" has become "7", so with 7
    // shown for the stored value nothing is written.
    if (applyAccepted && !ShowsStoredValue(text)) {
        dspInfo_->SetNumberValue(ToStored(AcceptedValue(text)));
        dspInfo_->ApplyValue();
    }
    return true;
}

int CEditBox_Value::BeginUpdate()
{
    // Typed text that was not stored is dropped here, before the flag is set.
    ShowStoredValue();
    inUpdate_ = true;
    return 0;
}

void CEditBox_Value::InitCtrl(int bits, bool valueChanged)
{
    CEditBox::InitCtrl(bits, valueChanged);
    SetTitleText();
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    // The longer of the two limits sets the length: for -5 to 100 these are 2 and 3 characters, so
    // 3 can be typed. This replaces the limit set by CEditBox::InitCtrl.
    const std::size_t limit = std::max(FormatValue(maximum).size(), FormatValue(minimum).size());
    SendMessageW(ctrlWindow_, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

void CEditBox_Value::ShowValue()
{
    ShowStoredValue();
    Update();
}

void CEditBox_Value::OnUpdate(int bits, bool valueChanged)
{
    InitCtrl(bits, valueChanged);
    ShowValue();
}

// Typing is not followed here; the number is read from the window when the box is left or
// validated.
bool CEditBox_Value::OnChange(CMsgInfo&) { return true; }

bool CEditBox_Value::OnKillFocus(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    // Compared before IsInvalidNumber rewrites the text. With 7 shown, a typed "007" thus counts
    // as changed, and StoreEntry shows it as "7" again.
    const bool unchanged = ShowsStoredValue(text);
    if (!IsInvalidNumber(text)) {
        if (unchanged) return true;
        StoreEntry(text);
        dspInfo_->ApplyValue();
        msg.PostUpdateMessage();
        return true;
    }
    // When the focus goes to Cancel or the related control, the refused text stays in place
    // without a message.
    if (CanValidate(&msg)) {
        SetSettingA("IsDeltaPosActive", "False");
        ShowInputError();
        ShowStoredValue();
        SetFocus(ctrlWindow_);
    }
    return false;
}

void CEditBox_Value::StoreEntry(const std::u16string& text)
{
    // Shows the number as converted back from the stored one, so that the box displays what was
    // really kept.
    const std::int32_t stored = ToStored(AcceptedValue(text));
    dspInfo_->SetNumberValue(stored);
    SetNumberText(ToDisplay(stored));
}

void CEditBox_Value::SetText(const std::u16string& text) { CEditBox::SetText(text); }

// Checks for an optional minus, digits and the range, and on success rewrites the text without
// leading zeros. The range check is made in stored units: with a scale of 10, a typed 25 is
// compared as 250.
bool CEditBox_Value::IsInvalidNumber(std::u16string& text)
{
    if (text.empty()) return true;
    const bool negative = text[0] == u'-';
    const std::size_t start = negative ? 1 : 0;
    if (start == text.size()) return true;
    std::int64_t number = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return true;
        number = number * 10 + (text[i] - u'0');
        // Past every 32-bit limit: out of range whatever the limits are.
        if (number > 0xFFFFFFFFLL) return true;
    }
    // "-0" is refused, like a minus sign alone.
    if (negative && number == 0) {
        text = u"-";
        return true;
    }
    if (negative) number = -number;
    const std::int64_t stored = static_cast<std::int64_t>(number) * scale_;
    if (stored < GetMinValue() || stored > GetMaxValue()) return true;
    text = EditNumberText(number);
    return false;
}

// Expects a text that IsInvalidNumber has accepted, since the characters are not checked again
// here.
std::int32_t CEditBox_Value::AcceptedValue(const std::u16string& text)
{
    std::int64_t number = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    for (std::size_t i = negative ? 1 : 0; i < text.size() && number <= 0xFFFFFFFFLL; ++i)
        number = number * 10 + (text[i] - u'0');
    if (negative) number = -number;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(number, INT32_MIN, INT32_MAX));
}

void CEditBox_Value::ShowInputError() { ShowRangeError(GetPlainTitle()); }

void CEditBox_Value::ShowRangeError(const std::u16string& title)
{
    if (dataMgr_ == nullptr) return;
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    // The greatest number carries the unit the two are in.
    const std::u16string unit = RangeUnitName();
    CCstMessage_01(*dataMgr_, StringLibraryOf(dataMgr_), dialog_)
        .Show(title, FormatValue(minimum), FormatValue(maximum) + (unit.empty() ? u"" : u" " + unit));
}

std::int32_t CEditBox_Value::ToStored(std::int32_t display)
{
    const std::int64_t stored = static_cast<std::int64_t>(display) * scale_;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(stored, INT32_MIN, INT32_MAX));
}

// The division drops the remainder: with a scale of 10, a stored 57 shows as 5.
std::int32_t CEditBox_Value::ToDisplay(std::int32_t stored) { return scale_ != 0 ? stored / scale_ : stored; }

void CEditBox_Value::SetNumberText(std::int32_t display) { SetText(NumberText(display)); }

// Compares texts, not numbers. The shown text may be rounded, and reading it back would then give
// a number other than the stored one, though the user typed nothing.
bool CEditBox_Value::ShowsStoredValue(const std::u16string& text)
{
    return dspInfo_ != nullptr && text == NumberText(ToDisplay(dspInfo_->GetNumber()));
}

void CEditBox_Value::GetRange(std::int32_t& maximum, std::int32_t& minimum)
{
    maximum = ToDisplay(GetMaxValue());
    minimum = ToDisplay(GetMinValue());
}

std::u16string CEditBox_Value::FormatValue(std::int32_t display) { return EditNumberText(display); }

std::int32_t CEditBox_Value::GetMinValue() { return dspInfo_ != nullptr ? dspInfo_->GetMinValue() : 0; }

std::int32_t CEditBox_Value::GetMaxValue() { return dspInfo_ != nullptr ? dspInfo_->GetMaxValue() : 0; }

void CEditBox_Value::ShowStoredValue()
{
    if (dspInfo_ != nullptr) SetNumberText(ToDisplay(dspInfo_->GetNumber()));
}

// --- Decimal lengths

CEditBox_Decimal::CEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                   std::int16_t baseDigits)
    : CEditBox_Value(owner, dataMgr, dialog, name, 10), baseDigits_(baseDigits)
{
    if (dataMgr_ == nullptr || dataMgr_->GetOptionW("DecimalComma", separator_) != S_OK || separator_.empty())
        separator_ = u".";
}

int CEditBox_Decimal::GetUnitScale() { return GetUnitScaleOf(GetUnits()); }

int CEditBox_Decimal::GetFractionDigits() { return GetFractionDigitsOf(GetUnits(), baseDigits_); }

std::int32_t CEditBox_Decimal::ToStored(std::int32_t display) { return DisplayToStoredValue(display, GetUnits()); }

std::int32_t CEditBox_Decimal::ToDisplay(std::int32_t stored)
{
    const std::int32_t shown = StoredToDisplayValue(stored, GetUnits());
    const std::int32_t least = GetMinValue();
    const std::int32_t greatest = GetMaxValue();
    // A stored number outside the limits is shown as it is, not moved to a limit.
    if (stored < least || stored > greatest) return shown;
    // The shown limits are rounded inwards: a number at a limit reads as
    // the limit shown, never as a number the box would refuse.
    const DisplayRange range = StoredRangeToDisplay(least, greatest, GetUnits());
    return std::clamp(shown, range.least, std::max(range.least, range.greatest));
}

void CEditBox_Decimal::GetRange(std::int32_t& maximum, std::int32_t& minimum)
{
    const DisplayRange range = StoredRangeToDisplay(GetMinValue(), GetMaxValue(), GetUnits());
    maximum = range.greatest;
    minimum = range.least;
}

std::u16string CEditBox_Decimal::FormatValue(std::int32_t display)
{
    return FormatDecimalText(display, GetUnitScale(), GetFractionDigits(), separator_, false);
}

std::u16string CEditBox_Decimal::NumberText(std::int32_t display)
{
    // Counts the digits of the unit scale that the box does not show. A scale of 1000 has three
    // digits after the separator; with one shown, two are hidden.
    int hidden = 0;
    for (int scale = GetUnitScale(); scale > 1; scale /= 10) ++hidden;
    hidden -= GetFractionDigits();
    if (hidden > 0) {
        // Half of the last shown place, 50 for two hidden digits: 1270 becomes 1320, which reads
        // 1.3 once the hidden digits are dropped. With a maximum of 1300 the sum is not below it,
        // so 1270 stays.
        std::int32_t half = 5;
        for (int i = 1; i < hidden; ++i) half *= 10;
        std::int32_t maximum = 0;
        std::int32_t minimum = 0;
        GetRange(maximum, minimum);
        // Rounded only while the rounded value stays inside the range, so
        // that the shown text never reads back beyond a limit.
        if (display >= 0 && static_cast<std::int64_t>(display) + half < maximum)
            display += half;
        else if (display < 0 && static_cast<std::int64_t>(display) - half > minimum)
            display -= half;
    }
    return FormatValue(display);
}

bool CEditBox_Decimal::IsInvalidNumber(std::u16string& text)
{
    if (text.empty() || text == u"-") return true;
    for (std::size_t i = text[0] == u'-' ? 1 : 0; i < text.size(); ++i)
        if ((text[i] < u'0' || text[i] > u'9') && separator_.find(text[i]) == std::u16string::npos) return true;
    std::int32_t value = 0;
    if (!ParseDecimalText(text, value, GetUnitScale(), GetFractionDigits(), separator_, false)) return true;
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    if (value < minimum || value > maximum) return true;
    // Set only for an accepted text, and read by AcceptedValue and StoreEntry. Both therefore need
    // a successful IsInvalidNumber call first, as they ignore the text passed to them.
    current_ = value;
    return false;
}

std::int32_t CEditBox_Decimal::AcceptedValue(const std::u16string&) { return current_; }

void CEditBox_Decimal::ShowValue()
{
    if (dspInfo_ != nullptr) current_ = ToDisplay(dspInfo_->GetNumber());
    SetNumberText(current_);
    // Remembers the unit and the text as the window returns it, for ShowsTextOfAnotherUnit.
    shownUnits_ = GetUnits();
    GetText(shownText_);
    Update();
}

bool CEditBox_Decimal::ShowsTextOfAnotherUnit(const std::u16string& text)
{
    // True when the unit has changed since the last ShowValue and the text has not, so the digits
    // still belong to the former unit.
    return shownUnits_ != GetUnits() && text == shownText_;
}

void CEditBox_Decimal::StoreEntry(const std::u16string&)
{
    // Conversion to stored units can round past a limit, so the result is clamped. The inner max
    // keeps the bounds in order, which std::clamp requires.
    dspInfo_->SetNumberValue(std::clamp(ToStored(current_), GetMinValue(), std::max(GetMinValue(), GetMaxValue())));
}

std::u16string CEditBox_Decimal::RangeUnitName()
{
    // GetUnits() is the index, so the order must match the values of the kDisplayUnit constants.
    static constexpr const char* kUnitNames[] = {"Units_Millimeter", "Units_Inches", "Units_Points"};
    std::u16string unitName;
    if (dataMgr_ == nullptr || !dataMgr_->GetFeatureDisplayNameW(kUnitNames[GetUnits()], unitName)) unitName.clear();
    return unitName;
}

// A caption with "%s" gets the allowed range in the current unit, built first from the
// "InputRange" format as minimum, maximum and unit name. Other captions are returned unchanged.
const std::u16string& CEditBox_Decimal::GetValueText()
{
    const std::u16string& base = CCtrlBase::GetValueText();
    if (base.find(u"%s") == std::u16string::npos || dataMgr_ == nullptr) return base;
    // Copied because the base's reference may point to valueText_, which is assigned below.
    const std::u16string text = base;
    std::u16string rangeFormat;
    const std::u16string unitName = RangeUnitName();
    if (!dataMgr_->GetFeatureDisplayNameW("InputRange", rangeFormat)) rangeFormat.clear();
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    const std::u16string range =
        ReplaceTextInserts(rangeFormat, {FormatValue(minimum), FormatValue(maximum), unitName}, kRangeTextCapacity);
    valueText_ = ReplaceTextInserts(text, {range}, kValueTextCapacity);
    toolTipText_ = valueText_;
    return valueText_;
}

}  // namespace Kvpf
