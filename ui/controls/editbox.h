// The edit boxes: controls that let the user type a setting. Free text
// (single-byte or multi-byte), whole numbers and decimal lengths shown in
// the unit the user chose. What is typed lives in the display info while the
// user types; the box checks the entry when it loses the focus and again
// when the page is confirmed, writes a valid entry to the feature through
// the display info (no constraint check) and answers an invalid one with a
// numbered constraint message, the previous value shown again and the focus
// kept in the box.
//
// The box takes over its window's procedure (the object in GWLP_USERDATA)
// so that the hot-key handler sees every message first. A focus loss to the
// Cancel button while the mouse is held on it is deferred to the button,
// which replays it when the click is abandoned.
//
// Error style: Booleans (false: refused, or the entry is invalid); nothing
// throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/ctrlbase.h"

namespace Kvpf {

class CCheckStringCode;
class CHotKeyEvent;

// Dialog items a focus loss to which defers the check (Cancel and the two
// cancel-like items of the templates).
inline constexpr int kCancelLikeItem1 = 3110;
inline constexpr int kCancelLikeItem2 = 3033;

class CEditBox : public CCtrlBase {
public:
    CEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CEditBox() override;

    int BeginUpdate() override;
    int EndUpdate() override;
    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void InitCtrl(int bits, bool valueChanged) override;
    void ShowValue() override;

    // EN_UPDATE: the window text goes into the display info.
    virtual bool OnChange(CMsgInfo& msg);
    // EN_KILLFOCUS: a valid entry is applied, an invalid one undone.
    virtual bool OnKillFocus(CMsgInfo& msg);
    // Length within the display info's limits and IsValidChars.
    virtual bool IsValidText(const std::u16string& text);
    virtual bool IsValidChars(const std::u16string& text);
    // The window text (at most 1,023 characters).
    virtual void GetText(std::u16string& text);
    // Sets the window text with the caret after its last character.
    virtual void SetText(const std::u16string& text);
    // True when the text is refused as a number (numeric boxes normalise
    // an accepted text in place).
    virtual bool IsInvalidNumber(std::u16string& text);
    virtual void ShowInputError();
    // Whether a focus loss may be checked now (see the cancel deferral).
    virtual bool CanValidate(CMsgInfo* msg);
    // Every message of the edit window: the hot-key handler first.
    virtual LRESULT WindowProc(CMsgInfo& msg);
    // Takes over the edit window's procedure, once.
    virtual void SubclassWindow();

    // The setting "Units": 1 "Inches", 2 "Point", 0 anything else.
    int GetUnits();

protected:
    // The hot-key handler's turn first, then the edit window's own
    // procedure (E_FAIL when the window was never taken over).
    LRESULT PassEditMessage(CMsgInfo& msg, CHotKeyEvent& hotKey);
    // The title as a person reads it in a message (PlainDisplayName).
    std::u16string GetPlainTitle();
    void SetSettingA(const char* name, const char* value);
    bool IsCancelFocus(HWND focus);
    bool IsRelatedCtrlFocus(HWND focus, CMsgInfo* msg);

    std::unique_ptr<CCheckStringCode> checker_;
    bool validating_ = false;
    bool inUpdate_ = false;
    WNDPROC savedProc_ = nullptr;
};

// The text boxes that check their characters against the device's codes:
// a refused entry is answered with the box's message and the last accepted
// text shown again.
class CEditBoxChecked : public CEditBox {
public:
    using CEditBox::CEditBox;

    bool Validate() override;
    int EndUpdate() override;
    bool OnKillFocus(CMsgInfo& msg) override;
    bool IsValidChars(const std::u16string& text) override;

protected:
    // Whether only single-byte characters are admitted.
    virtual bool IsSingleByteOnly() const = 0;
    // The end of a check of the typed text, when the page is confirmed or
    // the box is left. A valid text becomes the last accepted one and
    // reaches the feature; a refused one is answered with the box's message
    // (the message box's own focus change is not checked again), and the box
    // takes the focus back showing the last accepted text. Returns `valid`.
    bool AcceptOrRestore(const std::u16string& text, bool valid);

    std::u16string lastText_;
};

// Single-byte text (passwords, IDs, form names, addresses): message 54.
class CEditBoxSBCS : public CEditBoxChecked {
public:
    using CEditBoxChecked::CEditBoxChecked;
    void ShowInputError() override;

protected:
    bool IsSingleByteOnly() const override { return true; }
};

// Multi-byte text (names, comments, user IDs): message 24.
class CEditBoxMBCS : public CEditBoxChecked {
public:
    using CEditBoxChecked::CEditBoxChecked;
    void ShowInputError() override;
    // Shortens the text until its form in the description's code page takes
    // at most the display info's maximum length in bytes.
    virtual void FitToByteLength(std::u16string& text);

protected:
    bool IsSingleByteOnly() const override { return false; }
};

// A document-name box: message 05 with its title, or 24 on devices of type
// "MF" (the user-ID boxes' message).
class CEditBoxMBCS_DocName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    void ShowInputError() override;
};

