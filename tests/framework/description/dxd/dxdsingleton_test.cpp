/*
 * Checks how CDXDSingleton turns a printer handle into a parsed description, taken from memory,
 * from a cache file on disk or from the driver's text files. A newly built CDXDSingleton plays the
 * part of a new process: its memory is empty but the disk is as the last load left it. A typical
 * test installs a driver, adds a printer, loads once, changes one thing on disk or arms a fault in
 * a spooler call, and loads again. DxdLoadInfo then tells which source was used, and a feature's
 * default tells whether the content is right.
 */
#include "dxd/dxdsingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "dxd/devicedescription.h"
#include "dxd/dxdaccess.h"
#include "dxd/dxdimage.h"
#include "machine/machine.h"
#include "profile/passwordscramble.h"
#include "spooler/userregistrypath.h"
#include "support/case_name.h"
#include "support/driver_install.h"
#include "support/kvfile.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/spooler.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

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

// Has a feature that Model A lacks, so looking up Staple tells which description a handle was
// given: "Off" means this model, "(none)" means Model A.
const std::vector<DriverFile> kModelB{
    {u"modelb.dxd", "*Feature: Staple\n{\n    *DefaultOption: Off\n    *Option: Off\n}\n"},
};

// A feature that is not found and a feature without a *DefaultOption: value both give "(none)", so
// a test can check for absence with a plain comparison.
std::string DefaultOf(CDeviceDescription_PlugIn* dxd, const std::string& feature)
{
    CDXDAccess access(dxd);
    DxdNodeHandle node;
    std::string value;
    if (!access.FindChild(nullptr, "*Feature:", feature, &node) ||
        !access.GetChildValue(&node, "*DefaultOption:", 0, value))
        return "(none)";
    return value;
}

// Gives each test an installed Model A and one open printer that uses it. LoadFresh replaces the
// cache object, so treat a description from an earlier LoadFresh as gone once it is called again.
class DescriptionCacheTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The driver goes in first because the printer is added under that driver's name.
        InstallDriver(u"Model A PS", kModelA);
        printer_ = AddPrinter(u"Office", u"Model A PS");
    }

    // A description loaded by a new cache, as a new process loads it.
    CDeviceDescription_PlugIn* LoadFresh(DxdLoadInfo& info)
    {
        // The old cache object is destroyed here, so whatever the next load reuses can only have
        // come from disk.
        cache_ = std::make_unique<CDXDSingleton>();
        return cache_->GetDxdWithInfo(printer_.get(), info);
    }

    // Model A lists no .dxdc file of its own, so the cache file is named after the driver and not
    // after modela.dxd. Compare SharedFilesTest, whose drivers do list one.
    const std::u16string folderCache_ = DriverFolder() + u"Model A PS.dxdc";
    // Declared before cache_, so members are destroyed in the order cache first, printer handle
    // second.
    win::ScopedPrinter printer_;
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

    // Reading the file back through CDxdImage shows that what was written is accepted as an image,
    // not merely that some file exists.
    CDxdImage written(folderCache_);
    ASSERT_FALSE(written.IsEmpty());
    EXPECT_EQ(std::string(written.Header().magic, 4), "CDXD");
    // The hash in the header ties the cache file to the sources of this description. The cast
    // makes both sides signed 32-bit numbers before they are compared.
    EXPECT_EQ(static_cast<std::int32_t>(written.Header().sourceHash), dxd->GetSourceHash());
}

