// The base of every control object: one layout entry of a tab or dialog
// bound to its dialog item (and the item that carries its caption) and,
// through its display info, to the feature the entry names. The display
// that owns the control routes the window messages that concern it to the
// message operations below, refreshes it after every settings change and
// asks it to validate before the page is applied. The defaults here are the
// behaviour a control without its own answer has: state from the feature
// and the user's rights, caption and tool-tip texts with per-control
// variants, help on F1, the context menu and "*Action:" dialogs.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/msginfo.h"
#include "win/gdi.h"
#include "win/types.h"
#include "win/user.h"

namespace Kvpf {

class CCstMessageCreator;
class CDspInfo;
class CSystemUIInfo;
class CToolTip;
class IDataMgr;

// Change bits of a refresh (GetDisplayState).
inline constexpr int kDisplayBinding = 1;
inline constexpr int kDisplayState = 2;
inline constexpr int kDisplayOptionStates = 4;

// Text kinds appended to a caption (a resource-library string id).
inline constexpr int kTextKindNone = 0;
inline constexpr int kTextKindTitle = 3;
inline constexpr int kTextKindButton = 4;

class CCtrlBase {
public:
    // Reads the entry's "Resource" and "Title" item ids and finds their
    // dialog items.
    CCtrlBase(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);
    CCtrlBase(const CCtrlBase&) = delete;
    CCtrlBase& operator=(const CCtrlBase&) = delete;
    virtual ~CCtrlBase();

    // Creates the display info, registers the tool tip; false (the control
    // hidden) when the model does not know the entry's feature, and the
    // display then drops the control.
    virtual bool Initialize(CToolTip* toolTip);
    // Registers the control's window and the others whose tip is the
    // control's (TipWindows) with the tool tip, their texts asked for when
    // shown; each with its area of the dialog, where the pointer is while
    // the window is dimmed. Nothing without a tool tip.
    void AddTips(CToolTip* toolTip);
    // The windows besides the control's own whose tip is the control's (an
    // up-down's arrows); none by default.
    virtual std::vector<HWND> TipWindows() { return {}; }
    virtual void SetCtrlState(DWORD state, HWND window);
    virtual void Update();
    virtual void UpdateCtrlState(HWND window);
    virtual bool IsCtrlID(int id);
    virtual bool IsCtrlWindow(HWND window);
    virtual bool IsTitleWindow(HWND window);
    virtual bool Validate() { return true; }
    virtual bool ValidateOnHotKey() { return Validate(); }
    virtual int BeginUpdate() { return 0; }
    virtual int EndUpdate() { return 0; }
    virtual int Refresh();
    virtual LRESULT OnCommand(CMsgInfo&) { return 0; }
    virtual LRESULT OnHScroll(CMsgInfo&) { return 0; }
    virtual LRESULT OnToolTipText(CMsgInfo& msg);
    virtual LRESULT OnDateTimeChange(CMsgInfo&) { return 0; }
    virtual LRESULT OnDeltaPos(CMsgInfo&) { return 0; }
    virtual LRESULT OnDrawItem(CMsgInfo&) { return 0; }
    virtual LRESULT OnCtlColorStatic(CMsgInfo&) { return 0; }
    virtual LRESULT OnClick(CMsgInfo&) { return 0; }
    virtual LRESULT OnDblClk(CMsgInfo&) { return 0; }
    virtual LRESULT OnItemChanged(CMsgInfo&) { return 0; }
    virtual LRESULT OnKeyDown(CMsgInfo&) { return 0; }
    virtual LRESULT OnContextMenu(CMsgInfo& msg);
    virtual LRESULT OnHelp(CMsgInfo& msg);
    // The setting "pfsst_UseToolTip" is not "Off".
    virtual bool IsToolTipEnabled();
    // The control's access-key characters (UTF-8) for the hot-key table.
    virtual std::string GetAccessKeys();
    virtual int GetDisplayState();
    virtual void InitCtrl(int bits, bool valueChanged);
    virtual void ShowValue();
    virtual void OnUpdate(int bits, bool valueChanged);
    virtual bool ReloadDspInfo();
    virtual bool DoesTextFit(HWND window);
    virtual bool HasDspInfo() { return dspInfo_ != nullptr; }
    virtual void SetTitleText();
    // The first value of the feature's "*Action:"; false only when the
    // attribute exists without a value.
    virtual bool GetAction(std::string& action);
    virtual bool HasOpenAction();
    virtual CSystemUIInfo* GetOwner() { return owner_; }
    virtual IDataMgr* GetDataMgr() { return dataMgr_; }
    virtual const std::string& GetName() { return name_; }
    virtual CDspInfo* GetDspInfo() { return dspInfo_; }
    virtual void SetDspInfo(CDspInfo* info);
    virtual HWND GetDialogWindow() { return dialog_; }
    virtual HWND GetCtrlWindow() { return ctrlWindow_; }
    virtual HWND GetTitleWindow() { return titleWindow_; }
    virtual int GetCtrlID() { return ctrlId_; }
    virtual int GetTitleID() { return titleId_; }
    virtual std::string GetFeatureName();
    virtual DWORD GetDspState();
    virtual std::u16string GetDisplayName();
    virtual void SetTextKind(int kind) { textKind_ = kind; }
    virtual int GetTextKind() { return textKind_; }
    virtual void SetToolTipText(const std::u16string& text) { toolTipText_ = text; }
    virtual const std::u16string& GetToolTipText() { return toolTipText_; }
    // The caption: this control's variant of the display name followed by
    // the text-kind string (nothing when the library lacks it); kept in the
    // tool-tip text.
    virtual const std::u16string& GetValueText();
    virtual bool IsFeatureAvailable();
    // Picks this control's variant out of a display text that carries
    // variants for several controls separated by line feeds.
    virtual void ExtractCtrlText(std::u16string& out, const std::u16string& text);
    // Moves a window by an offset in dialog units.
    virtual void OffsetWindow(POINT offset, HWND window);
    virtual void GetHelpTopic(std::string& topic, CMsgInfo* msg);
    // Runs option n's "*Action:" OpenDialog; the dialog's result or 0.
    virtual INT_PTR RunOptionAction(DWORD option);
    // The dialog's result; 0 when no dialog can be made, -1 (and a line
    // naming the hook) when the program holds no dialogs (base/uihooks.h).
    virtual INT_PTR OpenActionDialog(const std::string& dialogName);
    virtual int SetTitleFont();
    virtual bool IsTitleFontBold();
    virtual DWORD GetRestrictedState(DWORD state);
    // The state to show: the display info's, restricted by the user's
    // rights, read-only for a value the sheet does not keep, shown disabled
    // while the control dims itself (OwnDimming), hidden without its feature.
    virtual DWORD GetCtrlState();
    // A reason of the control's own to be dimmed where its settings leave it
    // enabled (nothing in its list to act on, no name typed, a choice that
    // would enable it not made): the id of the description's text that says
    // so, the control's name its insert; 0 while it has none. The one
    // condition that both the state shown (GetCtrlState) and the tip's reason
    // (DimmedReason) follow.
    virtual DWORD OwnDimming() { return 0; }
    // False for a control of the document sheet bound to a setting of the
    // printer's data, which only the printer-properties sheet's OK keeps:
    // such a control is read-only there.
    virtual bool IsKeptBySheet();
    // The same for a control that stands for `feature`.
    bool IsFeatureKeptBySheet(const std::string& feature);

