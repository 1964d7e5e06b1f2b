/*
 * Keeps the watermark controls (list, summary box, menu entries and buttons) in step with the
 * option "wmName" and with the shared CWaterMarkList. CDspInfo_WaterMarkList turns the list's
 * names into options, finds the current one from "wmName" and passes a new choice back to the
 * list. The New and Edit commands set "IsNewWatermark" before the base class carries the command
 * out, and Delete asks first. Menu entries and buttons share the helpers at the top, so a rule
 * about room, deletion or dimming holds for both.
 */
#include "watermark/wmcontrols.h"

#include <memory>
#include <stdexcept>
#include <string_view>

#include "controls/factory/ctrcreator.h"
#include "controls/tooltip.h"
#include "cstmessages.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "layout/layoutkinds.h"
#include "support/convert.h"
#include "watermark/wmlist.h"
#include "win/commctrl.h"

namespace Kvpf {

namespace {

// This feature supplies the display text for "no watermark" and the constraint check after a
// choice; the name of the chosen watermark itself is kept in "wmName".
constexpr const char* kWatermarkFeature = "Watermark";
constexpr WORD kWatermarkMenuFirstId = 1;
// The tips of the Edit and Delete buttons dimmed by the watermark chosen.
constexpr DWORD kNoWatermarkChosenTip = 4200;
constexpr DWORD kPredefinedWatermarkTip = 4201;

// "wmName" (or the given key); empty when it cannot be read.
std::u16string CurrentWatermarkName(IDataMgr* dataMgr, const std::string& key = "wmName")
{
    std::string name;
    if (dataMgr == nullptr || dataMgr->GetOptionA(key, name) != S_OK) return std::u16string();
    return Utf8ToWide(name);
}

bool IsCurrentWatermarkPredefined(IDataMgr* dataMgr, CWaterMarkList* list)
{
    return list != nullptr && list->ExistsPredefined(CurrentWatermarkName(dataMgr));
}

// The dialog item of a layout entry; null when the layout has no such entry.
HWND WatermarkLayoutItem(IDataMgr* dataMgr, HWND dialog, const std::string& entry, DWORD& id)
{
    std::u16string library;
    // Callers read the id as well as the window: 0 with a null window means the layout lacks the
    // entry, while another id with a null window means that the dialog has no such item.
    id = 0;
    try {
        if (dataMgr == nullptr || !dataMgr->GetLayoutResource(entry, "Resource", library, id)) return nullptr;
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
    return GetDlgItem(dialog, static_cast<int>(id));
}

// New is allowed while the list has room; otherwise message 29 names the
// number of user watermarks allowed.
bool HasRoomForNewWatermark(IDataMgr* dataMgr, CWaterMarkList* list, HWND owner)
{
    if (list->GetCount() < list->GetCapacity(dataMgr)) return true;
    static const std::string feature = kWatermarkFeature;
    CCstMessage_29 message(*dataMgr, StringLibraryOf(dataMgr), owner, feature,
                           static_cast<std::int32_t>(list->GetMaxUserCount(dataMgr)));
    message.Show();
    return false;
}

// Message 36 for the current watermark; on OK deletes it (no watermark is
// chosen afterwards). Cancelled or deleted: true.
bool ConfirmAndDeleteWatermark(IDataMgr* dataMgr, CWaterMarkList* list, HWND owner)
{
    static const std::string feature = "wmName";
    CCstMessage_36 message(*dataMgr, StringLibraryOf(dataMgr), owner, feature);
    // A cancelled question counts as handled, so the result is false only when the deletion itself
    // fails. The name is read after the message closes.
    if (message.Show() != IDOK) return true;
    return list->DeleteUser(dataMgr, CurrentWatermarkName(dataMgr)) == S_OK;
}

// Why Delete is dimmed: a watermark that comes with the printer is chosen;
// 0 while the one chosen can be deleted.
DWORD DeleteWatermarkDimming(IDataMgr* dataMgr, CWaterMarkList* list)
{
    return IsCurrentWatermarkPredefined(dataMgr, list) ? kPredefinedWatermarkTip : 0;
}

// Why Edit is dimmed: no watermark is chosen; 0 while one is.
DWORD EditWatermarkDimming(IDataMgr* dataMgr)
{
    return CurrentWatermarkName(dataMgr).empty() ? kNoWatermarkChosenTip : 0;
}

// A missing owner counts as having no permission.
bool OwnerMayChange(CSystemUIInfo* owner) { return owner != nullptr && owner->GetPermission() != 0; }

}  // namespace

void ResetWatermarkPreviewSettings(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    std::vector<std::string> defaults;
    // Each preview setting is refreshed on its own: when its source cannot be read, it keeps its
    // old value and the others are still refreshed.
    if (dataMgr->GetFeatureAttributeList("wmPreviewInColor", "DefaultOption", defaults) == S_OK && !defaults.empty())
        dataMgr->SetOptionA("wmPreviewInColor", defaults.front());
    std::string value;
    if (dataMgr->GetOptionA("PaperSize", value) == S_OK) dataMgr->SetOptionA("wmPreviewPaperSize", value);
    if (dataMgr->GetOptionA("Orientation", value) == S_OK) dataMgr->SetOptionA("wmPreviewOrientation", value);
}

void CheckCurrentWatermark(IDataMgr* dataMgr, HWND owner)
{
    const std::u16string name = CurrentWatermarkName(dataMgr);
    if (name.empty()) return;
    CWaterMarkList* list = CWaterMarkList::GetInstance(dataMgr);
    const std::u16string library = StringLibraryOf(dataMgr);
    // The settings name a watermark that the list does not hold. With room left, the current
    // settings are stored under that name; with a full list, the empty name is selected instead.
    // Either way the check for changes below is skipped, since it is about watermarks the list
    // holds.
    if (!list->Exists(name)) {
        CCstMessage_32 message(*dataMgr, library, owner);
        if (list->GetCount() < list->GetCapacity(dataMgr)) {
            message.Show(4063, 4064);
            list->SaveUser(dataMgr, name);
        } else {
            message.Show(4065, 4066);
            list->Select(dataMgr, std::u16string());
        }
        return;
    }
    if (!list->IsCurrentUserModified(dataMgr)) return;
    CCstMessage_31 message(*dataMgr, library, owner);
    // Any answer but OK, closing the message included, passes true.
    list->SaveOrReloadCurrent(dataMgr, message.Show() != IDOK);
}

std::u16string NoWatermarkText(IDataMgr* dataMgr, const std::string& feature)
{
    std::vector<std::string> defaults;
    std::u16string text;
    // The default option leads to its display name. When a step of this chain fails the text is
    // emptied, so callers never get a half-filled one.
    if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults) != S_OK ||
        defaults.empty() || !dataMgr->GetOptionDisplayNameW(feature, defaults.front(), text))
        text.clear();
    return text;
}

