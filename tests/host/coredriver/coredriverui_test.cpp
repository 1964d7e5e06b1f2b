// The user-interface half of the host's core driver on the installed sample
// printer: it loads the printer's user-interface plug-in from the driver
// folder, publishes the core's helper and user interface, and makes the job
// devmode through the plug-in, which a later run reads back.
#include "host/coredriver/coredriverui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/spooler_queries.h"
#include "e2e/print_fixture.h"
#include "privatedevmode.h"

namespace {

using namespace printtest;
using hosttest::ProcessResult;

class CoreDriverUITest : public PrintFixture {};

TEST_F(CoreDriverUITest, JobDevmodeCarriesTheApplicationsPluginSettings)
{
    const std::string file = io_ + "/app.dm";
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "ImageQuality", "HighQuality", "--devmode", file}).exitCode, 0);
    const std::vector<BYTE> application = host::ReadDevmodeFile(file);

    host::coredriver::CoreDriverUI ui(printer_.get(), kSamplePrinter);
    const DWORD size = ui.BlockSize();
    const std::vector<BYTE> job = ui.JobDevmode(reinterpret_cast<const DEVMODEW*>(application.data()));
    const auto* block = Kvpf::GetOemPrivateDevmode(reinterpret_cast<const DEVMODEW*>(job.data()), Kvpf::kCorePostScript);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(DWORD{block->size}, size);
    EXPECT_EQ(block->initialDefaultsPending, 0) << "the merge applied the initial settings";

    const std::string made = io_ + "/job.dm";
    host::WriteDevmodeFile(made, job);
    const ProcessResult shown = Run({"show-devmode", kSamplePrinter, made});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("\nImageQuality             =  HighQuality\n"), std::string::npos) << shown.out;

    // Without an application's devmode the job starts at the defaults.
    const std::vector<BYTE> defaults = ui.JobDevmode(nullptr);
    EXPECT_NE(Kvpf::GetOemPrivateDevmode(reinterpret_cast<const DEVMODEW*>(defaults.data()), Kvpf::kCorePostScript),
              nullptr);
}

TEST_F(CoreDriverUITest, MissingPluginIsNamed)
{
    std::filesystem::remove(Host(host::DriverFileFolder(printer_.get()) + u"uiplugin.so"));
    const ProcessResult r = Run({"devmode", kSamplePrinter, "size"});
    EXPECT_EQ(r.exitCode, 1);
    // Its resources alone are no plug-in.
    EXPECT_NE(r.err.find("the user-interface plug-in exports no DllGetClassObject"), std::string::npos) << r.err;
    EXPECT_THROW(host::coredriver::CoreDriverUI(printer_.get(), kSamplePrinter), host::HostError);
}

}  // namespace
