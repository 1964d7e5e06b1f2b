/*
 * Manages the table that ties paper sizes to margins. CMargins copies the settings once, when
 * constructed, and answers from that copy, while the controls and the constraint handler work on
 * the live settings. The paper-size combo owns a handler that hides papers held by other entries
 * and offers default margins for a new paper; OnSelChange writes those defaults before the base
 * class deals with the selection. The list box draws its texts from the live settings, so it must
 * be repainted when they change.
 */
#include "pages/dialogs/margins.h"

#include <string>
#include <vector>

#include "cstmessage.h"
#include "cstrecords.h"
#include "controls/dspinfo.h"
#include "controls/msginfo.h"
#include "featurepaper.h"
#include "idatamgr.h"
#include "win/commctrl.h"
#include "win/user.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// The text of the other-size entry in the list.
constexpr DWORD kOtherSizeText = 35407;

// MarginsDefaultValues appends these to an entry prefix, so the spelling must match the setting
// names, underscore included.
constexpr const char* kMarginEdges[] = {"_Left", "_Right", "_Top", "_Bottom"};

}  // namespace

std::string MarginsEntryPrefix(int entry)
{
    // Entry 3 gives "MarginsEntry3", entry 7 gives "Margins". Numbers below 1 are not caught and
    // give a name such as "MarginsEntry0".
    return entry > kMarginsNamedEntries ? std::string("Margins") : "MarginsEntry" + std::to_string(entry);
}

std::vector<std::pair<std::string, std::string>> MarginsDefaultValues(IDataMgr& dataMgr, const std::string& prefix)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (const char* edge : kMarginEdges) {
        // For the prefix "MarginsEntry2" the first feature is "MarginsEntry2_Left". Only the first
        // default of a feature is used.
        const std::string feature = prefix + edge;
        std::vector<std::string> defaults;
        if (dataMgr.GetFeatureAttributeList(feature, "*DefaultOption:", defaults) == S_OK && !defaults.empty())
            values.emplace_back(feature, defaults.front());
    }
    return values;
}

// --- CMargins

CMargins::CMargins(IDataMgr* dataMgr) : dataMgr_(dataMgr)
{
    // All seven entries are created even without a data manager, which At relies on for its
    // fallback. A margin that cannot be read is not reported.
    for (int n = 1; n <= kMarginsOtherEntry; ++n) {
        const std::string prefix = MarginsEntryPrefix(n);
        Entry& entry = entries_[n];
        if (n == kMarginsOtherEntry)
            entry.paper = "dummy";
        else if (dataMgr_ == nullptr || dataMgr_->GetOptionA(prefix + "_PaperSize", entry.paper) != S_OK)
            entry.paper.clear();
        if (dataMgr_ == nullptr) continue;
        dataMgr_->GetOptionInt(prefix + "_Left", entry.left);
        dataMgr_->GetOptionInt(prefix + "_Right", entry.right);
        dataMgr_->GetOptionInt(prefix + "_Top", entry.top);
        dataMgr_->GetOptionInt(prefix + "_Bottom", entry.bottom);
    }
}

const CMargins::Entry& CMargins::At(int entry) const
{
    auto found = entries_.find(entry);
    // Any number outside 1 to 7 is answered with the other-size entry, which the constructor
    // always creates.
    return found != entries_.end() ? found->second : entries_.at(kMarginsOtherEntry);
}

RECT CMargins::GetMargins(int entry) const
{
    const Entry& e = At(entry);
    // RECT takes left, top, right, bottom, which is not the order of kMarginEdges.
    return RECT{e.left, e.top, e.right, e.bottom};
}

std::string CMargins::GetPaperSize(int entry) const { return At(entry).paper; }

void CMargins::ResetEntry(int entry)
{
    if (dataMgr_ == nullptr) return;
    for (const auto& [feature, value] : MarginsDefaultValues(*dataMgr_, MarginsEntryPrefix(entry)))
        dataMgr_->SetOptionA(feature, value);
}

// --- CCstHandler_PrintMarginsPaperSize

bool CCstHandler_PrintMarginsPaperSize::IsNewOption(const std::string& feature, const std::string& option)
{
    std::string current;
    // A setting that cannot be read counts as changed, so the choice is treated as a new paper.
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA(feature, current) != S_OK) return true;
    return option != current;
}

bool CCstHandler_PrintMarginsPaperSize::CollectConstrainedOptions(const std::string& feature,
                                                                  CCstOptionsInfo& options)
{
    if (!CCstHandler_Override::CollectConstrainedOptions(feature, options)) return false;
    for (int n = 1; n <= kMarginsNamedEntries; ++n) {
        const std::string name = MarginsEntryPrefix(n) + "_PaperSize";
        // The entry being edited is skipped, or its own current paper would vanish from its list.
        // If entry 1 holds "A4" and entry 3 "NotDefined", the combo of entry 2 loses "A4" only.
        if (name == feature) continue;
        std::string value;
        if (dataMgr_ == nullptr || dataMgr_->GetOptionA(name, value) != S_OK) continue;
        if (value != kMarginsNotDefined) options.AddOption(value, kCstActionHide, "");
    }
    return true;
}

