// The device-option controls: see deviceoptions.h.
#include "pages/deviceoptions.h"

#include <memory>
#include <string_view>
#include <vector>

#include "cstmessage.h"
#include "cstrecords.h"
#include "devinfo/adcinfo.h"
#include "controls/dspinfo.h"
#include "controls/msginfo.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "profile/preconfiginfo.h"
#include "routines/customization.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "spooler/spoolerblock.h"
#include "win/commctrl.h"
#include "win/spooler.h"
#include "win/user.h"

namespace Kvpf {
namespace {

constexpr const char* kNetworkAddress = "NetworkAddress";
// Captions and texts of what a row of the installed options says.
constexpr DWORD kCaptionNotAvailable = 4011;  // "Setting Not Available"
constexpr DWORD kCaptionLocked = 4160;        // "Setting Locked"
constexpr DWORD kLockedByProfile = 4180;      // "%1 is locked at %2 by the printer's profile..."
// Gets the same two inserts as the profile's text: the option's name as %1 and its current value
// as %2.
constexpr DWORD kLockedByAdministrator = 4181;

// Why the option called `name` cannot be changed at all: the driver's
// profile enforces it or sets its display state, or a customized driver
// makes it unchangeable; empty otherwise.
std::u16string LockedReason(IDataMgr& dataMgr, const std::string& option, const std::u16string& name)
{
    // Built anew for each call, so a tip and a double click each ask the profile at that moment.
    const CPreConfigInfo profile(dataMgr.GetPrinterHandle());
    std::string enforced;
    const auto display = profile.DisplayMap().find(option);
    // An option the display map does not list is not locked by it; a listed one is locked by any
    // state other than "SHOW".
    const bool byProfile = profile.GetEnforcedOption(option, enforced) ||
                           (display != profile.DisplayMap().end() && display->second != "SHOW");
    CCustomizeInfo customize(dataMgr.GetDeviceModelMgr());
    std::u16string format;
    // The profile goes first: its text is used when both apply, and the customization is asked
    // only when the profile does not lock. The result is also empty when the text cannot be
    // loaded.
    if ((!byProfile && !customize.IsNotChangeable(option)) ||
        !dataMgr.LoadDescriptionString(byProfile ? kLockedByProfile : kLockedByAdministrator, format))
        return {};
    std::string value;
    if (FAILED(dataMgr.GetOptionA(option, value))) value.clear();
    std::u16string valueName;
    // Without a display name the raw value is shown. A name "Memory" and a value "256 MB" give
    // "Memory is locked at 256 MB by the printer's profile...".
    if (!dataMgr.GetOptionDisplayNameW(option, value, valueName)) valueName = Utf8ToWide(value);
    return FormatInserts(format, {name, valueName});
}

// The interactive retrieval, its outcome in the settings.
void RunInteractiveRetrieval(HWND dialog, IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    CADCInfomationControl device(dialog, dataMgr);
    std::string address;
    // The address is not read afterwards; callers pick up the outcome from the settings.
    device.NotifyCapsChanged(address);
}

}  // namespace

// A double click ends here and does not reach the base class; other notifications do.
LRESULT CListBox_OptionList::OnCommand(CMsgInfo& msg)
{
    if (msg.message == WM_COMMAND && HIWORD(msg.wParam) == LBN_DBLCLK) {
        OnDoubleClick(msg);
        return 0;
    }
    return CListBox::OnCommand(msg);
}

// The options of the list's feature are themselves names of features: the left text names the row,
// the right one the option that feature has now. The number is an index into the full option list,
// not a position on screen; one past the end leaves both texts empty.
void CListBox_OptionList::GetItemTexts(DWORD option, std::u16string& left, std::u16string& right)
{
    left.clear();
    right.clear();
    std::vector<std::string> rows;
    if (dataMgr_ == nullptr || FAILED(dataMgr_->EnumOptionsToVector(GetFeatureName(), rows, 0)) ||
        option >= rows.size())
        return;
    if (dataMgr_->GetOptionDisplayNameW(GetFeatureName(), rows[option], left)) {
        // Trims blanks at both ends; a name of blanks only becomes empty, since substr must not be
        // called with npos.
        const std::size_t first = left.find_first_not_of(u' ');
        const std::size_t last = left.find_last_not_of(u' ');
        left = first == std::u16string::npos ? std::u16string() : left.substr(first, last - first + 1);
    } else {
        left.clear();
    }
    std::string current;
    if (FAILED(dataMgr_->GetOptionA(rows[option], current)) ||
        !dataMgr_->GetOptionDisplayNameW(rows[option], current, right))
        right.clear();
}

void CListBox_OptionList::DrawItemText(const DRAWITEMSTRUCT& item, DWORD option)
{
    std::u16string left;
    std::u16string right;
    GetItemTexts(option, left, right);
    constexpr UINT kFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    // Keeps the row's background, such as the selection colour, behind the letters; the old mode
    // is put back because the device context belongs to the caller.
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    // The columns are measured from 0, so a row with right edge 300 has its name in 1 to 150 and
    // its value in 151 to 300. Longer texts end in an ellipsis.
    const LONG half = item.rcItem.right / 2;
    RECT box = item.rcItem;
    box.left = 1;
    box.right = half;
    DrawTextW(item.hDC, left.c_str(), static_cast<int>(left.size()), &box, kFormat);
    box.left = half + 1;
    box.right = item.rcItem.right;
    DrawTextW(item.hDC, right.c_str(), static_cast<int>(right.size()), &box, kFormat);
    SetBkMode(item.hDC, oldMode);
}

bool CListBox_OptionList::SelectedRow(std::string& option, DWORD& index)
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr || ctrlWindow_ == nullptr) return false;
    const LRESULT row = SendMessageW(ctrlWindow_, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers LB_ERR, which is -1, when no row is selected.
    if (row < 0) return false;
    // Rows on screen count enabled options only, so the row is mapped to its index in the full
    // list before the name is looked up.
    index = dspInfo_->GetEnabledOption(static_cast<DWORD>(row));
    std::vector<std::string> rows;
    if (FAILED(dataMgr_->EnumOptionsToVector(GetFeatureName(), rows, 0)) || index >= rows.size()) return false;
    option = rows[index];
    return true;
}

