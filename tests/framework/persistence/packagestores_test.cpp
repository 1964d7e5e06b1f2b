/*
 * Checks how driver settings are kept in the printer's data and in the user's registry, and how
 * they survive a new edition of the driver description. Description writes the text of an edition,
 * Compile gives each edition its own source hash, and a CPrinterDriverSettings router sets, saves
 * and loads values through its stores. Building a router already writes the layout caches and
 * carries an older package over, so stored data has to be prepared before the router is made. The
 * tests then compare the stored bytes with the buffers in memory, or rename, age and damage them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "machine/machine.h"
#include "printerdatastore.h"
#include "printerdriversettings.h"
#include "spooler/printerdata.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "userdriversettings.h"
#include "win/spooler.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

// The package stores' features. `pdl` is the default of "PDLKind"; `retired`
// and `added` make an older and a newer edition of the description.
std::string Description(const std::string& pdl, bool retired, bool added, bool passwordEncrypt = true)
{
    // The data type of a feature decides where it is stored. PRINTERDATA features share the
    // package under "DriverSettings", while EXTERNAL_PRINTERDATA ones go to
    // "DriverSettings\DeviceOptions" or, with the DEVICE_COMMUNICATION property, to
    // "DriverSettings\DeviceCommunication", each with a shared and a per-user copy.
    std::string text = R"dxd(*RegSubKey: "Example\PackageDriver"
*ModelID: 0x0800
*Feature: PDLKind
{
    *OEMDataType: PRINTERDATA
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: )dxd" + pdl + R"dxd(
    *Option: PCL
    *Option: PS
}
*Feature: Resolution
{
    *OEMDataType: PRINTERDATA
    *DataType: WORD
    *DefaultOption: 600
}
*Feature: AdminPassword
{
    *OEMDataType: PRINTERDATA
    *DataType: STR(17)
    *Security: Encrypt
    *DefaultOption: ""
}
*Feature: AccountMode
{
    *OEMDataType: PRINTERDATA
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: Administrator
    *Option: Administrator
    *Option: User
}
*Feature: JobOwnerName_Admin
{
    *OEMDataType: PRINTERDATA
    *DataType: STR(33)
    *DefaultOption: ""
}
*Feature: JobOwnerNamePassword_Admin
{
    *OEMDataType: PRINTERDATA
    *DataType: STR(17)
)dxd";
    // Without this line the description itself asks for no protection of the account password,
    // which lets a test see what the store does on its own.
    if (passwordEncrypt) text += "    *Security: Encrypt\n";
    text += R"dxd(    *DefaultOption: ""
}
*Feature: PaperSize_Tray3
{
    *OEMDataType: EXTERNAL_PRINTERDATA
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    *Option: Letter
    *Option: A3
}
*Feature: Community
{
    *OEMDataType: EXTERNAL_PRINTERDATA
    *FeatureProperty: DEVICE_COMMUNICATION
    *DataType: STR(17)
    *Security: Encrypt
    *DefaultOption: public
}
)dxd";
    // Retired exists only in the older edition and Duplexer only in the newer one, while the
    // features above are in both and are the ones whose values can be carried over.
    if (retired) text += "*Feature: Retired\n{\n    *OEMDataType: PRINTERDATA\n    *DataType: WORD\n    *DefaultOption: 5\n}\n";
    if (added) text += "*Feature: Duplexer\n{\n    *OEMDataType: PRINTERDATA\n    *DataType: CHAR\n    *InputType: PickOne\n"
                       "    *DefaultOption: Off\n    *Option: Off\n    *Option: On\n}\n";
    return text;
}

// Repeats the stored form of a package here, so that the tests compare against a second
// implementation. Each byte is inverted and then combined with the key by exclusive or, so 0
// becomes 0xC2 with the key 0x3D. Applying it twice with the same key gives the bytes back.
std::vector<BYTE> Scrambled(std::vector<BYTE> bytes, BYTE key = 0x3D)
{
    for (BYTE& b : bytes) b = static_cast<BYTE>(~b ^ key);
    return bytes;
}

// A printer of a driver whose description is the first edition above; the
// test compiles whichever edition a router is to use.
class PackageStoreTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        InstallDriver(u"Package PS", {{u"package.dxd", Description("PCL", true, false)}});
        printer_ = AddPrinter(u"Office-2", u"Package PS");
    }

    // Returns a pointer that editions_ owns, and which stays good when the vector grows because
    // only the owning pointers move. The file name uses the count before the edition is added and
    // the hash the count after it, so the first edition is edition0 with the hash 0x51000001.
    // Differing hashes are what make a router see a changed description.
    CDeviceDescription_PlugIn_bin* Compile(const std::string& text)
    {
        const std::u16string name = u"C:\\drv\\edition" + Utf8ToWide(std::to_string(editions_.size())) + u".dxd";
        editions_.push_back(CompileDescription(name, text));
        // As the description cache stamps each edition it loads.
        editions_.back()->SetSourceHash(0x51000000 + static_cast<std::int32_t>(editions_.size()));
        return editions_.back().get();
    }

    // Sets one value through a router of the edition and saves with kind 0.
    void SaveValue(CDeviceDescription_PlugIn_bin* edition, const char* keyword, const char* text)
    {
        CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, keyword, text), S_OK);
        EXPECT_TRUE(router.Save(printer_.get(), 0));
    }

    // Gives "<fail>" when the router refuses the keyword, so that a feature absent from the
    // edition can be compared like any other value and no null pointer is turned into a string.
    static std::string Value(CPrinterDriverSettings& router, const char* keyword)
    {
        const char* text = nullptr;
        if (router.GetFeatureValue(nullptr, 0, keyword, &text) != S_OK) return "<fail>";
        return text;
    }

    // The result of the read is not passed on, so a failed read cannot be told from an empty value
    // here. Tests that care whether a value exists ask PrinterValueExists.
    std::vector<BYTE> PrinterBinary(const std::u16string& subKey, const std::u16string& name)
    {
        std::vector<BYTE> bytes;
        GetPrinterDataBinary(printer_.get(), subKey, name, bytes);
        return bytes;
    }

    // Asks with no buffer at all, so a value that holds data is answered with an error about the
    // size and not with success. For that reason only ERROR_FILE_NOT_FOUND counts as absent, and
    // any other result counts as present. An empty subkey stands for "PrinterDriverData" itself.
    bool PrinterValueExists(const std::u16string& subKey, const std::u16string& name)
    {
        DWORD type = 0;
        DWORD needed = 0;
        const std::u16string key = subKey.empty() ? u"PrinterDriverData" : u"PrinterDriverData\\" + subKey;
        const DWORD result =
            GetPrinterDataExW(printer_.get(), key.c_str(), name.c_str(), &type, nullptr, 0, &needed);
        return result != ERROR_FILE_NOT_FOUND;
    }

    // Renames a printer-data value (of any type) as an older driver named it.
    void RenamePrinterValue(const std::u16string& subKey, const std::u16string& from, const std::u16string& to)
    {
        const std::u16string key = subKey.empty() ? u"PrinterDriverData" : u"PrinterDriverData\\" + subKey;
        DWORD type = 0;
        // The callback may be given buffers of different sizes, while the value's type is caught
        // on the side so that the copy below can be written with the same type.
        const SpoolerBlock data = ReadSpoolerValue([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
            return GetPrinterDataExW(printer_.get(), key.c_str(), from.c_str(), &type, buffer, capacity, needed);
        });
        ASSERT_EQ(data.error, static_cast<DWORD>(ERROR_SUCCESS));
        // The copy is written before the old name is deleted. If writing fails, the assertion
        // leaves the method and the value still exists under its old name.
        ASSERT_EQ(SetPrinterDataExW(printer_.get(), key.c_str(), to.c_str(), type, data.data.get(), data.size),
                  ERROR_SUCCESS);
        ASSERT_EQ(DeletePrinterDataExW(printer_.get(), key.c_str(), from.c_str()), ERROR_SUCCESS);
    }

    // A handle of the printer for a user without rights on it.
    win::ScopedPrinter OpenWithoutRights()
    {
        // Access is taken away first and the handle is then opened with PRINTER_ACCESS_USE, so
        // opening works but writing printer data through it does not. The handle in printer_ was
        // opened before that, and tests go on using it to look at the stored data.
        EXPECT_TRUE(machine::SetPrinterAccess(u"Office-2", u"SomeAdministrator", true));
        win::ScopedPrinter handle;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        EXPECT_TRUE(OpenPrinterW(u"Office-2", handle.out(), &defaults));
        return handle;
    }

    win::ScopedPrinter printer_;
    // Keeps each compiled edition until the test ends, since the routers work on plain pointers to
    // them. Routers are locals of the test bodies and so are gone before this member is.
    std::vector<std::unique_ptr<CDeviceDescription_PlugIn_bin>> editions_;
};

TEST_F(PackageStoreTest, PrinterDataPackageIsTheScrambledBufferAndEveryValueComesBack)
{
    // The first router lives in a block of its own, so what the second one returns at the end must
    // come from the stored data and not from the first one's memory.
    auto* edition = Compile(Description("PCL", true, false));
    {
        CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "Resolution", "1200"), S_OK);
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "AdminPassword", "s3cret"), S_OK);
        ASSERT_TRUE(router.Save(printer_.get(), 0));
        CPreservation& store = router.Store(1);
        // Copies the buffer of the store as it is after the save. The stored package must be this
        // same buffer, scrambled, with no header and no extra bytes.
        const std::vector<BYTE> buffer(store.AttachedBuffer(), store.AttachedBuffer() + store.GetRequiredSize());
        EXPECT_EQ(PrinterBinary(u"DriverSettings", u"PackageData_DriverSettings_Ex"), Scrambled(buffer));
    }
    // Single values for the readers of one feature; a protected value stays protected.
    std::u16string text;
    ASSERT_TRUE(GetPrinterDataString(printer_.get(), u"DriverSettings", u"Resolution", text));
    EXPECT_EQ(text, u"1200");
    ASSERT_TRUE(GetPrinterDataString(printer_.get(), u"DriverSettings", u"AdminPassword", text));
    EXPECT_NE(text, u"s3cret");
    // The single value is the encoded form of the password, and decoding it with a default key
    // gives the password back. It must not be readable in the printer's data.
    EXPECT_EQ(DecodeScrambled(WideToUtf8(text), PasswordKey()), "s3cret");

    CPrinterDriverSettings again(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(again.Load(printer_.get(), 0));
    EXPECT_EQ(Value(again, "Resolution"), "1200");
    EXPECT_EQ(Value(again, "AdminPassword"), "s3cret");
    EXPECT_EQ(again.GetFeatureStateInStore(1, "Resolution"), 1);
}

TEST_F(PackageStoreTest, PackagesUseThePackageKeyOfTheProfile)
{
    auto* edition = Compile(Description("PCL", true, false));
    // Only the package byte differs from a default key, while the password bytes stay the same.
    // The package written below must therefore be scrambled with 0x5A instead of 0x3D, and a
    // reader needs the same key to load it.
    const PasswordKey key(PasswordKey::kDefaultBytes, 0x5A);
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript, key);
    ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "Resolution", "300"), S_OK);
    ASSERT_TRUE(router.Save(printer_.get(), 0));
    CPreservation& store = router.Store(1);
    const std::vector<BYTE> buffer(store.AttachedBuffer(), store.AttachedBuffer() + store.GetRequiredSize());
    EXPECT_EQ(PrinterBinary(u"DriverSettings", u"PackageData_DriverSettings_Ex"), Scrambled(buffer, 0x5A));

    CPrinterDriverSettings reader(edition, printer_.get(), nullptr, kCorePostScript, key);
    ASSERT_TRUE(reader.Load(printer_.get(), 0));
    EXPECT_EQ(Value(reader, "Resolution"), "300");

    // A profile names the key in "Security" beside the password key.
    const std::u16string cfg = u"C:\\drv\\keys.cfg";
    WriteHostFile(Host(cfg), "[Security]\r\nPasswordKey=3A9C5ED1\r\nPackageKey=5a\r\n");
    EXPECT_EQ(PasswordKey::FromProfile(cfg).PackageByte(), 0x5A);
    // The package key has to be two hexadecimal digits. A single digit is not read as 0x05; the
    // default 0x3D is used instead, the same key that Scrambled assumes.
    WriteHostFile(Host(cfg), "[Security]\r\nPackageKey=5\r\n");
    EXPECT_EQ(PasswordKey::FromProfile(cfg).PackageByte(), 0x3D);
}

TEST_F(PackageStoreTest, ACachedLayoutListingItsFarthestRecordFirstStillGetsAWholeBuffer)
{
    auto* edition = Compile(Description("PCL", true, false));
    // Writes the caches and the identifier.
    { CPrinterDriverSettings first(edition, printer_.get(), nullptr, kCorePostScript); }
    std::vector<BYTE> cache = PrinterBinary(u"", u"FeatureDataCache_PrinterData_Ex");
    // The cache begins with 8 bytes ahead of the records, which are 12 bytes each. The test needs
    // at least two records, because the first has to end up behind another one.
    ASSERT_GE(cache.size(), 8u + 2 * 12u);
    // Move the first record behind every other one.
    const std::uint16_t far = 0x200;
    // The offset of a record is the 16-bit number at byte 6, so this moves the first record to
    // 0x200 and leaves its place in the list alone.
    std::memcpy(cache.data() + 8 + 6, &far, 2);
    ASSERT_TRUE(SetPrinterDataBuffer(printer_.get(), u"", u"FeatureDataCache_PrinterData_Ex", cache.data(),
                                     static_cast<DWORD>(cache.size())));
    FeatureLayoutRecord first;
    std::memcpy(&first, cache.data() + 8, sizeof first);
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    // The buffer has to reach the farthest end of any record, here 0x200 plus the size of the
    // moved one. A size taken from the last record in the list would be too small, and loading the
    // default of the first feature would write past the buffer.
    EXPECT_EQ(router.Store(1).GetRequiredSize(), far + DWORD{first.elementSize} * first.count);
    ASSERT_TRUE(router.Load(printer_.get(), 7));
    EXPECT_EQ(Value(router, edition->GetValueByIndex(first.nodeIndex)), "PCL");
}

// An older driver's printer: its package, layout and keyword list under the
// names without "_Ex", confirmed for the first edition.
class MigrationTest : public PackageStoreTest {
protected:
    // Saves three changed values with the first edition under today's names and then renames what
    // an older driver named differently. Resolution and AdminPassword exist in the next edition as
    // well, Retired does not. A failing assertion ends only this helper, so the calling test goes
    // on without complete old data.
    void WriteOldPackage()
    {
        auto* first = Compile(Description("PCL", true, false));
        CPrinterDriverSettings router(first, printer_.get(), nullptr, kCorePostScript);
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "Resolution", "1200"), S_OK);
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "Retired", "9"), S_OK);
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "AdminPassword", "pw1"), S_OK);
        ASSERT_TRUE(router.Save(printer_.get(), 0));
        RenamePrinterValue(u"", u"FeatureDataCache_PrinterData_Ex", u"FeatureDataCache_PrinterData");
        RenamePrinterValue(u"", u"DriverSettingsFeatureKeywordCache_Ex", u"DriverSettingsFeatureKeywordCache");
        RenamePrinterValue(u"DriverSettings", u"PackageData_DriverSettings_Ex", u"PackageData_DriverSettings");
        firstId_ = PrinterBinary(u"", u"FeatureDataCache_ID");
        // The identifier is stored twice, and the two being equal marks the layout as belonging to
        // this edition. Neither is renamed, since the old and the new driver use the same names
        // for them.
        ASSERT_EQ(PrinterBinary(u"", u"FeatureDataCache_ID_Check"), firstId_);
    }
    // The stored identifier of the first edition, kept to show that a later router replaced it.
    std::vector<BYTE> firstId_;
};

TEST_F(MigrationTest, ANewDescriptionKeepsSurvivingValuesAndRemovesTheOldNames)
{
    WriteOldPackage();
    auto* second = Compile(Description("PCL", false, true));
    // Nothing is loaded or saved before the checks that follow, so building the router alone must
    // bring the values over, store them under the new names and remove the old ones.
    CPrinterDriverSettings router(second, printer_.get(), nullptr, kCorePostScript);

    const std::vector<BYTE> id = PrinterBinary(u"", u"FeatureDataCache_ID");
    const std::int32_t hash = second->GetSourceHash();
    ASSERT_EQ(id.size(), 4u);
    // The identifier is the source hash of the description as its four bytes lie in memory, so it
    // changes with each edition that Compile makes.
    EXPECT_EQ(std::memcmp(id.data(), &hash, 4), 0);
    EXPECT_NE(id, firstId_);
    for (const auto& [subKey, name] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"DriverSettings", u"PackageData_DriverSettings"},
             {u"", u"FeatureDataCache_PrinterData"},
             {u"", u"DriverSettingsFeatureKeywordCache"}})
        EXPECT_FALSE(PrinterValueExists(subKey, name)) << WideToUtf8(name);

    CPreservation& store = router.Store(1);
    const std::vector<BYTE> buffer(store.AttachedBuffer(), store.AttachedBuffer() + store.GetRequiredSize());
    // The package under the new name is already in the layout of the second edition, byte for byte
    // what the store of this router holds.
    EXPECT_EQ(PrinterBinary(u"DriverSettings", u"PackageData_DriverSettings_Ex"), Scrambled(buffer));

    ASSERT_TRUE(router.Load(printer_.get(), 0));
    // Resolution and AdminPassword come from the old package. Duplexer was never saved and shows
    // its default, and Retired is refused because the second edition has no such feature.
    EXPECT_EQ(Value(router, "Resolution"), "1200");
    EXPECT_EQ(Value(router, "AdminPassword"), "pw1");
    EXPECT_EQ(Value(router, "Duplexer"), "Off");
    EXPECT_EQ(Value(router, "Retired"), "<fail>");
}

TEST_F(MigrationTest, ALegacyPackageStaysUntilAWriterWithFullAccessSavedItsValues)
{
    WriteOldPackage();
    auto* second = Compile(Description("PCL", false, true));
    {
        win::ScopedPrinter useOnly;
        // With this handle the router can read the old package but cannot write a new one.
        // Removing the old package at that point would lose the values, so it must stay and no
        // "_Ex" package may appear.
        PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(u"Office-2", useOnly.out(), &use));
        CPrinterDriverSettings router(second, useOnly.get(), nullptr, kCorePostScript);
    }
    EXPECT_TRUE(PrinterValueExists(u"DriverSettings", u"PackageData_DriverSettings"));
    EXPECT_FALSE(PrinterValueExists(u"DriverSettings", u"PackageData_DriverSettings_Ex"));

    // The same edition with a full handle now finishes the work while it is being built, so the
    // old name is gone before anything is loaded.
    CPrinterDriverSettings router(second, printer_.get(), nullptr, kCorePostScript);
    EXPECT_FALSE(PrinterValueExists(u"DriverSettings", u"PackageData_DriverSettings"));
    ASSERT_TRUE(router.Load(printer_.get(), 0));
    EXPECT_EQ(Value(router, "Resolution"), "1200");
}

// Bytes of the stored layout or package that cannot belong together.
struct BrokenPackage {
    const char* name;
    bool growPackage;    // the package one byte longer than its layout needs
    bool farRecord;      // a record that ends past the largest package
};

// Runs one test body for each kind of damage on top of the old printer data that MigrationTest
// writes.
class BrokenMigrationTest : public MigrationTest, public ::testing::WithParamInterface<BrokenPackage> {};

TEST_P(BrokenMigrationTest, IsNotCarriedOver)
{
    WriteOldPackage();
    const BrokenPackage& broken = GetParam();
    if (broken.growPackage) {
        // One byte too many means that the package was not written with the stored layout. Its
        // offsets would then pick out bytes of other values, so the length has to match exactly.
        std::vector<BYTE> package = PrinterBinary(u"DriverSettings", u"PackageData_DriverSettings");
        package.push_back(0);
        ASSERT_TRUE(SetPrinterDataBuffer(printer_.get(), u"DriverSettings", u"PackageData_DriverSettings",
                                         package.data(), static_cast<DWORD>(package.size())));
    }
    if (broken.farRecord) {
        std::vector<BYTE> layout = PrinterBinary(u"", u"FeatureDataCache_PrinterData");
        ASSERT_GE(layout.size(), 8u + 12u);
        // The record would end at 0xFFF0 + 0x40 = 0x10030 or later, which no 16-bit number holds.
        // A sum cut to 16 bits would be 0x30 and look harmless, so the end has to be worked out in
        // a wider type.
        const std::uint16_t offset = 0xFFF0;
        const std::uint16_t count = 0x40;
        // Within a record the count is the 16-bit number at byte 4 and the offset the one at byte
        // 6, both counted after the 8 bytes that precede the first record.
        std::memcpy(layout.data() + 8 + 4, &count, 2);
        std::memcpy(layout.data() + 8 + 6, &offset, 2);
        ASSERT_TRUE(SetPrinterDataBuffer(printer_.get(), u"", u"FeatureDataCache_PrinterData", layout.data(),
                                         static_cast<DWORD>(layout.size())));
    }
    auto* second = Compile(Description("PCL", false, true));
    CPrinterDriverSettings router(second, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(router.Load(printer_.get(), 7));
    EXPECT_EQ(Value(router, "Resolution"), "600");
    EXPECT_EQ(Value(router, "AdminPassword"), "");
}

// The name of each case becomes part of the test's name, for which googletest wants letters and
// digits only and no name used twice.
INSTANTIATE_TEST_SUITE_P(Layouts, BrokenMigrationTest,
                         ::testing::Values(BrokenPackage{"PackageOfAnotherLength", true, false},
                                           BrokenPackage{"RecordPastTheLargestPackage", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageStoreTest, PostScriptTakesTheAccountFeaturesFromThePortal)
{
    // The default of PDLKind is the only difference between the two rounds. Both run on the same
    // printer, so the second round starts with what the first one stored.
    for (const char* pdl : {"PS", "PCL"}) {
        SCOPED_TRACE(pdl);
        auto* edition = Compile(Description(pdl, true, false));
        {
            CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
            ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "AccountMode", "User"), S_OK);
            ASSERT_TRUE(router.Save(printer_.get(), 0));
        }
        // Another reader turned the device's account mode back.
        ASSERT_TRUE(SetPrinterDataDword(printer_.get(), u"", u"OEMJobAccountMode", 0));
        CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
        ASSERT_TRUE(router.Load(printer_.get(), 0));
        // The package says User while OEMJobAccountMode was set to 0, which stands for
        // Administrator. With PS the device's value wins over the package, and with PCL the
        // package is taken as it is.
        EXPECT_EQ(Value(router, "AccountMode"), std::string(pdl) == "PS" ? "Administrator" : "User");
    }
}

TEST_F(PackageStoreTest, AccountValuesAreSavedForTheDeviceAndDefaultsStillSeeThem)
{
    auto* edition = Compile(Description("PS", true, false));
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "AccountMode", "User"), S_OK);
    ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "JobOwnerName_Admin", "abc"), S_OK);
    ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "JobOwnerNamePassword_Admin", "pin"), S_OK);
    ASSERT_TRUE(router.Save(printer_.get(), 0));
    DWORD mode = 0;
    ASSERT_TRUE(GetPrinterDataDword(printer_.get(), u"", u"OEMJobAccountMode", mode));
    // The mode is stored as a number, 1 for User, and not as the keyword of the option.
    EXPECT_EQ(mode, 1u);
    std::vector<std::u16string> lines;
    ASSERT_TRUE(GetPrinterDataMultiSz(printer_.get(), u"", u"OEMJobAccountInfo", lines));
    // User name and password share one value of several lines in a fixed order. The password line
    // holds the encoded form, never the text that was set.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"Flags=0");
    EXPECT_EQ(lines[1], u"UserId=abc");
    EXPECT_EQ(lines[2], u"Password=" + Utf8ToWide(EncodeScrambled("pin", PasswordKey())));

    // Loading the defaults keeps what the portal holds.
    ASSERT_TRUE(router.Load(printer_.get(), 7));
    EXPECT_EQ(Value(router, "AccountMode"), "User");
    // Load with the code 7 sets the defaults, so Resolution is back at 600 although nothing reset
    // it by hand. The account mode would be Administrator by default, and it stays User only
    // because it comes from OEMJobAccountMode.
    EXPECT_EQ(Value(router, "Resolution"), "600");
}

TEST_F(PackageStoreTest, APasswordTheDescriptionLeavesInClearIsStoredProtected)
{
    auto* edition = Compile(Description("PS", true, false, false));
    SaveValue(edition, "JobOwnerNamePassword_Admin", "pin");
    std::vector<std::u16string> lines;
    ASSERT_TRUE(GetPrinterDataMultiSz(printer_.get(), u"", u"OEMJobAccountInfo", lines));
    ASSERT_EQ(lines.size(), 3u);
    // A user name that was never set still gets its line, with nothing after the equals sign, so
    // the password stays the third line.
    EXPECT_EQ(lines[1], u"UserId=");
    EXPECT_EQ(lines[2], u"Password=" + Utf8ToWide(EncodeScrambled("pin", PasswordKey())));
    // The other features also leave a single value under "DriverSettings" when they are saved. For
    // this one it would hold the password in clear, as the description asks for no protection, so
    // none may be written.
    EXPECT_FALSE(PrinterValueExists(u"DriverSettings", u"JobOwnerNamePassword_Admin"));

    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(router.Load(printer_.get(), 0));
    // Decoding has to follow the same rule as saving: the password comes back in clear even though
    // the description does not call it encrypted.
    EXPECT_EQ(Value(router, "JobOwnerNamePassword_Admin"), "pin");
}

TEST_F(PackageStoreTest, SavingWithAnotherCodeWritesNoPackageNorAccountValues)
{
    auto* edition = Compile(Description("PCL", true, false));
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "Resolution", "300"), S_OK);
    // The save reports success but stores neither the package nor the account mode. Both are
    // written by the code 0, which the other tests use.
    ASSERT_TRUE(router.Save(printer_.get(), 1));
    EXPECT_FALSE(PrinterValueExists(u"DriverSettings", u"PackageData_DriverSettings_Ex"));
    EXPECT_FALSE(PrinterValueExists(u"", u"OEMJobAccountMode"));
}

// --- Per-user driver settings.

TEST_F(PackageStoreTest, DeviceOptionsGoToBothCopiesWithTheirTimesAndTheNewerCopyLoads)
{
    auto* edition = Compile(Description("PCL", true, false));
    SaveValue(edition, "PaperSize_Tray3", "Letter");
    const std::u16string subKey = u"DriverSettings\\DeviceOptions";
    // The time is a SYSTEMTIME, whose eight WORD fields make 16 bytes. Both copies of one save
    // must carry the same time, since a later load compares the two to choose between them.
    EXPECT_EQ(PrinterBinary(subKey, u"UpdateTime").size(), 16u);
    std::vector<BYTE> userTime;
    ASSERT_TRUE(CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_.get(), subKey, u"UpdateTime", userTime));
    EXPECT_EQ(userTime, PrinterBinary(subKey, u"UpdateTime"));
    std::vector<std::u16string> keywords;
    ASSERT_TRUE(CCurrentUserRegAccess::ReadPrinterMultiString(printer_.get(), subKey,
                                                               u"DeviceOptionsFeatureKeywordCache_Ex", keywords));
    // Only one keyword is listed, because Community is kept under its own subkey with its own
    // list. The keywords are stored encoded, like the passwords.
    ASSERT_EQ(keywords.size(), 1u);
    EXPECT_EQ(DecodeScrambled(WideToUtf8(keywords[0]), PasswordKey()), "PaperSize_Tray3");

    // A user without rights on the printer keeps a later value of their own.
    win::ScopedPrinter user = OpenWithoutRights();
    {
        CPrinterDriverSettings router(edition, user.get(), nullptr, kCorePostScript);
        ASSERT_TRUE(router.Load(user.get(), 0));
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "PaperSize_Tray3", "A3"), S_OK);
        // The result is not checked, because half of this save cannot succeed: the user's copy is
        // written and the shared one is refused. What counts is the state of the store and what
        // the reader finds afterwards.
        router.Save(user.get(), 0);
        auto& store = static_cast<CPreservation_UserDriverSettings&>(router.Store(7));
        // The shared copy failed once; later saves with this handle leave it alone.
        EXPECT_FALSE(store.CanWriteSharedCopy());
        // Saves again with the same handle to show that the refusal is remembered by the store and
        // that the flag does not come back.
        router.Save(user.get(), 0);
        EXPECT_FALSE(store.CanWriteSharedCopy());
    }
    // Load with the code 0 takes the newer of the two copies, which is the user's A3. The code 8
    // further down reads the shared copy only, which shows that the refused save did not change
    // it.
    CPrinterDriverSettings reader(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(reader.Load(printer_.get(), 0));
    EXPECT_EQ(Value(reader, "PaperSize_Tray3"), "A3");
    // The shared copy still holds the administrator's value.
    ASSERT_TRUE(reader.Load(printer_.get(), 8));
    EXPECT_EQ(Value(reader, "PaperSize_Tray3"), "Letter");
}

// Which package a load takes by the two update times.
struct TimeCase {
    const char* name;
    WORD sharedYear;  // 0: no shared time
    WORD userYear;    // 0: no per-user time
    const char* expected;
};

// Gives the two copies different values and then sets their times by hand, so that the value
// loaded tells which copy was chosen.
class UpdateTimeTest : public PackageStoreTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(UpdateTimeTest, TheNewerCopyIsLoaded)
{
    const TimeCase& c = GetParam();
    auto* edition = Compile(Description("PCL", true, false));
    const std::u16string subKey = u"DriverSettings\\DeviceOptions";
    {
        CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "PaperSize_Tray3", "Letter"), S_OK);
        ASSERT_TRUE(router.Save(printer_.get(), 0));  // both copies: Letter
        ASSERT_EQ(router.SetFeatureValue(nullptr, 0, "PaperSize_Tray3", "A3"), S_OK);
        // Store 7 is the one that keeps the device options, and the cast relies on it being a
        // CPreservation_UserDriverSettings.
        auto& store = static_cast<CPreservation_UserDriverSettings&>(router.Store(7));
        ASSERT_TRUE(store.WritePackageDataEx(1, store.AttachedBuffer(), store.GetRequiredSize()));  // user: A3
    }
    // Plants the first of March of the given year as the raw 16 bytes of a SYSTEMTIME, so the year
    // alone decides which copy is newer. For the shared copy the year 0 removes the time, which is
    // how a case without one is made.
    const auto writeTime = [&](bool user, WORD year) {
        SYSTEMTIME time{};
        time.wYear = year;
        time.wMonth = 3;
        time.wDay = 1;
        if (user)
            CCurrentUserRegAccess::WritePrinterBinary(printer_.get(), subKey, u"UpdateTime", &time, year ? 16 : 0);
        else if (year)
            SetPrinterDataBuffer(printer_.get(), subKey, u"UpdateTime", &time, 16);
        else
            DeletePrinterDataValue(printer_.get(), subKey, u"UpdateTime");
    };
    writeTime(false, c.sharedYear);
    if (c.userYear)
        writeTime(true, c.userYear);
    else
        CCurrentUserRegAccess::DeletePrinterValue(printer_.get(), subKey, u"UpdateTime");
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(router.Load(printer_.get(), 0));
    EXPECT_EQ(Value(router, "PaperSize_Tray3"), c.expected);
}

// The user's copy is taken only if its time is later or the shared copy has no time. Equal times
// go to the shared copy, as does a missing user time, so 2021 against 2021 gives Letter and 2020
// against 2021 gives A3.
INSTANTIATE_TEST_SUITE_P(Times, UpdateTimeTest,
                         ::testing::Values(TimeCase{"UserLater", 2020, 2021, "A3"},
                                           TimeCase{"Equal", 2021, 2021, "Letter"},
                                           TimeCase{"SharedLater", 2022, 2021, "Letter"},
                                           TimeCase{"NoSharedTime", 0, 2021, "A3"},
                                           TimeCase{"NoUserTime", 2021, 0, "Letter"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageStoreTest, APerUserPackageOfAnotherLengthIsIgnored)
{
    auto* edition = Compile(Description("PCL", true, false));
    const std::u16string subKey = u"DriverSettings\\DeviceOptions";
    SaveValue(edition, "PaperSize_Tray3", "Letter");
    // Three bytes do not match the length that the layout of the device options needs, so this
    // package must not be taken apart by that layout.
    const BYTE longer[] = {0xC0, 0xC0, 0xC0};
    ASSERT_TRUE(CCurrentUserRegAccess::WritePrinterBinary(printer_.get(), subKey, u"PackageData_DeviceOptions_Ex",
                                                         longer, sizeof longer));
    // A time far ahead makes the wrong package the newer one. By the times alone the load would
    // choose it, so Letter can only come back if the length is checked as well and the shared copy
    // is used instead.
    SYSTEMTIME later{};
    later.wYear = 2090;
    later.wMonth = 1;
    later.wDay = 1;
    ASSERT_TRUE(CCurrentUserRegAccess::WritePrinterBinary(printer_.get(), subKey, u"UpdateTime", &later, 16));
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(router.Load(printer_.get(), 0));
    EXPECT_EQ(Value(router, "PaperSize_Tray3"), "Letter");
}

TEST_F(PackageStoreTest, WithoutAnyPackageSingleValuesAndThenDefaultsAreRead)
{
    auto* edition = Compile(Description("PCL", true, false));
    // Nothing has been saved, so there is no package and the load has to look for single values.
    // PaperSize_Tray3 is read as plain text, while Community is marked as encrypted and has to be
    // planted in its encoded form. Resolution has neither package nor single value and ends at its
    // default of 600.
    ASSERT_TRUE(SetPrinterDataString(printer_.get(), u"DriverSettings", u"PaperSize_Tray3", u"A3"));
    ASSERT_TRUE(SetPrinterDataString(printer_.get(), u"DriverSettings", u"Community",
                                     Utf8ToWide(EncodeScrambled("private", PasswordKey()))));
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(router.Load(printer_.get(), 0));
    EXPECT_EQ(Value(router, "PaperSize_Tray3"), "A3");
    EXPECT_EQ(Value(router, "Community"), "private");
    EXPECT_EQ(Value(router, "Resolution"), "600");
}

// Tray names of older models: the single value under "DriverSettings" is
// looked up by the renumbered tray.
struct TrayCase {
    const char* composition;  // "" for none
    const char16_t* keyword;
    const char16_t* mapped;
};

TEST_F(PackageStoreTest, TrayFeatureNamesAreRenumberedByTheTrayComposition)
{
    auto* edition = Compile(Description("PCL", true, false));
    const TrayCase cases[] = {
        {"4TrayHC", u"PaperSize_Tray3", u"PaperSize_Tray5"}, {"4TrayHC", u"PaperSize_Tray0", u"PaperSize_Tray1"},
        {"4TrayHC", u"PaperSize_Tray5", u"PaperSize_Tray6"}, {"2Tray", u"PaperSize_Tray3", u"PaperSize_Tray3"},
        {"2Tray", u"PaperSize_Tray0", u"PaperSize_Tray1"},   {"", u"PaperSize_Tray0", u"PaperSize_Tray0"},
        {"", u"PaperSize_Tray7", u"PaperSize_Tray7"},        {"4TrayHC", u"PaperSize_Bypass", u"PaperSize_Bypass"},
    };
    // One router serves all the cases. Its store must look up the tray composition on each call,
    // as the loop changes that value between the calls.
    CPrinterDriverSettings router(edition, printer_.get(), nullptr, kCorePostScript);
    auto& store = static_cast<CPreservation_UserDriverSettings&>(router.Store(7));
    // With "4TrayHC" tray 3 becomes 5, 5 becomes 6 and 0 becomes 1, while "2Tray" moves only the 0
    // of its two cases. Without a composition the names stay as they are, and so does the bypass,
    // whose name has no tray number.
    for (const TrayCase& c : cases) {
        SCOPED_TRACE(std::string(c.composition) + " " + WideToUtf8(c.keyword));
        if (*c.composition)
            ASSERT_TRUE(SetPrinterDataString(printer_.get(), u"DriverSettings", u"TrayComposition",
                                             Utf8ToWide(c.composition)));
        else
            DeletePrinterDataValue(printer_.get(), u"DriverSettings", u"TrayComposition");
        EXPECT_EQ(store.MapTrayFeatureName(c.keyword), c.mapped);
    }
    // The value itself is found under the mapped name; the store's own value
    // under the feature's keyword.
    ASSERT_TRUE(SetPrinterDataString(printer_.get(), u"DriverSettings", u"TrayComposition", u"4TrayHC"));
    // The value is planted under the renumbered tray 5 only and must come back as tray 3. A lookup
    // by the feature's own keyword would find nothing and give the default A4.
    ASSERT_TRUE(SetPrinterDataString(printer_.get(), u"DriverSettings", u"PaperSize_Tray5", u"A3"));
    ASSERT_TRUE(router.Load(printer_.get(), 0));
    EXPECT_EQ(Value(router, "PaperSize_Tray3"), "A3");
}

TEST_F(PackageStoreTest, APerUserPackageOfAnOlderDescriptionIsCarriedOver)
{
    auto* first = Compile(Description("PCL", true, false));
    SaveValue(first, "Community", "guarded");
    const std::u16string subKey = u"DriverSettings\\DeviceCommunication";
    std::vector<BYTE> userId;
    ASSERT_TRUE(CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_.get(), subKey, u"FeatureDataCache_ID", userId));
    // The user's copy carries an identifier of its own, so that it can be matched to a description
    // without the printer's data. Right after a save both are the same.
    EXPECT_EQ(userId, PrinterBinary(u"", u"FeatureDataCache_ID"));
    // Only the per-user copy exists when the description changes.
    DeletePrinterDataValue(printer_.get(), subKey, u"PackageData_DeviceCommunication_Ex");
    // With the shared time gone as well, the user's copy counts as the newer one, as in the
    // NoSharedTime case above.
    DeletePrinterDataValue(printer_.get(), subKey, u"UpdateTime");
    auto* second = Compile(Description("PCL", false, true));
    CPrinterDriverSettings router(second, printer_.get(), nullptr, kCorePostScript);
    ASSERT_TRUE(router.Load(printer_.get(), 0));
    // The value was encrypted and laid out by the first edition, so finding it again means that
    // the user's package was matched to its old layout and moved into that of the second. The
    // default would be "public".
    EXPECT_EQ(Value(router, "Community"), "guarded");
    // The per-user copy now belongs to the new description.
    ASSERT_TRUE(CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_.get(), subKey, u"FeatureDataCache_ID", userId));
    // Building the router gave the printer the identifier of the second edition. The user's copy
    // must have followed, or the next load would take it for an old one again.
    EXPECT_EQ(userId, PrinterBinary(u"", u"FeatureDataCache_ID"));
}

}  // namespace
