// Shared data folder, documents folder and regional paper defaults.
#include "framework/model/specialfolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>

#include "framework/description/devicedescriptionbin.h"
#include "framework/description/dxdimage.h"
#include "framework/description/dxdtree.h"
#include "support/machine_fixture.h"
#include "win/machine.h"
#include "win/shell.h"

namespace Kvpf {
namespace {

// The Default option of RESDLL names the text library, and Description() puts its texts beside the
// description file as res.rc.
constexpr const char* kDescription = R"(*DefaultStringDLL: Default
*Feature: RESDLL
{
    *Option: Default { *Name: "res.dll" }
}
)";

// Text 20836 is the base folder's name, 26105 and 26106 name folders below it. The phone book has
// no text here, and the last case of the next test depends on that gap.
constexpr const char* kFolderTexts = R"(STRINGTABLE
BEGIN
    20836 "Kvpf Driver Data"
    26105 "Forms"
    26106 "Favorites"
END
)";

class SpecialFoldersTest : public testsupport::MachineTest {
protected:
    // These tests start from a machine without its standard user folders.
    void SetUp() override
    {
        MachineTest::SetUp();
        // The base set-up has to run first, as it provides the machine that is stripped here. A
        // standard folder is then missing until a test calls CreateFolder.
        std::filesystem::remove_all(Root() + "/drive_c/Users");
        std::filesystem::remove_all(Root() + "/drive_c/ProgramData");
    }
    // A description in its own folder (resource libraries are kept per path
    // for the process), with or without its text library.
    std::unique_ptr<CDeviceDescription_PlugIn_bin> Description(const std::u16string& folder, bool withLibrary)
    {
        const std::u16string path = folder + u"model.dxd";
        WriteHostFile(Host(path), kDescription);
        if (withLibrary) WriteHostFile(Host(folder + u"res.rc"), kFolderTexts);
        CDxdTree tree(path);
        auto description = std::make_unique<CDeviceDescription_PlugIn_bin>(std::make_unique<CDxdImage>(tree));
        description->SetDirectoryFromPath(path);
        return description;
    }
    // The create flag makes the shell call build the folder as well as look it up. A failed
    // assertion leaves only this helper, so the calling test still runs on.
    static void CreateFolder(int csidl)
    {
        WCHAR path[MAX_PATH];
        ASSERT_EQ(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    }
};

TEST_F(SpecialFoldersTest, FavoriteFolderIsBuiltFromTheResourceTexts)
{
    CreateFolder(CSIDL_COMMON_DOCUMENTS);
    auto description = Description(u"C:\\drv\\texts\\", true);
    struct Case {
        std::uint32_t textId;
        const char16_t* path;
    };
    const Case cases[] = {
        {kFolderTextNone, u"C:\\Users\\Public\\Documents\\Kvpf Driver Data"},
        {kFolderTextForms, u"C:\\Users\\Public\\Documents\\Kvpf Driver Data\\Forms"},
        {kFolderTextFavorites, u"C:\\Users\\Public\\Documents\\Kvpf Driver Data\\Favorites"},
        {kFolderTextPhoneBook, u"C:\\Users\\Public\\Documents\\Kvpf Driver Data"},  // text missing: left out
    };
    for (const Case& c : cases) {
        FolderTextSource source(description.get(), c.textId);
        // The old text must be replaced, not extended, and the returned reference must be the
        // caller's own string.
        std::u16string path = u"old";
        EXPECT_EQ(&GetFavoriteFolderPath(source, path), &path);
        EXPECT_EQ(path, c.path) << c.textId;
    }
}

// The order of the blocks matters: the first needs the common documents folder absent, the later
// ones need it created. Each missing part drops out by itself, so no folder leaves only the texts
// and no texts leave only the folder.
TEST_F(SpecialFoldersTest, MissingPiecesAreLeftOut)
{
    auto withoutLibrary = Description(u"C:\\drv\\nolib\\", false);
    auto withLibrary = Description(u"C:\\drv\\lib\\", true);
    std::u16string path;

    {
        FolderTextSource source(withLibrary.get(), kFolderTextForms);
        EXPECT_EQ(GetFavoriteFolderPath(source, path), u"\\Kvpf Driver Data\\Forms")
            << "without the common documents folder the path begins with a backslash";
    }
    CreateFolder(CSIDL_COMMON_DOCUMENTS);
    {
        FolderTextSource source(withoutLibrary.get(), kFolderTextForms);
        EXPECT_EQ(GetFavoriteFolderPath(source, path), u"C:\\Users\\Public\\Documents");
    }
    {
        FolderTextSource source(withoutLibrary.get(), kFolderTextForms);
        // The folder exists by now, so the fault alone takes it out of the result. With no text
        // library either, nothing is left, and the path from the block before must not survive.
        machine::SetFault("SHGetFolderPathW", ERROR_ACCESS_DENIED, 1);
        EXPECT_EQ(GetFavoriteFolderPath(source, path), u"");
    }
}

// With no description in the source, the path can come only from the shell folder. The first call
// finds none and must clear the old text.
TEST_F(SpecialFoldersTest, DocumentsFolderIsTheUsersOrEmpty)
{
    machine::SetSetting("user", "Bob");
    FolderTextSource source(nullptr, kFolderTextNone);
    std::u16string path = u"old";
    EXPECT_EQ(GetDocumentsFolderPath(source, path), u"");
    CreateFolder(CSIDL_PERSONAL);
    EXPECT_EQ(GetDocumentsFolderPath(source, path), u"C:\\Users\\Bob\\Documents");
}

TEST_F(SpecialFoldersTest, CountryTableGivesRegionalPaperDefaults)
{
    struct Case {
        const char* country;
        const char* paper;  // null: not in the table
        const char* switchOption;
    };
    // Codes are matched whole: 1 and 2 give Inch while 3 has no row, and 81 and 981 give different
    // papers.
    const Case cases[] = {
        {"81", "Mm", "Taiwan"},     {"86", "Kai", "GCO"},         {"852", "Kai", "GCO"},
        {"1", "Inch", "Taiwan"},    {"2", "Inch", "Taiwan"},      {"49", "Legal13", "Taiwan"},
        {"593", "Legal", "Taiwan"}, {"886", "Kai", "Taiwan"},     {"981", "Legal13", "Taiwan"},
        {"3", nullptr, nullptr},    {"999", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        machine::SetSetting("country", c.country);
        const CountrySettings* row = FindCountrySettings();
        if (!c.paper) {
            EXPECT_EQ(row, nullptr) << c.country;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.country;
        EXPECT_EQ(row->countryCode, std::stoi(c.country));
        EXPECT_STREQ(row->regionalPaperOption, c.paper) << c.country;
        EXPECT_STREQ(row->switchOption, c.switchOption) << c.country;
    }
}

// Country 81 has a row in the table test, so null here comes from the failed locale query and not
// from an unknown code.
TEST_F(SpecialFoldersTest, UnreadableCountryGivesNoRow)
{
    machine::SetSetting("country", "81");
    machine::SetFault("GetLocaleInfoW", ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FindCountrySettings(), nullptr);
}

}  // namespace
}  // namespace Kvpf
