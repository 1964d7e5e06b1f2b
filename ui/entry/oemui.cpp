/*
 * Answers the core printer driver's calls on the plug-in object: devmode requests, property
 * sheets, capabilities, job attributes and printer events. Calls that need settings share one
 * path: EnsureDeviceModel finds the printer's description through the context, BindDataManager
 * attaches a private devmode and initialises the settings model, and EnsureHandlers wires the
 * handlers into the data manager. The bind fails while description_ is null, so the model must be
 * ensured first. PublishDriverInterface sets postScript_, which later steers capabilities, job
 * attributes, document events and printer set-up.
 */
#include "entry/oemui.h"

#include <atomic>
#include <cstring>
#include <string>

#include "csthandler.h"
#include "currentuserregaccess.h"
#include "devcaps/devcapshandler.h"
#include "base/guardedcall.h"
#include "docevent/docevent.h"
#include "dxd/dxdsingleton.h"
#include "base/processobjects.h"
#include "entry/propsheet.h"
#include "layout/layouthandler.h"
#include "entry/uidllentry.h"
#include "resources/resourcedllname.h"
#include "routines/customization.h"
#include "spooler/infobuffers.h"
#include "spooler/printercontext.h"
#include "spooler/printerdata.h"
#include "spooler/printerid.h"
#include "spooler/userregistrypath.h"
#include "support/debuglog.h"
#include "support/oshelpers.h"
#include "win/devcaps.h"
#include "win/docevent.h"
#include "win/scoped.h"
#include "win/spooler.h"
#include "win/threads.h"

