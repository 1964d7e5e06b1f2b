/*
 * Takes the width and length of a custom paper form, typed or stepped, and shows the sizes
 * allowed. A box reads its PostScript limits in Initialize, keeps arrow steps in the display
 * information and writes the feature when the focus leaves, where a refused entry is also
 * answered. It tells typing from its own output by comparing the window's text with keptText_. The
 * range text reads its four limits in EndUpdate, and Refresh rebuilds it when the unit changes.
 * For PostScript, box and range text get their limits from ReadCoreCustomSizeLimits, so the two
 * agree.
 */
#include "pages/customformsize.h"

#include <cstring>
#include <vector>

#include "controls/decimaltext.h"
#include "controls/hotkey.h"
#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// True while a size box shows its own message: the focus changes that the
// message box causes are not handled as the user leaving a box.
bool g_customFormBoxReporting = false;

// FormatScaledNumber swaps the first "." of this text for the separator, so the decimal point must
// stay ahead of any other dot in it.
constexpr DWORD kScaledNumberTemplate = 50128;
constexpr DWORD kRangeTemplate = 20505;

struct UnitNameRow {
    int unit;
    DWORD text;
};
// A unit missing from this table leaves FormatLimit's unitName as the caller passed it.
constexpr UnitNameRow kUnitNames[] = {{kDisplayUnitMm, 13093}, {kDisplayUnitInch, 20506}, {kDisplayUnitPoint, 35235}};

// Widens byte by byte, which is right only for ASCII such as the digits of std::to_string; other
// text needs a real conversion.
std::u16string AsciiText(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Only the first entry of the attribute counts. A missing or empty list gives false, like a text
// that is no whole number.
bool FirstNumber(IDataMgr& dataMgr, const char* feature, const char* attribute, std::int32_t& value)
{
    std::vector<std::string> values;
    if (dataMgr.GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) return false;
    return ParseWholeNumber(values.front(), value);
}

}  // namespace

// The value is split by unsigned division, so it must not be negative when there is a divisor.
// With divisor 100, 1105 gives the inserts "11" and "05"; with divisor 10, 2159 gives "215" and
// "9".
std::u16string FormatScaledNumber(IDataMgr& dataMgr, std::int32_t value, std::uint32_t divisor,
                                  const std::u16string& separator)
{
    // FormatLimit passes 0 for points; leaving here also keeps the division below from dividing by
    // zero.
    if (divisor == 0) return AsciiText(std::to_string(value));
    std::u16string pattern = LoadFormText(dataMgr, kScaledNumberTemplate);
    const std::size_t dot = pattern.find(u'.');
    // Done before the inserts go in, while the only dots are the template's own.
    if (dot != std::u16string::npos) pattern.replace(dot, 1, separator);
    const std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    const std::uint32_t whole = magnitude / divisor;
    const std::uint32_t rest = magnitude % divisor;
    std::string fraction = std::to_string(rest);
    // Without the zero, 1105 hundredths would read as 11.5 instead of 11.05. A remainder by 10 has
    // one digit and needs no filling.
    if (divisor == 100 && fraction.size() < 2) fraction.insert(0, 1, '0');
    return FormatInserts(pattern, {AsciiText(std::to_string(whole)), AsciiText(fraction)});
}

// Both limits are written together at the end, so on false the caller's values are as they were.
bool ReadCoreCustomSizeLimits(IDataMgr& dataMgr, bool height, std::int32_t& lower, std::int32_t& upper)
{
    DWORD type = 0;
    DWORD size = 0;
    const BYTE* data = nullptr;
    if (FAILED(dataMgr.GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data,
                                          &size)) ||
        data == nullptr)
        return false;
    // Entries of order, minimum and maximum; entry 0 the width, 1 the height.
    constexpr DWORD kEntry = 3 * sizeof(std::int32_t);
    // An entry is 12 bytes: the width lies in bytes 0 to 11, the height in 12 to 23. The height
    // thus needs a block of at least 24 bytes, while the width is content with 12.
    const DWORD offset = height ? kEntry : 0;
    if (size < offset + kEntry) return false;
    std::int32_t entry[3] = {};
    // Copied out because a byte pointer promises no alignment for 32-bit numbers.
    std::memcpy(entry, data + offset, sizeof entry);
    // entry[0], the order, is not used; the limits change here from micrometres to the stored
    // tenths of a millimetre.
    lower = LowerLimitFromMicrometres(entry[1]);
    upper = UpperLimitFromMicrometres(entry[2]);
    return true;
}

// --- The boxes' constraint handler