TEST_F(DescriptionCacheTest, MainFileWithoutFeaturesIsNoDescription)
{
    // The layout file and the profile still give features; the main file
    // (emptied, or filled with zeros that pass for a damaged image) does not.
    for (const std::string& text : {std::string(), std::string(100, '\0'), std::string("*ModelName: x\n")}) {
        WriteHostFile(Host(DriverFolder() + u"modela.dxd"), text);
        DxdLoadInfo info;

        // The text length printed on failure tells the rounds apart: 0, 100 or 14.
        EXPECT_EQ(LoadFresh(info), nullptr) << text.size();
        EXPECT_EQ(info.errorFile, DriverFolder() + u"modela.dxd");
        // A backward search from position 0 can match only at the very start, so this checks for a
        // prefix.
        EXPECT_EQ(info.errorText.rfind("no description", 0), 0u) << info.errorText;
        // A failed load must leave no cache file, or a later process could find a description
        // where there is none.
        EXPECT_FALSE(FileExists(folderCache_));
    }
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
    EXPECT_EQ(second.origin, DxdOrigin::CacheFile);
    EXPECT_EQ(second.cachePath, folderCache_);
    // The main file alone says A4, so "Letter" shows that the cache file holds the merged result,
    // layout file included.
    EXPECT_EQ(DefaultOf(dxd, "PaperSize"), "Letter");
    EXPECT_EQ(dxd->GetDirectory(), DriverFolder());
}

TEST_F(DescriptionCacheTest, ChangedSourceFileMakesTheNextProcessParseAgain)
{
    // Each file takes a turn, so the layout file, the include and the profile must count as
    // sources just as the main file does.
    for (const DriverFile& file : kModelA) {
        SCOPED_TRACE(machine::ToUtf8(file.first));
        DxdLoadInfo first;
        // This load only makes sure that an up-to-date cache file exists before the change. Its
        // origin is not checked, since rounds after the first already start with a cache file on
        // disk.
        ASSERT_NE(LoadFresh(first), nullptr) << first.errorText;
        const FILETIME cacheTime = LastWriteTime(folderCache_);
        // The contents stay as they are; a new time stamp alone must be enough to reject the cache
        // file.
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
        // FILETIME holds the time as two 32-bit halves and has no comparison operator, so both
        // halves are compared.
        EXPECT_EQ(now.dwLowDateTime, cacheTime.dwLowDateTime);
        EXPECT_EQ(now.dwHighDateTime, cacheTime.dwHighDateTime);
    }
}

TEST_F(DescriptionCacheTest, DependentFileInAnotherLetterCaseOnDiskStillStampsTheCache)
{
    DxdLoadInfo first;
    ASSERT_NE(LoadFresh(first), nullptr) << first.errorText;
    // Renaming leaves the last write time alone, so only the spelling now differs from the name in
    // the *INCLUDE line.
    std::filesystem::rename(HostPath(DriverFolder() + u"modela_common.dxi"),
                            HostPath(DriverFolder() + u"MODELA_Common.DXI"));

    DxdLoadInfo same;
    ASSERT_NE(LoadFresh(same), nullptr) << same.errorText;
    EXPECT_EQ(same.origin, DxdOrigin::CacheFile);

    // The check above would also pass if the renamed file were simply not found and ignored.
    // Changing its time under the new spelling shows that it is really looked at.
    ShiftLastWriteTime(DriverFolder() + u"MODELA_Common.DXI", 120);
    DxdLoadInfo changed;
    ASSERT_NE(LoadFresh(changed), nullptr) << changed.errorText;
    EXPECT_EQ(changed.origin, DxdOrigin::TextFiles);
}