namespace Kvpf {
namespace {

// The capabilities refreshed when a printer is initialised.
constexpr WORD kInitialCapabilities[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE,
                                         DC_DUPLEX, DC_STAPLE, DC_ENUMRESOLUTIONS};

constexpr const char16_t* kDriverData = u"";

// Writes the public devmode (or the field mask) as the debug log's mask asks.
void WriteDevmodeToLog(std::ostream& log, const DEVMODEW* devmode)
{
    // The two bits are tested separately, so one call can write both dumps, one or none. A null
    // devmode is written as text instead of being dereferenced.
    const std::int32_t mask = CLog::Mask();
    if (mask & kLogPublicDevmode) {
        if (devmode != nullptr)
            DumpPublicDevmode(log, devmode);
        else
            log << "lpDevmode = NULL";
        log << "\n" << std::flush;
    }
    if (mask & kLogDmFields) {
        if (devmode != nullptr)
            DumpDmFields(log, devmode);
        else
            log << "lpDevmode = NULL";
        log << "\n" << std::flush;
    }
}

// The model's settings for a log dump; a feature whose description
// protects it ("*Security:" "Encrypt") is never written as it is.
LogOptionReader ProtectedReader(CDeviceDescription_PlugIn* description, const LogOptionReader& read)
{
    // The closure keeps its own copy of read but only the raw description pointer, so the
    // description has to outlive the reader.
    return [description, read](const char* feature, std::string& option) {
        if (!read(feature, option)) return false;
        if (description != nullptr && IsProtectedFeature(*description, feature)) option = "****";
        return true;
    };
}

// The core driver this process's plug-in serves: 2 until a helper is
// published, then 1 (PostScript) or 0 (Unidrv) after the latest one.
std::atomic<std::int32_t>& ProcessCoreDriverKind()
{
    // As a function-local static the value is initialised on first use, whichever caller comes
    // first. It is atomic because one object may store it while a class factory on another thread
    // reads it.
    static std::atomic<std::int32_t> kind{kCoreDriverKindUnknown};
    return kind;
}

}  // namespace

std::int32_t CoreDriverKind() { return ProcessCoreDriverKind().load(); }

IOemUI::IOemUI()
{
    // Paired with the decrement in the destructor. references_ starts at 1, so whoever creates the
    // object owns the first reference and has to release it.
    IncrementLiveObjects();
}

IOemUI::~IOemUI()
{
    // The sheets go first: they were built with a pointer to dataMgr_, which in turn points at the
    // handlers reset below.
    documentSheet_.reset();
    deviceSheet_.reset();
    if (coreHelper_ != nullptr) coreHelper_->Release();
    if (coreUI_ != nullptr) coreUI_->Release();
    devmodeHandler_.reset();
    layoutHandler_.reset();
    cstHandler_.reset();
    resourceHandler_.reset();
    devCapsHandler_.reset();
    // dataMgr_ is a member and is destroyed only after this body, so its pointers to the handlers
    // just freed are cleared here. devCapsPrinter_ also closes after the body, when its dispatcher
    // is already gone.
    dataMgr_.SetLayoutHandler(nullptr);
    dataMgr_.SetCstHandler(nullptr);
    dataMgr_.SetResourceHandler(nullptr);
    DecrementLiveObjects();
}

HRESULT IOemUI::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    // One pointer serves all three ids, because IPrintOemUI2 extends IPrintOemUI, which extends
    // IUnknown.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintOemUI) || IsEqualIID(riid, IID_IPrintOemUI2)) {
        AddRef();
        *ppv = static_cast<IPrintOemUI2*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG IOemUI::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG IOemUI::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// The needed size is stored before the buffer is checked, which allows the usual two-step call: a
// null buffer yields 4 in pcbNeeded with ERROR_INSUFFICIENT_BUFFER, and a second call with 4 bytes
// gets the value. A null pcbNeeded or an unlisted mode is refused before anything is written.
HRESULT IOemUI::GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded)
{
    return GuardedCall<HRESULT>("IOemUI::GetInfo", E_FAIL, [&]() -> HRESULT {
        if (pcbNeeded == nullptr ||
            (dwMode != OEMGI_GETSIGNATURE && dwMode != OEMGI_GETVERSION && dwMode != OEMGI_GETPUBLISHERINFO &&
             dwMode != OEMGI_GETREQUESTEDHELPERINTERFACES)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        *pcbNeeded = sizeof(DWORD);
        if (pBuffer == nullptr || cbSize < sizeof(DWORD)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return E_FAIL;
        }
        DWORD value = 0;
        switch (dwMode) {
        case OEMGI_GETSIGNATURE: value = kOemDevmodeSignature; break;
        case OEMGI_GETVERSION: value = CDevmodeHandler::GetDriverVersion(); break;
        case OEMGI_GETREQUESTEDHELPERINTERFACES: value = OEMPUBLISH_IPRINTCOREHELPER; break;
        default:
            // The plug-in has no publisher information.
            *pcbNeeded = 0;
            SetLastError(ERROR_NOT_SUPPORTED);
            return E_FAIL;
        }
        // Copying bytes puts no alignment demand on the caller's buffer.
        std::memcpy(pBuffer, &value, sizeof value);
        return S_OK;
    });
}

// DevMode and the initialise event call this before they touch devmodeHandler_. Making the handler
// again destroys the old one, so no pointer to a handler may be kept across calls.
bool IOemUI::EnsureDevmodeHandler(HANDLE printer)
{
    // The handler answers under this printer's core; one made before the
    // core published its helper is made again under the published one.
    CPrinterContext& context = EnsureContext(printer);
    const std::int32_t kind = deviceModelMgr_.GetCoreDriverKind();
    if (!devmodeHandler_ || devmodeHandler_->GetCoreDriverKind() != kind)
        devmodeHandler_ = std::make_unique<CDevmodeHandler>(context, printer, 2);
    return devmodeHandler_ != nullptr;
}

HRESULT IOemUI::DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam)
{
    return GuardedCall<HRESULT>("IOemUI::DevMode", E_FAIL, [&]() -> HRESULT {
        if (pOemDMParam == nullptr) return E_POINTER;
        // Taken before the handler is checked or made and held until the request is answered, so
        // no other DevMode call can replace the handler in the middle of this one.
        CriticalSectionGuard guard(DevmodeLock());
        // Without a handler no request can be answered: that is a failure, not
        // a request done.
        if (!EnsureDevmodeHandler(pOemDMParam->hPrinter)) return E_FAIL;
        switch (dwMode) {
        case OEMDM_SIZE:
            pOemDMParam->cbBufSize = devmodeHandler_->GetOemDevmodeSize();
            return S_OK;
        case OEMDM_DEFAULT: {
            // The handler first tries to supply the default by itself. Any result other than S_OK
            // leads to the slower way: the printer's settings are loaded into the model, with no
            // private devmode bound, and the default is built from them.
            if (devmodeHandler_->PrepareDefaultDevmode(pOemDMParam, true) == S_OK) return S_OK;
            EnsureDeviceModel(pOemDMParam->hPrinter);
            deviceModelMgr_.SetPrinterHandle(pOemDMParam->hPrinter);
            BindDataManager(nullptr);
            deviceModelMgr_.LoadSettings(pOemDMParam->hPrinter, 0, false, false);
            return devmodeHandler_->BuildDefaultDevmode(pOemDMParam, &deviceModelMgr_);
        }
        case OEMDM_CONVERT:
            // The handler logs the input under the log's convert bit.
            return devmodeHandler_->ConvertDevmode(pOemDMParam);
        case OEMDM_MERGE: {
            // The handler logs the output under the log's merge bit.
            const HRESULT hr = devmodeHandler_->MergeDevmode(pOemDMParam);
            // Only S_OK goes on to the public devmode step. Another success code, such as S_FALSE,
            // is returned at once, just like an error.
            if (hr != S_OK) return hr;
            // Both kinds of helper are passed on as their common base interface. The Unidrv one is
            // asked for only when there is no PostScript one.
            auto* helper = static_cast<IPrintCoreHelper*>(deviceModelMgr_.GetCoreHelperPS());
            if (helper == nullptr) helper = deviceModelMgr_.GetCoreHelperUni();
            devmodeHandler_->ConvertPublicDevmode(pOemDMParam->pPublicDMOut,
                                                  static_cast<OemPrivateDevmode*>(pOemDMParam->pOEMDMOut), helper);
            // dmPaperSize has a meaning only when dmFields carries DM_PAPERSIZE, so the masked bit
            // goes along with it: nonzero for a size that is set, 0 otherwise.
            if (pOemDMParam->pPublicDMOut != nullptr)
                deviceModelMgr_.SetDevmodePaperSize(pOemDMParam->pPublicDMOut->dmPaperSize,
                                                    pOemDMParam->pPublicDMOut->dmFields & DM_PAPERSIZE);
            return hr;
        }
        default:
            // An unlisted mode counts as done, although the handler has been ensured by then.
            return S_OK;
        }
    });
}

