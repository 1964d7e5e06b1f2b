// What a core printer driver asks of its plug-ins: the devmode requests (the
// size of the plug-in's private block, its default, the conversion of a block
// of another version and the merge of a block into a new devmode), the
// rendering side of the core PostScript driver and the print-ticket side of
// a user-interface plug-in (below).
#pragma once

#include "win/com.h"
#include "win/devmode.h"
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
