/*
 * Checks how a printer handle becomes a loaded description and when the text files are parsed
 * again. Each test installs drivers from texts held in memory, adds printers that use them and
 * asks a CDXDSingleton for the description. A new singleton plays the part of a new process: what
 * it holds in memory is gone, but the cache file on disk remains, so DxdLoadInfo::origin tells a
 * parse from a cache hit. Other tests cover sharing within one singleton, failed loads, concurrent
 * requests, and the password key and registry path that come from a driver's files.
 */
#include "framework/description/dxdsingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "description_printer.h"
#include "framework/description/devicedescription.h"
#include "framework/description/dxdaccess.h"
#include "framework/description/dxdimage.h"
#include "framework/description/passwordscramble.h"
#include "framework/description/userregistrypath.h"
#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/files.h"

namespace {

using namespace Kvpf;
using namespace descriptiontest;

// A small model: a main file with a macro and an include, a layout file
// that replaces a default, and a profile.
const std::vector<DriverFile> kModelA{
    {u"modela.dxd",
     "#DEFINE PS PaperSize\n"
     "*RegSubKey: \"Drivers\\Model A\"\n"
     "*Feature: PS\n{\n    *DefaultOption: A4\n    *Option: A4\n    *Option: Letter\n}\n"
     "*INCLUDE: modela_common.dxi\n"},
    {u"modela.dxdt", "*Feature: PaperSize\n{\n    *DefaultOption: Letter\n}\n"},
    {u"modela_common.dxi", "*Feature: Duplex\n{\n    *DefaultOption: None\n    *Option: None\n}\n"},
    {u"modela.cfg", "[DEFAULT]\r\n"},
};

// Its only feature is one that model A lacks, so a mix-up of the two descriptions shows at once.
const std::vector<DriverFile> kModelB{
    {u"modelb.dxd", "*Feature: Staple\n{\n    *DefaultOption: Off\n    *Option: Off\n}\n"},
};

// Reads a feature's default through the access class, so the tests compare what a user of the
// description would see.
std::string DefaultOf(CDeviceDescription_PlugIn* dxd, const std::string& feature)
{
    CDXDAccess access(dxd);
    DxdNodeHandle node;
    std::string value;
    // A null parent starts the search at the top level. The order matters: node is filled by the
    // first call and used by the second, which runs only if the feature was found. A missing
    // feature and a missing default both give "(none)".
    if (!access.FindChild(nullptr, "*Feature:", feature, &node) ||
        !access.GetChildValue(&node, "*DefaultOption:", 0, value))
        return "(none)";
    return value;
}

// Gives each test one installed driver and one printer that uses it, but no loaded description.
class DescriptionCacheTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the driver and the printer are installed into the
        // machine it prepares.
        MachineTest::SetUp();
        InstallDriver(u"Model A PS", kModelA);
        printer_ = AddPrinter(u"Office", u"Model A PS");
    }

    // A description loaded by a new cache, as a new process loads it.
    CDeviceDescription_PlugIn* LoadFresh(DxdLoadInfo& info)
    {
        // Replacing the singleton destroys the previous one, so do not use a description pointer
        // from an earlier call after this. Files on disk are left alone, which is what makes the
        // second load of a test meaningful.
        cache_ = std::make_unique<CDXDSingleton>();
        return cache_->GetDxdWithInfo(printer_.get(), info);
    }

    static std::u16string TempFolder()
    {
        WCHAR buffer[MAX_PATH];
        // GetTempPathW returns the length without the terminator, which is just the count the
        // string needs. The path ends in a backslash, so a file name can follow directly.
        return std::u16string(buffer, GetTempPathW(MAX_PATH, buffer));
    }

    // The cache is named after the driver model, not after the .dxd file. This initialiser runs
    // when the fixture is constructed, before SetUp, so DriverFolder() must already work by then.
    const std::u16string folderCache_ = DriverFolder() + u"Model A PS.dxdc";
    PrinterHandle printer_;
    std::unique_ptr<CDXDSingleton> cache_;
};