HRESULT IOemUI::PublishDriverInterface(IUnknown* pIUnknown)
{
    return GuardedCall<HRESULT>("IOemUI::PublishDriverInterface", E_FAIL, [&]() -> HRESULT {
        if (pIUnknown == nullptr) return E_FAIL;
        // One call stores at most one interface, and the order matters: the PostScript helper is
        // asked for first, then the Unidrv one, then the core UI. Once a helper is held, later
        // calls go straight to the core UI; once that is held too, they answer E_FAIL.
        if (coreHelper_ == nullptr) {
            IPrintCoreHelperPS* helperPS = nullptr;
            if (SUCCEEDED(pIUnknown->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&helperPS))) &&
                helperPS != nullptr) {
                // The reference gained from QueryInterface is kept until the destructor releases
                // it. The kind of core is recorded for the whole process, in the settings model
                // and in postScript_, and these are set together.
                coreHelper_ = helperPS;
                ProcessCoreDriverKind() = kCoreDriverKindPostScript;
                deviceModelMgr_.SetCoreHelperPS(helperPS);
                postScript_ = true;
                return S_OK;
            }
            IPrintCoreHelperUni* helperUni = nullptr;
            if (SUCCEEDED(pIUnknown->QueryInterface(IID_IPrintCoreHelperUni, reinterpret_cast<void**>(&helperUni))) &&
                helperUni != nullptr) {
                coreHelper_ = helperUni;
            ProcessCoreDriverKind() = kCoreDriverKindUnidrv;
                deviceModelMgr_.SetCoreHelperUni(helperUni);
                postScript_ = false;
                return S_OK;
            }
        }
        if (coreUI_ != nullptr) return E_FAIL;
        IPrintCoreUI2* coreUI = nullptr;
        if (FAILED(pIUnknown->QueryInterface(IID_IPrintCoreUI2, reinterpret_cast<void**>(&coreUI))) ||
            coreUI == nullptr)
            return E_FAIL;
        coreUI_ = coreUI;
        return S_OK;
    });
}

