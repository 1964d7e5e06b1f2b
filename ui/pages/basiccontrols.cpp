// The Basic tab's controls: see basiccontrols.h and the classes in
// controls/dlgclasses.
#include "pages/basiccontrols.h"

#include <memory>
#include <vector>

#include "controls/dlgclasses/buttons.h"
#include "controls/dlgclasses/checks.h"
#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/edits.h"
#include "controls/dlgclasses/lists.h"
#include "controls/dlgclasses/spins.h"
#include "cstmessages.h"
#include "pages/pageclasses.h"
#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "controls/dspinfo.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "pages/jobtypecheck.h"
#include "pages/pagesettings.h"
#include "pages/posterfit.h"
#include "pages/zoomtext.h"
#include "sampleprint.h"
#include "support/convert.h"
#include "win/commctrl.h"

namespace Kvpf {
namespace {

// The scale marks beside the zoom slider.
constexpr int kZoomSliderItems[] = {10533, 10534, 10535, 10536, 10537};

// The Job Type list's tip while the copies refuse Sample Print.
constexpr DWORD kSamplePrintCopiesTip = 4240;

// Message 07 for one copy under a sample print.
void ShowOneCopyRefused(IDataMgr* dataMgr, HWND dialog)
{
    // The cause names the stored setting that forbids the number, so the message can say why one
    // copy is refused and not merely that it is.
    const CstEntryList causes = {{"JobType", "SamplePrint", kCstActionNotAllowed}};
    CCstMessage_07(*dataMgr, StringLibraryOf(dataMgr), dialog).ShowForFeature("Copies", "1", causes);
}

}  // namespace

bool IsCtrlSettingValue(CCtrlBase& control, const std::string& feature, const std::string& option)
{
    IDataMgr* dataMgr = control.GetDataMgr();
    return IsSettingValue(dataMgr, feature, option);
}

// The value box and the slider both ask this test, so the two lock and unlock together. Since an
// unreadable setting matches nothing, the zoom stays changeable in that case.
bool IsZoomValueReadOnly(CCtrlBase& control) { return IsCtrlSettingValue(control, "ApplicationZoom", "Off"); }

bool IsSamplePrintWithOneCopy(CEditBox& copies)
{
    // The text in the box is tested and not the stored "Copies", so the answer already holds while
    // a typed number is being validated and has not been written. The job type is the stored one.
    std::u16string text;
    copies.GetText(text);
    IDataMgr* dataMgr = copies.GetDataMgr();
    std::string jobType;
    return dataMgr != nullptr && dataMgr->GetOptionA(kJobTypeFeature, jobType) == S_OK &&
           JobTypeRefusesCopies(jobType, WideToUtf8(text));
}

// --- Zoom check box, value and slider.

LRESULT CCheckBox_ApplicationZoom::OnCommand(CMsgInfo& msg)
{
    // The base class handles the click first; what follows goes by the check state the button has
    // afterwards, so unticking the box ends here.
    const LRESULT result = CCheckBox::OnCommand(msg);
    if (dataMgr_ == nullptr || SendMessageW(ctrlWindow_, BM_GETCHECK, 0, 0) != BST_CHECKED) return result;
    std::u16string library;
    DWORD item = 0;
    if (dataMgr_->GetLayoutResource("EDT_T013_SpecifyZoomValue", "Resource", library, item))
        SetFocus(GetDlgItem(dialog_, static_cast<int>(item)));
    // Written even when the layout has no entry for the value box: that lookup decides about the
    // focus alone.
    dataMgr_->SetOptionA("SpecifyZoomValue", "100");
    return result;
}

void CEditBox_ApplicationZoom::OnUpdate(int bits, bool valueChanged)
{
    // Set again at each update because the application zoom can change while the box exists. A
    // read-only edit box, unlike a disabled one, still lets its text be selected and copied.
    SendMessageW(ctrlWindow_, EM_SETREADONLY, IsZoomValueReadOnly(*this) ? TRUE : FALSE, 0);
    InitCtrl(bits, valueChanged);
    ShowValue();
}

bool CEditBox_ApplicationZoom::OnKillFocus(CMsgInfo& msg)
{
    // The base class deals with the typed value first, because the poster check below works on the
    // zoom read back from the settings. A refused value returns here unchecked.
    const bool result = CEditBox_Value::OnKillFocus(msg);
    if (!result || dataMgr_ == nullptr || !CanValidate(&msg)) return result;
    std::string zoom;
    if (dataMgr_->GetOptionA("SpecifyZoomValue", zoom) != S_OK) return result;
    CCstPosterChecker checker(dataMgr_, dialog_);
    if (checker.TakeSnapshot("SpecifyZoomValue", zoom)) {
        // The message box takes the focus: that loss is not checked again.
        validating_ = true;
        checker.CheckAndNotify("SpecifyZoomValue", zoom);
        validating_ = false;
    }
    return result;
}

void CSliderCtrl_AppZoomValue::Update()
{
    // A hidden slider stays hidden; any other state gives way to disabled while the zoom is
    // read-only. The five marks get the same state, so no mark looks active beside a dimmed
    // slider.
    DWORD state = GetCtrlState();
    // While the output paper size sets the zoom the slider shows that zoom,
    // which no move of it would change.
    if (state != kCtrlStateHidden && IsZoomValueReadOnly(*this)) state = kCtrlStateDisabled;
    for (int item : kZoomSliderItems) SetCtrlState(state, GetDlgItem(dialog_, item));
    SetCtrlState(state, nullptr);
}

void CSliderCtrl_AppZoomValue::OnUpdate(int bits, bool valueChanged)
{
    CSliderCtrl::OnUpdate(bits, valueChanged);
    // An update with no bits and no changed value still needs the state worked out again: the
    // application zoom may have been switched without touching the slider's own value.
    if (bits == 0 && !valueChanged) Update();
}

// --- Paper-size lists.

bool CComboBox_PaperSizePLW::Initialize(CToolTip* toolTip)
{
    return InitializeWithPosterHandler<CComboBox>(*this, toolTip);
}

bool CIconicComboBox_PosterMode::Initialize(CToolTip* toolTip)
{
    return InitializeWithPosterHandler<CIconicComboBox>(*this, toolTip);
}

void CComboBox_PaperSizePLW::OnSelChange(CMsgInfo& msg)
{
    // The custom-size choice gets the first look at the selection. The ordinary handling runs if
    // it was not taken there, so one selection is not handled twice.
    if (!SelectCustomPaperSize(*this, msg)) CComboBox::OnSelChange(msg);
}

// --- Job type and copies.

void CComboBox_JobType::OnSelChange(CMsgInfo& msg)
{
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; the negative position goes
    // to the base class and is not used as an index.
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (dspInfo_ == nullptr || dataMgr_ == nullptr || position < 0) {
        CComboBox::OnSelChange(msg);
        return;
    }
    // The list position is first turned into an option index, because GetOption and
    // SetCurrentIndex below are given that index and not the row in the list.
    const DWORD option = dspInfo_->GetEnabledOption(static_cast<DWORD>(position));
    std::string copies;
    if (dataMgr_->GetOptionA("Copies", copies) != S_OK) copies.clear();
    if (!JobTypeRefusesCopies(dspInfo_->GetOption(option), copies)) {
        CComboBox::OnSelChange(msg);
        return;
    }
    // The job type is not written; the refresh shows the stored one again.
    dspInfo_->SetCurrentIndex(option);
    CCstMessage_106(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show();
    msg.PostUpdateMessage();
}

std::u16string CComboBox_JobType::TipText()
{
    // The ordinary tip is the fallback. It is replaced when the stored copies would refuse Sample
    // Print and a text for that reason exists.
    const std::u16string tip = CComboBox::TipText();
    std::string copies;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA(kCopiesFeature, copies) != S_OK ||
        !JobTypeRefusesCopies(kSamplePrintJobType, copies))
        return tip;
    const std::u16string why = OwnDimmedReason(dataMgr_, kSamplePrintCopiesTip, tip);
    return why.empty() ? tip : why;
}

LRESULT CSpinEditBox_Copies::OnDeltaPos(CMsgInfo& msg)
{
    // Without a sample print the step is left to the base class. Under one, the result of the step
    // is worked out before it happens: with a least number of two, 2 and a delta of -1 give 1 and
    // are refused, while 2 and +1 give 3 and pass.
    if (dspInfo_ == nullptr || dataMgr_ == nullptr || msg.lParam == 0 ||
        !IsCtrlSettingValue(*this, kJobTypeFeature, kSamplePrintJobType))
        return CSpinEditBox::OnDeltaPos(msg);
    const auto* notification = reinterpret_cast<const NMUPDOWN*>(msg.lParam);
    // The position the step starts from: the typed number, else the stored.
    std::u16string text;
    GetText(text);
    // A typed number is in display form and is converted to the stored form, so that both sources
    // of the position can be compared with the same minimum.
    const std::int64_t position =
        CEditBox_Value::IsInvalidNumber(text) ? dspInfo_->GetNumber() : ToStored(AcceptedValue(text));
    if (position + notification->iDelta >= kSamplePrintLeastCopies) return CSpinEditBox::OnDeltaPos(msg);
    // A typed number that is itself below the minimum is replaced by the stored one, so the
    // refused value does not stay in the box.
    if (position < kSamplePrintLeastCopies) SetNumberText(ToDisplay(dspInfo_->GetNumber()));
    ShowOneCopyRefused(dataMgr_, dialog_);
    msg.PostUpdateMessage();
    // A nonzero answer to UDN_DELTAPOS tells the up-down control to leave its position as it is.
    return 1;
}

bool CSpinEditBox_Copies::IsInvalidNumber(std::u16string& text)
{
    // One copy under a sample print counts as invalid input, although it is a valid number by
    // itself. ShowInputError repeats the test to choose the message, because this method reports
    // no reason.
    return IsSamplePrintWithOneCopy(*this) || CSpinEditBox::IsInvalidNumber(text);
}

void CSpinEditBox_Copies::ShowInputError()
{
    if (dataMgr_ != nullptr && IsSamplePrintWithOneCopy(*this))
        ShowOneCopyRefused(dataMgr_, dialog_);
    else
        CSpinEditBox::ShowInputError();
}

// --- Job-type setup button.

void CButton_JobType::OpenDialogAction(const std::string& dialogName)
{
    if (dataMgr_ == nullptr) return;
    // Without an owner or without permission the dialog is created with 0 for this flag.
    const BYTE canChange = owner_ != nullptr && owner_->GetPermission() != 0 ? 1 : 0;
    CDspCreator creator;
    std::unique_ptr<CDspDlg> dialog(creator.CreateDlg(owner_, dataMgr_, canChange, dialogName));
    if (!dialog) return;
    dialog->SetParentWindow(dialog_);
    std::vector<std::string> action;
    // An unreadable attribute list ends the action before the dialog is run. A list of fewer than
    // two entries is accepted, and the dialog then runs under the name passed in.
    if (FAILED(dataMgr_->GetFeatureAttributeList(GetFeatureName(), "*Action:", action))) return;
    const std::string name = action.size() > 1 ? action[1] : dialogName;
    RunJobDialog(*dialog, dataMgr_, dialog_, name, IsJobTypeAtDefault(dataMgr_));
}

// --- Edge-erase page.

LRESULT CPropPageEdgeErase::OnSetActive(CMsgInfo& msg)
{
    // Set before the base class activates the page, so that code run by the activation already
    // reads the page as open.
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA("IsOpenEdgeErasePropPage", "True");
    return CDspTab::OnSetActive(msg);
}

LRESULT CPropPageEdgeErase::OnKillActive(CMsgInfo& msg)
{
    // A nonzero result keeps the page active, so the open mark may be taken back after the base
    // class has agreed to leave, and not before.
    const LRESULT refused = CDspTab::OnKillActive(msg);
    if (refused != 0) return refused;
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA("IsOpenEdgeErasePropPage", "False");
    return 0;
}

}  // namespace Kvpf
