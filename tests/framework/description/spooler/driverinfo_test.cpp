/*
 * Checks the spooler driver helpers from both ends: suffix matching on plain strings, then driver
 * names and dependent files looked up through a printer handle. The handle tests first install a
 * driver with a file list, then add a printer that refers to it by the same name, and query
 * through that printer. Failures are expected to show up as empty strings or a null block.
 */
#include "spooler/driverinfo.h"

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

struct ExtensionCase {
    const char16_t* name;
    // Includes the leading dot, since the compared suffix starts at the last dot of the name.
    const char16_t* extension;
    bool expected;
};

TEST(HasExtensionTest, ComparesTheLastDotSuffixIgnoringAsciiCase)
{
    // For "file.dxd.bak" the suffix is ".bak", so ".dxd" fails. In the last row X and x would
    // fold, but U+00C9 and U+00E9 stay different.
    const ExtensionCase cases[] = {
        {u"MODEL.DXD", u".dxd", true},       {u"model.dxd", u".dxd", true},
        {u"file.dxd.bak", u".dxd", false},   {u"nodot", u".dxd", false},
        {u"model.dxdb", u".dxd", false},     {u"model.dxd", u".dxdb", false},
        {u"C:\\a.b\\model", u".b\\model", true},  // only the last dot counts, folders included
        {u"mod\u00c9l.\u00c9x", u".\u00e9x", false},  // only A-Z fold
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(HasExtension(cases[i].name, cases[i].extension), cases[i].expected) << "case " << i;
}

class DriverInfoTest : public testsupport::MachineTest {};

TEST_F(DriverInfoTest, DriverNameAndDependentFilesComeFromTheSpooler)
{
    // Two files match ".cfg" when case is ignored; the first listed must win, so their order
    // matters.
    InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}, {u"model.cfg", "[DEFAULT]\n"}, {u"second.CFG", ""}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");

    EXPECT_EQ(GetDriverName(printer.get()), u"Model X PS");
    EXPECT_EQ(FindDependentFile(printer.get(), u".cfg"), DriverFolder() + u"model.cfg");
    EXPECT_EQ(FindDependentFile(printer.get(), u".chm"), u"");
}

TEST_F(DriverInfoTest, LargeDriverInformationIsReadWhole)
{
    // The 80 names take 54 or 55 characters each, about 4,390 in all. The only .cfg comes last, so
    // a truncated read would miss it.
    std::vector<DriverFile> files;
    for (int i = 0; i < 80; ++i)
        files.emplace_back(u"a_rather_long_dependent_file_name_of_this_driver_" +
                               machine::FromUtf8(std::to_string(i)) + u".dxi",
                           "");
    files.emplace_back(u"last.cfg", "");
    InstallDriver(u"Model X PS", files);
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");

    EXPECT_EQ(FindDependentFile(printer.get(), u".cfg"), DriverFolder() + u"last.cfg");
}

TEST_F(DriverInfoTest, UnknownHandleGivesEmptyResults)
{
    // This value does not come from AddPrinter, so no printer stands behind it.
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x5151));
    EXPECT_EQ(GetDriverName(bogus), u"");
    EXPECT_EQ(FindDependentFile(bogus, u".cfg"), u"");
    CDriverInfo3 info(bogus);
    EXPECT_EQ(info.GetInfo(), nullptr);
}

TEST_F(DriverInfoTest, FailedDriverQueryLeavesNoBlock)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    // Set after the setup, so that installing the driver and adding the printer run without the
    // fault. The same driver name is returned in the first handle test, which ties the empty
    // result below to this fault.
    machine::SetFault("GetPrinterDriverW", ERROR_NOT_ENOUGH_MEMORY);

    CDriverInfo1 info(printer.get());
    EXPECT_EQ(info.GetInfo(), nullptr);
    EXPECT_EQ(info.GetError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GetDriverName(printer.get()), u"");
}

}  // namespace
