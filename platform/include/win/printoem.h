// What a core printer driver asks of its plug-ins: the devmode requests (the
// size of the plug-in's private block, its default, the conversion of a block
// of another version and the merge of a block into a new devmode), the
// rendering side of the core PostScript driver, the user-interface side of
// the core drivers and the print-ticket side of a user-interface plug-in
// (below).
#pragma once

#include "win/com.h"
#include "win/compstui.h"
#include "win/devmode.h"
#include "win/gdi.h"
#include "win/printcore.h"
#include "win/spooler.h"
#include "win/types.h"
#include "win/xmldom.h"

// Request codes of a plug-in's DevMode entry.
#define OEMDM_SIZE 1
#define OEMDM_DEFAULT 2
#define OEMDM_CONVERT 3
#define OEMDM_MERGE 4

// One request. cbBufSize is the size of the buffer at pOEMDMOut; for
// OEMDM_SIZE the plug-in stores the size of its block there.
struct OEMDMPARAM {
    DWORD cbSize;
    PVOID pdriverobj;
    HANDLE hPrinter;
    HANDLE hModule;
    PDEVMODEW pPublicDMIn;
    PDEVMODEW pPublicDMOut;
    PVOID pOEMDMIn;
    PVOID pOEMDMOut;
    DWORD cbBufSize;
};
using POEMDMPARAM = OEMDMPARAM*;

// ----- The core PostScript driver's rendering side ---------------------------
//
// A rendering plug-in is an in-process server of the class
// CLSID_OEMRENDER. The core driver creates it, asks it for IPrintOemPS2
// (IPrintOemPS for an older core), publishes its helper (IPrintCoreHelperPS)
// and its output interface (IPrintCorePS2) through PublishDriverInterface,
// takes the plug-in's hooks of the graphics entry points from EnableDriver
// and keeps the plug-in's per-device record (the OEM PDEV) in the DEVOBJ it
// hands back on every call. Everything the core driver writes goes through
// the plug-in's WritePrinter; at each injection point of its PostScript
// (PSINJECT_*) the core calls the plug-in's Command.

// The class id under which core drivers look for rendering plug-ins, and
// the class id of the user-interface plug-ins (never served by a rendering
// plug-in).
inline constexpr CLSID CLSID_OEMRENDER = {0x6d6abf26, 0x9f38, 0x11d1, {0x88, 0x2a, 0x00, 0xc0, 0x4f, 0xb9, 0x61, 0xec}};
inline constexpr CLSID CLSID_OEMUI = {0xabce80d7, 0x9f46, 0x11d1, {0x88, 0x2a, 0x00, 0xc0, 0x4f, 0xb9, 0x61, 0xec}};

inline constexpr IID IID_IPrintOemPS = {0x688342b5, 0x8e1a, 0x11d1, {0x88, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x61, 0xec}};
inline constexpr IID IID_IPrintOemPS2 = {0xbecf7f34, 0x51b3, 0x46c9, {0x8a, 0x1c, 0x18, 0x67, 0x9b, 0xd2, 0x1f, 0x36}};
inline constexpr IID IID_IPrintCorePS2 = {0xcdbb0b0b, 0xa917, 0x40d7, {0x9f, 0xbf, 0x48, 0x3b, 0x3b, 0xe7, 0xef, 0x22}};

// GetInfo modes.
#define OEMGI_GETSIGNATURE 1
#define OEMGI_GETINTERFACEVERSION 2
#define OEMGI_GETVERSION 3
#define OEMGI_GETREQUESTEDHELPERINTERFACES 5
#define OEMPUBLISH_IPRINTCOREHELPER 0x00000001

// Interface version a plug-in reports to the core driver.
#define PRINTER_OEMINTF_VERSION 0x00010000

// Indices of the graphics entry points a plug-in may hook.
#define INDEX_DrvEscape 24L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L

// Injection points of the core driver's PostScript (Command's index).
#define PSINJECT_BEGINSTREAM 1
#define PSINJECT_PSADOBE 2
#define PSINJECT_PAGESATEND 3
#define PSINJECT_PAGES 4
#define PSINJECT_DOCNEEDEDRES 5
#define PSINJECT_DOCSUPPLIEDRES 6
#define PSINJECT_PAGEORDER 7
#define PSINJECT_ORIENTATION 8
#define PSINJECT_BOUNDINGBOX 9
#define PSINJECT_DOCUMENTPROCESSCOLORS 10
#define PSINJECT_COMMENTS 11
#define PSINJECT_BEGINDEFAULTS 12
#define PSINJECT_ENDDEFAULTS 13
#define PSINJECT_BEGINPROLOG 14
#define PSINJECT_ENDPROLOG 15
#define PSINJECT_BEGINSETUP 16
#define PSINJECT_ENDSETUP 17
#define PSINJECT_TRAILER 18
#define PSINJECT_EOF 19
#define PSINJECT_ENDSTREAM 20
#define PSINJECT_DOCUMENTPROCESSCOLORSATEND 21
#define PSINJECT_PAGENUMBER 100
#define PSINJECT_BEGINPAGESETUP 101
#define PSINJECT_ENDPAGESETUP 102
#define PSINJECT_PAGETRAILER 103
#define PSINJECT_PLATECOLOR 104
#define PSINJECT_SHOWPAGE 105
#define PSINJECT_PAGEBBOX 106
#define PSINJECT_ENDPAGECOMMENTS 107
#define PSINJECT_VMSAVE 200
#define PSINJECT_VMRESTORE 201

