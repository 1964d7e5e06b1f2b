// The sample printer's device-communication library: a simulated device that
// answers the library's calls from the INI file
// C:\ProgramData\KvpfDevice\device.ini:
//   [Boolean] NAME=0|1, [Integer] NAME=number, [String] NAME=text
//             (the network address and community name are the strings
//             "_VADAVO_NetworkAddress" and "_VADAVO_CommunityName");
//   [Tray0] .. [Tray6] Width=, Length= (micrometres), Media=, Color=, or
//             Raw= the whole 560-byte record in hexadecimal; the
//             tray count is the highest tray section + 1 unless
//             [Integer] InputTrayCount gives it;
//   [Result] CALL=code scripts a failure: CALL is the export's name after
//             "VADAVO_", alone ("SelectDevice=8") or with "." and the value
//             name or tray index ("GetValueBoolean.HardDisk=1",
//             "GetInputTrayInfo.2=1"). Any code but 0 makes OpenDevice fail.
// Without the file the open fails. A value the file does not hold answers 1.
//
// Every call is appended to C:\ProgramData\KvpfDevice\calls.log, one line
// each, and so are the library's load ("attach") and unload ("detach"), for
// the tests to read the order of the calls back.
//
// The library is given no buffer lengths: it writes at most 256 bytes for
// the network address and 32 for any other string, and cuts an over-long
// answer there without a terminator, as the device does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calllog.h"
#include "win/files.h"
#include "win/handleapi.h"
#include "win/ini.h"
#include "win/modules.h"

#define KV_HELPER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kIniFile[] = "C:\\ProgramData\\KvpfDevice\\device.ini";
constexpr char16_t kIniFileWide[] = u"C:\\ProgramData\\KvpfDevice\\device.ini";
constexpr char16_t kLogFile[] = u"C:\\ProgramData\\KvpfDevice\\calls.log";
constexpr std::size_t kAddressBytes = 256;
constexpr std::size_t kStringBytes = 32;
constexpr std::size_t kRecordBytes = 560;
constexpr char kMissing[] = "\x01";

struct Device {
    std::uint16_t mode = 0;
};

void Log(const std::string& line) { kvhelper::AppendCallLog(kLogFile, line); }

// The value of the file, or false when the file or the key is missing.
bool Read(const char* section, const std::string& key, std::string& value)
{
    std::string buffer(4096, '\0');
    const DWORD n = GetPrivateProfileStringA(section, key.c_str(), kMissing, buffer.data(),
                                             static_cast<DWORD>(buffer.size()), kIniFile);
    buffer.resize(n);
    if (buffer == kMissing) return false;
    value = buffer;
    return true;
}

bool ReadNumber(const char* section, const std::string& key, long& value)
{
    std::string text;
    if (!Read(section, key, text)) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return end != text.c_str();
}

// The scripted code of the call (0 when none is scripted).
std::int32_t Scripted(const std::string& call)
{
    long code = 0;
    return ReadNumber("Result", call, code) ? static_cast<std::int32_t>(code) : 0;
}

bool FileExists() { return GetFileAttributesW(kIniFileWide) != INVALID_FILE_ATTRIBUTES; }

std::string Text(const char* text) { return text ? text : "(null)"; }

void PutInt(std::uint8_t* record, std::size_t offset, long value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutText(std::uint8_t* record, std::size_t offset, std::size_t field, const std::string& text)
{
    const std::size_t n = text.size() < field - 1 ? text.size() : field - 1;
    std::memcpy(record + offset, text.data(), n);
}

}  // namespace

KV_HELPER_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) Log("attach");
    if (reason == DLL_PROCESS_DETACH) Log("detach");
    return TRUE;
}

KV_HELPER_EXPORT void* VADAVO_OpenDevice(const char* addResoDll, const char* deviceDll, std::int32_t reserved)
{
    Log("OpenDevice " + Text(addResoDll) + " " + Text(deviceDll) + " " + std::to_string(reserved));
    if (!FileExists() || Scripted("OpenDevice") != 0) return nullptr;
    return new Device;
}

KV_HELPER_EXPORT std::int32_t VADAVO_CloseDevice(void* device)
{
    Log("CloseDevice");
    delete static_cast<Device*>(device);
    return 0;
}

KV_HELPER_EXPORT std::int32_t VADAVO_SetAttribute(void* device, const char* name, const void* value)
{
    if (!device || !name || !value) return 1;
    const std::string attribute = name;
    std::string shown;
    if (attribute == "_VADAVO_LangId" || attribute == "_VADAVO_Mode") {
        std::uint16_t number = 0;
        std::memcpy(&number, value, sizeof number);
        shown = std::to_string(number);
        if (attribute == "_VADAVO_Mode") static_cast<Device*>(device)->mode = number;
    } else {
        shown = static_cast<const char*>(value);
    }
    Log("SetAttribute " + attribute + " " + shown);
    return Scripted("SetAttribute." + attribute);
}

