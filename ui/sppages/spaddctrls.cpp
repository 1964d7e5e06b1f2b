// The controls of the Add Covers and Add Inserts dialogs (spaddctrls.h).
#include "sppages/spaddctrls.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "cstmessages.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "sppages/sppageranges.h"
#include "sppages/spdisplayinfo.h"
#include "support/accesskeys.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/window.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// Constraint actions as the engine reports them: 8 dims, 9 hides.
constexpr std::int32_t kActionDimOut = 8;
constexpr std::int32_t kActionHide = 9;
constexpr int kMaxWatchedText = 512;
// The tip of the dialog's OK while no page is typed.
constexpr DWORD kPagesNotTypedTip = 4212;

}  // namespace

// Reads the first value of the attribute. Parsing stops at the first character that is no digit,
// so "12x" gives 12. When it returns false the number keeps what the caller put there, so callers
// supply their own fallback.
bool FeatureAttributeNumber(IDataMgr* dataMgr, const std::string& feature, const char* attribute,
                            std::int32_t& number)
{
    std::vector<std::string> values;
    if (dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) return false;
    const std::string& text = values.front();
    return std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
}

bool IsEditingSeveralSP() { return IsEditingSeveral(*CSP_ListViewDisplayInfo::GetInstance(0)); }

// --- Constraint handlers.

CCstHandler_CoverOptions::CCstHandler_CoverOptions(ICstHandler* wrapped, IDataMgr* dataMgr)
    : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
{
}

// True only for a real change to "Both" from "FrontOnly" or "BothDifferent"; choosing it again
// while it is current does not count.
bool CCstHandler_CoverOptions::IsSwitchToBoth(const std::string& feature, const std::string& option)
{
    if (feature != "CoverOptions" || option != "Both") return false;
    const std::string current = CurrentSettingOrEmpty(dataMgr_, "CoverOptions");
    return current == "FrontOnly" || current == "BothDifferent";
}

bool CCstHandler_CoverOptions::CheckSelectionFlagged(const std::string& feature, const std::string& option,
                                                     CWhyCstInfo& result)
{
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result)) return false;
    // The wrapped handler still decides whether the selection is flagged at all; only the action
    // of a flagged switch is replaced.
    if (IsSwitchToBoth(feature, option)) result.SetAction(1);
    return true;
}

bool CCstHandler_CoverOptions::ApplySolutions(const std::string& feature, const std::string& option,
                                              CFinalSolutionsInfo& solutions)
{
    if (!CCstHandler_Override::ApplySolutions(feature, option, solutions)) return false;
    if (IsSwitchToBoth(feature, option)) {
        // The second set takes over the first set's current values, for example "SPPaperSize" into
        // "SPPaperSize2nd", so that both covers start with the same paper.
        for (const char* first : {"SPPaperSize", "SPPaperType", "SPPaperColor", "SPTray8Inserter",
                                  "OpenSPAdvancedPaperSelection"})
            solutions.AddSolution(std::string(first) + "2nd", CurrentSettingOrEmpty(dataMgr_, first));
    }
    return true;
}

CCstHandler_InsertOptions::CCstHandler_InsertOptions(ICstHandler* wrapped, IDataMgr* dataMgr)
    : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
{
}

std::int32_t CCstHandler_InsertOptions::GetFeatureConstraint(const std::string& feature)
{
    // While several elements are edited every feature asked through this handler is dimmed,
    // without consulting the wrapped one.
    if (IsEditingSeveralSP()) return kActionDimOut;
    return CCstHandler_Override::GetFeatureConstraint(feature);
}

// --- Combo boxes with their own handler.

bool CComboBox_CoverOptions::Initialize(CToolTip* toolTip)
{
    // A second call must not wrap the handler again.
    if (HasDspInfo()) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    InstallOwnedHandler(*this, dataMgr_,
                       std::make_unique<CCstHandler_CoverOptions>(dataMgr_->GetCstHandler(), dataMgr_));
    return true;
}

bool CComboBox_InsertOptions::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    InstallOwnedHandler(*this, dataMgr_,
                       std::make_unique<CCstHandler_InsertOptions>(dataMgr_->GetCstHandler(), dataMgr_));
    return true;
}

// --- Page lists.

bool CDspInfo_Pages::Initialize(const std::string& feature)
{
    if (!CDspInfo_Text::Initialize(feature)) return false;
    // A missing or unreadable limit opens the range on that side: kOpenPageEnd above, 0 below.
    if (!FeatureAttributeNumber(dataMgr_, feature, "*MaxValue:", highest_)) highest_ = kOpenPageEnd;
    if (!FeatureAttributeNumber(dataMgr_, feature, "*MinValue:", lowest_)) lowest_ = 0;
    return true;
}