TEST_F(DescriptionCacheTest, ReadOnlyDescriptionFolderSendsTheCacheToTheTemporaryFolder)
{
    std::u16string folder = DriverFolder();
    // DriverFolder() ends with a separator, which is dropped here to name the folder itself.
    folder.pop_back();
    ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));

    DxdLoadInfo first;
    ASSERT_NE(LoadFresh(first), nullptr) << first.errorText;
    DxdLoadInfo second;
    CDeviceDescription_PlugIn* dxd = LoadFresh(second);
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(first.origin, DxdOrigin::TextFiles);
    EXPECT_EQ(first.cachePath, TempFolder() + u"Model A PS.dxdc");
    // INVALID_FILE_ATTRIBUTES here means that no cache file was left in the description folder.
    EXPECT_EQ(GetFileAttributesW(folderCache_.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(dxd, nullptr);
    // The second process must look in the temporary folder as well, not just write there.
    EXPECT_EQ(second.origin, DxdOrigin::CacheFile);
    EXPECT_EQ(second.cachePath, TempFolder() + u"Model A PS.dxdc");
}

TEST_F(DescriptionCacheTest, CorruptCacheFileIsAMissAndIsReplaced)
{
    DxdLoadInfo first;
    ASSERT_NE(LoadFresh(first), nullptr);
    std::string bytes = ReadHostFile(Host(folderCache_));
    // Half of the image is missing now. That must count as having no cache file, not as a failed
    // load, because the text files can still give the description.
    bytes.resize(bytes.size() / 2);
    WriteHostFile(Host(folderCache_), bytes);

    DxdLoadInfo second;
    CDeviceDescription_PlugIn* dxd = LoadFresh(second);

    ASSERT_NE(dxd, nullptr);
    EXPECT_EQ(second.origin, DxdOrigin::TextFiles);
    EXPECT_FALSE(CDxdImage(folderCache_).IsEmpty());
}

TEST_F(DescriptionCacheTest, HeldDescriptionIsSharedAndReportsHowItWasLoaded)
{
    DxdLoadInfo first;
    CDeviceDescription_PlugIn* dxd = LoadFresh(first);
    win::ScopedPrinter sameModel = AddPrinter(u"Office 2", u"Model A PS");

    DxdLoadInfo again;
    // Another printer with the same driver gets the very same object: descriptions are shared by
    // model, not held for each printer.
    EXPECT_EQ(cache_->GetDxdWithInfo(sameModel.get(), again), dxd);
    EXPECT_EQ(cache_->GetDxd(printer_.get()), dxd);
    EXPECT_FALSE(again.loadedNow);
    // The report describes the load that built the description, so origin and milliseconds repeat
    // the first load's values although this request loaded nothing.
    EXPECT_EQ(again.origin, DxdOrigin::TextFiles);
    EXPECT_EQ(again.milliseconds, first.milliseconds);
}

TEST_F(DescriptionCacheTest, PrintersOfTwoModelsGetTheirOwnDescriptions)
{
    InstallDriver(u"Model B PS", kModelB);
    win::ScopedPrinter modelB = AddPrinter(u"Workshop", u"Model B PS");
    DxdLoadInfo info;
    CDeviceDescription_PlugIn* a = LoadFresh(info);

    CDeviceDescription_PlugIn* b = cache_->GetDxd(modelB.get());

    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(DefaultOf(a, "Staple"), "(none)");
    EXPECT_EQ(DefaultOf(b, "Staple"), "Off");
    // Loading Model B must not push out Model A; the cache holds several descriptions at a time.
    EXPECT_EQ(cache_->GetDxd(printer_.get()), a);
}

// The spooler may give a closed handle's value to the next handle opened:
// the new handle gets the description of its own printer, not the one the
// value named before.
TEST_F(DescriptionCacheTest, ReusedHandleValueGetsTheDescriptionOfItsNewPrinter)
{
    ASSERT_TRUE(machine::SetSetting("reuse_printer_handles", "1"));
    InstallDriver(u"Model B PS", kModelB);
    // This handle and printer_ stay open throughout, so the value freed below is that of the
    // handle opened as "Office".
    win::ScopedPrinter workshop = AddPrinter(u"Workshop", u"Model B PS");
    DxdLoadInfo info;
    CDeviceDescription_PlugIn* a = LoadFresh(info);
    ASSERT_NE(a, nullptr) << info.errorText;

    std::u16string office = u"Office";
    HANDLE first = nullptr;
    ASSERT_TRUE(OpenPrinterW(office.data(), &first, nullptr));
    // This request makes the cache connect the handle's value with Model A, which is the link that
    // must not survive the close.
    EXPECT_EQ(cache_->GetDxd(first), a);
    ASSERT_TRUE(ClosePrinter(first));
    std::u16string workshopName = u"Workshop";
    HANDLE second = nullptr;
    ASSERT_TRUE(OpenPrinterW(workshopName.data(), &second, nullptr));
    // Takes over the handle before the next assertion, so an early return still closes it.
    win::ScopedPrinter held(second);
    // A precondition: with a different value, the checks below would pass without testing reuse.
    ASSERT_EQ(second, first) << "the closed handle's value is given again";

    CDeviceDescription_PlugIn* b = cache_->GetDxd(second);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(DefaultOf(b, "Staple"), "Off");
    EXPECT_EQ(cache_->GetDxd(printer_.get()), a);
}

TEST_F(DescriptionCacheTest, UnknownHandleGetsTheLatestDescriptionOrNone)
{
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x5151));
    CDXDSingleton cache;
    // With nothing loaded yet there is no description to fall back on, so the answer is null and
    // the reason is kept for GetLastLoadError.
    EXPECT_EQ(cache.GetDxd(bogus), nullptr);
    EXPECT_NE(cache.GetLastLoadError().errorText, "");

    CDeviceDescription_PlugIn* dxd = cache.GetDxd(printer_.get());
    ASSERT_NE(dxd, nullptr);
    // The latest description is the fallback for a handle the spooler does not know. A known
    // printer whose driver has no description files gets null instead, as
    // DriverWithoutDescriptionFilesGetsNoneEvenAfterAnotherModel checks.
    EXPECT_EQ(cache.GetDxd(bogus), dxd);
}

