// INI files of the stand-in platform.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/ini.h"

namespace {

// Checks the profile (INI) functions against files on the host. Tests mostly put exact bytes in
// place through the host path, call the functions with the C:\cfg path, and compare the returned
// count, the buffer, the last error or the bytes left behind. Get and Split rely on the returned
// count rather than on the first zero, because lists hold zeros between their entries. Two
// parameterised suites build on the same fixture: one changes a file between reads to show that a
// reused parse is not stale, the other reads stored structs that must be rejected.
class IniTest : public testsupport::MachineTest {
protected:
    // The base fixture is set up first, then the directory that path_ lies in. No file is made
    // here, so a test that skips WriteIni starts with path_ missing. A fatal failure at this point
    // keeps the test body from running.
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\cfg", nullptr));
    }

    // Goes past the profile functions, so that a test decides the line ends, the encoding and the
    // order of lines itself.
    void WriteIni(const std::string& bytes) { WriteHostFile(Host(path_), bytes); }
    std::string IniBytes() { return ReadHostFile(Host(path_)); }

    // Splits a double-zero-terminated list of `length` characters.
    static std::vector<std::u16string> Split(const WCHAR* list, DWORD length)
    {
        std::vector<std::u16string> items;
        std::u16string all(list, length);
        size_t start = 0;
        // For "a=1\0" with length 4, the zero is found at 3, "a=1" is stored and start becomes 4,
        // which ends the loop without an empty last item. A length of 0 gives an empty vector.
        while (start < all.size()) {
            size_t end = all.find(u'\0', start);
            // An entry cut off before its zero runs to the end of the list; start then passes the
            // size and the loop ends.
            if (end == std::u16string::npos) end = all.size();
            items.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return items;
    }

    std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* def = u"<none>")
    {
        WCHAR buffer[256];
        DWORD n = GetPrivateProfileStringW(section, key, def, buffer, 256, path_.c_str());
        return std::u16string(buffer, n);
    }

    const std::u16string path_ = u"C:\\cfg\\driver.cfg";
};

// Holds the awkward cases together: blanks around "=", a key repeated in another case, a comment
// inside a section, a quoted value and a comma in a section name. Tests compare exact lists, bytes
// and character counts with it, so a change here has to be carried into their expectations.
const char kSample[] =
    "; profile of the sample model\r\n"
    "[Log]\r\n"
    "Log = 0x10 \r\n"
    "\r\n"
    "[PreConfig]\r\n"
    "Paper=A4\r\n"
    "Staple=Left\r\n"
    "paper=Letter\r\n"
    "; trays follow\r\n"
    "Tray=\"Auto select\"\r\n"
    "[DME,1]\r\n"
    "Entry=1\r\n";

// The section is asked for in another case than it is written. The comment line is left out of the
// result, while both spellings of the repeated key and the quotes around the tray value stay as
// they stand in the file.
TEST_F(IniTest, SectionListsEveryEntryInFileOrderWithDuplicates)
{
    WriteIni(kSample);
    WCHAR buffer[256];

    DWORD n = GetPrivateProfileSectionW(u"preconfig", buffer, 256, path_.c_str());

    EXPECT_EQ(Split(buffer, n),
              (std::vector<std::u16string>{u"Paper=A4", u"Staple=Left", u"paper=Letter", u"Tray=\"Auto select\""}));
    // The count takes in each entry's zero but not the list's final one.
    EXPECT_EQ(buffer[n - 1], 0);
    // The four entries take 9 + 12 + 13 + 19 = 53 characters with their zeros, so index 52 holds
    // the last entry's zero and index 53 the one closing the list.
    EXPECT_EQ(buffer[n], 0);
}

