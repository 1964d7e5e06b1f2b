/*
 * Answers the core PostScript driver's calls and gives the rendering functions access to the
 * device being printed. EnablePDEV, ResetPDEV, Command, StartDoc and the flush record their device
 * as the calling thread's current one, and the getters and write helpers find their target there.
 * StartDoc prepares the document state and the function container. For a buffered job WritePrinter
 * then holds the output until FlushDocumentBuffer has fired the start, begin-stream and header
 * events and sent the held bytes; after that, output goes straight to the spooler.
 */
#include "pluginrenderingsystem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/memory.h"
#include "common/pdvalue.h"
#include "ddihook.h"
#include "devicemodelmgrps.h"
#include "devmodehandler.h"
#include "documentinfo.h"
#include "escape.h"
#include "privatedevmode.h"
#include "renderingfunction.h"
#include "spooler/infobuffers.h"
#include "support/convert.h"
#include "support/debuglog.h"
#include "support/levellog.h"
#include "win/spooler.h"

namespace Kvpf {
namespace {

// Reported by both GetInfo and EnableDriver, so the core gets the same version from either call.
constexpr DWORD kInterfaceVersion = PRINTER_OEMINTF_VERSION;
// Buffered output above this many bytes is written out without waiting for
// the first page.
constexpr std::uint64_t kFlushMark = 0x3FF000;
// Limit in UTF-16 units for the name that the flush passes with the start event; longer names are
// cut.
constexpr std::size_t kMaxDocumentName = 260;
// Debug-log mask bit of the start-of-document dump.
constexpr std::int32_t kLogStartDoc = 0x100000;

// A serial is never handed out twice, which is what lets it serve as the key of the per-thread
// table below.
std::atomic<std::uint64_t> g_nextSerial{1};
// Current device of each rendering system, for the calling thread.
thread_local std::unordered_map<std::uint64_t, PDEVOBJ> t_currentDevice;

// Asks for the setting anew on each call. When it is true, StartDoc turns pass-through on at once
// and Command fires the stream and header events that the flush would otherwise fire.
bool IsUnbuffered(PDEVOBJ devobj)
{
    return CKvpsPDValue(devobj->hPrinter).IsPSFeaturesDisabled();
}

// The job id kept in field 1 when it has the 32-bit type, else 0.
DWORD RecordJobId(const JobInfoRecord& record)
{
    std::uint32_t id = 0;
    return JobInfoGetDoubleWord(record, kJobInfoJobId, id) ? id : 0;
}

// A spooler failure as a result code: the last error as HRESULT, E_FAIL when
// the spooler left none (a failure must never read as success).
HRESULT SpoolerFailure()
{
    // HRESULT_FROM_WIN32(0) is S_OK, hence the separate zero case. ERROR_WRITE_FAULT (29), for
    // example, becomes 0x8007001D.
    const DWORD error = GetLastError();
    return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// The queue spools raw data only (printer information level 2).
bool PrinterIsRawOnly(HANDLE printer)
{
    CPrinterInfoBuffer info(printer, 2);
    // A queue whose information cannot be loaded counts as not raw-only, so ReadDocumentOptions
    // then gives a booklet two pages per sheet.
    if (!info.LoadPrinterInfo()) return false;
    return (reinterpret_cast<const PRINTER_INFO_2W*>(info.Get())->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
}

}  // namespace

PluginRenderingSystem::PluginRenderingSystem() : serial_(g_nextSerial++) {}

PluginRenderingSystem::~PluginRenderingSystem()
{
    // Only the destroying thread's entry goes. Entries that other threads made for this object
    // stay in their tables but are not found again, since no later object gets the same serial.
    t_currentDevice.erase(serial_);
}

// ----- IUnknown ---------------------------------------------------------------

HRESULT PluginRenderingSystem::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IPrintOemPS) || IsEqualIID(riid, IID_IPrintOemPS2)) {
        // Remembered for the life of the object: once the second version has been asked for,
        // Command injects output; until then it answers S_OK and does nothing.
        if (IsEqualIID(riid, IID_IPrintOemPS2)) version2_ = true;
        AddRef();
        *ppv = static_cast<IPrintOemPS2*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IKvpsRenderingSystem)) {
        AddRef();
        *ppv = static_cast<IKvpsRenderingSystem*>(this);
        return S_OK;
    }
    return RenderingUnknown::QueryInterface(riid, ppv);
}