TEST_F(DescriptionCacheTest, FailedDriverQueryNamesTheCallAndTheWindowsError)
{
    struct Case {
        DWORD error;
        const char* expected;
    };
    // The numbers in the texts are the values of the constants: ERROR_NOT_ENOUGH_MEMORY is 8 and
    // ERROR_ACCESS_DENIED is 5.
    const Case cases[] = {
        {ERROR_NOT_ENOUGH_MEMORY, "GetPrinterDriverW failed with Windows error 8"},
        {ERROR_ACCESS_DENIED, "GetPrinterDriverW failed with Windows error 5"},
    };
    for (const Case& c : cases) {
        // A new cache for each case, since a description held from the previous case could answer
        // without the driver query.
        CDXDSingleton cache;
        machine::SetFault("GetPrinterDriverW", c.error, 1);
        DxdLoadInfo info;
        EXPECT_EQ(cache.GetDxdWithInfo(printer_.get(), info), nullptr);
        EXPECT_NE(info.errorText.find(c.expected), std::string::npos) << info.errorText;
        // The fault was for one call: the next request loads the description.
        EXPECT_NE(cache.GetDxd(printer_.get()), nullptr);
    }
}

// mainText becomes the whole of broken.dxd, and expectedText need only occur somewhere within the
// reported error.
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
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Broken PS");
    // Both requests go to this one object, so the test fails if a failed load is remembered as the
    // final answer.
    CDXDSingleton cache;

    DxdLoadInfo info;
    EXPECT_EQ(cache.GetDxdWithInfo(printer.get(), info), nullptr);
    EXPECT_EQ(info.origin, DxdOrigin::None);
    // The main file is the one named even when the include is what is missing; the include's own
    // name appears in the error text.
    EXPECT_EQ(info.errorFile, DriverFolder() + u"broken.dxd");
    EXPECT_NE(info.errorText.find(GetParam().expectedText), std::string::npos) << info.errorText;
    EXPECT_EQ(cache.GetLastLoadError().errorText, info.errorText);

    WriteHostFile(Host(DriverFolder() + u"broken.dxd"), "*Feature: Fixed\n{\n}\n");
    WriteHostFile(Host(DriverFolder() + u"missing.dxi"), "");
    EXPECT_NE(cache.GetDxd(printer.get()), nullptr);
}

