/*
 * Binds at run time to a monitor client library found through the registry and announces print
 * jobs to it. Callers share one binding: the first open loads the library, the last close unloads
 * it, and entry points are looked up under the binding's lock. A job record goes through
 * DocMonJobInit, then DocMonJobStart, which opens a handle, fetches the ids and fills the fields,
 * then DocMonJobSubmit, and at the end DocMonJobReset, which closes the handle. Submission prefers
 * the newer record layout and rebuilds the data in the older one when the library lacks the newer
 * entry point.
 */
#include "devinfo/docmon.h"

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "idevicemodelmgr.h"
#include "jobinforecord.h"
#include "support/timeofday.h"
#include "win/files.h"
#include "win/littleendian.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/sysinfo.h"

namespace Kvpf {
namespace {

constexpr const char16_t* kDocMonKey = u"SOFTWARE\\Quorra\\Pellwood\\Client\\DocMon";
constexpr std::string_view kFaxDestinationLine = "@PJL SET JOBATTR=\"@DESE";

using InitializeDocMonProc = HANDLE(WINAPI*)(int mode);
using HandleProc = int(WINAPI*)(HANDLE handle);
using TextProc = int(WINAPI*)(HANDLE handle, char* text);
using DataProc = int(WINAPI*)(HANDLE handle, void* block);

// The entry points in the order they are looked up; the last three may be
// missing.
enum DocMonEntry {
    // These values index both kEntryNames and DocMonBinding::entries, so an entry added or moved
    // here must be added or moved at the same place in the name table.
    kSetGroupStyle,
    kCreateJobId,
    kSetJobId,
    kUnInitialize,
    kInitialize,
    kSetDestinationCount,
    kSetPortName,
    kSetFriendlyName,
    kSetParamStyle,
    kCreateClientId,
    kExec,
    kExecPreferences,
    kSetJobDestinations,
    kSetData,
    kExecWithStatus,
    kExecPreferencesWithStatus,
    kSetDataEx,
    kDocMonEntryCount
};
constexpr const char* kEntryNames[kDocMonEntryCount] = {
    "QdmSetGroupStyle",        "QdmCreateJobId",         "QdmSetJobId",
    "QdmUnInitializeDocMon",   "QdmInitializeDocMon",    "QdmSetDestinationCount",
    "QdmSetPortName",          "QdmSetFriendlyName",     "QdmSetParamStyle",
    "QdmCreateClientId",       "QdmExecDocMon",          "QdmExecDocMonPreferences",
    "QdmSetJobDestinations",   "QdmSetQdmData",          "QdmExecDocMonWithStatus",
    "QdmExecDocMonPreferencesWithStatus", "QdmSetQdmDataEx",
};
// The index of the first optional entry doubles as the count of required ones: 0 to 13 must
// resolve, 14 to 16 may stay null. A new required entry belongs before kExecWithStatus.
constexpr int kRequiredEntries = kExecWithStatus;

// State of the loaded library, shared by the whole process. Whenever the library is null its
// entries are null too, so a null required entry also tells that nothing is loaded.
struct DocMonBinding {
    std::mutex lock;
    HMODULE library = nullptr;
    FARPROC entries[kDocMonEntryCount] = {};
    bool newerRecord = false;
    // Counts opens not yet closed, including one still being initialised. UnloadLocked does not
    // touch it; callers unload only when it is zero or before the first handle is counted.
    int openHandles = 0;
};

// The static is built on the first call, and only once even when several threads arrive together,
// so the lock exists before anyone takes it.
DocMonBinding& DocMonLibrary()
{
    static DocMonBinding binding;
    return binding;
}

// The caller holds the lock and names the function type that fits the entry, since nothing checks
// it. A missing entry comes back as a null pointer, to be tested before the call.
template <class Proc>
Proc Entry(const DocMonBinding& binding, DocMonEntry entry)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(binding.entries[entry]));
}

// Takes only a non-empty REG_SZ value that fits the capacity; a longer one makes the query fail
// instead of being cut. The capacity must not exceed the 520 bytes of the buffer.
bool ReadText(HKEY key, const char16_t* name, std::u16string& text, DWORD capacityBytes)
{
    WCHAR buffer[260] = {};
    // Registry text may be stored without a terminator. Holding back one character of the zeroed
    // buffer guarantees one: a capacity of 260 characters reads at most 518 bytes, or 259
    // characters.
    DWORD size = capacityBytes - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text.assign(buffer);
    return !text.empty();
}

