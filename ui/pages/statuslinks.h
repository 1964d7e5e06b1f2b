// The controls of the Basic and Paper/Output tabs that lead elsewhere: the
// paper menu's entries that open option dialogs (checked while those
// options are in use), the printer-status buttons (the device's web page, or its status program when
// bound to "InvokeBidi"), the maker's web site (button and picture) and the
// output-colour list and picture, which move down when the device has no
// finisher. Web addresses go through pages/weblinks.h before the shell sees
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/bitmapctrl.h"
#include "controls/button.h"
#include "controls/combobox.h"
#include "controls/menu.h"
#include "controls/dlgclasses/buttons.h"

namespace Kvpf {

class IDataMgr;

// Opens the device's web page: the address the device reports (mode 2 of
// the device-information retrieval), only when it is a host name or an IP
// literal with an optional port. Nothing is reported otherwise.
void OpenDeviceWebPage(HWND dialog, IDataMgr* dataMgr);
// Starts the status program with its " -u" option.
void LaunchBidiStatus(IDataMgr* dataMgr);
// Opens the maker's web site, text 8311, only when it is an http or https
// address.
void OpenMakerWebSite(IDataMgr* dataMgr);

// Paper-menu entries that open a dialog of options: checked (MF_CHECKED)
// on top of the base flags while the options are in use; a setting that
// cannot be read counts as not in use.
class CMenuAction_TransparencySeparators : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    // "SeparatorOptions" is "Blank" or "Printed".
    UINT GetMenuState() override;
};

class CMenuAction_MixedSizeSettings : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    // "EnableMixSizePrint" is "True".
    UINT GetMenuState() override;
};

class CMenuAction_SeparatorsCovers : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    // Any of "AddFrontCover", "AddBackCover", "InsertSeparators" is "On".
    UINT GetMenuState() override;
};

class CButton_PrinterStatus : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CButton_ExecuteWebSite : public CButton_KeepsStateUnrestricted {
public:
    using CButton_KeepsStateUnrestricted::CButton_KeepsStateUnrestricted;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

// The maker's banner: sized to its feature's "*Bitmap:" picture; a click
// opens the maker's web site.
class CActionBitmap_Corporation : public CActionBitmap {
public:
    using CActionBitmap::CActionBitmap;
    int EndUpdate() override;
    bool OnClickAction(CMsgInfo& msg) override;
};

class CBidiRecord;

// The link picture: while "BiDirectionalCommunication" was "On" when it
// initialised, it polls the status program's "BidiLink" value under the
// user's "Printer Bidi" key every 5 seconds (timer 1 of its window) and is
// shown only while that value is 1; a click starts the status monitor.
class CActionBitmap_BidiLink : public CActionBitmap {
public:
    static constexpr UINT_PTR kLinkTimerId = 1;
    static constexpr UINT kLinkPollMs = 5000;

    CActionBitmap_BidiLink(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int kind);
    ~CActionBitmap_BidiLink() override;

    bool Initialize(CToolTip* toolTip) override;
    int Refresh() override;
    LRESULT OnMessage(CMsgInfo& msg) override;
    bool OnClickAction(CMsgInfo& msg) override;
    // Hidden unless the link reads 1, whatever refresh of the page sets the
    // controls' states.
    DWORD GetCtrlState() override;

    bool HasLinkTimer() const { return watcher_ != nullptr; }
    std::int32_t GetLinkState() const { return linked_; }

private:
    std::unique_ptr<CBidiRecord> watcher_;
    std::int32_t linked_ = 0;
};

class CComboBox_OutputColor : public CComboBox {
public:
    using CComboBox::CComboBox;
    // Moves down by the no-finisher offset (with its title); hides itself
    // when its feature is not available.
    bool Initialize(CToolTip* toolTip) override;
};

class CBitmapCtrl_OutputColor : public CSelectOptionBitmap {
public:
    using CSelectOptionBitmap::CSelectOptionBitmap;
    bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Kvpf