// --- CDspInfo_WaterMarkList

CDspInfo_WaterMarkList::CDspInfo_WaterMarkList(IDataMgr* dataMgr, ICstHandler* cstHandler)
    : CDspInfo_Select(dataMgr, cstHandler), list_(CWaterMarkList::GetInstance(dataMgr)), keyName_("wmName")
{
}

bool CDspInfo_WaterMarkList::Initialize(const std::string& feature)
{
    const bool bound = CDspInfo::Initialize(feature);
    // The entries are filled even when the binding fails, provided there are none yet, so that "no
    // watermark" is there to choose. The result tells only whether the binding worked.
    if (bound || options_.empty()) {
        ClearOptions();
        FillOptions();
    }
    return bound;
}

void CDspInfo_WaterMarkList::FillOptions()
{
    std::vector<std::u16string> names;
    if (list_->GetAllNames(names) != S_OK) names.clear();
    // Entry 0 is "no watermark", and the list's name i becomes entry i + 1. UpdateOptionStates,
    // UpdateValue and SelectOption all build on this offset. The entries carry a display text but
    // an empty option keyword, so they are told apart by text.
    AddOption(std::string(), NoWatermarkText(dataMgr_, featureName_), 0);
    for (const std::u16string& name : names) AddOption(std::string(), name, 0);
}

bool CDspInfo_WaterMarkList::UpdateOptionStates()
{
    std::vector<std::u16string> names;
    if (list_->GetAllNames(names) != S_OK) names.clear();
    // Three names need four entries. Comparing the sizes first also keeps the index i + 1 within
    // the options in the loop below.
    bool same = names.size() + 1 == options_.size();
    for (std::size_t i = 0; same && i < names.size(); ++i) same = names[i] == options_[i + 1].displayText;
    if (same) return false;
    // A rebuild can move the entries, so the current index has to be found again with UpdateValue
    // afterwards, as CMenuItems_Watermark does.
    ClearOptions();
    FillOptions();
    return true;
}