// The client library's path, when the monitor tool is installed.
bool FindDocMonClient(std::u16string& library)
{
    HKEY opened = nullptr;
    // The 32-bit registry view is named explicitly, so 32-bit and 64-bit processes look at the
    // same key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDocMonKey, 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS)
        return false;
    win::ScopedKey key(opened);
    std::u16string tool;
    // The null name reads the key's default value, the tool's path. The library path is read only
    // after that file is found to exist, so a key left behind without its tool counts as not
    // installed.
    return ReadText(key.get(), nullptr, tool, 260 * sizeof(WCHAR)) &&
           GetFileAttributesW(tool.c_str()) != INVALID_FILE_ATTRIBUTES &&
           ReadText(key.get(), u"QdmApi", library, 128 * sizeof(WCHAR));
}

// The caller holds the lock. The entries are cleared along with the module because they would
// otherwise point into code that is no longer mapped.
void UnloadLocked(DocMonBinding& binding)
{
    if (binding.library != nullptr) FreeLibrary(binding.library);
    binding.library = nullptr;
    for (FARPROC& entry : binding.entries) entry = nullptr;
    binding.newerRecord = false;
}

// Loads the library and looks every entry point up; a required one missing
// unloads it again with -996.
bool LoadLocked(DocMonBinding& binding, const std::u16string& path, int& error)
{
    binding.library = LoadLibraryW(path.c_str());
    if (binding.library == nullptr) {
        // A library that cannot be loaded reports 0, the same as a client that is not installed;
        // only a missing required entry has its own code.
        error = 0;
        return false;
    }
    for (int i = 0; i < kDocMonEntryCount; ++i) {
        binding.entries[i] = GetProcAddress(binding.library, kEntryNames[i]);
        if (binding.entries[i] == nullptr && i < kRequiredEntries) {
            UnloadLocked(binding);
            error = kDocMonMissingEntry;
            return false;
        }
    }
    // The entry is optional, so its presence is what tells the two record layouts apart.
    binding.newerRecord = binding.entries[kSetDataEx] != nullptr;
    return true;
}

// strncpy into a fixed field: zero-padded, without a terminator when the
// text fills it.
template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    // With a field of 64, a text of 10 bytes is followed by 54 zeros, while one of 70 bytes is cut
    // to 64 and has no terminator. Read such fields with FieldText, not as C strings.
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

// The text of a fixed field (up to its first zero or its end).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    const void* end = std::memchr(field, 0, N);
    return std::string_view(field, end != nullptr ? static_cast<const char*>(end) - field : N);
}

// Seconds since 1970 (UTC) of the platform clock.
std::uint64_t UnixNow()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks from 1601; this is the tick count at the start of 1970.
    // A clock set earlier gives 0 instead of wrapping round.
    constexpr std::uint64_t kEpochTicks = 116444736000000000ull;
    return ticks > kEpochTicks ? (ticks - kEpochTicks) / 10000000ull : 0;
}

