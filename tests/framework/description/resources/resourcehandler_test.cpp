/*
 * Checks CResourceHandler, which searches a comma-separated list of libraries in one folder, in
 * order, for a string or another resource with a given id. LoadString and LoadResource take the
 * list directly, while LookupDxdString gets it from a description. Loaded modules are shared
 * between handlers by their full path, and failed loads are remembered as well, so tests have to
 * write a library before the first request for it. The last test runs the references in the sample
 * printer's description files against its own library.
 */
#include "resources/resourcehandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/resources.h"

namespace {

using namespace Kvpf;

// Libraries are kept for the life of the process under their path, so each
// test writes its libraries into a folder of its own.
class ResourceHandlerTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = u"C:\\Drivers\\" + std::u16string(name.begin(), name.end()) + u"\\";
    }

    // The folder has to end in a backslash because the base name is appended directly. The script
    // is written under base.rc, and the tests then ask for base.dll.
    void WriteLibrary(const std::u16string& folder, const std::string& base, const std::string& script)
    {
        WriteResourceLibrary(Host(folder + std::u16string(base.begin(), base.end()) + u".rc"), script);
    }
    void WriteLibrary(const std::string& base, const std::string& script) { WriteLibrary(folder_, base, script); }

    std::unique_ptr<CDeviceDescription_PlugIn_bin> Description(const std::string& text)
    {
        const std::u16string path = folder_ + u"model.dxd";
        return testsupport::CompileDescription(path, text);
    }

    std::u16string folder_;
};

TEST_F(ResourceHandlerTest, StringsComeFromTheFirstLibraryOfTheListThatHasThem)
{
    WriteLibrary("a", "STRINGTABLE BEGIN 1 \"from a\" END\n");
    // Id 1 is in both libraries and shows that the order of the list decides. Id 2 is only here
    // and shows that the search goes on past a library that loads but lacks the id.
    WriteLibrary("b", "STRINGTABLE BEGIN 1 \"from b\" 2 \"only in b\" END\n");
    CResourceHandler handler(folder_);
    std::u16string text;
    // The spaces around the names are not part of them.
    EXPECT_TRUE(handler.LoadString(u" a.dll , b.dll ", 1, text));
    EXPECT_EQ(text, u"from a");
    EXPECT_TRUE(handler.LoadString(u" a.dll , b.dll ", 2, text));
    EXPECT_EQ(text, u"only in b");
    EXPECT_TRUE(handler.LoadString(u"missing.dll,b.dll", 2, text));
    EXPECT_EQ(text, u"only in b");

    // A known value, to show that none of the three failures below touches the output.
    text = u"unchanged";
    EXPECT_FALSE(handler.LoadString(u"a.dll,b.dll", 3, text));
    EXPECT_FALSE(handler.LoadString(u"missing.dll", 1, text));
    EXPECT_FALSE(handler.LoadString(u"", 1, text));
    EXPECT_EQ(text, u"unchanged");
}

