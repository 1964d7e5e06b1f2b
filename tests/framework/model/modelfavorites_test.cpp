// A favorite's share of the public and the core driver's models: saved under
// the printer's per-user key and restored into another devmode.
#include "modelfavorites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "devicemodelcore.h"
#include "devicemodelpublic.h"
#include "machine/printcore.h"
#include "spooler/printerid.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

// The key the tests read back: "Software\", then the "*RegSubKey:" of the description SetUp
// installs, then the identifier "p1" it writes for the printer. Changing one of these in SetUp
// means changing it here too.
constexpr const char16_t* kPrinterKey = u"Software\\Example\\PrintDriver\\p1";

// Duplex, Stapling and OptionalTray stand for the three kinds of feature the core model must tell
// apart. The options the core test picks differ from the defaults here, so leaving Duplex and
// OptionalTray out cannot be explained by their being unchanged.
constexpr const char* kFavoritesDataFile = R"(*PPD-Adobe: "4.3"
*OpenUI *Duplex/2-Sided Printing: PickOne
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexTumble/Short Edge: ""
*CloseUI: *Duplex
*OpenUI *Stapling/Staple: PickOne
*DefaultStapling: Off
*Stapling Off/Off: ""
*Stapling One/One Staple: ""
*CloseUI: *Stapling
*OpenGroup: InstallableOptions
*OpenUI *OptionalTray/Tray 2: Boolean
*DefaultOptionalTray: False
*OptionalTray True/Installed: ""
*OptionalTray False/Not Installed: ""
*CloseUI: *OptionalTray
*CloseGroup: InstallableOptions
)";

// "Office-1" (identifier "p1") keeps its per-user data below
// Software\Example\PrintDriver.
class FavoriteModelTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        static int serial = 0;
        // The counter gives successive set-ups different file names, favoritesa.dxd,
        // favoritesb.dxd and so on; the names repeat after 26.
        const std::u16string file = u"favorites" + std::u16string(1, static_cast<char16_t>(u'a' + serial++ % 26)) +
                                    u".dxd";
        testsupport::InstallDriver(u"Example PS",
                                   {{file, "*RegSubKey: \"Example\\PrintDriver\"\n*Feature: A\n{\n*Option: X\n}\n"}});
        printer_ = testsupport::AddPrinter(u"Office-1", u"Example PS");
        ASSERT_TRUE(WritePrinterId(printer_.get(), u"p1"));
    }

    // The enumeration's own result is not checked, so what fails a test is a missing or wrong
    // value in the map. Values come back as text, which is why a copy count of 3 is compared with
    // "3".
    std::map<std::u16string, std::u16string> Stored(const std::u16string& subKey)
    {
        std::map<std::u16string, std::u16string> values;
        CCurrentUserRegAccess(std::u16string(kPrinterKey) + u"\\" + subKey).EnumValues(values);
        return values;
    }

    win::ScopedPrinter printer_;
};

// dmFields stays zero as well, so the test below shows that saving goes by a field's value:
// dmCopies is kept although DM_COPIES is not marked.
DEVMODEW EmptyFavoritesDevmode()
{
    DEVMODEW devmode;
    std::memset(&devmode, 0, sizeof devmode);
    devmode.dmSize = sizeof(DEVMODEW);
    return devmode;
}

TEST_F(FavoriteModelTest, PublicFieldsAreSavedByKeywordAndRestoredIntoAnotherDevmode)
{
    DEVMODEW saved = EmptyFavoritesDevmode();
    saved.dmCopies = 3;
    saved.dmOrientation = DMORIENT_LANDSCAPE;
    saved.dmColor = 0;  // answers nothing, so it is not kept
    CDeviceModel_public model(&saved, false);
    model.SaveFavorite(printer_.get(), u"Ab");

    // The favorite's name becomes a key name of four hexadecimal digits per character: "A" is 0041
    // and "b" is 0062.
    const auto values = Stored(u"Favorite\\00410062");
    EXPECT_EQ(values.at(u"Copies"), u"3");
    EXPECT_EQ(values.at(u"Orientation"), u"Landscape");
    EXPECT_EQ(values.count(u"ColorMode"), 0u);

    DEVMODEW restored = EmptyFavoritesDevmode();
    // The same model is pointed at a zeroed devmode, so the 3 copies and the landscape can come
    // from nowhere but the stored favorite.
    model.SetPublicDevmode(&restored);
    model.LoadFavorite(printer_.get(), u"Ab");
    EXPECT_EQ(restored.dmCopies, 3);
    EXPECT_EQ(restored.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(restored.dmColor, 0);
}

TEST_F(FavoriteModelTest, CoreFavoriteKeepsOnlyTheUsersOwnCoreFeatures)
{
    // The file has to exist before the core is created from its path.
    WriteHostFile(Host(u"C:\\drv\\fav.ppd"), kFavoritesDataFile);
    win::ScopedInterface<IPrintCoreHelperPS> core(machine::CreatePostScriptCore(u"C:\\drv\\fav.ppd"));
    ASSERT_TRUE(core);
    CDeviceModel_Ppd model(core.get());
    const PRINT_FEATURE_OPTION pairs[] = {{"Stapling", "One"}, {"Duplex", "DuplexTumble"}, {"OptionalTray", "True"}};
    for (const auto& pair : pairs) ASSERT_EQ(model.SetOptionPair(&pair, nullptr), S_OK);
    model.SaveFavorite(printer_.get(), u"Fav");

    const auto values = Stored(u"Favorite\\004600610076");
    EXPECT_EQ(values.at(u"Stapling"), u"One");
    EXPECT_EQ(values.count(u"Duplex"), 0u);        // a public devmode field
    EXPECT_EQ(values.count(u"OptionalTray"), 0u);  // an installable option

    // Back to "Off" first; otherwise the "One" read at the end could be the option set before
    // saving.
    const PRINT_FEATURE_OPTION reset{"Stapling", "Off"};
    ASSERT_EQ(model.SetOptionPair(&reset, nullptr), S_OK);
    model.LoadFavorite(printer_.get(), u"Fav");
    const char* option = nullptr;
    ASSERT_EQ(model.GetOption("Stapling", &option), S_OK);
    EXPECT_STREQ(option, "One");
}

TEST_F(FavoriteModelTest, NoPrinterOrNoNameWritesNothing)
{
    DEVMODEW devmode = EmptyFavoritesDevmode();
    devmode.dmCopies = 2;
    CDeviceModel_public model(&devmode, false);
    model.SaveFavorite(nullptr, u"Ab");
    model.SaveFavorite(printer_.get(), u"");
    // The parent key is checked, so neither call may leave even an empty favorite behind.
    EXPECT_FALSE(CCurrentUserRegAccess(std::u16string(kPrinterKey) + u"\\Favorite").KeyExists());

    // A name that was never saved must not reset the devmode; a count other than zero makes a
    // reset visible.
    devmode.dmCopies = 7;
    model.LoadFavorite(printer_.get(), u"Missing");
    EXPECT_EQ(devmode.dmCopies, 7);
}

}  // namespace
}  // namespace Kvpf
