// The procedure-set server bound to a rendering system: it follows the
// system's current device and writes through the system's driver output.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ddihook.h"
#include "devicemodelmgrps.h"
#include "documentinfo.h"
#include "pluginrenderingsystem.h"
#include "procserver.h"

namespace Kvpf {
namespace {

// A settings accessor whose current options are a map.
class MapSettingsAccessor : public CDeviceModelMgrPS {
public:
    // The base gets four null pointers because the two getters overridden below answer from the
    // map alone.
    MapSettingsAccessor() : CDeviceModelMgrPS(nullptr, nullptr, nullptr, nullptr) {}
    std::map<std::string, std::string> options;

    HRESULT GetOptionA(const std::string& feature, std::string& option) override
    {
        auto found = options.find(feature);
        // A missing feature clears the caller's string as well as failing, so no earlier value
        // stays behind.
        option = found == options.end() ? std::string() : found->second;
        return found == options.end() ? E_FAIL : S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, std::int32_t& value) override
    {
        auto found = options.find(feature);
        // atoi turns a text such as "On" into 0 and the call still succeeds; only a missing
        // feature fails.
        value = found == options.end() ? 0 : std::atoi(found->second.c_str());
        return found == options.end() ? E_FAIL : S_OK;
    }
};

// The current device of a rendering system, and what reached its driver
// output.
class RecordingSystem : public IKvpsRenderingSystem {
public:
    // Not null by default, which counts as having a printer; the last test of this file clears it.
    HANDLE printer = reinterpret_cast<HANDLE>(0x5150);
    DEVMODEW devmode{};
    JobSettings job;
    DEVOBJ devobj{};
    MapSettingsAccessor accessor;
    std::string output;

    // The comma expression stores the pointer and then yields S_OK. The getters hand out addresses
    // of members, valid only as long as this object lives.
    HRESULT GetDevObj(PDEVOBJ* out) override { return *out = &devobj, S_OK; }
    HRESULT GetSettingsAccessor(CDeviceModelMgrPS** out) override { return *out = &accessor, S_OK; }
    HRESULT GetPrinterHandle(HANDLE* out) override { return *out = printer, S_OK; }
    HRESULT GetPublicDevmode(DEVMODEW** out) override { return *out = &devmode, S_OK; }
    HRESULT GetJobSettings(JobSettings** out) override { return *out = &job, S_OK; }
    HRESULT WriteDriverOutput(const void* data, DWORD length) override
    {
        // The length is passed on because the data need not end in a zero.
        output.append(static_cast<const char*>(data), length);
        return S_OK;
    }
    // Both other ways out fail, so whatever arrives in output came through WriteDriverOutput.
    HRESULT WriteSpool(const void*, DWORD) override { return E_FAIL; }
    HRESULT WriteThroughDriver(const void*, DWORD) override { return E_FAIL; }
};

class ProcServerSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held by its reference count; the test keeps the one it was made with.
        system_ = new RecordingSystem;
        // Links the device whose texts the tests set to the DEVOBJ that the server gets from the
        // system.
        system_->devobj.pdevOEM = &device_;
    }
    void TearDown() override
    {
        // Gives back the reference made by new. The servers are locals of the test bodies and are
        // gone by now.
        if (system_ != nullptr) system_->Release();
    }

    // A fixture member, so it outlives the system that points to it until TearDown.
    COemPDEVPS device_;
    RecordingSystem* system_ = nullptr;
};

TEST_F(ProcServerSystemTest, InitializesOnceAndPassesTheBaseFailureOn)
{
    RFPSProcServer server;
    // The refused null system does not use up the one initialization: the next call succeeds, and
    // only the one after it fails, leaving the 20 features in place.
    EXPECT_EQ(server.Initialize(nullptr), E_INVALIDARG);
    EXPECT_TRUE(server.Features().empty());
    ASSERT_EQ(server.Initialize(system_), S_OK);
    EXPECT_EQ(server.Features().size(), 20u);
    EXPECT_EQ(server.Initialize(system_), E_FAIL);
    EXPECT_EQ(server.Features().size(), 20u);
}

TEST_F(ProcServerSystemTest, WritesThroughTheDriverOutputOfTheCurrentDevice)
{
    RFPSProcServer server;
    ASSERT_EQ(server.Initialize(system_), S_OK);
    // Set after Initialize, so the text below shows that options are read when the command comes.
    system_->accessor.options = {{"LineCorrection", "On"}};
    device_.endSetupText_ = "(mark) show\r\n";
    EXPECT_EQ(server.OnCommand(PSINJECT_ENDSETUP), S_OK);
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(system_->output.rfind("%-OEMPluginInsertBegin\r\nfeaturebegin {\r\n userdict /Pscript_WinNT_Incr", 0), 0u);
    const std::string end = "(mark) show\r\n%-OEMPluginInsertEnd\r\n";
    // Checked first, because the unsigned subtraction below would wrap around if the output were
    // shorter than the expected end.
    ASSERT_GT(system_->output.size(), end.size());
    EXPECT_EQ(system_->output.substr(system_->output.size() - end.size()), end);
}

TEST_F(ProcServerSystemTest, ASystemWithoutAPrinterGetsNothing)
{
    RFPSProcServer server;
    ASSERT_EQ(server.Initialize(system_), S_OK);
    system_->accessor.options = {{"LineCorrection", "On"}};
    // The option is the one that produced text in the test before, so the empty output is due to
    // the null handle. The command still reports success.
    system_->printer = nullptr;
    EXPECT_EQ(server.OnCommand(PSINJECT_ENDSETUP), S_OK);
    EXPECT_EQ(system_->output, "");
}

}  // namespace
}  // namespace Kvpf