// Counting open braces, UnclosedBlock ends the file at depth 1, while ExtraCloseBrace would go
// from 0 to -1 on its first line.
INSTANTIATE_TEST_SUITE_P(
    Errors, BrokenDescriptionTest,
    ::testing::Values(BrokenCase{"MissingInclude", "*INCLUDE: missing.dxi\n", "missing.dxi is not found"},
                      BrokenCase{"UnclosedBlock", "*Feature: A\n{\n", "lack of close brace"},
                      BrokenCase{"ExtraCloseBrace", "}\n", "too many close braces"}),
    testsupport::CaseName());

TEST_F(DescriptionCacheTest, ConcurrentFirstRequestsBuildOneDescription)
{
    CDXDSingleton cache;
    // Sized before the threads start, so the vector never reallocates and each thread writes an
    // element of its own without a lock.
    std::vector<CDeviceDescription_PlugIn*> seen(6, nullptr);
    std::atomic<int> built{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, t] {
            DxdLoadInfo info;
            seen[t] = cache.GetDxdWithInfo(printer_.get(), info);
            // loadedNow must be true for the one thread that did the load; those that waited or
            // came later see false.
            if (info.loadedNow) ++built;
        });
    }
    // Joining comes before the checks, since seen is plain memory and may be read only once its
    // writers are done.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(built.load(), 1);
    for (CDeviceDescription_PlugIn* dxd : seen) EXPECT_EQ(dxd, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}

TEST_F(DescriptionCacheTest, ProcessInstanceIsOne)
{
    EXPECT_EQ(CDXDSingleton::GetInstance(), CDXDSingleton::GetInstance());
}

// Two drivers over the same description files, profile and cache file name,
// each with a pre-configuration section and password key of its own.
const char* const kSharedDescription =
    "*Feature: Duplex\n{\n    *DefaultOption: None\n    *Option: None\n    *Option: DuplexLongEdge\n"
    "    *Option: DuplexShortEdge\n}\n";
// Each section is named after a driver. The number counts the options from 0 in file order, None,
// DuplexLongEdge, DuplexShortEdge, so Drv_A's 1 gives DuplexLongEdge and Drv_B's 2 gives
// DuplexShortEdge. PasswordKey is read as pairs of hexadecimal digits: bytes 1, 2, 3, 4.
const char* const kSharedProfile =
    "[Drv_A]\r\nDuplex.default=1\r\n[Drv_B]\r\nDuplex.default=2\r\n[Security]\r\nPasswordKey=01020304\r\n";

class SharedFilesTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // Listing shared.dxdc among the driver's files gives both drivers the same cache path, in
        // place of one path named after each driver.
        const std::vector<DriverFile> files{
            {u"shared.dxd", kSharedDescription}, {u"shared.cfg", kSharedProfile}, {u"shared.dxdc", ""}};
        InstallDriver(u"Drv_A", files);
        InstallDriver(u"Drv_B", files);
        a_ = AddPrinter(u"Printer A", u"Drv_A");
        b_ = AddPrinter(u"Printer B", u"Drv_B");
    }

    win::ScopedPrinter a_;
    win::ScopedPrinter b_;
};

TEST_F(SharedFilesTest, DriversSharingFilesGetTheirOwnPreConfiguredDescriptions)
{
    CDXDSingleton cache;
    CDeviceDescription_PlugIn* a = cache.GetDxd(a_.get());
    CDeviceDescription_PlugIn* b = cache.GetDxd(b_.get());

    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The text files are identical, so the difference can come only from the profile section
    // chosen by driver name. A cache keyed by file names alone would give both printers the same
    // default.
    EXPECT_EQ(DefaultOf(a, "Duplex"), "DuplexLongEdge");
    EXPECT_EQ(DefaultOf(b, "Duplex"), "DuplexShortEdge");
    EXPECT_EQ(cache.GetDxd(a_.get()), a);
}

