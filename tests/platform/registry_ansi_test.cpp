// The narrow registry, file and message-box calls over the wide ones: names
// and text data in the machine's ANSI code page, sizes of the narrow forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/handleapi.h"
#include "win/msgbox.h"
#include "win/registry.h"

namespace {

// Gives each test an open key, SOFTWARE\Narrow, on a machine whose ANSI code page is 932. There a
// kanji takes two bytes and an ASCII letter one, so narrow sizes differ from both the character
// count and the stored UTF-16 size.
class RegistryAnsiTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_TRUE(machine::SetSetting("acp", "932"));
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Narrow", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and key_ may then still be null.
        // The key is closed before the base class takes the machine down.
        if (key_ != nullptr) RegCloseKey(key_);
        MachineTest::TearDown();
    }
    // Stores the text exactly as given and adds no terminator, so callers include the closing
    // zeros in the string and its length.
    void SetWide(const std::u16string& name, DWORD type, const std::u16string& text)
    {
        ASSERT_EQ(RegSetValueExW(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.data()),
                                 static_cast<DWORD>(text.size() * sizeof(char16_t))),
                  ERROR_SUCCESS);
    }
    HKEY key_ = nullptr;
};

// Shift-JIS bytes of U+65E5 U+672C ("Japan").
const std::string kNihonSjis = "\x93\xfa\x96\x7b";

TEST_F(RegistryAnsiTest, QueryValueGivesTheNarrowFormWithItsSizeProtocol)
{
    // 12 characters, stored as 24 bytes. The narrow form takes 3 + 4 + 7 = 14 bytes, because the
    // two kanji need two bytes each.
    SetWide(u"Path", REG_SZ, std::u16string(u"C:\\\u65e5\u672c\\a.dll\0", 12));
    // 6 characters, stored as 12 bytes. The narrow form takes 3 + 2 + 2 = 7, and the zero between
    // the strings must survive the conversion.
    SetWide(u"List", REG_MULTI_SZ, std::u16string(u"ab\0\u65e5\0\0", 6));
    // Not text, so its bytes must come back unconverted, in little-endian order: 78 56 34 12.
    const DWORD number = 0x12345678;
    ASSERT_EQ(RegSetValueExW(key_, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);

    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {"Path", REG_SZ, std::string("C:\\") + kNihonSjis + std::string("\\a.dll\0", 7)},
        {"List", REG_MULTI_SZ, std::string("ab\0", 3) + "\x93\xfa" + std::string("\0\0", 2)},
        {"Number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD type = 0;
        DWORD size = 0;
        // With no buffer the call succeeds and reports only the type and size.
        ASSERT_EQ(RegQueryValueExA(key_, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.bytes.size()) << "the narrow size, not the stored one";

        // One byte too few: for "Path" the call is offered 13 and must answer ERROR_MORE_DATA with
        // 14 in the size.
        std::vector<BYTE> small(c.bytes.size() - 1, 0xEE);
        DWORD smallSize = static_cast<DWORD>(small.size());
        EXPECT_EQ(RegQueryValueExA(key_, c.name, nullptr, nullptr, small.data(), &smallSize), ERROR_MORE_DATA);
        EXPECT_EQ(smallSize, c.bytes.size()) << "the size needed";

        // Four spare bytes show that the size is lowered to what was written, for "Path" from 18
        // to 14.
        std::vector<BYTE> data(c.bytes.size() + 4, 0xEE);
        DWORD dataSize = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegQueryValueExA(key_, c.name, nullptr, nullptr, data.data(), &dataSize), ERROR_SUCCESS);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), dataSize), c.bytes);
    }
}

TEST_F(RegistryAnsiTest, OpeningAndReadingWhatIsMissing)
{
    struct Case {
        const char* label;
        const char* key;
        const char* value;
        REGSAM access;
        LONG open;
        LONG query;
    };
    // The last case spells the key in lower case and asks for the 32-bit view, and must still find
    // the key made in SetUp. When open is an error, the query column is not used.
    const Case cases[] = {
        {"missing key", "SOFTWARE\\Nowhere", nullptr, KEY_READ, ERROR_FILE_NOT_FOUND, 0},
        {"missing value", "SOFTWARE\\Narrow", "Absent", KEY_READ, ERROR_SUCCESS, ERROR_FILE_NOT_FOUND},
        {"32-bit view of the one registry", "SOFTWARE\\narrow", "Absent", KEY_READ | KEY_WOW64_32KEY, ERROR_SUCCESS,
         ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts non-null, so the check after a failed open proves that the call cleared it.
        HKEY key = reinterpret_cast<HKEY>(1);
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.key, 0, c.access, &key), c.open);
        if (c.open != ERROR_SUCCESS) {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key, c.value, nullptr, nullptr, nullptr, &size), c.query);
        RegCloseKey(key);
    }
}