// The first reason found wins: a lock, then a constraint, then the plain description. Only the
// first two set a caption, and OnDoubleClick takes a caption as the sign that the row cannot be
// changed.
CListBox_OptionList::RowNote CListBox_OptionList::GetRowNote(const std::string& option, const std::u16string& name)
{
    RowNote note;
    if (dataMgr_ == nullptr) return note;
    note.text = LockedReason(*dataMgr_, option, name);
    if (!note.text.empty()) {
        note.caption = kCaptionLocked;
        return note;
    }
    // The other installed options dim or hide it: the tip of a dimmed
    // control says why.
    if (dataMgr_->CollectSolutions(option) != 0) {
        note.text = ConstraintDimmedReason(*dataMgr_, option, name, ctrlWindow_);
        note.caption = kCaptionNotAvailable;
        return note;
    }
    std::vector<std::string> description;
    // The description belongs to the row as an option of the list's feature, not to the feature
    // that the row names.
    if (dataMgr_->GetOptionAttributeList(GetFeatureName(), option, "*Description:", description) == S_OK &&
        !description.empty())
        note.text = Utf8ToWide(description.front());
    return note;
}

LRESULT CListBox_OptionList::OnToolTipText(CMsgInfo& msg)
{
    std::string option;
    DWORD index = 0;
    // The tip describes the selected row, not the one under the pointer; without a selection the
    // base answers.
    if (msg.lParam == 0 || !SelectedRow(option, index)) return CListBox::OnToolTipText(msg);
    std::u16string left;
    std::u16string right;
    GetItemTexts(index, left, right);
    const RowNote note = GetRowNote(option, left);
    // The note is preferred, then name and value as in "Memory: 256 MB", then the name alone when
    // there is no value.
    toolTipText_ = !note.text.empty() ? note.text : right.empty() ? left : left + u": " + right;
    // The tip control reads this pointer after the method has returned, so the text must be a
    // member and not a local string.
    reinterpret_cast<NMTTDISPINFOW*>(msg.lParam)->lpszText = toolTipText_.data();
    return 0;
}

