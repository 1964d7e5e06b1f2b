/*
 * Checks the per-user registry store against a simulated machine: which printer keys a write
 * creates and clears away, how typed values are read back, and how favorites and user lists are
 * named and deleted. The printer tests share a fixture whose printer p1 keeps its data below one
 * root key; they plant neighbouring keys by hand, make one call and look at which keys survive.
 * Clean-up happens as a side effect of writing a printer value, so those tests must plant their
 * keys and set their faults before the write. The value tests need no printer and work on plain
 * keys of their own.
 */
#include "currentuserregaccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "favoriteregistry.h"
#include "machine/machine.h"
#include "spooler/printerid.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/shell.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

// Has to agree with the *RegSubKey text in SetUp, which is the same path without the leading
// Software. If only one of them changes, the planted keys no longer lie beside the printer's own
// key.
constexpr const char16_t* kUserRoot = u"Software\\Example\\PrintDriver";

// A printer "Office-1" with the identifier "p1" whose description keeps the
// per-user data below Software\Example\PrintDriver.
class PrinterKeyTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // Each test's driver has a description file of its own: the process
        // caches descriptions by file.
        static int serial = 0;
        // The counter is static, so it goes on across tests: perusera.dxd, then peruserb.dxd and
        // so on. After 26 set-ups in one process the names start again, and a cached description
        // could then be met.
        const std::u16string file = u"peruser" + std::u16string(1, static_cast<char16_t>(u'a' + serial++ % 26)) + u".dxd";
        InstallDriver(u"Example PS", {{file, "*RegSubKey: \"Example\\PrintDriver\"\n*Feature: A\n{\n*Option: X\n}\n"}});
        printer_ = AddPrinter(u"Office-1", u"Example PS");
        // The identifier becomes the name of the printer's key, so this printer's data lies in
        // Under(u"p1").
        ASSERT_TRUE(WritePrinterId(printer_.get(), u"p1"));
    }

    // Creates the key with its missing parents and, when a marker is given, stores it as a binary
    // value of the key itself. The clean-up judges a key by this marker; a null marker leaves the
    // key without one.
    static void MakeKey(const std::u16string& path, const std::vector<BYTE>* marker)
    {
        win::ScopedKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                                  nullptr),
                  ERROR_SUCCESS);
        if (marker) {
            ASSERT_EQ(RegSetValueExW(key.get(), u"", 0, REG_BINARY, marker->data(), static_cast<DWORD>(marker->size())),
                      ERROR_SUCCESS);
        }
    }
    static bool Exists(const std::u16string& path) { return CCurrentUserRegAccess(path).KeyExists(); }
    static std::u16string Under(const char16_t* name) { return std::u16string(kUserRoot) + u"\\" + name; }

    win::ScopedPrinter printer_;
};

// The write has to create p1 and, in the same call, clear away keys of printers that are gone.
// Only a key carrying the local marker may go: "linked" carries the other marker and WaterMark has
// none, so both stay.
TEST_F(PrinterKeyTest, FirstWriteMakesTheMarkedKeyAndRemovesOnlyStaleLocalKeys)
{
    // The markers are little-endian DWORDs, 0x40 for local and 0x10 for network.
    const std::vector<BYTE> local = {0x40, 0, 0, 0};
    const std::vector<BYTE> network = {0x10, 0, 0, 0};
    MakeKey(Under(u"old"), &local);
    // Gives the stale key a child, so that removing it takes more than deleting a single empty
    // key.
    MakeKey(Under(u"old\\Deeper"), nullptr);
    MakeKey(Under(u"linked"), &network);
    MakeKey(Under(u"WaterMark\\W1"), nullptr);

    ASSERT_TRUE(CCurrentUserRegAccess::WritePrinterString(printer_.get(), u"NonDev", u"Copies", u"3"));

    // The size goes in as the room in the buffer and comes out as the bytes read. The comparison
    // uses the returned size, so a marker longer than four bytes would fail too.
    DWORD size = 8;
    BYTE marker[8] = {};
    ASSERT_TRUE(CCurrentUserRegAccess(Under(u"p1")).ReadBinary(u"", marker, size));
    EXPECT_EQ(std::vector<BYTE>(marker, marker + size), local);
    std::u16string text;
    EXPECT_TRUE(CCurrentUserRegAccess::ReadPrinterString(printer_.get(), u"NonDev", u"Copies", text));
    EXPECT_EQ(text, u"3");
    EXPECT_FALSE(Exists(Under(u"old")));
    EXPECT_TRUE(Exists(Under(u"linked")));
    EXPECT_TRUE(Exists(Under(u"WaterMark\\W1")));
}