bool CDspInfo_WaterMarkList::UpdateValue()
{
    const std::u16string name = CurrentWatermarkName(dataMgr_, keyName_);
    DWORD index = 0;
    // The search starts behind the "no watermark" entry. With the names "Draft" and "Secret" in
    // the list, "Secret" gives index 2; an empty name and one that is not in the list both stay at
    // 0, and the test below tells them apart.
    for (DWORD i = 1; i < options_.size() && !name.empty(); ++i) {
        if (options_[i].displayText == name) {
            index = i;
            break;
        }
    }
    // No watermark: its settings back to their defaults. A name that no store
    // holds keeps its settings: the page's activation offers to store them
    // (CheckCurrentWatermark), and a reset here, which controls get before
    // their page becomes active, would lose them.
    if (index == 0 && name.empty()) {
        list_->Select(dataMgr_, std::u16string());
        ResetWatermarkPreviewSettings(dataMgr_);
    }
    if (index == currentIndex_) return false;
    currentIndex_ = index;
    return true;
}

bool CDspInfo_WaterMarkList::SelectOption(CCstMessageCreator* messages, DWORD position)
{
    // The position counts enabled entries only, while the index counts all of them, so the two
    // differ as soon as an entry above the chosen one is disabled. Both are checked before the
    // option is used.
    const DWORD index = GetEnabledOption(position);
    if (index >= options_.size() || position >= CountEnabledOptions(GetOptionCount())) return false;
    if (index == currentIndex_) return false;
    currentIndex_ = index;
    // The choice is passed to the list before the constraints are checked, so the check runs with
    // the new watermark already selected.
    list_->Select(dataMgr_, index == 0 ? std::u16string() : options_[index].displayText);
    if (dataMgr_ != nullptr) dataMgr_->ChangeOptionWithConstraints(kWatermarkFeature, "None", GetCstHandler(), messages);
    return true;
}

// --- CEditBox_WatermarkSummary

int CEditBox_WatermarkSummary::Refresh()
{
    const int bits = GetDisplayState();
    if ((bits & kDisplayBinding) != 0) InitCtrl(bits, false);
    std::u16string text = CurrentWatermarkName(dataMgr_);
    if (text.empty()) text = NoWatermarkText(dataMgr_, kWatermarkFeature);
    std::u16string shown;
    GetText(shown);
    // The text is written only when it differs, which spares the box a needless repaint at each
    // refresh.
    if (ctrlWindow_ != nullptr && shown != text) SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    SubclassWindow();
    return 1;
}

CEditBox_WatermarkSummary::CEditBox_WatermarkSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name)
    : CEditBox_Summary(owner, dataMgr, dialog, name)
{
    menuFirstId_ = kWatermarkMenuFirstId;
}

LRESULT CEditBox_WatermarkSummary::OnCommand(CMsgInfo& msg)
{
    // The box shows the watermark; it never writes its text into "wmName".
    if (HIWORD(msg.wParam) != EN_SETFOCUS) return 0;
    return CEditBox_Summary::OnCommand(msg);
}

std::string CEditBox_WatermarkSummary::GetMenuName()
{
    DWORD id = 0;
    // The menu goes with the watermark button: a layout without that button still offers the menu,
    // but a button that is disabled, or missing from this dialog, takes the menu away.
    HWND button = WatermarkLayoutItem(dataMgr_, dialog_, "BTN_T006_Watermark", id);
    if (id == 0 || (button != nullptr && IsWindowEnabled(button))) return "MN_SelectWatermark";
    return std::string();
}

// --- Menu entries

void CMenuItems_Watermark::CreateOwnItems()
{
    auto* info = new CDspInfo_WaterMarkList(dataMgr_, nullptr);
    SetDspInfo(info);
    // The order matters: the entries are filled first, then compared with the list, then the
    // current one is found, and only after that does the base class create its items.
    info->Initialize(kWatermarkFeature);
    info->UpdateState();
    info->UpdateOptionStates();
    info->UpdateValue();
    CMenuItems::CreateOwnItems();
}

