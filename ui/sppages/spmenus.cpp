// The special papers' popup menus (spmenus.h).
#include "sppages/spmenus.h"

#include "cstmessages.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "sppages/spaddctrls.h"
#include "sppages/spchoices.h"
#include "sppages/spdisplayinfo.h"
#include "win/user.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// IsNoChangeSet and SetNoChange both walk this table, so a flag added here is tested and set
// alike.
constexpr const char* kNoChangeFlags[] = {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"};


// A menu without an owner counts as permitted; only an owner whose permission is 0 forbids
// changes.
bool MayChange(CSystemUIInfo* owner) { return owner == nullptr || owner->GetPermission() != 0; }

}  // namespace

// --- Paper options.

bool CMenuItems_SPPaper::IsEditingSeveral() { return IsEditingSeveralSP(); }

// Answers false when no info is installed or its UpdateValue fails. Build ignores the answer and
// creates the entries regardless.
bool CMenuItems_SPPaper::CreatePaperDspInfo()
{
    if (IsEditingSeveral())
        SetDspInfo(new CDspInfo_NoChange(dataMgr_));
    else
        SetDspInfo(new CDspInfo_SPPaper(dataMgr_));
    GetDisplayState();
    return dspInfo_ != nullptr && dspInfo_->UpdateValue();
}

// Only the "NoChange" option gets a separator, which is the extra id that IdToIndex takes out
// again.
bool CMenuItems_SPPaper::HasSeparatorAfter(DWORD option)
{
    return dspInfo_ != nullptr && dspInfo_->GetOption(option) == "NoChange";
}

// Turns an id offset back into an option index. In a multiple edit offset 0 stays "NoChange", the
// separator uses up offset 1, and offset 2 becomes option 1. In a single edit the offset is the
// index.
DWORD CMenuItems_SPPaper::IdToIndex(DWORD offset)
{
    return IsEditingSeveral() && offset > 0 ? offset - 1 : offset;
}

// The base class stores the choice first; the inserters are then switched off and the display info
// reread, so it reflects both changes. An id of another menu answers false and changes nothing.
bool CMenuItems_SPPaper::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    CMenuItems::OnSelect(id);
    SwitchInsertersOff(dataMgr_);
    GetDisplayState();
    if (dspInfo_ != nullptr) dspInfo_->UpdateValue();
    // With a single cover the work ends here. With "Both", the set just edited is copied over the
    // other one: front cover menus copy first to second, back cover menus second to first. Other
    // menu names copy nothing.
    if (CurrentSettingOrEmpty(dataMgr_, "CoverOptions") != "Both") return true;
    const std::string& name = GetName();
    if (name == "MI_CoverPaperSize" || name == "MI_CoverPaperColor" || name == "MI_CoverPaperType")
        CopyFirstPaperSetToSecond(dataMgr_);
    else if (name == "MI_BackCoverPaperSize" || name == "MI_BackCoverPaperColor" || name == "MI_BackCoverPaperType")
        CopySecondPaperSetToFirst(dataMgr_);
    return true;
}

// --- Tray papers.

void CMenuItems_SPPaperInDevice::SetFeatureNames()
{
    // The entry's name alone picks the set: the "2nd" entry works on the features with that
    // suffix, any other entry on the plain ones.
    const std::string suffix = GetName() == "MI_SPPaperInDevice2nd" ? "2nd" : "";
    sizeFeature_ = "SPPaperSize" + suffix;
    colorFeature_ = "SPPaperColor" + suffix;
    typeFeature_ = "SPPaperType" + suffix;
}

// A tray counts as current only if no no-change flag is "On" and size, type and color all match.
// For a custom size the dimensions must match too, since two trays can both say "SpecifySize".
bool CMenuItems_SPPaperInDevice::IsCurrentSelection(const TrayPaperRecord& record)
{
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperTypeNoChange", "SPPaperColorNoChange"})
        if (CurrentSettingOrEmpty(dataMgr_, flag) == "On") return false;
    if (CurrentSettingOrEmpty(dataMgr_, sizeFeature_) != record.size ||
        CurrentSettingOrEmpty(dataMgr_, typeFeature_) != record.type ||
        CurrentSettingOrEmpty(dataMgr_, colorFeature_) != record.color)
        return false;
    if (record.size != "SpecifySize") return true;
    const std::string suffix = sizeFeature_ == "SPPaperSize2nd" ? "2nd" : "";
    std::int32_t width = 0, length = 0;
    // The record's dimensions are a hundred times finer than the settings, and the integer
    // division drops the rest: 21590 compares as 215. ApplyToSet divides the same way, so a paper
    // applied from a tray is recognized here afterwards.
    return dataMgr_->GetOptionInt("SPCustomPageWidth" + suffix, width) == S_OK &&
           dataMgr_->GetOptionInt("SPCustomPageLength" + suffix, length) == S_OK && width == record.width / 100 &&
           length == record.length / 100;
}