bool CCstHandler_PrintMarginsPaperSize::CheckSelectionFlagged(const std::string& feature, const std::string& option,
                                                              CWhyCstInfo& result)
{
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result)) return false;
    if (IsNewOption(feature, option)) {
        result.SetAction(kCstActionSilentChange);
        // The selection is entered as its own cause.
        result.AddCause(feature, option, 0);
    }
    return true;
}

bool CCstHandler_PrintMarginsPaperSize::ApplySolutions(const std::string& feature, const std::string& option,
                                                       CFinalSolutionsInfo& solutions)
{
    if (!CCstHandler_Override::ApplySolutions(feature, option, solutions)) return false;
    if (dataMgr_ == nullptr || !IsNewOption(feature, option)) return true;
    // The first 13 characters are the entry prefix: "MarginsEntry4_PaperSize" gives
    // "MarginsEntry4". This holds only while entry numbers have one digit. The defaults are only
    // collected here; writing them is left to the caller.
    for (const auto& [edge, value] : MarginsDefaultValues(*dataMgr_, feature.substr(0, 13)))
        solutions.AddSolution(edge, value);
    return true;
}

// --- CComboBox_MarginsPaperSize

bool CComboBox_MarginsPaperSize::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    if (!CComboBox::Initialize(toolTip) || dataMgr_ == nullptr) return false;
    // The handler wraps the data manager's own, so the general constraints still apply beneath the
    // paper rules.
    InstallOwnedHandler(*this, dataMgr_,
                        std::make_unique<CCstHandler_PrintMarginsPaperSize>(dataMgr_->GetCstHandler(), dataMgr_));
    return true;
}

void CComboBox_MarginsPaperSize::OnSelChange(CMsgInfo& msg)
{
    ICstHandler* handler = GetOwnedCstHandler();
    if (dspInfo_ != nullptr && handler != nullptr && dataMgr_ != nullptr) {
        // Must run before the base class handles the selection: IsNewOption compares with the
        // stored paper, and once the choice is stored it would no longer look new. Choosing the
        // same paper again therefore adds no default margins.
        const std::string before = dspInfo_->GetOption(dspInfo_->GetCurrentIndex());
        const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
        // An entry that was "NotDefined" keeps the margins it has. CB_GETCURSEL answers -1 when
        // nothing is selected.
        if (before != kMarginsNotDefined && position >= 0) {
            // The combo's position counts only the options it shows, so hidden papers shift it; it
            // is turned into an option index before use.
            const DWORD index = dspInfo_->GetEnabledOption(static_cast<DWORD>(position));
            const std::string feature = dspInfo_->GetFeatureName();
            CFinalSolutionsInfo solutions;
            // Every collected solution is written, including those of the wrapped handler.
            if (index < dspInfo_->GetOptionCount() &&
                handler->ApplySolutions(feature, dspInfo_->GetOption(index), solutions))
                for (const CstEntry& item : solutions.GetItems()) dataMgr_->SetOptionA(item.feature, item.option);
        }
    }
    CComboBox::OnSelChange(msg);
}

// --- CListBox_MarginsEntry

int CListBox_MarginsEntry::Refresh()
{
    const int result = CCtrlBase::Refresh();
    if (ctrlWindow_ != nullptr) {
        RECT client{};
        GetClientRect(ctrlWindow_, &client);
        // The row texts depend on other settings, so the whole client area is redrawn even if the
        // list itself is unchanged.
        InvalidateRect(ctrlWindow_, &client, TRUE);
    }
    return result;
}

std::u16string CListBox_MarginsEntry::EntryText(DWORD option)
{
    std::u16string text;
    if (dspInfo_ == nullptr || dataMgr_ == nullptr) return text;
    const std::string keyword = dspInfo_->GetOption(option);
    if (keyword == kMarginsOtherSize) {
        if (!dataMgr_->LoadString(StringLibraryOf(dataMgr_), kOtherSizeText, text)) text.clear();
        return text;
    }
    // The option keyword is itself the name of a setting: "MarginsEntry3_PaperSize" is read to
    // get, say, "A4", whose name is then looked up under "PaperSize".
    const std::string paper = CurrentSettingOrEmpty(dataMgr_, keyword);
    if (paper == kMarginsNotDefined) {
        if (!dataMgr_->GetOptionDisplayNameW(kMarginsOtherSize, kMarginsNotDefined, text)) text.clear();
        return text;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (dataMgr_->GetOptionAttribute("PaperSize", paper.c_str(), "DisplayNameBase", &type, &data, &size) != S_OK ||
        data == nullptr)
        return text;
    text = WideAttributeText(data, size);
    return text;
}

void CListBox_MarginsEntry::DrawItemText(const DRAWITEMSTRUCT& item, DWORD)
{
    // Transparent text keeps the row background already painted; the old mode is put back because
    // the device context belongs to the caller.
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    // The item id is the option index itself: the entries hide none.
    const std::u16string text = EntryText(item.itemID);
    RECT box = item.rcItem;
    // Leaves the width of a small icon plus one pixel free at the left: with 16-pixel icons the
    // text starts 17 pixels in.
    box.left += GetSystemMetrics(SM_CXSMICON) + 1;
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER);
    SetBkMode(item.hDC, oldMode);
}

}  // namespace Kvpf