// With room for 12, ten characters are copied: "Paper=A4", its zero and the "S" of the next entry.
// The last two places become zeros, so even a cut list ends in a double zero.
TEST_F(IniTest, SectionTruncationReturnsSizeMinusTwo)
{
    WriteIni(kSample);
    WCHAR buffer[12];
    // The filler proves that the zeros checked below were written by the call and were not there
    // before.
    std::fill(std::begin(buffer), std::end(buffer), u'#');

    DWORD n = GetPrivateProfileSectionW(u"PreConfig", buffer, 12, path_.c_str());

    EXPECT_EQ(n, 10u);
    EXPECT_EQ(buffer[10], 0);
    EXPECT_EQ(buffer[11], 0);
    EXPECT_EQ(std::u16string(buffer, 8), u"Paper=A4");
}

// The count is 10: nine bytes of text and the entry's zero. The accented letter stays the single
// byte 0xE9; in UTF-8 it would take two bytes and the count would be 11.
TEST_F(IniTest, AnsiSectionReadComesBackInTheCodePage)
{
    WriteIni("[S]\r\nName=Caf\xE9\r\n");
    char buffer[64];

    DWORD n = GetPrivateProfileSectionA("s", buffer, 64, machine::ToUtf8(path_).c_str());

    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(buffer), std::string("Name=Caf\xE9"));
}

// String reads strip the blanks around key and value, so "Log = 0x10 " answers "0x10".
TEST_F(IniTest, KeysAndSectionsCompareWithoutCaseAndValuesAreTrimmed)
{
    WriteIni(kSample);
    EXPECT_EQ(Get(u"LOG", u"log"), u"0x10");
    EXPECT_EQ(Get(u"PreConfig", u"PAPER"), u"A4");  // the first of duplicate keys
    // The quotes are removed here, unlike in a read of the whole section, which returns the raw
    // line.
    EXPECT_EQ(Get(u"PreConfig", u"Tray"), u"Auto select");
    // A default loses its trailing blanks too, and a null default, as in the next check, reads as
    // an empty string.
    EXPECT_EQ(Get(u"PreConfig", u"Missing", u"dflt  "), u"dflt");
    EXPECT_EQ(Get(u"Nope", u"Paper", nullptr), u"");
    // The integer read finds a section whose name holds a comma, and falls back to the given 7
    // only when the key is absent.
    EXPECT_EQ(GetPrivateProfileIntW(u"DME,1", u"Entry", 7, path_.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileIntW(u"DME,1", u"None", 7, path_.c_str()), 7u);
}

// A single string needs just one closing zero, so a buffer of 4 takes "Lef" and returns 3. Lists
// give up two places instead.
TEST_F(IniTest, ValueTruncationCopiesSizeMinusOne)
{
    WriteIni(kSample);
    WCHAR buffer[4];

    DWORD n = GetPrivateProfileStringW(u"PreConfig", u"Staple", u"", buffer, 4, path_.c_str());

    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::u16string(buffer), u"Lef");
}

// A null section lists the sections, exactly as the dedicated names call does, and a null key
// lists the keys of one section. Repeated keys appear each time, in their own spelling.
TEST_F(IniTest, NullSectionListsSectionsAndNullKeyListsKeys)
{
    WriteIni(kSample);
    WCHAR buffer[256];

    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 256, path_.c_str());
    EXPECT_EQ(Split(buffer, n), (std::vector<std::u16string>{u"Log", u"PreConfig", u"DME,1"}));
    n = GetPrivateProfileSectionNamesW(buffer, 256, path_.c_str());
    EXPECT_EQ(Split(buffer, n), (std::vector<std::u16string>{u"Log", u"PreConfig", u"DME,1"}));
    n = GetPrivateProfileStringW(u"preconfig", nullptr, u"", buffer, 256, path_.c_str());
    EXPECT_EQ(Split(buffer, n), (std::vector<std::u16string>{u"Paper", u"Staple", u"paper", u"Tray"}));
    // Room for 6 leaves 4 characters, which is exactly "Log\0"; the two places after it are zeros.
    n = GetPrivateProfileSectionNamesW(buffer, 6, path_.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(buffer[5], 0);
}

