// The device-communication binding over a library of the test's own (a
// built-in module of the simulated machine): the library lives exactly as
// long as the device it opened, string answers are cut at the caller's
// buffer, and only one library path is ever used by the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "devinfo/adclibrary.h"
#include "machine/machine.h"
#include "win/modules.h"

namespace {

using namespace Kvpf;

int g_openDevices = 0;
std::string g_stringAnswer;
int g_deviceToken = 0;

void* TestOpenDevice(const char*, const char*, std::int32_t)
{
    ++g_openDevices;
    return &g_deviceToken;
}

std::int32_t TestCloseDevice(void*)
{
    --g_openDevices;
    return 0;
}

// Fills at most the 256 bytes of an address, without a terminator when the
// answer takes them all, as the device does.
std::int32_t TestGetValueString(void*, const char*, std::uint16_t, char* buffer)
{
    const std::size_t n = std::min<std::size_t>(g_stringAnswer.size() + 1, kAdcAddressBuffer);
    std::memcpy(buffer, g_stringAnswer.c_str(), n);
    return 8;
}

const machine::SystemModuleRegistration kTestLibrary{
    u"adctest.dll",
    {
        {"VADAVO_OpenDevice", machine::ExportOf(&TestOpenDevice)},
        {"VADAVO_CloseDevice", machine::ExportOf(&TestCloseDevice)},
        {"VADAVO_GetValueString", machine::ExportOf(&TestGetValueString)},
    }};

TEST(AdcLibraryTest, TheLibraryLivesFromOpenToCloseAndOnlyItsPathIsUsed)
{
    EXPECT_FALSE(AdcSetLibraryPath(nullptr));
    EXPECT_FALSE(AdcSetLibraryPath(""));
    ASSERT_TRUE(AdcSetLibraryPath("adctest.dll"));
    EXPECT_TRUE(AdcSetLibraryPath("adctest.dll"));
    EXPECT_FALSE(AdcSetLibraryPath("ADCTEST.dll")) << "paths compare case-sensitively";
    EXPECT_FALSE(AdcSetLibraryPath("other.dll"));
    ASSERT_TRUE(AdcBindKernelFunctions());

    EXPECT_EQ(GetModuleHandleW(u"adctest.dll"), nullptr);
    AdcHandle device = AdcOpenDevice("reso", "device", 0);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(GetModuleHandleW(u"adctest.dll"), nullptr) << "loaded while the device is open";

    g_stringAnswer = "192.0.2.1";
    std::string text;
    EXPECT_EQ(AdcGetValueString(device, "_VADAVO_NetworkAddress", 0, kAdcAddressBuffer, text), 8);
    EXPECT_EQ(text, "192.0.2.1");
    // An answer that fills the buffer is terminated in its last byte.
    g_stringAnswer = std::string(300, 'a');
    EXPECT_EQ(AdcGetValueString(device, "_VADAVO_NetworkAddress", 0, kAdcAddressBuffer, text), 8);
    EXPECT_EQ(text, std::string(kAdcAddressBuffer - 1, 'a'));

    // Another handle than the one opened is refused without a call.
    int stranger = 0;
    EXPECT_EQ(AdcGetValueString(&stranger, "_VADAVO_NetworkAddress", 0, kAdcAddressBuffer, text), kAdcFailure);
    EXPECT_EQ(AdcCloseDevice(&stranger), kAdcFailure);
    EXPECT_EQ(AdcGetValueBoolean(device, "HardDisk", 0, nullptr), kAdcFailure) << "a missing export";

    EXPECT_EQ(AdcCloseDevice(device), 0);
    EXPECT_EQ(g_openDevices, 0);
    EXPECT_EQ(GetModuleHandleW(u"adctest.dll"), nullptr) << "unloaded with its device";
    EXPECT_EQ(AdcCloseDevice(device), kAdcFailure) << "a closed handle is no longer followed";
}

TEST(AdcLibraryTest, OnlyAPlainFileNameNamesTheLibrary)
{
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        {"kvadc.dll", true},     {"kv.adc.dll", true},         {"", false},
        {"..", false},           {"..\\kvadc.dll", false},     {"sub\\kvadc.dll", false},
        {"sub/kvadc.dll", false}, {"C:kvadc.dll", false},      {"kvadc..dll", false},
        {"\\\\server\\share\\kvadc.dll", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainLibraryName(c.name), c.plain) << c.name;
}

TEST(AdcLibraryTest, TrayRecordsAreReadWithinTheirFields)
{
    TrayInfoRecord record;
    const std::uint8_t width[] = {0x10, 0x20, 0x03, 0x00};  // 204816
    const std::uint8_t length[] = {0xFF, 0xFF, 0xFF, 0xFF};  // -1
    std::memcpy(record.bytes + 8, width, 4);
    std::memcpy(record.bytes + 12, length, 4);
    // Both names fill their fields without a terminator: each ends at its
    // field, not in the next one or past the record.
    std::memset(record.bytes + 424, 'm', 64);
    std::memset(record.bytes + 488, 'c', 72);
    EXPECT_EQ(record.Width(), 204816);
    EXPECT_EQ(record.Length(), -1);
    EXPECT_EQ(record.MediaName(), std::string(64, 'm'));
    EXPECT_EQ(record.ColorName(), std::string(72, 'c'));

    record.bytes[424 + 5] = 0;
    EXPECT_EQ(record.MediaName(), "mmmmm");
}

}  // namespace