// A null item array marks the call that asks for the number of items, and it gets 0. When an array
// is given, the caller's count is left as it is.
HRESULT IOemUI::CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam)
{
    return GuardedCall<HRESULT>("IOemUI::CommonUIProp", E_FAIL, [&]() -> HRESULT {
        if (dwMode != OEMCUIP_DOCPROP && dwMode != OEMCUIP_PRNPROP) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        if (pOemCUIPParam == nullptr) return E_POINTER;
        // The plug-in adds no items to the core driver's tree.
        if (pOemCUIPParam->pOEMOptItems == nullptr) pOemCUIPParam->cOEMOptItems = 0;
        return S_OK;
    });
}

HRESULT IOemUI::DispatchSheet(PPROPSHEETUI_INFO info, LPARAM lParam, bool document)
{
    if (info == nullptr) return E_POINTER;
    // Each kind of sheet is made by its first call: printer properties
    // opened after printing preferences get the device sheet, not the
    // document sheet's pages.
    std::unique_ptr<CPropSheet>& sheet = document ? documentSheet_ : deviceSheet_;
    // A failed bind leaves the slot empty, so this call reports S_OK without dispatching and the
    // next one tries again. After a successful bind the sheet is kept and later calls go straight
    // to it.
    if (!sheet) sheet = BindSheet(info, document);
    if (!sheet) return S_OK;
    return sheet->DispatchPropSheet(info, lParam);
}

std::unique_ptr<CPropSheet> IOemUI::BindSheet(PPROPSHEETUI_INFO info, bool document)
{
    auto* param = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
    if (param == nullptr) return nullptr;
    // The description has to be in place before BindDataManager runs. The public devmode is handed
    // over for the document sheet only, and the core UI, if one was published, for the device
    // sheet only.
    EnsureDeviceModel(param->hPrinter);
    if (document) {
        deviceModelMgr_.SetPublicDevmode(param->pPublicDM);
    } else if (coreUI_ != nullptr) {
        dataMgr_.SetCoreUI(coreUI_, param->poemuiobj);
    }
    deviceModelMgr_.SetPrinterHandle(param->hPrinter);
    if (BindDataManager(static_cast<OemPrivateDevmode*>(param->pOEMDM)) != S_OK) return nullptr;
    // Runs after the bind, whose success shows that description_ is set, and before the sheet is
    // made, so that the sheet receives a data manager with its handlers already wired.
    EnsureHandlers();
    if (document)
        return std::make_unique<CDocumentPropSheet>(info->hComPropSheet, param, info->pfnComPropSheet, 1, &dataMgr_);
    return std::make_unique<CDevicePropSheet>(info->hComPropSheet, param, info->pfnComPropSheet, 2, &dataMgr_);
}

HRESULT IOemUI::DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam)
{
    return GuardedCall<HRESULT>("IOemUI::DocumentPropertySheets", E_FAIL, [&]() -> HRESULT {
        if (pPSUIInfo == nullptr) return E_POINTER;
        // The two dumps surround the dispatch, so comparing them shows what the call changed. This
        // bit is read once and covers both, while the bit for private settings is tested again at
        // each dump.
        const bool logging = (CLog::Mask() & kLogPropertySheets) != 0;
        auto* param = reinterpret_cast<OEMUIPSPARAM*>(pPSUIInfo->lParamInit);
        const auto log = [&](const char* title) {
            if (!logging) return;
            CLog out;
            out << title << "\n" << std::flush;
            WriteDevmodeToLog(out, param != nullptr ? param->pPublicDM : nullptr);
            if (CLog::Mask() & kLogPrivateSettings) {
                const LogOptionReader read = [this](const char* feature, std::string& option) {
                    // Other success codes also count as no value, so the reader then reports the
                    // feature as unreadable.
                    return deviceModelMgr_.GetOptionA(feature, option) == S_OK;
                };
                DumpPrivateDevmode(out, ProtectedReader(description_, read), postScript_);
            }
        };
        log("<IOemUI::DocumentPropertySheets> in");
        const HRESULT hr = DispatchSheet(pPSUIInfo, lParam, true);
        log("<IOemUI::DocumentPropertySheets> out");
        return hr;
    });
}