// A caller cannot tell a list that just fits from a cut one by the count, since both return the
// size minus two.
TEST_F(IniTest, ListFillingTheBufferExactlyCountsSizeMinusTwoLikeACutOne)
{
    WriteIni(kSample);  // "Log\0PreConfig\0DME,1\0" is 20 characters
    WCHAR buffer[32];

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // 22 places hold the 20 characters and the closing zero with one to spare, so this is the
    // smallest size that returns the full count.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 22, path_.c_str()), 20u);
    EXPECT_EQ(std::u16string(buffer, 21), std::u16string(u"Log\0PreConfig\0DME,1\0\0", 21));

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // 21 places still take the whole list with its closing zero, yet the count is 19 and not 20.
    // The filler at index 21 shows that nothing is written past the given size.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 21, path_.c_str()), 19u);
    EXPECT_EQ(std::u16string(buffer, 21), std::u16string(u"Log\0PreConfig\0DME,1\0\0", 21));
    EXPECT_EQ(buffer[21], u'#');

    // Here the text really is cut: 18 characters end at "DME," and two zeros follow.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 20, path_.c_str()), 18u);
    EXPECT_EQ(std::u16string(buffer, 20), std::u16string(u"Log\0PreConfig\0DME,\0\0", 20));
}

// A line counts as a key only if it has "=" and a name before it. Reading the whole section has no
// such filter and returns bare words and nameless lines as well.
TEST_F(IniTest, KeyListLeavesOutBareWordsAndEmptyNamesAsDoesTheSectionList)
{
    // The header "[]" ends section S, so "x=1" shows up in neither of its lists, but the empty
    // name is not itself listed as a section.
    WriteIni("[S]\r\nname1=v1\r\nbare\r\n=nameless\r\nname2=\r\n[]\r\nx=1\r\n[T]\r\n");
    WCHAR buffer[64];

    DWORD n = GetPrivateProfileStringW(u"S", nullptr, u"", buffer, 64, path_.c_str());
    EXPECT_EQ(Split(buffer, n), (std::vector<std::u16string>{u"name1", u"name2"}));
    n = GetPrivateProfileSectionW(u"S", buffer, 64, path_.c_str());
    EXPECT_EQ(Split(buffer, n), (std::vector<std::u16string>{u"name1=v1", u"bare", u"=nameless", u"name2="}));
    n = GetPrivateProfileSectionNamesW(buffer, 64, path_.c_str());
    EXPECT_EQ(Split(buffer, n), (std::vector<std::u16string>{u"S", u"T"}));
}

// Asking for an empty key does not match the line "=nameless", and a word without "=" has no value
// to give. "empty=" is a real entry, so its empty value wins over the default.
TEST_F(IniTest, EmptyOrBareKeyGivesTheDefaultButAnEmptyValueDoesNot)
{
    WriteIni("[S]\r\n=nameless\r\nbare\r\nempty=\r\n");

    EXPECT_EQ(Get(u"S", u""), u"<none>");
    EXPECT_EQ(Get(u"S", u"bare"), u"<none>");
    EXPECT_EQ(Get(u"S", u"empty"), u"");
}

TEST_F(IniTest, LinesMayEndInCrLfLfOrALoneCr)
{
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const std::string e(eol);
        // The last line carries no line end, so reading "c" also covers a file that stops in the
        // middle of a line.
        WriteIni("[S]" + e + "a=1" + e + "b=\"2\"" + e + "[T]" + e + "c=3");

        EXPECT_EQ(Get(u"S", u"b"), u"2") << "line end " << static_cast<int>(e.back());
        EXPECT_EQ(Get(u"T", u"c"), u"3") << "line end " << static_cast<int>(e.back());
        WCHAR buffer[64];
        DWORD n = GetPrivateProfileSectionW(u"S", buffer, 64, path_.c_str());
        EXPECT_EQ(Split(buffer, n), (std::vector<std::u16string>{u"a=1", u"b=\"2\""}));
    }
}

