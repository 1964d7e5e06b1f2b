#include "entry/propsheet.h"

#include <cstdint>
#include <list>
#include <string>

#include "devicemodelmgr.h"
#include "devcaps/devcapshandler.h"
#include "display/dspcreator.h"
#include "display/dsptab.h"
#include "glbinfo.h"
#include "base/docpropertyfile.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "modifydevmode.h"
#include "privatedevmode.h"
#include "settingsrules.h"
#include "support/convert.h"
#include "cstrecords.h"
#include "support/oshelpers.h"
#include "win/devcaps.h"
#include "win/files.h"
#include "win/printoem.h"
#include "win/scoped.h"
#include "win/threads.h"

namespace Kvpf {
namespace {

constexpr const char16_t* kReferenceCounter = u"ReferenceCounter";
// The mutex every process of the machine takes around the count.
constexpr const char16_t* kReferenceCounterMutex = u"Global\\KvpfPrinterBidiReferenceCounter";
constexpr DWORD kMutexWaitMilliseconds = 10000;

constexpr WORD kRefreshedCapabilities[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE};

}  // namespace

void ChangeBidiReferenceCount(CBidiRecord& record, int delta)
{
    win::ScopedKernelHandle mutex(CreateMutexW(nullptr, FALSE, kReferenceCounterMutex));
    const DWORD waited = mutex ? WaitForSingleObject(mutex.get(), kMutexWaitMilliseconds) : WAIT_FAILED;
    const bool owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    DWORD count = 0;
    const bool read = record.ReadDword(kReferenceCounter, count);
    if (delta > 0)
        record.WriteDword(kReferenceCounter, count + 1);
    else if (read && count > 0)
        record.WriteDword(kReferenceCounter, count - 1);
    if (owned) ReleaseMutex(mutex.get());
}

CPropSheet::CPropSheet(HANDLE sheet, OEMUIPSPARAM* parameters, PFNCOMPROPSHEET callback, std::int32_t mode,
                       IDataMgr* data)
    : uiInfo_(sheet, parameters, callback, mode), data_(data)
{
}

CPropSheet::~CPropSheet() = default;

LONG CPropSheet::DispatchPropSheet(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    if (info == nullptr || info->Version != PROPSHEETUI_INFO_VERSION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG result = 0;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: result = OnInit(); break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        static WCHAR title[] = u"OEM UI Page";
        if (header != nullptr) header->pTitle = title;
        break;
    }
    case PROPSHEETUI_REASON_DESTROY: result = OnDestroy(); break;
    case PROPSHEETUI_REASON_SET_RESULT: result = OnSetResult(info, reinterpret_cast<PSETRESULT_INFO>(lParam)); break;
    default: break;
    }
    info->Result = static_cast<ULONG_PTR>(result);
    return result;
}

LONG CPropSheet::OnInit()
{
    return CreateTabs();
}

LONG CPropSheet::CreateTabs()
{
    const std::string layout = uiInfo_.GetMode() == kModeDocumentProperties ? "DOCPROP" : "DEVPROP";
    std::list<std::string> names;
    if (!data_->EnumTabs(layout, names)) return 0;
    CDspCreator creator;
    for (const std::string& name : names) {
        CDspBase* tab = creator.CreateTab(&uiInfo_, data_, static_cast<BYTE>(uiInfo_.GetPermission()), name);
        if (tab == nullptr) continue;
        tab->CreatePage();
        tabs_.push_back(tab);
    }
    return 0;
}

