// The IOemUI object: the plug-in's IPrintOemUI2, through which the core
// PostScript (or Unidrv) driver drives the user-interface plug-in. It binds
// the printer, the devmodes and the core driver's helpers to one
// device-model manager and one data manager, builds the framework's handlers
// on demand, serialises devmode work across the process, opens the property
// sheets, answers capability and job-attribute queries, reacts to printer
// events and passes document events on.
//
// Error style: HRESULT at every interface method (pointer arguments checked
// first); Booleans inside.
#pragma once

#include <memory>

#include "datamgr.h"
#include "devicemodelmgr.h"
#include "devmodehandler.h"
#include "icsthandler.h"
#include "ilayouthandler.h"
#include "resources/resourcehandler.h"
#include "win/printoem.h"
#include "win/scoped.h"

namespace Kvpf {

class CDevCaps_Handler;
class CDeviceDescription_PlugIn;
class CPropSheet;

// Which core driver published its helper last to a plug-in object of this
// process: unknown until one did. Under the PostScript core the class
// factory hands out no print-ticket provider; under Unidrv it does again.
inline constexpr std::int32_t kCoreDriverKindUnidrv = 0;
inline constexpr std::int32_t kCoreDriverKindPostScript = 1;
inline constexpr std::int32_t kCoreDriverKindUnknown = 2;
std::int32_t CoreDriverKind();

class IOemUI final : public IPrintOemUI2 {
public:
    IOemUI();
    IOemUI(const IOemUI&) = delete;
    IOemUI& operator=(const IOemUI&) = delete;

    // --- IPrintOemUI2, in its order.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) override;
    HRESULT STDMETHODCALLTYPE DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) override;
    HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) override;
    HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) override;
    HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
    HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
    HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ poemuiobj, PDEVQUERYPRINT_INFO pDQPInfo, PDEVMODEW pPublicDM,
                                              PVOID pOEMDM) override;
    HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName,
                                                 WORD wCapability, PVOID pOutput, PDEVMODEW pPublicDM, PVOID pOEMDM,
                                                 DWORD dwOld, DWORD* dwResult) override;
    HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD dwLevel, PBYTE pDriverUpgradeInfo) override;
    HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags,
                                           LPARAM lParam) override;
    HRESULT STDMETHODCALLTYPE DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                          LPARAM lParam) override;
    HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE hPrinter, POEMUIOBJ poemuiobj, PDEVMODEW pPublicDM,
                                                PVOID pOEMDM, ULONG ulQueryMode, void* pvProfileData,
                                                ULONG* pcbProfileData, FLONG* pflProfileData) override;
    HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND hWnd, UINT usMsg, WPARAM wParam, LPARAM lParam) override;
    HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap, PWSTR pwstrCartridges) override;
    HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel,
                                                 LPBYTE lpAttributeInfo) override;
    HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD dwMode) override;
    HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                            PVOID pvOut, INT* piResult) override;

private:
    ~IOemUI();

    void EnsureDeviceModel(HANDLE printer);
    // Binds the printer's context once and hands it to the settings model.
    CPrinterContext& EnsureContext(HANDLE printer);
    HRESULT BindDataManager(OemPrivateDevmode* privateDevmode);
    void EnsureHandlers();
    void RunPrinterInitialization(HANDLE printer);
    HRESULT GetDeviceCapability(HANDLE printer, const WCHAR* printerName, WORD capability, PVOID output,
                                PDEVMODEW publicDevmode, PVOID privateDevmode, DWORD oldResult, DWORD* result);
    // Makes the object's capability dispatcher on a printer handle of its
    // own (opened by the printer's name), which lives as long as the
    // dispatcher; false when no handle can be opened.
    bool EnsureDevCapsHandler(HANDLE printer, const WCHAR* printerName);
    HRESULT GetCollateAbility(ATTRIBUTE_INFO_4* attributes);
    bool EnsureDevmodeHandler(HANDLE printer);
    // The sheet of the call's kind, made by its first call after a
    // successful bind.
    HRESULT DispatchSheet(PPROPSHEETUI_INFO info, LPARAM lParam, bool document);
    // Binds the sheet's printer and devmodes and makes the sheet; none when
    // the bind fails.
    std::unique_ptr<CPropSheet> BindSheet(PPROPSHEETUI_INFO info, bool document);

    LONG volatile references_ = 1;
    IUnknown* coreHelper_ = nullptr;
    IPrintCoreUI2* coreUI_ = nullptr;
    std::unique_ptr<CPropSheet> documentSheet_;
    std::unique_ptr<CPropSheet> deviceSheet_;
    // The printer's context, bound by the first call that names the
    // printer; the settings model and the devmode handler answer from it.
    std::unique_ptr<CPrinterContext> context_;
    CDeviceModelMgr deviceModelMgr_;
    std::unique_ptr<CDevmodeHandler> devmodeHandler_;
    CDeviceDescription_PlugIn* description_ = nullptr;
    std::unique_ptr<ILayoutHandler> layoutHandler_;
    std::unique_ptr<ICstHandler> cstHandler_;
    std::unique_ptr<CResourceHandler> resourceHandler_;
    CDataMgr dataMgr_;
    bool postScript_ = false;
    // The dispatcher's own printer handle: declared first, closed last.
    win::ScopedPrinter devCapsPrinter_;
    std::unique_ptr<CDevCaps_Handler> devCapsHandler_;
};

}  // namespace Kvpf
