#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/resources.h"
#include "win/scoped.h"

namespace {

// A resource library at C:\Drivers\res.dll: its script and side files are
// written into the machine, and the library is loaded as a data file.
class ResourceLibrary : public testsupport::MachineTest {
protected:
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

    HMODULE Load(const std::string& script)
    {
        WriteFile("res.rc", script);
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

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// A 1x1 24-bit bitmap file: 14-byte file header, 40-byte info header, one
// padded row.
std::string TinyBitmap()
{
    std::string info = Bytes({40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::string pixels = Bytes({0x10, 0x20, 0x30, 0});
    return Bytes({'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}) + info + pixels;
}

TEST_F(ResourceLibrary, StringsAreLoadedByIdWithDefinesIncludesAndEscapes)
{
    WriteFile("ids.h", "#define IDS_BASE 50100\n#define IDS_NAME (IDS_BASE + 26)\n");
    ASSERT_NE(Load("#include \"ids.h\"\n"
                   "#include <windows.h>\n"
                   "// a comment\n"
                   "/* a comment\n   over lines */\n"
                   "#ifdef IDS_BASE\n#define HAVE_BASE 1\n#else\n#error no base\n#endif\n"
                   "#ifndef HAVE_BASE\n#error base not seen\n#endif\n"
                   "#if defined(HAVE_BASE) && IDS_BASE > 100\n#define CHECKED 1\n#endif\n"
                   "STRINGTABLE\nBEGIN\n"
                   "  IDS_NAME, \"%1 (%2 x %3 mm)\"\n"
                   "  IDS_BASE + 27 \"Tab\\there\\nand \\\"quotes\\\" and \"\"doubled\"\" \\x41\\101\"\n"
                   "  CHECKED \"one\" \" two\"\n"
                   "  2 L\"wide \\x263A\"\n"
                   "  3 \"line \\\ncontinued\"\n"
                   "  4 \"Gr\xC3\xBC\xC3\x9F""e\"\n"
                   "END\n"),
              nullptr)
        << machine::LastResourceError();
    EXPECT_EQ(String(50126), u"%1 (%2 x %3 mm)");
    EXPECT_EQ(String(50127), u"Tab\there\nand \"quotes\" and \"doubled\" AA");
    EXPECT_EQ(String(1), u"one two");
    EXPECT_EQ(String(2), u"wide \u263A");
    EXPECT_EQ(String(3), u"line continued");
    EXPECT_EQ(String(4), u"Gr\u00FC\u00DFe");
}

TEST_F(ResourceLibrary, LoadStringCopiesAtMostTheBufferLessOneAndTerminates)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 7 \"abcdef\" END\n"), nullptr) << machine::LastResourceError();
    struct Case {
        int buffer;
        int expected;
        std::u16string text;
    };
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
    int n = LoadStringW(module_, 40000, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(n, 11);
    EXPECT_EQ(std::u16string(text, 11), u"shared text");
}

TEST_F(ResourceLibrary, MissingStringsGiveZeroAndNameNotFound)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 17 \"x\" 18 \"\" END\n"), nullptr);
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
    ASSERT_NE(Load("STRINGTABLE BEGIN 17 \"ab\" 20 \"c\" END\nSTRINGTABLE BEGIN 31 \"z\" 32 \"next\" END\n"), nullptr);
    // Block 2 holds ids 16..31: empty, "ab", empty, empty, "c", ..., "z".
    std::vector<BYTE> block = Data(MAKEINTRESOURCEW(2), RT_STRING);
    std::vector<BYTE> expected = {0, 0, 2, 0, 'a', 0, 'b', 0, 0, 0, 0, 0, 1, 0, 'c', 0};
    expected.resize(expected.size() + 10 * 2, 0);  // ids 21..30 empty
    expected.insert(expected.end(), {1, 0, 'z', 0});
    EXPECT_EQ(block, expected);
    EXPECT_EQ(Data(MAKEINTRESOURCEW(3), RT_STRING).size(), 16u * 2 + 4 * 2);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourceLibrary, BitmapDataIsTheFileWithoutItsFileHeader)
{
    WriteFile("pics/logo.bmp", TinyBitmap());
    ASSERT_NE(Load("#define IDB_LOGO 301\nIDB_LOGO BITMAP \"pics\\\\logo.bmp\"\nSIDE BITMAP DISCARDABLE \"pics/logo.bmp\"\n"),
              nullptr)
        << machine::LastResourceError();
    const std::string file = TinyBitmap();
    const std::vector<BYTE> expected(file.begin() + 14, file.end());
    EXPECT_EQ(Data(MAKEINTRESOURCEW(301), RT_BITMAP), expected);
    EXPECT_EQ(Data(u"side", RT_BITMAP), expected);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(301), RT_ICON), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST_F(ResourceLibrary, IconsBecomeImagesAndAGroupNamingThem)
{
    // One 16x16 image of 8 bytes at offset 22.
    std::string ico = Bytes({0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 22, 0, 0, 0}) +
                      Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    WriteFile("app.ico", ico);
    ASSERT_NE(Load("100 ICON \"app.ico\"\n"), nullptr) << machine::LastResourceError();
    EXPECT_EQ(Data(MAKEINTRESOURCEW(1), RT_ICON), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Data(MAKEINTRESOURCEW(100), RT_GROUP_ICON),
              (std::vector<BYTE>{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 1, 0}));
}

TEST_F(ResourceLibrary, UserTypedDataComesFromFilesOrBlocks)
{
    WriteFile("blob.bin", Bytes({0, 1, 2, 0xFF}));
    ASSERT_NE(Load("1 PICTDATA \"blob.bin\"\n"
                   "2 PictData BEGIN 1, 0x0302, 0x07060504L, \"ab\", L\"c\" END\n"
                   "3 RCDATA { -1 }\n"
                   "4 256 BEGIN 9 END\n"),
              nullptr)
        << machine::LastResourceError();
    EXPECT_EQ(Data(MAKEINTRESOURCEW(1), u"pictdata"), (std::vector<BYTE>{0, 1, 2, 0xFF}));
    EXPECT_EQ(Data(MAKEINTRESOURCEW(2), u"PICTDATA"),
              (std::vector<BYTE>{1, 0, 2, 3, 4, 5, 6, 7, 'a', 'b', 'c', 0}));
    EXPECT_EQ(Data(u"#2", u"PictData").size(), 12u);
    EXPECT_EQ(Data(MAKEINTRESOURCEW(3), RT_RCDATA), (std::vector<BYTE>{0xFF, 0xFF}));
    EXPECT_EQ(Data(MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(256)), (std::vector<BYTE>{9, 0}));
}

TEST_F(ResourceLibrary, DialogTemplatesAreReadPastWithoutBreakingTheRest)
{
    ASSERT_NE(Load("100 DIALOGEX 0, 0, 200, 100\nSTYLE 0x80000000L\nCAPTION \"Tab\"\nFONT 8, \"MS Shell Dlg\"\n"
                   "BEGIN\n  CONTROL \"x\", 1, \"Button\", 0, 1, 1, 5, 5\nEND\n"
                   "1 VERSIONINFO FILEVERSION 1,0,0,0\nBEGIN BLOCK \"StringFileInfo\" BEGIN VALUE \"A\", \"B\" END END\n"
                   "STRINGTABLE BEGIN 5 \"after\" END\n"),
              nullptr)
        << machine::LastResourceError();
    EXPECT_EQ(String(5), u"after");
}

TEST_F(ResourceLibrary, LanguagesChooseAmongStringTables)
{
    ASSERT_NE(Load("LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\nSTRINGTABLE BEGIN 1 \"ja\" END\n"
                   "STRINGTABLE LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US BEGIN 1 \"en\" END\n"),
              nullptr)
        << machine::LastResourceError();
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
    ASSERT_NE(Load("STRINGTABLE LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT BEGIN 1 \"ja\" END\n"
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

TEST_F(ResourceLibrary, ScriptErrorsAreEchoedToStderrUnlessTurnedOff)
{
    for (bool echo : {true, false}) {
        machine::EchoResourceErrors(echo);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Load("STRINGTABLE\nBEGIN\n1 \"a\"\n"), nullptr);
        const std::string written = ::testing::internal::GetCapturedStderr();
        machine::EchoResourceErrors(true);
        EXPECT_NE(machine::LastResourceError().find("missing END"), std::string::npos) << echo;
        EXPECT_EQ(written, echo ? machine::LastResourceError() + "\n" : "") << echo;
    }
}

struct BadScript {
    const char* name;
    std::string script;
    int line;
    const char* says;
};

class MalformedScript : public ResourceLibrary, public ::testing::WithParamInterface<BadScript> {};

TEST_P(MalformedScript, FailsTheLoadNamingFileAndLine)
{
    const BadScript& c = GetParam();
    WriteFile("bad.bmp", "not a bitmap");
    SetLastError(0);
    EXPECT_EQ(Load(c.script), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    const std::string message = machine::LastResourceError();
    EXPECT_NE(message.find("res.rc(" + std::to_string(c.line) + "): "), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScript,
    ::testing::Values(
        BadScript{"UnterminatedString", "STRINGTABLE BEGIN\n1 \"open\nEND\n", 2, "unterminated string"},
        BadScript{"MissingEnd", "STRINGTABLE\nBEGIN\n1 \"a\"\n", 1, "missing END"},
        BadScript{"UndefinedId", "STRINGTABLE BEGIN\n\nIDS_NOPE \"a\"\nEND\n", 3, "'IDS_NOPE' is not defined"},
        BadScript{"StringIdTwice", "STRINGTABLE BEGIN\n1 \"a\"\n1 \"b\"\nEND\n", 3, "defined twice"},
        BadScript{"IdWithoutString", "STRINGTABLE BEGIN\n1 2\nEND\n", 2, "expected a string"},
        BadScript{"UnknownDirective", "\n#frobnicate\n", 2, "unknown directive"},
        BadScript{"MissingEndif", "#ifdef X\n1 RCDATA { 1 }\n", 3, "missing #endif"},
        BadScript{"MissingInclude", "#include \"nothere.h\"\n", 1, "nothere.h"},
        BadScript{"UnterminatedComment", "\n/* open\n", 2, "unterminated comment"},
        BadScript{"MissingBitmapFile", "\n\n1 BITMAP \"gone.bmp\"\n", 3, "gone.bmp"},
        BadScript{"NotABitmap", "1 BITMAP \"bad.bmp\"\n", 1, "not a bitmap"},
        BadScript{"DivisionByZero", "\n1 RCDATA { 4 / 0 }\n", 2, "division by zero"},
        BadScript{"IdTooLarge", "70000 RCDATA { 1 }\n", 1, "does not fit"},
        BadScript{"StrayCharacter", "1 RCDATA { 1 } @\n", 1, "unexpected '@'"},
        BadScript{"SelfReference", "#define A A\nSTRINGTABLE BEGIN A \"x\" END\n", 2, "'A' is not defined"},
        BadScript{"ResourceTwice", "1 RCDATA { 1 }\n1 RCDATA { 2 }\n", 2, "defined twice"},
        BadScript{"ErrorDirective", "#error stop here\n", 1, "stop here"},
        BadScript{"NoType", "1\n", 1, "resource type"},
        BadScript{"FileAboveTheFolder", "\n1 BITMAP \"..\\\\Drivers\\\\bad.bmp\"\n", 2, "outside the script's folder"},
        BadScript{"FileOnAnotherDrive", "1 BITMAP \"D:\\\\x.bmp\"\n", 1, "outside the script's folder"},
        BadScript{"IncludeRooted", "#include \"/etc/passwd\"\n", 1, "outside the script's folder"},
        BadScript{"DeeplyNestedExpression", "1 RCDATA { " + std::string(100000, '(') + "1 }\n", 1,
                  "nested too deeply"},
        BadScript{"NamesDoublingAtEveryLevel",
                  [] {
                      std::string script = "#define N0\n";
                      for (int k = 1; k <= 40; ++k)
                          script += "#define N" + std::to_string(k) + " N" + std::to_string(k - 1) + " N" +
                                    std::to_string(k - 1) + "\n";
                      return script + "\nN40\n";
                  }(),
                  43, "too much text"},
        BadScript{"DeeplyNestedCondition", "#if " + std::string(100000, '-') + "1\n#endif\n", 1,
                  "nested too deeply"}),
    testsupport::CaseName());

TEST_F(ResourceLibrary, IncludeCyclesStopAtTheNestingLimit)
{
    WriteFile("loop.h", "#include \"loop.h\"\n");
    EXPECT_EQ(Load("#include \"loop.h\"\n"), nullptr);
    EXPECT_NE(machine::LastResourceError().find("nested too deeply"), std::string::npos);
}

TEST_F(ResourceLibrary, FilesIncludingEachOtherRepeatedlyStopAtAFileLimit)
{
    // Each level includes the next twice: 2^12 reads without a limit.
    for (int level = 0; level < 12; ++level) {
        const std::string next = "level" + std::to_string(level + 1) + ".h";
        WriteFile("level" + std::to_string(level) + ".h", "#include \"" + next + "\"\n#include \"" + next + "\"\n");
    }
    WriteFile("level12.h", "// the end\n");
    EXPECT_EQ(Load("#include \"level0.h\"\n"), nullptr);
    EXPECT_NE(machine::LastResourceError().find("too many included files"), std::string::npos)
        << machine::LastResourceError();
}

TEST_F(ResourceLibrary, FaultsInAnIncludedFileNameThatFile)
{
    WriteFile("ids.h", "#define A 1\n\n#define B \"\n");
    EXPECT_EQ(Load("#include \"ids.h\"\n"), nullptr);
    EXPECT_NE(machine::LastResourceError().find("ids.h(3): "), std::string::npos) << machine::LastResourceError();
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
    EXPECT_EQ(GetModuleFileNameW(module_, buffer, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(buffer), u"C:\\D");
    EXPECT_EQ(buffer[5], u'#');

    EXPECT_EQ(GetModuleFileNameW(module_, buffer, static_cast<DWORD>(path.size())), path.size());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(ResourceLibrary, ResourcesOfAFreedLibraryAreNoLongerFound)
{
    ASSERT_NE(Load("STRINGTABLE BEGIN 1 \"x\" END\n"), nullptr);
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(1), RT_STRING);
    ASSERT_NE(found, nullptr);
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
