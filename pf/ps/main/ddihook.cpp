#include "ddihook.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "devicemodelmgrps.h"
#include "devmodehandler.h"
#include "documentinfo.h"
#include "escape.h"
#include "pluginrenderingsystem.h"
#include "privatedevmode.h"
#include "renderingfunction.h"
#include "support/criticalsection2.h"
#include "support/levellog.h"

namespace Kvpf {
namespace {

// One lock for the devmode copies and the settings take-over of every device
// of the process.
CCriticalSection2& DevmodeLock()
{
    static CCriticalSection2 lock;
    return lock;
}

DWORD ReadDword(const void* bytes, std::size_t offset)
{
    DWORD value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(bytes) + offset, sizeof value);
    return value;
}

PluginRenderingSystem* SystemOf(COemPDEVPS* record)
{
    return record != nullptr ? static_cast<PluginRenderingSystem*>(record->system_) : nullptr;
}

}  // namespace

// ----- COemPDEVBase ------------------------------------------------------------

COemPDEVBase::~COemPDEVBase()
{
    documentInfo_.reset();
    std::free(privateDevmode_);
}

bool COemPDEVBase::SetPrivateDevmode(const void* oemDevmode)
{
    CriticalSectionGuard guard(DevmodeLock());
    if (oemDevmode == nullptr) return false;
    const DWORD size = CDevmodeHandler(printer_, 2, kCorePostScript).GetOemDevmodeSize();
    void* copy = std::calloc(size != 0 ? size : 1, 1);
    if (copy == nullptr) return false;
    // The given block is read only as far as it says it reaches: a block of
    // an older, smaller layout leaves the rest of the copy zero.
    const DWORD given = size >= sizeof(DWORD) ? ReadDword(oemDevmode, 0) : 0;
    std::memcpy(copy, oemDevmode, given < size ? given : size);
    std::free(privateDevmode_);
    privateDevmode_ = copy;
    privateDevmodeSize_ = size;
    return true;
}

bool COemPDEVBase::CopyPrivateDevmode(const void* oemDevmode)
{
    if (oemDevmode == nullptr || privateDevmode_ == nullptr) return false;
    const DWORD size = CDevmodeHandler(printer_, 2, kCorePostScript).GetOemDevmodeSize();
    const DWORD version = CDevmodeHandler::GetDriverVersion();
    // Both blocks must be this driver's of this version and size.
    auto ours = [&](const void* block) {
        return ReadDword(block, 0) == size && ReadDword(block, 4) == kOemDevmodeSignature &&
               ReadDword(block, 8) == version;
    };
    if (size < kOemDevmodeHeaderSize || size > privateDevmodeSize_ || !ours(oemDevmode) || !ours(privateDevmode_))
        return false;
    std::memcpy(privateDevmode_, oemDevmode, size);
    return true;
}

bool COemPDEVBase::ResetFrom(COemPDEVBase* old)
{
    if (old == nullptr || !old->documentInfo_) return true;
    documentInfo_ = std::move(old->documentInfo_);
    if (old->privateDevmode_ == nullptr) return true;
    CopyPrivateDevmode(old->privateDevmode_);
    TakeOver(old);

    CriticalSectionGuard guard(DevmodeLock());
    CDeviceModelMgrPS* accessor = GetSettingsAccessor();
    if (accessor != nullptr) {
        if (accessor->Reinitialize(0) != S_OK) return false;
        accessor->LoadSettings(printer_, 4, false, false);
        // A copy: applying the pairs stores them again in the document's own
        // block, which must not be read while it is being replaced.
        const std::vector<BYTE> oemData = documentInfo_->jobSettings.oemData;
        if (!oemData.empty())
            documentInfo_->OnOemData(accessor, oemData.data(), static_cast<DWORD>(oemData.size()));
    }
    announcement_ = old->announcement_;
    uiCreatedJob_ = old->uiCreatedJob_;
    return true;
}

// ----- COemPDEVPS --------------------------------------------------------------

COemPDEVPS::~COemPDEVPS() = default;