// Hands the older record, built from the job block, to "QdmSetQdmData".
int SubmitOlderRecord(DataProc setData, HANDLE handle, const DocMonJobBlock& job)
{
    const std::size_t count = job.destinationCount;
    // One destination makes 536 + 660 = 1196 bytes, head and destinations in a single allocation.
    const std::size_t size = kDocMonOldHeadSize + kDocMonOldDestinationSize * count;
    win::ScopedGlobal block(GlobalAlloc(GMEM_FIXED, size));
    if (!block.valid()) return 0;
    auto* bytes = static_cast<BYTE*>(block.get());
    std::memset(bytes, 0, size);
    const std::span<BYTE> record(bytes, size);
    win::StoreLe32(record, 0, static_cast<std::uint32_t>(count));
    // The older layout has its own codes: the 3 that DocMonJobInit sets becomes 2, any other value
    // 0.
    win::StoreLe32(record, 4, job.value3 == 3 ? 2 : 0);
    win::StoreLe32(record, 8, job.value11);
    std::memcpy(bytes + 12, job.portName, sizeof job.portName);
    std::memcpy(bytes + 272, job.printerName, sizeof job.printerName);
    // The head holds the absolute address of the first destination, which follows it in the same
    // block, so the block cannot be copied elsewhere without setting this field anew.
    const std::uint64_t first = reinterpret_cast<std::uintptr_t>(bytes + kDocMonOldHeadSize);
    std::memcpy(bytes + 528, &first, sizeof first);
    const auto* destinations = reinterpret_cast<const DocMonDestinationBlock*>(job.destination);
    // The job block's count must match the number of blocks its pointer leads to; a null pointer
    // leaves the destinations zero-filled.
    for (std::size_t i = 0; i < count && destinations != nullptr; ++i) {
        const DocMonDestinationBlock& from = destinations[i];
        const std::size_t at = kDocMonOldHeadSize + kDocMonOldDestinationSize * i;
        BYTE* to = bytes + at;
        win::StoreLe32(record, at, static_cast<std::uint32_t>(kDocMonOldDestinationSize));
        // Only kind 6, a fax with a destination line, keeps a mark here. Staple, delay and
        // destination text have no place in the 660 bytes and are not passed on.
        win::StoreLe32(record, at + 4, from.kind == 6 ? 1 : 0);
        win::StoreLe32(record, at + 8, from.submitTime);
        std::memcpy(to + 12, from.portName, sizeof from.portName);
        std::memcpy(to + 272, from.jobId, sizeof from.jobId);
        std::memcpy(to + 336, from.documentName, sizeof from.documentName);
        std::memcpy(to + 596, from.faxLine1, sizeof from.faxLine1);
        std::memcpy(to + 628, from.faxLine2, sizeof from.faxLine2);
    }
    return setData(handle, bytes);
}

}  // namespace

// --- Binding

HANDLE OpenDocMonEx(int mode, int& error)
{
    error = 0;
    DocMonBinding& binding = DocMonLibrary();
    std::lock_guard<std::mutex> guard(binding.lock);
    // The registry is consulted only for the first handle; later opens use the library already
    // loaded, even if the key has changed meanwhile.
    if (binding.openHandles == 0) {
        std::u16string library;
        if (!FindDocMonClient(library)) return nullptr;
        if (binding.library == nullptr && !LoadLocked(binding, library, error)) return nullptr;
    }
    const auto initialize = Entry<InitializeDocMonProc>(binding, kInitialize);
    if (initialize == nullptr) return nullptr;
    ++binding.openHandles;
    HANDLE handle = initialize(mode);
    if (handle != nullptr) return handle;
    // The reference taken for it is given back.
    if (--binding.openHandles == 0) UnloadLocked(binding);
    return nullptr;
}

HANDLE OpenDocMon(int mode)
{
    int error = 0;
    return OpenDocMonEx(mode, error);
}

int CloseDocMon(HANDLE handle)
{
    if (handle == nullptr) return 0;
    DocMonBinding& binding = DocMonLibrary();
    std::lock_guard<std::mutex> guard(binding.lock);
    const auto uninitialize = Entry<HandleProc>(binding, kUnInitialize);
    if (uninitialize == nullptr || binding.openHandles == 0) return 0;
    // The library must still be mapped for this call, so the count drops and the unload follows
    // only afterwards.
    const int result = uninitialize(handle);
    if (--binding.openHandles == 0) UnloadLocked(binding);
    return result;
}

// Answers for the library loaded at this moment: without an open handle it is false, whatever is
// installed.
bool DocMonHasNewerRecord()
{
    DocMonBinding& binding = DocMonLibrary();
    std::lock_guard<std::mutex> guard(binding.lock);
    return binding.newerRecord;
}

void DocMonExec(HANDLE handle)
{
    DocMonBinding& binding = DocMonLibrary();
    HandleProc exec = nullptr;
    {
        std::lock_guard<std::mutex> guard(binding.lock);
        // Only the lookup is locked; the call runs outside the lock so that other threads can open
        // and close handles meanwhile. The caller's open handle keeps the library loaded, so it
        // must not be closed before the call returns.
        exec = Entry<HandleProc>(binding, kExec);
    }
    if (exec != nullptr && handle != nullptr) exec(handle);
}

// --- Job record