CMenuAction_NewWM::CMenuAction_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                     WORD firstId)
    : CMenuAction(owner, dataMgr, dialog, name, firstId), list_(CWaterMarkList::GetInstance(dataMgr))
{
}

bool CMenuAction_NewWM::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    // With a full list the result is still true, because the id belongs to this entry and has been
    // dealt with by the message; the base action is not run.
    if (!HasRoomForNewWatermark(dataMgr_, list_, dialog_)) return true;
    dataMgr_->SetOptionA("IsNewWatermark", "True");
    return CMenuAction::OnSelect(id);
}

UINT CMenuAction_NewWM::GetMenuState()
{
    // Without the permission to change, the entry is disabled whatever its own state is.
    return StateToMenuState(OwnerMayChange(owner_) ? EntryState() : kCtrlStateDisabled);
}

bool CMenuAction_EditWM::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    // Set before the base action runs, so that a "True" left by an earlier New is gone by then.
    dataMgr_->SetOptionA("IsNewWatermark", "False");
    return CMenuAction::OnSelect(id);
}

UINT CMenuAction_EditWM::GetMenuState() { return StateToMenuState(WithOwnDimming(EntryState())); }

DWORD CMenuAction_EditWM::OwnDimming() { return EditWatermarkDimming(dataMgr_); }

CMenuAction_DelWM::CMenuAction_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                     WORD firstId)
    : CMenuAction(owner, dataMgr, dialog, name, firstId), list_(CWaterMarkList::GetInstance(dataMgr))
{
}

bool CMenuAction_DelWM::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    return ConfirmAndDeleteWatermark(dataMgr_, list_, dialog_);
}

UINT CMenuAction_DelWM::GetMenuState()
{
    // The dimming for a predefined watermark is worked out first, and a missing permission then
    // overrides it.
    const DWORD state = WithOwnDimming(EntryState());
    return StateToMenuState(OwnerMayChange(owner_) ? state : kCtrlStateDisabled);
}

DWORD CMenuAction_DelWM::OwnDimming() { return DeleteWatermarkDimming(dataMgr_, list_); }

// --- Buttons

CButton_NewWM::CButton_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& pageName)
    : CButton(owner, dataMgr, dialog, name, pageName), list_(CWaterMarkList::GetInstance(dataMgr))
{
}

LRESULT CButton_NewWM::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    // A full list ends the click as handled, with the flag untouched and the base class not
    // called.
    if (!HasRoomForNewWatermark(dataMgr_, list_, dialog_)) return 1;
    dataMgr_->SetOptionA("IsNewWatermark", "True");
    return CButton::OnCommand(msg);
}

int CButton_EditWM::Refresh()
{
    const int result = CButton::Refresh();
    // The dimming depends on the watermark chosen, which can change without anything happening to
    // this button, so each refresh ends with an update of its own.
    Update();
    return result;
}

DWORD CButton_EditWM::OwnDimming() { return EditWatermarkDimming(dataMgr_); }

LRESULT CButton_EditWM::OnCommand(CMsgInfo& msg)
{
    // Only a click changes the flag; other notifications go to the base class without touching it.
    if (HIWORD(msg.wParam) == BN_CLICKED) dataMgr_->SetOptionA("IsNewWatermark", "False");
    return CButton::OnCommand(msg);
}

CButton_DelWM::CButton_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& pageName)
    : CButton(owner, dataMgr, dialog, name, pageName), list_(CWaterMarkList::GetInstance(dataMgr))
{
}

int CButton_DelWM::Refresh()
{
    const int result = CButton::Refresh();
    Update();
    return result;
}

DWORD CButton_DelWM::OwnDimming() { return DeleteWatermarkDimming(dataMgr_, list_); }

LRESULT CButton_DelWM::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    const bool done = ConfirmAndDeleteWatermark(dataMgr_, list_, dialog_);
    // Posted after a deletion, a cancelled question and a failed deletion alike, so the page is
    // brought up to date in each case.
    msg.PostUpdateMessage();
    return done ? 1 : 0;
}

