/*
 * Runs the dialog in which custom forms are listed, created, replaced, deleted and chosen as the
 * paper. Its controls work together through settings in the data manager: each writes the form's
 * name, size, sharing and list keyword there and posts an update, after which the others show the
 * new values. "CustomFormListView" holds the selected form's keyword, or "None" for a new form.
 * Stored records come from CForm and count sizes a hundred times finer than the settings. The
 * constraint handlers dim or redirect choices according to the access rights and the room left in
 * the common and local tables.
 */
#include "pages/customform.h"

#include <algorithm>
#include <list>
#include <utility>

#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "featurepaper.h"
#include "base/systemuiinfo.h"
#include "pages/dialogs/margins.h"
#include "pages/posterfit.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// Strings of the dialog.
constexpr DWORD kNameColumnText = 20487;
constexpr DWORD kSizeColumnText = 20488;
constexpr DWORD kFormIcon = 20503;
constexpr DWORD kPrinterCancelText = 4008;
// Caption and text of the message for a form the registry did not keep.
constexpr DWORD kFormTableCaption = 4081;
constexpr DWORD kFormNotSavedText = 4172;
// A form saved for all users while the printer does not offer such forms.
constexpr DWORD kFormNotOfferedText = 4207;
// A form of a size the printer offers no paper of.
constexpr DWORD kFormSizeNotOfferedText = 4230;
// The margin entries 1 to 6 name a paper each; entry 7 holds the general
// print margins.
constexpr int kGeneralMarginEntry = 7;
// The size boxes, which a margin conflict gives the focus.
constexpr char kFormWidthEntry[] = "SPN_D052_CustomFormWidth";
constexpr char kFormLengthEntry[] = "SPN_D052_CustomFormLength";

bool ReadText(IDataMgr& dataMgr, const char* feature, std::string& value)
{
    // Cleared first, so a failed read leaves an empty text and no earlier value. Callers that
    // ignore the result then compare against the empty text.
    value.clear();
    return dataMgr.GetOptionA(feature, value) == S_OK;
}

bool ReadNumber(IDataMgr& dataMgr, const char* feature, std::int32_t& value)
{
    // The value is not reset here as it is in ReadText, so callers set their own starting value
    // before the call.
    return dataMgr.GetOptionInt(feature, value) == S_OK;
}

// A control without an owner behaves as in document properties.
std::int32_t OwnerMode(CSystemUIInfo* owner) { return owner != nullptr ? owner->GetMode() : kModeDocumentProperties; }

std::int32_t MaxCommon(CForm* forms, IDataMgr& dataMgr)
{
    return forms != nullptr ? forms->GetMaxCommonForms(dataMgr) : 0;
}

std::int32_t MaxLocal(CForm* forms, IDataMgr& dataMgr) { return forms != nullptr ? forms->GetMaxLocalForms(dataMgr) : 0; }

// The counts and limits of both tables, compared unsigned as the registry
// keeps them.
struct TableFill {
    DWORD common = 0;
    DWORD local = 0;
    DWORD maxCommon = 0;
    DWORD maxLocal = 0;

    // Full means no room for one more: 10 of 10 is full, 9 of 10 is not. With a limit of 0 even an
    // empty table is full, which is also the answer for the zeroed counts returned when there is
    // no form store.
    bool CommonFull() const { return common >= maxCommon; }
    bool LocalFull() const { return local >= maxLocal; }
};

TableFill ReadTableFill(CForm* forms, IDataMgr& dataMgr)
{
    TableFill fill;
    if (forms == nullptr) return fill;
    fill.common = forms->GetCommonFormCount();
    fill.local = forms->GetLocalFormCount();
    fill.maxCommon = static_cast<DWORD>(MaxCommon(forms, dataMgr));
    fill.maxLocal = static_cast<DWORD>(MaxLocal(forms, dataMgr));
    return fill;
}

// Gives the focus to the dialog item of a layout entry.
void FocusLayoutItem(IDataMgr& dataMgr, HWND dialog, const char* entry)
{
    std::u16string library;
    DWORD item = 0;
    // A layout without this entry, or a dialog without the item, leaves the focus where it is.
    if (!dataMgr.GetLayoutResource(entry, "Resource", library, item)) return;
    if (HWND window = GetDlgItem(dialog, static_cast<int>(item))) SetFocus(window);
}

// Raises a weaker code to dimmed and keeps a stronger one, so the handlers below cannot loosen
// what the wrapped handler decided.
std::int32_t RaiseToDimmed(std::int32_t code) { return code < kCstActionDimOut ? kCstActionDimOut : code; }

}  // namespace

std::u16string LoadFormText(IDataMgr& dataMgr, DWORD id)
{
    std::u16string library;
    std::u16string text;
    // The string library is asked first and the description's own strings second. The text is
    // empty when neither has it, and callers use it without a further test.
    if (dataMgr.LoadStringResource("String", library) && dataMgr.LoadString(library, id, text)) return text;
    if (!dataMgr.LoadDescriptionString(id, text)) text.clear();
    return text;
}

// --- The pseudo-features