// With no keys to list, the default is returned in their place, also when the section exists but
// holds only comments and bare words.
TEST_F(IniTest, KeyListOfAMissingOrKeylessSectionGivesTheDefault)
{
    WriteIni("[Empty]\r\n; nothing\r\nbare\r\n[S]\r\nk=v\r\n");
    WCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');

    EXPECT_EQ(GetPrivateProfileStringW(u"Missing", nullptr, u"dflt  ", buffer, 16, path_.c_str()), 4u);
    // The trimmed default is followed by two zeros, so a caller walking it as a list finds a
    // proper end; the count of 4 takes in neither.
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"dflt\0\0", 6));
    EXPECT_EQ(Get(u"Empty", nullptr), u"<none>");
    EXPECT_EQ(Get(u"S", nullptr, u"dflt"), std::u16string(u"k\0", 2));
}

// A null section is an error for a write, and the call with all names null, which asks for a
// flush, also answers FALSE. Neither touches the file.
TEST_F(IniTest, WriteWithoutSectionFailsAndFlushAnswersFalse)
{
    WriteIni(kSample);

    // Clears the last error, so that the code checked below must come from the failing call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"Key", u"1", path_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, path_.c_str()));
    EXPECT_EQ(IniBytes(), kSample);
}

TEST_F(IniTest, WritesReplaceAddAndDeleteWhileKeepingOtherLines)
{
    WriteIni(kSample);

    // The key is matched without regard to case, and the line keeps its place and its stored
    // spelling "Staple"; only the value changes.
    ASSERT_TRUE(WritePrivateProfileStringW(u"preconfig", u"STAPLE", u"Right", path_.c_str()));
    // A new key goes after the last line of its section, behind Tray and ahead of the next header.
    ASSERT_TRUE(WritePrivateProfileStringW(u"PreConfig", u"Punch", u"2", path_.c_str()));
    // A null value removes the key's line alone; the header and the blank line below it remain.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Log", u"Log", nullptr, path_.c_str()));
    // A null key removes the whole section with its header. The section added next is therefore
    // placed straight after PreConfig.
    ASSERT_TRUE(WritePrivateProfileStringW(u"dme,1", nullptr, nullptr, path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"New", u"Key", u"Value", path_.c_str()));

    EXPECT_EQ(IniBytes(),
              "; profile of the sample model\r\n"
              "[Log]\r\n"
              "\r\n"
              "[PreConfig]\r\n"
              "Paper=A4\r\n"
              "Staple=Right\r\n"
              "paper=Letter\r\n"
              "; trays follow\r\n"
              "Tray=\"Auto select\"\r\n"
              "Punch=2\r\n"
              "[New]\r\n"
              "Key=Value\r\n");
}

// A file made by a write gets one byte per accented letter and no byte order mark. A file that
// already starts with the UTF-16 mark must keep it when a key is added.
TEST_F(IniTest, NewFilesAreAnsiAndUnicodeFilesStayUnicode)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"Name", u"Caf\u00E9", path_.c_str()));
    EXPECT_EQ(IniBytes(), "[S]\r\nName=Caf\xE9\r\n");

    const std::u16string wide = u"C:\\cfg\\wide.ini";
    std::u16string text = u"[S]\r\nName=\u0416\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        // Low byte first, as the FF FE mark announces: U+0416 becomes 16 04.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    WriteHostFile(Host(wide), bytes);
    WCHAR buffer[16];
    ASSERT_EQ(GetPrivateProfileStringW(u"S", u"Name", u"", buffer, 16, wide.c_str()), 1u);
    EXPECT_EQ(buffer[0], u'\u0416');

    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"Other", u"\u0416\u0417", wide.c_str()));
    std::string after = ReadHostFile(Host(wide));
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
    // Getting both letters back as two characters shows that the new line was stored in the same
    // two-byte form as the rest.
    ASSERT_EQ(GetPrivateProfileStringW(u"S", u"Other", u"", buffer, 16, wide.c_str()), 2u);
    EXPECT_EQ(std::u16string(buffer), u"\u0416\u0417");
}

