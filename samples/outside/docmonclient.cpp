// Stand-in of the document-monitor client library ("QdmApi"), installed with
// the maker's monitor tool. It follows no job: it writes every call it
// receives, with the blocks it was handed, to
// C:\ProgramData\KvpfOutside\docmon.log, one line each, and answers as the
// driver relies on.
//
// Settings (drvhost setting NAME VALUE):
//   docmon_init    "null" makes QdmInitializeDocMon answer no handle
//   docmon_submit  "0" makes QdmSetQdmDataEx and QdmSetQdmData refuse
// Built with KV_DOCMON_OLD the library lacks QdmSetQdmDataEx (the older
// record is handed); with KV_DOCMON_BROKEN it lacks QdmSetJobId, so that
// the driver refuses it as a whole.
#include <cstdint>
#include <cstring>
#include <string>

#include "helpers/calllog.h"
#include "machine/machine.h"
#include "win/files.h"
#include "win/littleendian.h"

#define KV_DOCMON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char16_t kDocMonLogFolder[] = u"C:\\ProgramData\\KvpfOutside";
constexpr char16_t kDocMonLogFile[] = u"C:\\ProgramData\\KvpfOutside\\docmon.log";

void Record(const std::string& line)
{
    CreateDirectoryW(kDocMonLogFolder, nullptr);
    kvhelper::AppendCallLog(kDocMonLogFile, line);
}

// A fixed text field up to its first zero or its end.
std::string Field(const BYTE* at, std::size_t size)
{
    const void* end = std::memchr(at, 0, size);
    return std::string(reinterpret_cast<const char*>(at),
                       end != nullptr ? static_cast<const BYTE*>(end) - at : size);
}

// Handles are counted from 0x100 so that each open is told apart.
std::uintptr_t g_nextHandle = 0x100;
int g_nextId = 1;

int Accepts() { return machine::Setting("docmon_submit") == "0" ? 0 : 1; }

std::string Handle(void* handle) { return std::to_string(reinterpret_cast<std::uintptr_t>(handle)); }

}  // namespace

KV_DOCMON_EXPORT void* QdmInitializeDocMon(int mode)
{
    if (machine::Setting("docmon_init") == "null") {
        Record("init " + std::to_string(mode) + " -> none");
        return nullptr;
    }
    void* handle = reinterpret_cast<void*>(g_nextHandle++);
    Record("init " + std::to_string(mode) + " -> " + Handle(handle));
    return handle;
}

KV_DOCMON_EXPORT int QdmUnInitializeDocMon(void* handle)
{
    Record("uninit " + Handle(handle));
    return 1;
}

KV_DOCMON_EXPORT int QdmCreateJobId(void* handle, char* text)
{
    const std::string id = "JOB" + std::to_string(g_nextId++);
    std::memcpy(text, id.c_str(), id.size() + 1);
    Record("jobid " + Handle(handle) + " " + id);
    return 1;
}

KV_DOCMON_EXPORT int QdmCreateClientId(void* handle, char* text)
{
    const std::string id = "CLIENT7";
    std::memcpy(text, id.c_str(), id.size() + 1);
    Record("clientid " + Handle(handle) + " " + id);
    return 1;
}

#ifndef KV_DOCMON_OLD
// Reads the 812-byte destination block the job block's last field points
// to, as the monitor does.
KV_DOCMON_EXPORT int QdmSetQdmDataEx(void* handle, void* block)
{
    const auto* job = static_cast<const BYTE*>(block);
    std::uint64_t address = 0;
    std::memcpy(&address, job + 600, sizeof address);
    const auto* dest = reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(address));
    const std::span<const BYTE> destination(dest, 812);
    Record("dataex " + Handle(handle) + " size=" + std::to_string(win::LoadLe32({job, 8}, 0)) +
           " count=" + std::to_string(win::LoadLe32({job, 8}, 4)) + " port=" + Field(job + 16, 260) +
           " printer=" + Field(job + 276, 256) + " user=" + Field(job + 532, 64) + " dest=" +
           std::to_string(win::LoadLe32(destination)) + " kind=" + std::to_string(win::LoadLe32(destination, 4)) +
           " time=" + std::to_string(win::LoadLe32(destination, 8)) + " jobid=" + Field(dest + 272, 64) +
           " doc=" + Field(dest + 336, 260) + " fax1=" + Field(dest + 596, 32) + " fax2=" + Field(dest + 628, 32) +
           " staple=" + std::to_string(win::LoadLe32(destination, 660)) +
           " delay=" + std::to_string(win::LoadLe32(destination, 664)) + " field11=" + Field(dest + 732, 80));
    return Accepts();
}
#endif

KV_DOCMON_EXPORT int QdmSetQdmData(void* handle, void* block)
{
    const auto* head = static_cast<const BYTE*>(block);
    const std::uint32_t count = win::LoadLe32({head, 536});
    std::uint64_t address = 0;
    std::memcpy(&address, head + 528, sizeof address);
    const auto* dest = reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(address));
    const std::span<const BYTE> destination(dest, 660);
    Record("data " + Handle(handle) + " size=" + std::to_string(536 + 660 * count) + " count=" + std::to_string(count) +
           " style=" + std::to_string(win::LoadLe32({head, 536}, 4)) + " port=" + Field(head + 12, 260) +
           " printer=" + Field(head + 272, 256) + " first=" + std::to_string(dest - head) + " dest=" +
           std::to_string(win::LoadLe32(destination)) + " kind=" + std::to_string(win::LoadLe32(destination, 4)) +
           " jobid=" + Field(dest + 272, 64) + " doc=" + Field(dest + 336, 260));
    return Accepts();
}

KV_DOCMON_EXPORT int QdmExecDocMon(void* handle)
{
    Record("exec " + Handle(handle));
    return 1;
}

// The entry points the driver binds but does not call.
#define KV_DOCMON_STUB(name)                     \
    KV_DOCMON_EXPORT int name(void*)             \
    {                                            \
        Record(std::string("unexpected ") + #name); \
        return 0;                                \
    }
KV_DOCMON_STUB(QdmSetGroupStyle)
#ifndef KV_DOCMON_BROKEN
KV_DOCMON_STUB(QdmSetJobId)
#endif
KV_DOCMON_STUB(QdmSetDestinationCount)
KV_DOCMON_STUB(QdmSetPortName)
KV_DOCMON_STUB(QdmSetFriendlyName)
KV_DOCMON_STUB(QdmSetParamStyle)
KV_DOCMON_STUB(QdmExecDocMonPreferences)
KV_DOCMON_STUB(QdmSetJobDestinations)
KV_DOCMON_STUB(QdmExecDocMonWithStatus)
KV_DOCMON_STUB(QdmExecDocMonPreferencesWithStatus)