// Whole numbers, scaled by the scale factor (1 in every box of the system).
class CEditBox_Value : public CEditBox {
public:
    CEditBox_Value(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int scale);

    bool Validate() override;
    int BeginUpdate() override;
    void InitCtrl(int bits, bool valueChanged) override;
    void ShowValue() override;
    void OnUpdate(int bits, bool valueChanged) override;
    bool OnChange(CMsgInfo& msg) override;
    bool OnKillFocus(CMsgInfo& msg) override;
    void SetText(const std::u16string& text) override;
    bool IsInvalidNumber(std::u16string& text) override;
    // Message 01 with the title and the range.
    void ShowInputError() override;
    // Message 01 naming the box by the given title, with the range and its
    // unit.
    void ShowRangeError(const std::u16string& title);
    // The name of the unit the box's numbers are in; empty for a count.
    virtual std::u16string RangeUnitName() { return {}; }

    virtual std::int32_t ToStored(std::int32_t display);
    virtual std::int32_t ToDisplay(std::int32_t stored);
    virtual void SetNumberText(std::int32_t display);
    virtual void SetScale(int scale) { scale_ = scale; }
    virtual int GetScale() { return scale_; }
    // The limits in display units.
    virtual void GetRange(std::int32_t& maximum, std::int32_t& minimum);
    virtual std::u16string FormatValue(std::int32_t display);
    // The text the box shows for a display value.
    virtual std::u16string NumberText(std::int32_t display) { return FormatValue(display); }
    // The text is the one shown for the stored value: the user entered
    // nothing new, so the stored value stays (a length shown rounded in
    // inches would otherwise come back a tenth of a millimetre off).
    bool ShowsStoredValue(const std::u16string& text);
    // The limits in stored units.
    virtual std::int32_t GetMinValue();
    virtual std::int32_t GetMaxValue();

protected:
    // The display value of an accepted text.
    virtual std::int32_t AcceptedValue(const std::u16string& text);
    // Sets an accepted entry (left by the focus) as the display info's value.
    virtual void StoreEntry(const std::u16string& text);
    // The stored value shown again after a refused entry.
    void ShowStoredValue();
    bool ValidateNumber(bool applyAccepted);

    int scale_;
};

// Lengths in the user's unit with the user's decimal separator. Built only
// as the base of the decimal spin box.
class CEditBox_Decimal : public CEditBox_Value {
public:
    CEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     std::int16_t baseDigits);

    void ShowValue() override;
    // The caption; a "%s" in it becomes the range in the current unit.
    const std::u16string& GetValueText() override;
    // The display name of the current unit ("Units_Millimeter", ...).
    std::u16string RangeUnitName() override;
    bool IsInvalidNumber(std::u16string& text) override;
    std::int32_t ToStored(std::int32_t display) override;
    // A stored number within the limits shows within the shown range.
    std::int32_t ToDisplay(std::int32_t stored) override;
    // The limits in the current unit, inside the stored ones
    // (StoredRangeToDisplay).
    void GetRange(std::int32_t& maximum, std::int32_t& minimum) override;
    std::u16string NumberText(std::int32_t display) override;
    std::u16string FormatValue(std::int32_t display) override;
    // 10 for millimetres, 100 for inches, 1 for points.
    virtual int GetUnitScale();

    // The fraction digits shown in the current unit.
    int GetFractionDigits();
    std::int32_t GetCurrentValue() const { return current_; }
    // Whether the box still shows the text it wrote itself in a unit that
    // has changed since (in another dialog or on another page): no entry of
    // the user's, only a number in the old unit.
    bool ShowsTextOfAnotherUnit(const std::u16string& text);
    const std::u16string& GetSeparator() const { return separator_; }

protected:
    std::int32_t AcceptedValue(const std::u16string& text) override;
    // Clamped to the stored limits; the text stays as typed.
    void StoreEntry(const std::u16string& text) override;

    std::int32_t current_ = 0;
    std::int16_t baseDigits_;
    std::u16string separator_;
    std::u16string valueText_;
    int shownUnits_ = -1;
    std::u16string shownText_;
};

// Replaces each "%s" of the format by the next text, in order (a "%s"
// without a text left becomes empty), keeps every other character as it is
// and cuts the result to capacity - 1 characters: a format from a resource
// or a setting is never handed to a printf.
std::u16string ReplaceTextInserts(const std::u16string& format, std::initializer_list<std::u16string> texts,
                                  std::size_t capacity);

}  // namespace Kvpf
