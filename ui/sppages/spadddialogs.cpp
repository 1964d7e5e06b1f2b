// The Add Covers and Add Inserts dialogs: while open they work on ordinary
// settings (the cover choice, the special-paper sets, the insert position,
// pages and quantity); they start from the marked or existing elements, or
// from the defaults, and on OK let the special-pages model turn the
// settings into elements and store the list.
#include <charconv>
#include <optional>
#include <vector>

#include "cstmessages.h"
#include "sppages/spclasses.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "sppages/spaddctrls.h"
#include "sppages/spdisplayinfo.h"
#include "win/window.h"
#include "settingread.h"
#include "settingsrules.h"

namespace Kvpf {

namespace {

constexpr DWORD kEditCoversCaption = 54103;
constexpr DWORD kEditInsertsCaption = 54122;
constexpr DWORD kBeforeRefusedText = 54146;
// A private message from the WM_APP range. It is posted, not sent, so it waits in the window's
// queue instead of interrupting the running handler.
constexpr UINT kRefreshAllMessage = WM_APP + 1;

CSP_ListViewDisplayInfo& Model() { return *CSP_ListViewDisplayInfo::GetInstance(0); }


// Serialises the model and stores it; false when it does not fit.
bool StoreList(IDataMgr* dataMgr)
{
    // A null from Serialize ends the && before SetOptionString, so the list stored earlier stays;
    // a failed store gives false as well.
    DWORD length = 0;
    const BYTE* bytes = Model().Serialize(&length);
    return bytes != nullptr && dataMgr->SetOptionString(kSpecialPagesSummary, bytes, length) == S_OK;
}

void ShowInsertsMessage(IDataMgr* dataMgr, HWND window, DWORD caption, DWORD text)
{
    const std::string feature = "InsertPages";
    CCstMessage_90(*dataMgr, StringLibraryOf(dataMgr), window, feature).Show(caption, text);
}

}  // namespace

// --- Shared operations.

void CDlgAddSPPages::SetOptionWithSolutions(const std::string& feature, const std::string& option)
{
    // Writes the pairs that the constraint check collects in solutions and does not write the
    // requested pair separately. When the check leaves solutions empty, no setting changes, so
    // callers must not count on the option being set.
    CFinalSolutionsInfo solutions;
    dataMgr_->CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions);
    for (const CstEntry& item : solutions.GetItems()) dataMgr_->SetOptionA(item.feature, item.option);
}

void CDlgAddSPPages::SetIntOptionWithSolutions(const std::string& feature, std::int32_t value)
{
    SetOptionWithSolutions(feature, std::to_string(value));
}

void CDlgAddSPPages::SetCaptionFromString(DWORD id)
{
    // title_ keeps its former text when the string cannot be loaded.
    std::u16string text;
    if (dataMgr_->LoadDescriptionString(id, text)) title_ = text;
}

// Both OnInitDialog methods call this before the base's, so the settings and title_ are ready when
// the base takes over.
void CDlgAddSPPages::StartEditing(const char* openState, DWORD editCaption)
{
    ApplySettingsRules(*dataMgr_, kRuleDocPropOpen);
    dataMgr_->SetOptionA(openState, "True");
    if (HasElementsToLoad()) {
        LoadElements();
    } else {
        // Without an owner the reset uses the document-properties mode. The three NoChange flags
        // are cleared separately afterwards, since an earlier edit of inserts with differing
        // papers may have left them On.
        CUICmd_Default_SP defaults(dataMgr_, owner_ != nullptr ? owner_->GetMode() : kModeDocumentProperties, name_);
        defaults.Execute();
        for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"})
            dataMgr_->SetOptionA(flag, "Off");
    }
    // The caption comes last because the covers dialog answers IsEditing from the CoverOptions
    // setting, which the steps above may just have written: a list with a front cover alone gives
    // FrontOnly and so the edit caption.
    if (IsEditing()) SetCaptionFromString(editCaption);
}

// --- Add Covers.

bool CDlgAddCovers::IsEditing()
{
    const std::string option = CurrentSettingOrEmpty(dataMgr_, "CoverOptions");
    return !option.empty() && option != "None";
}

// Covers are looked for at the two ends of the list: a front cover counts as the first element, a
// back cover as the last.
bool CDlgAddCovers::HasElementsToLoad()
{
    const SPElementList& elements = Model().Elements();
    return !elements.empty() &&
           (elements.front()->GetKind() == kSPFrontCover || elements.back()->GetKind() == kSPBackCover);
}