COemPDEVPS* COemPDEVPS::Create(PDEVOBJ devobj, const DRVENABLEDATA* coreEntries)
{
    if (devobj == nullptr || coreEntries == nullptr) return nullptr;
    auto* record = new (std::nothrow) COemPDEVPS();
    if (record == nullptr) {
        Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "cannot allocate OEM PDEV.\n");
        return nullptr;
    }
    record->printer_ = devobj->hPrinter;
    record->SetPrivateDevmode(devobj->pOEMDM);
    // The core driver's own entry points of the hooked calls, kept for
    // chaining (null where the core has none).
    auto find = [coreEntries](ULONG index) -> PFN {
        if (coreEntries->pdrvfn == nullptr) return nullptr;
        for (ULONG i = 0; i < coreEntries->c; ++i)
            if (coreEntries->pdrvfn[i].iFunc == index) return coreEntries->pdrvfn[i].pfn;
        return nullptr;
    };
    record->drvSendPage_ = reinterpret_cast<PFN_DrvSendPage>(find(INDEX_DrvSendPage));
    record->drvEscape_ = reinterpret_cast<PFN_DrvEscape>(find(INDEX_DrvEscape));
    record->drvStartDoc_ = reinterpret_cast<PFN_DrvStartDoc>(find(INDEX_DrvStartDoc));
    record->drvEndDoc_ = reinterpret_cast<PFN_DrvEndDoc>(find(INDEX_DrvEndDoc));
    return record;
}

CDeviceModelMgrPS* COemPDEVPS::GetSettingsAccessor()
{
    PluginRenderingSystem* system = SystemOf(this);
    return system != nullptr ? system->GetSettingsAccess() : nullptr;
}

bool COemPDEVPS::ResetFrom(COemPDEVPS* old, IKvpsRenderingSystem* system)
{
    if (old == nullptr) return true;
    const bool taken = COemPDEVBase::ResetFrom(old);
    if (old->functions_ == nullptr) return taken;
    if (functions_ != nullptr) functions_->Release();
    functions_ = old->functions_;
    old->functions_ = nullptr;
    return functions_->Initialize(system) >= 0;
}

COemPDEVPS* PdevOf(PDEVOBJ devobj)
{
    return devobj == nullptr ? nullptr : static_cast<COemPDEVPS*>(devobj->pdevOEM);
}

PDEVOBJ DevobjOf(SURFOBJ* surface)
{
    return surface == nullptr ? nullptr : static_cast<PDEVOBJ>(surface->dhpdev);
}

// ----- Hooks -------------------------------------------------------------------

BOOL HookDrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId)
{
    PDEVOBJ devobj = DevobjOf(surface);
    COemPDEVPS* record = PdevOf(devobj);
    PluginRenderingSystem* system = SystemOf(record);
    if (system == nullptr) return FALSE;
    if (!system->StartDoc(devobj, documentName, jobId)) return FALSE;
    return record->drvStartDoc_ != nullptr ? record->drvStartDoc_(surface, documentName, jobId) : TRUE;
}

BOOL HookDrvSendPage(SURFOBJ* surface)
{
    PDEVOBJ devobj = DevobjOf(surface);
    COemPDEVPS* record = PdevOf(devobj);
    if (record == nullptr) return FALSE;
    PluginRenderingSystem* system = SystemOf(record);
    // The page the spooler could not take the held-back output for fails.
    if (record->documentInfo_ && system != nullptr && !system->FlushDocumentBuffer(devobj)) return FALSE;
    return record->drvSendPage_ != nullptr ? record->drvSendPage_(surface) : TRUE;
}

ULONG HookDrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output)
{
    COemPDEVPS* record = PdevOf(DevobjOf(surface));
    CEscapePS decoder;
    const ULONG answer = decoder.DoEscape(surface, escape, inputSize, input, outputSize, output);
    if (answer != 0 || record == nullptr) return answer;
    return record->drvEscape_ != nullptr ? record->drvEscape_(surface, escape, inputSize, input, outputSize, output)
                                         : 0;
}

BOOL HookDrvEndDoc(SURFOBJ* surface, ULONG flags)
{
    PDEVOBJ devobj = DevobjOf(surface);
    COemPDEVPS* record = PdevOf(devobj);
    if (record == nullptr) return FALSE;
    // An unfinished hand-over file is deleted with its writer.
    record->pendingStreamFile_.reset();
    PluginRenderingSystem* system = SystemOf(record);
    BOOL ours = TRUE;
    DocumentInfoPS* document = record->documentInfo_.get();
    if (document != nullptr && system != nullptr) {
        system->SetCurrentDevice(devobj);
        // A document that never sent a page still reaches the spooler: its
        // header, then what was held back (the trailer written at the end
        // of the stream is in it).
        if (!system->FlushDocumentBuffer(devobj)) ours = FALSE;
        if (record->functions_ != nullptr &&
            record->functions_->FireEvent(kRenderEventEndDoc, nullptr) == S_OK)
            document->endOfDocument = true;
    }
    // The core driver always closes its side of the document.
    const BOOL core = record->drvEndDoc_ != nullptr ? record->drvEndDoc_(surface, flags) : TRUE;
    return ours && core ? TRUE : FALSE;
}

DRVFN g_hookTable[4] = {
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&HookDrvSendPage)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&HookDrvEscape)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&HookDrvStartDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&HookDrvEndDoc)},
};

}  // namespace Kvpf