HRESULT IOemUI::DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam)
{
    // The null check is left to DispatchSheet, which makes it before using info.
    // DocumentPropertySheets checks earlier because it reads lParamInit for its log.
    return GuardedCall<HRESULT>("IOemUI::DevicePropertySheets", E_FAIL, [&]() -> HRESULT {
        return DispatchSheet(pPSUIInfo, lParam, false);
    });
}

HRESULT IOemUI::DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::DeviceCapabilities(POEMUIOBJ, HANDLE hPrinter, PWSTR pDeviceName, WORD wCapability, PVOID pOutput,
                                   PDEVMODEW pPublicDM, PVOID pOEMDM, DWORD dwOld, DWORD* dwResult)
{
    // The fallback is E_NOTIMPL and not E_FAIL, so a failure by exception looks to the caller like
    // a capability the plug-in does not handle.
    return GuardedCall<HRESULT>("IOemUI::DeviceCapabilities", E_NOTIMPL, [&]() -> HRESULT {
        if (!IsHandledDeviceCapability(wCapability, postScript_)) return E_NOTIMPL;
        return GetDeviceCapability(hPrinter, pDeviceName, wCapability, pOutput, pPublicDM, pOEMDM, dwOld, dwResult);
    });
}

bool IOemUI::EnsureDevCapsHandler(HANDLE printer, const WCHAR* printerName)
{
    // Made once: later calls keep this dispatcher and its handle, whatever printer or name they
    // pass.
    if (devCapsHandler_) return true;
    std::u16string name = printerName != nullptr ? printerName : u"";
    // The handle is asked for the printer's name only when the caller gave none. If that yields
    // nothing either, the name stays empty and the method returns false without trying to open a
    // printer.
    if (name.empty() && printer != nullptr) {
        CPrinterInfoBuffer info(printer, 4);
        if (info.LoadPrinterInfo()) {
            const auto* level4 = reinterpret_cast<const PRINTER_INFO_4W*>(info.Get());
            if (level4->pPrinterName != nullptr) name = level4->pPrinterName;
        }
    }
    HANDLE opened = nullptr;
    if (name.empty() || !OpenPrinterW(name.data(), &opened, nullptr)) return false;
    // The member takes the handle before the dispatcher is made, so the handle has an owner even
    // if the next line throws.
    devCapsPrinter_.reset(opened);
    devCapsHandler_ = std::make_unique<CDevCaps_Handler>(&deviceModelMgr_, postScript_, opened, true);
    return true;
}

HRESULT IOemUI::GetDeviceCapability(HANDLE printer, const WCHAR* printerName, WORD capability, PVOID output,
                                    PDEVMODEW publicDevmode, PVOID privateDevmode, DWORD oldResult, DWORD* result)
{
    if (result == nullptr || !EnsureDevCapsHandler(printer, printerName)) return E_NOTIMPL;
    CDevCaps* caps = devCapsHandler_->FindOrCreateCap(capability);
    if (caps == nullptr) return E_NOTIMPL;
    const HRESULT code = caps->GetResultCode();
    // The first attempt passes false and runs before any devmode is bound or any settings are
    // loaded. Only if it gives no answer is the model prepared and the question put again with
    // true. Either attempt, when it succeeds, returns the code read above.
    if (devCapsHandler_->DeviceCapabilities(false, capability, output, oldResult, result)) return code;
    // Without a handle the call relies on a description found earlier. If there is none, the bind
    // below fails and the answer is E_NOTIMPL.
    if (printer != nullptr) {
        EnsureDeviceModel(printer);
        deviceModelMgr_.SetPrinterHandle(printer);
    }
    if (publicDevmode != nullptr) deviceModelMgr_.SetPublicDevmode(publicDevmode);
    if (BindDataManager(static_cast<OemPrivateDevmode*>(privateDevmode)) != S_OK) return E_NOTIMPL;
    deviceModelMgr_.LoadSettings(printer, 0, false, false);
    return devCapsHandler_->DeviceCapabilities(true, capability, output, oldResult, result) ? code : E_NOTIMPL;
}