// Without the list of printers, no key can be shown to be stale, so "old" stays despite its local
// marker. The write itself must still succeed, because clean-up is secondary to it.
TEST_F(PrinterKeyTest, AFailedPrinterListingRemovesNothing)
{
    const std::vector<BYTE> local = {0x40, 0, 0, 0};
    MakeKey(Under(u"old"), &local);
    machine::SetFault("EnumPrintersW", ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CCurrentUserRegAccess::WritePrinterDword(printer_.get(), u"", u"N", 7));
    EXPECT_TRUE(Exists(Under(u"old")));
    DWORD value = 0;
    EXPECT_TRUE(CCurrentUserRegAccess::ReadPrinterDword(printer_.get(), u"", u"N", value));
    EXPECT_EQ(value, 7u);
}

// A second printer "Office-2" whose key is "p2", and what can be learnt of it.
struct SecondPrinterCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    bool openFails;       // no listed printer opens
    bool unreadableId;    // its PRNID is no text
    bool withoutId;       // it has no PRNID: it owns no key
};

class CleanUpTest : public PrinterKeyTest, public ::testing::WithParamInterface<SecondPrinterCase> {};

// One printer that cannot be identified blocks the whole clean-up, even for "old", which belongs
// to nobody. A printer without any identifier does not block it, since it can own no key.
TEST_P(CleanUpTest, OnlyKeysOfPrintersKnownToBeGoneAreRemoved)
{
    const SecondPrinterCase& c = GetParam();
    const std::vector<BYTE> local = {0x40, 0, 0, 0};
    win::ScopedPrinter second = AddPrinter(u"Office-2", u"Example PS");
    if (c.unreadableId) {
        // A number in place of the text makes the identifier present but unreadable, which must
        // not be taken for a missing one.
        const DWORD number = 2;
        ASSERT_EQ(SetPrinterDataExW(second.get(), u"PrinterDriverData", u"PRNID", REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&number), sizeof number),
                  ERROR_SUCCESS);
    } else if (!c.withoutId) {
        ASSERT_TRUE(WritePrinterId(second.get(), u"p2"));
    }
    // Planted in every case. When the second printer has no identifier, p2 belongs to nobody and
    // is as stale as "old".
    MakeKey(Under(u"p2"), &local);
    MakeKey(Under(u"old"), &local);
    // Set only after both printers are open, so their handles stay usable and just the opens made
    // during the write fail.
    if (c.openFails) machine::SetFault("OpenPrinterW", ERROR_ACCESS_DENIED);

    EXPECT_TRUE(CCurrentUserRegAccess::WritePrinterDword(printer_.get(), u"", u"N", 7));
    machine::ClearFaults();

    // Without knowing every listed printer's key, no key is known to be gone.
    const bool allKnown = !c.openFails && !c.unreadableId;
    // With has_no_id everything is known and p2 has no owner, so both p2 and "old" go. With
    // cannot_be_opened not everything is known, so both stay. With opens_and_has_its_id, p2 stays
    // and only "old" goes.
    EXPECT_EQ(Exists(Under(u"p2")), !c.withoutId || !allKnown) << c.name;
    EXPECT_EQ(Exists(Under(u"old")), !allKnown) << c.name;
    EXPECT_TRUE(Exists(Under(u"p1"))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(SecondPrinter, CleanUpTest,
                         ::testing::Values(SecondPrinterCase{"opens_and_has_its_id", false, false, false},
                                           SecondPrinterCase{"cannot_be_opened", true, false, false},
                                           SecondPrinterCase{"id_unreadable", false, true, false},
                                           SecondPrinterCase{"has_no_id", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list mixes a key with the network marker and a key that does not exist. The call reports
// false and must leave the marked key in place.
TEST_F(PrinterKeyTest, DeleteStaleKeyReportsKeysWithoutTheLocalFlag)
{
    const std::vector<BYTE> network = {0x10, 0, 0, 0};
    MakeKey(Under(u"linked"), &network);
    EXPECT_FALSE(CCurrentUserRegAccess::DeleteStaleKey(printer_.get(), {u"linked", u"missing"}));
    EXPECT_TRUE(Exists(Under(u"linked")));
}

TEST_F(PrinterKeyTest, DeletePrinterSettingsRemovesTheKeyAndTheDontShowAgainValues)
{
    ASSERT_TRUE(CCurrentUserRegAccess::WritePrinterString(printer_.get(), u"", u"x", u"y"));
    CCurrentUserRegAccess dontShow(kDontShowAgainKeyPath);
    // Both values built from p1 must go with the printer's key. The p2 value belongs to another
    // printer, and the exact comparison at the end shows that it alone remains.
    ASSERT_TRUE(dontShow.WriteString(u"p1", u"1"));
    ASSERT_TRUE(dontShow.WriteString(u"p1IsInitialized", u"1"));
    ASSERT_TRUE(dontShow.WriteString(u"p2", u"1"));
    EXPECT_TRUE(CCurrentUserRegAccess::DeletePrinterSettings(printer_.get()));
    EXPECT_FALSE(Exists(Under(u"p1")));
    std::vector<std::u16string> names;
    ASSERT_TRUE(dontShow.EnumValueNames(names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"p2"});
}

class UserValueTest : public MachineTest {};

// Stored values that are not a four-byte REG_DWORD, as another program or a
// damaged store leaves them, are not there for ReadDword (an empty one was
// read from no data at all).
TEST_F(UserValueTest, DwordIsReadOnlyFromAFourByteRegDword)
{
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> bytes;
        bool read;
    };
    // The long value starts with the same four bytes as the good one, so it would read as 7 if
    // only its beginning were looked at. The binary value has the right length and fails by its
    // type alone.
    const Case cases[] = {
        {u"dword", REG_DWORD, {7, 0, 0, 0}, true},
        {u"empty dword", REG_DWORD, {}, false},
        {u"short dword", REG_DWORD, {7, 0}, false},
        {u"long dword", REG_DWORD, {7, 0, 0, 0, 0}, false},
        {u"binary", REG_BINARY, {7, 0, 0, 0}, false},
        {u"empty binary", REG_BINARY, {}, false},
        {u"qword", REG_QWORD, {7, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    // Written through the registry API itself, because WriteDword offers no way to choose a wrong
    // type or length.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\D", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())),
                  ERROR_SUCCESS);
    RegCloseKey(key);
    CCurrentUserRegAccess access(u"Software\\D");
    for (const Case& c : cases) {
        // A refused read must leave the caller's variable alone, so 77 has to come back unchanged.
        DWORD value = 77;
        EXPECT_EQ(access.ReadDword(c.name, value), c.read) << machine::ToUtf8(c.name);
        EXPECT_EQ(value, c.read ? 7u : 77u) << machine::ToUtf8(c.name);
    }
}

TEST_F(UserValueTest, ValuesReadBackByKindAndRefuseOtherKinds)
{
    CCurrentUserRegAccess access(u"Software\\T");
    ASSERT_TRUE(access.WriteString(u"s", u"text"));
    ASSERT_TRUE(access.WriteString(u"empty", u""));
    ASSERT_TRUE(access.WriteString(u"one", u"A"));
    ASSERT_TRUE(access.WriteMultiString(u"m", {u"a", u"bc"}));
    ASSERT_TRUE(access.WriteMultiString(u"none", {}));
    ASSERT_TRUE(access.WriteDword(u"d", 0x01020304));
    const BYTE bytes[] = {1, 2, 3};
    ASSERT_TRUE(access.WriteBinary(u"b", bytes, 3));

    std::u16string text;
    EXPECT_TRUE(access.ReadString(u"s", text));
    EXPECT_EQ(text, u"text");
    EXPECT_TRUE(access.ReadString(u"empty", text));
    EXPECT_EQ(text, u"");
    EXPECT_FALSE(access.ReadString(u"d", text));

    // The old entry shows that reading replaces the list instead of adding to it; the empty list
    // read next must likewise clear it.
    std::vector<std::u16string> list{u"stale"};
    EXPECT_TRUE(access.ReadMultiString(u"m", list));
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a", u"bc"}));
    EXPECT_TRUE(access.ReadMultiString(u"none", list));
    EXPECT_TRUE(list.empty());
    DWORD size = 0;

    DWORD value = 0;
    EXPECT_TRUE(access.ReadDword(u"d", value));
    EXPECT_EQ(value, 0x01020304u);
    // A number is only a REG_DWORD of four bytes: "A" and its terminator
    // are four bytes of text, not a number.
    value = 77;
    EXPECT_FALSE(access.ReadDword(u"one", value));
    EXPECT_FALSE(access.ReadDword(u"s", value));
    EXPECT_EQ(value, 77u);

    // A null buffer asks for the size only: the call succeeds and returns 3.
    EXPECT_TRUE(access.ReadBinary(u"b", nullptr, size));
    EXPECT_EQ(size, 3u);
    BYTE small[2] = {0xEE, 0xEE};
    // Set again before each read, since the call overwrites it with the stored size on success.
    size = 2;
    EXPECT_FALSE(access.ReadBinary(u"b", small, size));  // larger than the buffer: nothing written
    EXPECT_EQ(small[0], 0xEE);
    BYTE big[4] = {};
    size = 4;
    EXPECT_TRUE(access.ReadBinary(u"b", big, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(big[2], 3);

    std::map<std::u16string, std::u16string> values;
    EXPECT_TRUE(access.EnumValues(values));
    EXPECT_EQ(values[u"s"], u"text");
    EXPECT_EQ(values.count(u""), 0u);
    EXPECT_FALSE(CCurrentUserRegAccess(u"Software\\Absent").EnumValues(values));
}

class FavoriteTest : public PrinterKeyTest {};

// Each UTF-16 unit becomes four hex digits, so "A1" gives 0041 and 0031. A backslash turns into
// 005c and can no longer split the name into two key levels.
TEST_F(FavoriteTest, NamesAreEncodedAndListedDecoded)
{
    EXPECT_EQ(MakeFavoriteSubKey(u"A1"), u"Favorite\\00410031");
    EXPECT_EQ(MakeFavoriteSubKey(u"a\\b"), u"Favorite\\0061005c0062");
    const std::u16string favorites = Under(u"p1\\Favorite");
    // Decoding stops at the first group that is not four hex digits: "abc" yields an empty name
    // and "0041zz00" yields "A". Such keys are still counted and listed.
    MakeKey(favorites + u"\\00410031", nullptr);
    MakeKey(favorites + u"\\abc", nullptr);
    MakeKey(favorites + u"\\0041zz00", nullptr);
    MakeKey(favorites + u"\\00420042\\Inner", nullptr);

    CFavoriteRegInfo info(printer_.get());
    EXPECT_EQ(info.KeyPath(), favorites);
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < info.GetFavoriteCount(); ++i) names.push_back(info.GetFavoriteName(i));
    // Sorted so that the test does not depend on the order in which the keys are enumerated.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"A", u"A1", u"BB"}));
    EXPECT_EQ(info.GetFavoriteName(99), u"");

    EXPECT_TRUE(info.DeleteFavorite(u"A1"));
    std::size_t index = 0;
    // Asked of the same object, so a deletion must also show in its own lookup. Deleting a name
    // that does not exist counts as success.
    EXPECT_FALSE(info.FindFavorite(u"A1", index));
    EXPECT_TRUE(info.DeleteFavorite(u"Nobody"));
    EXPECT_FALSE(info.DeleteFavorite(u"BB"));  // its key has a sub-key and stays
    EXPECT_TRUE(info.FindFavorite(u"BB", index));
}

TEST_F(FavoriteTest, UserListsAreRemovedWithTheirEntries)
{
    // Deleting a list that is not there reports false. Once it exists, it goes together with its
    // entries, while the root above both lists stays.
    EXPECT_FALSE(DeleteUserWaterMarkKey(printer_.get()));
    MakeKey(Under(u"WaterMark\\W1"), nullptr);
    MakeKey(Under(u"CustomForms\\F1"), nullptr);
    EXPECT_TRUE(DeleteUserWaterMarkKey(printer_.get()));
    EXPECT_TRUE(DeleteUserCustomFormsKey(printer_.get()));
    EXPECT_FALSE(Exists(Under(u"WaterMark")));
    EXPECT_FALSE(Exists(Under(u"CustomForms")));
    EXPECT_TRUE(Exists(kUserRoot));
}

}  // namespace