std::int32_t CCstHandler_Decimal_CustomForm::GetFeatureConstraint(const std::string& feature)
{
    // Asks CCstHandler_Override directly, going past the immediate base class
    // CCstHandler_CustomForm.
    std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    FormRecord record;
    // The dimming only replaces codes up to kCstActionChecked, so a higher one from the base
    // stands. With no form selected the base's code is returned as it is.
    if (SelectedRecord(record) && !forms_->CanModifyForm(record, Access()) && code <= kCstActionChecked)
        code = kCstActionDimOut;
    return code;
}

// --- The boxes

bool CSpinEditBox_Decimal_CustomForm::IsPostScript()
{
    std::string kind;
    return dataMgr_ != nullptr && dataMgr_->GetOptionA("PDLKind", kind) == S_OK && kind == "PS";
}

// True without reading anything when the driver is not PostScript, as the limits then come from
// the base class. A layout feature other than "CustomFormLength" is read as the width.
bool CSpinEditBox_Decimal_CustomForm::ReadCoreDriverRange()
{
    if (!IsPostScript()) return true;
    // The layout node names the feature: the display information is bound
    // to it only at the first refresh, after this.
    std::string feature;
    if (!dataMgr_->GetLayoutFeature(GetName(), feature)) return false;
    return ReadCoreCustomSizeLimits(*dataMgr_, feature == "CustomFormLength", psLower_, psUpper_);
}

bool CSpinEditBox_Decimal_CustomForm::Initialize(CToolTip* toolTip)
{
    // Display information means the box is already set up; going on would install a second handler
    // and subclass the window again.
    if (HasDspInfo()) return true;
    if (dataMgr_ == nullptr) return false;
    InstallOwnedHandler(*this, dataMgr_,
                        std::make_unique<CCstHandler_Decimal_CustomForm>(dataMgr_->GetCstHandler(), dataMgr_, forms_));
    AddTips(toolTip);
    if (!IsFeatureAvailable()) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        // The arrows are a window of their own and would stay visible beside the hidden edit box.
        if (HWND spin = GetSpinWindow()) SetCtrlState(kCtrlStateHidden, spin);
        return false;
    }
    SubclassWindow();
    // This result decides Initialize: PostScript without readable limits gives false even though
    // the window is subclassed by now.
    return ReadCoreDriverRange();
}

// For PostScript the limits are in stored tenths of a millimetre and are 0 until Initialize has
// read them.
std::int32_t CSpinEditBox_Decimal_CustomForm::GetMinValue()
{
    return IsPostScript() ? psLower_ : CSpinEditBox_Decimal::GetMinValue();
}

std::int32_t CSpinEditBox_Decimal_CustomForm::GetMaxValue()
{
    return IsPostScript() ? psUpper_ : CSpinEditBox_Decimal::GetMaxValue();
}

std::u16string CSpinEditBox_Decimal_CustomForm::ReadEditText()
{
    // Holds 255 characters and the closing zero; a longer entry is cut. Without a window the text
    // is empty.
    WCHAR text[256] = {};
    if (ctrlWindow_ != nullptr) GetWindowTextW(ctrlWindow_, text, 256);
    return text;
}

int CSpinEditBox_Decimal_CustomForm::Refresh()
{
    const std::u16string text = ReadEditText();
    // Typing means that this box has the focus and its text changed since the last look. If
    // keptText_ is "210" and the user has made it "21", this refresh leaves the box alone and
    // remembers "21".
    const bool typing = ctrlWindow_ != nullptr && GetFocus() == ctrlWindow_ && text != keptText_;
    keptText_ = text;
    if (typing) return 0;
    const int result = CSpinEditBox_Decimal::Refresh();
    // Read again because the base may have written another text; OnTextChanged and the next
    // Refresh compare with this one.
    keptText_ = ReadEditText();
    return result;
}

bool CSpinEditBox_Decimal_CustomForm::OnTextChanged(CMsgInfo& msg)
{
    // EN_CHANGE also comes when the program sets the text. An unchanged text or a box without the
    // focus is therefore not taken as the user's edit.
    const std::u16string text = ReadEditText();
    if (text == keptText_ || ctrlWindow_ == nullptr || GetFocus() != ctrlWindow_) return false;
    std::string save;
    // Only the step from "Disable" to "Enable" posts an update, so further keys do not refresh the
    // dialog each time. The refresh that follows finds the user typing and keeps the entry.
    if (dataMgr_->GetOptionA("SaveCustomForm", save) == S_OK && save == "Disable") {
        dataMgr_->SetOptionA("SaveCustomForm", "Enable");
        msg.PostUpdateMessage();
    }
    return true;
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) == EN_CHANGE && dataMgr_ != nullptr) OnTextChanged(msg);
    return CSpinEditBox_Decimal::OnCommand(msg);
}

