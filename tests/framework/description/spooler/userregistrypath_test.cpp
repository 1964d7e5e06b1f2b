#include "spooler/userregistrypath.h"

#include <gtest/gtest.h>

#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

// GetUserRegistryPath asks the process-wide description cache, which outlives
// each test's machine: every driver here has description files of its own.
class UserRegistryPathRootTest : public testsupport::MachineTest {};

TEST_F(UserRegistryPathRootTest, SamplePrinterRootIsItsRegSubKey)
{
    win::ScopedPrinter printer = AddPrinter(u"Sample", InstallSampleDriver());
    EXPECT_EQ(GetUserRegistryPath(printer.get()), u"Software\\KVPF\\Sample C5500 PS");
}

TEST_F(UserRegistryPathRootTest, RegSubKeyIsReadAsUtf8)
{
    InstallDriver(u"Utf8 Key PS",
                  {{u"registry_path_utf8.dxd", "*RegSubKey: \"Drivers\\Mod\xC3\xA8le \xE2\x82\xAC\"\n*Feature: A\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Utf8", u"Utf8 Key PS");
    EXPECT_EQ(GetUserRegistryPath(printer.get()), u"Software\\Drivers\\Mod\u00E8le \u20AC");
}

}  // namespace