// The answer is E_NOTIMPL on every path, also after the upgrade work has been done, so the caller
// cannot tell from it whether anything happened. Only pPrinterName is read from the upgrade data,
// and the level is ignored.
HRESULT IOemUI::UpgradePrinter(DWORD, PBYTE pDriverUpgradeInfo)
{
    return GuardedCall<HRESULT>("IOemUI::UpgradePrinter", E_NOTIMPL, [&]() -> HRESULT {
        const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo);
        if (deviceModelMgr_.GetContextKind() == kInvokedUnknown || info == nullptr || info->pPrinterName == nullptr)
            return E_NOTIMPL;
        // Full access is requested because the steps below write and delete printer data, which a
        // handle opened with default rights may not allow.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE opened = nullptr;
        if (!OpenPrinterW(info->pPrinterName, &opened, &defaults)) return E_NOTIMPL;
        win::ScopedPrinter printer(opened);
        deviceModelMgr_.LoadSettings(printer.get(), 8, false, false);
        deviceModelMgr_.SaveSettings(printer.get(), 8);
        DeletePrinterDataW(printer.get(), u"DeviceFontTable");
        RunPrinterInitialization(printer.get());
        return E_NOTIMPL;
    });
}

HRESULT IOemUI::PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD, LPARAM)
{
    return GuardedCall<HRESULT>("IOemUI::PrinterEvent", E_FAIL, [&]() -> HRESULT {
        switch (iDriverEvent) {
        case PRINTER_EVENT_DELETE_CONNECTION:
        // A printer that cannot be opened is still answered with S_OK, so clean-up that is not
        // possible does not fail the event.
        case PRINTER_EVENT_DELETE: {
            HANDLE opened = nullptr;
            if (OpenPrinterW(pPrinterName, &opened, nullptr)) {
                win::ScopedPrinter printer(opened);
                CCurrentUserRegAccess::DeletePrinterSettings(printer.get());
            }
            return S_OK;
        }
        case PRINTER_EVENT_INITIALIZE: {
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
            HANDLE opened = nullptr;
            if (!OpenPrinterW(pPrinterName, &opened, &defaults)) return S_OK;
            win::ScopedPrinter printer(opened);
            std::u16string printerId;
            // The stored path is the user registry path, a backslash and the printer id, so
            // nothing is written when no id can be had.
            if (EnsurePrinterId(printer.get(), &printerId))
                SetPrinterDataString(printer.get(), kDriverData, u"UserEntrySubPath",
                                     GetUserRegistryPath(printer.get()) + u"\\" + printerId);
            if (!EnsureDevmodeHandler(printer.get())) return S_OK;
            // The store is updated before it is read, so the devmode bound to the model below is
            // the refreshed one.
            devmodeHandler_->UpdateDefaultDevmodeStore();
            const OemPrivateDevmode* stored = devmodeHandler_->ReadDefaultDevmodeFromPrinterData();
            EnsureDeviceModel(printer.get());
            deviceModelMgr_.SetPrinterHandle(printer.get());
            BindDataManager(const_cast<OemPrivateDevmode*>(stored));
            // Load and save are given the same second argument, 7 here and 8 in UpgradePrinter, so
            // a change to one call belongs in the other as well.
            deviceModelMgr_.LoadSettings(printer.get(), 7, false, false);
            deviceModelMgr_.SaveSettings(printer.get(), 7);
            // The substitution table works through dataMgr_, so the handlers are wired into it
            // first. Under the PostScript core this step is skipped.
            if (!postScript_) {
                EnsureHandlers();
                if (auto table = CFontSubstitute::Create(&dataMgr_, printer.get())) table->LoadDefaults();
            }
            // The model is passed only when a description was found; otherwise the customisation
            // works from the printer handle alone. The flag is set before IsCustomizedDriver is
            // asked.
            CDriverCustomizeInfo customize(description_ != nullptr ? &deviceModelMgr_ : nullptr, printer.get());
            customize.SetCustomizedDriverFlag();
            if (postScript_ && customize.IsCustomizedDriver())
                devmodeHandler_->ApplyCustomizedDefaults(&deviceModelMgr_);
            std::u16string library;
            if (description_ != nullptr && GetResourceDllName(description_, "String", library)) {
                // Only the part after the last comma is stored: "a,b.dll" gives "b.dll", and a
                // name without a comma is stored whole.
                const std::size_t comma = library.rfind(u',');
                SetPrinterDataString(printer.get(), kDriverData, u"ResourseStringdll",
                                     comma == std::u16string::npos ? library : library.substr(comma + 1));
            }
            // Comes after the save above, because it loads the settings again with a different
            // argument.
            RunPrinterInitialization(printer.get());
            return S_OK;
        }
        default:
            return E_NOTIMPL;
        }
    });
}

