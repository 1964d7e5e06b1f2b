/*
 * Checks the typed or picked text of the two font-size boxes and stores it in normalised form.
 * InitCtrl caches the feature's limits, Rule packs them with the length limits, and
 * CheckFontSizeText judges a text by that rule; since Rule is virtual, the font-setup box gets
 * half points through the same IsValidSize, focus and validation paths. Leaving the edit field
 * stores a good text, while Validate only accepts or refuses. InitCtrl must run first, as the
 * range is 0 to 0 until then.
 */
#include "pages/fontsizeboxes.h"

#include <string>
#include <vector>

#include "controls/decimaltext.h"
#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "win/commctrl.h"
#include "support/convert.h"
#include "win/user.h"

namespace Kvpf {
namespace {

// Longer digit strings are beyond every size a feature allows.
constexpr std::size_t kFontSizeDigits = 9;

// The caller must have let only digits through, as characters are not checked here. Nine digits
// reach at most 999999999, which fits an int32, so the sum cannot overflow; an empty text gives 0.
bool ReadWholeSize(const std::u16string& text, std::int32_t& value)
{
    value = 0;
    if (text.size() > kFontSizeDigits) return false;
    for (char16_t ch : text) value = value * 10 + (ch - u'0');
    return true;
}

// Falls back to 0 when the attribute is absent or no number. With both limits at 0 the range check
// lets only a size of 0 pass.
std::int32_t FirstWholeValue(IDataMgr* data, const std::string& feature, const char* key)
{
    std::vector<std::string> values;
    if (data == nullptr || data->GetFeatureAttributeList(feature, key, values) != S_OK || values.empty()) return 0;
    std::int32_t value = 0;
    return ParseWholeNumber(values.front(), value) ? value : 0;
}

}  // namespace

bool CheckFontSizeText(const FontSizeRule& rule, const std::u16string& text, std::u16string& normalised)
{
    for (char16_t ch : text) {
        const bool digit = ch >= u'0' && ch <= u'9';
        const bool separator = rule.halfPoints && rule.separator.find(ch) != std::u16string::npos;
        if (!digit && !separator) return false;
    }
    // Length is measured on the text as typed, leading zeros and separator included, before it is
    // normalised.
    if (text.size() < rule.minLength || text.size() > rule.maxLength) return false;
    std::int32_t value = 0;
    if (!rule.halfPoints) {
        if (!ReadWholeSize(text, value) || value < rule.minimum || value > rule.maximum) return false;
        const std::string digits = std::to_string(value);
        normalised.assign(digits.begin(), digits.end());
        return true;
    }
    if (!ParseDecimalText(text, value, 10, 1, rule.separator, false)) return false;
    // The value is in tenths, so the whole-point limits are scaled by ten, in 64 bits to keep the
    // product from overflowing. The test comes before rounding: with a maximum of 72, "72,3" is
    // 723 against 720 and is refused, not cut to 72.
    if (static_cast<std::int64_t>(value) < static_cast<std::int64_t>(rule.minimum) * 10 ||
        static_cast<std::int64_t>(value) > static_cast<std::int64_t>(rule.maximum) * 10)
        return false;
    const std::int32_t tenths = value % 10;
    value = value - tenths + (tenths >= 5 ? 5 : 0);
    normalised = FormatDecimalText(value, 10, 1, rule.separator, true);
    return true;
}

// ----- Header/footer size ---------------------------------------------------------

FontSizeRule CEditComboBox_HFFontSize::Rule()
{
    FontSizeRule rule;
    if (dspInfo_ != nullptr) {
        rule.minLength = dspInfo_->GetMinLength();
        rule.maxLength = dspInfo_->GetMaxLength();
    }
    rule.minimum = minimum_;
    rule.maximum = maximum_;
    return rule;
}

bool CEditComboBox_HFFontSize::IsValidSize(const std::u16string& text, std::u16string& normalised)
{
    return CheckFontSizeText(Rule(), text, normalised);
}

void CEditComboBox_HFFontSize::InitCtrl(int bits, bool valueChanged)
{
    CEditComboBox::InitCtrl(bits, valueChanged);
    if (dspInfo_ != nullptr && ctrlWindow_ != nullptr)
        SendMessageW(ctrlWindow_, CB_LIMITTEXT, dspInfo_->GetMaxLength(), 0);
    const std::string feature = GetFeatureName();
    minimum_ = FirstWholeValue(dataMgr_, feature, "*MinValue:");
    maximum_ = FirstWholeValue(dataMgr_, feature, "*MaxValue:");
}

void CEditComboBox_HFFontSize::ShowRangeMessage()
{
    if (dataMgr_ == nullptr) return;
    const std::u16string library = StringLibraryOf(dataMgr_);
    const std::string minimum = std::to_string(minimum_);
    const std::string maximum = std::to_string(maximum_);
    CCstMessage_01(*dataMgr_, library, dialog_)
        .Show(GetDisplayName(), std::u16string(minimum.begin(), minimum.end()),
              std::u16string(maximum.begin(), maximum.end()));
}

LRESULT CEditComboBox_HFFontSize::OnEditKillFocus(CMsgInfo& msg)
{
    std::u16string text;
    GetEditText(text);
    std::u16string normalised;
    if (dspInfo_ != nullptr && IsValidSize(text, normalised)) {
        dspInfo_->SetText(normalised);
        ShowValue();
        if (dspInfo_->ApplyValue()) msg.PostUpdateMessage();
        return 1;
    }
    // Reached for a bad text, or when there is no display info. Where CanValidate declines, the
    // typed text stays in place without a message.
    if (CanValidate(&msg)) {
        ShowRangeMessage();
        ShowValue();
        if (ctrlWindow_ != nullptr) SetFocus(ctrlWindow_);
    }
    return 1;
}

bool CEditComboBox_HFFontSize::Validate()
{
    if (GetDspState() != 0) return true;
    std::u16string text;
    GetEditText(text);
    std::u16string normalised;
    if (IsValidSize(text, normalised)) return true;
    flags_ |= kFlagReporting;
    ShowValue();
    ShowRangeMessage();
    if (ctrlWindow_ != nullptr) SetFocus(ctrlWindow_);
    flags_ &= static_cast<BYTE>(~kFlagReporting);
    return false;
}

// ----- Font-setup size -------------------------------------------------------------

void CEditComboBox_FontSize::ReadSeparator()
{
    if (dataMgr_ == nullptr || dataMgr_->GetOptionW("DecimalComma", separator_) != S_OK) separator_.clear();
}

void CEditComboBox_FontSize::InitCtrl(int bits, bool valueChanged)
{
    CEditComboBox_HFFontSize::InitCtrl(bits, valueChanged);
    ReadSeparator();
}

FontSizeRule CEditComboBox_FontSize::Rule()
{
    FontSizeRule rule = CEditComboBox_HFFontSize::Rule();
    rule.halfPoints = true;
    rule.separator = separator_;
    return rule;
}

void CEditComboBox_FontSize::ExtractCtrlText(std::u16string& out, const std::u16string& text)
{
    // InitCtrl reads the separator only after the base class has run, so a text asked for earlier
    // needs this read.
    if (separator_.empty()) ReadSeparator();
    out = text;
    // Without a separator of its own the option text stays as it is.
    if (separator_.empty() || separator_ == u".") return;
    // The search resumes behind the inserted separator, so one that itself contains a point cannot
    // make the loop run forever.
    for (std::size_t at = out.find(u'.'); at != std::u16string::npos; at = out.find(u'.', at + separator_.size()))
        out.replace(at, 1, separator_);
}

}  // namespace Kvpf