void CDlgAddCovers::LoadElements()
{
    const SPElementList& elements = Model().Elements();
    if (elements.empty()) return;
    // With a single element, front and back are the same object; its kind makes just one of
    // hasFront and hasBack true, so it is not loaded into both paper sets.
    const CSPElement& front = *elements.front();
    const CSPElement& back = *elements.back();
    const bool hasFront = front.GetKind() == kSPFrontCover;
    const bool hasBack = back.GetKind() == kSPBackCover;
    if (hasFront && hasBack) {
        // CoverOptions goes first, so the papers written below have the last word over whatever
        // its solutions set. With both covers present the choice comes from the front cover, and a
        // value other than these two leaves the setting alone.
        const std::string option = front.GetCoverOption();
        if (option == "BothDifferent" || option == "Both") SetOptionWithSolutions("CoverOptions", option);
    } else {
        // Relies on HasElementsToLoad having found a cover: without a front cover, the last
        // element is taken to be a back cover.
        SetOptionWithSolutions("CoverOptions", hasFront ? "FrontOnly" : "BackOnly");
    }
    if (hasFront) {
        SetOptionWithSolutions("SPPaperSize", front.GetPaperSize());
        SetOptionWithSolutions("SPPaperColor", front.GetPaperColor());
        SetOptionWithSolutions("SPPaperType", front.GetPaperType());
        SetOptionWithSolutions("SPTray8Inserter", front.GetTray8Inserter());
        SetOptionWithSolutions("CoverPrintingOptions", front.GetPrintingOption());
        SetOptionWithSolutions("Units", front.GetUnits());
        SetIntOptionWithSolutions("SPCustomPageWidth", front.GetCustomWidth());
        SetIntOptionWithSolutions("SPCustomPageLength", front.GetCustomLength());
    }
    if (hasBack) {
        SetOptionWithSolutions("SPPaperSize2nd", back.GetPaperSize());
        SetOptionWithSolutions("SPPaperColor2nd", back.GetPaperColor());
        SetOptionWithSolutions("SPPaperType2nd", back.GetPaperType());
        SetOptionWithSolutions("SPTray8Inserter2nd", back.GetTray8Inserter());
        SetOptionWithSolutions("BackCoverPrintingOptions", back.GetPrintingOption());
        SetIntOptionWithSolutions("SPCustomPageWidth2nd", back.GetCustomWidth());
        SetIntOptionWithSolutions("SPCustomPageLength2nd", back.GetCustomLength());
    }
}