FormRecord BuildRecordFromSettings(IDataMgr& dataMgr)
{
    FormRecord record;
    std::int32_t width = 0;
    std::int32_t length = 0;
    ReadNumber(dataMgr, "CustomFormWidth", width);
    ReadNumber(dataMgr, "CustomFormLength", length);
    // A width of 2100 in the settings becomes 210000 in the record. SetFormSettingsFromRecord
    // divides by the same factor, so the two must change together.
    record.width = width * 100;
    record.length = length * 100;
    // The whole sheet is printable; the vertical members count upward.
    record.imageableLeft = 0;
    record.imageableTop = record.length;
    record.imageableRight = record.width;
    record.imageableBottom = 0;
    std::string shared;
    ReadText(dataMgr, "ShareCustomForm", shared);
    // Anything but exactly "On", an unreadable setting included, makes the form a local one. The
    // keyword and the display name are not filled here; saving reads them back from the store.
    record.kind = shared == "On" ? kFormCommon : kFormLocal;
    if (dataMgr.GetOptionW("CustomFormName", record.formName) != S_OK) record.formName.clear();
    return record;
}

void SetFormSettingsFromRecord(IDataMgr& dataMgr, const FormRecord& record)
{
    dataMgr.SetOptionW("CustomFormName", record.formName);
    // The division drops the remainder: a stored width of 215955 shows as 2159 and would be built
    // back as 215900.
    dataMgr.SetOptionInt("CustomFormWidth", static_cast<std::int32_t>(static_cast<std::uint32_t>(record.width) / 100));
    dataMgr.SetOptionInt("CustomFormLength",
                         static_cast<std::int32_t>(static_cast<std::uint32_t>(record.length) / 100));
    dataMgr.SetOptionA("ShareCustomForm", record.kind == kFormCommon ? "On" : "Off");
    dataMgr.SetOptionA("CustomFormListView", record.keyword);
    dataMgr.SetOptionW("CustomFormSizeInfo", record.displayName);
    // The settings now equal the stored form, so there is nothing to save until the name is
    // edited, which enables saving again.
    dataMgr.SetOptionA("SaveCustomForm", "Disable");
    dataMgr.SetOptionA("AddCustomForm", "Off");
}

void ResetFormSettingsToNewForm(IDataMgr& dataMgr)
{
    dataMgr.SetOptionW("CustomFormName", LoadFormText(dataMgr, kNewFormNameText));
    dataMgr.SetOptionInt("CustomFormWidth", 2100);
    dataMgr.SetOptionInt("CustomFormLength", 2970);
    dataMgr.SetOptionA("ShareCustomForm", "On");
    // "None" marks that no stored form is selected. "AddCustomForm" is left as it is here, unlike
    // when a stored record is shown.
    dataMgr.SetOptionA("CustomFormListView", "None");
    dataMgr.SetOptionW("CustomFormSizeInfo", u"");
    dataMgr.SetOptionA("SaveCustomForm", "Disable");
}

bool CheckFormOrientation(IDataMgr& dataMgr, HWND owner)
{
    std::int32_t width = 0;
    std::int32_t length = 0;
    // Without both numbers there is nothing to compare, and the caller must stop just as after a
    // swap.
    if (!ReadNumber(dataMgr, "CustomFormWidth", width) || !ReadNumber(dataMgr, "CustomFormLength", length))
        return false;
    if (width <= length) return true;
    CCstMessage_87(dataMgr, StringLibraryOf(&dataMgr), owner).Show();
    // A form of 2970 by 2100 is turned into 2100 by 2970 and the call still returns false, so the
    // person sees the exchanged numbers before anything is saved. The next attempt passes; equal
    // sides pass at once.
    dataMgr.SetOptionInt("CustomFormWidth", length);
    dataMgr.SetOptionInt("CustomFormLength", width);
    return false;
}

// --- The dialog

CDlgCustomForm::CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : CDspDlg(owner, dataMgr, name, canChange),
      forms_(dataMgr != nullptr ? CForm::GetInstance(dataMgr->GetDeviceModelMgr()) : nullptr)
{
}

std::int32_t CDlgCustomForm::UiMode() const { return OwnerMode(owner_); }

LRESULT CDlgCustomForm::OnInitDialog(CMsgInfo& msg)
{
    std::string paper;
    FormRecord record;
    // When the current paper is itself a stored form, the dialog opens with that form selected.
    // The settings are filled before the base class initialises the dialog, so its controls find
    // them in place.
    if (ReadText(*dataMgr_, "PaperSize", paper) && forms_ != nullptr && forms_->FindFormByKeyword(paper, record))
        SetFormSettingsFromRecord(*dataMgr_, record);
    else
        InitFormSettings();
    return CDspDlg::OnInitDialog(msg);
}