// Points the feature names at the chosen set before writing through them. A custom size writes its
// width and length first, and if either fails the size, type and color are left alone. The &&
// chain likewise stops at the first option that cannot be set.
bool CMenuItems_SPPaperInDevice::ApplyToSet(const TrayPaperRecord& record, bool secondSet)
{
    const std::string suffix = secondSet ? "2nd" : "";
    sizeFeature_ = "SPPaperSize" + suffix;
    colorFeature_ = "SPPaperColor" + suffix;
    typeFeature_ = "SPPaperType" + suffix;
    // A custom tray size belongs to the set it is applied to, never to the
    // job's own custom size.
    if (record.size == "SpecifySize" &&
        (FAILED(dataMgr_->SetOptionInt("SPCustomPageWidth" + suffix, record.width / 100)) ||
         FAILED(dataMgr_->SetOptionInt("SPCustomPageLength" + suffix, record.length / 100))))
        return false;
    return SetOptionQuietly(sizeFeature_, record.size) && SetOptionQuietly(typeFeature_, record.type) &&
           SetOptionQuietly(colorFeature_, record.color);
}

bool CMenuItems_SPPaperInDevice::ApplyTrayPaper(const TrayPaperRecord& record)
{
    // A flag left "On" would make IsCurrentSelection deny the tray just chosen, so all three are
    // cleared first.
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperTypeNoChange", "SPPaperColorNoChange"})
        dataMgr_->SetOptionA(flag, "Off");
    const bool ownSecond = GetName() == "MI_SPPaperInDevice2nd";
    dataMgr_->SetOptionA(ownSecond ? "SPTray8Inserter2nd" : "SPTray8Inserter", "Off");
    std::string covers;
    if (dataMgr_->GetOptionA("CoverOptions", covers) != S_OK) return false;
    // Both covers share one paper, so both inserters go off and both sets receive the record,
    // whichever entry was used. Otherwise only the entry's own set is written.
    if (covers == "Both") {
        dataMgr_->SetOptionA("SPTray8Inserter", "Off");
        dataMgr_->SetOptionA("SPTray8Inserter2nd", "Off");
        ApplyToSet(record, false);
        return ApplyToSet(record, true);
    }
    return ApplyToSet(record, ownSecond);
}

// --- No change.

bool CMenuAction_SPNoChange::IsNoChangeSet()
{
    // Only an explicit "Off" counts against no change; a flag with an empty or different value
    // does not.
    for (const char* flag : kNoChangeFlags)
        if (CurrentSettingOrEmpty(dataMgr_, flag) == "Off") return false;
    return true;
}

// Touches just the flags that read "Off", the same test IsNoChangeSet uses.
void CMenuAction_SPNoChange::SetNoChange()
{
    for (const char* flag : kNoChangeFlags)
        if (CurrentSettingOrEmpty(dataMgr_, flag) == "Off") dataMgr_->SetOptionA(flag, "On");
}

bool CMenuAction_SPNoChange::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    if (!IsNoChangeSet()) SetNoChange();
    return true;
}

void CMenuAction_SPNoChange::CreateOwnItems()
{
    // Only a multiple edit offers to keep each element's paper.
    if (!IsEditingSeveralSP()) return;
    CMenuAction::CreateOwnItems();
}

UINT CMenuAction_SPNoChange::GetMenuState()
{
    if (!MayChange(owner_)) return StateToMenuState(kCtrlStateDisabled);
    return StateToMenuState(IsNoChangeSet() ? kCtrlStateEnabled : kCtrlStateNormal);
}

// --- The inserter.

UINT CMenuAction_SPTray8Inserter::GetMenuState()
{
    // The check mark is added after the state is converted, so an entry disabled for lack of
    // permission still shows that the inserter is on.
    UINT state = StateToMenuState(MayChange(owner_) ? EntryState() : kCtrlStateDisabled);
    if (CurrentSettingOrEmpty(dataMgr_, GetFeatureName()) == "On") state |= MFS_CHECKED;
    return state;
}

bool CMenuAction_SPTray8Inserter::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    // Choosing the entry only switches the inserter on. If the current option is already something
    // other than "Off", the id is still answered as handled but nothing changes.
    if (dspInfo_ == nullptr || dspInfo_->GetOption(dspInfo_->GetCurrentIndex()) != "Off") return true;
    std::u16string library = StringLibraryOf(dataMgr_);
    CCstMessageCreator messages(*dataMgr_, library, dialog_);
    // Picks the other of two options: index 0 becomes 1 and index 1 becomes 0. This relies on the
    // feature having exactly two options.
    dspInfo_->SelectOption(&messages, 1 - dspInfo_->GetCurrentIndex());
    return true;
}

}  // namespace Kvpf
