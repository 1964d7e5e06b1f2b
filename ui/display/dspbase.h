// The root of every display (tab, dialog, property sheet): its owner, the
// data manager, its layout name and change permission, its parent window
// and page handle, and the messages queued while the first page of a sheet
// initialises (shown once the page is on screen). InitDisplay loads the
// sheet's settings and repairs what cannot stand when the sheet opens.
//
// Error style: Booleans and integers; nothing is reported to the user but
// the queued constraint messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CCstMessage;
class CFinalSolutionsInfo;
class CSystemUIInfo;
class IDataMgr;

// The driver's own pseudo-settings travel in the settings' channel under
// names beginning "pfsst_": the driver sets them, nobody chooses them.
inline bool IsPseudoSetting(const std::string& feature) { return feature.rfind("pfsst_", 0) == 0; }

class CDspBase {
public:
    CDspBase(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    CDspBase(const CDspBase&) = delete;
    CDspBase& operator=(const CDspBase&) = delete;
    virtual ~CDspBase();

    // Property pages add their page here; dialogs return 0.
    virtual INT_PTR CreatePage() = 0;
    virtual void SetParentWindow(HWND window) { parentWindow_ = window; }
    virtual const std::string& GetName() const { return name_; }
    virtual CSystemUIInfo* GetOwner() const { return owner_; }
    virtual IDataMgr* GetDataMgr() const { return dataMgr_; }
    virtual HWND GetParentWindow() const { return parentWindow_; }
    virtual BYTE CanChangeSettings() const { return canChange_; }
    virtual INT_PTR GetPageHandle() const { return pageHandle_; }
    virtual void SetPageHandle(INT_PTR handle) { pageHandle_ = handle; }
    // Once per sheet: the first page to initialise loads the settings.
    virtual void InitDisplay(bool loadSettings, HWND window);
    // "pfsst_UseToolTip" is not "Off".
    virtual bool IsToolTipEnabled();
    virtual void DeleteChildren();

    // Queued by initialisation, shown by the page's reload request.
    std::vector<std::unique_ptr<CCstMessage>>& PendingObjects() { return pending_; }

protected:
    // The public devmode's fields that the settings also hold reach the
    // settings, as a page or dialog initialises.
    void ApplyPublicDevmodeToSettings();
    void CheckSettingsOnOpen();
    // Sets every pair of the record's solutions.
    void ApplySolutionItems(const CFinalSolutionsInfo& solutions);
    void ApplySolutions(const std::string& feature, const std::string& option);
    // An application's document properties start from the administrator's
    // customized defaults where the current choice is constrained.
    void RestoreCustomizedDefaults();
    // A sample or secure print job the sheet cannot hold goes back to a
    // normal print, with a message once the page is shown.
    void QueueJobTypeReset();
    void CheckOutputPaperSize();
    // True when the document-open resolution would change a locked printer
    // property: message 114, and the sheet opens without change permission.
    bool RefusesLockedPrinterProperty(const CFinalSolutionsInfo& solutions);
    bool IsPrinterPropertyFeature(const std::string& feature);
    void CheckHeaderFooterPermission(std::int32_t context);
    void StoreDecimalSeparator();
    bool ReadSetting(const std::string& name, std::string& value);

    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
    std::string name_;
    BYTE canChange_;
    HWND parentWindow_ = nullptr;
    INT_PTR pageHandle_ = 0;
    std::vector<std::unique_ptr<CCstMessage>> pending_;
};

}  // namespace Kvpf