// GetPDEVAdjustment types.
#define PDEV_ADJUST_PAPER_MARGIN_TYPE 1
#define PDEV_HOSTFONT_ENABLED_TYPE 2
#define PDEV_USE_TRUE_COLOR_TYPE 3

using PFN = void (*)();
using HSURF = HANDLE;
using DHPDEV = void*;
using PDEVOEM = void*;

// One hooked entry point: its index and the function.
struct DRVFN {
    ULONG iFunc;
    PFN pfn;
};

// The table of entry points a driver (or a plug-in, in EnableDriver) hands
// over: the interface version, the number of entries and the entries.
struct DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN* pdrvfn;
};
using PDRVENABLEDATA = DRVENABLEDATA*;

// What the core driver knows of a device and hands to the plug-in on every
// call: the plug-in's record (pdevOEM, what EnablePDEV returned), the
// spooler's printer handle, the job's public devmode and the plug-in's
// private devmode part.
struct DEVOBJ {
    DWORD dwSize;
    PDEVOEM pdevOEM;
    HANDLE hEngine;
    HANDLE hPrinter;
    HANDLE hOEM;
    DEVMODEW* pPublicDM;
    PVOID pOEMDM;
    PVOID pDrvProcs;
};
using PDEVOBJ = DEVOBJ*;

// The drawing surface of a device; dhpdev is the DEVOBJ of the device.
struct SURFOBJ {
    HANDLE dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HANDLE hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};

// The graphics entry points the rendering plug-in hooks.
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, ULONG fl);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

// Device information blocks the core driver fills at EnablePDEV; the
// rendering plug-in does not look into them.
struct GDIINFO;
struct DEVINFO;

struct IPrintOemCommon : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) = 0;
    virtual HRESULT STDMETHODCALLTYPE DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) = 0;

protected:
    ~IPrintOemCommon() = default;
};

struct IPrintOemEngine : IPrintOemCommon {
    virtual HRESULT STDMETHODCALLTYPE EnableDriver(DWORD dwDriverVersion, DWORD cbSize, PDRVENABLEDATA pded) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisableDriver() = 0;
    virtual HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ pdevobj, PWSTR pPrinterName, ULONG cPatterns,
                                                 HSURF* phsurfPatterns, ULONG cjGdiInfo, GDIINFO* pGdiInfo,
                                                 ULONG cjDevInfo, DEVINFO* pDevInfo, DRVENABLEDATA* pded,
                                                 PDEVOEM* pDevOem) = 0;
    virtual HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ pdevobj) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ pdevobjOld, PDEVOBJ pdevobjNew) = 0;

protected:
    ~IPrintOemEngine() = default;
};

struct IPrintOemPS : IPrintOemEngine {
    virtual HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE Command(PDEVOBJ pdevobj, DWORD dwIndex, PVOID pData, DWORD cbSize,
                                              PDWORD pdwResult) = 0;

protected:
    ~IPrintOemPS() = default;
};

struct IPrintOemPS2 : IPrintOemPS {
    virtual HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ pdevobj, DWORD dwAdjustType, PVOID pBuf, DWORD cbBuffer,
                                                        BOOL* pbAdjustmentDone) = 0;

protected:
    ~IPrintOemPS2() = default;
};

// The core driver's output interface: bytes written here go down the core
// driver's own output path (and so through the plug-in's WritePrinter).
struct IPrintCorePS2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten,
                                                   DWORD dwFlags) = 0;

protected:
    ~IPrintCorePS2() = default;
};

// ----- The print-ticket side of a user-interface plug-in ---------------------
//
// The core driver's print-ticket services create the UI plug-in's object for
// IPrintOemPrintTicketProvider (through the class CLSID_OEMPTPROVIDER or
// CLSID_OEMUI), ask it for its versions, bind it to a printer, publish the
// core helper (IPrintCoreHelperPS or IPrintCoreHelperUni) and then let it
// take part in each conversion: after the core has turned a devmode into a
// print ticket or capabilities document, and after it has turned a ticket
// into a devmode. Tickets and capabilities are Print Schema documents of the
// XML document object model (win/xmldom.h). Results are HRESULTs; the
// provider's own are in win/com.h (S_PT_NO_CONFLICT, E_VERSION_NOT_SUPPORTED,
// E_PRINTTICKET_FORMAT, OEMPT_DEFAULT).