HRESULT IOemUI::DriverEvent(DWORD, DWORD, LPBYTE, LPARAM)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, void*, ULONG*, FLONG*)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::UpdateExternalFonts(HANDLE, HANDLE, PWSTR)
{
    return E_NOTIMPL;
}

HRESULT IOemUI::QueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel, LPBYTE lpAttributeInfo)
{
    return GuardedCall<HRESULT>("IOemUI::QueryJobAttributes", E_FAIL, [&]() -> HRESULT {
        auto* attributes = reinterpret_cast<ATTRIBUTE_INFO_4*>(lpAttributeInfo);
        HRESULT hr = E_NOTIMPL;
        if (dwLevel == 4) {
            if (attributes != nullptr) {
                attributes->dwDuplexFlags |= DONT_SEND_EXTRA_PAGES_FOR_DUPLEX;
                hr = S_OK;
            }
            // Under a core other than PostScript, level 4 ends here: S_OK if the flag was set,
            // E_NOTIMPL for a null buffer. Other levels, and PostScript at any level, go on, and
            // the collate query then decides the result.
            if (!postScript_) return hr;
        }
        EnsureDeviceModel(hPrinter);
        deviceModelMgr_.SetPrinterHandle(hPrinter);
        deviceModelMgr_.SetPublicDevmode(pDevmode);
        BindDataManager(nullptr);
        EnsureHandlers();
        // Settings already loaded into the data manager are kept, so repeated queries do not read
        // them from the printer again.
        if (!dataMgr_.IsLoadedFromSettings()) dataMgr_.LoadSettings(hPrinter, 4, true, false);
        // The buffer has the ATTRIBUTE_INFO_4 layout only at level 4, so other levels pass null
        // and nothing is written to it.
        return GetCollateAbility(dwLevel == 4 ? attributes : nullptr);
    });
}

// The copy count becomes 1 only when collating is on and both disks are known to be absent. With
// Collate "On", HardDisk "False" and RamDisk "False" it is set to 1; with HardDisk "True", or with
// either disk option unreadable, the caller's count stays. S_OK means that Collate could be read,
// not that anything was changed.
HRESULT IOemUI::GetCollateAbility(ATTRIBUTE_INFO_4* attributes)
{
    std::string collate;
    if (deviceModelMgr_.GetOptionA("Collate", collate) != S_OK) return E_NOTIMPL;
    if (collate != "Off") {
        std::string hardDisk, ramDisk;
        if (deviceModelMgr_.GetOptionA("HardDisk", hardDisk) == S_OK &&
            deviceModelMgr_.GetOptionA("RamDisk", ramDisk) == S_OK && hardDisk == "False" && ramDisk == "False" &&
            attributes != nullptr)
            attributes->dwDrvNumberOfCopies = 1;
    }
    return S_OK;
}