TEST_F(DescriptionCacheTest, FirstLoadParsesInOrderAndWritesTheFolderCache)
{
    DxdLoadInfo info;
    CDeviceDescription_PlugIn* dxd = LoadFresh(info);

    ASSERT_NE(dxd, nullptr) << info.errorText;
    EXPECT_EQ(info.origin, DxdOrigin::TextFiles);
    EXPECT_TRUE(info.loadedNow);
    EXPECT_EQ(info.cachePath, folderCache_);
    EXPECT_EQ(DefaultOf(dxd, "PaperSize"), "Letter");  // the layout file came after the main file
    EXPECT_EQ(DefaultOf(dxd, "Duplex"), "None");       // the include was followed
    EXPECT_EQ(dxd->GetDirectory(), DriverFolder());

    // Reads the file back from disk, so the checks cover what was really written and not what is
    // held in memory.
    CDxdImage written(folderCache_);
    ASSERT_FALSE(written.IsEmpty());
    // The four bytes are taken by count, since the field is not relied on to end in a zero.
    EXPECT_EQ(std::string(written.Header().magic, 4), "CDXD");
    EXPECT_EQ(static_cast<std::int32_t>(written.Header().sourceHash), dxd->GetSourceHash());
}

TEST_F(DescriptionCacheTest, NextProcessLoadsTheCacheAndOpensNoTextFile)
{
    DxdLoadInfo first;
    ASSERT_NE(LoadFresh(first), nullptr) << first.errorText;
    // Unreadable as descriptions, yet with the same names, sizes and times:
    // only parsing them could notice.
    for (const DriverFile& file : kModelA) ScrambleKeepingStamp(DriverFolder() + file.first);

    DxdLoadInfo second;
    CDeviceDescription_PlugIn* dxd = LoadFresh(second);

    ASSERT_NE(dxd, nullptr) << second.errorText;
    // The origin alone would not prove much; together with the scrambled texts, the correct
    // default below can only have come from the cache file.
    EXPECT_EQ(second.origin, DxdOrigin::CacheFile);
    EXPECT_EQ(second.cachePath, folderCache_);
    EXPECT_EQ(DefaultOf(dxd, "PaperSize"), "Letter");
    EXPECT_EQ(dxd->GetDirectory(), DriverFolder());
}

TEST_F(DescriptionCacheTest, ChangedSourceFileMakesTheNextProcessParseAgain)
{
    // Each of the model's files must count as a source, the profile and the include too, so each
    // is changed in turn.
    for (const DriverFile& file : kModelA) {
        SCOPED_TRACE(machine::ToUtf8(file.first));
        DxdLoadInfo first;
        // Makes sure that a cache matching the present file times exists, including the shift made
        // in the previous round. Otherwise the second load could parse for the wrong reason.
        ASSERT_NE(LoadFresh(first), nullptr) << first.errorText;
        const FILETIME cacheTime = LastWriteTime(folderCache_);
        // Only the time changes and the text stays the same, so the time stamp by itself must be
        // enough to make the cache stale.
        ShiftLastWriteTime(DriverFolder() + file.first, 120);

        DxdLoadInfo second;
        CDeviceDescription_PlugIn* dxd = LoadFresh(second);

        ASSERT_NE(dxd, nullptr) << second.errorText;
        EXPECT_EQ(second.origin, DxdOrigin::TextFiles);
        EXPECT_EQ(second.cachePath, folderCache_);
        CDxdImage rewritten(folderCache_);
        EXPECT_EQ(static_cast<std::int32_t>(rewritten.Header().sourceHash), dxd->GetSourceHash());
        // The replaced cache file keeps the time of the one it replaced.
        const FILETIME now = LastWriteTime(folderCache_);
        EXPECT_EQ(now.dwLowDateTime, cacheTime.dwLowDateTime);
        EXPECT_EQ(now.dwHighDateTime, cacheTime.dwHighDateTime);
    }
}