LRESULT CDlgAddCovers::OnInitDialog(CMsgInfo& msg)
{
    StartEditing("IsOpenAddCoversDialog", kEditCoversCaption);
    PostMessageW(window_, kRefreshAllMessage, 0, 0);
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgAddCovers::OnOK(CMsgInfo& msg)
{
    // Every control accepts its value before the covers are rebuilt and
    // stored: a refused OK leaves the list and the settings as they were.
    if (!ValidateAllCtrls(msg)) return 0;
    dataMgr_->SetOptionA("IsOpenAddCoversDialog", "False");
    if (Model().RebuildCovers(dataMgr_) == kSPEditDone) StoreList(dataMgr_);
    PostMessageW(window_, kRefreshAllMessage, 0, 0);
    return CDspDlg::OnOK(msg);
}

LRESULT CDlgAddCovers::OnCancel(CMsgInfo& msg)
{
    dataMgr_->SetOptionA("IsOpenAddCoversDialog", "False");
    return CDspDlg::OnCancel(msg);
}

// --- Add Inserts.

bool CDlgAddInserts::IsEditing() { return Model().GetPendingOperation() == kSPOpEdit; }

// An Add also starts from an element when exactly one insert is marked: its paper, page and
// quantity become the starting values. With two inserts marked and no edit pending, the defaults
// are used.
bool CDlgAddInserts::HasElementsToLoad()
{
    std::int32_t count = 0;
    const std::int32_t kind = Model().GetSelectionKind(&count);
    return IsEditing() || (kind == kSPInsert && count == 1);
}

// Gathers the marked inserts in one pass, then writes the settings from them. The first marked
// element is the standard that later ones are compared with; if it is no insert, nothing is
// loaded.
void CDlgAddInserts::LoadElements()
{
    const SPElementList& elements = Model().Elements();
    const CSPElement* first = nullptr;
    // Optional because SPMarkedPaper is built from an element, which is not known until the first
    // marked insert is met.
    std::optional<SPMarkedPaper> paper;
    std::string pages;
    std::int32_t tray8 = 0;
    std::int32_t quantity = -1;
    for (const auto& element : elements) {
        if (element->GetMark() != kSPMarked) continue;
        if (first == nullptr) {
            if (element->GetKind() != kSPInsert) return;
            first = element.get();
            paper.emplace(*first);
            quantity = first->GetQuantity();
            if (first->GetTray8Inserter() == "On") ++tray8;
            if (first->GetPage() >= 1) pages = std::to_string(first->GetPage());
            continue;
        }
        if (element->GetKind() != kSPInsert) continue;
        // Pages below 1 add nothing to the text. Marked inserts at pages 0, 3 and 7 give "3, 7":
        // the separator is left out while pages is still empty.
        if (element->GetPage() >= 1) pages += (pages.empty() ? "" : ", ") + std::to_string(element->GetPage());
        paper->Compare(*element, *first);
        if (element->GetTray8Inserter() == "On") ++tray8;
        // -1 stands for differing quantities and stays once set, as the quantity > 0 test then
        // fails: 2, 3, 2 turns to -1 at the second insert, and the third no longer matters.
        if (quantity > 0 && element->GetQuantity() != quantity) quantity = -1;
    }
    if (first == nullptr) return;
    // The value pointers lead into paper itself, so a default put in by the first loop is what the
    // second loop writes. The flags are copies, taken once the comparing is finished.
    const struct {
        bool flag;
        const char* feature;
        std::string* value;
    } kPapers[] = {{paper->sizeDiffers, "SPPaperSize", &paper->size},
                   {paper->colorDiffers, "SPPaperColor", &paper->color},
                   {paper->typeDiffers, "SPPaperType", &paper->type}};
    for (const auto& choice : kPapers) {
        std::vector<std::string> defaults;
        if (choice.flag && dataMgr_->GetFeatureAttributeList(choice.feature, "DefaultOption", defaults) == S_OK &&
            !defaults.empty())
            *choice.value = defaults.front();
    }
    for (const auto& choice : kPapers) SetOptionWithSolutions(choice.feature, *choice.value);
    // The flags follow after the three papers, so no paper's solutions can overwrite them. If
    // colorDiffers alone is set, SPPaperColorNoChange becomes On and the other two Off.
    for (const auto& choice : kPapers)
        SetOptionWithSolutions(std::string(choice.feature) + "NoChange", choice.flag ? "On" : "Off");
    std::int32_t marked = 0;
    Model().GetSelectionKind(&marked);
    // On needs the tray 8 inserter for the whole selection: two of three marked inserts give Off.
    SetOptionWithSolutions("SPTray8Inserter", tray8 == marked ? "On" : "Off");
    // Differing quantities start from the feature's default. If that is missing or does not begin
    // with a number, InsertQuantity keeps its value.
    if (quantity == -1) {
        std::vector<std::string> defaults;
        std::int32_t number = 0;
        if (dataMgr_->GetFeatureAttributeList("InsertQuantity", "DefaultOption", defaults) == S_OK &&
            !defaults.empty() &&
            std::from_chars(defaults.front().data(), defaults.front().data() + defaults.front().size(), number).ec ==
                std::errc())
            SetIntOptionWithSolutions("InsertQuantity", number);
    } else {
        SetIntOptionWithSolutions("InsertQuantity", quantity);
    }
    // An empty text means that no marked insert has a page of 1 or more, which is the position
    // before the first page.
    SetOptionWithSolutions("InsertOptions", pages.empty() ? "Before" : "After");
    SetOptionWithSolutions("Units", paper->unitsMixed ? "Inches" : paper->units);
    // The text holds just digits, commas and spaces, so widening it character by character is
    // exact. It is written directly, without a constraint check.
    dataMgr_->SetOptionW("InsertPages", std::u16string(pages.begin(), pages.end()));
    SetIntOptionWithSolutions("SPCustomPageWidth", first->GetCustomWidth());
    SetIntOptionWithSolutions("SPCustomPageLength", first->GetCustomLength());
}

LRESULT CDlgAddInserts::OnInitDialog(CMsgInfo& msg)
{
    StartEditing("IsOpenAddInsertsDialog", kEditInsertsCaption);
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgAddInserts::OnOK(CMsgInfo& msg)
{
    if (!ValidateAllCtrls(msg)) return 0;
    dataMgr_->SetOptionA("IsOpenAddInsertsDialog", "False");
    CSP_ListViewDisplayInfo& model = Model();
    // The same dialog serves Add and Edit; the pending operation decides which of the two the
    // model carries out.
    const std::int32_t result =
        model.GetPendingOperation() == kSPOpEdit ? model.ApplyInsertEdit(dataMgr_) : model.AddInserts(dataMgr_);
    // Only kSPEditDone leads to the store step and the base's OnOK. Other results return 0 below,
    // so the user can change the entries and try again.
    if (result == kSPEditDone) {
        StoreList(dataMgr_);
        PostMessageW(window_, kRefreshAllMessage, 0, 0);
        return CDspDlg::OnOK(msg);
    }
    if (result == kSPEditRejected) ShowInsertsMessage(dataMgr_, window_, 4049, 4050);
    // A front cover refuses an insert before the first page: said, not
    // passed over in silence.
    if (result == kSPEditBeforeRefused) ShowInsertsMessage(dataMgr_, window_, 4049, kBeforeRefusedText);
    return 0;
}

LRESULT CDlgAddInserts::OnCancel(CMsgInfo& msg)
{
    dataMgr_->SetOptionA("IsOpenAddInsertsDialog", "False");
    return CDspDlg::OnCancel(msg);
}

}  // namespace Kvpf
