// The controls of the two watermark pages: the layout page's read-only
// summary of the current watermark, which opens "MN_SelectWatermark" with
// its entries (every watermark, New, Edit, Delete), and the watermark page's
// list with its New, Edit, Delete and Defaults buttons. Both work on the
// "wm" settings and on the process-wide CWaterMarkList; they keep no
// watermark state of their own, every refresh reads "wmName" and the stores
// again.
#pragma once

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/editbox.h"
#include "controls/listbox.h"
#include "controls/menu.h"
#include "controls/summaryeditbox.h"
#include "controls/dspinfo.h"
#include "display/uicommand.h"

namespace Kvpf {

class CWaterMarkList;

// Refreshes the preview settings: "wmPreviewInColor" to its default,
// "wmPreviewPaperSize" and "wmPreviewOrientation" to the current paper.
void ResetWatermarkPreviewSettings(IDataMgr* dataMgr);

// Reconciles the current watermark with the stores on page activation: a
// name in no store is stored (or dropped when the store is full), a user
// watermark changed outside its dialog is saved or reloaded as the user says.
void CheckCurrentWatermark(IDataMgr* dataMgr, HWND owner);

// The display name standing for no watermark: the first "DefaultOption" of
// the feature.
std::u16string NoWatermarkText(IDataMgr* dataMgr, const std::string& feature);

// One option per watermark with an empty keyword, the first standing for no
// watermark; the current one is the entry named by "wmName".
class CDspInfo_WaterMarkList : public CDspInfo_Select {
public:
    CDspInfo_WaterMarkList(IDataMgr* dataMgr, ICstHandler* cstHandler);

    bool Initialize(const std::string& feature) override;
    bool UpdateOptionStates() override;
    bool UpdateValue() override;
    bool SelectOption(CCstMessageCreator* messages, DWORD position) override;
    virtual void FillOptions();

    // The setting that names the current watermark.
    const std::string& GetKeyName() const { return keyName_; }

private:
    CWaterMarkList* list_;
    std::string keyName_;
};

class CEditBox_WatermarkSummary : public CEditBox_Summary {
public:
    CEditBox_WatermarkSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    std::string GetSummaryMenuName() override { return GetMenuName(); }
    // "MN_SelectWatermark", or empty while the summary button is disabled.
    virtual std::string GetMenuName();
};

class CMenuItems_Watermark : public CMenuItems {
public:
    using CMenuItems::CMenuItems;

    void CreateOwnItems() override;
};

class CMenuAction_NewWM : public CMenuAction {
public:
    CMenuAction_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstId);

    bool OnSelect(UINT id) override;
    UINT GetMenuState() override;

private:
    CWaterMarkList* list_;
};

// Edit changes the watermark chosen: with none chosen ("wmName" empty) it
// is dimmed, as a menu item and as a button (New makes a watermark).
class CMenuAction_EditWM : public CMenuAction {
public:
    using CMenuAction::CMenuAction;

    bool OnSelect(UINT id) override;
    UINT GetMenuState() override;
    DWORD OwnDimming() override;
};

class CMenuAction_DelWM : public CMenuAction {
public:
    CMenuAction_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstId);

    bool OnSelect(UINT id) override;
    UINT GetMenuState() override;
    // Dimmed for a watermark that comes with the printer, as the button.
    DWORD OwnDimming() override;

private:
    CWaterMarkList* list_;
};

class CButton_NewWM : public CButton {
public:
    CButton_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  const std::string& pageName);

    LRESULT OnCommand(CMsgInfo& msg) override;
    // A new watermark changes settings, so a user who may not change them
    // gets the control rule, whatever the button's action (the generic
    // button lets every dialog-opening button through).
    DWORD GetRestrictedState(DWORD state) override { return CCtrlBase::GetRestrictedState(state); }

private:
    CWaterMarkList* list_;
};

class CButton_EditWM : public CButton {
public:
    using CButton::CButton;

    // Its state follows "wmName", which is not its own feature.
    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Dimmed while no watermark is chosen: choosing one enables it.
    DWORD OwnDimming() override;
};

class CButton_DelWM : public CButton {
public:
    CButton_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  const std::string& pageName);

    // Its state follows "wmName", which is not its own feature.
    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Dimmed for a watermark that comes with the printer, too.
    DWORD OwnDimming() override;

private:
    CWaterMarkList* list_;
};

class CButton_DefaultT014 : public CButton {
public:
    using CButton::CButton;

    void ExecuteDefaultCommand() override;
};

// The defaults of every feature laid out on the edit dialog, whatever the
// page description language.
class CUICmd_Default_T014 : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;

    void CollectDisplayNodes(const std::string& name, FeatureList& nodes) override;
};

class CListBox_WaterMark : public CListBox {
public:
    CListBox_WaterMark(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CListBox(owner, dataMgr, dialog, name, kTextKindTitle)
    {
    }

    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void OnUpdate(int bits, bool valueChanged) override;
    // As a click on Edit, when Edit is enabled.
    virtual bool OnDoubleClick(CMsgInfo& msg);
    // A watermark chosen while emphasis print is on: asks which goes; true
    // when the watermark was dropped.
    virtual bool CheckEmphasisPrintConflict();
};

}  // namespace Kvpf
