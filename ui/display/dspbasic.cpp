/*
 * Runs a dialog window as a set of control objects made from its layout entry. RouteDisplayMessage
 * ties the window to its display at WM_INITDIALOG and finds it again for later messages; OnMessage
 * then sorts them, and most handlers look up the control concerned and pass the message on.
 * Refreshing, validating and updating go over the whole list of controls instead. The display owns
 * the controls, and they may hold a pointer to its tool tip.
 */
#include "display/dspbasic.h"

#include <list>

#include "controls/factory/ctrcreator.h"
#include "base/guardedcall.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr int kToolTipWidth = 256;

UINT NotifyCode(const CMsgInfo& msg)
{
    if (msg.message != WM_NOTIFY || msg.lParam == 0) return 0;
    // Every WM_NOTIFY structure begins with an NMHDR, so the code can be read before the full type
    // is known. The callers take 0 as no notification.
    return reinterpret_cast<const NMHDR*>(msg.lParam)->code;
}

}  // namespace

CDspBasic::CDspBasic(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : CDspBase(owner, dataMgr, name, canChange)
{
    // Without a data manager there is no layout to read, and the resource id, help topic and title
    // keep their initial values.
    if (dataMgr_ == nullptr) return;
    std::u16string library;
    DWORD id = 0;
    if (dataMgr_->GetLayoutResource(name_, "Resource", library, id)) resourceId_ = id;
    helpTopic_ = dataMgr_->GetLayoutAttrID("*HelpTopic:", name_);
    std::u16string names;
    id = 0;
    if (dataMgr_->GetLayoutResource(name_, "Name", names, id) && !dataMgr_->LoadString(names, id, title_))
        title_.clear();
}

CDspBasic::~CDspBasic()
{
    // Cleared in the body, before the members are destroyed, so the tool tip whose address the
    // controls were given still exists while they go.
    controls_.clear();
}

void CDspBasic::AddCtrl(CCtrlBase* control)
{
    std::unique_ptr<CCtrlBase> owned(control);
    if (!owned) return;
    // Takes ownership in every case: a control that fails to initialise is deleted here, so the
    // caller must not use its pointer afterwards.
    if (owned->Initialize(owned->IsToolTipEnabled() ? &toolTip_ : nullptr)) controls_.push_back(std::move(owned));
}

void CDspBasic::Attach(HWND window)
{
    window_ = window;
    // This is the pointer RouteDisplayMessage reads back. Attach must run before
    // CreateCtrlsFromLayout, which makes the controls for window_.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    toolTip_.Create(window, kToolTipWidth);
}

LRESULT CDspBasic::OnMessage(CMsgInfo& msg)
{
    switch (msg.message) {
    case WM_DESTROY:
        return OnDestroy(msg);
    case WM_DRAWITEM:
        return OnDrawItem(msg);
    case WM_NOTIFY:
        return OnNotify(msg);
    case WM_HELP:
        return OnHelp(msg);
    case WM_CONTEXTMENU:
        return OnContextMenu(msg);
    case WM_COMMAND:
        // The control's result is dropped for commands and scrolling, and 0 is returned.
        OnCommand(msg);
        return 0;
    case WM_HSCROLL:
        OnHScroll(msg);
        return 0;
    case WM_CTLCOLORSTATIC:
        return OnCtlColorStatic(msg);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case kMsgRefreshAll:
        return RefreshAllCtrls(msg);
    case kMsgUpdateHotKeys:
        UpdateHotKeyTable();
        OnNotify(msg);
        return 0;
    default:
        return 0;
    }
}

LRESULT CDspBasic::RefreshAllCtrls(CMsgInfo&)
{
    // Done before the loop so that the controls refresh against the current constraints.
    if (dataMgr_ != nullptr) dataMgr_->RefreshConstrainedFeatures();
    // Every control asks whether warnings are shown: read once a refresh.
    WarningDisplayScope warnings;
    LRESULT result = 0;
    // Joined with |= so that no control is skipped: the result is nonzero if at least one control
    // returned nonzero.
    for (const auto& control : controls_) result |= control->Refresh();
    return result;
}

LRESULT CDspBasic::UpdateHotKeyTable()
{
    std::string keys;
    // The keys are joined in control order and stored as one setting: controls with "C" and "P"
    // give "CP".
    for (const auto& control : controls_) keys += control->GetAccessKeys();
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA("HotKeyTable", keys);
    return 1;
}

LRESULT CDspBasic::OnNotify(CMsgInfo& msg)
{
    using Handler = LRESULT (CDspBasic::*)(CMsgInfo&);
    static const struct {
        UINT code;
        Handler handler;
    } kNotifications[] = {
        {static_cast<UINT>(NM_CLICK), &CDspBasic::OnClick},
        {static_cast<UINT>(NM_DBLCLK), &CDspBasic::OnDblClk},
        {static_cast<UINT>(LVN_ITEMCHANGED), &CDspBasic::OnItemChanged},
        {static_cast<UINT>(LVN_KEYDOWN), &CDspBasic::OnKeyDown},
        {static_cast<UINT>(TTN_GETDISPINFOW), &CDspBasic::OnGetDispInfo},
        {static_cast<UINT>(UDN_DELTAPOS), &CDspBasic::OnDeltaPos},
        {static_cast<UINT>(DTN_DATETIMECHANGE), &CDspBasic::OnDateTimeChange},
    };
    const UINT code = NotifyCode(msg);
    if (code == 0) return 0;
    for (const auto& row : kNotifications)
        if (row.code == code) return (this->*row.handler)(msg);
    return 0;
}

LRESULT CDspBasic::OnDrawItem(CMsgInfo& msg)
{
    CCtrlBase* control = FindCtrlForMessage(msg);
    return control != nullptr ? control->OnDrawItem(msg) : 0;
}

#define KVPF_ROUTE_TO_CONTROL(Operation, ControlOperation)  \
    LRESULT CDspBasic::Operation(CMsgInfo& msg)              \
    {                                                        \
        CCtrlBase* control = FindCtrlForMessage(msg);        \
        return control != nullptr ? control->ControlOperation(msg) : 0; \
    }
// Each handler made here returns 0 when no control claims the message. The control's method has
// the same name except for tool tip text.
KVPF_ROUTE_TO_CONTROL(OnCommand, OnCommand)
KVPF_ROUTE_TO_CONTROL(OnHScroll, OnHScroll)
KVPF_ROUTE_TO_CONTROL(OnDateTimeChange, OnDateTimeChange)
KVPF_ROUTE_TO_CONTROL(OnClick, OnClick)
KVPF_ROUTE_TO_CONTROL(OnDblClk, OnDblClk)
KVPF_ROUTE_TO_CONTROL(OnItemChanged, OnItemChanged)
KVPF_ROUTE_TO_CONTROL(OnKeyDown, OnKeyDown)
KVPF_ROUTE_TO_CONTROL(OnGetDispInfo, OnToolTipText)
KVPF_ROUTE_TO_CONTROL(OnCtlColorStatic, OnCtlColorStatic)
#undef KVPF_ROUTE_TO_CONTROL

LRESULT CDspBasic::OnDeltaPos(CMsgInfo& msg)
{
    CCtrlBase* control = FindCtrlForMessage(msg);
    if (control == nullptr) return 0;
    if (IsDeltaPosActive()) return control->OnDeltaPos(msg);
    // The step that arrives while an edit box's rejected entry switched the
    // flag off is dropped.
    dataMgr_->SetOptionA("IsDeltaPosActive", "True");
    return 0;
}

bool CDspBasic::IsDeltaPosActive()
{
    std::string value;
    // A setting that cannot be read counts as off, so the first step after that is dropped too and
    // turns the flag on for the next.
    return ReadSetting("IsDeltaPosActive", value) && value == "True";
}

LRESULT CDspBasic::OnContextMenu(CMsgInfo& msg)
{
    CCtrlBase* control = FindCtrlForMessage(msg);
    // The pointer may be over the control's label, which is a window of its own; the label then
    // answers for its control.
    if (control == nullptr) control = FindCtrlByTitleWindow(msg);
    return control != nullptr ? control->OnContextMenu(msg) : 0;
}

LRESULT CDspBasic::OnHelp(CMsgInfo& msg)
{
    CCtrlBase* control = FindCtrlForMessage(msg);
    if (control == nullptr) control = FindCtrlByTitleWindow(msg);
    return control != nullptr ? control->OnHelp(msg) : 0;
}

LRESULT CDspBasic::SetFocusToCtrl(CMsgInfo&)
{
    {
        // Ends what BeginUpdateAllCtrls began. The block closes the warning scope before the focus
        // moves.
        WarningDisplayScope warnings;
        for (const auto& control : controls_) control->EndUpdate();
    }
    // The results follow the WM_INITDIALOG convention: 1 lets the system place the focus, 0 says
    // it has been set here.
    if (focusCtrl_.empty() || dataMgr_ == nullptr) return 1;
    std::u16string library;
    DWORD id = 0;
    if (!dataMgr_->GetLayoutResource(focusCtrl_, "Resource", library, id)) return 1;
    SetFocus(GetDlgItem(window_, static_cast<int>(id)));
    return 0;
}

bool CDspBasic::ValidateAllCtrls(CMsgInfo&)
{
    for (const auto& control : controls_)
        if (!control->Validate()) return false;
    return true;
}

bool CDspBasic::ValidateOnApply(CMsgInfo& msg)
{
    return ValidateAllCtrls(msg);
}

bool CDspBasic::BeginUpdateAllCtrls(CMsgInfo&)
{
    for (const auto& control : controls_) control->BeginUpdate();
    return true;
}

CCtrlBase* CDspBasic::FindCtrlForMessage(CMsgInfo& msg)
{
    int id = 0;
    if (msg.message == WM_DRAWITEM)
        id = static_cast<int>(msg.wParam);
    else if (msg.message == WM_NOTIFY)
        id = msg.lParam != 0 ? static_cast<int>(reinterpret_cast<const NMHDR*>(msg.lParam)->idFrom) : 0;
    else if (msg.message == WM_COMMAND)
        id = LOWORD(msg.wParam);
    HWND target = msg.GetTargetWindow();
    // Window and id are tested together for each control, so an earlier control that matches by id
    // wins over a later one that matches by window.
    for (const auto& control : controls_) {
        if (target != nullptr && control->IsCtrlWindow(target)) return control.get();
        if (id != 0 && control->IsCtrlID(id)) return control.get();
    }
    return nullptr;
}

CCtrlBase* CDspBasic::FindCtrlByTitleWindow(CMsgInfo& msg)
{
    HWND target = msg.GetTargetWindow();
    for (const auto& control : controls_)
        if (control->IsTitleWindow(target)) return control.get();
    return nullptr;
}

void CDspBasic::CreateCtrlsFromLayout()
{
    if (dataMgr_ == nullptr) return;
    std::list<std::string> children;
    dataMgr_->EnumLayout(name_, children, false);
    CCtrCreator creator(owner_, dataMgr_);
    for (const std::string& child : children) {
        CCtrlBase* control = creator.CreateControl(child, window_, name_, creationContext_);
        // The creator may return null for an entry; that entry is skipped and the rest are still
        // made.
        if (control != nullptr) AddCtrl(control);
    }
}

INT_PTR RouteDisplayMessage(CDspBasic* attaching, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            const char* procedure)
{
    return GuardedCall<INT_PTR>(procedure, FALSE, [&]() -> INT_PTR {
        CDspBasic* display = attaching;
        if (message == WM_INITDIALOG) {
            // The display passed in counts just for WM_INITDIALOG, which then goes on to OnMessage
            // with the window already attached.
            if (display == nullptr) return 0;
            display->Attach(window);
        } else {
            display = reinterpret_cast<CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
            // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no pointer is stored
            // yet; they are left to the system's default handling.
            if (display == nullptr) return 0;
        }
        CMsgInfo msg(message, wParam, lParam, window);
        return display->OnMessage(msg);
    });
}

void ResetUnits(CDspBase& display) { ResetUnits(display.GetDataMgr()); }

}  // namespace Kvpf