    static long LiveControls() { return liveControls_.load(); }
    // The shared bold title font (null until the first bold title).
    static HFONT TitleFont();

protected:
    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
    HWND dialog_;
    HWND titleWindow_ = nullptr;
    int titleId_ = 0;
    HWND ctrlWindow_ = nullptr;
    int ctrlId_ = 0;
    std::string name_;
    CDspInfo* dspInfo_ = nullptr;
    std::u16string toolTipText_;
    int textKind_;

    // `state`, shown disabled while the control dims itself (OwnDimming) and
    // nothing hides or dims it already.
    DWORD WithOwnDimming(DWORD state);
    // Whether the control shows dimmed: by its settings, by its own reason
    // or with its window disabled.
    bool IsDimmed();

    // The tip of a dimmed control `name`: the settings that dim it, named as
    // the constraint messages name them; else, for the whole control (no
    // option), that the printing preferences show a printer's setting
    // read-only, or the control's own reason (OwnDimming); empty when nothing
    // dims it. With an option, the settings that dim that option of the
    // feature.
    virtual std::u16string DimmedReason(const std::u16string& name, const std::string& option = {});

private:

    static std::atomic<long> liveControls_;
    // The last answer of IsFeatureKeptBySheet and the feature it was for:
    // the description and the sheet's mode do not change while it is open.
    std::optional<std::pair<std::string, bool>> keptBySheet_;
};

// Takes over the window procedure of a window and keeps the object in the
// window property "KvpfSubClassInfo" until WM_DESTROY gives the window its
// old procedure back.
class CSubClassBase {
public:
    CSubClassBase() = default;
    CSubClassBase(const CSubClassBase&) = delete;
    CSubClassBase& operator=(const CSubClassBase&) = delete;
    virtual ~CSubClassBase() = default;

    bool Subclass(HWND window);
    // Leaves the window: its property goes, and its procedure is given back
    // when this object's is still the window's. False when another
    // procedure has been put on top since (it must go on with the saved one).
    bool Unsubclass();
    WNDPROC GetSavedProc() const { return savedProc_; }
    // Passes the message to the saved procedure, or DefWindowProcW.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND GetSubclassedWindow() const { return window_; }

protected:
    HWND window_ = nullptr;
    WNDPROC savedProc_ = nullptr;

    friend LRESULT CALLBACK SubClassWndProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK SubClassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The creator of the numbered messages a control's choice can show: the
// data manager, the layout's text library ("String") and the dialog window.
std::unique_ptr<CCstMessageCreator> CreateCtrlMessageCreator(IDataMgr* dataMgr, HWND dialog);

// The user-chosen name of a custom option: the setting NAME + "_CustomName";
// true only when read and not empty.
bool GetCustomOptionName(IDataMgr* dataMgr, const std::string& name, std::u16string& text);

// The tip of a control called `name` dimmed for a reason of its own: the
// text `textId` of the description's strings with the name (without the
// dots of a button that opens a dialog) as its insert; empty when the text
// cannot be loaded.
std::u16string OwnDimmedReason(IDataMgr* dataMgr, DWORD textId, const std::u16string& name);

// Why a constraint dims the feature's control or item called `name`: "NAME is
// not available with SETTINGS.", the settings named as the constraint
// messages name them (`window` owns the messages' texts); empty when no
// constraint dims it. With an option, why that option of the feature is
// refused.
std::u16string ConstraintDimmedReason(IDataMgr& dataMgr, const std::string& feature, const std::u16string& name,
                                      HWND window, const std::string& option = {});

}  // namespace Kvpf
