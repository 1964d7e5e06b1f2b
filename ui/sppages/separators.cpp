/*
 * Turns a typed list of page numbers into twenty integer settings and back into text.
 * ParseSeparatorLocations judges the text, ApplyValue sorts its numbers into the settings, and
 * JoinPageNumbers rebuilds the text from them. The edit box runs that path through CheckAndApply,
 * both when it loses the focus and when it is validated. A rejected text never reaches the
 * settings: the stored list replaces it in the field.
 */
#include "sppages/separators.h"

#include <algorithm>
#include <limits>

#include "controls/tooltip.h"
#include "cstmessages.h"
#include "idatamgr.h"
#include "sppages/spdisplayinfo.h"
#include "support/convert.h"

namespace Kvpf {

const std::array<const char*, kSeparatorLocationCount> SeparatorLocationNames = {
    "SeparatorLocation01", "SeparatorLocation02", "SeparatorLocation03", "SeparatorLocation04",
    "SeparatorLocation05", "SeparatorLocation06", "SeparatorLocation07", "SeparatorLocation08",
    "SeparatorLocation09", "SeparatorLocation10", "SeparatorLocation11", "SeparatorLocation12",
    "SeparatorLocation13", "SeparatorLocation14", "SeparatorLocation15", "SeparatorLocation16",
    "SeparatorLocation17", "SeparatorLocation18", "SeparatorLocation19", "SeparatorLocation20",
};

namespace {

constexpr std::int32_t kFirstSeparatorPage = 2;
constexpr std::int32_t kLastSeparatorPage = 9999;
// Ample for a full list: twenty four-digit numbers with nineteen commas take 99 characters.
constexpr std::size_t kMaxSeparatorText = 1024;

}  // namespace

int ParseSeparatorLocations(const std::u16string& text, std::vector<std::int32_t>& numbers)
{
    if (text.empty()) return kSeparatorsValid;
    // Must come before the digit loop, which subtracts u'0' from whatever is not a comma.
    if (text.find_first_not_of(u"0123456789,") != std::u16string::npos) return kSeparatorsBadCharacter;
    if (text.find_first_not_of(u',') == std::u16string::npos) return kSeparatorsOnlyCommas;
    std::size_t count = 0;
    // Empty entries are skipped, so "3,,10," gives 3 and 10.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == u',') {
            ++i;
            continue;
        }
        // Saturates at the largest integer however many digits follow.
        std::int64_t value = 0;
        // The 64-bit value cannot overflow: it is capped at 2147483647 after each digit, so the
        // next step reaches 21474836479 at most.
        for (; i < text.size() && text[i] != u','; ++i)
            value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), std::numeric_limits<std::int32_t>::max());
        // Leaves at once, with the numbers before the bad one already appended. Callers use the
        // vector only when the result is kSeparatorsValid.
        if (value < kFirstSeparatorPage || value > kLastSeparatorPage) return kSeparatorsOutOfRange;
        numbers.push_back(static_cast<std::int32_t>(value));
        ++count;
    }
    // Tested last, so a list that is both too long and out of range reports the range. Repeated
    // numbers each count.
    return count > kSeparatorLocationCount ? kSeparatorsTooMany : kSeparatorsValid;
}

std::u16string JoinPageNumbers(const std::vector<std::string>& names, IDataMgr* dataMgr)
{
    std::u16string text;
    if (dataMgr == nullptr) return text;
    for (const std::string& name : names) {
        std::int32_t value = 0;
        // Unused slots hold 0 and leave no gap: 3, 0, 10 becomes "3,10".
        if (dataMgr->GetOptionInt(name, value) != S_OK || value == 0) continue;
        if (!text.empty()) text += u',';
        text += Utf8ToWide(std::to_string(value));
    }
    return text;
}

// --- Display info.

CDspInfo_SeparatorLocations::CDspInfo_SeparatorLocations(IDataMgr* dataMgr, CEditBox_SeparatorLocations* owner)
    : CDspInfo_Text(dataMgr, nullptr), names_(SeparatorLocationNames.begin(), SeparatorLocationNames.end()),
      owner_(owner)
{
}

bool CDspInfo_SeparatorLocations::UpdateValue()
{
    const std::u16string joined = JoinPageNumbers(names_, dataMgr_);
    // With nothing stored the text is dropped as well, and the function then returns true with an
    // empty text. A non-empty text survives only while some page is stored.
    if (joined.empty()) text_.clear();
    if (!text_.empty()) return false;
    text_ = joined;
    return true;
}

bool CDspInfo_SeparatorLocations::ApplyValue()
{
    std::vector<std::int32_t> numbers;
    if (dataMgr_ == nullptr || ParseSeparatorLocations(text_, numbers) != kSeparatorsValid) return false;
    std::sort(numbers.begin(), numbers.end());
    // All twenty slots are written, so a shorter list leaves no old pages behind: "10,3" stores 3,
    // 10 and eighteen zeros, and an empty text clears every slot.
    for (std::size_t i = 0; i < names_.size(); ++i)
        dataMgr_->SetOptionInt(names_[i], i < numbers.size() ? numbers[i] : 0);
    return true;
}

// --- Edit box.

bool CEditBox_SeparatorLocations::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    auto* info = new CDspInfo_SeparatorLocations(dataMgr_, this);
    std::string feature;
    // Without a feature in the layout the display info is initialized with an empty name.
    if (dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature)) feature.clear();
    info->Initialize(feature);
    SetDspInfo(info);
    AddTips(toolTip);
    if (!IsFeatureAvailable()) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

void CEditBox_SeparatorLocations::ShowError(int code)
{
    if (dataMgr_ == nullptr) return;
    if (code >= kSeparatorsOnlyCommas && code <= kSeparatorsOutOfRange)
        CCstMessage_68(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show();
    else if (code == kSeparatorsTooMany)
        CCstMessage_70(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show();
}

bool CEditBox_SeparatorLocations::CheckAndApply(const std::u16string& text)
{
    std::vector<std::int32_t> numbers;
    const int code = ParseSeparatorLocations(text, numbers);
    if (code != kSeparatorsValid) {
        // The stored list goes back into the field; the message names the
        // problem and the user corrects it there.
        validating_ = true;
        const std::u16string stored =
            JoinPageNumbers(std::vector<std::string>(SeparatorLocationNames.begin(), SeparatorLocationNames.end()),
                            dataMgr_);
        dspInfo_->SetText(stored);
        SetText(stored);
        ShowError(code);
        SetFocus(ctrlWindow_);
        validating_ = false;
        return false;
    }
    dspInfo_->SetText(text);
    dspInfo_->ApplyValue();
    return true;
}

bool CEditBox_SeparatorLocations::OnKillFocus(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || validating_ || dspInfo_->GetState() != kCtrlStateNormal) return false;
    // Checks the text held by the display info, whereas Validate reads the control itself.
    if (!CheckAndApply(dspInfo_->GetText())) return false;
    msg.PostUpdateMessage();
    return true;
}

bool CEditBox_SeparatorLocations::Validate()
{
    if (dspInfo_ == nullptr || dspInfo_->GetState() != kCtrlStateNormal) return true;
    std::u16string text;
    GetText(text);
    if (text.size() > kMaxSeparatorText) text.resize(kMaxSeparatorText);
    return CheckAndApply(text);
}

}  // namespace Kvpf