void CDlgCustomForm::InitFormSettings()
{
    dataMgr_->SetOptionW("CustomFormName", LoadFormText(*dataMgr_, kNewFormNameText));
    // A new form starts from the custom page size if that is the current paper. Width and length
    // fall back to the defaults separately, so one unreadable number does not discard the other.
    std::int32_t width = 2100;
    std::int32_t length = 2970;
    std::string paper;
    if (ReadText(*dataMgr_, "PaperSize", paper) && paper == "SpecifySize") {
        if (!ReadNumber(*dataMgr_, "CustomPageWidth", width)) width = 2100;
        if (!ReadNumber(*dataMgr_, "CustomPageLength", length)) length = 2970;
    }
    dataMgr_->SetOptionInt("CustomFormWidth", width);
    dataMgr_->SetOptionInt("CustomFormLength", length);
    dataMgr_->SetOptionA("ShareCustomForm", "On");
    dataMgr_->SetOptionA("CustomFormListView", "None");
    dataMgr_->SetOptionW("CustomFormSizeInfo", u"");
    dataMgr_->SetOptionA("AddCustomForm", "Off");
    // In printer properties, or without a form store, the adding mark stays "Off" and sharing
    // stays "On".
    if (UiMode() != kModeDocumentProperties || forms_ == nullptr) return;
    // Adding is preset while the common table has room: 9 of 10 forms set it to "On", 10 of 10
    // leave it "Off".
    if (forms_->GetCommonFormCount() < static_cast<DWORD>(forms_->GetMaxCommonForms(*dataMgr_)))
        dataMgr_->SetOptionA("AddCustomForm", "On");
    // Without access to the form database a new form cannot be shared, so it starts as a local
    // one.
    if (forms_->GetDatabaseAccess() == kFormAccessNone) dataMgr_->SetOptionA("ShareCustomForm", "Off");
}

LRESULT CDlgCustomForm::OnOK(CMsgInfo& msg)
{
    if (!ValidateAllCtrls(msg)) return 0;
    // The dialog stays open after the sides were exchanged, and the posted update shows the new
    // numbers.
    if (!CheckFormOrientation(*dataMgr_, window_)) {
        msg.PostUpdateMessage();
        return 0;
    }
    std::string key;
    if (!ReadText(*dataMgr_, "CustomFormListView", key)) return 0;
    ICstHandler* handler = dataMgr_->GetCstHandler();
    // A selected form's keyword is also its option under "PaperSize". The paper is changed if the
    // list offers that option, while the closing steps below run either way.
    if (key != "None") {
        std::vector<std::string> papers;
        if (dataMgr_->EnumOptionsToVector("PaperSize", papers, 0) == S_OK &&
            std::find(papers.begin(), papers.end(), key) != papers.end())
            dataMgr_->ChangeOptionWithMessages("PaperSize", key, handler, window_);
        // The value is set to "True" through the constraint handler, so constraints tied to it can
        // run, and is then put back directly. The next OK therefore starts from "False" again.
        dataMgr_->ChangeOptionWithMessages("IsCustomDlgReadyToClose", "True", handler, window_);
        dataMgr_->SetOptionA("IsCustomDlgReadyToClose", "False");
        std::string output;
        // The output size is chosen again with its own value, which runs its constraints against
        // the paper just set.
        if (ReadText(*dataMgr_, "OutputPaperSize", output))
            dataMgr_->ChangeOptionWithMessages("OutputPaperSize", output, handler, window_);
    } else {
        // Without a selected form the size is used as a custom page size. Any answer but OK
        // returns before a setting is written and leaves the dialog open.
        if (CCstMessage_102(*dataMgr_, StringLibraryOf(dataMgr_), window_).Show(4085, 4086) != IDOK) return 0;
        std::int32_t width = 0;
        std::int32_t length = 0;
        if (ReadNumber(*dataMgr_, "CustomFormWidth", width) && ReadNumber(*dataMgr_, "CustomFormLength", length)) {
            // The two sizes are written before the paper, so that "SpecifySize" already finds its
            // dimensions when its constraints run.
            dataMgr_->ChangeOptionIntWithMessages("CustomPageWidth", width, handler, window_);
            dataMgr_->ChangeOptionIntWithMessages("CustomPageLength", length, handler, window_);
            dataMgr_->ChangeOptionWithMessages("PaperSize", "SpecifySize", handler, window_);
        }
    }
    // A poster layout that no longer fits the new paper is reported before
    // the dialog closes.
    CCstPosterChecker poster(dataMgr_, window_);
    poster.TakeSnapshot("PaperSize", "SpecifySize");
    poster.CheckAndNotify("PaperSize", "SpecifySize");
    EndDialog(window_, IDOK);
    return 0;
}

// --- The form list

CListView_FormList::CListView_FormList(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       int textKind, CForm* forms)
    : CListView(owner, dataMgr, dialog, name, textKind), forms_(forms)
{
}

CListView_FormList::~CListView_FormList()
{
    if (images_ != nullptr) ImageList_Destroy(images_);
}

bool CListView_FormList::Initialize(CToolTip*) { return CListView::Initialize(nullptr); }

void CListView_FormList::ColumnWidths(int clientWidth, int widths[3])
{
    // A client width of 505 gives 50, 252 and 202. Each division rounds down, so the sum, here
    // 504, does not exceed the client width.
    widths[0] = clientWidth / 10;
    widths[1] = clientWidth * 5 / 10;
    widths[2] = clientWidth * 4 / 10;
}