// Removing a key from a file that does not exist counts as success and must not leave an empty
// file. A real write still fails when the directory is missing, since directories are not created
// on the way.
TEST_F(IniTest, DeletingFromAMissingFileCreatesNothing)
{
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", nullptr, path_.c_str()));
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"v", u"C:\\missing\\x.ini"));
}

// The refusal must come before anything is changed, so the bytes are compared as well as the
// error.
TEST_F(IniTest, ReadOnlyFileRefusesWrites)
{
    WriteIni(kSample);
    ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WritePrivateProfileStringW(u"Log", u"Log", u"1", path_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(IniBytes(), kSample);
}

// A file of the most a profile file holds is read; one byte more (sparse: a
// real profile then zero bytes) reads as empty and takes no write, and no
// write makes a file larger than that.
TEST_F(IniTest, AFileLargerThanAProfileFileHoldsIsNeitherReadNorWritten)
{
    WriteIni(kSample);
    // Growing a file with truncate fills it with zero bytes, so the sample stays at its start and
    // must still be found at exactly the limit.
    ASSERT_EQ(::truncate(Host(path_).c_str(), kMaxProfileFileBytes), 0);
    EXPECT_EQ(Get(u"PreConfig", u"Paper"), u"A4");

    // The limit is converted to off_t before 1 is added, so the sum is formed in the type that
    // truncate takes.
    ASSERT_EQ(::truncate(Host(path_).c_str(), off_t{kMaxProfileFileBytes} + 1), 0);
    EXPECT_EQ(Get(u"PreConfig", u"Paper"), u"<none>");
    EXPECT_FALSE(WritePrivateProfileStringW(u"Log", u"Log", u"1", path_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(std::filesystem::file_size(Host(path_)), std::uintmax_t{kMaxProfileFileBytes} + 1);

    WriteIni(kSample);
    // The value alone has as many characters as the limit has bytes, so together with its key and
    // the lines already there the result must exceed it.
    const std::u16string large(kMaxProfileFileBytes, u'x');
    EXPECT_FALSE(WritePrivateProfileStringW(u"Log", u"Large", large.c_str(), path_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(IniBytes(), kSample);
    EXPECT_EQ(Get(u"Log", u"Log"), u"0x10");
}

// Each text would be read back as something other than what was written: a line break starts a new
// line, "A=B" would become key A with value "B=1", and "]" would close the header early.
TEST_F(IniTest, WritesThatWouldInjectLinesAreRefused)
{
    WriteIni(kSample);
    const std::string before = IniBytes();

    EXPECT_FALSE(WritePrivateProfileStringW(u"Log", u"Log", u"1\r\n[Evil]\r\nKey=1", path_.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WritePrivateProfileStringW(u"Log", u"A=B", u"1", path_.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringW(u"Log]x", u"Key", u"1", path_.c_str()));
    // An entry that looks like a header makes the whole section write fail, so the harmless "a=1"
    // before it is not stored either. The literal's own zero after the written one ends the list.
    EXPECT_FALSE(WritePrivateProfileSectionW(u"Log", u"a=1\0[Evil]\0", path_.c_str()));

    EXPECT_EQ(IniBytes(), before);
}

// The parse of a file is reused between calls; every way the file can change
// under it must still be seen by the next read.
struct IniChangeCase {
    const char* name;
    // Changes the file (holding "[S]\r\nk=old\r\n") so that "k" reads "new"
    // or is gone.
    void (*change)(const std::u16string& path, const std::string& host);
    const char16_t* expected;
};

// The caller must pass bytes of the same length as the present contents. The write time is moved
// on by one second, not kept. A fatal assertion in here leaves only this function, not the calling
// test.
void RewriteKeepingSizeAndStamp(const std::u16string& path, const std::string& host, const std::string& bytes)
{
    FILETIME written{};
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        GetFileTime(h, nullptr, nullptr, &written);
        CloseHandle(h);
    }
    testsupport::WriteHostFile(host, bytes);
    // Another time than before, one second later: only the stamp tells the
    // two texts of equal size apart.
    const unsigned long long later =
        ((static_cast<unsigned long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime) + 10000000ull;
    // FILETIME counts in steps of 100 nanoseconds, so the 10000000 added above is one second. The
    // sum is made in 64 bits to carry from the low half into the high one, then split again.
    FILETIME moved{static_cast<DWORD>(later & 0xFFFFFFFFu), static_cast<DWORD>(later >> 32)};
    // The time is set after the contents are written, because that write stamps the file anew and
    // would undo an earlier setting.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &moved));
    CloseHandle(h);
}

const IniChangeCase kIniChanges[] = {
    {"WriteThroughTheProfileFunctions",
     [](const std::u16string& path, const std::string&) {
         ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"new", path.c_str()));
     },
     u"new"},
    {"SectionWrittenWhole",
     [](const std::u16string& path, const std::string&) {
         // The literal ends in the written zero and its own, which gives the double zero that
         // closes a list of lines.
         ASSERT_TRUE(WritePrivateProfileSectionW(u"S", u"k=new\0", path.c_str()));
     },
     u"new"},
    {"KeyDeleted",
     [](const std::u16string& path, const std::string&) {
         ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", nullptr, path.c_str()));
     },
     u"<none>"},
    {"OtherWriterChangesTheSize",
     [](const std::u16string&, const std::string& host) { testsupport::WriteHostFile(host, "[S]\r\nk=new!\r\n"); },
     u"new!"},
    {"OtherWriterKeepsTheSizeAtAnotherTime",
     [](const std::u16string& path, const std::string& host) {
         RewriteKeepingSizeAndStamp(path, host, "[S]\r\nk=new\r\n");
     },
     u"new"},
    {"FileReplacedByAnother",
     [](const std::u16string& path, const std::string& host) {
         ASSERT_TRUE(DeleteFileW(path.c_str()));
         // The new text is as long as the old one, so the size does not give the replacement away.
         testsupport::WriteHostFile(host, "[S]\r\nk=new\r\n");
     },
     u"new"},
    {"FileDeleted", [](const std::u16string& path, const std::string&) { ASSERT_TRUE(DeleteFileW(path.c_str())); },
     u"<none>"},
};

class IniChangeTest : public IniTest, public ::testing::WithParamInterface<IniChangeCase> {};

TEST_P(IniChangeTest, ReadAfterAChangeSeesTheChangedFile)
{
    WriteIni("[S]\r\nk=old\r\n");
    ASSERT_EQ(Get(u"S", u"k"), u"old");
    // A second read is answered from the kept parse.
    ASSERT_EQ(Get(u"s", u"K"), u"old");

    // An assertion that fails inside the change returns from that function alone, so the checks
    // below still run.
    GetParam().change(path_, Host(path_));

    EXPECT_EQ(Get(u"S", u"k"), GetParam().expected);
    WCHAR buffer[64] = {};
    const DWORD n = GetPrivateProfileSectionW(u"S", buffer, 64, path_.c_str());
    const std::u16string expected = GetParam().expected;
    const std::vector<std::u16string> lines = Split(buffer, n);
    // The section read must agree with the key read: no lines at all when the key or file is gone,
    // otherwise the single line rebuilt from the expected value.
    EXPECT_EQ(lines, expected == u"<none>" ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"k=" + expected});
}

INSTANTIATE_TEST_SUITE_P(Changes, IniChangeTest, ::testing::ValuesIn(kIniChanges), testsupport::CaseName());

TEST_F(IniTest, ManySectionsAreListedAndReadEachByName)
{
    // Sections named alike but for their case count once; every section is
    // found by its own name however many there are.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "[F" + std::to_string(i) + "]\r\nKeyword=v" + std::to_string(i) + "\r\n";
    text += "[f7]\r\nKeyword=later\r\n";
    WriteIni(text);
    // The names with their zeros take 30 + 360 + 4500 + 12000 = 16890 characters, well within
    // these 65536, so the list is not cut.
    std::vector<WCHAR> names(64 * 1024, 0);
    const DWORD length = GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), path_.c_str());
    const std::vector<std::u16string> listed = Split(names.data(), length);
    ASSERT_EQ(listed.size(), 3000u);
    // "[f7]" stands last in the file but adds no entry. Reading F7 below still gives "v7", so the
    // first section of that name answers.
    EXPECT_EQ(listed.back(), u"F2999");
    for (int i : {0, 7, 1500, 2999}) {
        const std::string digits = std::to_string(i);
        const std::u16string number(digits.begin(), digits.end());
        EXPECT_EQ(Get((u"F" + number).c_str(), u"Keyword"), u"v" + number);
    }
}

// Each byte is stored as two upper-case hex digits, followed by one more byte for the sum, of
// which only the low eight bits are kept. Three bytes thus make eight digits.
TEST_F(IniTest, StructRoundTripsAsHexWithChecksum)
{
    const BYTE data[3] = {0x01, 0xAB, 0xFF};
    ASSERT_TRUE(WritePrivateProfileStructW(u"Blob", u"Data", const_cast<BYTE*>(data), 3, path_.c_str()));
    EXPECT_EQ(Get(u"Blob", u"Data"), u"01ABFFAB");  // 0x01 + 0xAB + 0xFF = 0x1AB

    BYTE back[3] = {};
    EXPECT_TRUE(GetPrivateProfileStructW(u"blob", u"data", back, 3, path_.c_str()));
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(data, data + 3));
}

struct StructFailure {
    const char* name;
    // Text put under the key before the read; null writes nothing, so the file does not exist at
    // all.
    const char16_t* stored;
    DWORD error;
};

class IniStructFailureTest : public IniTest, public ::testing::WithParamInterface<StructFailure> {};

TEST_P(IniStructFailureTest, ReadFailsAndLeavesTheBufferAlone)
{
    if (GetParam().stored) {
        ASSERT_TRUE(WritePrivateProfileStringW(u"Blob", u"Data", GetParam().stored, path_.c_str()));
    }
    // Every stored text begins with "01", so decoding into the caller's buffer before the checks
    // were done would turn the first 0x55 into 0x01.
    BYTE back[3] = {0x55, 0x55, 0x55};

    EXPECT_FALSE(GetPrivateProfileStructW(u"Blob", u"Data", back, 3, path_.c_str()));

    EXPECT_EQ(GetLastError(), GetParam().error);
    EXPECT_EQ(back[0], 0x55);
}

// Three bytes need exactly eight digits. "01ABFF00AB" has a correct sum for four bytes and fails
// by its length alone; "01AXFFAB" has the right length but a character that is no hex digit.
INSTANTIATE_TEST_SUITE_P(Table, IniStructFailureTest,
                         ::testing::Values(StructFailure{"ChecksumMismatch", u"01ABFFAC", ERROR_INVALID_DATA},
                                           StructFailure{"TooShort", u"01AB", ERROR_BAD_LENGTH},
                                           StructFailure{"TooLong", u"01ABFF00AB", ERROR_BAD_LENGTH},
                                           StructFailure{"NotHex", u"01AXFFAB", ERROR_INVALID_DATA},
                                           StructFailure{"Missing", nullptr, ERROR_FILE_NOT_FOUND}),
                         testsupport::CaseName());

}  // namespace