ULONG PluginRenderingSystem::AddRef()
{
    return RenderingUnknown::AddRef();
}

ULONG PluginRenderingSystem::Release()
{
    return RenderingUnknown::Release();
}

// ----- IPrintOemPS2 -------------------------------------------------------------

HRESULT PluginRenderingSystem::GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed)
{
    // Every supported mode answers one DWORD, so the needed size is set before the buffer is
    // looked at. A caller may pass no buffer, get E_FAIL and read 4 from needed.
    if (needed == nullptr) return E_INVALIDARG;
    *needed = sizeof(DWORD);
    if (buffer == nullptr || size < sizeof(DWORD)) return E_FAIL;
    DWORD value = 0;
    switch (mode) {
    case OEMGI_GETSIGNATURE:
        value = kPluginSignature;
        break;
    case OEMGI_GETINTERFACEVERSION:
        value = kInterfaceVersion;
        break;
    case OEMGI_GETVERSION:
        value = CDevmodeHandler::GetDriverVersion();
        break;
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
        value = OEMPUBLISH_IPRINTCOREHELPER;
        break;
    default:
        return E_NOTIMPL;
    }
    std::memcpy(buffer, &value, sizeof value);
    return S_OK;
}

HRESULT PluginRenderingSystem::DevMode(DWORD mode, POEMDMPARAM param)
{
    if (param == nullptr) return E_INVALIDARG;
    // The first non-null handle is kept for the life of the object. GetSettingsAccess and the job
    // information collected by the flush prefer it to the device's own handle.
    if (devmodePrinter_ == nullptr) devmodePrinter_ = param->hPrinter;
    if (!devmodeHandler_) {
        devmodeHandler_.reset(new (std::nothrow) CDevmodeHandler(ContextOf(param->hPrinter), param->hPrinter, 1));
        if (!devmodeHandler_) return E_OUTOFMEMORY;
    }
    switch (mode) {
    case OEMDM_SIZE:
        param->cbBufSize = devmodeHandler_->GetOemDevmodeSize();
        return S_OK;
    case OEMDM_DEFAULT: {
        // Only S_OK ends the request here; any other result, another success code included, goes
        // on to building the default.
        if (devmodeHandler_->PrepareDefaultDevmode(param, false) == S_OK) return S_OK;
        // A default is built over the document's accessor; outside a
        // document (the usual case: the core asks before it prints) over an
        // accessor of the request's own devmode.
        CDeviceModelMgrPS* accessor = nullptr;
        if (GetSettingsAccessor(&accessor) == S_OK && accessor != nullptr)
            return devmodeHandler_->BuildDefaultDevmode(param, accessor);
        // Copying the devmode and building the accessor can throw. No exception may leave a COM
        // method, so it is turned into E_FAIL.
        try {
            // The accessor reads and writes a copy of the request's devmode:
            // the defaults it sets (the paper's public fields among them)
            // belong to the new block, not to the devmode the core hands in.
            std::vector<BYTE> copy;
            // Points into copy, which is declared before the accessor and therefore outlives it.
            DEVMODEW* publicCopy = nullptr;
            // The driver's extra bytes follow the public part directly, so both are copied as one
            // block: dmSize 220 and dmDriverExtra 1000 give 1220 bytes. Without an input devmode
            // the accessor gets null.
            if (const DEVMODEW* in = param->pPublicDMIn) {
                const auto* first = reinterpret_cast<const BYTE*>(in);
                copy.assign(first, first + in->dmSize + in->dmDriverExtra);
                publicCopy = reinterpret_cast<DEVMODEW*>(copy.data());
            }
            CDeviceModelMgrPS request(ContextOf(devmodePrinter_), devmodePrinter_, coreHelper_, publicCopy, nullptr);
            return devmodeHandler_->BuildDefaultDevmode(param, &request);
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }
    case OEMDM_CONVERT:
        return devmodeHandler_->ConvertDevmode(param);
    case OEMDM_MERGE: {
        // The customized driver settings are applied whatever the merge returned, the TrueType
        // choice only after S_OK. The caller gets the merge's own result in both cases.
        const HRESULT hr = devmodeHandler_->MergeDevmode(param);
        devmodeHandler_->ApplyCustomizedDriverSettings(param->pPublicDMOut,
                                                       static_cast<OemPrivateDevmode*>(param->pOEMDMOut), coreHelper_);
        if (hr == S_OK)
            devmodeHandler_->ApplyTrueTypeChoiceToJob(param->pPublicDMOut,
                                                      static_cast<OemPrivateDevmode*>(param->pOEMDMOut), coreHelper_);
        return hr;
    }
    default:
        return E_FAIL;
    }
}

HRESULT PluginRenderingSystem::EnableDriver(DWORD, DWORD, PDRVENABLEDATA data)
{
    if (data == nullptr) return E_INVALIDARG;
    data->iDriverVersion = kInterfaceVersion;
    // The count comes from the array itself, so a hook added to the table needs no change here.
    // The core is given a pointer to the table, not a copy.
    data->c = sizeof g_hookTable / sizeof g_hookTable[0];
    data->pdrvfn = g_hookTable;
    return S_OK;
}

HRESULT PluginRenderingSystem::DisableDriver()
{
    // Gives back the references that PublishDriverInterface obtained. Clearing the pointers makes
    // a second call harmless to the counts and lets a later publish fill them again.
    if (coreHelper_ != nullptr) {
        coreHelper_->Release();
        coreHelper_ = nullptr;
    }
    if (coreOutput_ != nullptr) {
        coreOutput_->Release();
        coreOutput_ = nullptr;
    }
    return S_OK;
}

HRESULT PluginRenderingSystem::EnablePDEV(PDEVOBJ devobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                                          DRVENABLEDATA* driverData, PDEVOEM* pdev)
{
    if (devobj == nullptr || pdev == nullptr) return E_INVALIDARG;
    SetCurrentDevice(devobj);
    COemPDEVPS* record = COemPDEVPS::Create(devobj, driverData);
    if (record == nullptr) {
        *pdev = nullptr;
        return E_FAIL;
    }
    // StartDoc builds the container when it is first needed. The margins copied here are the last
    // ones the core reported, which may belong to an earlier device; GetPDEVAdjustment replaces
    // them once this device's own are known.
    record->functions_ = nullptr;
    record->system_ = this;
    record->paperMargin_ = paperMargin_;
    *pdev = record;
    return S_OK;
}

HRESULT PluginRenderingSystem::DisablePDEV(PDEVOBJ devobj)
{
    if (devobj == nullptr) return E_INVALIDARG;
    // After process detach the heap and everything on it are gone.
    if (GetPrivateHeap() == nullptr) return S_OK;
    COemPDEVPS* record = PdevOf(devobj);
    if (record == nullptr) return S_OK;
    // Rendering functions reach the job settings through this object, so the container is let go
    // while the document state still exists. The record itself, made in EnablePDEV, is deleted
    // last.
    if (record->functions_ != nullptr) {
        record->functions_->Release();
        record->functions_ = nullptr;
    }
    record->documentInfo_.reset();
    delete record;
    // The device is gone: it must not stay the target of later writes.
    if (CurrentDevice() == devobj) SetCurrentDevice(nullptr);
    return S_OK;
}

HRESULT PluginRenderingSystem::ResetPDEV(PDEVOBJ oldDevobj, PDEVOBJ newDevobj)
{
    if (oldDevobj == nullptr || newDevobj == nullptr) return E_INVALIDARG;
    COemPDEVPS* fresh = PdevOf(newDevobj);
    // EnablePDEV must already have made the new device's record; without one there is nothing to
    // take the old settings over into.
    if (fresh == nullptr) return E_FAIL;
    // The settings taken over are those of the new device.
    SetCurrentDevice(newDevobj);
    return fresh->ResetFrom(PdevOf(oldDevobj), this) ? S_OK : E_FAIL;
}

// Takes at most one interface per call: the helper if it is still wanted and offered, otherwise
// the output interface if that is still wanted. The reference from QueryInterface is kept until
// DisableDriver.
HRESULT PluginRenderingSystem::PublishDriverInterface(IUnknown* unknown)
{
    if (unknown == nullptr) return E_INVALIDARG;
    HRESULT helperResult = E_FAIL;
    if (coreHelper_ == nullptr) {
        void* helper = nullptr;
        helperResult = unknown->QueryInterface(IID_IPrintCoreHelperPS, &helper);
        if (SUCCEEDED(helperResult) && helper != nullptr) {
            coreHelper_ = static_cast<IPrintCoreHelperPS*>(helper);
            return S_OK;
        }
    }
    if (coreOutput_ == nullptr) {
        void* output = nullptr;
        const HRESULT hr = unknown->QueryInterface(IID_IPrintCorePS2, &output);
        if (SUCCEEDED(hr) && output != nullptr) coreOutput_ = static_cast<IPrintCorePS2*>(output);
        return hr;
    }
    // Reached when the output interface is already held. The result is the failed helper query's,
    // or E_FAIL when the helper was held as well and nothing was asked for.
    return helperResult;
}

HRESULT PluginRenderingSystem::Command(PDEVOBJ devobj, DWORD index, PVOID, DWORD, PDWORD result)
{
    if (devobj == nullptr || result == nullptr) return E_INVALIDARG;
    COemPDEVPS* record = PdevOf(devobj);
    // The document state is made by StartDoc, so a command that comes before a real document has
    // started fails here.
    if (record == nullptr || !record->documentInfo_) return E_FAIL;
    SetCurrentDevice(devobj);
    // A core driver that does not drive IPrintOemPS2 gets nothing injected.
    if (!version2_) return S_OK;
    CFunctionContainer* functions = record->functions_;
    if (functions == nullptr) return E_FAIL;

    DWORD argument = index;
    // An unbuffered job has no flush to open its stream, so the opening events are fired here:
    // begin stream, job header, then the command itself. For a buffered job FlushDocumentBuffer
    // fires the first two. A failure stops the sequence.
    if (index == PSINJECT_BEGINSTREAM) {
        if (IsUnbuffered(devobj)) {
            HRESULT hr = functions->FireEvent(kRenderEventBeginStream, nullptr);
            if (FAILED(hr)) return hr;
            hr = functions->FireEvent(kRenderEventJobHeader, nullptr);
            if (FAILED(hr)) return hr;
        }
        return functions->FireEvent(kRenderEventCommand, &argument);
    }
    // At the end the command comes first, so that its output still lies inside the stream,
    // followed by the pre-end and end events. A failure skips whatever is left.
    if (index == PSINJECT_ENDSTREAM) {
        HRESULT hr = functions->FireEvent(kRenderEventCommand, &argument);
        if (FAILED(hr)) return hr;
        hr = functions->FireEvent(kRenderEventPreEndStream, nullptr);
        if (FAILED(hr)) return hr;
        return functions->FireEvent(kRenderEventEndStream, nullptr);
    }
    return functions->FireEvent(kRenderEventCommand, &argument);
}

HRESULT PluginRenderingSystem::WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written)
{
    if (devobj == nullptr || buffer == nullptr || size == 0) return S_OK;
    COemPDEVPS* record = PdevOf(devobj);
    DocumentInfoPS* document = record != nullptr ? record->documentInfo_.get() : nullptr;
    if (document == nullptr) return E_FAIL;
    // Stands in for a missing count, so the paths below can store through written without testing
    // it.
    DWORD ignored = 0;
    if (written == nullptr) written = &ignored;

    // A job the UI plug-in opened to carry its data prints nothing.
    if (record->uiCreatedJob_ != 0) {
        *written = size;
        // The full size is reported so that the caller does not take the dropped bytes for a short
        // write.
        return S_OK;
    }
    // Set by a flush whose header event failed. Later writes of the same document fail too, until
    // StartDoc resets the flag for the next document.
    if (document->headerRefused) {
        *written = 0;
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
    // The leading :: picks the spooler's function; without it the name would mean this method.
    if (document->passThrough) {
        if (::WritePrinter(devobj->hPrinter, buffer, size, written)) return S_OK;
        return SpoolerFailure();
    }

    // Held back until the job's header can go in front of it. A buffer that
    // cannot grow takes none of these bytes: the caller sees the failure and
    // nothing already held is lost.
    CKvpsBuffer& held = document->buffer;
    if (!held.Reserve(size)) {
        *written = 0;
        return E_OUTOFMEMORY;
    }
    // The address is taken only after Reserve, because growing a buffer may move its storage.
    std::memcpy(held.Data() + held.Used(), buffer, size);
    held.SetUsed(held.Used() + size);
    *written = size;
    // The mark is 4,190,208 bytes, 4 KiB short of 4 MiB. With 4,190,000 bytes held, a write of 208
    // just reaches it and stays held; a write of 209 flushes everything, the new bytes included.
    // If the flush fails, this call reports nothing written.
    if (held.Used() > kFlushMark && !FlushDocumentBuffer(devobj)) {
        *written = 0;
        return SpoolerFailure();
    }
    return S_OK;
}

HRESULT PluginRenderingSystem::GetPDEVAdjustment(PDEVOBJ devobj, DWORD type, PVOID buffer, DWORD size, BOOL*)
{
    // Other adjustment types, and buffers shorter than the 16 bytes of a RECTL, are passed over
    // with success.
    if (type != PDEV_ADJUST_PAPER_MARGIN_TYPE || buffer == nullptr || size < sizeof paperMargin_) return S_OK;
    std::memcpy(&paperMargin_, buffer, sizeof paperMargin_);
    // The core reports a device's area after it enabled the device, whose
    // record took its copy then: the record is given the area reported for
    // it, which its page setups read (a 180 degree turn takes its origin
    // from it).
    COemPDEVPS* record = PdevOf(devobj);
    if (record != nullptr) record->paperMargin_ = paperMargin_;
    return S_OK;
}

// ----- IKvpsRenderingSystem -------------------------------------------------------

HRESULT PluginRenderingSystem::GetDevObj(PDEVOBJ* out)
{
    // The five getters from here on share one contract: a null out is E_INVALIDARG, otherwise out
    // is written in every case, with null going together with E_FAIL. The caller does not own what
    // it gets.
    if (out == nullptr) return E_INVALIDARG;
    *out = CurrentDevice();
    return *out != nullptr ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetSettingsAccessor(CDeviceModelMgrPS** out)
{
    if (out == nullptr) return E_INVALIDARG;
    *out = GetSettingsAccess();
    return *out != nullptr ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetPrinterHandle(HANDLE* out)
{
    if (out == nullptr) return E_INVALIDARG;
    PDEVOBJ devobj = CurrentDevice();
    *out = devobj != nullptr ? devobj->hPrinter : nullptr;
    return *out != nullptr ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetPublicDevmode(DEVMODEW** out)
{
    if (out == nullptr) return E_INVALIDARG;
    PDEVOBJ devobj = CurrentDevice();
    *out = devobj != nullptr ? devobj->pPublicDM : nullptr;
    return *out != nullptr ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetJobSettings(JobSettings** out)
{
    if (out == nullptr) return E_INVALIDARG;
    COemPDEVPS* record = PdevOf(CurrentDevice());
    // The settings live inside the document state, so the pointer handed out is good only until
    // DisablePDEV frees that state.
    DocumentInfoPS* document = record != nullptr ? record->documentInfo_.get() : nullptr;
    *out = document != nullptr ? &document->jobSettings : nullptr;
    return *out != nullptr ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::WriteDriverOutput(const void* data, DWORD length)
{
    return WriteThroughDriver(data, length);
}

HRESULT PluginRenderingSystem::WriteSpool(const void* data, DWORD length)
{
    if (data == nullptr) return E_INVALIDARG;
    PDEVOBJ devobj = CurrentDevice();
    if (devobj == nullptr) return E_FAIL;
    COemPDEVPS* record = PdevOf(devobj);
    if (record != nullptr && record->uiCreatedJob_ != 0) return S_OK;
    if (length == 0) return S_OK;
    // These bytes bypass the document buffer and reach the spooler ahead of anything still held
    // there. That lets a function called for the header event put its output in front of the page
    // data. A short write is a failure.
    DWORD written = 0;
    if (!::WritePrinter(devobj->hPrinter, const_cast<void*>(data), length, &written) || written != length)
        return E_FAIL;
    return S_OK;
}

HRESULT PluginRenderingSystem::WriteThroughDriver(const void* data, DWORD length)
{
    PDEVOBJ devobj = CurrentDevice();
    // Works only between PublishDriverInterface and DisableDriver, and only on a thread that has a
    // current device.
    if (coreOutput_ == nullptr || devobj == nullptr) return E_FAIL;
    DWORD written = 0;
    return coreOutput_->WritePrinter(devobj, const_cast<void*>(data), length, &written, 0);
}

// ----- Document life -------------------------------------------------------------

bool PluginRenderingSystem::StartDoc(PDEVOBJ devobj, const WCHAR* documentName, DWORD jobId)
{
    if (devobj == nullptr) return false;
    COemPDEVPS* record = PdevOf(devobj);
    if (record == nullptr) return false;
    SetCurrentDevice(devobj);
    // Both a name and a non-zero job id are needed to start a document. Any other call only
    // refreshes the accessor, writes the log and makes sure there is a function container.
    const bool realDocument = documentName != nullptr && jobId != 0;
    const bool unbuffered = realDocument && IsUnbuffered(devobj);

    if (realDocument) {
        // There are three cases: without a state one is made, a state whose document has ended is
        // reset for the next, and a state still in progress is kept with its held bytes and
        // settings.
        if (!record->documentInfo_) {
            record->documentInfo_.reset(new (std::nothrow) DocumentInfoPS());
            if (!record->documentInfo_) {
                Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "Cannot create the DocumentInfo.");
                return false;
            }
        } else if (record->documentInfo_->endOfDocument) {
            // A later document on this device: buffering starts again, and
            // the job settings start empty, since this document's own data
            // arrives only after its start.
            DocumentInfoPS& document = *record->documentInfo_;
            // Dropped here so that the step further down builds a new container for this document.
            if (record->functions_ != nullptr) {
                record->functions_->Release();
                record->functions_ = nullptr;
            }
            document.endOfDocument = false;
            // An unbuffered job can leave the flag alone, as it is set to true again below.
            if (!unbuffered) document.passThrough = false;
            document.headerRefused = false;
            document.StartNextDocument();
        }
        // Kept in the record because the flush is given no job id and reads it back through
        // RecordJobId.
        JobInfoSetDoubleWord(record->documentInfo_->jobSettings.record, kJobInfoJobId, jobId);
    }

    // Works on the current device, so SetCurrentDevice must have run before it. A null accessor
    // does not stop the start of the document.
    CDeviceModelMgrPS* accessor = GetSettingsAccess();
    if (accessor != nullptr) accessor->PrepareForPrinting();

    {
        // The first log of the process reads the mask.
        CLog log;
        if ((CLog::Mask() & kLogStartDoc) != 0 && CLog::IsWriting()) {
            log << "<PS::OEMStartDoc> in\n";
            if (CLog::Mask() & kLogPublicDevmode) DumpPublicDevmode(log, devobj->pPublicDM);
            if (CLog::Mask() & kLogDmFields) DumpDmFields(log, devobj->pPublicDM);
            if (CLog::Mask() & kLogPrivateSettings) {
                if (accessor != nullptr)
                    DumpManagerSettings(log, *accessor);
                else
                    log << "lpDevmode = NULL\n";
            }
            log.flush();
        }
    }

    if (realDocument) {
        DocumentInfoPS& document = *record->documentInfo_;
        JobInfoRecord& jobRecord = document.jobSettings.record;
        // From now on WritePrinter sends each buffer directly, and the start event is fired at the
        // end of this method instead of in the flush.
        if (unbuffered) document.passThrough = true;
        // Only the value 1 marks a job the UI plug-in made. Its writes are accepted and dropped,
        // and no stream data is fetched for it below.
        std::int32_t createdByUi = 0;
        if (accessor != nullptr && accessor->GetOptionInt("DocEventCreateJobType", createdByUi) == S_OK &&
            createdByUi == 1)
            record->uiCreatedJob_ = 1;
        // An announcement already heard is marked as used up. Without one, the job's data is asked
        // for now, and once more in the flush if there are still no job settings by then.
        if (record->announcement_ == kAnnounceHeard) {
            record->announcement_ = kAnnounceProcessed;
        } else {
            record->announcement_ = kAnnounceNotHeard;
            if (record->uiCreatedJob_ == 0) CEscapeStreamData().Receive(devobj, jobId);
        }
        ReadDocumentOptions(devobj, accessor, jobRecord);
        // The name passed to StartDoc is a fallback: one already in the record is kept.
        if (*JobInfoGetString(jobRecord, kJobInfoDocumentName) == '\0')
            JobInfoSetWideString(jobRecord, kJobInfoDocumentName, std::u16string_view(documentName));
        JobInfoSetPrinterNames(jobRecord, devobj->hPrinter, jobId);
        std::string tabShift;
        if (accessor != nullptr && accessor->GetOptionA("KVTabMarginShiftEx", tabShift) == S_OK &&
            tabShift == "True")
            JobInfoSetWord(jobRecord, kJobInfoTabShift, 1);
    }

    // Needed on the first start of a device and again after a finished document. A container that
    // fails to initialize is released at once, which leaves the pointer null and makes StartDoc
    // fail below.
    if (record->functions_ == nullptr && record->system_ != nullptr) {
        auto* functions = new (std::nothrow) CFunctionContainer();
        if (functions != nullptr && FAILED(functions->Initialize(record->system_))) {
            functions->Release();
            functions = nullptr;
        }
        record->functions_ = functions;
    }
    if (record->functions_ == nullptr) {
        Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "cannot create the Function, StartDoc failed.\n");
        return false;
    }

    // A job that passes through gets its start event here, once its container exists. For a job
    // still held back, the flush fires the event with the name and id from the record.
    if (realDocument && record->documentInfo_->passThrough) {
        StartDocArgument argument{documentName, jobId};
        if (FAILED(record->functions_->FireEvent(kRenderEventStartDoc, &argument))) {
            Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "RF_STARTDOC event failed.\n");
            return false;
        }
    }
    return true;
}

void PluginRenderingSystem::ReadDocumentOptions(PDEVOBJ devobj, CDeviceModelMgrPS* accessor,
                                                JobInfoRecord& record)
{
    // A description that could not be had at the start of the document is
    // tried once more.
    if (accessor == nullptr) accessor = GetSettingsAccess();
    if (accessor == nullptr) return;
    auto option = [accessor](const char* feature, std::string& value) {
        return accessor->GetOptionA(feature, value) == S_OK;
    };

    std::int32_t colorDevice = 0;
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // The attribute arrives as raw bytes, so its type and length are checked before it is copied.
    // Anything else leaves 0, and KVSigFuncChange is then not read at all.
    if (accessor->GetGlobalAttribute("ColorDevice", &type, &data, &size) == S_OK && type == kADT_INT &&
        data != nullptr && size >= sizeof colorDevice)
        std::memcpy(&colorDevice, data, sizeof colorDevice);

    std::string value;
    // The string value is shared and holds the latest answer, so each comparison has to follow its
    // own option call. When this is true, KVSignature is skipped and %PagePerSheet decides.
    const bool signatureByPages = colorDevice != 0 && option("KVSigFuncChange", value) && value == "True";
    // Any KVSignature choice other than None means two pages per sheet and ends the search,
    // whatever %PagePerSheet says.
    if (!signatureByPages && option("KVSignature", value) && value != "None") {
        JobInfoSetWord(record, kJobInfoPagesPerSheet, 2);
        return;
    }
    if (!option("%PagePerSheet", value)) return;
    // Booklet is a word and not a number, so it is handled before the parsing. It counts as two
    // pages per sheet, or one on a raw-only queue.
    if (value == "Booklet") {
        JobInfoSetWord(record, kJobInfoPagesPerSheet, PrinterIsRawOnly(devobj->hPrinter) ? 1 : 2);
        return;
    }
    // A count that is no whole number is left out, as an unreadable one is.
    std::uint32_t pages = 0;
    if (ParseWholeNumber(value, pages)) JobInfoSetWord(record, kJobInfoPagesPerSheet, static_cast<std::uint16_t>(pages));
}

bool PluginRenderingSystem::FlushDocumentBuffer(PDEVOBJ devobj)
{
    COemPDEVPS* record = PdevOf(devobj);
    DocumentInfoPS* document = record != nullptr ? record->documentInfo_.get() : nullptr;
    if (document != nullptr && document->headerRefused) {
        // WritePrinter builds its result from the last error through SpoolerFailure, so the
        // refusal has to leave one.
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // The flag also marks a finished flush: a second call for the same document ends here, and the
    // events below are not fired again.
    if (document == nullptr || document->passThrough) return true;
    SetCurrentDevice(devobj);
    JobSettings& settings = document->jobSettings;
    const bool uiCreated = record->uiCreatedJob_ != 0;

    // The flag is tested again after Receive, which may have filled the settings through the
    // device. If it has not, the record is collected from the printer, and if that fails too, the
    // job type fields and the owner are still set. The flag is then raised either way, so this is
    // done once.
    if (!document->hasJobSettings && !uiCreated) {
        CEscapeStreamData().Receive(devobj, RecordJobId(settings.record));
        if (!document->hasJobSettings) {
            settings.record.manager = GetSettingsAccess();
            if (!JobInfoCollect(settings.record, DevmodePrinter() != nullptr ? DevmodePrinter() : devobj->hPrinter)) {
                JobInfoSetJobTypeFields(settings.record);
                JobInfoConvertJobOwner(settings.record);
            }
            document->hasJobSettings = true;
        }
    }
    // Turned on before the events fire. If an event's output comes back through WritePrinter, it
    // goes to the spooler and neither joins the held bytes nor starts another flush.
    document->passThrough = true;
    if (uiCreated) return true;

    if (record->functions_ != nullptr && !IsUnbuffered(devobj)) {
        std::u16string name = JobInfoGetWide(settings.record, kJobInfoDocumentName);
        // The event argument only borrows the characters, so name has to stay alive until the
        // events are done.
        if (name.size() > kMaxDocumentName) name.resize(kMaxDocumentName);
        StartDocArgument argument{name.c_str(), RecordJobId(settings.record)};
        record->functions_->FireEvent(kRenderEventStartDoc, &argument);
        record->functions_->FireEvent(kRenderEventBeginStream, nullptr);
        // Cleared so that an error left by an older call is not taken for the header's own. If the
        // header fails and leaves none, ERROR_WRITE_FAULT takes its place.
        SetLastError(ERROR_SUCCESS);
        // The results of the two events before are not looked at. Here anything but S_OK refuses
        // the job, other success codes included.
        if (record->functions_->FireEvent(kRenderEventJobHeader, nullptr) != S_OK) {
            // The job never reaches the spooler without its ticket and
            // header: what was held back is dropped, and the write or page
            // that caused this flush fails.
            document->headerRefused = true;
            document->buffer.SetUsed(0);
            if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
    }

    CKvpsBuffer& held = document->buffer;
    const std::uint64_t used = held.Used();
    // The length is reset before the write, so a failed write cannot lead to the same bytes being
    // sent again. The write relies on Data() still holding them.
    held.SetUsed(0);
    if (used == 0) return true;
    DWORD written = 0;
    const BOOL ok = ::WritePrinter(devobj->hPrinter, held.Data(), static_cast<DWORD>(used), &written);
    // A short write may leave no error behind, so one is set. With 5000 bytes held and 4096
    // accepted, the flush returns false and WritePrinter reports 0x8007001D.
    if (ok && written != used) SetLastError(ERROR_WRITE_FAULT);
    return ok && written == used;
}

CPrinterContext& PluginRenderingSystem::ContextOf(HANDLE printer)
{
    // The first printer decides: a later call with another handle still gets the context bound
    // first.
    if (!context_) {
        context_ = CPrinterContext::Bind(printer);
        context_->SetCore(CoreKind::PostScript);
    }
    return *context_;
}

CDeviceModelMgrPS* PluginRenderingSystem::GetSettingsAccess()
{
    PDEVOBJ devobj = CurrentDevice();
    COemPDEVPS* record = PdevOf(devobj);
    DocumentInfoPS* document = record != nullptr ? record->documentInfo_.get() : nullptr;
    // Past this test devobj is not null, because the document state was found through it.
    if (document == nullptr) return nullptr;
    auto* privateDevmode = static_cast<OemPrivateDevmode*>(devobj->pOEMDM);
    std::unique_ptr<CDeviceModelMgrPS>& accessor = document->jobSettings.accessor;
    try {
        if (!accessor) {
            HANDLE printer = devmodePrinter_ != nullptr ? devmodePrinter_ : devobj->hPrinter;
            accessor = std::make_unique<CDeviceModelMgrPS>(ContextOf(printer), printer, coreHelper_, devobj->pPublicDM,
                                                           privateDevmode);
        } else {
            // The devmode pointers and the helper can change between calls, so a kept accessor is
            // given the present ones each time. Initialize comes last so that it works from them.
            accessor->SetCoreHelperPS(coreHelper_);
            accessor->SetPublicDevmode(devobj->pPublicDM);
            accessor->SetOemDevmode(privateDevmode);
            accessor->Initialize(0);
        }
    } catch (const std::exception&) {
        // A printer whose description cannot be had gives no accessor.
        accessor.reset();
    }
    // Null after a failure. The next call then builds the accessor anew, which is what the second
    // try in ReadDocumentOptions depends on.
    return accessor.get();
}

void PluginRenderingSystem::SetCurrentDevice(PDEVOBJ devobj)
{
    // Erasing, instead of storing null, keeps finished devices from piling up entries in the
    // thread's table.
    if (devobj == nullptr)
        t_currentDevice.erase(serial_);
    else
        t_currentDevice[serial_] = devobj;
}

PDEVOBJ PluginRenderingSystem::CurrentDevice() const
{
    // A lookup with operator[] would add an entry for an object that has no device on this thread.
    auto found = t_currentDevice.find(serial_);
    return found != t_currentDevice.end() ? found->second : nullptr;
}

}  // namespace Kvpf