TEST_F(DescriptionCacheTest, ReadOnlyDescriptionFolderSendsTheCacheToTheTemporaryFolder)
{
    std::u16string folder = DriverFolder();
    // Drops the trailing backslash, so that the attribute is set on the folder's own name.
    folder.pop_back();
    ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));

    DxdLoadInfo first;
    ASSERT_NE(LoadFresh(first), nullptr) << first.errorText;
    DxdLoadInfo second;
    CDeviceDescription_PlugIn* dxd = LoadFresh(second);
    // Lifted only after the second load, so that both loads meet the read-only folder, and before
    // the checks, so that a failed ASSERT below cannot leave it set.
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(first.origin, DxdOrigin::TextFiles);
    EXPECT_EQ(first.cachePath, TempFolder() + u"Model A PS.dxdc");
    // Nothing may have been written beside the driver files, otherwise the second load might have
    // found that file instead.
    EXPECT_EQ(GetFileAttributesW(folderCache_.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(dxd, nullptr);
    EXPECT_EQ(second.origin, DxdOrigin::CacheFile);
    EXPECT_EQ(second.cachePath, TempFolder() + u"Model A PS.dxdc");
}

TEST_F(DescriptionCacheTest, CorruptCacheFileIsAMissAndIsReplaced)
{
    DxdLoadInfo first;
    ASSERT_NE(LoadFresh(first), nullptr);
    std::string bytes = ReadHostFile(Host(folderCache_));
    // Cutting the file in half leaves its beginning intact, so a look at the first bytes is not
    // enough to notice the damage.
    bytes.resize(bytes.size() / 2);
    WriteHostFile(Host(folderCache_), bytes);

    DxdLoadInfo second;
    CDeviceDescription_PlugIn* dxd = LoadFresh(second);

    ASSERT_NE(dxd, nullptr);
    EXPECT_EQ(second.origin, DxdOrigin::TextFiles);
    // The bad file was replaced during the second load, and the new one can be read as an image.
    EXPECT_FALSE(CDxdImage(folderCache_).IsEmpty());
}

TEST_F(DescriptionCacheTest, HeldDescriptionIsSharedAndReportsHowItWasLoaded)
{
    DxdLoadInfo first;
    CDeviceDescription_PlugIn* dxd = LoadFresh(first);
    // A different printer with the same driver, so that a description kept per handle rather than
    // per model would show up as a second pointer.
    PrinterHandle sameModel = AddPrinter(u"Office 2", u"Model A PS");

    DxdLoadInfo again;
    EXPECT_EQ(cache_->GetDxdWithInfo(sameModel.get(), again), dxd);
    EXPECT_EQ(cache_->GetDxd(printer_.get()), dxd);
    // loadedNow describes this request, while origin and milliseconds repeat those of the load
    // that built the description.
    EXPECT_FALSE(again.loadedNow);
    EXPECT_EQ(again.origin, DxdOrigin::TextFiles);
    EXPECT_EQ(again.milliseconds, first.milliseconds);
}

TEST_F(DescriptionCacheTest, PrintersOfTwoModelsGetTheirOwnDescriptions)
{
    InstallDriver(u"Model B PS", kModelB);
    PrinterHandle modelB = AddPrinter(u"Workshop", u"Model B PS");
    DxdLoadInfo info;
    CDeviceDescription_PlugIn* a = LoadFresh(info);

    CDeviceDescription_PlugIn* b = cache_->GetDxd(modelB.get());

    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(DefaultOf(a, "Staple"), "(none)");
    EXPECT_EQ(DefaultOf(b, "Staple"), "Off");
    // Loading model B must not push out model A, so the first pointer is still the one returned.
    EXPECT_EQ(cache_->GetDxd(printer_.get()), a);
}

TEST_F(DescriptionCacheTest, UnknownHandleGetsTheLatestDescriptionOrNone)
{
    // A value that no call handed out as a printer handle.
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x5151));
    CDXDSingleton cache;
    // With nothing loaded yet there is no description to fall back on, so the result is null and
    // the reason is kept for GetLastLoadError.
    EXPECT_EQ(cache.GetDxd(bogus), nullptr);
    EXPECT_NE(cache.GetLastLoadError().errorText, "");

    CDeviceDescription_PlugIn* dxd = cache.GetDxd(printer_.get());
    ASSERT_NE(dxd, nullptr);
    EXPECT_EQ(cache.GetDxd(bogus), dxd);
}

TEST_F(DescriptionCacheTest, FailedDriverQueryNamesTheCallAndTheWindowsError)
{
    struct Case {
        DWORD error;
        const char* expected;
    };
    const Case cases[] = {
        {ERROR_NOT_ENOUGH_MEMORY, "GetPrinterDriverW failed with Windows error 8"},
        {ERROR_ACCESS_DENIED, "GetPrinterDriverW failed with Windows error 5"},
    };
    for (const Case& c : cases) {
        // A new singleton for each case, so that no description already held can answer the
        // request.
        CDXDSingleton cache;
        machine::SetFault("GetPrinterDriverW", c.error, 1);
        DxdLoadInfo info;
        EXPECT_EQ(cache.GetDxdWithInfo(printer_.get(), info), nullptr);
        EXPECT_NE(info.errorText.find(c.expected), std::string::npos) << info.errorText;
        // The fault was for one call: the next request loads the description.
        EXPECT_NE(cache.GetDxd(printer_.get()), nullptr);
    }
}

struct BrokenCase {
    const char* name;
    const char* mainText;
    const char* expectedText;
};