bool CSpinEditBox_Decimal_CustomForm::Validate()
{
    // OK only asks whether the entry could be taken; the value itself is
    // stored when the box loses the focus.
    std::u16string text;
    GetText(text);
    if (!IsInvalidNumber(text)) return true;
    std::string oversized;
    return dataMgr_ != nullptr && dataMgr_->GetOptionA("DisplayOversizedPaper", oversized) == S_OK &&
           oversized == "On";
}

bool CSpinEditBox_Decimal_CustomForm::ValidateOnHotKey() { return CSpinEditBox_Decimal::Validate(); }

LRESULT CSpinEditBox_Decimal_CustomForm::OnDeltaPos(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || msg.lParam == 0) return 1;
    // The step is computed in the displayed unit, while the display information holds the stored
    // one, hence ToStored in the next line.
    current_ = ComputeDeltaValue(*reinterpret_cast<const NMUPDOWN*>(msg.lParam));
    dspInfo_->SetNumberValue(ToStored(current_));
    SetNumberText(current_);
    // A nonzero answer to UDN_DELTAPOS stops the up-down control from changing its own position;
    // the number is kept here instead.
    return 1;
}

// With "," as separator "21,5" passes the character check, while "21.5" and "21 mm" are refused.
// Where a "-" may stand is left to ParseDecimalText. current_ changes only on success.
bool CSpinEditBox_Decimal_CustomForm::ParseValueText(const std::u16string& text)
{
    const bool negativeAllowed = dspInfo_ != nullptr && dspInfo_->GetMinValue() < 0;
    for (char16_t c : text) {
        const bool allowed = (c >= u'0' && c <= u'9') || GetSeparator().find(c) != std::u16string::npos ||
                             (negativeAllowed && c == u'-');
        if (!allowed) return false;
    }
    std::int32_t value = 0;
    if (!ParseDecimalText(text, value, GetUnitScale(), GetFractionDigits(), GetSeparator(), false)) return false;
    current_ = value;
    return true;
}

void CSpinEditBox_Decimal_CustomForm::ReportWhileFlagged(const std::function<void()>& report)
{
    // The message box takes the focus, which sends WM_KILLFOCUS while the first one is still being
    // handled. The flag makes OnKillFocus return at once, for both boxes since they share it, so
    // no second message opens.
    g_customFormBoxReporting = true;
    report();
    g_customFormBoxReporting = false;
    SetFocus(ctrlWindow_);
}

// A valid entry goes to the base. A refused one first gets the stored number back; then an
// unreadable text ends with an error, while a readable number goes on to the range check.
bool CSpinEditBox_Decimal_CustomForm::OnKillFocus(CMsgInfo& msg)
{
    if (g_customFormBoxReporting) return true;
    if (dspInfo_ == nullptr || dataMgr_ == nullptr) return false;
    std::u16string typed;
    GetText(typed);
    // The check works on a copy, so typed keeps the user's own text for the parser and message 86.
    std::u16string checked = typed;
    if (!IsInvalidNumber(checked)) {
        const bool result = CSpinEditBox_Decimal::OnKillFocus(msg);
        // A number reached by the arrows is the display information's
        // already, so the base finds nothing typed: it reaches the feature
        // here.
        if (result && dspInfo_->ApplyValue()) msg.PostUpdateMessage();
        return result;
    }
    // A focus loss to Cancel is no entry to answer.
    if (!CanValidate(&msg)) return false;
    // Shown before a message opens, so the box behind it already holds the stored number; the
    // entry itself lives on in typed.
    ShowStoredValue();
    if (typed.empty() || !ParseValueText(typed)) {
        // Otherwise Undo could bring the refused text back.
        SendMessageW(ctrlWindow_, EM_EMPTYUNDOBUFFER, 0, 0);
        ReportWhileFlagged([this] { ShowInputError(); });
        return true;
    }
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    // Converted because the limits it is compared with are in the displayed unit.
    const std::int32_t stored = ToDisplay(dspInfo_->GetNumber());
    if (stored >= minimum && stored <= maximum) {
        ReportWhileFlagged([this] { ShowInputError(); });
    } else {
        // The unit or the limits changed since the number was stored: the
        // nearer limit replaces it, and the form has a size to save.
        const std::int32_t limit = stored < minimum ? minimum : maximum;
        // With a range of 100 to 1000, a stored 50 gives the limit 100 and a stored 1200 gives
        // 1000. The message names the typed text and this limit.
        ReportWhileFlagged([&] {
            CCstMessage_86(*dataMgr_, StringLibraryOf(dataMgr_), dialog_)
                .Show(GetFeatureName(), typed, FormatValue(limit));
        });
        current_ = limit;
        SetNumberText(limit);
        dataMgr_->SetOptionA("SaveCustomForm", "Enable");
    }
    // Runs last, when the box shows the stored number or the limit instead of the refused text.
    return CSpinEditBox_Decimal::OnKillFocus(msg);
}

