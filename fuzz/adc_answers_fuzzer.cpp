// Feeds arbitrary answers of the device-communication library to the
// binding that reads them (ui/devinfo/adclibrary.h): a simulated device,
// built into the process as a library of the machine, answers every call
// from the input: result codes, booleans, integers, strings of any length
// (the device writes at most the 256 bytes of an address or the 32 of any
// other string, without a terminator when it fills them), the tray count
// and tray records of random bytes. The binding's readers and the record's
// fields must stay inside the buffers and the record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "devinfo/adclibrary.h"
#include "fuzz_feed.h"
#include "machine/machine.h"

namespace {

// The answers left of the current input.
struct Feed : fuzzsupport::Feed {
    // 0, the warning 8, or a failure code.
    std::int32_t Code()
    {
        const std::uint8_t b = Byte();
        return b < 128 ? 0 : b < 192 ? 8 : b;
    }
};

Feed g_feed;
int g_device = 0;

void* FuzzOpenDevice(const char*, const char*, std::int32_t) { return g_feed.Byte() == 0xFF ? nullptr : &g_device; }
std::int32_t FuzzCloseDevice(void*) { return 0; }
std::int32_t FuzzGetValueBoolean(void*, const char*, std::uint16_t, std::uint16_t* flag)
{
    g_feed.Bytes(flag, sizeof *flag);
    return g_feed.Code();
}
std::int32_t FuzzGetValueInteger(void*, const char*, std::uint16_t, std::int32_t* value)
{
    g_feed.Bytes(value, sizeof *value);
    return g_feed.Code();
}
std::int32_t FuzzGetValueString(void*, const char* name, std::uint16_t, char* buffer)
{
    const std::size_t room = std::strcmp(name, "_VADAVO_NetworkAddress") == 0 ? Kvpf::kAdcAddressBuffer
                                                                              : Kvpf::kAdcCommunityBuffer;
    const std::size_t length = std::min<std::size_t>(g_feed.Byte() | (g_feed.Byte() << 8), room);
    g_feed.Bytes(buffer, length);
    return g_feed.Code();
}
std::int32_t FuzzGetNumberOfInputTrayInfo(void*, std::int16_t* count)
{
    g_feed.Bytes(count, sizeof *count);
    return g_feed.Code();
}
std::int32_t FuzzGetInputTrayInfo(void*, std::uint16_t, void* record)
{
    g_feed.Bytes(record, Kvpf::TrayInfoRecord::kSize);
    return g_feed.Code();
}

const machine::SystemModuleRegistration kFuzzDevice{
    u"fuzzadc.dll",
    {
        {"VADAVO_OpenDevice", machine::ExportOf(&FuzzOpenDevice)},
        {"VADAVO_CloseDevice", machine::ExportOf(&FuzzCloseDevice)},
        {"VADAVO_GetValueBoolean", machine::ExportOf(&FuzzGetValueBoolean)},
        {"VADAVO_GetValueInteger", machine::ExportOf(&FuzzGetValueInteger)},
        {"VADAVO_GetValueString", machine::ExportOf(&FuzzGetValueString)},
        {"VADAVO_GetNumberOfInputTrayInfo", machine::ExportOf(&FuzzGetNumberOfInputTrayInfo)},
        {"VADAVO_GetInputTrayInfo", machine::ExportOf(&FuzzGetInputTrayInfo)},
    }};

// Names the retrieval reads, booleans and integers alike.
constexpr const char* kNames[] = {"HardDisk", "Finisher", "RomVersion", "Memory", "InputTrayCount", "HCF",
                                  "PermissionMailbox"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool bound = Kvpf::AdcSetLibraryPath("fuzzadc.dll") && Kvpf::AdcBindKernelFunctions();
    if (!bound || size > 0x10000) return 0;
    g_feed = Feed{{data, size}};
    Kvpf::AdcHandle device = Kvpf::AdcOpenDevice("reso", "device", 0);
    if (device == nullptr) return 0;
    std::string text;
    Kvpf::AdcGetValueString(device, "_VADAVO_NetworkAddress", 0, Kvpf::kAdcAddressBuffer, text);
    Kvpf::AdcGetValueString(device, "_VADAVO_CommunityName", 0, Kvpf::kAdcCommunityBuffer, text);
    for (const char* name : kNames) {
        std::uint16_t flag = 0;
        std::int32_t value = 0;
        Kvpf::AdcGetValueBoolean(device, name, 0, &flag);
        Kvpf::AdcGetValueInteger(device, name, 0, &value);
        Kvpf::AdcGetValueString(device, name, 0, Kvpf::kAdcCommunityBuffer, text);
    }
    std::int16_t count = 0;
    if (Kvpf::AdcSucceeded(Kvpf::AdcGetNumberOfInputTrayInfo(device, &count))) {
        // The device's count is believed only as far as a retrieval reads.
        for (int index = 0; index < std::min<int>(count, 8); ++index) {
            Kvpf::TrayInfoRecord record;
            if (!Kvpf::AdcSucceeded(Kvpf::AdcGetInputTrayInfo(device, static_cast<std::uint16_t>(index), &record)))
                break;
            std::size_t seen = record.MediaName().size() + record.ColorName().size();
            seen += static_cast<std::size_t>(record.Width() ^ record.Length()) & 1u;
            if (seen > Kvpf::TrayInfoRecord::kSize) __builtin_trap();
        }
    }
    Kvpf::AdcCloseDevice(device);
    return 0;
}