// Libraries are opened from the handler's folder only: a name that reaches
// out of it opens nothing, although the file it names exists.
TEST_F(ResourceHandlerTest, NamesLeavingTheFolderOpenNothing)
{
    WriteLibrary(folder_ + u"outside\\", "lib", "STRINGTABLE BEGIN 1 \"outside\" END\n");
    WriteLibrary(folder_ + u"inside\\", "lib", "STRINGTABLE BEGIN 1 \"inside\" END\n");
    // Given without a trailing backslash, unlike folder_ elsewhere; both forms have to work.
    CResourceHandler handler(folder_ + u"inside");
    std::u16string text;
    EXPECT_TRUE(handler.LoadString(u"lib.dll", 1, text));
    EXPECT_EQ(text, u"inside");
    // Parent folders with either kind of slash, and a drive prefix without a root, which would be
    // taken relative to that drive's current folder.
    for (const char16_t* name : {u"..\\outside\\lib.dll", u"../outside/lib.dll", u"C:lib.dll"}) {
        EXPECT_EQ(handler.LoadResource(name, 0, nullptr), nullptr);
        // This code shows that the name itself was refused, which is different from a file that
        // was looked for and not found.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
}

TEST_F(ResourceHandlerTest, ALibraryThatFailedToLoadIsNotTriedAgain)
{
    CResourceHandler handler(folder_);
    std::u16string text;
    EXPECT_FALSE(handler.LoadString(u"late.dll", 1, text));
    // The library exists from here on, but the failure is already recorded. The LoadResource call
    // below fails too, so both methods rely on the same record.
    WriteLibrary("late", "STRINGTABLE BEGIN 1 \"now here\" END\n");
    EXPECT_FALSE(handler.LoadString(u"late.dll", 1, text));
    EXPECT_EQ(handler.LoadResource(u"late.dll", 0, nullptr), nullptr);
}

TEST_F(ResourceHandlerTest, AMalformedLibraryCountsAsMissing)
{
    WriteHostFile(Host(folder_ + u"broken.res"), "not a compiled resource file");
    WriteLibrary("good", "STRINGTABLE BEGIN 1 \"good\" END\n");
    CResourceHandler handler(folder_);
    std::u16string text;
    // The broken library comes first in the list and must not end the search.
    EXPECT_TRUE(handler.LoadString(u"broken.dll, good.dll", 1, text));
    EXPECT_EQ(text, u"good");
}

TEST_F(ResourceHandlerTest, LoadResourceFindsTheLibraryHoldingTheIdAndType)
{
    WriteLibrary("texts", "STRINGTABLE BEGIN 1 \"x\" END\n");
    WriteLibrary("data", "300 RCDATA { 1, 2 }\n");
    CResourceHandler handler(folder_);
    // Id 0 with no type asks for the library alone, which gives the handles to compare with below.
    HMODULE texts = handler.LoadResource(u"texts.dll", 0, nullptr);
    HMODULE data = handler.LoadResource(u"data.dll", 0, nullptr);
    ASSERT_NE(texts, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(handler.LoadResource(u"nothing.dll, texts.dll,data.dll", 0, RT_RCDATA), texts)
        << "id 0 takes the first library that loads";
    // texts.dll loads but holds only strings, so the search moves on to data.dll.
    EXPECT_EQ(handler.LoadResource(u"texts.dll,data.dll", 300, RT_RCDATA), data);
    EXPECT_EQ(handler.LoadResource(u"texts.dll,data.dll", 301, RT_RCDATA), nullptr);
    // The id exists, but as RCDATA; id and type have to match together.
    EXPECT_EQ(handler.LoadResource(u"texts.dll,data.dll", 300, RT_BITMAP), nullptr);
}

TEST_F(ResourceHandlerTest, EachHandlerReadsTheLibrariesOfItsOwnFolder)
{
    const std::u16string other = folder_ + u"other\\";
    // Both libraries have the same file name, so a module remembered by name alone would give the
    // second handler the first model's text.
    WriteLibrary("res", "STRINGTABLE BEGIN 1 \"first model\" END\n");
    WriteLibrary(other, "res", "STRINGTABLE BEGIN 1 \"second model\" END\n");
    CResourceHandler first(folder_);
    CResourceHandler second(other);
    std::u16string a, b;
    EXPECT_TRUE(first.LoadString(u"res.dll", 1, a));
    EXPECT_TRUE(second.LoadString(u"res.dll", 1, b));
    EXPECT_EQ(a, u"first model");
    EXPECT_EQ(b, u"second model");

    // A new folder applies from the next call on, even for a library name this handler has already
    // loaded from the old one.
    first.SetResourceDirectory(other);
    EXPECT_TRUE(first.LoadString(u"res.dll", 1, a));
    EXPECT_EQ(a, u"second model");
}

TEST_F(ResourceHandlerTest, ThreadsLoadingOneLibraryTogetherShareOneModule)
{
    WriteLibrary("shared", "STRINGTABLE BEGIN 1 \"same\" END\n");
    // One slot per thread, created before the threads start, so they never write to the same
    // element.
    std::vector<HMODULE> modules(8);
    std::vector<std::u16string> texts(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < modules.size(); ++i) {
        threads.emplace_back([&, i] {
            // Every thread has a handler of its own, so the shared module can only come from what
            // is kept for the whole process.
            CResourceHandler handler(folder_);
            handler.LoadString(u"shared.dll", 1, texts[i]);
            modules[i] = handler.LoadResource(u"shared.dll", 0, nullptr);
        });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(texts[i], u"same");
        EXPECT_EQ(modules[i], modules[0]);
    }
    ASSERT_NE(modules[0], nullptr);
    EXPECT_EQ(GetModuleHandleW((folder_ + u"shared.dll").c_str()), modules[0]);
    // One reference only: the library was loaded once.
    ASSERT_TRUE(FreeLibrary(modules[0]));
    // Freeing a module that is already gone fails; success would mean that a second load had added
    // a reference. The kept module is no longer valid after this, so the check has to stay at the
    // end of the test.
    EXPECT_FALSE(FreeLibrary(modules[0]));
}

TEST_F(ResourceHandlerTest, LongStringsAreCutAtTheBufferOfEightThousandCharacters)
{
    // 8191 characters and the terminating null fill a buffer of 8192 exactly. The string of 9000
    // loses its last 809 characters, and the call still reports success.
    const std::string fits(8191, 'x');
    const std::string longer(9000, 'y');
    WriteLibrary("long", "STRINGTABLE BEGIN 1 \"" + fits + "\" 2 \"" + longer + "\" END\n");
    CResourceHandler handler(folder_);
    std::u16string text;
    ASSERT_TRUE(handler.LoadString(u"long.dll", 1, text));
    EXPECT_EQ(text, std::u16string(8191, u'x'));
    ASSERT_TRUE(handler.LoadString(u"long.dll", 2, text));
    EXPECT_EQ(text, std::u16string(8191, u'y'));
}

TEST_F(ResourceHandlerTest, DescriptionTextsComeFromItsStringLibraries)
{
    WriteLibrary("main", "STRINGTABLE BEGIN 20836 \"Shared\" END\n");
    WriteLibrary("extra", "STRINGTABLE BEGIN 26105 \"Forms\" END\n");
    // The option's name is a whole list, and it is searched like the lists passed to LoadString:
    // the first text is in main.dll, the second only in extra.dll.
    auto description = Description(
        "*DefaultStringDLL: Texts\n*Feature: RESDLL\n{\n    *Option: Texts { *Name: \"main.dll, extra.dll\" }\n}\n");
    CResourceHandler handler(folder_);
    std::u16string text;
    EXPECT_TRUE(handler.LookupDxdString(description.get(), 20836, text));
    EXPECT_EQ(text, u"Shared");
    EXPECT_TRUE(handler.LookupDxdString(description.get(), 26105, text));
    EXPECT_EQ(text, u"Forms");
    EXPECT_FALSE(handler.LookupDxdString(description.get(), 26106, text));
    // Still the text of the previous call, since a failed lookup does not clear it.
    EXPECT_EQ(text, u"Forms");
}

TEST_F(ResourceHandlerTest, ADescriptionWithoutStringLibraryGivesNoTexts)
{
    WriteLibrary("main", "STRINGTABLE BEGIN 1 \"x\" END\n");
    // The library is listed and holds id 1, but no default key selects the option Texts, so there
    // is no list to search.
    auto description = Description("*Feature: RESDLL\n{\n    *Option: Texts { *Name: main.dll }\n}\n");
    CResourceHandler handler(folder_);
    std::u16string text = u"kept";
    EXPECT_FALSE(handler.LookupDxdString(description.get(), 1, text));
    EXPECT_FALSE(handler.LookupDxdString(nullptr, 1, text));
    EXPECT_EQ(text, u"kept");
}

}  // namespace

namespace {

// Copies the sample printer's description and resource library into the
// test's folder.
std::vector<std::string> InstallSampleFiles(const std::string& hostFolder)
{
    std::vector<std::string> descriptionFiles;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::SamplePrinterFolder())) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        // Takes any extension that begins with .dx, not only .dxd, so that all description files
        // are copied and scanned.
        if (ext == ".res" || ext == ".bmp" || ext.rfind(".dx", 0) == 0) {
            // Does nothing once the folder exists and can therefore stand in the loop. copy_file,
            // in contrast, throws if the target file exists, so the folder must not hold these
            // files beforehand.
            std::filesystem::create_directories(hostFolder);
            std::filesystem::copy_file(entry.path(), hostFolder + "/" + name);
            // Only descriptions are returned, because they are what gets searched for ids;
            // libraries and pictures are just copied.
            if (ext != ".res" && ext != ".bmp") descriptionFiles.push_back(hostFolder + "/" + name);
        }
    }
    return descriptionFiles;
}