LRESULT CSpinEditBox_Decimal_CustomForm::WindowProc(CMsgInfo& msg)
{
    CHotKeyEvent_DeleteAction hotKey(&msg, dataMgr_, this, ctrlWindow_, dialog_);
    return PassEditMessage(msg, hotKey);
}

// --- The range text

bool CStaticText_FormInfo::ReadLimitsFromCoreDriver()
{
    return dataMgr_ != nullptr && ReadCoreCustomSizeLimits(*dataMgr_, false, widthLower_, widthUpper_) &&
           ReadCoreCustomSizeLimits(*dataMgr_, true, lengthLower_, lengthUpper_);
}

bool CStaticText_FormInfo::ReadLimitsFromDescription()
{
    // These values must be in the same stored unit as the core driver's converted ones, because
    // BuildRangeText treats both alike.
    return dataMgr_ != nullptr && FirstNumber(*dataMgr_, "CustomFormWidth", "*MinValue:", widthLower_) &&
           FirstNumber(*dataMgr_, "CustomFormWidth", "*MaxValue:", widthUpper_) &&
           FirstNumber(*dataMgr_, "CustomFormLength", "*MinValue:", lengthLower_) &&
           FirstNumber(*dataMgr_, "CustomFormLength", "*MaxValue:", lengthUpper_);
}

void CStaticText_FormInfo::FormatLimit(int unit, std::int32_t value, std::u16string& number,
                                       std::u16string& unitName)
{
    std::u16string separator;
    // A missing or empty setting falls back to the point, so whole and fraction never run
    // together.
    if (dataMgr_->GetOptionW("DecimalComma", separator) != S_OK || separator.empty()) separator = u".";
    for (const UnitNameRow& row : kUnitNames)
        if (row.unit == unit) unitName = LoadFormText(*dataMgr_, row.text);
    // Points get divisor 0 and print as whole numbers without a separator.
    number = FormatScaledNumber(*dataMgr_, value, static_cast<std::uint32_t>(unit == kDisplayUnitPoint ? 0
                                                                              : GetUnitScaleOf(unit)),
                                separator);
}

std::u16string CStaticText_FormInfo::BuildRangeText(int unit)
{
    // The limits as the size boxes and the custom size dialog show them.
    const DisplayRange width = StoredRangeToDisplay(widthLower_, widthUpper_, unit);
    const DisplayRange length = StoredRangeToDisplay(lengthLower_, lengthUpper_, unit);
    std::u16string widthLow, widthHigh, lengthLow, lengthHigh, unitName;
    FormatLimit(unit, width.least, widthLow, unitName);
    FormatLimit(unit, width.greatest, widthHigh, unitName);
    FormatLimit(unit, length.least, lengthLow, unitName);
    FormatLimit(unit, length.greatest, lengthHigh, unitName);
    // The order is fixed by the template's insert numbers: %1 to %3 are width minimum, maximum and
    // unit, %4 to %6 the same for the length.
    return FormatInserts(LoadFormText(*dataMgr_, kRangeTemplate),
                         {widthLow, widthHigh, unitName, lengthLow, lengthHigh, unitName});
}

// Returns 0 and leaves keptText_ alone when the limits or the default unit cannot be read.
int CStaticText_FormInfo::EndUpdate()
{
    if (dataMgr_ == nullptr) return 0;
    std::string kind;
    const bool postScript = dataMgr_->GetOptionA("PDLKind", kind) == S_OK && kind == "PS";
    if (!(postScript ? ReadLimitsFromCoreDriver() : ReadLimitsFromDescription())) return 0;
    std::vector<std::string> defaults;
    if (dataMgr_->GetFeatureAttributeList("Units", "DefaultOption", defaults) != S_OK || defaults.empty())
        return 0;
    // A default of "Point" builds a millimetre text here; Refresh corrects it.
    unit_ = defaults.front() == "Inches" ? kDisplayUnitInch : kDisplayUnitMm;
    keptText_ = BuildRangeText(unit_);
    if (ctrlWindow_ != nullptr) SetWindowTextW(ctrlWindow_, keptText_.c_str());
    return 1;
}

int CStaticText_FormInfo::Refresh()
{
    if (dataMgr_ == nullptr) return 0;
    std::string units;
    dataMgr_->GetOptionA("Units", units);
    const int unit = units == "Inches" ? kDisplayUnitInch : units == "Point" ? kDisplayUnitPoint : kDisplayUnitMm;
    // An empty keptText_ means that EndUpdate built no text, so the limits may be missing and no
    // range is made from them.
    if (unit != unit_ && !keptText_.empty()) {
        keptText_ = BuildRangeText(unit);
        unit_ = unit;
    }
    if (ctrlWindow_ != nullptr) SetWindowTextW(ctrlWindow_, keptText_.c_str());
    Update();
    return 1;
}

}  // namespace Kvpf