void DocMonJobInit(DocMonJobRecord& record)
{
    // Clears the handle without closing it, so a record with an open handle goes through
    // DocMonJobReset instead.
    std::memset(&record, 0, sizeof record);
    record.job.size = sizeof(DocMonJobBlock);
    record.job.destinationCount = 1;
    record.job.value3 = 3;
    record.job.value11 = 11;
    record.destination.size = sizeof(DocMonDestinationBlock);
}

void DocMonJobReset(DocMonJobRecord& record)
{
    if (record.handle != 0) CloseDocMon(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(record.handle)));
    DocMonJobInit(record);
}

bool DocMonJobStart(DocMonJobRecord& record, JobInfoRecord& jobInfo, IDeviceModelMgr& model)
{
    // The handle is read before anything is set, so the record must have been through
    // DocMonJobInit before its first start. A record still in use is closed and cleared here.
    if (record.handle != 0) DocMonJobReset(record);
    HANDLE handle = OpenDocMon(0);
    if (handle == nullptr) return false;
    record.handle = reinterpret_cast<std::uintptr_t>(handle);
    TextProc createJobId = nullptr;
    TextProc createClientId = nullptr;
    {
        DocMonBinding& binding = DocMonLibrary();
        std::lock_guard<std::mutex> guard(binding.lock);
        createJobId = Entry<TextProc>(binding, kCreateJobId);
        createClientId = Entry<TextProc>(binding, kCreateClientId);
    }
    // The library writes at most 64 bytes into each; the last stays zero.
    char jobId[65] = {};
    char clientId[65] = {};
    if (createJobId == nullptr || createClientId == nullptr || createJobId(handle, jobId) == 0 ||
        createClientId(handle, clientId) == 0) {
        DocMonJobReset(record);
        return false;
    }
    // The ids go in before DocMonJobFillFromJobInfo, which joins them into the id it stores in the
    // job information.
    CopyField(record.destination.jobId, std::string_view(jobId, strnlen(jobId, 64)));
    CopyField(record.clientId, std::string_view(clientId, strnlen(clientId, 64)));
    DocMonJobFillFromJobInfo(record, jobInfo);
    DocMonJobFillFromSettings(record, model);
    if (std::string_view(JobInfoGetString(jobInfo, kJobInfoJobType)) == "Fax") DocMonJobFillFaxInfo(record, jobInfo);
    return true;
}

void DocMonJobFillFromJobInfo(DocMonJobRecord& record, JobInfoRecord& jobInfo)
{
    const auto text = [&](JobInfoField field) { return std::string_view(JobInfoGetString(jobInfo, field)); };
    CopyField(record.job.portName, text(kJobInfoPortName));
    CopyField(record.job.printerName, text(kJobInfoPrinterName));
    CopyField(record.job.userName, text(kJobInfoUserName));
    CopyField(record.destination.portName, text(kJobInfoPortName));
    CopyField(record.destination.documentName, text(kJobInfoDocumentName));
    CopyField(record.destination.destination, text(kJobInfoDestination));
    record.destination.kind =
        DocMonJobKind(std::string(text(kJobInfoJobType)), std::string(text(kJobInfoJobControlText)));
    const std::string_view client = FieldText(record.clientId);
    const std::string_view job = FieldText(record.destination.jobId);
    // The 2 stands for the dot and the terminator, keeping the joined id within 128 bytes. Ids of
    // 63 and 63 just fit; two full ids of 64 make 130, and then no id is stored rather than a cut
    // one.
    if ((!client.empty() || !job.empty()) && client.size() + job.size() + 2 <= 128) {
        const std::string id = std::string(client) + "." + std::string(job);
        JobInfoSetString(jobInfo, kJobInfoDocMonJobId, id.c_str());
    }
}

void DocMonJobFillFromSettings(DocMonJobRecord& record, IDeviceModelMgr& model)
{
    std::string staple;
    // Any readable value other than "Off" counts as stapling; an option that cannot be read counts
    // as none.
    record.destination.staple = model.GetOptionA("StapleInMenu", staple) == S_OK && staple != "Off" ? 1 : 0;
    std::int32_t delayed = 0;
    // The low 16 bits hold hour * 256 + minute, so 14:30 is 14 * 256 + 30 = 3614. If the option
    // cannot be read the field keeps its earlier value, which is 0 after DocMonJobInit.
    if (model.GetOptionInt("DelayedPrintTime", delayed) == S_OK)
        record.delayedStart = static_cast<std::uint16_t>(delayed & 0xFFFF);
}