HRESULT IOemUI::HideStandardUI(DWORD)
{
    return S_OK;
}

HRESULT IOemUI::DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut,
                              INT* piResult)
{
    // An event whose handling throws fails the event, not the printing
    // application.
    if (piResult != nullptr) *piResult = DOCUMENTEVENT_FAILURE;
    return GuardedCall<HRESULT>("IOemUI::DocumentEvent", E_FAIL, [&]() -> HRESULT {
        // Without piResult there is nowhere to put the answer, so the event is not dispatched and
        // the call still returns S_OK.
        if (piResult != nullptr)
            *piResult = DispatchDocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut, coreHelper_,
                                              postScript_ ? kDocEventPostScript : kDocEventOtherCore);
        return S_OK;
    });
}

CPrinterContext& IOemUI::EnsureContext(HANDLE printer)
{
    // The first printer handle decides the context; later calls get the same one, whatever handle
    // they pass.
    if (!context_) {
        context_ = CPrinterContext::Bind(printer);
        deviceModelMgr_.SetPrinterContext(context_.get());
    }
    return *context_;
}

void IOemUI::EnsureDeviceModel(HANDLE printer)
{
    if (description_ != nullptr) return;
    CPrinterContext& context = EnsureContext(printer);
    // Leaves description_ null, so the next call looks again. Callers get no result from here and
    // learn of the failure from BindDataManager.
    if (context.Description() == nullptr) return;
    description_ = context.Description();
    deviceModelMgr_.SetPasswordKey(context.GetPasswordKey());
}

HRESULT IOemUI::BindDataManager(OemPrivateDevmode* privateDevmode)
{
    if (description_ == nullptr) return E_FAIL;
    // The devmode is set before Initialize so that the model starts from it. Null means that the
    // caller has no private devmode to offer.
    deviceModelMgr_.SetOemDevmode(privateDevmode);
    return deviceModelMgr_.Initialize(1);
}

void IOemUI::EnsureHandlers()
{
    if (!layoutHandler_) {
        // The handler is initialised through a local and stored afterwards, so an exception in
        // Initialize leaves the member empty and the next call starts afresh.
        auto layout = std::make_unique<CLayoutHandler>();
        layout->Initialize(description_, &deviceModelMgr_);
        layoutHandler_ = std::move(layout);
    }
    if (!cstHandler_) cstHandler_ = CCstHandler::Create(description_, &deviceModelMgr_);
    // This handler needs the description's directory, so it waits for a call made when a
    // description is known.
    if (!resourceHandler_ && description_ != nullptr)
        resourceHandler_ = std::make_unique<CResourceHandler>(description_->GetDirectory());
    // Set again on every call, so a handler that an earlier call could not make reaches the data
    // manager once it exists.
    dataMgr_.SetDeviceModelMgr(&deviceModelMgr_);
    dataMgr_.SetLayoutHandler(layoutHandler_.get());
    dataMgr_.SetCstHandler(cstHandler_.get());
    dataMgr_.SetResourceHandler(resourceHandler_.get());
}

void IOemUI::RunPrinterInitialization(HANDLE printer)
{
    deviceModelMgr_.LoadSettings(printer, 0, false, false);
    // A dispatcher that already exists is refreshed in place, so that later capability queries on
    // this object do not answer from old values.
    if (devCapsHandler_) {
        devCapsHandler_->Invalidate(kInitialCapabilities, std::size(kInitialCapabilities), 1, false);
        return;
    }
    // The set-up handle is closed right after the refresh: a dispatcher made
    // on it goes with it, and a later query makes one on a handle of its own.
    CDevCaps_HandlerForDevice refresh(&deviceModelMgr_, postScript_, printer);
    refresh.Invalidate(kInitialCapabilities, std::size(kInitialCapabilities), 1, false);
}

}  // namespace Kvpf