TEST_F(SharedFilesTest, CacheFileOfOneDriverIsNotTakenForTheOther)
{
    DxdLoadInfo first;
    // The temporary cache object ends with this statement and leaves only its file on disk. The
    // returned pointer is therefore compared with null and not kept.
    ASSERT_NE(CDXDSingleton().GetDxdWithInfo(a_.get(), first), nullptr) << first.errorText;
    ASSERT_EQ(first.cachePath, DriverFolder() + u"shared.dxdc");

    // A new process with the other driver finds the same cache file.
    DxdLoadInfo second;
    CDXDSingleton process;
    CDeviceDescription_PlugIn* b = process.GetDxdWithInfo(b_.get(), second);

    ASSERT_NE(b, nullptr) << second.errorText;
    // Had Drv_A's cache file been accepted, the origin would be CacheFile and the default
    // DuplexLongEdge.
    EXPECT_EQ(second.origin, DxdOrigin::TextFiles);
    EXPECT_EQ(DefaultOf(b, "Duplex"), "DuplexShortEdge");
}

TEST_F(SharedFilesTest, EachModelKeepsThePasswordKeyOfItsProfile)
{
    // Model A's profile names a key; model C has no profile and keeps the
    // default. Asking A, C, A must give A's key again.
    InstallDriver(u"Drv_C", {{u"plain.dxd", kSharedDescription}});
    win::ScopedPrinter c = AddPrinter(u"Printer C", u"Drv_C");
    CDXDSingleton cache;
    const PasswordKey keyA(PasswordKey::Bytes{1, 2, 3, 4});

    // The order matters: C after A catches a key left over from the model before, and the second A
    // catches a key lost when another model was asked for.
    for (const auto& [printer, expected] : std::vector<std::pair<HANDLE, PasswordKey>>{
             {a_.get(), keyA}, {c.get(), PasswordKey()}, {a_.get(), keyA}}) {
        DxdLoadInfo info;
        const DxdModel* model = cache.GetModel(printer, info);
        ASSERT_NE(model, nullptr) << info.errorText;
        EXPECT_EQ(model->passwordKey, expected);
        // Encodes with the model's key and decodes with the expected one, so the keys are also
        // checked in use and not just for equality.
        EXPECT_EQ(DecodeScrambled(EncodeScrambled("1234", model->passwordKey), expected), "1234");
    }
}

TEST_F(DescriptionCacheTest, DriverWithoutDescriptionFilesGetsNoneEvenAfterAnotherModel)
{
    InstallDriver(u"Bare PS", {{u"bare.cfg", "[DEFAULT]\r\n"}});
    win::ScopedPrinter bare = AddPrinter(u"Bare", u"Bare PS");
    DxdLoadInfo info;
    // Model A is loaded first so that the cache has a latest description it could wrongly hand out
    // for the bare driver.
    ASSERT_NE(LoadFresh(info), nullptr) << info.errorText;

    DxdLoadInfo none;
    EXPECT_EQ(cache_->GetDxdWithInfo(bare.get(), none), nullptr);
    EXPECT_NE(none.errorText.find("no device-description files"), std::string::npos) << none.errorText;
}

TEST_F(DescriptionCacheTest, HeldDescriptionIsFoundWithoutAskingTheSpooler)
{
    InstallDriver(u"Model B PS", kModelB);
    win::ScopedPrinter modelB = AddPrinter(u"Workshop", u"Model B PS");
    DxdLoadInfo info;
    CDeviceDescription_PlugIn* dxd = LoadFresh(info);
    ASSERT_NE(dxd, nullptr) << info.errorText;
    // With Model B the latest, falling back to the latest description would return the wrong
    // pointer and fail the last check.
    ASSERT_NE(cache_->GetDxd(modelB.get()), nullptr);  // now the latest

    // Every driver query fails from here on: the printer's own description
    // must come from what the cache remembers of the handle.
    machine::SetFault("GetPrinterDriverW", ERROR_ACCESS_DENIED);
    CDeviceDescription_PlugIn* again = cache_->GetDxd(printer_.get());
    // The fault was armed without a call count, so it stays until it is cleared here.
    machine::ClearFaults();

    EXPECT_EQ(again, dxd);
}