class BrokenDescriptionTest : public testsupport::MachineTest,
                              public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDescriptionTest, ParseErrorNamesTheFileAndTheNextRequestTriesAgain)
{
    InstallDriver(u"Broken PS", {{u"broken.dxd", GetParam().mainText}});
    PrinterHandle printer = AddPrinter(u"Office", u"Broken PS");
    CDXDSingleton cache;

    DxdLoadInfo info;
    EXPECT_EQ(cache.GetDxdWithInfo(printer.get(), info), nullptr);
    EXPECT_EQ(info.origin, DxdOrigin::None);
    // The file named is the one being parsed. For the missing include that is broken.dxd, which
    // holds the statement, and not the file that could not be found.
    EXPECT_EQ(info.errorFile, DriverFolder() + u"broken.dxd");
    EXPECT_NE(info.errorText.find(GetParam().expectedText), std::string::npos) << info.errorText;
    EXPECT_EQ(cache.GetLastLoadError().errorText, info.errorText);

    // Repairs the description under the same name. The same singleton must now succeed, so a
    // failed load may not be remembered as the final answer.
    WriteHostFile(Host(DriverFolder() + u"broken.dxd"), "*Feature: Fixed\n{\n}\n");
    WriteHostFile(Host(DriverFolder() + u"missing.dxi"), "");
    EXPECT_NE(cache.GetDxd(printer.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BrokenDescriptionTest,
    ::testing::Values(BrokenCase{"MissingInclude", "*INCLUDE: missing.dxi\n", "missing.dxi is not found"},
                      BrokenCase{"UnclosedBlock", "*Feature: A\n{\n", "lack of close brace"},
                      BrokenCase{"ExtraCloseBrace", "}\n", "too many close braces"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// Six threads ask an empty singleton at once; one of them may build the description and the others
// must get that same one.
TEST_F(DescriptionCacheTest, ConcurrentFirstRequestsBuildOneDescription)
{
    CDXDSingleton cache;
    std::vector<CDeviceDescription_PlugIn*> seen(6, nullptr);
    std::atomic<int> built{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // t is captured by value because the loop goes on changing it. The vector has its full
        // size beforehand and each thread writes its own element, so only the counter has to be
        // atomic.
        threads.emplace_back([&, t] {
            DxdLoadInfo info;
            seen[t] = cache.GetDxdWithInfo(printer_.get(), info);
            if (info.loadedNow) ++built;
        });
    }
    // All threads must be joined before seen is read.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(built.load(), 1);
    for (CDeviceDescription_PlugIn* dxd : seen) EXPECT_EQ(dxd, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}

TEST_F(DescriptionCacheTest, ProcessInstanceIsOne)
{
    EXPECT_EQ(CDXDSingleton::GetInstance(), CDXDSingleton::GetInstance());
}

// Adds nothing to the base; it only gives the registry path test a suite name of its own.
class UserRegistryPathTest : public testsupport::MachineTest {};

using DescriptionPasswordKeyTest = testsupport::MachineTest;

TEST_F(DescriptionPasswordKeyTest, LoadingADescriptionAppliesTheProfilesPasswordKey)
{
    InstallDriver(u"Keyed Model", {{u"keyed.dxd", "*Feature: A\n"},
                                   {u"keyed.cfg", "[Security]\r\nPasswordKey=01020304\r\n"}});
    PrinterHandle printer = AddPrinter(u"Keyed", u"Keyed Model");
    CDXDSingleton process;
    DxdLoadInfo info;
    ASSERT_NE(process.GetDxdWithInfo(printer.get(), info), nullptr) << info.errorText;
    // The profile's digits are read in pairs, two to a byte. The key belongs to the whole process,
    // so even a local singleton sets it.
    EXPECT_EQ(ProcessPasswordKey(), PasswordKey(PasswordKey::Bytes{1, 2, 3, 4}));
    // Puts the default key back, since the process-wide key would otherwise carry over into later
    // tests.
    SetProcessPasswordKey(PasswordKey());
}

TEST_F(UserRegistryPathTest, RootComesFromTheDescriptionOrTheFallback)
{
    // File names unique to this test: the process-wide cache outlives the
    // machine of each test.
    InstallDriver(u"Registry PS", {{u"registry_path_test.dxd", "*RegSubKey: \"Drivers\\Model A\"\n"}});
    // This driver has no *RegSubKey: entry, which leads to the fallback path.
    InstallDriver(u"Plain PS", {{u"registry_path_plain.dxd", "*Feature: A\n{\n}\n"}});
    PrinterHandle withKey = AddPrinter(u"With key", u"Registry PS");
    PrinterHandle plain = AddPrinter(u"Plain", u"Plain PS");

    EXPECT_EQ(GetUserRegistryPath(withKey.get()), u"Software\\Drivers\\Model A");
    EXPECT_EQ(GetUserRegistryPath(plain.get()), u"Software\\Undefined\\Print Driver Data");
}

}  // namespace