LONG CPropSheet::OnSetResult(PPROPSHEETUI_INFO info, PSETRESULT_INFO setResult)
{
    if (setResult == nullptr) return 0;
    info->Result = static_cast<ULONG_PTR>(setResult->Result);
    // Only an OK stores the sheet's settings: a cancelled sheet leaves them
    // as they were.
    if (setResult->Result != CPSUI_OK) return 0;
    HANDLE printer = uiInfo_.GetParameters() != nullptr ? uiInfo_.GetParameters()->hPrinter : data_->GetPrinterHandle();
    const std::int32_t context = uiInfo_.GetInvocationContext(uiInfo_.GetWindow());
    if (context == kInvokedApplication) {
        std::string current;
        data_->GetOptionA("DocPropFileName", current);
        const std::u16string existing = Utf8ToWide(current);
        if (current.empty() || GetFileAttributesW(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
            CDocPropFile files(printer);
            std::u16string path;
            files.CreateTempFileName(path, uiInfo_.GetWindow());
            data_->SetOptionA("DocPropFileName", WideToUtf8(path));
        }
    }
    if (context == kInvokedPrintingPreferences) data_->SetOptionA("PrinterPreference", "True");

    // The tray kept is the tray the finishing settings choose.
    if (!ApplySettingsRules(*data_, kRuleOutputBin)) return E_FAIL;
    // The public devmode the sheet hands back agrees with the settings: its
    // paper (a custom size's width and length too), collation and, under
    // the Unidrv core, TrueType choice, paper source, colour and scale.
    if (auto* model = dynamic_cast<CDeviceModelMgr*>(data_->GetDeviceModelMgr()))
        CModifyDevmode(model).ApplyToDevmode();
    const std::uint64_t settingsBefore = PrinterSettingsState(printer);
    data_->SaveSettings(printer, static_cast<DWORD>(context));
    // The security-marking settings go where they were read from.
    if (IDeviceModelMgr* model = data_->GetDeviceModelMgr())
        if (CGlbInfo* glb = model->GetGlbInfo()) glb->Save(printer, static_cast<DWORD>(context));

    const bool postScript = data_->GetDeviceModelMgr()->GetCoreDriverKind() == kCorePostScript;
    std::unique_ptr<CDevCaps_Handler> handler;
    int store = kCapsStorePrinter;
    if (context == kInvokedPrinterProperties && uiInfo_.GetPermission() != 0) {
        // An installed option changed at this OK: that is news for every
        // answer, as a retrieval from the device is, and the printer's
        // copies are computed anew from what is installed now.
        if (PrinterSettingsState(printer) != settingsBefore)
            for (const char* flag : kCapsChangedFlags) data_->GetDeviceModelMgr()->SetOptionA(flag, "On");
        if (IsDevCapsRefreshNeeded(printer, data_->GetDeviceModelMgr()))
            handler = std::make_unique<CDevCaps_HandlerForDevice>(data_->GetDeviceModelMgr(), postScript, printer);
    } else if (context == kInvokedPrintingDefaults) {
        handler = std::make_unique<CDevCaps_Handler>(data_->GetDeviceModelMgr(), postScript, printer, false);
    } else if (context == kInvokedPrintingPreferences) {
        handler = std::make_unique<CDevCaps_Handler>(data_->GetDeviceModelMgr(), postScript, printer, true);
        store = kCapsStoreUser;
    }
    if (handler) handler->Invalidate(kRefreshedCapabilities, std::size(kRefreshedCapabilities), store, true);
    return 0;
}

LONG CPropSheet::OnDestroy()
{
    for (CDspBase* tab : tabs_) delete tab;
    tabs_.clear();
    return 0;
}

CDocumentPropSheet::~CDocumentPropSheet()
{
    ReleaseBidiReference();
}

void CDocumentPropSheet::ReleaseBidiReference()
{
    if (!bidi_) return;
    ChangeBidiReferenceCount(*bidi_, -1);
    bidi_.reset();
}

LONG CDocumentPropSheet::OnInit()
{
    HANDLE printer = data_->GetPrinterHandle();
    if (IsProtectedModeProcess()) {
        // In the browser's protected mode the plug-in may not write the
        // user's settings; they are read as they are and never deleted.
        data_->SetOptionA("IsIEProtectedProcess", "True");
    } else {
        data_->SetOptionA("IsIEProtectedProcess", "False");
    }
    if (!bidi_) {
        bidi_ = std::make_unique<CBidiRecord>(printer, kBidiSubKey);
        ChangeBidiReferenceCount(*bidi_, +1);
    }
    return CreateTabs();
}

LONG CDocumentPropSheet::OnDestroy()
{
    ReleaseBidiReference();
    return CPropSheet::OnDestroy();
}

}  // namespace Kvpf