inline constexpr CLSID CLSID_OEMPTPROVIDER = {0x91723892, 0x45d2, 0x48e2, {0x9e, 0xc9, 0x56, 0x23, 0x79, 0xda, 0xf9, 0x92}};
// The identifier of the provider interface on this platform.
inline constexpr IID IID_IPrintOemPrintTicketProvider = {
    0x4b5650f1, 0x7a31, 0x4c2e, {0x8d, 0x51, 0x62, 0x0e, 0x35, 0x9a, 0x41, 0xc7}};

// The provider's options out of BindPrinter (OEMPT_*).
using OEMPTOPTS = DWORD;
using POEMPTOPTS = OEMPTOPTS*;

struct IPrintOemPrintTicketProvider : IUnknown {
    // The interface versions the provider supports, in an array of the COM
    // task allocator that the caller frees, and their count.
    virtual HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE hPrinter, INT* ppVersions[], INT* cVersions) = 0;
    // Binds the provider to the printer for one interface version. The
    // namespaces it adds to tickets come back as an array of the task
    // allocator holding BSTRs; the caller frees both.
    virtual HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE hPrinter, INT version, POEMPTOPTS pOptions, INT* cNamespaces,
                                                  BSTR** ppNamespaces) = 0;
    virtual HRESULT STDMETHODCALLTYPE PublishPrintTicketHelperInterface(IUnknown* pHelper) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryDeviceDefaultNamespace(BSTR* pbstrNamespaceUri) = 0;
    // After the core has set the devmode from the ticket.
    virtual HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmode,
                                                                  PDEVMODEW pDevmode, ULONG cbDrvPrivateSize,
                                                                  PVOID pPrivateDevmode) = 0;
    // After the core has written the devmode's settings into the ticket.
    virtual HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG cbDevmode, PDEVMODEW pDevmode,
                                                                  ULONG cbDrvPrivateSize, PVOID pPrivateDevmode,
                                                                  IXMLDOMDocument2* pPrintTicket) = 0;
    // After the core has written the capabilities for the ticket.
    virtual HRESULT STDMETHODCALLTYPE CompletePrintCapabilities(IXMLDOMDocument2* pPrintTicket,
                                                                IXMLDOMDocument2* pCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandIntentOptions(IXMLDOMDocument2* pPrintTicket) = 0;
    // S_PT_NO_CONFLICT, S_PT_CONFLICT_RESOLVED or E_PRINTTICKET_FORMAT.
    virtual HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* pBaseTicket) = 0;

protected:
    ~IPrintOemPrintTicketProvider() = default;
};

// ----- The core driver's user-interface side ---------------------------------
//
// A user-interface plug-in is an in-process server of the class CLSID_OEMUI.
// The core driver's user interface asks it for IPrintOemUI2 (IPrintOemUI for
// an older core), checks its signature (GetInfo), publishes its core helper
// (IPrintCoreHelperPS or IPrintCoreHelperUni) and then its own IPrintCoreUI2
// through PublishDriverInterface, makes devmodes through DevMode and lets the
// plug-in add its pages to the printing-preferences and printer-properties
// sheets (DocumentPropertySheets, DevicePropertySheets: caller functions of
// the common property sheet, win/compstui.h).

inline constexpr IID IID_IPrintOemUI = {0xc6a7a9d0, 0x774c, 0x11d1, {0x94, 0x7f, 0x00, 0xa0, 0xc9, 0x06, 0x40, 0xb8}};
inline constexpr IID IID_IPrintOemUI2 = {0x292515f9, 0xb54b, 0x489b, {0x92, 0x75, 0xba, 0xb5, 0x68, 0x21, 0x39, 0x5e}};

// GetInfo: the publisher information (fonts of the device).
#define OEMGI_GETPUBLISHERINFO 4

struct PUBLISHERINFO {
    DWORD dwMode;
    WORD wMinoutlinePPEM;
    WORD wMaxbitmapPPEM;
};

// CommonUIProp and HideStandardUI modes.
#define OEMCUIP_DOCPROP 1
#define OEMCUIP_PRNPROP 2

// OEMUIPSPARAM dwFlags: the user may not change the document settings
// (DM_NOPERMISSION) or the printer's (DPS_NOPERMISSION); the sheet is the
// user's printing preferences (DM_USER_DEFAULT), not an application's
// document properties.
#define DPS_NOPERMISSION 0x00000001u
#define DM_NOPERMISSION 0x00000020u
#define DM_USER_DEFAULT 0x00000040u

