/*
 * Exercises the stores behind CPrinterDriverSettings, which route a feature's value to the
 * devmode, printer data, the user's key, a file or memory. The fixture installs a driver, adds a
 * printer, compiles the description and owns the devmode bytes that the routers read and write in
 * place. A typical test sets values through one router, saves them under a numeric kind, then
 * builds a second router, loads the same kind and compares. Values therefore travel between
 * routers through the printer, the registry, a file or the shared devmode_ buffer, and a test that
 * wants a clean start has to clear that buffer itself.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "printerdriversettings.h"
#include "spooler/printerdata.h"
#include "stores.h"
#include "support/convert.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/files.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

// Features with OEMDM_MUST make up the devmode block, and their DMOrder is compared as text, so 10
// (Staple) comes before 9 (DocPropFileName), then 90 and 95. Mapped, Odd and NoDefault are
// declared so that no store accepts them. Changing a type, an order or a default here shifts the
// offsets, sizes and texts that the tests below spell out.
constexpr const char* kStoresDescription = R"dxd(*RegSubKey: "Example\PrintDriver"
*Feature: Staple
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DMOrder: 10
    *DefaultOption: None
    *Option: None
    *Option: Staple2 { *Value: 10 }
    *Option: Staple4
}
*Feature: DocPropFileName
{
    *OEMDataType: OEMDM_MUST
    *DataType: STR(260)
    *DMOrder: 9
    *DefaultOption: none
}
*Feature: Secret
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR(16)
    *Security: Encrypt
    *DMOrder: 90
    *DefaultOption: unset
}
*Feature: PrinterPreference
{
    *OEMDataType: OEMDM_MUST
    *DataType: BOOL
    *DMOrder: 95
    *DefaultOption: False
}
*Feature: Copies
{
    *OEMDataType: OEMDM
    *DataType: WORD
    *DefaultOption: 1
}
*Feature: Tag
{
    *OEMDataType: OEMDM
    *DataType: BYTE(4)
    *DefaultOption: 01020304
}
*Feature: SettingName
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *PPDKeywordMap: SettingName
    *DefaultOption: Plain
}
*Feature: UserNote
{
    *OEMDataType: EXTERNAL
    *Featuretype: PRINTER_PROPERTY
    *DataType: STR(32)
    *DefaultOption: hello
}
*Feature: Mapped
{
    *OEMDataType: OEMDM
    *PPDKeywordMap: Mapped
    *DefaultOption: a
}
*Feature: Odd
{
    *OEMDataType: OEMDM
    *DataType: QUAD
    *DefaultOption: a
}
*Feature: NoDefault
{
    *OEMDataType: OEMDM
    *DataType: WORD
}
*Feature: DeviceMemory
{
    *OEMDataType: EXTERNAL_PRINTERDATA
    *DefaultOption: 256
}
)dxd";

// A printer whose driver carries the description above, the compiled
// description, and a devmode as the PostScript core lays it out: public
// part, the core's private data (120 bytes, the plug-in block's offset at
// byte 114) and the plug-in's block.
class StoreTest : public MachineTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the driver and the printer are added to the machine
        // it sets up.
        MachineTest::SetUp();
        // Static, so the count outlives each fixture object: the tests of one process get
        // stores0.dxd, stores1.dxd and so on, and no two share a description file name.
        static int serial = 0;
        const std::u16string name = u"stores" + Utf8ToWide(std::to_string(serial++)) + u".dxd";
        InstallDriver(u"Example PS", {{name, kStoresDescription}});
        printer_ = AddPrinter(u"Office-1", u"Example PS");
        description_ = CompileDescription(u"C:\\drv\\" + name, kStoresDescription);
    }

    // Builds a router over the fixture's printer and description and attaches the shared devmode
    // block. The router keeps raw pointers' targets in the fixture in use, so it must go away
    // before devmode_ is cleared or rebuilt.
    std::unique_ptr<CPrinterDriverSettings> NewRouter()
    {
        auto router =
            std::make_unique<CPrinterDriverSettings>(description_.get(), printer_.get(), nullptr, kCorePostScript);
        // The block can be sized only once a router exists, because store 0 computes the size from
        // the description. A devmode that is already there is kept, which is how a later router
        // sees the values an earlier one wrote.
        if (devmode_.empty()) MakeDevmode(router->Store(0).GetRequiredSize());
        router->AttachDevmode(Block());
        return router;
    }

    // Lays out a zeroed devmode in three parts: the public structure, 120 bytes of core data, then
    // the plug-in header with the required value bytes. With the description above, required is
    // 538. Any pointer taken earlier from Devmode, Block or Values is stale after this call.
    void MakeDevmode(DWORD required)
    {
        const DWORD extra = kCoreExtra + kOemDevmodeHeaderSize + required;
        devmode_.assign(sizeof(DEVMODEW) + extra, 0);
        DEVMODEW* dm = Devmode();
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = static_cast<WORD>(extra);
        const WORD offset = kCoreExtra;
        // The offset counts from the start of the private data, not of the devmode, so the stored
        // 120 leads to the same address that Block computes.
        std::memcpy(devmode_.data() + sizeof(DEVMODEW) + 114, &offset, 2);
        OemPrivateDevmode* block = Block();
        // The size covers the header as well as the values; a size even one byte smaller makes the
        // block unusable, as the devmode argument test shows.
        block->size = kOemDevmodeHeaderSize + required;
        block->signature = kOemDevmodeSignature;
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
    OemPrivateDevmode* Block() { return reinterpret_cast<OemPrivateDevmode*>(devmode_.data() + sizeof(DEVMODEW) + kCoreExtra); }
    // The first value byte right behind the block's header; feature offsets count from here.
    BYTE* Values() { return reinterpret_cast<BYTE*>(Block()) + kOemDevmodeHeaderSize; }
    DWORD DevmodeSize() const { return static_cast<DWORD>(devmode_.size()); }

    // Reads through the attached devmode, as no other one is passed. A failed read comes back as
    // the marker text, so a test can compare it like a value, and the result is copied into a
    // string that does not depend on later router calls.
    std::string Value(CPrinterDriverSettings& router, const char* keyword)
    {
        const char* text = nullptr;
        if (router.GetFeatureValue(nullptr, 0, keyword, &text) != S_OK) return "<fail>";
        return text;
    }

    // Serves both as the length of the core's private data and as the offset of the plug-in's
    // block, since the block follows directly.
    static constexpr WORD kCoreExtra = 120;
    // Routers are given plain pointers to the printer and the description, so the fixture has to
    // outlive them; the tests keep their routers as locals for that reason.
    win::ScopedPrinter printer_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    std::vector<BYTE> devmode_;
};

TEST_F(StoreTest, DevmodeValuesFollowTheTextOrderOfDMOrderAndTheLayoutIsCached)
{
    auto router = NewRouter();
    ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Staple", "Staple2"), S_OK);
    ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "DocPropFileName", "C:\\x"), S_OK);
    // Staple2 states the value 10 in the description, and that number, not the option's position,
    // is the byte stored.
    EXPECT_EQ(Values()[0], 0x0A);
    EXPECT_EQ(Values()[1], 'C');  // DocPropFileName starts right behind Staple
    // Staple takes 1 byte, DocPropFileName 260 characters of 2 bytes each, Secret 16 bytes and
    // PrinterPreference 1, which makes 538.
    EXPECT_EQ(router->Store(0).GetRequiredSize(), 1u + 520u + 16u + 1u);

    std::vector<BYTE> cache;
    ASSERT_TRUE(GetPrinterDataBinary(printer_.get(), u"", u"FeatureDataCache_Devmode", cache));
    // An 8-byte header and one 12-byte record for each of the four devmode features, 56 bytes in
    // all.
    ASSERT_EQ(cache.size(), 8u + 4 * 12u);
    EXPECT_EQ(std::vector<BYTE>(cache.begin(), cache.begin() + 8), (std::vector<BYTE>{0, 0, 0, 0, 1, 0, 8, 0}));
    FeatureLayoutRecord first;
    FeatureLayoutRecord second;
    std::memcpy(&first, cache.data() + 8, 12);
    // The second record starts at 8 + 12 = 20.
    std::memcpy(&second, cache.data() + 20, 12);
    EXPECT_STREQ(description_->GetValueByIndex(first.nodeIndex), "Staple");
    EXPECT_EQ(first.offset, 0);
    EXPECT_EQ(first.flags, kLayoutFlagPickOne | kTypeByte);
    EXPECT_STREQ(description_->GetValueByIndex(second.nodeIndex), "DocPropFileName");
    EXPECT_EQ(second.offset, 1);
    // The count is in characters, while the space taken is twice that; the type flag tells the two
    // apart.
    EXPECT_EQ(second.count, 260);
    EXPECT_EQ(second.flags, kTypeStr);

    // A second router takes the same layout from the cache.
    auto again = NewRouter();
    EXPECT_EQ(Value(*again, "Staple"), "Staple2");
    EXPECT_EQ(Value(*again, "DocPropFileName"), "C:\\x");
}

TEST_F(StoreTest, FeaturesOutsideEveryStoreFailAndReportNotLoaded)
{
    auto router = NewRouter();
    // Mapped has a keyword map but is not temporary, Odd has the type QUAD, NoDefault lacks a
    // default, and Unknown is not in the description at all. Each must fail for reads and writes
    // alike, with state 3 (not loaded) from every index asked.
    for (const char* keyword : {"Mapped", "Odd", "NoDefault", "Unknown"}) {
        SCOPED_TRACE(keyword);
        const char* text = nullptr;
        EXPECT_EQ(router->GetFeatureValue(nullptr, 0, keyword, &text), E_FAIL);
        EXPECT_EQ(router->SetFeatureValue(nullptr, 0, keyword, "1"), E_FAIL);
        for (DWORD store = 0; store < 10; ++store) EXPECT_EQ(router->GetFeatureStateInStore(store, keyword), 3);
    }
    // The temporary store keeps a feature that the core driver maps.
    EXPECT_EQ(Value(*router, "SettingName"), "Plain");
}

TEST_F(StoreTest, ReadsFollowAStoreWhoseEntriesAreRebuilt)
{
    auto router = NewRouter();
    ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", "7"), S_OK);
    ASSERT_EQ(Value(*router, "Copies"), "7");
    // Index 5 is the NonDev store, where plain OEMDM features such as Copies live. The same index
    // into kStorageKinds gives the arguments that rebuild it.
    CPreservation& store = router->Store(5);
    const StorageKind& kind = kStorageKinds[5];
    // Without entries the store holds no value; with them again it is read
    // again, though the earlier reads knew it without them.
    store.Reset();
    EXPECT_EQ(Value(*router, "Copies"), "<fail>");
    ASSERT_TRUE(store.Initialize(description_.get(), printer_.get(), kind.type, kind.subtype, kind.subtype2, false));
    ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", "3"), S_OK);
    EXPECT_EQ(Value(*router, "Copies"), "3");
}

TEST_F(StoreTest, AFailedConversionKeepsTheBytesAndStatesFollowLoadsAndChanges)
{
    auto router = NewRouter();
    ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", "7"), S_OK);
    // States as these tests see them: 2 after a value was set, 3 while nothing is loaded, 0 once a
    // default was read, and 1 after a load found the value in its source.
    EXPECT_EQ(router->GetFeatureStateInStore(5, "Copies"), 2);
    // A WORD cannot hold -1. The conversion has to fail before the stored bytes are touched, so
    // the 7 set earlier is still there.
    EXPECT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", "-1"), E_FAIL);
    EXPECT_EQ(Value(*router, "Copies"), "7");
    // Defaults: every store but devmode and temporary goes back to the
    // description and reads its defaults lazily.
    ASSERT_TRUE(router->Load(printer_.get(), 7));
    // The load only drops the old value. The read on the next line fetches the default, and that
    // moves the state from 3 to 0, so the order of these checks matters.
    EXPECT_EQ(router->GetFeatureStateInStore(5, "Copies"), 3);
    EXPECT_EQ(Value(*router, "Copies"), "1");
    EXPECT_EQ(router->GetFeatureStateInStore(5, "Copies"), 0);
    EXPECT_EQ(Value(*router, "DeviceMemory"), "256");
    EXPECT_EQ(Value(*router, "UserNote"), "hello");
}

TEST_F(StoreTest, DevmodeArgumentIsUsedOnlyWhenItHoldsAWholeBlock)
{
    auto router = NewRouter();
    ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Staple", "Staple4"), S_OK);
    // The attached block says Staple4 and the copy says None, so the text returned shows which of
    // the two devmodes answered.
    std::vector<BYTE> copy = devmode_;
    auto* other = reinterpret_cast<DEVMODEW*>(copy.data());
    BYTE* otherValues = copy.data() + sizeof(DEVMODEW) + kCoreExtra + kOemDevmodeHeaderSize;
    otherValues[0] = 1;  // None
    const DWORD required = router->Store(0).GetRequiredSize();
    const char* text = nullptr;

    // One way of stating the sizes and signature of the passed devmode; only the first case below
    // is consistent throughout.
    struct Case {
        const char* name;
        DWORD size;
        DWORD blockSize;
        // Subtracted from dmDriverExtra: 1 leaves the block one byte longer than the driver extra
        // allows, and -8 makes the header claim 8 bytes more than the caller passes.
        int extraCut;
        DWORD signature;
        const char* expected;  // from the given devmode; null: no store answers
    };
    const Case cases[] = {
        {"whole block", static_cast<DWORD>(copy.size()), kOemDevmodeHeaderSize + required, 0, kOemDevmodeSignature,
         "None"},
        {"size just the block", kOemDevmodeHeaderSize + required, kOemDevmodeHeaderSize + required, 0,
         kOemDevmodeSignature, nullptr},
        {"block size too small", static_cast<DWORD>(copy.size()), kOemDevmodeHeaderSize + required - 1, 0,
         kOemDevmodeSignature, nullptr},
        {"block beyond the driver extra", static_cast<DWORD>(copy.size()), kOemDevmodeHeaderSize + required, 1,
         kOemDevmodeSignature, nullptr},
        {"stated sizes beyond the bytes", static_cast<DWORD>(copy.size()), kOemDevmodeHeaderSize + required, -8,
         kOemDevmodeSignature, nullptr},
        {"other signature", static_cast<DWORD>(copy.size()), kOemDevmodeHeaderSize + required, 0, 0x12345678,
         nullptr},
    };
    // Kept aside because each pass overwrites the field; every case then starts from the original
    // value and the cuts do not add up.
    const WORD extra = other->dmDriverExtra;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* block = reinterpret_cast<OemPrivateDevmode*>(copy.data() + sizeof(DEVMODEW) + kCoreExtra);
        block->size = c.blockSize;
        block->signature = c.signature;
        other->dmDriverExtra = static_cast<WORD>(extra - c.extraCut);
        if (!c.expected) {
            // A devmode that was passed but rejected gives a failure. The router does not fall
            // back to the attached block, which would have answered Staple4.
            EXPECT_EQ(router->GetFeatureValue(other, c.size, "Staple", &text), E_FAIL);
            continue;
        }
        ASSERT_EQ(router->GetFeatureValue(other, c.size, "Staple", &text), S_OK);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST_F(StoreTest, NonDevValuesGoToTheDocumentPropertyFileHexEscaped)
{
    const std::u16string file = UserProfilePath() + u"\\docs\\job.ini";
    WriteHostFile(Host(file), "");
    {
        auto router = NewRouter();
        // The path is itself a devmode feature, so it has to be set before the save, which looks
        // there for the file to write.
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "DocPropFileName", WideToUtf8(file).c_str()), S_OK);
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", "3"), S_OK);
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Tag", "0a0b0c0d"), S_OK);
        EXPECT_TRUE(router->Save(printer_.get(), 3));
    }
    const std::string ini = ReadHostFile(Host(file));
    EXPECT_NE(ini.find("[NonDev]"), std::string::npos);
    // Names and values are written as four hex digits per UTF-16 unit: C is 0043, o is 006f and so
    // on through Copies, and the value 3 becomes 0033.
    EXPECT_NE(ini.find("0043006f0070006900650073=0033"), std::string::npos) << ini;
    EXPECT_NE(ini.find("005400610067=0a0b0c0d"), std::string::npos) << ini;  // byte arrays stay plain

    auto router = NewRouter();  // the devmode still names the file
    ASSERT_TRUE(router->Load(printer_.get(), 3));
    EXPECT_EQ(Value(*router, "Copies"), "3");
    // State 1 shows that the value came from the file and not from the default.
    EXPECT_EQ(router->GetFeatureStateInStore(5, "Copies"), 1);
    EXPECT_EQ(Value(*router, "Tag"), "0a0b0c0d");
}

// A load that names no source of the NonDev store (the settings of a
// devmode alone) reads its values where a job's start reads them: the
// printer's, else the default, never the empty store's bytes.
TEST_F(StoreTest, NonDevValuesLoadedWithoutTheirSourceAreTheOnesAJobReads)
{
    const struct {
        const char* saved;  // Copies saved to the printer's data first, or nothing
        const char* read;
    } cases[] = {{nullptr, "1"}, {"3", "3"}};
    // The case without a save must run first: what the second case saves stays in the printer's
    // data and would change what the first one reads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        if (c.saved != nullptr) {
            auto router = NewRouter();
            ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", c.saved), S_OK);
            EXPECT_TRUE(router->Save(printer_.get(), 1));
        }
        // Both kinds give the NonDev store no source of its own, so they have to agree on the
        // values read.
        for (const DWORD kind : {DWORD{0}, DWORD{4}}) {
            auto router = NewRouter();
            ASSERT_TRUE(router->Load(printer_.get(), kind));
            EXPECT_EQ(Value(*router, "Copies"), c.read) << "kind " << kind;
            EXPECT_EQ(Value(*router, "Tag"), "01020304") << "kind " << kind;
        }
    }
}

TEST_F(StoreTest, UnsafeDocumentPropertyPathsAreNotUsed)
{
    const std::string docs = WideToUtf8(UserProfilePath()) + "\\docs";
    const std::u16string job = Utf8ToWide(docs) + u"\\job.ini";
    // The target files exist beforehand, so a refused save is due to the form or place of the path
    // and not to a missing file.
    WriteHostFile(Host(job), "");
    WriteHostFile(Host(u"C:\\docs\\job.ini"), "");
    WriteHostFile(Host(u"C:\\Users\\other\\job.ini"), "");
    // The link lies in an accepted folder and points to an accepted file, so only its being a link
    // can have it refused.
    ASSERT_EQ(::symlink(Host(job).c_str(), Host(Utf8ToWide(docs) + u"\\link.ini").c_str()), 0);
    // In order: a path with a parent step, a relative path, a folder, a network share, a link, a
    // file outside the profile, and another user's file. The last entry cuts the 5 characters of
    // \docs and appends x\job.ini, which names a sibling folder that merely begins with the
    // profile's path; a prefix comparison that ignores the separator would accept it.
    for (const std::string& path :
         {docs + "\\..\\docs\\job.ini", std::string("docs\\job.ini"), docs, std::string("\\\\server\\share\\x.ini"),
          docs + "\\link.ini", std::string("C:\\docs\\job.ini"), std::string("C:\\Users\\other\\job.ini"),
          docs.substr(0, docs.size() - 5) + "x\\job.ini"}) {
        SCOPED_TRACE(path);
        auto router = NewRouter();
        // Setting the path succeeds whatever it says; the check comes at the save.
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "DocPropFileName", path.c_str()), S_OK);
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", "3"), S_OK);
        EXPECT_FALSE(router->Save(printer_.get(), 3));
    }
    // The failed result alone is not enough: nothing may have been written before the refusal
    // either.
    for (const std::u16string& file : {job, std::u16string(u"C:\\docs\\job.ini"), std::u16string(u"C:\\Users\\other\\job.ini")})
        EXPECT_EQ(ReadHostFile(Host(file)), "");
}

TEST_F(StoreTest, NamedSettingsKeepDevmodeAndNonDevValuesInTheFavoriteKey)
{
    {
        auto router = NewRouter();
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "SettingName", "Fav"), S_OK);
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Staple", "Staple2"), S_OK);
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Secret", "pw"), S_OK);
        ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "Copies", "4"), S_OK);
        EXPECT_TRUE(router->Save(printer_.get(), 5));
    }
    std::u16string key;
    ASSERT_TRUE(CCurrentUserRegAccess::GetPrinterKeyPath(printer_.get(), key));
    // The setting's name becomes the key name in the same four-digit form: F is 0046, a is 0061, v
    // is 0076.
    CCurrentUserRegAccess favorite(key + u"\\Favorite\\004600610076");
    std::vector<std::u16string> names;
    ASSERT_TRUE(favorite.EnumValueNames(names));
    // Sorted because the registry does not promise an order of enumeration. Tag is expected
    // although it was never set, so NonDev values are saved at their defaults too.
    std::sort(names.begin(), names.end());
    // A secret never goes into a favorite, scrambled or not.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Copies", u"Staple", u"Tag"}));

    devmode_.clear();  // a fresh devmode at its defaults
    auto router = NewRouter();
    // The name lives in the temporary store and is gone with the first router, so it must be set
    // again before the load can find the key.
    ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "SettingName", "Fav"), S_OK);
    ASSERT_TRUE(router->Load(printer_.get(), 5));
    EXPECT_NE(Value(*router, "Secret"), "pw");
    EXPECT_EQ(Value(*router, "Staple"), "Staple2");
    EXPECT_EQ(Value(*router, "Copies"), "4");
}

TEST_F(StoreTest, SavingANamedSettingWithoutANameFails)
{
    auto router =
        std::make_unique<CPrinterDriverSettings>(description_.get(), printer_.get(), nullptr, kCorePostScript);
    // Index 0 is the devmode store, which is what makes this cast valid. The store is used
    // directly here, with a buffer the test owns.
    CPreservation_Devmode& devmode = static_cast<CPreservation_Devmode&>(router->Store(0));
    std::vector<BYTE> area(devmode.GetRequiredSize());
    ASSERT_TRUE(devmode.AttachBuffer(area.data(), static_cast<DWORD>(area.size())));
    // No setting name was set on this router, so there is no key to save to and the call has to
    // report that. With no source asked for, the same store reports success.
    EXPECT_FALSE(devmode.SaveValues(printer_.get(), kSourceNamedSetting));
    EXPECT_TRUE(devmode.SaveValues(printer_.get(), kSourceNone));
    // Kinds beyond the table do nothing.
    EXPECT_TRUE(router->Save(printer_.get(), 9));
}

// The printer-property store writes to the user's key on the OK of the
// printer-properties sheet (kind 0) and of each document sheet (kinds 1 to
// 3), whose Advanced tab shows its features too.
TEST_F(StoreTest, PerUserValuesComeBackForANewRouter)
{
    // The application's sheet (kind 3) keeps its document values in a file.
    const std::u16string file = UserProfilePath() + u"\\docs\\job.ini";
    WriteHostFile(Host(file), "");
    for (const DWORD kind : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(kind);
        // The text differs for each kind, so a value left by the previous pass cannot make the
        // current one succeed.
        const std::string note = "mine " + std::to_string(kind);
        {
            auto router = NewRouter();
            ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "DocPropFileName", WideToUtf8(file).c_str()), S_OK);
            ASSERT_EQ(router->SetFeatureValue(nullptr, 0, "UserNote", note.c_str()), S_OK);
            EXPECT_TRUE(router->Save(printer_.get(), kind));
        }
        std::u16string text;
        // Read straight from the user's key first, which checks the save on its own before a load
        // is involved.
        ASSERT_TRUE(CCurrentUserRegAccess::ReadPrinterString(printer_.get(), u"UserInfo", u"UserNote", text));
        EXPECT_EQ(text, Utf8ToWide(note));
        auto router = NewRouter();
        ASSERT_TRUE(router->Load(printer_.get(), kind));
        EXPECT_EQ(Value(*router, "UserNote"), note);
        EXPECT_EQ(router->GetFeatureStateInStore(3, "UserNote"), 1);
    }
    // A document kind writes only what changed: a value the user's key
    // lacks stays out of it after a save that did not change it.
    ASSERT_TRUE(CCurrentUserRegAccess::DeletePrinterValue(printer_.get(), u"UserInfo", u"UserNote"));
    auto router = NewRouter();
    ASSERT_TRUE(router->Load(printer_.get(), 2));
    EXPECT_TRUE(router->Save(printer_.get(), 2));
    std::u16string text;
    EXPECT_FALSE(CCurrentUserRegAccess::ReadPrinterString(printer_.get(), u"UserInfo", u"UserNote", text))
        << WideToUtf8(text);
}

TEST_F(StoreTest, SpecialPagesSummaryIsKeptAsBinaryPrinterData)
{
    ASSERT_TRUE(SetPrinterDataString(printer_.get(), u"NonDev", u"SpecialPagesSummary", u"0102ff"));
    const BYTE olderDescription[4] = {0x11, 0x22, 0x33, 0x44};
    // The stored ID must differ from the description's before the router is built, since the
    // carry-over happens during construction and only when the two do not match.
    ASSERT_TRUE(SetPrinterDataBuffer(printer_.get(), u"", u"FeatureDataCache_ID", olderDescription, 4));
    auto router = NewRouter();  // the description changed: the string form is carried over
    std::vector<BYTE> bytes;
    ASSERT_TRUE(GetPrinterDataBinary(printer_.get(), u"NonDev", u"SpecialPagesSummary_Ex", bytes));
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 0xFF}));
    std::u16string text;
    EXPECT_FALSE(GetPrinterDataString(printer_.get(), u"NonDev", u"SpecialPagesSummary", text));

    CPreservation& nonDev = router->Store(5);
    EXPECT_FALSE(nonDev.WritePrinterDataValue(u"NonDev", u"SpecialPagesSummary", u""));
    // The string value is gone by now, so the store answers for the old name by turning the binary
    // bytes 1, 2, 0xFF back into hex text. The refused write before it has left them alone.
    EXPECT_TRUE(nonDev.ReadPrinterDataValue(u"NonDev", u"SpecialPagesSummary", text));
    EXPECT_EQ(text, u"0102ff");
}

TEST_F(StoreTest, ASpecialPagesSummaryStaysUntilItsBinaryFormIsWrittenAndReadBack)
{
    const BYTE olderDescription[4] = {0x11, 0x22, 0x33, 0x44};
    const struct {
        const char* name;
        const char16_t* text;
        bool useOnly;
        // The old text may be deleted only once the new form is really there, so the first two
        // cases, where it cannot be written or cannot be parsed, must keep the text as it was.
        bool migrated;
    } cases[] = {
        {"use-only handle", u"0102ff", true, false},
        {"malformed text", u"01zz", false, false},
        {"full access", u"0102ff", false, true},
    };
    for (const auto& c : cases) {
        // Each pass restores the state before the change, as the migration alters all three
        // values. The result is not checked because at first there is nothing to delete.
        DeletePrinterDataExW(printer_.get(), u"PrinterDriverData\\NonDev", u"SpecialPagesSummary_Ex");
        ASSERT_TRUE(SetPrinterDataString(printer_.get(), u"NonDev", u"SpecialPagesSummary", c.text));
        ASSERT_TRUE(SetPrinterDataBuffer(printer_.get(), u"", u"FeatureDataCache_ID", olderDescription, 4));
        win::ScopedPrinter handle;
        // A handle with use access can read printer data but not set it, so writing the binary
        // form fails.
        PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(u"Office-1", handle.out(), c.useOnly ? &use : nullptr)) << c.name;
        CPrinterDriverSettings router(description_.get(), c.useOnly ? handle.get() : printer_.get(), nullptr,
                                      kCorePostScript);

        std::vector<BYTE> bytes;
        std::u16string text;
        // Checked through the fixture's own handle, so the limited one affects only what the
        // router does.
        EXPECT_EQ(GetPrinterDataBinary(printer_.get(), u"NonDev", u"SpecialPagesSummary_Ex", bytes), c.migrated)
            << c.name;
        EXPECT_EQ(GetPrinterDataString(printer_.get(), u"NonDev", u"SpecialPagesSummary", text), !c.migrated)
            << c.name;
        if (!c.migrated) {
            EXPECT_EQ(text, c.text) << c.name;
        }
    }
}

TEST_F(StoreTest, ScrambledBinaryValuesNeedTheirExactSize)
{
    auto router = NewRouter();
    CPreservation& store = router->Store(1);
    const BYTE plain[] = {0x00, 0x3D, 0xFF};
    ASSERT_TRUE(store.WriteScrambledBinary(u"", u"Blob", plain, 3));
    std::vector<BYTE> raw;
    ASSERT_TRUE(GetPrinterDataBinary(printer_.get(), u"", u"Blob", raw));
    EXPECT_EQ(raw, (std::vector<BYTE>{0xC2, 0xFF, 0x3D}));
    // Filled with a pattern so that a refused read can be seen to leave the buffer alone.
    BYTE back[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    DWORD count = 4;
    // Three bytes are stored and four are asked for. A larger buffer is not accepted with a
    // shorter result; the count has to match exactly.
    EXPECT_FALSE(store.ReadScrambledBinary(u"", u"Blob", count, back));
    EXPECT_EQ(back[0], 0xEE);
    count = 3;
    ASSERT_TRUE(store.ReadScrambledBinary(u"", u"Blob", count, back));
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(plain, plain + 3));
}

namespace OldRecord {
// Builds one 32-byte record of the old package format: four 32-bit numbers at bytes 12 to 27, then
// the pick-one and encrypt marks as single bytes at 28 and 29. The rest stays zero.
std::vector<BYTE> Make(std::uint32_t type, std::uint32_t size, std::uint32_t count, std::uint32_t offset, BYTE pickOne,
                       BYTE encrypt)
{
    std::vector<BYTE> record(32, 0);
    const std::uint32_t fields[] = {type, size, count, offset};
    std::memcpy(record.data() + 12, fields, sizeof fields);
    record[28] = pickOne;
    record[29] = encrypt;
    return record;
}
}  // namespace OldRecord

TEST_F(StoreTest, StoredPackageRecordsAreTakenInBothFormats)
{
    auto router = NewRouter();
    CPreservation& store = router->Store(5);
    // The keywords come scrambled and pair with the records by position, so Copies belongs to the
    // first record and Gone to the second.
    const std::vector<std::u16string> keywords = {Utf8ToWide(EncodeScrambled("Copies", PasswordKey())),
                                                  Utf8ToWide(EncodeScrambled("Gone", PasswordKey()))};

    // Old format: the data size is the largest record end, never above 64 KiB.
    std::vector<BYTE> old = OldRecord::Make(kTypeWord, 2, 1, 0x10, 0, 1);
    // The first record ends at 0x10 + 2 = 18. This one would end at 0xFFFFFF00 + 4 * 0x10000,
    // which does not fit in 32 bits, so it checks that the size is capped at the limit whatever
    // the sum does.
    const std::vector<BYTE> far = OldRecord::Make(kTypeDword, 4, 0x10000, 0xFFFFFF00u, 0, 0);
    old.insert(old.end(), far.begin(), far.end());
    ASSERT_TRUE(store.LoadPackageEntries(description_.get(), keywords, old.data(), static_cast<DWORD>(old.size())));
    EXPECT_EQ(store.GetPackageDataSize(), kMaxPackageDataSize);
    ASSERT_EQ(store.PackageEntries().size(), 1u);  // the description no longer has "Gone"
    // Refers to an entry the store owns; the next load replaces the entries, so it must not be
    // used after that.
    const CFeatureOnDevmode& copies = *store.PackageEntries().at(u"Copies");
    EXPECT_EQ(copies.GetOffset(), 0x10);
    // The separate encrypt byte of the old record is turned into a flag bit beside the type, so
    // both formats end up in the same record form.
    EXPECT_EQ(copies.GetRecord().flags, kLayoutFlagEncrypt | kTypeWord);

    // Current format: the header, then 12-byte records.
    std::vector<BYTE> current = {0, 0, 0, 0, 1, 0, 8, 0};
    // Copies is one 2-byte value at offset 4 and ends at 6; the second record is three single
    // bytes at offset 6 and ends at 9.
    const FeatureLayoutRecord records[2] = {{0, 1, 4, 0, 0, 2, kTypeWord}, {0, 3, 6, 0, 0, 1, kTypeByte}};
    current.insert(current.end(), reinterpret_cast<const BYTE*>(records),
                   reinterpret_cast<const BYTE*>(records) + sizeof records);
    ASSERT_TRUE(
        store.LoadPackageEntries(description_.get(), keywords, current.data(), static_cast<DWORD>(current.size())));
    // The 9 comes from the record of Gone, which still counts towards the data size although it
    // gets no entry.
    EXPECT_EQ(store.GetPackageDataSize(), 9u);
    // Offset 4 instead of the earlier 0x10 shows that a new load replaces what the previous one
    // left.
    EXPECT_EQ(store.PackageEntries().at(u"Copies")->GetOffset(), 4);

    // A keyword list that does not match the records is refused whole.
    EXPECT_FALSE(store.LoadPackageEntries(description_.get(), {keywords[0]}, current.data(),
                                          static_cast<DWORD>(current.size())));
    EXPECT_FALSE(store.LoadPackageEntries(description_.get(), {}, current.data(), static_cast<DWORD>(current.size())));
}

}  // namespace