std::u16string CListView_FormList::SizeColumnText(const std::u16string& sizeText)
{
    // The last parenthesis is searched for because a form name may contain one itself: "Card (old)
    // (100 x 150)" gives "100 x 150".
    const std::size_t open = sizeText.rfind(u'(');
    // A size text without a parenthesised size shows as it is.
    if (open == std::u16string::npos) return sizeText;
    std::u16string size = sizeText.substr(open + 1);
    // Drops the closing parenthesis. The test covers a text that ends in "(", where pop_back on an
    // empty string would be undefined.
    if (!size.empty()) size.pop_back();
    return size;
}

void CListView_FormList::SetColumnWidths()
{
    RECT client{};
    if (ctrlWindow_ == nullptr || !GetClientRect(ctrlWindow_, &client)) return;
    int widths[3] = {};
    ColumnWidths(client.right - client.left, widths);
    for (int column = 0; column < 3; ++column)
        SendMessageW(ctrlWindow_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(widths[column], 0));
}

int CListView_FormList::EndUpdate()
{
    if (ctrlWindow_ == nullptr || dataMgr_ == nullptr) return 0;
    const LONG_PTR style = GetWindowLongPtrW(ctrlWindow_, GWL_STYLE);
    // The type bits are cleared before report view is set, since the view types share one mask and
    // would mix otherwise. The columns below show in report view.
    SetWindowLongPtrW(ctrlWindow_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | LVS_REPORT);
    SendMessageW(ctrlWindow_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    std::u16string headings[3] = {u"", LoadFormText(*dataMgr_, kNameColumnText),
                                  LoadFormText(*dataMgr_, kSizeColumnText)};
    for (int column = 0; column < 3; ++column) {
        LVCOLUMNW info{};
        info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        info.fmt = LVCFMT_LEFT;
        info.pszText = headings[column].data();
        info.iSubItem = column;
        SendMessageW(ctrlWindow_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
    SetColumnWidths();
    // The items are filled after the columns exist, because their name and size go into columns 1
    // and 2.
    return Refresh();
}

bool CListView_FormList::IsFormListChanged(const std::vector<FormRecord>& records) const
{
    if (records.size() != records_.size()) return true;
    // Compared position by position, so the same forms in another order count as a change: a row's
    // number is used as the index into records_.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!IsSameCustomFormRecord(records[i], records_[i])) return true;
    return false;
}

int CListView_FormList::Refresh()
{
    GetDisplayState();
    std::vector<FormRecord> records;
    // The rows are rebuilt when the forms differ from those shown. An unchanged refresh thus keeps
    // the selection and scroll position, and a failed read keeps the old rows.
    if (forms_ != nullptr && forms_->GetForms(records, kFormsCommon | kFormsLocal, false) &&
        IsFormListChanged(records)) {
        records_ = std::move(records);
        FillItems();
    }
    Update();
    return 1;
}

void CListView_FormList::FillItems()
{
    if (ctrlWindow_ == nullptr) return;
    // The list's own notifications while it is rebuilt are not the user's.
    filling_ = true;
    SendMessageW(ctrlWindow_, LVM_DELETEALLITEMS, 0, 0);
    if (!records_.empty()) {
        // The image list is built once, at the first filling with forms, and is reused by later
        // ones.
        if (images_ == nullptr) {
            images_ = ImageList_Create(13, 13, ILC_MASK | ILC_COLOR32, 1, 0);
            std::u16string library;
            HMODULE module = nullptr;
            if (dataMgr_->LoadStringResource("Layout", library))
                module = dataMgr_->LoadResource(library, kFormIcon, RT_GROUP_ICON);
            if (images_ != nullptr && module != nullptr) {
                HICON icon = LoadIconW(module, MAKEINTRESOURCEW(kFormIcon));
                if (icon != nullptr) ImageList_AddIcon(images_, icon);
            }
            SendMessageW(ctrlWindow_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
        }
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const FormRecord& record = records_[i];
            const bool common = record.kind == kFormCommon;
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
            // Each row is placed at its record's index, which OnItemChanged relies on when it
            // turns the selected row back into a record.
            item.iItem = static_cast<int>(i);
            std::u16string empty;
            item.pszText = empty.data();
            // The form icon is the single image added, at index 0. Local forms name index 1, which
            // has no image behind it, so common forms alone are marked.
            item.iImage = common ? 0 : 1;
            item.lParam = common ? kFormCommon : kFormLocal;
            const int index = static_cast<int>(
                SendMessageW(ctrlWindow_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            std::u16string texts[2] = {record.formName, SizeColumnText(record.displayName)};
            for (int sub = 1; sub <= 2; ++sub) {
                LVITEMW text{};
                text.iSubItem = sub;
                text.pszText = texts[sub - 1].data();
                SendMessageW(ctrlWindow_, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&text));
            }
        }
        // Measured again because a filled list may have gained a vertical scroll bar, which
        // narrows the client area.
        SetColumnWidths();
    }
    std::string key;
    // Deleting the rows also lost the selection, so the row with the stored keyword is selected
    // again. A keyword that is no longer in the list selects nothing.
    if (ReadText(*dataMgr_, "CustomFormListView", key) && key != "None") {
        SetFocus(ctrlWindow_);
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (records_[i].keyword != key) continue;
            LVITEMW state{};
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(ctrlWindow_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
        }
    }
    // Cleared after the selection is restored: the list sends LVN_ITEMCHANGED before
    // LVM_SETITEMSTATE returns, and OnItemChanged would otherwise take it for a choice of the
    // person.
    filling_ = false;
}

LRESULT CListView_FormList::OnItemChanged(CMsgInfo& msg)
{
    if (filling_ || dataMgr_ == nullptr) return 1;
    dataMgr_->SetOptionA("CustomFormListView", "None");
    SetFocus(ctrlWindow_);
    // The list is asked which row is selected now, because moving a selection sends one
    // notification for the row left and another for the row entered.
    const LRESULT selected = SendMessageW(ctrlWindow_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    // No selection, or a row beyond the records, starts a new form; a valid row loads that form's
    // settings and keyword.
    if (selected < 0 || static_cast<std::size_t>(selected) >= records_.size())
        ResetFormSettingsToNewForm(*dataMgr_);
    else
        SetFormSettingsFromRecord(*dataMgr_, records_[static_cast<std::size_t>(selected)]);
    msg.PostUpdateMessage();
    return 1;
}

// --- Save

LRESULT CButton_SaveCustomForm::OnCommand(CMsgInfo& msg)
{
    if (dataMgr_ == nullptr || forms_ == nullptr) return 0;
    if (!CheckFormOrientation(*dataMgr_, dialog_)) {
        msg.PostUpdateMessage();
        return 0;
    }
    // Built after the orientation check, so the record cannot be wider than long.
    FormRecord record = BuildRecordFromSettings(*dataMgr_);
    std::string adding;
    ReadText(*dataMgr_, "AddCustomForm", adding);
    DWORD flags = 0;
    bool saved = false;
    bool refused = false;
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    CustomSizeRange range;
    // The tests run from the conditions no consent can lift to those the person decides. Each
    // branch that has shown its message or was declined sets refused, which keeps the final
    // message for a write that failed.
    if (manager != nullptr && IsPrinterPaperName(*manager, record.formName, record.kind)) {
        // A devmode that names the paper by that name gets the printer's
        // paper: the name is another form's.
        CCstMessage_98(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show(record.formName);
        FocusLayoutItem(*dataMgr_, dialog_, kFormNameEntry);
        refused = true;
    } else if (manager != nullptr && !IsOfferedFormSize(*manager, record.width, record.length, range)) {
        // No paper list would offer the form.
        CCstMessage_10(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, record.formName)
            .Show(kFormTableCaption, kFormSizeNotOfferedText);
        FocusLayoutItem(*dataMgr_, dialog_, kFormWidthEntry);
        refused = true;
    } else if (forms_->FormNameExists(record.formName, record.kind, flags)) {
        // The flags of the stored form go into the record, because CanModifyForm and ModifyForm
        // are handed this record and not the stored one.
        record.formFlags = flags;
        saved = ConfirmReplaceForm(record, refused);
    } else if (!ConfirmTableRoom(record)) {
        refused = true;
    } else if (forms_->FormNameExists(record.formName, record.kind, flags)) {
        // Moved to the local table, where a form of that name is stored.
        record.formFlags = flags;
        saved = ConfirmReplaceForm(record, refused);
    } else {
        saved = forms_->AddForm(record);
    }
    if (saved) {
        FormRecord stored;
        // Read back because a record built from the settings has no keyword or display name, and
        // both are written to the settings below.
        if (forms_->FindFormByName(record.formName, record.kind, stored)) record = stored;
        std::vector<std::string> papers;
        // The paper list is read after the form is stored, so a new form is found in it if the
        // printer offers it.
        dataMgr_->EnumOptionsToVector("PaperSize", papers, 0);
        if (adding == "On") dataMgr_->SetOptionA("AddCustomForm", "Off");
        dataMgr_->SetOptionA("CustomFormListView", record.keyword);
        dataMgr_->SetOptionW("CustomFormSizeInfo", record.displayName);
        dataMgr_->SetOptionA("SaveCustomForm", "Disable");
        // A form shared with all users is offered as a paper only while the
        // printer shows common forms: where it is not, the person learns
        // where the form went and how to have it offered.
        if (record.kind == kFormCommon && std::find(papers.begin(), papers.end(), record.keyword) == papers.end())
            CCstMessage_10(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, record.formName)
                .Show(kFormTableCaption, kFormNotOfferedText);
    } else if (!refused) {
        // The registry refused the write: the user learns that the form was
        // not kept rather than finding it missing later.
        CCstMessage_10(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, record.formName)
            .Show(kFormTableCaption, kFormNotSavedText);
    }
    // Posted after a refusal too: the sharing may have been switched to local on the way, and the
    // dialog has to show that.
    msg.PostUpdateMessage();
    return 1;
}

bool CButton_SaveCustomForm::ConfirmTableRoom(FormRecord& record)
{
    const TableFill fill = ReadTableFill(forms_, *dataMgr_);
    const std::u16string library = StringLibraryOf(dataMgr_);
    const FeatureOptionRefList none;
    // With 10 of 10 common and 3 of 10 local forms, the local table is offered. A declined offer
    // leaves both the record and the sharing setting unchanged.
    if (record.kind == kFormCommon && fill.CommonFull() && !fill.LocalFull()) {
        // Message 99 offers the local table; the form goes there on consent.
        if (!CCstMessage_99(*dataMgr_, library, dialog_).ShowForFeature("ShareCustomForm", "Off", none))
            return false;
        dataMgr_->SetOptionA("ShareCustomForm", "Off");
        // The kind changes in the caller's record. The caller therefore has to look up the name
        // again, this time among the local forms.
        record.kind = kFormLocal;
        return true;
    }
    // The form's own table has no room. A common form gets here when the local table is full as
    // well, since the case above has taken the other one.
    if ((record.kind == kFormCommon && fill.CommonFull()) || (record.kind != kFormCommon && fill.LocalFull())) {
        CCstMessage_100(*dataMgr_, library, dialog_).ShowForFeature("ShareCustomForm", "", none);
        FocusLayoutItem(*dataMgr_, dialog_, kFormNameEntry);
        return false;
    }
    return true;
}

bool CButton_SaveCustomForm::ConfirmReplaceForm(const FormRecord& record, bool& refused)
{
    // Set at the start, so each early return counts as already answered. It is cleared just before
    // the write, so that a failing ModifyForm is reported as a form that was not kept.
    refused = true;
    const std::int32_t access = forms_->GetDatabaseAccess();
    const std::u16string library = StringLibraryOf(dataMgr_);
    if (!forms_->CanModifyForm(record, access)) {
        CCstMessage_98(*dataMgr_, library, dialog_).Show(record.formName);
        FocusLayoutItem(*dataMgr_, dialog_, kFormNameEntry);
        return false;
    }
    if (CCstMessage_97(*dataMgr_, library, dialog_).Show(4075, 4076, record.formName) != IDYES) return false;
    // Asked after the person has agreed to replace the form; the conflict shows its own message
    // and stops the replacement.
    if (HasMarginConflict(record)) return false;
    refused = false;
    return forms_->ModifyForm(record);
}

bool CButton_SaveCustomForm::HasMarginConflict(const FormRecord& record)
{
    // The print margins of the paper entries apply to the PCL/PLW interface
    // only; the PostScript interface and printer properties have none.
    std::string kind;
    ReadText(*dataMgr_, "PDLKind", kind);
    if (kind == "PS" || OwnerMode(owner_) == kModePrinterProperties) return false;
    CMargins margins(dataMgr_);
    // The general margins apply unless one of the paper entries 1 to 6 carries the form's name.
    // The first entry that matches is taken.
    int entry = kGeneralMarginEntry;
    for (int i = 1; i < kGeneralMarginEntry; ++i) {
        const std::string paper = margins.GetPaperSize(i);
        if (paper.empty() || paper == "NotDefined") continue;
        std::u16string shown;
        if (!dataMgr_->GetOptionDisplayNameW("PaperSize", paper, shown)) continue;
        // The display name ends in " (size)": the name is what comes before.
        const std::size_t open = shown.rfind(u'(');
        // For "Card (100 x 150)" the parenthesis is at 5 and the text is cut from 4, which also
        // removes the space and leaves "Card". A parenthesis at 0 leaves an empty name.
        if (open != std::u16string::npos) shown.erase(open == 0 ? 0 : open - 1);
        if (shown == record.formName) {
            entry = i;
            break;
        }
    }
    const RECT values = margins.GetMargins(entry);
    // Brought back to the unit of the settings, in which the margins are compared.
    const std::int32_t width = record.width / 100;
    const std::int32_t length = record.length / 100;
    // Some printable area must remain: with 50 on the left and 50 on the right, a width of 100
    // conflicts and 101 passes.
    if (width > values.left + values.right && length > values.top + values.bottom) return false;
    CCstMessage_51(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show();
    // If both sides conflict, the width box gets the focus.
    FocusLayoutItem(*dataMgr_, dialog_, width <= values.left + values.right ? kFormWidthEntry : kFormLengthEntry);
    return true;
}

// --- The constraint handlers

bool CCstHandler_CustomForm::SelectedRecord(FormRecord& record)
{
    // False when nothing is selected or the selected form is no longer stored; the delete handler
    // then keeps the wrapped handler's code.
    std::string key;
    return dataMgr_ != nullptr && forms_ != nullptr && ReadText(*dataMgr_, "CustomFormListView", key) &&
           key != "None" && forms_->FindFormByKeyword(key, record);
}

std::int32_t CCstHandler_DeleteCustomForm::GetFeatureConstraint(const std::string& feature)
{
    std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    FormRecord record;
    if (!SelectedRecord(record)) return code;
    const std::int32_t access = Access();
    // Without access the common forms cannot be deleted, while this first test leaves the local
    // ones alone. With the right to add, forms flagged as the printer's own are dimmed.
    if ((access == kFormAccessNone && record.kind == kFormCommon) ||
        (access == kFormAccessAdd && record.formFlags == FORM_PRINTER))
        code = RaiseToDimmed(code);
    return code;
}

std::int32_t CCstHandler_ShareCustomForm::GetFeatureConstraint(const std::string& feature)
{
    std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    if (dataMgr_ == nullptr) return code;
    // Missing access dims the box whatever the tables hold, so their counts are not read.
    if (Access() == kFormAccessNone) return RaiseToDimmed(code);
    const TableFill fill = ReadTableFill(forms_, *dataMgr_);
    std::string adding;
    ReadText(*dataMgr_, "AddCustomForm", adding);
    // With the common table full and the local one free, a form being added has to be local, so
    // sharing is no longer open to choice. While a stored form is shown, the box keeps its code.
    if (fill.CommonFull() && !fill.LocalFull() && adding == "On") code = RaiseToDimmed(code);
    return code;
}

bool CCstHandler_AddCustomForm::CheckSelectionFlagged(const std::string& feature, const std::string& option,
                                                      CWhyCstInfo& result)
{
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result) || dataMgr_ == nullptr) return false;
    // The stored value is the one before this choice: "On" here means that the box is being
    // cleared.
    std::string adding;
    ReadText(*dataMgr_, "AddCustomForm", adding);
    // Clearing the box adds nothing.
    if (adding == "On") return true;
    const TableFill fill = ReadTableFill(forms_, *dataMgr_);
    std::string shared;
    ReadText(*dataMgr_, "ShareCustomForm", shared);
    const bool sharing = shared == "On";
    // The cases go from a full common table with local room, which offers a local form, over no
    // room in the wanted table, which is refused, to missing access, which turns sharing off
    // without asking.
    if (fill.CommonFull() && !fill.LocalFull() && sharing) {
        result.SetAction(kCstActionSelection);
        result.AddSolution("ShareCustomForm", "Off", kCstActionSelection);
        // CCstMessageCreator_AddCustomForm::CreateByType looks for exactly this name and the one
        // in the next case, so the texts must stay the same in both places.
        result.SetMessageName("WARNING_99");
    } else if ((!sharing && fill.LocalFull()) || (sharing && fill.CommonFull() && fill.LocalFull())) {
        result.SetAction(kCstActionNotAllowed);
        result.SetMessageName("WARNING_100");
    } else if (Access() == kFormAccessNone) {
        result.SetAction(kCstActionSilentChange);
        result.AddSolution("ShareCustomForm", "Off", kCstActionSilentChange);
    }
    return false;
}

bool CCstHandler_AddCustomForm::ApplySolutions(const std::string& feature, const std::string& option,
                                               CFinalSolutionsInfo& solutions)
{
    if (!CCstHandler_Override::ApplySolutions(feature, option, solutions)) return false;
    if (dataMgr_ == nullptr) return true;
    const TableFill fill = ReadTableFill(forms_, *dataMgr_);
    std::string shared;
    ReadText(*dataMgr_, "ShareCustomForm", shared);
    // Without access to the form database sharing is turned off whatever the counts are.
    if ((fill.CommonFull() && fill.local <= fill.maxLocal && shared == "On") || Access() == kFormAccessNone)
        solutions.AddSolution("ShareCustomForm", "Off");
    return true;
}

std::unique_ptr<CCstMessage> CCstMessageCreator_AddCustomForm::CreateByType(std::int32_t kind,
                                                                           const std::string& name)
{
    if (name == "WARNING_99")
        return std::make_unique<CCstMessage_99>(GetDataMgr(), GetStringDllName(), GetOwnerWindow());
    if (name == "WARNING_100")
        return std::make_unique<CCstMessage_100>(GetDataMgr(), GetStringDllName(), GetOwnerWindow());
    // Other names are left to the general creator, so the wrapped handler's messages still appear.
    return CCstMessageCreator::CreateByType(kind, name);
}

// --- Delete and the check boxes

template <class Base, class Handler>
bool CCustomFormCtrl<Base, Handler>::Initialize(CToolTip* toolTip)
{
    // A second call ends here and installs no further handler. The this-> is required because the
    // base class is a template parameter, whose members are not found by plain name.
    if (this->HasDspInfo()) return true;
    IDataMgr* dataMgr = this->GetDataMgr();
    if (dataMgr == nullptr) return false;
    return InitializeWithOwnedHandler(*this, dataMgr, std::make_unique<Handler>(dataMgr->GetCstHandler(), dataMgr, forms_),
                                      toolTip);
}

// The template's body is in this source file, so each pairing of control and handler used
// elsewhere has to be instantiated here.
template class CCustomFormCtrl<CButton, CCstHandler_DeleteCustomForm>;
template class CCustomFormCtrl<CCheckBox, CCstHandler_AddCustomForm>;
template class CCustomFormCtrl<CCheckBox, CCstHandler_ShareCustomForm>;

LRESULT CButton_DeleteCustomForm::OnCommand(CMsgInfo& msg)
{
    if (dataMgr_ == nullptr || forms_ == nullptr) return 0;
    std::string key;
    if (!ReadText(*dataMgr_, "CustomFormListView", key) || key == "None") return 0;
    FormRecord record;
    // A form that was removed from the store in the meantime ends the command without a question.
    if (!forms_->FindFormByKeyword(key, record)) return 0;
    const std::u16string library = StringLibraryOf(dataMgr_);
    if (CCstMessage_97(*dataMgr_, library, dialog_).Show(4083, 4084, record.formName) != IDYES) return 1;
    // The description's constraints on the button's feature run first.
    CCstMessageCreator messages(*dataMgr_, library, dialog_);
    dataMgr_->ChangeOptionWithConstraints(GetFeatureName(), "", GetOwnedCstHandler(), &messages);
    forms_->DeleteForm(record);
    // Clears the selection along with the other settings, so "CustomFormListView" does not keep
    // the keyword of the deleted form.
    ResetFormSettingsToNewForm(*dataMgr_);
    msg.PostUpdateMessage();
    return 1;
}

LRESULT CCheckBox_AddCustomForm::OnCommand(CMsgInfo& msg)
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr) return 1;
    CCstMessageCreator_AddCustomForm messages(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
    // The option follows the check state the box has now. It is then turned into a position among
    // the enabled options, which is what SelectOption is given.
    const DWORD option =
        IsDlgButtonChecked(dialog_, ctrlId_) == BST_CHECKED ? GetCheckedOption() : GetUncheckedOption();
    dspInfo_->SelectOption(&messages, dspInfo_->CountEnabledOptions(option));
    std::string adding;
    // Read back because the constraints may have refused the choice. A new form, with its default
    // name and no selected row, is begun if the setting really is "On".
    if (ReadText(*dataMgr_, "AddCustomForm", adding) && adding == "On") {
        dataMgr_->SetOptionW("CustomFormName", LoadFormText(*dataMgr_, kNewFormNameText));
        dataMgr_->SetOptionA("CustomFormListView", "None");
    }
    msg.PostUpdateMessage();
    return 1;
}

// --- The name box

bool CEditBox_CustomFormName::IsValidFormName(const std::u16string& name)
{
    // An empty name and a leading space are refused: " Card" fails, while "Card" and "My Card"
    // pass.
    if (name.empty() || name.front() == u' ') return false;
    // A backslash anywhere would split the form's registry key.
    return name.find(u'\\') == std::u16string::npos;
}

bool CEditBox_CustomFormName::OnChange(CMsgInfo&)
{
    if (dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    // Each edit is written at once, so saving finds the current name. The comparison skips the
    // write when the box was merely filled with the stored text.
    if (text != dspInfo_->GetText()) {
        dspInfo_->SetText(text);
        dspInfo_->ApplyValue();
    }
    return true;
}

void CEditBox_CustomFormName::ShowValue()
{
    // While the person types, the text is left alone and just the state is updated; setting the
    // text again would move the caret back to the start.
    if (ctrlWindow_ != nullptr && GetFocus() == ctrlWindow_) {
        Update();
        return;
    }
    CEditBoxMBCS::ShowValue();
}

bool CEditBox_CustomFormName::IsValidText(const std::u16string& text)
{
    return CEditBoxMBCS::IsValidText(text) && IsValidFormName(text);
}

void CEditBox_CustomFormName::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    CCstMessage_96(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show("CustomFormName");
}

LRESULT CEditBox_CustomFormName::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) == EN_CHANGE && dataMgr_ != nullptr) {
        std::string save;
        // The first change enables saving; later ones find "Enable" and post no further update.
        // The focus test leaves out changes made by the program when it fills the box.
        if (ReadText(*dataMgr_, "SaveCustomForm", save) && save == "Disable" && GetFocus() == ctrlWindow_) {
            dataMgr_->SetOptionA("SaveCustomForm", "Enable");
            msg.PostUpdateMessage();
        }
    }
    return CEditBoxMBCS::OnCommand(msg);
}

// --- Size text, OK and Cancel

int CStaticText_FormSizeInfo::Refresh()
{
    GetDisplayState();
    std::u16string text;
    // An unreadable text clears the display, so the size of a previously selected form does not
    // remain.
    if (dataMgr_ == nullptr || dataMgr_->GetOptionW("CustomFormSizeInfo", text) != S_OK) text.clear();
    if (ctrlWindow_ != nullptr) SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    return 1;
}

bool CButton_CustomFormOK::Initialize(CToolTip* toolTip)
{
    // Printer properties have no paper to choose, so the button is hidden and is reported as not
    // initialised.
    if (OwnerMode(owner_) == kModePrinterProperties) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return CButton::Initialize(toolTip);
}

const std::u16string& CButton_CustomFormCancel::GetValueText()
{
    if (OwnerMode(owner_) != kModePrinterProperties || dataMgr_ == nullptr) return CButton::GetValueText();
    // Kept in a member because the method returns a reference, which a local text would not
    // outlive.
    savedText_ = LoadFormText(*dataMgr_, kPrinterCancelText);
    return savedText_;
}

}  // namespace Kvpf
