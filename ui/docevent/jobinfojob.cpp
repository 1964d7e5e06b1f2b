/*
 * Gets the data of a job that is rendered later to its rendering side by one of two routes. For
 * the separate job, SendJobInfoJob opens a device context from a marked copy of the devmode, sends
 * the file name and then the block while that job's page is open, and closes page, document and
 * context in that order. For the direct route, CanWriteHandOverFile judges by job-data mode,
 * printer attributes and Windows version whether the file may be written, and WriteHandOverFile
 * finds the path and writes it.
 */
#include "docevent/jobinfojob.h"

#include <cstring>

#include "dmliteaccess.h"
#include "docevent/doceventobject.h"
#include "handoverfile.h"
#include "jobinfofilename.h"
#include "spooler/infobuffers.h"
#include "spooler/printerdata.h"
#include "support/oshelpers.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

constexpr DWORD kJobInfoJobPriority = 99;

// The plug-in block of a devmode held in `bytes`, found behind the core
// driver's part of the kind; null when there is none inside the bytes.
OemPrivateDevmode* PluginBlockOf(std::vector<BYTE>& bytes, int driverKind)
{
    if (bytes.size() < sizeof(DEVMODEW)) return nullptr;
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    // Both sizes come from the devmode itself, so their sum is held against the real byte count: a
    // dmSize of 220 with 1000 extra bytes needs at least 1220.
    if (static_cast<std::size_t>(devmode->dmSize) + devmode->dmDriverExtra > bytes.size()) return nullptr;
    if (driverKind == kDriverKindPostScript) return GetOemPrivateDevmode(devmode, kCorePostScript);
    if (driverKind == kDriverKindUnidrv || driverKind == kDriverKindUnidrvOld)
        return GetOemPrivateDevmode(devmode, kCoreUnidrv);
    return nullptr;
}

}  // namespace

HRESULT GetJobInfoFileName(HANDLE printer, DWORD jobId, std::u16string& name)
{
    CJobInfoFileName fileName;
    if (fileName.SetKeyFromJob(printer, jobId) != S_OK) return E_FAIL;
    return fileName.GetFileName(name) == S_OK ? S_OK : E_FAIL;
}

HRESULT SetDocEventCreateJobType(HANDLE printer, const CPrinterContext* context, std::vector<BYTE>& devmode,
                                 int driverKind)
{
    OemPrivateDevmode* block = PluginBlockOf(devmode, driverKind);
    if (block == nullptr || context == nullptr || context->Description() == nullptr) return E_FAIL;
    // The access object and the block both point into the caller's vector, which must not be
    // resized while they are in use.
    CDMLiteAccess access(printer, *context, reinterpret_cast<DEVMODEW*>(devmode.data()), block, nullptr);
    if (!access.LoadFeatureDataCache()) return E_FAIL;
    return access.SetFeatureValueNumber("DocEventCreateJobType", 1);
}

HDC CreateJobInfoPrintJob(HANDLE printer, const CPrinterContext* context, const std::vector<BYTE>& devmode,
                          int driverKind)
{
    if (devmode.size() < sizeof(DEVMODEW)) return nullptr;
    // The mark goes into a copy, so the application's own devmode stays as it was.
    std::vector<BYTE> copy = devmode;
    if (SetDocEventCreateJobType(printer, context, copy, driverKind) != S_OK) return nullptr;

    CPrinterInfoBuffer info(printer, 4);
    if (!info.LoadPrinterInfo()) return nullptr;
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_4W*>(info.Get());
    if (printerInfo->pPrinterName == nullptr) return nullptr;
    std::u16string name = printerInfo->pPrinterName;

    win::ScopedDc dc(CreateDCW(u"WINSPOOL", name.c_str(), nullptr, copy.data()));
    if (!dc) return nullptr;
    DOCINFOW document{static_cast<int>(sizeof(DOCINFOW)), name.c_str(), nullptr, u"emf", 0};
    // This id belongs to the new job, not to the application's job; zero or less means that
    // StartDocW failed.
    const int jobId = StartDocW(dc.get(), &document);
    if (jobId < 1) return nullptr;
    if (StartPage(dc.get()) < 1) return nullptr;

    CJobInfoBuffer job(printer, static_cast<DWORD>(jobId), 1);
    // Raising the priority is optional: the job goes on when its information cannot be read or
    // set.
    if (job.LoadJobInfo()) {
        JOB_INFO_1W changed{};
        // Only the structure is copied. Its string pointers still lead into the buffer of `job`,
        // which therefore has to live until SetJobW returns.
        std::memcpy(&changed, job.Get(), sizeof changed);
        changed.Priority = kJobInfoJobPriority;
        changed.Position = JOB_POSITION_UNSPECIFIED;
        SetJobW(printer, static_cast<DWORD>(jobId), 1, reinterpret_cast<LPBYTE>(&changed), 0);
    }
    // Ownership passes to the caller, who must end the page and the document and delete the
    // context.
    return dc.release();
}