// A held answer asks the spooler for the printer's name and driver again
// only once a printer was added or deleted (here or by another process), or
// the handle closed: an armed one-call fault of GetPrinterW stays unused
// until then.
TEST_F(DescriptionCacheTest, HeldDescriptionAsksTheSpoolerAgainOnlyAfterAPrinterChange)
{
    DxdLoadInfo info;
    CDeviceDescription_PlugIn* dxd = LoadFresh(info);
    ASSERT_NE(dxd, nullptr) << info.errorText;
    // Arms a fault for a single call, makes one request and looks whether the fault was used up:
    // TakeFault giving 0 means GetPrinterW was called. The request must return the held
    // description either way, even when that query fails.
    auto askedSpooler = [&] {
        machine::SetFault("GetPrinterW", ERROR_NOT_ENOUGH_MEMORY, 1);
        EXPECT_EQ(cache_->GetDxd(printer_.get()), dxd);
        return machine::TakeFault("GetPrinterW") == 0;
    };
    // Runs the change in a forked child and brings its result back as the exit status, 0 for true.
    // A failed fork or wait, or a child that ends abnormally, counts as false. The child leaves
    // through _exit so that it does not run the exit handlers and buffer flushes inherited from
    // the test process.
    auto inChild = [](const std::function<bool()>& change) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(change() ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    struct Case {
        const char* change;
        std::function<bool()> make;
        bool asks;
    };
    // The rows depend on their order, as they share one cache and one spooler. "Annex" is added in
    // the second row and deleted in the fourth, and each "nothing since" row shows that one change
    // causes one new query, not a query at every later request.
    const Case cases[] = {
        {"nothing", [] { return true; }, false},
        {"a printer added", [&] { return static_cast<bool>(AddPrinter(u"Annex", u"Model A PS")); }, true},
        {"nothing since", [] { return true; }, false},
        {"a printer deleted by another process", [&] { return inChild([] {
             win::ScopedPrinter annex;
             // Deleting a printer needs a handle opened with administrative rights, which a plain
             // open with null defaults does not ask for.
             PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
             std::u16string name = u"Annex";
             return OpenPrinterW(name.data(), annex.out(), &all) && DeletePrinter(annex.get());
         }); }, true},
        {"nothing since", [] { return true; }, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make()) << c.change;
        EXPECT_EQ(askedSpooler(), c.asks) << c.change;
    }
}

TEST_F(DescriptionCacheTest, DefaultDevmodeWrittenAtRunTimeKeepsTheCacheValid)
{
    InstallDriver(u"Model D PS", {{u"modeld.dxd", "*Feature: A\n{\n}\n"}, {u"modeld.dxdm", "devmode"}});
    win::ScopedPrinter printer = AddPrinter(u"Model D", u"Model D PS");
    DxdLoadInfo first;
    ASSERT_NE(CDXDSingleton().GetDxdWithInfo(printer.get(), first), nullptr) << first.errorText;
    // Both the size and the time of the .dxdm file change, yet the cache file must stay valid:
    // this file is listed with the driver but does not count as a source of the description,
    // unlike the files in ChangedSourceFileMakesTheNextProcessParseAgain.
    WriteHostFile(Host(DriverFolder() + u"modeld.dxdm"), "a longer default devmode");
    ShiftLastWriteTime(DriverFolder() + u"modeld.dxdm", 120);

    DxdLoadInfo second;
    ASSERT_NE(CDXDSingleton().GetDxdWithInfo(printer.get(), second), nullptr) << second.errorText;

    EXPECT_EQ(second.origin, DxdOrigin::CacheFile);
}

// Damage to a written cache file that keeps it a well-formed image: only the
// checksum can tell.
struct DamageCase {
    const char* name;
    // Offset of the byte to change, from the image's header.
    std::size_t (*offset)(const DxdImageHeader& header);
};

// Builds on DescriptionCacheTest to reuse Model A, its printer and LoadFresh for every kind of
// damage.
class DamagedCacheTest : public DescriptionCacheTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCacheTest, DamagedCacheFileIsAMissAndIsRebuilt)
{
    DxdLoadInfo first;
    ASSERT_NE(LoadFresh(first), nullptr) << first.errorText;
    std::string bytes = ReadHostFile(Host(folderCache_));
    DxdImageHeader header{};
    // Copied out because the string's bytes need not be aligned for a DxdImageHeader. The header
    // supplies the offsets from which a case picks its byte.
    std::memcpy(&header, bytes.data(), sizeof header);
    const std::size_t at = GetParam().offset(header);
    ASSERT_LT(at, bytes.size());
    // Flipping the lowest bit is certain to change the byte whatever it holds: 0x41 becomes 0x40,
    // and 0x40 becomes 0x41.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    WriteHostFile(Host(folderCache_), bytes);
    // A precondition: if the image reader itself refused the file, the checksum would not be what
    // is tested.
    ASSERT_FALSE(CDxdImage(folderCache_).IsEmpty());  // still a well-formed image