bool CEditBox_Pages::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    if (!CEditBox::Initialize(toolTip)) return false;
    auto handler = std::make_unique<CCstHandler_InsertOptions>(dataMgr_->GetCstHandler(), dataMgr_);
    // The display info gets a plain pointer to the handler, and the control then takes ownership.
    // The pointer must be passed before the move, which leaves the local one null.
    SetDspInfo(new CDspInfo_Pages(dataMgr_, handler.get()));
    SetOwnedCstHandler(std::move(handler));
    return true;
}

void CEditBox_Pages::Update()
{
    // Inserting "Before" takes no page list. The window, the setting and the display text are all
    // emptied, since a text left in one of them could come back through it.
    if (CurrentSettingOrEmpty(dataMgr_, "InsertOptions") == "Before" &&
        CurrentSettingOrEmpty(dataMgr_, "IsOpenAddInsertsDialog") == "True") {
        SetWindowTextW(ctrlWindow_, u"");
        dataMgr_->SetOptionW("InsertPages", u"");
        if (dspInfo_ != nullptr) dspInfo_->SetText(u"");
    }
    UpdateCtrlState(nullptr);
}

bool CEditBox_Pages::OnChange(CMsgInfo&)
{
    if (dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    // OK follows the field on each keystroke, without waiting for the next Update of the button.
    EnableWindow(GetDlgItem(dialog_, IDOK), text.empty() ? FALSE : TRUE);
    if (text.size() <= dspInfo_->GetMaxLength()) {
        if (text != dspInfo_->GetText()) dspInfo_->SetText(text);
    } else {
        // A change that makes the text too long is taken back and the display text keeps its last
        // accepted value.
        SendMessageW(ctrlWindow_, EM_UNDO, 0, 0);
    }
    // Emptied after each change, so that a later EM_UNDO takes back just that latest change and
    // cannot bring a refused text back.
    SendMessageW(ctrlWindow_, EM_EMPTYUNDOBUFFER, 0, 0);
    return true;
}

int CEditBox_Pages::ValidatePages(const std::u16string& text)
{
    // Empty text is valid here. That a page list is required is enforced through the state of the
    // OK button instead.
    if (text.empty()) return kPagesValid;
    const std::int32_t lowest = dspInfo_ != nullptr ? dspInfo_->GetMinValue() : 0;
    const std::int32_t highest = dspInfo_ != nullptr ? dspInfo_->GetMaxValue() : kOpenPageEnd;
    return ValidatePageList(WideToUtf8(text), IsValidChars(text), lowest, highest);
}

void CEditBox_Pages::ShowPagesError(int code)
{
    // Indexed by code - 1: codes 1 to 3 share a message, 4 shows 4053 and 4054, and 5 shows 4055
    // and 4056. The range test below keeps the index inside the table.
    static constexpr struct {
        DWORD caption, text;
    } kMessages[] = {{4051, 4052}, {4051, 4052}, {4051, 4052}, {4053, 4054}, {4055, 4056}};
    if (code < 1 || code > 5 || dataMgr_ == nullptr) return;
    const std::string feature = GetFeatureName();
    const auto& ids = kMessages[code - 1];
    CCstMessage_90(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, feature).Show(ids.caption, ids.text);
}

int CEditBox_Pages::CheckAndApply()
{
    if (dspInfo_ == nullptr) return kPagesValid;
    const int code = ValidatePages(dspInfo_->GetText());
    if (code == kPagesValid) {
        dspInfo_->ApplyValue();
        return code;
    }
    std::u16string stored;
    if (dataMgr_->GetOptionW(GetFeatureName(), stored) != S_OK) stored.clear();
    // The stored value goes back into both the display text and the control. If the display text
    // kept the rejected list, the next loss of focus would report it again.
    dspInfo_->SetText(stored);
    SetDlgItemTextW(dialog_, GetCtrlID(), stored.c_str());
    ShowPagesError(code);
    SetFocus(ctrlWindow_);
    return code;
}

bool CEditBox_Pages::OnKillFocus(CMsgInfo&)
{
    CheckAndApply();
    return true;
}

bool CEditBox_Pages::Validate()
{
    const DWORD state = GetDspState();
    // A field the user cannot reach passes unchecked, as its error could not be corrected there.
    if (state == kCtrlStateDisabled || state == kCtrlStateHidden) return true;
    return CheckAndApply() == kPagesValid;
}

std::u16string CButton_AddSPPages::DimmedReason(const std::u16string& name, const std::string& option)
{
    const std::u16string why = CButton::DimmedReason(name, option);
    // The button's own tip applies only to the control as a whole, when the base class has no
    // reason and GetCtrlState does not report it disabled. What remains is the dimming that Update
    // adds for an empty page list.
    if (!why.empty() || !option.empty() || GetCtrlState() >= kCtrlStateDisabled) return why;
    return OwnDimmedReason(dataMgr_, kPagesNotTypedTip, name);
}

void CButton_AddSPPages::Update()
{
    DWORD state = GetCtrlState();
    // Any button other than BTN_D036_OK watches the exceptions field.
    const std::string watched = GetName() == "BTN_D036_OK" ? "EDT_D036_InsertPages" : "EDT_D037_ExceptionPages";
    std::u16string library;
    DWORD id = 0;
    if (dataMgr_->GetLayoutResource(watched, "Resource", library, id)) {
        WCHAR text[kMaxWatchedText + 1] = {};
        // The return value is the number of characters copied; the text itself is not used.
        const bool empty = GetDlgItemTextW(dialog_, static_cast<int>(id), text, kMaxWatchedText) == 0;
        const bool inserts = CurrentSettingOrEmpty(dataMgr_, "IsOpenAddInsertsDialog") == "True" &&
                             CurrentSettingOrEmpty(dataMgr_, "InsertOptions") == "After";
        const bool exceptions = CurrentSettingOrEmpty(dataMgr_, "IsOpenAddExceptionsDialog") == "True";
        // Pages are required for inserts placed "After" and for exceptions. A hidden button stays
        // hidden, and a watched field without a layout resource leaves the state as it was.
        if (empty && (inserts || exceptions) && state != kCtrlStateHidden) state = kCtrlStateDisabled;
    }
    SetCtrlState(state, nullptr);
}

// --- Summaries.

int CEditBox_SPPaperSummary::Refresh()
{
    // The base class goes first, because the text built below replaces whatever the control shows
    // by then.
    const int result = CEditBox_Summary::Refresh();
    std::u16string text;
    const std::string& name = GetName();
    if (name == "EDT_D035_JobSettingReferenceSummary" || name == "EDT_D036_JobSettingReferenceSummary" ||
        name == "EDT_D037_JobSettingReferenceSummary")
        BuildJobPaperText(text);
    else
        BuildPaperText(name == "EDT_D035_BackCoverPaperSummary" || name == "EDT_D039_SPPaperSummary2nd", text);
    SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    return result;
}

// Appends "name: option". A display name that cannot be found leaves its part blank, but the line
// is still added.
void CEditBox_SPPaperSummary::AppendSettingLine(const std::string& feature, std::u16string& text)
{
    const std::string option = CurrentSettingOrEmpty(dataMgr_, feature);
    std::u16string name;
    if (!dataMgr_->GetFeatureDisplayNameW(feature, name)) name.clear();
    std::u16string part;
    ExtractCtrlText(part, name);
    std::u16string optionName;
    if (!dataMgr_->GetOptionDisplayNameW(feature, option, optionName)) optionName.clear();
    // One line a setting: a line break goes between two, none after the last.
    if (!text.empty()) text += u"\r\n";
    text += StripAccessKeys(part) + u": " + optionName;
}

void CEditBox_SPPaperSummary::BuildPaperText(bool secondSet, std::u16string& text)
{
    const std::string suffix = secondSet ? "2nd" : "";
    const std::string inserter = "SPTray8Inserter" + suffix;
    // Paper from the inserter is described by the feature's name alone. This needs the feature not
    // to be hidden, its setting "On" and the exceptions dialog explicitly "False"; an unset dialog
    // state leads to the paper lines instead.
    if (dataMgr_->CollectSolutions(inserter) != kActionHide &&
        CurrentSettingOrEmpty(dataMgr_, "IsOpenAddExceptionsDialog") == "False" && CurrentSettingOrEmpty(dataMgr_, inserter) == "On") {
        std::u16string name;
        if (!dataMgr_->GetFeatureDisplayNameW(inserter, name)) name.clear();
        std::u16string part;
        ExtractCtrlText(part, name);
        text = StripAccessKeys(part);
        return;
    }
    // The NoChange flags have no "2nd" form, so one flag drops the line for either set.
    for (const char* feature : {"SPPaperSize", "SPPaperColor", "SPPaperType"})
        if (CurrentSettingOrEmpty(dataMgr_, std::string(feature) + "NoChange") != "On")
            AppendSettingLine(feature + suffix, text);
    // Reached with no text when all three flags are "On". The caller has to pass an empty text, or
    // this case is not noticed.
    if (text.empty() && !dataMgr_->LoadDescriptionString(kSPNoChangeText, text)) text.clear();
}

void CEditBox_SPPaperSummary::BuildJobPaperText(std::u16string& text)
{
    // Anything but "Off", an unset value included, shows the output size.
    AppendSettingLine(CurrentSettingOrEmpty(dataMgr_, "FitToNewPage") == "Off" ? "PaperSize" : "OutputPaperSize", text);
    AppendSettingLine("PaperColor", text);
    AppendSettingLine("PaperType", text);
}

std::string CEditBox_SPPaperSummary::GetSummaryMenuName()
{
    static constexpr struct {
        const char* summary;
        const char* menu;
        const char* button;
    } kMenus[] = {
        {"EDT_D036_InsertPaperSummary", "MN_InsertSelectPaper", "BTN_D036_InsertSelectPaper"},
        {"EDT_D035_CoverPaperSummary", "MN_CoverSelectPaper", "BTN_D035_CoverSelectPaper"},
        {"EDT_D035_BackCoverPaperSummary", "MN_BackCoverSelectPaper", "BTN_D035_BackCoverSelectPaper"},
        {"EDT_D037_ExceptionPaperSummary", "MN_ExceptionSelectPaper", "BTN_D037_ExceptionSelectPaper"},
    };
    for (const auto& row : kMenus) {
        if (GetName() != row.summary) continue;
        std::u16string library;
        DWORD id = 0;
        // The menu is offered when the layout has no such button; where there is one, the menu is
        // available only while the button is enabled.
        if (!dataMgr_->GetLayoutResource(row.button, "Resource", library, id)) return row.menu;
        return IsWindowEnabled(GetDlgItem(dialog_, static_cast<int>(id))) ? row.menu : std::string();
    }
    return {};
}

// --- Defaults.

void CUICmd_Default_SP::CollectFeaturesToReset(FeatureList& features)
{
    FeatureList nodes;
    CollectDisplayNodes(group_, nodes);
    for (const std::string& node : nodes) CollectNodeFeatures(node, features);
    std::list<std::string> sheets;
    for (const char* sheet : {"DOCPROP", "DEVPROP"}) {
        std::list<std::string> names;
        // Splicing moves the names into one list, so a sheet that cannot be enumerated simply adds
        // none.
        if (dataMgr_->EnumTopLevels(sheet, names)) sheets.splice(sheets.end(), names);
    }
    // External features are dropped only when the group is itself a top-level sheet.
    if (std::find(sheets.begin(), sheets.end(), group_) != sheets.end()) RemoveExternal(features);
    KeepBySheetMode(features);
    RemoveNoDataFeatures(features);
    const bool several = IsEditingSeveralSP();
    // With several elements marked, the page field holds the ranges of all of them; resetting it
    // would lose those pages, so the page lists are left out.
    std::erase_if(features, [several](const std::string& feature) {
        return feature == "OpenAdvancedPaperSelection" ||
               (several && (feature == "InsertPages" || feature == "ExceptionPages"));
    });
}

void CButton_DefaultSPPaper::ExecuteDefaultCommand()
{
    CUICmd_Default_SP command(dataMgr_, owner_ != nullptr ? owner_->GetMode() : kModeDocumentProperties, pageName_);
    command.Execute();
    if (IsEditingSeveralSP()) {
        std::vector<std::string> flags = {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"};
        if (GetName() == "BTN_D037_Defaults") flags.push_back("ExceptionDuplexNoChange");
        for (const std::string& flag : flags)
            if (CurrentSettingOrEmpty(dataMgr_, flag) == "Off") dataMgr_->SetOptionA(flag, "On");
        return;
    }
    if (CurrentSettingOrEmpty(dataMgr_, "CoverOptions") != "Both") return;
    // The set whose button was pressed has just been reset and is the source for the other:
    // BTN_D039_Defaults2nd copies "SPPaperSize2nd" to "SPPaperSize", BTN_D039_Defaults the
    // reverse. This must follow Execute, or the old values would be copied.
    const bool second = GetName() == "BTN_D039_Defaults2nd";
    if (!second && GetName() != "BTN_D039_Defaults") return;
    for (const char* feature : {"SPPaperSize", "SPPaperType", "SPPaperColor", "OpenSPAdvancedPaperSelection"}) {
        const std::string first = feature;
        const std::string twin = first + "2nd";
        const std::string value = CurrentSettingOrEmpty(dataMgr_, second ? twin : first);
        dataMgr_->SetOptionA(second ? first : twin, value);
    }
}

}  // namespace Kvpf