KV_HELPER_EXPORT std::int32_t VADAVO_SelectDevice(void* device, HWND, const char* port, const char* driver,
                                                  const char* sysObjectId)
{
    Log("SelectDevice " + Text(port) + " " + Text(driver) + " " + Text(sysObjectId));
    return device ? Scripted("SelectDevice") : 1;
}

namespace {

// A number of the section, logged and scripted under the call's name.
std::int32_t AnswerNumber(const char* call, const char* section, const char* name, long& value)
{
    Log(std::string(call) + " " + name);
    if (const std::int32_t code = Scripted(std::string(call) + "." + name)) return code;
    return ReadNumber(section, name, value) ? 0 : 1;
}

}  // namespace

KV_HELPER_EXPORT std::int32_t VADAVO_GetValueBoolean(void* device, const char* name, std::uint16_t,
                                                     std::uint16_t* flag)
{
    if (!device || !name || !flag) return 1;
    long value = 0;
    const std::int32_t code = AnswerNumber("GetValueBoolean", "Boolean", name, value);
    if (code == 0) *flag = value != 0 ? 1 : 0;
    return code;
}

KV_HELPER_EXPORT std::int32_t VADAVO_GetValueInteger(void* device, const char* name, std::uint16_t,
                                                     std::int32_t* result)
{
    if (!device || !name || !result) return 1;
    long value = 0;
    const std::int32_t code = AnswerNumber("GetValueInteger", "Integer", name, value);
    if (code == 0) *result = static_cast<std::int32_t>(value);
    return code;
}

KV_HELPER_EXPORT std::int32_t VADAVO_GetValueString(void* device, const char* name, std::uint16_t, char* buffer)
{
    if (!device || !name || !buffer) return 1;
    Log(std::string("GetValueString ") + name);
    if (const std::int32_t code = Scripted(std::string("GetValueString.") + name)) return code;
    std::string value;
    if (!Read("String", name, value)) return 1;
    const std::size_t room = std::string(name) == "_VADAVO_NetworkAddress" ? kAddressBytes : kStringBytes;
    // An answer that fills the room is cut without its terminator.
    const std::size_t n = value.size() + 1 < room ? value.size() + 1 : room;
    std::memcpy(buffer, value.c_str(), n);
    return 0;
}

KV_HELPER_EXPORT std::int32_t VADAVO_GetNumberOfInputTrayInfo(void* device, std::int16_t* count)
{
    if (!device || !count) return 1;
    Log("GetNumberOfInputTrayInfo");
    if (const std::int32_t code = Scripted("GetNumberOfInputTrayInfo")) return code;
    long n = 0;
    if (!ReadNumber("Integer", "InputTrayCount", n)) {
        n = 0;
        std::string value;
        for (int tray = 0; tray < 16; ++tray)
            if (Read(("Tray" + std::to_string(tray)).c_str(), "Width", value)) n = tray + 1;
    }
    *count = static_cast<std::int16_t>(n);
    return 0;
}

KV_HELPER_EXPORT std::int32_t VADAVO_GetInputTrayInfo(void* device, std::uint16_t index, void* record)
{
    if (!device || !record) return 1;
    Log("GetInputTrayInfo " + std::to_string(index));
    if (const std::int32_t code = Scripted("GetInputTrayInfo." + std::to_string(index))) return code;
    const std::string section = "Tray" + std::to_string(index);
    auto* bytes = static_cast<std::uint8_t*>(record);
    std::string raw;
    if (Read(section.c_str(), "Raw", raw)) {
        // The whole record as hexadecimal text, the rest of it zero.
        std::memset(bytes, 0, kRecordBytes);
        for (std::size_t i = 0; i + 1 < raw.size() && i / 2 < kRecordBytes; i += 2)
            bytes[i / 2] = static_cast<std::uint8_t>(std::strtoul(raw.substr(i, 2).c_str(), nullptr, 16));
        return 0;
    }
    long width = 0;
    long length = 0;
    if (!ReadNumber(section.c_str(), "Width", width) || !ReadNumber(section.c_str(), "Length", length)) return 1;
    std::string media;
    std::string color;
    Read(section.c_str(), "Media", media);
    Read(section.c_str(), "Color", color);
    std::memset(bytes, 0, kRecordBytes);
    PutInt(bytes, 8, width);
    PutInt(bytes, 12, length);
    PutText(bytes, 424, 64, media);
    PutText(bytes, 488, 72, color);
    return 0;
}