    DxdLoadInfo second;
    CDeviceDescription_PlugIn* dxd = LoadFresh(second);

    ASSERT_NE(dxd, nullptr) << second.errorText;
    EXPECT_EQ(second.origin, DxdOrigin::TextFiles);
    EXPECT_EQ(DefaultOf(dxd, "PaperSize"), "Letter");
    // The rebuilt file serves the next process.
    DxdLoadInfo third;
    ASSERT_NE(LoadFresh(third), nullptr);
    EXPECT_EQ(third.origin, DxdOrigin::CacheFile);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedCacheTest,
    ::testing::Values(
        DamageCase{"LetterInTheStringPool", [](const DxdImageHeader& h) -> std::size_t { return h.poolOffset + 1; }},
        DamageCase{"NodeHashByte",
                   [](const DxdImageHeader& h) -> std::size_t {
                       // Adding the size of one node skips the first entry, so the byte changed
                       // belongs to the keyHash of the second node in the table.
                       return h.nodeTableOffset + sizeof(DxdImageNode) + offsetof(DxdImageNode, keyHash);
                   }},
        DamageCase{"StoredChecksum", [](const DxdImageHeader&) -> std::size_t { return 2; }}),
    testsupport::CaseName());

class UserRegistryPathTest : public testsupport::MachineTest {};

TEST_F(UserRegistryPathTest, RootComesFromTheDescriptionOrTheFallback)
{
    // File names unique to this test: the process-wide cache outlives the
    // machine of each test.
    InstallDriver(u"Registry PS",
                  {{u"registry_path_test.dxd", "*RegSubKey: \"Drivers\\Model A\"\n*Feature: A\n"}});
    InstallDriver(u"Plain PS", {{u"registry_path_plain.dxd", "*Feature: A\n{\n}\n"}});
    win::ScopedPrinter withKey = AddPrinter(u"With key", u"Registry PS");
    win::ScopedPrinter plain = AddPrinter(u"Plain", u"Plain PS");

    // The path is "Software\" followed by the *RegSubKey: value without its quotes. The doubled
    // backslashes are C++ escapes, so file and path hold single ones. A description without that
    // key gets the fixed fallback path, also under Software.
    EXPECT_EQ(GetUserRegistryPath(withKey.get()), u"Software\\Drivers\\Model A");
    EXPECT_EQ(GetUserRegistryPath(plain.get()), u"Software\\Undefined\\Print Driver Data");
}

}  // namespace
