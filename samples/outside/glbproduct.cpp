// Stand-in of the security-marking product's driver-interface library,
// installed apart from the driver. It keeps no marking of its own: it writes
// every call it receives, with the records and blocks it was handed, to
// C:\ProgramData\KvpfOutside\glb.log, one line each, and answers as the
// driver relies on.
//
// Settings (drvhost setting NAME VALUE):
//   glb_ids       public item IDs the ID list names, comma-separated
//                 (default "8,262")
//   glb_dialog    "accept" (default) answers 1 with a settings block,
//                 "cancel" 2, "fail" -1
//   glb_enabled   "0" makes an accepted dialog turn the marking off
//   glb_conflict  the conflict check's answer: "1" (default), "0" or "-1"
//   glb_settings  "0" makes KVGLB_SetGLBSettings refuse
//   glb_outputs   the number of outputs (default 1)
//   glb_handle    "null" makes KVGLB_CreateHandle answer no handle
// Built with KV_GLB_BARE the library lacks KVGLB_DisplayUI and
// KVGLB_CheckConflict.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/calllog.h"
#include "machine/machine.h"
#include "win/files.h"
#include "win/littleendian.h"

#define KV_GLB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char16_t kGlbLogFolder[] = u"C:\\ProgramData\\KvpfOutside";
constexpr char16_t kGlbLogFile[] = u"C:\\ProgramData\\KvpfOutside\\glb.log";
constexpr int kGlbSettingsSize = 16;

void Record(const std::string& line)
{
    CreateDirectoryW(kGlbLogFolder, nullptr);
    kvhelper::AppendCallLog(kGlbLogFile, line);
}

std::string GlbSetting(const char* name, const std::string& fallback)
{
    const std::string value = machine::Setting(name);
    return value.empty() ? fallback : value;
}

int GlbNumber(const char* name, int fallback)
{
    try {
        return std::stoi(GlbSetting(name, std::to_string(fallback)));
    } catch (...) {
        return fallback;
    }
}

std::vector<int> GlbIds()
{
    std::vector<int> ids;
    const std::string text = GlbSetting("glb_ids", "8,262");
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        try {
            if (!part.empty()) ids.push_back(std::stoi(part));
        } catch (...) {
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

std::string Text(const char* text) { return text == nullptr ? std::string("(null)") : std::string(text); }

std::string HexBytes(const unsigned char* bytes, int size)
{
    static const char kDigits[] = "0123456789abcdef";
    if (bytes == nullptr) return "(null)";
    std::string out;
    for (int i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out.empty() ? "-" : out;
}

// The records as "id=value" pairs.
std::string Records(const unsigned char* records)
{
    if (records == nullptr) return "(null)";
    std::string out;
    const std::size_t count = GlbIds().size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const unsigned char> record(records + i * 12, 12);
        if (i != 0) out.append(" ");
        out.append(std::to_string(win::LoadLe16(record, 8)))
            .append("=")
            .append(std::to_string(static_cast<std::int32_t>(win::LoadLe32(record, 4))));
    }
    return out;
}

std::uintptr_t g_glbNextHandle = 0x700;

std::string Handle(void* handle) { return std::to_string(reinterpret_cast<std::uintptr_t>(handle)); }

}  // namespace

KV_GLB_EXPORT void* KVGLB_CreateHandle(const char* printer, const char* driver, const char* pdl, int model)
{
    const std::string call = std::string("create printer=") + Text(printer) + " driver=" + Text(driver) + " pdl=" + Text(pdl) +
                             " model=" + std::to_string(model);
    if (machine::Setting("glb_handle") == "null") {
        Record(call + " -> none");
        return nullptr;
    }
    void* handle = reinterpret_cast<void*>(g_glbNextHandle++);
    Record(call + " -> " + Handle(handle));
    return handle;
}

KV_GLB_EXPORT int KVGLB_ReleaseHandle(void* handle)
{
    Record(std::string("release ") + Handle(handle));
    return 1;
}

KV_GLB_EXPORT int KVGLB_GetNumOfIDs(void* handle)
{
    const int count = static_cast<int>(GlbIds().size());
    Record(std::string("ids ") + Handle(handle) + " -> " + std::to_string(count));
    return count;
}

KV_GLB_EXPORT int KVGLB_GetIDList(void* handle, unsigned char* records)
{
    if (records == nullptr) return 0;
    const std::vector<int> ids = GlbIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto id = static_cast<std::uint16_t>(ids[i]);
        std::memcpy(records + i * 12 + 8, &id, sizeof id);
    }
    Record(std::string("idlist ") + Handle(handle));
    return 1;
}

KV_GLB_EXPORT int KVGLB_SetDriverSettings(void* handle, unsigned char* records)
{
    Record(std::string("driversettings ") + Handle(handle) + " " + Records(records));
    return 1;
}

KV_GLB_EXPORT int KVGLB_SetGLBSettings(void* handle, unsigned char* settings, int size, unsigned char* second,
                                       int secondSize)
{
    const int answer = machine::Setting("glb_settings") == "0" ? 0 : 1;
    Record(std::string("glbsettings ") + Handle(handle) + " " + HexBytes(settings, size) + " " + HexBytes(second, secondSize) +
           " -> " + std::to_string(answer));
    return answer;
}

KV_GLB_EXPORT int KVGLB_GetSizeOfSettings(void* handle)
{
    Record(std::string("size ") + Handle(handle) + " -> " + std::to_string(kGlbSettingsSize));
    return kGlbSettingsSize;
}

#ifndef KV_GLB_BARE
KV_GLB_EXPORT int KVGLB_DisplayUI(void* handle, void* owner, unsigned char* buffer, int size, int* enabled)
{
    const std::string mode = GlbSetting("glb_dialog", "accept");
    int answer = 1;
    if (mode == "cancel") answer = 2;
    if (mode == "fail") answer = -1;
    if (answer == 1 && buffer != nullptr && enabled != nullptr) {
        // The block: a signature and the bytes counted up.
        for (int i = 0; i < size; ++i) buffer[i] = static_cast<unsigned char>(i < 4 ? "GLB1"[i] : i);
        *enabled = machine::Setting("glb_enabled") == "0" ? 0 : 1;
    }
    Record(std::string("display ") + Handle(handle) + " owner=" + (owner != nullptr ? "yes" : "no") + " size=" +
           std::to_string(size) + " -> " + std::to_string(answer));
    return answer;
}

KV_GLB_EXPORT int KVGLB_CheckConflict(void* handle, unsigned char* records, unsigned char* settings, int size,
                                      void* owner)
{
    const int answer = GlbNumber("glb_conflict", 1);
    Record(std::string("conflict ") + Handle(handle) + " " + Records(records) + " " + HexBytes(settings, size) +
           " owner=" + (owner != nullptr ? "yes" : "no") + " -> " + std::to_string(answer));
    return answer;
}
#endif

KV_GLB_EXPORT int KVGLB_GetNumOfOutputs(void* handle)
{
    const int count = GlbNumber("glb_outputs", 1);
    Record(std::string("outputs ") + Handle(handle) + " -> " + std::to_string(count));
    return count;
}