TEST_F(RegistryAnsiTest, EnumerationListsNarrowNamesInOrderWithMaximaThatFit)
{
    // The values are stored out of order, so the sorted list expected below cannot simply be the
    // order of creation.
    SetWide(u"b_second", REG_SZ, std::u16string(u"\"Two\"\0", 6));
    SetWide(u"A_first", REG_SZ, std::u16string(u"\"One\"\0", 6));
    // The name is 2 characters but 4 narrow bytes, still shorter than "b_second". The data is 3 *
    // 2 + 1 = 7 narrow bytes against 8 stored.
    SetWide(u"\u65e5\u672c", REG_SZ, std::u16string(u"\u65e5\u672c\u65e5\0", 4));

    DWORD values = 0;
    DWORD maxName = 0;
    DWORD maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &maxName, &maxData,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 8u) << "\"b_second\"";
    EXPECT_EQ(maxData, 7u) << "three double-byte characters and the zero";

    // Buffers of the maxima plus one hold every value.
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        std::vector<char> name(maxName + 1, 0);
        std::vector<BYTE> data(maxData + 1, 0);
        // Goes in as the room in the buffer, zero included, and comes back as the length without
        // the zero. Both sizes are therefore set afresh for each value.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        const LONG error = RegEnumValueA(key_, i, name.data(), &nameLength, nullptr, nullptr, data.data(), &dataSize);
        if (error == ERROR_NO_MORE_ITEMS) break;
        // Returns from the test on any other error; otherwise the loop, which has no bound of its
        // own, might never end.
        ASSERT_EQ(error, ERROR_SUCCESS);
        names.emplace_back(name.data(), nameLength);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A_first", "b_second", kNihonSjis}));

    // "A_first" needs 7 characters and a zero. No data is asked for, so the short name buffer
    // alone causes ERROR_MORE_DATA.
    char shortName[4];
    DWORD shortLength = sizeof shortName;
    EXPECT_EQ(RegEnumValueA(key_, 0, shortName, &shortLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST_F(RegistryAnsiTest, QueryValueReadsTheDefaultTextOfASubKey)
{
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
    char text[16] = {};
    LONG size = sizeof text;
    ASSERT_EQ(RegQueryValueA(key_, "Sub", text, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1) << "a key without a default value reads as empty text";
    // 3 characters in 6 bytes; the narrow form is 2 + 1 + 1 = 4 bytes, closing zero included.
    const std::u16string value(u"\u65e5x\0", 3);
    ASSERT_EQ(RegSetValueExW(sub, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()), 6), ERROR_SUCCESS);
    // The call replaces size with the length of the result, here 1, so the full room must be given
    // again before the next query.
    size = sizeof text;
    ASSERT_EQ(RegQueryValueA(key_, "Sub", text, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(size)), std::string("\x93\xfax\0", 4));
    // Room for the kanji alone, without the "x" and the zero. The call must fail and report all 4
    // bytes as needed.
    size = 2;
    EXPECT_EQ(RegQueryValueA(key_, "Sub", text, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4);
    size = sizeof text;
    EXPECT_EQ(RegQueryValueA(key_, "Missing", text, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(sub);
}

TEST_F(RegistryAnsiTest, CreateFileAndMessageBoxTakeCodePageText)
{
    // The file is created under its wide name and opened below by its code page bytes, so the open
    // succeeds only if the path was converted properly.
    WriteHostFile(Host(u"C:\\\u65e5\u672c\\file.txt"), "data");
    const std::string path = "C:\\" + kNihonSjis + "\\file.txt";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(CreateFileA("C:\\missing.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Empties the log so that the count of 1 below refers to this test's box. The answer has to be
    // queued before the call, since MessageBoxA returns it.
    machine::ResetMessageBoxes();
    machine::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, kNihonSjis.c_str(), "Caption", MB_OK), IDOK);
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"\u65e5\u672c");
    EXPECT_EQ(boxes[0].caption, u"Caption");
    // Leaves no record of this box behind for later tests.
    machine::ResetMessageBoxes();
}

}  // namespace