void CListBox_OptionList::OnDoubleClick(CMsgInfo& msg)
{
    // Changing needs permission 1; with another value the double click does nothing, not even
    // explain a lock.
    if (dataMgr_ == nullptr || dspInfo_ == nullptr || owner_ == nullptr || owner_->GetPermission() != 1) return;
    std::string feature;
    DWORD index = 0;
    if (!SelectedRow(feature, index)) return;
    // A setting that cannot be changed here is not stepped: the box says why.
    std::u16string left;
    std::u16string right;
    GetItemTexts(index, left, right);
    const RowNote note = GetRowNote(feature, left);
    if (note.caption != 0) {
        if (note.text.empty()) return;
        CMessage box(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, kMessageStyleWarning);
        box.LoadCaption(note.caption);
        box.AddTextString(note.text, {});
        box.Show();
        return;
    }

    std::vector<std::string> options;
    std::string current;
    if (FAILED(dataMgr_->EnumOptionsToVector(feature, options, 0)) || options.empty() ||
        FAILED(dataMgr_->GetOptionA(feature, current)))
        return;
    std::size_t at = 0;
    while (at < options.size() && options[at] != current) ++at;
    // The next option after the current one, wrapping, that the constraints
    // let the user take.
    for (std::size_t step = 1; step < options.size(); ++step) {
        // With three options and the current one at 2, the steps try 0 and then 1 and stop before
        // reaching 2 again. A feature with a single option never enters the loop.
        const std::string& next = options[(at + step) % options.size()];
        // The test passes over a refused option quietly. The change after it may show messages,
        // and a refusal there ends the double click instead of trying a further option.
        if (!dataMgr_->TestOptionChange(feature, next, dataMgr_->GetCstHandler())) continue;
        if (!dataMgr_->ChangeOptionWithMessages(feature, next, dataMgr_->GetCstHandler(), dialog_)) return;
        msg.PostUpdateMessage();
        // The value column is drawn from the settings by DrawItemText, so the changed row shows
        // only after a repaint.
        InvalidateRect(ctrlWindow_, nullptr, TRUE);
        dataMgr_->SetOptionA(kNetworkAddress, "");
        return;
    }
}

int CStaticText_ProductName::Refresh()
{
    if (GetDisplayState() != 0 && owner_ != nullptr && ctrlWindow_ != nullptr) {
        HANDLE printer = owner_->GetPrinter();
        // The reader supplies buffer and size to this call. Level 2 must match the PRINTER_INFO_2W
        // that the block is read as.
        const SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
            return GetPrinterW(printer, 2, buffer, capacity, needed);
        });
        const auto* info = block.As<PRINTER_INFO_2W>();
        // pDriverName points into the block, so it is used while the block lives. If the printer
        // cannot be read, the window keeps its text.
        if (info != nullptr && info->pDriverName) SetWindowTextW(ctrlWindow_, info->pDriverName);
        SetTitleFont();
    }
    Update();
    return 1;
}

LRESULT CComboBox_SettingsToChange::OnCommand(CMsgInfo& msg)
{
    if (msg.message == WM_COMMAND && HIWORD(msg.wParam) == CBN_SELCHANGE && dataMgr_ != nullptr)
        dataMgr_->SetOptionA(kNetworkAddress, "");
    return CComboBox::OnCommand(msg);
}

void CComboBox_SettingsToChange::OnUpdate(int bits, bool valueChanged)
{
    CComboBox::OnUpdate(bits, valueChanged);
    // Runs after the base class update, so it works on the list as that left it.
    InitCtrl(bits, valueChanged);
}

