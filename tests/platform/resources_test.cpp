/*
 * Tests resources from script text to Win32 lookup: a script is compiled to res.res,
 * LoadLibraryExW loads that as the data of res.dll, and strings and raw bytes are read back. The
 * fixture's Load compiles and then calls LoadCompiled; tests of the binary format skip the
 * compiler, build res.res with Entry and its helpers, and call LoadCompiled directly. module_
 * borrows the handle that library_ owns, and String and Data read through it. Error text is kept
 * outside the fixture in machine::LastResourceError, and the switch that echoes it to stderr must
 * be set back after use.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/resources.h"
#include "win/scoped.h"

namespace {

// A resource library at C:\Drivers\res.dll: its script and side files are
// written into the machine, the script is compiled into res.res beside them,
// and the library is loaded as a data file.
class ResourceLibrary : public testsupport::MachineTest {
protected:
    // Frees the library before the base class tears down the machine its file belongs to; module_
    // is only a copy of the handle and is cleared with it.
    void TearDown() override
    {
        library_.reset();
        module_ = nullptr;
        testsupport::MachineTest::TearDown();
    }

    void WriteFile(const std::string& name, const std::string& bytes)
    {
        WriteHostFile(Root() + "/drive_c/Drivers/" + name, bytes);
    }

    // Side files that a script names, such as ids.h or app.ico, have to be written before this
    // call. A compile error is recorded with its text and gives null, which callers turn into an
    // early stop with ASSERT_NE.
    HMODULE Load(const std::string& script)
    {
        WriteFile("res.rc", script);
        std::string error;
        const std::string folder = Root() + "/drive_c/Drivers/";
        if (!machine::CompileResourceScript(folder + "res.rc", folder + "res.res", error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return LoadCompiled();
    }

    // Loads the library from the res.res that is there.
    HMODULE LoadCompiled()
    {
        // The new load runs before reset lets the old library go, so while one is held the same
        // library comes back. A test that replaces res.res has to reset library_ first to see the
        // new content.
        library_.reset(LoadLibraryExW(u"C:\\Drivers\\res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
        module_ = library_.get();
        return module_;
    }

    std::u16string String(UINT id, int buffer = 256)
    {
        std::vector<WCHAR> text(static_cast<size_t>(buffer) + 1, u'#');
        int n = LoadStringW(module_, id, text.data(), buffer);
        return n > 0 ? std::u16string(text.data(), static_cast<size_t>(n)) : std::u16string();
    }

    std::vector<BYTE> Data(LPCWSTR name, LPCWSTR type)
    {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found) return {};
        auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
        return std::vector<BYTE>(bytes, bytes + SizeofResource(module_, found));
    }

    win::ScopedModule library_;
    HMODULE module_ = nullptr;  // what library_ holds
};

std::string ByteText(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// A 1x1 24-bit bitmap file: 14-byte file header, 40-byte info header, one
// padded row.
std::string TinyBitmap()
{
    // The row is 3 bytes of colour and 1 of padding, as rows end on a multiple of 4. The file size
    // in the header is therefore 14 + 40 + 4 = 58 and the pixel offset 14 + 40 = 54.
    std::string info = ByteText({40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::string pixels = ByteText({0x10, 0x20, 0x30, 0});
    return ByteText({'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}) + info + pixels;
}

TEST_F(ResourceLibrary, CompiledStringsKeepTheirTextWithDefinesIncludesAndEscapes)
{
    WriteFile("ids.h", "#define IDS_BASE 50100\n#define IDS_NAME (IDS_BASE + 26)\n");
    ASSERT_NE(Load("#include \"rcdefs.h\"\n"
                   "#include \"ids.h\"\n"
                   "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
                   "STRINGTABLE\nBEGIN\n"
                   "  IDS_NAME, \"%1 (%2 x %3 mm)\"\n"
                   "  IDS_BASE + 27 \"Tab\\there\\nand \"\"doubled\"\" \\x41\\101\"\n"
                   "  2 L\"wide \\x263A\"\n"
                   "  4 \"Gr\xC3\xBC\xC3\x9F""e\"\n"
                   "  5 \"\xE6\xA8\x99\xE6\xBA\x96\"\n"
                   "END\n"),
              nullptr)
        << machine::LastResourceError();
    EXPECT_EQ(String(50126), u"%1 (%2 x %3 mm)");
    // In a script two quotes inside a string stand for one, \x41 is hexadecimal and \101 octal,
    // and both mean A.
    EXPECT_EQ(String(50127), u"Tab\there\nand \"doubled\" AA");
    EXPECT_EQ(String(2), u"wide \u263A");
    EXPECT_EQ(String(4), u"Gr\u00FC\u00DFe") << "scripts are read as UTF-8";
    EXPECT_EQ(String(5), u"\u6A19\u6E96");
}

TEST_F(ResourceLibrary, LoadStringCopiesAtMostTheBufferLessOneAndTerminates)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 7 \"abcdef\" END\n"), nullptr) << machine::LastResourceError();
    struct Case {
        int buffer;
        int expected;
        std::u16string text;
    };
    // One place goes to the zero: a buffer of 6 takes only abcde, 7 is the first that holds the
    // whole text, and 1 holds the zero alone.
    const Case cases[] = {{1, 0, u""}, {2, 1, u"a"}, {4, 3, u"abc"}, {6, 5, u"abcde"}, {7, 6, u"abcdef"}, {100, 6, u"abcdef"}};
    for (const Case& c : cases) {
        std::vector<WCHAR> buffer(static_cast<size_t>(c.buffer) + 1, u'#');
        EXPECT_EQ(LoadStringW(module_, 7, buffer.data(), c.buffer), c.expected) << "buffer " << c.buffer;
        EXPECT_EQ(std::u16string(buffer.data()), c.text) << "buffer " << c.buffer;
        EXPECT_EQ(buffer[static_cast<size_t>(c.buffer)], u'#') << "wrote past the buffer of " << c.buffer;
    }
}

TEST_F(ResourceLibrary, LoadStringANarrowsToTheAnsiCodePage)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 9 \"Gr\xC3\xBC\xC3\x9F""e\" END\n"), nullptr);
    char buffer[8] = "#######";
    // Counts bytes of the narrow text: the five characters take 7 bytes in the UTF-8 script but 5
    // in code page 1252.
    EXPECT_EQ(LoadStringA(module_, 9, buffer, 8), 5);
    EXPECT_STREQ(buffer, "Gr\xFC\xDF""e");  // code page 1252
    EXPECT_EQ(LoadStringA(module_, 9, buffer, 3), 2);
    EXPECT_STREQ(buffer, "Gr");
    EXPECT_EQ(LoadStringA(module_, 10, buffer, 8), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ResourceLibrary, LoadStringWithBufferSizeZeroGivesAPointerIntoTheResource)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 40000 \"shared text\" END\n"), nullptr);
    const WCHAR* text = nullptr;
    // With size 0 the buffer argument is taken as the address of a pointer, hence the cast. The
    // stored text is counted and not zero-terminated, so only the returned length, 11, says where
    // it ends.
    int n = LoadStringW(module_, 40000, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(n, 11);
    EXPECT_EQ(std::u16string(text, 11), u"shared text");
}

TEST_F(ResourceLibrary, MissingStringsGiveZeroAndNameNotFound)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 17 \"x\" 18 \"\" END\n"), nullptr);
    // 17 and 18 lie in the block of ids 16 to 31. 16 and 19 have a place there but no text, 18 is
    // written as empty and counts as missing too, the block of 5000 does not exist, and 70000 is
    // beyond 16 bits.
    for (UINT id : {16u, 19u, 18u, 5000u, 70000u}) {
        WCHAR buffer[8] = {u'#'};
        SetLastError(0);
        EXPECT_EQ(LoadStringW(module_, id, buffer, 8), 0) << id;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << id;
        EXPECT_EQ(buffer[0], 0) << id;
    }
}

TEST_F(ResourceLibrary, StringTablesAreStoredInBlocksOfSixteenCountedStrings)
{
    // The block number is id / 16 + 1, so 17, 20 and 31 share block 2 and 32 starts block 3. The
    // two tables of the script must be merged into one block.
    ASSERT_NE(Load("STRINGTABLE BEGIN 17 \"ab\" 20 \"c\" END\nSTRINGTABLE BEGIN 31 \"z\" 32 \"next\" END\n"), nullptr);
    // Block 2 holds ids 16..31: empty, "ab", empty, empty, "c", ..., "z".
    std::vector<BYTE> block = Data(MAKEINTRESOURCEW(2), RT_STRING);
    // Each string is a 16-bit length followed by that many characters, without a zero; an id with
    // no text is a length of 0.
    std::vector<BYTE> expected = {0, 0, 2, 0, 'a', 0, 'b', 0, 0, 0, 0, 0, 1, 0, 'c', 0};
    expected.resize(expected.size() + 10 * 2, 0);  // ids 21..30 empty
    expected.insert(expected.end(), {1, 0, 'z', 0});
    EXPECT_EQ(block, expected);
    EXPECT_EQ(Data(MAKEINTRESOURCEW(3), RT_STRING).size(), 16u * 2 + 4 * 2);
    // Ids 0 to 15 have no strings, so block 1 is absent while the string type exists: the error is
    // about the name, not the type.
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourceLibrary, BitmapDataIsTheFileWithoutItsFileHeader)
{
    WriteFile("pics/logo.bmp", TinyBitmap());
    ASSERT_NE(Load("#define IDB_LOGO 301\nIDB_LOGO BITMAP \"pics/logo.bmp\"\nSIDE BITMAP DISCARDABLE \"pics/logo.bmp\"\n"),
              nullptr)
        << machine::LastResourceError();
    const std::string file = TinyBitmap();
    const std::vector<BYTE> expected(file.begin() + 14, file.end());
    EXPECT_EQ(Data(MAKEINTRESOURCEW(301), RT_BITMAP), expected);
    EXPECT_EQ(Data(u"side", RT_BITMAP), expected);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(301), RT_ICON), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

// A 2x2 32-bit icon image: its info header (height doubled for the mask),
// four pixels and the four-byte rows of its AND mask.
std::string TinyIconImage()
{
    // 40 bytes of header, 2 x 2 pixels of 4 bytes and two mask rows of 4 bytes make 64, the size
    // that the icon's directory entry has to give.
    return ByteText({40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           std::string(16, '\x7F') + std::string(8, '\0');
}

TEST_F(ResourceLibrary, IconsBecomeImagesAndAGroupNamingThem)
{
    // One 2x2 image of 64 bytes at offset 22.
    const std::string image = TinyIconImage();
    WriteFile("app.ico", ByteText({0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0, 0}) + image);
    ASSERT_NE(Load("100 ICON \"app.ico\"\n"), nullptr) << machine::LastResourceError();
    EXPECT_EQ(Data(MAKEINTRESOURCEW(1), RT_ICON), std::vector<BYTE>(image.begin(), image.end()));
    // The group repeats the directory, but its last field is the 2-byte id of the icon resource,
    // here 1, in place of the 4-byte file offset.
    EXPECT_EQ(Data(MAKEINTRESOURCEW(100), RT_GROUP_ICON),
              (std::vector<BYTE>{0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 1, 0}));
}

TEST_F(ResourceLibrary, UserTypedDataComesFromFilesOrBlocks)
{
    WriteFile("blob.bin", ByteText({0, 1, 2, 0xFF}));
    ASSERT_NE(Load("1 PICTDATA \"blob.bin\"\n"
                   "2 PictData BEGIN 1, 0x0302, 0x07060504L, \"ab\", L\"c\" END\n"
                   "3 RCDATA { 65535 }\n"
                   "4 256 BEGIN 9 END\n"),
              nullptr)
        << machine::LastResourceError();
    EXPECT_EQ(Data(MAKEINTRESOURCEW(1), u"pictdata"), (std::vector<BYTE>{0, 1, 2, 0xFF}));
    // Numbers are 16-bit words stored low byte first, and a trailing L makes them 32-bit: 0x0302
    // gives 2, 3 and 0x07060504L gives 4, 5, 6, 7. Plain text is one byte a character with no zero
    // added, L text two. Nothing pads between the items, so the total is 12.
    EXPECT_EQ(Data(MAKEINTRESOURCEW(2), u"PICTDATA"),
              (std::vector<BYTE>{1, 0, 2, 3, 4, 5, 6, 7, 'a', 'b', 'c', 0}));
    EXPECT_EQ(Data(u"#2", u"PictData").size(), 12u);
    EXPECT_EQ(Data(MAKEINTRESOURCEW(3), RT_RCDATA), (std::vector<BYTE>{0xFF, 0xFF}));
    EXPECT_EQ(Data(MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(256)), (std::vector<BYTE>{9, 0}));
}

TEST_F(ResourceLibrary, DialogTemplatesAreExtendedTemplatesBesideTheOtherResources)
{
    ASSERT_NE(Load("#include \"rcdefs.h\"\n"
                   "100 DIALOGEX 0, 0, 200, 100\nSTYLE DS_SETFONT | WS_POPUP\nCAPTION \"Tab\"\nFONT 8, \"MS Shell Dlg\"\n"
                   "BEGIN\n  CONTROL \"x\", 1, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 1, 1, 5, 5\nEND\n"
                   "1 VERSIONINFO FILEVERSION 1,0,0,0\nBEGIN BLOCK \"StringFileInfo\" BEGIN VALUE \"A\", \"B\" END END\n"
                   "STRINGTABLE BEGIN 5 \"after\" END\n"),
              nullptr)
        << machine::LastResourceError();
    EXPECT_EQ(String(5), u"after");
    const std::vector<BYTE> dialog = Data(MAKEINTRESOURCEW(100), RT_DIALOG);
    ASSERT_GE(dialog.size(), 26u);
    // DLGTEMPLATEEX: version 1, signature 0xFFFF, help id, extended style,
    // style, one item, then x, y, cx, cy.
    EXPECT_EQ(dialog[0] | dialog[1] << 8, 1);
    EXPECT_EQ(dialog[2] | dialog[3] << 8, 0xFFFF);
    // The fields before the style take 2 + 2 + 4 + 4 = 12 bytes. The top byte is converted before
    // its shift, since a value of 0x80 or more shifted by 24 would reach the sign bit of int.
    const DWORD style = static_cast<DWORD>(dialog[12] | dialog[13] << 8 | dialog[14] << 16) | static_cast<DWORD>(dialog[15]) << 24;
    EXPECT_EQ(style & 0x80000040u, 0x80000040u);
    EXPECT_EQ(dialog[16] | dialog[17] << 8, 1) << "one control";
    EXPECT_EQ(dialog[22] | dialog[23] << 8, 200);
    EXPECT_FALSE(Data(MAKEINTRESOURCEW(1), RT_VERSION).empty());
}

TEST_F(ResourceLibrary, LanguagesChooseAmongStringTables)
{
    ASSERT_NE(Load("#include \"rcdefs.h\"\nLANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\nSTRINGTABLE BEGIN 1 \"ja\" END\n"
                   "STRINGTABLE LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US BEGIN 1 \"en\" END\n"),
              nullptr)
        << machine::LastResourceError();
    // Sublanguage 2 is British English, which the script does not have, so this has to settle for
    // the US table.
    HRSRC en = FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, 2));
    HRSRC ja = FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    ASSERT_NE(en, nullptr);
    ASSERT_NE(ja, nullptr);
    EXPECT_NE(en, ja);
    EXPECT_EQ(String(1), u"en") << "no neutral table: the user's UI language (en-US)";
    machine::SetSetting("language", "ja-JP");
    EXPECT_EQ(String(1), u"ja");
    machine::SetSetting("language", "en-GB");
    EXPECT_EQ(String(1), u"en") << "the UI language's primary language";
    machine::SetSetting("language", "de-DE");
    EXPECT_EQ(String(1), u"en") << "no table of the UI language: US English";
}

TEST_F(ResourceLibrary, WithoutTheUsersOrEnglishTablesTheFirstIsTaken)
{
    // The choice is made for each block by itself: id 1 lies in block 1 with Japanese and German,
    // id 20 in block 2 with neutral and English. With the user at en-US, block 1 has no fitting
    // table and gives Japanese, the first in the script.
    ASSERT_NE(Load("#include \"rcdefs.h\"\n"
                   "STRINGTABLE LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT BEGIN 1 \"ja\" END\n"
                   "STRINGTABLE LANGUAGE LANG_GERMAN, SUBLANG_GERMAN BEGIN 1 \"de\" END\n"
                   "STRINGTABLE LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL BEGIN 20 \"neutral\" END\n"
                   "STRINGTABLE LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US BEGIN 20 \"en\" END\n"),
              nullptr)
        << machine::LastResourceError();
    EXPECT_EQ(String(1), u"ja");
    EXPECT_EQ(String(20), u"neutral") << "a neutral table comes before the user's language";
    machine::SetSetting("language", "de-DE");
    EXPECT_EQ(String(1), u"de");
}

TEST_F(ResourceLibrary, NumericTextNamesFindNumberedResources)
{
    ASSERT_NE(Load("123 RCDATA { 5 }\nNAMED RCDATA { 6 }\n"), nullptr) << machine::LastResourceError();
    EXPECT_EQ(Data(u"#123", RT_RCDATA), (std::vector<BYTE>{5, 0}));
    EXPECT_EQ(Data(MAKEINTRESOURCEW(123), u"#10"), (std::vector<BYTE>{5, 0})) << "a type written as \"#10\"";
    EXPECT_EQ(Data(u"named", RT_RCDATA), (std::vector<BYTE>{6, 0}));
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, u"#124", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(123), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(123), RT_RCDATA);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(module_, found), 2u);
    EXPECT_EQ(LockResource(LoadResource(module_, found)), LoadResource(module_, found));
}

// A compiled file of two entries (a string block and RCDATA "DATA"), built
// byte by byte so that each case can break one field of it.
std::string Word16(unsigned v) { return ByteText({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF)}); }
std::string Word32(unsigned v) { return Word16(v & 0xFFFF) + Word16(v >> 16); }

// dataSize is written as given and not compared with data, and a nonzero headerSize replaces the
// true one; the malformed cases below rely on both. typeAndName is padded to a multiple of 4
// first. With two numeric ids the true header is 8 + 8 + 16 = 32 bytes.
std::string Entry(unsigned dataSize, const std::string& typeAndName, const std::string& data, unsigned headerSize = 0)
{
    std::string ids = typeAndName;
    while (ids.size() % 4 != 0) ids += '\0';
    const unsigned header = headerSize ? headerSize : static_cast<unsigned>(8 + ids.size() + 16);
    std::string e = Word32(dataSize) + Word32(header) + ids + Word32(0) + Word16(0x1030) + Word16(0x0409) + Word32(0) + Word32(0);
    e += data;
    while (e.size() % 4 != 0) e += '\0';
    return e;
}

// 0xFFFF in front tells a number from text.
std::string ById(unsigned id) { return Word16(0xFFFF) + Word16(id); }
// A text name is a run of 16-bit characters up to a zero; each input byte becomes one character,
// which is right for ASCII only.
std::string ByText(const std::string& ascii)
{
    std::string s;
    for (char c : ascii) s += Word16(static_cast<unsigned char>(c));
    return s + Word16(0);
}

// A 32-byte entry with no data and with type and name 0. It has to stand first: the NoMarkerFirst
// case expects a file without it to be refused.
const std::string kMarker = Entry(0, ById(0) + ById(0), "");
std::string StringBlock()
{
    std::string block = Word16(2) + Word16('h') + Word16('i');
    for (int k = 1; k < 16; ++k) block += Word16(0);
    return block;
}

TEST_F(ResourceLibrary, AHandMadeFileIsReadEntryByEntry)
{
    // Type comes before name in an entry. Type 6 is RT_STRING and name 1 its first block, ids 0 to
    // 15.
    WriteFile("res.res", kMarker + Entry(34, ById(6) + ById(1), StringBlock()) +
                             Entry(3, ByText("DATA") + ByText("blob"), "xyz"));
    ASSERT_NE(LoadCompiled(), nullptr) << machine::LastResourceError();
    EXPECT_EQ(String(0), u"hi");
    EXPECT_EQ(Data(u"BLOB", u"data"), (std::vector<BYTE>{'x', 'y', 'z'}));
}

// Resource data are read in place from the library's file: a pointer into
// them stays good while any reference to the library does, and a file
// replaced meanwhile (written beside and renamed over, as an install does)
// changes nothing for the loaded library; a later load reads the new file.
TEST_F(ResourceLibrary, ResourceDataStayWhileTheLibraryIsHeldWhateverBecomesOfItsFile)
{
    WriteFile("res.res", kMarker + Entry(34, ById(6) + ById(1), StringBlock()) +
                             Entry(3, ByText("DATA") + ByText("blob"), "xyz"));
    ASSERT_NE(LoadCompiled(), nullptr) << machine::LastResourceError();
    // A second load of the same path returns the same handle and adds a reference, so the
    // FreeLibrary below leaves the first reference and the pointers valid.
    HMODULE second = LoadLibraryExW(u"C:\\Drivers\\res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_EQ(second, module_);
    HRSRC found = FindResourceW(module_, u"BLOB", u"DATA");
    ASSERT_NE(found, nullptr);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
    const WCHAR* text = nullptr;
    ASSERT_EQ(LoadStringW(module_, 0, reinterpret_cast<LPWSTR>(&text), 0), 2);
    ASSERT_TRUE(FreeLibrary(second));

    const std::string folder = Root() + "/drive_c/Drivers/";
    // The new file has no string block, so after the reload id 0 must come back empty. Renaming
    // swaps the directory entry and leaves the old file's bytes as they are; writing over res.res
    // would change the very file being read.
    WriteHostFile(folder + "res.new", kMarker + Entry(3, ByText("DATA") + ByText("blob"), "abc"));
    std::filesystem::rename(folder + "res.new", folder + "res.res");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 3), "xyz");
    EXPECT_EQ(std::u16string(text, 2), u"hi");
    EXPECT_EQ(Data(u"BLOB", u"data"), (std::vector<BYTE>{'x', 'y', 'z'}));

    library_.reset();
    ASSERT_NE(LoadCompiled(), nullptr) << machine::LastResourceError();
    EXPECT_EQ(Data(u"BLOB", u"data"), (std::vector<BYTE>{'a', 'b', 'c'}));
    EXPECT_EQ(String(0), u"");
}

TEST_F(ResourceLibrary, LoadErrorsAreEchoedToStderrUnlessTurnedOff)
{
    for (bool echo : {true, false}) {
        machine::EchoResourceErrors(echo);
        WriteFile("res.res", "not a resource file at all");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadCompiled(), nullptr);
        const std::string written = ::testing::internal::GetCapturedStderr();
        machine::EchoResourceErrors(true);
        EXPECT_NE(machine::LastResourceError().find("res.res: offset 0: "), std::string::npos)
            << machine::LastResourceError();
        EXPECT_EQ(written, echo ? machine::LastResourceError() + "\n" : "") << echo;
    }
}

// One damaged res.res: bytes is the whole file, says a piece of the message that the failed load
// must leave.
struct BadFile {
    const char* name;
    std::string bytes;
    const char* says;
};

class MalformedResourceFile : public ResourceLibrary, public ::testing::WithParamInterface<BadFile> {};

TEST_P(MalformedResourceFile, FailsTheLoadNamingTheOffset)
{
    const BadFile& c = GetParam();
    WriteFile("res.res", c.bytes);
    machine::EchoResourceErrors(false);
    SetLastError(0);
    EXPECT_EQ(LoadCompiled(), nullptr);
    machine::EchoResourceErrors(true);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    const std::string message = machine::LastResourceError();
    EXPECT_NE(message.find("res.res: offset "), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
}

// Header sizes are measured against the true 32 bytes: 16 is too small, 0x1000 runs past the file,
// 0x22 is no multiple of 4, and 0x28 stays inside the file only because of 8 extra zero bytes, yet
// disagrees with the fields. The data size 0xFFFFFFF0 would wrap to a small offset if it were
// added in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedResourceFile,
    ::testing::Values(
        BadFile{"Empty", "", "empty"},
        BadFile{"SizesCutOff", kMarker + Word32(4), "sizes are cut off"},
        BadFile{"NoMarkerFirst", Entry(3, ById(10) + ById(1), "abc"), "empty entry"},
        BadFile{"HeaderTooSmall", kMarker + Entry(0, ById(10) + ById(1), "", 16), "header size"},
        BadFile{"HeaderPastTheEnd", kMarker + Entry(0, ById(10) + ById(1), "", 0x1000), "header size"},
        BadFile{"HeaderSizeNotAligned", kMarker + Entry(0, ById(10) + ById(1), "", 0x22), "header size"},
        BadFile{"DataPastTheEnd", kMarker + Entry(100, ById(10) + ById(1), "abc"), "data size"},
        BadFile{"HugeDataSize", kMarker + Entry(0xFFFFFFF0u, ById(10) + ById(1), "abc"), "data size"},
        BadFile{"NameTextNotEnded", kMarker + Entry(0, ById(10) + Word16('A') + Word16('B'), "", 0x20), "name"},
        BadFile{"EmptyNameText", kMarker + Entry(0, ById(10) + Word16(0), ""), "name"},
        BadFile{"HeaderLargerThanItsFields", kMarker + Entry(0, ById(10) + ById(1), std::string(8, '\0'), 0x28),
                "does not match"}),
    testsupport::CaseName());

TEST_F(ResourceLibrary, ACompileErrorNamesTheScriptAndLeavesNoFile)
{
    WriteFile("res.rc", "STRINGTABLE\nBEGIN\n1 oops\nEND\n");
    const std::string folder = Root() + "/drive_c/Drivers/";
    std::string error;
    EXPECT_FALSE(machine::CompileResourceScript(folder + "res.rc", folder + "res.res", error));
    EXPECT_NE(error.find("\"" + folder + "res.rc\": \""), std::string::npos) << error;
    EXPECT_NE(error.find("oops"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder + "res.res"));
    EXPECT_FALSE(std::filesystem::exists(folder + "res.res.partial"));
    EXPECT_FALSE(machine::CompileResourceScript(folder + "none.rc", folder + "none.res", error));
    EXPECT_NE(error.find("no such resource script"), std::string::npos) << error;
    // A script that is there but no regular file is named for what it is,
    // and the compiler never waits on it.
    ASSERT_EQ(::mkfifo((folder + "pipe.rc").c_str(), 0666), 0);
    std::filesystem::create_directories(folder + "folder.rc");
    struct Case {
        std::string script;
        const char* kind;
    };
    // Opening a FIFO with no writer blocks and /dev/zero never ends, so the kind of file has to be
    // checked before reading.
    for (const Case& c : {Case{folder + "pipe.rc", "a FIFO"}, Case{folder + "folder.rc", "a folder"},
                          Case{"/dev/zero", "a device"}}) {
        EXPECT_FALSE(machine::CompileResourceScript(c.script, folder + "odd.res", error)) << c.script;
        EXPECT_NE(error.find("the resource script \"" + c.script + "\" is " + c.kind + ", not a regular file"),
                  std::string::npos)
            << error;
        EXPECT_FALSE(std::filesystem::exists(folder + "odd.res"));
    }
}

// The compiler reads a leading '-' or '/' as an option; a script whose name
// looks like one is still compiled as the script.
TEST_F(ResourceLibrary, AScriptNamedLikeACompilerOptionIsCompiledAsTheScript)
{
    const std::string folder = Root() + "/drive_c/Drivers/";
    WriteFile("-C1252.rc", "STRINGTABLE\nBEGIN\n7 \"seven\"\nEND\n");
    const std::filesystem::path before = std::filesystem::current_path();
    // Only a relative name can begin with a dash, so the script's folder has to be the current one
    // during the call. The current folder belongs to the whole process, hence the return to the
    // old one before the first check can stop the test.
    std::filesystem::current_path(folder);
    std::string error;
    const bool compiled = machine::CompileResourceScript("-C1252.rc", folder + "res.res", error);
    std::filesystem::current_path(before);
    ASSERT_TRUE(compiled) << error;
    ASSERT_NE(LoadCompiled(), nullptr);
    EXPECT_EQ(String(7), u"seven");
}

TEST_F(ResourceLibrary, ModuleFileNameFollowsTheWindowsSizeProtocol)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 1 \"x\" END\n"), nullptr);
    const std::u16string path = u"C:\\Drivers\\res.dll";
    WCHAR buffer[64];
    EXPECT_EQ(GetModuleFileNameW(module_, buffer, 64), path.size());
    EXPECT_EQ(std::u16string(buffer), path);

    SetLastError(0);
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Too small a buffer gets the truncated text with its zero, here four characters and the zero,
    // and the return value is the buffer size, 5.
    EXPECT_EQ(GetModuleFileNameW(module_, buffer, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(buffer), u"C:\\D");
    EXPECT_EQ(buffer[5], u'#');

    // The path has 18 characters, so 18 places lack one for the zero. The return value equals the
    // path length, and only the last error tells of the truncation.
    EXPECT_EQ(GetModuleFileNameW(module_, buffer, static_cast<DWORD>(path.size())), path.size());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(ResourceLibrary, ResourcesOfAFreedLibraryAreNoLongerFound)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 1 \"x\" END\n"), nullptr);
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), RT_STRING);
    ASSERT_NE(found, nullptr);
    // release hands over ownership, so that TearDown does not free the library a second time.
    HMODULE freed = library_.release();
    module_ = nullptr;
    ASSERT_TRUE(FreeLibrary(freed));
    WCHAR buffer[4];
    EXPECT_EQ(LoadStringW(freed, 1, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadResource(freed, found), nullptr);
    EXPECT_EQ(LoadResource(nullptr, found), nullptr);
}

}  // namespace
