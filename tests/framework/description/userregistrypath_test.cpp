#include "framework/description/userregistrypath.h"

#include <gtest/gtest.h>

#include "description_printer.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;
using namespace descriptiontest;

// GetUserRegistryPath asks the process-wide description cache, which outlives
// each test's machine: every driver here has description files of its own.
class UserRegistryPathRootTest : public testsupport::MachineTest {};

TEST_F(UserRegistryPathRootTest, SamplePrinterRootIsItsRegSubKey)
{
    PrinterHandle printer = AddPrinter(u"Sample", InstallSampleDriver());
    EXPECT_EQ(GetUserRegistryPath(printer.get()), u"Software\\KVPF\\Sample C5500 PS");
}

TEST_F(UserRegistryPathRootTest, RegSubKeyIsReadAsUtf8)
{
    InstallDriver(u"Utf8 Key PS",
                  {{u"registry_path_utf8.dxd", "*RegSubKey: \"Drivers\\Mod\xC3\xA8le \xE2\x82\xAC\"\n*Feature: A\n"}});
    PrinterHandle printer = AddPrinter(u"Utf8", u"Utf8 Key PS");
    EXPECT_EQ(GetUserRegistryPath(printer.get()), u"Software\\Drivers\\Mod\u00E8le \u20AC");
}

}  // namespace
