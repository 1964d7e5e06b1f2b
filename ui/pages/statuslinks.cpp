// Status and web links, output-colour controls: see statuslinks.h.
#include "pages/statuslinks.h"

#include "controls/dlgclasses/combos.h"
#include "devinfo/adcinfo.h"
#include "controls/msginfo.h"
#include "base/bidiexe.h"
#include "idatamgr.h"
#include "pages/pagesettings.h"
#include "pages/weblinks.h"
#include "win/shell.h"
#include "win/user.h"

namespace Kvpf {
namespace {

// The text of the maker's web site in the resource library.
constexpr DWORD kMakerWebSiteText = 8311;

// The caller must have checked that url is a web address, as BuildDeviceStatusUrl and IsWebAddress
// do, because the shell's "open" verb starts programs and documents just as well.
void OpenInBrowser(const std::u16string& url)
{
    ShellExecuteW(nullptr, u"open", url.c_str(), u"", u"", SW_SHOW);
}

}  // namespace

UINT CMenuAction_TransparencySeparators::GetMenuState()
{
    const bool used = IsSettingValue(dataMgr_, "SeparatorOptions", "Blank") ||
                      IsSettingValue(dataMgr_, "SeparatorOptions", "Printed");
    // The check mark is added to the base flags with OR, so that a greyed entry stays greyed.
    return CMenuAction::GetMenuState() | (used ? MF_CHECKED : 0u);
}

UINT CMenuAction_MixedSizeSettings::GetMenuState()
{
    return CMenuAction::GetMenuState() | (IsSettingValue(dataMgr_, "EnableMixSizePrint", "True") ? MF_CHECKED : 0u);
}

UINT CMenuAction_SeparatorsCovers::GetMenuState()
{
    // All three are read, whichever is on.
    const bool front = IsSettingValue(dataMgr_, "AddFrontCover", "On");
    const bool back = IsSettingValue(dataMgr_, "AddBackCover", "On");
    const bool separators = IsSettingValue(dataMgr_, "InsertSeparators", "On");
    return CMenuAction::GetMenuState() | (front || back || separators ? MF_CHECKED : 0u);
}

void OpenDeviceWebPage(HWND dialog, IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    CADCInfomationControl device(dialog, dataMgr);
    std::string address;
    // A warning of the device library still gives the address.
    if (!AdcSucceeded(device.Execute(kAdcModeAddressOnly, address))) return;
    std::u16string url;
    // The address comes from the device, so it reaches the browser only if a URL could be built
    // from it; otherwise nothing happens.
    if (BuildDeviceStatusUrl(address, url)) OpenInBrowser(url);
}

void LaunchBidiStatus(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    CBidiExe program;
    if (program.Init(*dataMgr)) program.Launch(true);
}

void OpenMakerWebSite(IDataMgr* dataMgr)
{
    std::u16string url;
    if (dataMgr != nullptr && dataMgr->LoadDescriptionString(kMakerWebSiteText, url) && IsWebAddress(url))
        OpenInBrowser(url);
}

LRESULT CButton_PrinterStatus::OnCommand(CMsgInfo& msg)
{
    // The high word of wParam carries the notification code. Other notifications, such as a change
    // of focus, skip the action, and the base class receives the message in either case.
    if (msg.message == WM_COMMAND && HIWORD(msg.wParam) == BN_CLICKED) {
        if (GetFeatureName() == "InvokeBidi")
            LaunchBidiStatus(dataMgr_);
        else
            OpenDeviceWebPage(dialog_, dataMgr_);
    }
    return CButton::OnCommand(msg);
}

// Acts on whatever command arrives without looking at the notification code, and answers 1 without
// asking the base class.
LRESULT CButton_ExecuteWebSite::OnCommand(CMsgInfo&)
{
    OpenMakerWebSite(dataMgr_);
    return 1;
}

int CActionBitmap_Corporation::EndUpdate()
{
    const int result = CBitmapCtrl::Refresh();
    // The banner's window takes the picture's own size, whatever the
    // template gave it.
    std::vector<std::string> values;
    const std::string feature = GetFeatureName();
    // The picture's number is the second value of the attribute, so a shorter list leaves the
    // window at its present size.
    if (dataMgr_ == nullptr || feature.empty() || dataMgr_->GetFeatureAttributeList(feature, "*Bitmap:", values) != S_OK ||
        values.size() < 2)
        return result;
    const SIZE size = GetBitmapSize(WholeNumber(values[1]));
    // The position 0, 0 is ignored because of SWP_NOMOVE: the top left corner stays and only the
    // size changes. A picture without a size changes nothing.
    if (size.cx > 0 && size.cy > 0)
        SetWindowPos(ctrlWindow_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    return result;
}

bool CActionBitmap_Corporation::OnClickAction(CMsgInfo&)
{
    OpenMakerWebSite(dataMgr_);
    return true;
}

CActionBitmap_BidiLink::CActionBitmap_BidiLink(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name, int kind)
    : CActionBitmap(owner, dataMgr, dialog, name, kind)
{
}

// Defined here because the header only declares CBidiRecord, and the unique_ptr needs the complete
// type to delete it. The watcher is created only after SetTimer succeeded, so it also tells
// whether there is a timer to stop.
CActionBitmap_BidiLink::~CActionBitmap_BidiLink()
{
    // The timer's messages would reach a control that no longer exists.
    if (watcher_ && GetCtrlWindow() != nullptr) KillTimer(GetCtrlWindow(), kLinkTimerId);
}

bool CActionBitmap_BidiLink::Initialize(CToolTip* toolTip)
{
    // SetTimer stands last, so no timer starts unless the other conditions hold, and an existing
    // watcher prevents a second start. The value is first read when the timer fires after 5000 ms;
    // until then linked_ is 0 and the picture stays hidden.
    if (!watcher_ && dataMgr_ != nullptr && IsSettingValue(dataMgr_, "BiDirectionalCommunication", "On") &&
        GetCtrlWindow() != nullptr && SetTimer(GetCtrlWindow(), kLinkTimerId, kLinkPollMs, nullptr) != 0)
        watcher_ = std::make_unique<CBidiRecord>(dataMgr_->GetPrinterHandle(), kBidiSubKey);
    return CCtrlBase::Initialize(toolTip);
}

int CActionBitmap_BidiLink::Refresh()
{
    CActionBitmap::Refresh();
    Update();
    return 1;
}

DWORD CActionBitmap_BidiLink::GetCtrlState()
{
    return linked_ == 1 ? CActionBitmap::GetCtrlState() : kCtrlStateHidden;
}

LRESULT CActionBitmap_BidiLink::OnMessage(CMsgInfo& msg)
{
    if (msg.message == WM_TIMER && msg.wParam == kLinkTimerId && watcher_) {
        DWORD link = 0;
        // A value that cannot be read counts as 0, which hides the picture again once the value is
        // gone.
        if (!watcher_->ReadDword(u"BidiLink", link)) link = 0;
        linked_ = static_cast<std::int32_t>(link);
        // Posted rather than sent, so the refresh runs after this message is finished. It is
        // posted on every tick, even if the link value did not change.
        PostMessageW(dialog_, kMsgRefreshAll, static_cast<WPARAM>(GetCtrlID()), 0);
    }
    return CActionBitmap::OnMessage(msg);
}

bool CActionBitmap_BidiLink::OnClickAction(CMsgInfo&)
{
    LaunchBidiStatus(dataMgr_);
    return true;
}

namespace {

// The output-colour and output-method lists initialise alike: moved down by
// the no-finisher offset with their title, hidden while their feature is not
// available.
bool StatusLinksInitializeOutputList(CComboBox& list, IDataMgr* dataMgr, CToolTip* toolTip)
{
    // The offset is applied before the availability test, so it also reaches a list that is then
    // hidden.
    ApplyNoFinisherOffset(list, dataMgr, true);
    if (!list.IsFeatureAvailable()) {
        if (list.GetCtrlWindow() != nullptr) ShowWindow(list.GetCtrlWindow(), SW_HIDE);
        if (list.GetTitleWindow() != nullptr) ShowWindow(list.GetTitleWindow(), SW_HIDE);
        return false;
    }
    // The qualified name calls the base version directly. A virtual call would enter the override
    // that called this function and recurse without end.
    return list.CComboBox::Initialize(toolTip);
}

}  // namespace

bool CComboBox_OutputColor::Initialize(CToolTip* toolTip)
{
    return StatusLinksInitializeOutputList(*this, dataMgr_, toolTip);
}

bool CComboBox_OutputMethod::Initialize(CToolTip* toolTip)
{
    return StatusLinksInitializeOutputList(*this, dataMgr_, toolTip);
}

bool CBitmapCtrl_OutputColor::Initialize(CToolTip* toolTip)
{
    // There is no availability test here, unlike in the lists, and the base step is that of
    // CCtrlBase.
    ApplyNoFinisherOffset(*this, dataMgr_, false);
    return CCtrlBase::Initialize(toolTip);
}

}  // namespace Kvpf