void CButton_DefaultOptions::ExecuteDefaultCommand()
{
    if (dataMgr_ == nullptr) return;
    dataMgr_->SetOptionA(kNetworkAddress, "");
    // The defaults must be in place before the constraints are checked: the check looks at the new
    // selection, and the loop below writes the options it found to resolve conflicts.
    CButton::ExecuteDefaultCommand();
    CFinalSolutionsInfo solutions;
    dataMgr_->CheckSelectionWithConstraints(nullptr, 0, "AllProp", "OPEN", solutions);
    for (const CstEntry& item : solutions.GetItems()) dataMgr_->SetOptionA(item.feature, item.option);
}

LRESULT CButton_GetprinterInfomation::OnCommand(CMsgInfo& msg)
{
    // A click only: focus and other notifications do not reach the device.
    if (msg.message == WM_COMMAND && HIWORD(msg.wParam) == BN_CLICKED) {
        RunInteractiveRetrieval(dialog_, dataMgr_);
        // Posted once the retrieval has returned, so the refresh shows the settings it left.
        msg.PostUpdateMessage();
    }
    return CButton::OnCommand(msg);
}

bool CRadioButtons_BiDirectionalCommunication::IsButtonChecked(const std::string& entry)
{
    std::u16string library;
    DWORD id = 0;
    // The layout gives the control id for the entry; an entry without a resource counts as not
    // checked.
    return dataMgr_ != nullptr && dataMgr_->GetLayoutResource(entry, "Resource", library, id) &&
           IsDlgButtonChecked(dialog_, static_cast<int>(id)) == BST_CHECKED;
}

void CRadioButtons_BiDirectionalCommunication::RetrieveDeviceInformation()
{
    RunInteractiveRetrieval(dialog_, dataMgr_);
}

LRESULT CRadioButtons_BiDirectionalCommunication::OnCommand(CMsgInfo& msg)
{
    int id = 0;
    if (msg.message == WM_COMMAND) {
        // Each message carries the control's id elsewhere: WM_COMMAND in the low word of wParam,
        // WM_DRAWITEM in the whole wParam, WM_NOTIFY in the header behind lParam.
        id = LOWORD(msg.wParam);
    } else if (msg.message == WM_DRAWITEM) {
        id = static_cast<int>(msg.wParam);
    } else if (msg.message == WM_NOTIFY) {
        if (msg.lParam == 0) return CRadioButtons::OnCommand(msg);
        id = static_cast<int>(reinterpret_cast<const NMHDR*>(msg.lParam)->idFrom);
    } else {
        return CRadioButtons::OnCommand(msg);
    }
    // Only the "On" button, and only while it is checked, starts a retrieval; other ids go
    // straight to the base call below.
    if (id == kBiDirectionalOnItem && IsButtonChecked(GetName() + "_On")) {
        RetrieveDeviceInformation();
        // A failed retrieval turned the feature off: the group follows it
        // (record n is option n).
        ReloadDspInfo();
        // The buttons are set again from the stored option, so a feature turned off by the
        // retrieval does not keep "On" checked. The loop ends at the shorter of both lists and
        // skips records without a control.
        std::vector<std::string> options;
        std::string current;
        if (dataMgr_ != nullptr && SUCCEEDED(dataMgr_->EnumOptionsToVector(GetFeatureName(), options, 0)) &&
            SUCCEEDED(dataMgr_->GetOptionA(GetFeatureName(), current)))
            for (std::size_t n = 0; n < radios_.size() && n < options.size(); ++n)
                if (radios_[n].id != 0)
                    CheckDlgButton(dialog_, radios_[n].id, options[n] == current ? BST_CHECKED : BST_UNCHECKED);
    }
    // The base runs after the buttons are corrected. Its result is dropped, and 1 is returned for
    // these messages.
    CRadioButtons::OnCommand(msg);
    return 1;
}

int CEdit_ADCResult::EndUpdate()
{
    // Emptied before the base call, so the box does not start with the result of an earlier
    // retrieval.
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA("ADCResult", "");
    return CEditBox::EndUpdate();
}

}  // namespace Kvpf