void DocMonJobFillFaxInfo(DocMonJobRecord& record, const JobInfoRecord& jobInfo)
{
    CopyField(record.destination.faxLine1, JobInfoGetString(jobInfo, kJobInfoFaxLine1));
    CopyField(record.destination.faxLine2, JobInfoGetString(jobInfo, kJobInfoFaxLine2));
    record.destination.kind = DocMonJobKind("Fax", JobInfoGetString(jobInfo, kJobInfoJobControlText));
}

void DocMonJobSubmit(DocMonJobRecord& record)
{
    record.destination.submitTime = static_cast<std::uint32_t>(UnixNow() & 0xFFFFFFFFu);
    // Only a delayed print gets a wait. It is worked out at submission, since it depends on the
    // present local time.
    if (record.destination.kind == 5) {
        SYSTEMTIME local{};
        GetLocalTime(&local);
        const std::uint32_t secondsOfDay =
            static_cast<std::uint32_t>(local.wHour) * 3600 + static_cast<std::uint32_t>(local.wMinute) * 60 +
            local.wSecond;
        record.destination.delaySeconds = DocMonDelaySeconds(secondsOfDay, record.delayedStart);
    }
    // The pointer leads into this very record, so it is set just before the call; a copy of the
    // record made earlier or later would not carry a usable one.
    record.job.destination = reinterpret_cast<std::uintptr_t>(&record.destination);
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(record.handle));
    DataProc setDataEx = nullptr;
    DataProc setData = nullptr;
    {
        DocMonBinding& binding = DocMonLibrary();
        std::lock_guard<std::mutex> guard(binding.lock);
        setDataEx = Entry<DataProc>(binding, kSetDataEx);
        setData = Entry<DataProc>(binding, kSetData);
    }
    int accepted = 0;
    if (handle == nullptr) {
        accepted = 0;
    } else if (setDataEx != nullptr) {
        accepted = setDataEx(handle, &record.job);
    } else if (setData != nullptr) {
        accepted = SubmitOlderRecord(setData, handle, record.job);
    }
    record.submitted = accepted != 0 ? 1 : 0;
}

// Turns the job type into the number stored as the destination's kind. The comparison is exact and
// case-sensitive, and an unknown type gives 0.
std::uint32_t DocMonJobKind(const std::string& jobType, const std::string& jobControlText)
{
    if (jobType == "SecurePrint") return 3;
    if (jobType == "SamplePrint") return 4;
    if (jobType == "DelayedPrint") return 5;
    if (jobType == "SaveToMailBox") return 9;
    if (jobType == "Form") return 8;
    if (jobType != "Fax") return 0;
    // Line by line; the last line needs no line feed.
    for (std::size_t start = 0; start < jobControlText.size();) {
        const std::size_t end = jobControlText.find('\n', start);
        const std::string_view line(jobControlText.data() + start,
                                    (end == std::string::npos ? jobControlText.size() : end) - start);
        // The attribute counts only at the very start of a line. One such line makes the fax kind
        // 6; a fax without any is kind 1.
        if (line.substr(0, kFaxDestinationLine.size()) == kFaxDestinationLine) return 6;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 1;
}

std::uint32_t DocMonDelaySeconds(std::uint32_t secondsOfDay, std::uint16_t delayedStart)
{
    // A number that is no time of day gives the job no start time, as its
    // header has none: it starts now.
    if (!IsTimeOfDay(delayedStart)) return 0;
    const std::uint32_t hour = static_cast<std::uint32_t>(TimeOfDayHour(delayedStart));
    const std::uint32_t minute = static_cast<std::uint32_t>(TimeOfDayMinute(delayedStart));
    const std::uint32_t target = hour * 3600 + minute * 60;
    // Whole minutes are compared so that the start minute itself does not count as past. For a
    // 14:30 start, 14:00:00 waits 52200 - 50400 = 1800 seconds, 14:30:20 waits 0, and 14:31:00
    // waits until tomorrow, 138600 - 52260 = 86340.
    const std::uint32_t nowMinute = secondsOfDay / 60;
    std::uint32_t start = target;
    if (nowMinute > hour * 60 + minute) start += 86400;
    // Within the start minute the start is now: never a negative wait.
    return start > secondsOfDay ? start - secondsOfDay : 0;
}

}  // namespace Kvpf
