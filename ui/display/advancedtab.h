// The Advanced tab ("TAB_T007_Advanced"): the tree tab of the device's less
// common settings. Over the generic tree tab it hides "RESDLL",
// "PageRegion" and (without the document-monitor client)
// "UseDocumentMonitor"; shows "ND_T007_DocumentOption" as a heading with its
// own icon and lists below "ND_T007_Detail" every feature no layout entry of
// the sheet shows; gives "Copies" its unit text; opens the page-offset or
// collate-offset dialog for "OffsetStacking" and puts the old option back
// when that dialog is cancelled; and adds the Versions, Defaults and Help
// buttons under the tree.
//
// Error style: as treetab.h.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "csthandler_override.h"
#include "base/settingscommands.h"
#include "controls/button.h"
#include "display/treetab.h"

namespace Kvpf {

// The Advanced tab's constraint handler: the wrapped one's codes, except
// that the tab never shows "RESDLL", "PageRegion" and, without the
// document-monitor client, "UseDocumentMonitor".
class CCstHandler_Pellwood : public CCstHandler_Override {
public:
    CCstHandler_Pellwood(ICstHandler* wrapped, bool documentMonitor)
        : CCstHandler_Override(wrapped), documentMonitor_(documentMonitor)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    bool documentMonitor_;
};

// The features of the items the tree shows now.
using ShownFeatures = std::function<FeatureList()>;

// A button the tab makes at run time under the tree: its window and id are
// its own rather than a dialog template's. Its Defaults puts back every
// item the tree shows, those of the features no layout entry places too.
class CButton_Advanced : public CButton {
public:
    CButton_Advanced(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND page, const std::string& name,
                     const std::string& pageName, int id, HWND window, ShownFeatures shown);
    HWND GetCtrlWindow() override { return window_; }
    HWND GetTitleWindow() override { return window_; }
    int GetCtrlID() override { return id_; }
    int GetTitleID() override { return id_; }
    void ExecuteDefaultCommand() override;

private:
    int id_;
    HWND window_;
    ShownFeatures shown_;
};

class CAdvancedTabSubClass : public CTreeTabSubClass {
public:
    using CTreeTabSubClass::CTreeTabSubClass;
    ~CAdvancedTabSubClass() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsOwnButton(HWND window) override { return buttons_.count(window) != 0; }

    // The Versions, Defaults and Help buttons under the tree (ids: the
    // page's largest control id + 1 to + 3); Defaults disabled without the
    // change permission, and resetting the features `shown` gives.
    void CreateButtons(bool canChange, const ShownFeatures& shown);
    const std::map<HWND, std::unique_ptr<CButton_Advanced>>& Buttons() const { return buttons_; }

private:
    void CreateButton(const std::string& name, const RECT& units, int id, const ShownFeatures& shown);

    std::map<HWND, std::unique_ptr<CButton_Advanced>> buttons_;
};

class CDspAdvanced : public CDspTreeTab {
public:
    using CDspTreeTab::CDspTreeTab;
    ~CDspAdvanced() override;

    bool OnSelChanged(CPSUICBPARAM& param) override;
    LONG OnExtPush(CPSUICBPARAM& param) override;
    bool OnSetActive(CPSUICBPARAM& param) override;
    LONG OnItemFocus(CPSUICBPARAM& param) override;
    bool Initialize() override;
    OPTTYPE* CreateRangeOptType(const std::string& feature) override;
    bool AddLayoutItem(const std::string& name, bool everyKind) override;
    void CreateTabSubClass(HWND page) override;

    const std::u16string& GetCopiesUnit() const { return copiesUnit_; }

private:
    // The dialog that the current "OffsetStacking" option opens; empty for
    // the options that open none.
    std::string OffsetStackingDialog();
    // The features and extended controls' features of the items not hidden.
    FeatureList ShownItemFeatures() const;

    std::u16string copiesUnit_;
    std::unique_ptr<CCstHandler_Pellwood> tabCstHandler_;
};

}  // namespace Kvpf