void CButton_DefaultT014::ExecuteDefaultCommand()
{
    CButton::ExecuteDefaultCommand();
    static const std::string dialog = kEditWatermarkDialog;
    try {
        // Without an owner the reset runs in the document properties mode.
        const std::int32_t mode = owner_ != nullptr ? owner_->GetMode() : kModeDocumentProperties;
        CUICmd_Default_T014(dataMgr_, mode, dialog).Execute();
    } catch (const std::invalid_argument&) {
        // Without the edit dialog in the layout there is nothing more to reset.
    }
}

void CUICmd_Default_T014::CollectDisplayNodes(const std::string& name, FeatureList& nodes)
{
    // The entry itself goes in before the entries below it, and whatever the caller has already
    // collected stays in front.
    nodes.push_back(name);
    std::list<std::string> below;
    dataMgr_->EnumLayoutUnique(name, below, false);
    nodes.insert(nodes.end(), below.begin(), below.end());
}

// --- CListBox_WaterMark

bool CListBox_WaterMark::Initialize(CToolTip* toolTip)
{
    // A second call finds the display info in place and neither makes another one nor adds the
    // tips again.
    if (dspInfo_ != nullptr) return true;
    // Bound to the entry's feature by the first refresh.
    SetDspInfo(new CDspInfo_WaterMarkList(dataMgr_, nullptr));
    AddTips(toolTip);
    // An unavailable feature gives false, but the display info stays set and the box is still
    // updated.
    if (!IsFeatureAvailable()) {
        Update();
        return false;
    }
    return true;
}

LRESULT CListBox_WaterMark::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) == LBN_DBLCLK) return OnDoubleClick(msg) ? 1 : 0;
    const LRESULT result = CListBox::OnCommand(msg);
    // The command may have selected another watermark, so the preview goes back to the current
    // paper and orientation after the base class has handled it.
    ResetWatermarkPreviewSettings(dataMgr_);
    return result;
}

bool CListBox_WaterMark::OnDoubleClick(CMsgInfo&)
{
    DWORD id = 0;
    HWND edit = WatermarkLayoutItem(dataMgr_, dialog_, "BTN_T014_EditWatermark", id);
    if (id == 0) return false;
    // Acts as a click on the Edit button, so its own handler sets "IsNewWatermark". The message is
    // posted rather than sent, which lets the list box finish its double click first. With Edit
    // disabled the double click is used up without effect; only a layout without the button gives
    // false.
    if (edit != nullptr && IsWindowEnabled(edit))
        PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(edit));
    return true;
}

void CListBox_WaterMark::OnUpdate(int bits, bool valueChanged)
{
    // The conflict check comes first because it can empty "wmName". The value is then read again,
    // and that result replaces the caller's flag, so the base class shows the new selection.
    if (CheckEmphasisPrintConflict() && dspInfo_ != nullptr) valueChanged = dspInfo_->UpdateValue();
    CListBox::OnUpdate(bits, valueChanged);
}

bool CListBox_WaterMark::CheckEmphasisPrintConflict()
{
    if (dspInfo_ == nullptr || dataMgr_ == nullptr) return false;
    std::u16string noWatermark;
    if (!dataMgr_->GetOptionDisplayNameW(kWatermarkFeature, "None", noWatermark)) noWatermark.clear();
    // The comparison is by display text, so a box standing on "no watermark" cannot conflict and
    // no question is asked.
    if (dspInfo_->GetOptionDisplayName(dspInfo_->GetCurrentIndex()) == noWatermark) return false;
    std::string emphasis;
    if (dataMgr_->GetOptionA("UniversalEmphasisPrint", emphasis) != S_OK || emphasis == "None") return false;
    const FeatureOptionPairList causes = {{"wmName", "dummy"}, {"UniversalEmphasisPrint", emphasis}};
    const FeatureOptionPairList solutions = {{"UniversalEmphasisPrint", "None"}};
    CCstMessage_08_WithCheck message(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
    // If the message is accepted, emphasis printing is switched off and the watermark stays, so
    // the result is false. Otherwise the watermark is given up, and true tells OnUpdate to read
    // the value again.
    if (message.Show("wmName", "dummy", causes, solutions)) {
        dataMgr_->SetOptionA("UniversalEmphasisPrint", "None");
        return false;
    }
    dataMgr_->SetOptionA("wmName", "");
    // Posted, so that it is handled only after the update now running has returned.
    PostMessageW(dialog_, WM_APP + 1, 0, 0);
    return true;
}

}  // namespace Kvpf
