/*
 * Checks how CDxdFileInfo turns a printer's installed driver files into an ordered list of
 * description files and a set of cache file paths. Each test installs a driver with chosen files,
 * opens a printer on it and builds the object from the handle; one passes a handle that belongs to
 * no printer.
 */
#include "dxd/dxdfilelist.h"

#include <gtest/gtest.h>

#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/files.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

class DxdFileListTest : public testsupport::MachineTest {};

// The .dxd and .dxdb files form one group in list order, then come .dxdt and .dxds. Extensions
// match in any case, so e.DXD counts, while .dxi and .cfg are dropped: seven files give five.
// Position 5 is past the end and gives an empty path.
TEST_F(DxdFileListTest, FilesAreOrderedByKindThenByListOrder)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", ""},
                                  {u"b.dxdt", ""},
                                  {u"c.dxdb", ""},
                                  {u"d.dxds", ""},
                                  {u"e.DXD", ""},
                                  {u"f.dxi", ""},
                                  {u"g.cfg", ""}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    CDxdFileInfo files(printer.get());

    const std::u16string folder = DriverFolder();
    ASSERT_EQ(files.GetFileCount(), 5u);
    EXPECT_EQ(files.GetFiles(), (std::vector<std::u16string>{folder + u"a.dxd", folder + u"c.dxdb",
                                                              folder + u"e.DXD", folder + u"b.dxdt",
                                                              folder + u"d.dxds"}));
    EXPECT_EQ(files.GetFolder(), folder);
    EXPECT_EQ(files.GetFilePath(5), u"");
}

TEST_F(DxdFileListTest, CacheNameFallsBackToTheDriverName)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", ""}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    CDxdFileInfo files(printer.get());

    EXPECT_EQ(files.GetCacheFileCount(), 2u);
    EXPECT_EQ(files.getCacheFileName(), u"Model X PS.dxdc");
    EXPECT_EQ(files.GetCacheFilePath(0), DriverFolder() + u"Model X PS.dxdc");
    EXPECT_EQ(files.GetCacheFilePath(1), TempFolder() + u"Model X PS.dxdc");
    EXPECT_EQ(files.GetCacheFilePath(2), u"C:\\temp\\Model X PS.dxdc");
}

// The first .dxdc among the driver's files supplies the name, with its spelling kept, so neither
// other.dxdc nor the driver name is used.
TEST_F(DxdFileListTest, DependentCacheFileGivesTheName)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", ""}, {u"kv5500.DXDC", ""}, {u"other.dxdc", ""}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    CDxdFileInfo files(printer.get());

    EXPECT_EQ(files.getCacheFileName(), u"kv5500.DXDC");
    EXPECT_EQ(files.GetCacheFilePath(0), DriverFolder() + u"kv5500.DXDC");
}

TEST_F(DxdFileListTest, UnknownPrinterCachesInTheTemporaryFolderNotTheCurrentOne)
{
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x5151));
    CDxdFileInfo files(bogus);

    EXPECT_EQ(files.GetFileCount(), 0u);
    EXPECT_EQ(files.GetFolder(), u"");
    EXPECT_EQ(files.GetCacheFilePath(0), TempFolder() + u".dxdc");
}

// Characters that would act as a separator or drive mark in a path become underscores, here '/'
// and ':'.
TEST_F(DxdFileListTest, DriverNameCannotLeadTheCacheFileElsewhere)
{
    InstallDriver(u"Model/PS:1", {{u"a.dxd", ""}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model/PS:1");
    CDxdFileInfo files(printer.get());
    EXPECT_EQ(files.GetCacheFilePath(0), DriverFolder() + u"Model_PS_1.dxdc");
}

}  // namespace