TEST_F(ResourceHandlerTest, TheSampleLibraryHoldsEveryTextAndPictureItsDescriptionNames)
{
    const std::vector<std::string> files = InstallSampleFiles(Host(folder_));
    ASSERT_FALSE(files.empty());
    CResourceHandler handler(folder_);
    // Group 1 is the kind and group 2 the number: "IDS.20836" gives IDS and 20836.
    const std::regex reference(R"((IDS|BMP|RESDLL\.StringRes|RESDLL\.LayoutRes)\.([0-9]+))");
    int texts = 0;
    for (const std::string& file : files) {
        // The iterators point into this string and refer to the expression above, so both have to
        // be named objects that outlive the loop.
        const std::string content = ReadHostFile(file);
        for (std::sregex_iterator it(content.begin(), content.end(), reference), end; it != end; ++it) {
            const std::string kind = (*it)[1];
            const DWORD id = static_cast<DWORD>(std::stoul((*it)[2]));
            // IDS and StringRes references are texts; the remaining two, BMP and LayoutRes, are
            // looked up as bitmaps.
            if (kind == "IDS" || kind == "RESDLL.StringRes") {
                std::u16string text;
                EXPECT_TRUE(handler.LoadString(u"res.dll", id, text)) << file << ": text " << id;
                EXPECT_FALSE(text.empty()) << id;
                ++texts;
            } else {
                EXPECT_NE(handler.LoadResource(u"res.dll", id, RT_BITMAP), nullptr) << file << ": picture " << id;
            }
        }
    }
    // Without a lower limit the test would also pass if the expression matched nothing and no text
    // was ever checked.
    EXPECT_GT(texts, 100);
    std::u16string text;
    // Asked for by number, whether or not the scan came across them.
    for (DWORD id : {20836u, 26105u, 26106u, 26107u, 50126u, 50127u, 50128u, 21090u, 50109u, 23052u, 35409u})
        EXPECT_TRUE(handler.LoadString(u"res.dll", id, text)) << id;
    ASSERT_TRUE(handler.LoadString(u"res.dll", 50126, text));
    // The placeholders come back as they stand in the library; loading does not fill them in.
    EXPECT_EQ(text, u"%1 (%2 x %3 mm)");

    // No text is passed, so the description is compiled from the file copied at the start of the
    // test.
    const auto description = testsupport::CompileDescription(folder_ + u"kv5500.dxd");
    ASSERT_TRUE(handler.LookupDxdString(description.get(), 20836, text));
    EXPECT_EQ(text, u"KVPF Printer Data");
}

}  // namespace
