// The push buttons of particular tabs and dialogs. Each is a generic button
// (or its menu-opening or "..." variant) for one feature, dialog or tab;
// what a click does beyond the generic button comes with the page that uses
// it. What the control library fixes here: the class, the objects each is
// handed at creation (never owned), what it owns, and the few state rules
// that differ from the generic button's.
#pragma once

#include <cstdint>
#include <string>

#include "controls/button.h"
#include "controls/dlgclasses/ownedparts.h"
#include "controls/dlgclasses/dlgclass.h"
#include "win/scoped.h"

namespace Kvpf {

class CForm;
class CFavoriteDataCache;
class CWaterMarkList;

// Buttons that keep the state their display info gives them on a display
// whose user may not change settings: they read the device or open outside
// help, they change no setting.
class CButton_KeepsStateUnrestricted : public CButton {
public:
    using CButton::CButton;
    DWORD GetRestrictedState(DWORD state) override { return state; }
};

// Browses for the monitor ("BTN_C002_Pro_BrowseMonitor") or input-image
// ("BTN_C002_InputImage") profile file: a file that passes the profile
// check is stored and its profile feature set to "FileName"; a refused one
// shows message 10 and the file dialog opens again (pages/profilepage.cpp).
class CButton_BrowseProFile : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // The caption is the string of text kind 4.
    const std::u16string& GetValueText() override;
    // The browse; true.
    virtual bool RunFileAction();
};

// The Defaults buttons of the colour tab and of the colour-profile page:
// both profile paths are cleared before the group's defaults come back.
class CButton_DefaultColor : public CButton {
public:
    using CButton::CButton;
    void ExecuteDefaultCommand() override;
};

class CButton_DefaultProFile : public CButton {
public:
    using CButton::CButton;
    void ExecuteDefaultCommand() override;
};
// The job-type setup button of the Basic tab: a secure or sample print at
// its customized or pre-configured default falls back to a normal print when
// its dialog is cancelled without a user ID.
class CButton_JobType : public CButton_DOT {
public:
    using CButton_DOT::CButton_DOT;
    void OpenDialogAction(const std::string& dialogName) override;
};
KVPF_SPECIFIC_CONTROL(CButton_SPSelectPaper, CButtonSummary);
KVPF_SPECIFIC_CONTROL(CButton_SelectPaper, CButtonSummary);

// OK of the enter-user-details dialog: dimmed while the required entry is
// empty, through its own constraint handler.
class CButton_EnterUserDetailsOk : public CButton, public COwnedCstHandler {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

// The buttons of the favorites editing dialog work on its data cache.
class CButton_FavoriteCache : public CButton {
public:
    CButton_FavoriteCache(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const std::string& pageName, CFavoriteDataCache* cache)
        : CButton(owner, dataMgr, dialog, name, pageName), cache_(cache)
    {
    }
    CFavoriteDataCache* GetDataCache() const { return cache_; }

private:
    CFavoriteDataCache* cache_;
};

}  // namespace Kvpf