using OEMCUIPCALLBACK = LONG(CALLBACK*)(PCPSUICBPARAM pCallbackParam, struct OEMCUIPPARAM* pOemCUIPParam);

// The core driver's items of its tree-view page and the room for the
// plug-in's items (CommonUIProp). A first call with pOEMOptItems null asks
// for the number of items in cOEMOptItems.
struct OEMCUIPPARAM {
    DWORD cbSize;
    POEMUIOBJ poemuiobj;
    HANDLE hPrinter;
    PWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    PDEVMODEW pPublicDM;
    PVOID pOEMDM;
    DWORD dwFlags;
    POPTITEM pDrvOptItems;
    DWORD cDrvOptItems;
    POPTITEM pOEMOptItems;
    DWORD cOEMOptItems;
    PVOID pOEMUserData;
    OEMCUIPCALLBACK OEMCUIPCallback;
};
using POEMCUIPPARAM = OEMCUIPPARAM*;

// What a plug-in's sheet call carries in PROPSHEETUI_INFO's lParamInit.
struct OEMUIPSPARAM {
    DWORD cbSize;
    POEMUIOBJ poemuiobj;
    HANDLE hPrinter;
    PWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    PDEVMODEW pPublicDM;
    PVOID pOEMDM;
    PVOID pOEMUserData;
    DWORD dwFlags;
    PVOID pOemEntry;
};
using POEMUIPSPARAM = OEMUIPSPARAM*;
static_assert(sizeof(OEMUIPSPARAM) == 88);

// DevQueryPrintEx's record.
struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};
using PDEVQUERYPRINT_INFO = DEVQUERYPRINT_INFO*;

// UpgradePrinter's level-1 record.
struct DRIVER_UPGRADE_INFO_1 {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};
using PDRIVER_UPGRADE_INFO_1 = DRIVER_UPGRADE_INFO_1*;

// QueryJobAttributes' level-4 record: how the job's copies, pages per sheet,
// page order, duplex and scaling are made, by the job (the system) or by the
// driver.
struct ATTRIBUTE_INFO_4 {
    DWORD dwJobNumberOfPagesPerSide;
    DWORD dwDrvNumberOfPagesPerSide;
    DWORD dwNupBorderFlags;
    DWORD dwJobPageOrderFlags;
    DWORD dwDrvPageOrderFlags;
    DWORD dwJobNumberOfCopies;
    DWORD dwDrvNumberOfCopies;
    DWORD dwColorOptimization;
    short dmPrintQuality;
    short dmYResolution;
    DWORD dwDuplexFlags;
    DWORD dwNupDirection;
    DWORD dwBookletFlags;
    DWORD dwScalingPercentX;
    DWORD dwScalingPercentY;
};
using PATTRIBUTE_INFO_4 = ATTRIBUTE_INFO_4*;
static_assert(sizeof(ATTRIBUTE_INFO_4) == 56);

// ATTRIBUTE_INFO_4 dwDuplexFlags: the system sends no blank back page for a
// job that ends on a front side.
#define DONT_SEND_EXTRA_PAGES_FOR_DUPLEX 0x00000002u

// PrinterEvent events and flags.
#define PRINTER_EVENT_CONFIGURATION_CHANGE 0
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#define PRINTER_EVENT_CONFIGURATION_UPDATE 8
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001u

using FLONG = ULONG;

struct IPrintOemUI : IPrintOemCommon {
    virtual HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ poemuiobj, PDEVQUERYPRINT_INFO pDQPInfo,
                                                      PDEVMODEW pPublicDM, PVOID pOEMDM) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName,
                                                         WORD wCapability, PVOID pOutput, PDEVMODEW pPublicDM,
                                                         PVOID pOEMDM, DWORD dwOld, DWORD* dwResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD dwLevel, PBYTE pDriverUpgradeInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags,
                                                   LPARAM lParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                                  LPARAM lParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE hPrinter, POEMUIOBJ poemuiobj, PDEVMODEW pPublicDM,
                                                        PVOID pOEMDM, ULONG ulQueryMode, void* pvProfileData,
                                                        ULONG* pcbProfileData, FLONG* pflProfileData) = 0;
    virtual HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND hWnd, UINT usMsg, WPARAM wParam, LPARAM lParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap, PWSTR pwstrCartridges) = 0;

protected:
    ~IPrintOemUI() = default;
};

struct IPrintOemUI2 : IPrintOemUI {
    virtual HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel,
                                                         LPBYTE lpAttributeInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD dwMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn,
                                                    ULONG cbOut, PVOID pvOut, INT* piResult) = 0;

protected:
    ~IPrintOemUI2() = default;
};
