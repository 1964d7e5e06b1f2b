// Shared data folder, documents folder and regional paper defaults.
#include "datafolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "machine/machine.h"
#include "support/description_compile.h"
#include "support/machine_fixture.h"
#include "win/shell.h"

namespace Kvpf {
namespace {

// The default text library is given by option name: Default leads to the RESDLL option of that
// name and so to res.dll.
constexpr const char* kFoldersDescription = R"(*DefaultStringDLL: Default
*Feature: RESDLL
{
    *Option: Default { *Name: "res.dll" }
}
)";

// The phone book text is absent on purpose, for the case in which a subfolder text cannot be
// found.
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
        // The removal has to follow the base set-up, or folders made there would still exist when
        // the test starts.
        MachineTest::SetUp();
        std::filesystem::remove_all(Root() + "/drive_c/Users");
        std::filesystem::remove_all(Root() + "/drive_c/ProgramData");
    }
    // A description in its own folder (resource libraries are kept per path
    // for the process), with or without its text library.
    std::unique_ptr<CDeviceDescription_PlugIn_bin> Description(const std::u16string& folder, bool withLibrary)
    {
        const std::u16string path = folder + u"model.dxd";
        // The texts go beside model.dxd under the base name of the res.dll that the description
        // names. Without this step the description is still valid but its texts cannot be found.
        if (withLibrary) WriteResourceLibrary(Host(folder + u"res.rc"), kFolderTexts);
        auto description = testsupport::CompileDescription(path, kFoldersDescription);
        // The description names its library without a folder, so it has to be told which folder it
        // belongs to.
        description->SetDirectoryFromPath(path);
        return description;
    }
    static void CreateFolder(int csidl)
    {
        // Only the side effect matters: CSIDL_FLAG_CREATE makes the folder if it does not exist,
        // and the returned path is dropped.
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
        // The old content shows that the path is replaced and not appended to. The next check
        // compares addresses, because the function must return the very string it was given.
        std::u16string path = u"old";
        EXPECT_EQ(&GetFavoriteFolderPath(source, path), &path);
        EXPECT_EQ(path, c.path) << c.textId;
    }
}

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
    // The block above needs this folder to be missing, so it cannot move below this line.
    CreateFolder(CSIDL_COMMON_DOCUMENTS);
    {
        FolderTextSource source(withoutLibrary.get(), kFolderTextForms);
        // Without texts nothing is appended, not even a trailing backslash.
        EXPECT_EQ(GetFavoriteFolderPath(source, path), u"C:\\Users\\Public\\Documents");
    }
    {
        FolderTextSource source(withoutLibrary.get(), kFolderTextForms);
        // The folder exists by now, so the empty result comes from the failing call. The path
        // still holds the previous block's folder, which must be cleared.
        machine::SetFault("SHGetFolderPathW", ERROR_ACCESS_DENIED, 1);
        EXPECT_EQ(GetFavoriteFolderPath(source, path), u"");
    }
}

TEST_F(SpecialFoldersTest, DocumentsFolderIsTheUsersOrEmpty)
{
    machine::SetSetting("user", "Bob");
    // No description is needed here, because the documents folder takes no resource texts.
    FolderTextSource source(nullptr, kFolderTextNone);
    std::u16string path = u"old";
    EXPECT_EQ(GetDocumentsFolderPath(source, path), u"");
    // Until this call the user has no documents folder, and the result must be empty instead of a
    // path that does not exist.
    CreateFolder(CSIDL_PERSONAL);
    EXPECT_EQ(GetDocumentsFolderPath(source, path), u"C:\\Users\\Bob\\Documents");
}

TEST_F(SpecialFoldersTest, CountryTableGivesRegionalPaperDefaults)
{
    // Every row of the table, grouped by its two texts.
    struct Group {
        const char* paper;
        const char* switchOption;
        std::vector<int> countries;
    };
    // The second text is GCO for codes 86 and 852 only. Paper alone does not decide it, since Kai
    // occurs with both texts.
    const Group groups[] = {
        {"Inch", "Taiwan", {1, 2}},
        {"Legal13", "Taiwan", {7,   20,  27,  30,  31,  32,  33,  34,  36,  39,  40,  41,  43,  44,  45,  46,
                               47,  48,  49,  61,  64,  90,  91,  92,  212, 213, 216, 254, 263, 351, 353, 358,
                               359, 420, 421, 961, 962, 963, 965, 966, 967, 968, 971, 972, 973, 974, 981}},
        {"Legal", "Taiwan", {51, 52, 54, 55, 56, 57, 58, 593}},
        {"Kai", "Taiwan", {60, 62, 63, 65, 66, 82, 84, 886}},
        {"Mm", "Taiwan", {81}},
        {"Kai", "GCO", {86, 852}},
    };
    std::set<int> inTable;
    for (const Group& g : groups) {
        for (int country : g.countries) {
            inTable.insert(country);
            machine::SetSetting("country", std::to_string(country));
            const CountrySettings* row = FindCountrySettings();
            // A fatal check, because the lines below read through the pointer.
            ASSERT_NE(row, nullptr) << country;
            EXPECT_EQ(row->countryCode, country);
            EXPECT_STREQ(row->regionalPaperOption, g.paper) << country;
            EXPECT_STREQ(row->switchOption, g.switchOption) << country;
        }
    }
    // The set drops duplicates, so a code entered in two groups would lower the count. 68 is also
    // the number of codes listed above.
    ASSERT_EQ(inTable.size(), 68u);
    // Country codes start at 1: the machine takes no 0.
    for (int country = 1; country <= 1000; ++country) {
        // The other 932 codes up to 1000 must find no row, which catches a row added to the table
        // but not to the groups.
        if (inTable.count(country)) continue;
        // If the machine refused a code, the previous one would stay set and the lookup would say
        // nothing about this one.
        ASSERT_TRUE(machine::SetSetting("country", std::to_string(country))) << country;
        EXPECT_EQ(FindCountrySettings(), nullptr) << country;
    }
}

TEST_F(SpecialFoldersTest, UnreadableCountryGivesNoRow)
{
    // 81 has a row in the table, so the null result can only come from the failing locale call.
    machine::SetSetting("country", "81");
    machine::SetFault("GetLocaleInfoW", ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FindCountrySettings(), nullptr);
}

}  // namespace
}  // namespace Kvpf