HRESULT SendJobInfoEscapes(HANDLE printer, HDC dc, DWORD jobId, DWORD size, const BYTE* block)
{
    if (dc == nullptr) return E_FAIL;
    std::u16string name;
    if (GetJobInfoFileName(printer, jobId, name) != S_OK) return E_FAIL;
    // The length is in bytes and includes the closing null: a name of 12 characters gives (12 + 1)
    // * 2 = 26.
    const int nameBytes = static_cast<int>((name.size() + 1) * sizeof(char16_t));
    if (ExtEscape(dc, static_cast<int>(kEscapeHandOverName), nameBytes, reinterpret_cast<LPCSTR>(name.c_str()), 0,
                  nullptr) < 1)
        return E_FAIL;
    if (ExtEscape(dc, static_cast<int>(kEscapeSendJobData), static_cast<int>(size),
                  reinterpret_cast<LPCSTR>(block), 0, nullptr) < 1)
        return E_FAIL;
    return S_OK;
}

HRESULT SendJobInfoJob(const JobInfoJobRequest& request, DWORD size, const BYTE* block)
{
    if (block == nullptr || size == 0 || request.devmode == nullptr) return E_FAIL;
    HDC dc = CreateJobInfoPrintJob(request.printer, request.context, *request.devmode, request.driverKind);
    if (dc == nullptr) return E_FAIL;
    // The result is kept rather than returned at once, so that a failed escape still leaves the
    // page, document and context closed.
    const HRESULT sent = SendJobInfoEscapes(request.printer, dc, request.jobId, size, block);
    const bool pageEnded = EndPage(dc) >= 1;
    const bool documentEnded = EndDoc(dc) >= 1;
    const bool deleted = DeleteDC(dc) != FALSE;
    return pageEnded && documentEnded && deleted ? sent : E_FAIL;
}

bool IsSharedNetworkPrinter(HANDLE printer, bool& known)
{
    CPrinterInfoBuffer info(printer, 5);
    known = info.LoadPrinterInfo();
    if (!known) return false;
    const auto* attributes = reinterpret_cast<const PRINTER_INFO_5W*>(info.Get());
    constexpr DWORD kSharedNetwork = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    // Both bits must be set. With shared 0x8 and network 0x10 the mask is 0x18, so a printer with
    // only 0x8 gives false.
    return (attributes->Attributes & kSharedNetwork) == kSharedNetwork;
}

bool CDocEvent::CanWriteHandOverFile()
{
    if (jobDataMode_ != kJobDataLater) return true;
    bool known = false;
    // Unreadable attributes also come back as false, so `known` is tested too; such a printer goes
    // through the stricter checks below.
    if (!IsSharedNetworkPrinter(printer_, known) && known) return true;
    if (!IsWindowsVistaOrLater()) return false;
    DWORD despooling = 0;
    // A setting that cannot be read counts like 0 and allows the file.
    if (!GetPrinterDataDword(printer_, u"", u"EMFDespoolingSetting", despooling)) return true;
    return despooling == 0;
}

bool CDocEvent::WriteHandOverFile(DWORD size, const BYTE* block)
{
    // The job owner's own folder and the job's name, written under a
    // temporary name and renamed when whole.
    std::u16string path;
    if (!GetHandOverFilePath(printer_, jobId_, path)) return false;
    // The qualifier is needed because the member of the same name hides the free function here.
    return Kvpf::WriteHandOverFile(path, block, size);
}

}  // namespace Kvpf
