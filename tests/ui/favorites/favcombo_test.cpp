// The favorites on the tabs, over the sample printer's store: the changed
// flag, applying a chosen favorite, the name cut to the byte limit, and the
// load-settings button dimmed while the printer has no favorite.
#include "favorites/favcombo.h"

#include <gtest/gtest.h>

#include "cstrecords.h"
#include "pages/loadsettingbutton.h"
#include "ui/favorites/favorites_fixture.h"

namespace favtest {
namespace {

using Kvpf::CUICmd_Favorite;

class FavoriteSelectionTest : public FavoritesTest {
protected:
    void SetUp() override
    {
        FavoritesTest::SetUp();
        // The manager's own constraint handler, as a sheet has it.
        ASSERT_TRUE(manager_->EnsureCstHandler());
        data_.SetCstHandler(manager_->GetCstHandler());
    }
    // A user favorite that records every current value, as the save dialog
    // writes it.
    void SaveCurrentAs(const std::u16string& name)
    {
        CUICmd_Favorite store(&data_);
        AddUserFavorite(store, name, u"c");
        for (const std::string& feature : store.GetFavoriteFeatureList()) {
            std::u16string value;
            if (data_.GetOptionW(feature, value) == S_OK) store.SetFavoriteValue(name, feature, value);
        }
    }
    std::string Current(const char* feature)
    {
        std::string value;
        EXPECT_EQ(data_.GetOptionA(feature, value), S_OK) << feature;
        return value;
    }
};

TEST_F(FavoriteSelectionTest, TheChangedFlagFollowsTheComparedSettingsOnly)
{
    ASSERT_EQ(data_.SetOptionA("TonerSave", "On"), S_OK);
    SaveCurrentAs(u"Mine");
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", u"Mine"), S_OK);
    const struct {
        const char* feature;
        const char* value;
        const char* changed;
    } cases[] = {
        {"TonerSave", "On", "False"},
        // "Resolution" is never compared.
        {"Resolution", "600dpi", "False"},
        {"TonerSave", "Off", "True"},
    };
    for (const auto& c : cases) {
        data_.SetOptionA(c.feature, c.value);
        Kvpf::UpdateFavoriteChangedFlag(&data_);
        EXPECT_EQ(Current("IsFavoriteChanged"), c.changed) << c.feature << "=" << c.value;
    }
}

TEST_F(FavoriteSelectionTest, ApplyingAStoredFavoriteSetsItsValuesAndAnUnknownNameNothing)
{
    ASSERT_EQ(data_.SetOptionA("TonerSave", "On"), S_OK);
    SaveCurrentAs(u"Mine");
    ASSERT_EQ(data_.SetOptionA("TonerSave", "Off"), S_OK);

    Kvpf::ApplyFavoriteSelection(&data_, nullptr, "SelectFavoriteName", u"Nobody");
    EXPECT_EQ(Current("TonerSave"), "Off");
    Kvpf::ApplyFavoriteSelection(&data_, nullptr, "SelectFavoriteName", u"Mine");
    EXPECT_EQ(Current("TonerSave"), "On");
}

TEST_F(FavoriteSelectionTest, TheMarkedNameIsCutToTheByteLimit)
{
    // "FavoriteCurrentSelName" keeps 63 bytes.
    const struct {
        std::u16string text;
        std::size_t kept;
    } cases[] = {{std::u16string(70, u'x'), 63}, {std::u16string(63, u'x'), 63}, {u"short", 5}};
    for (const auto& c : cases) {
        std::u16string text = c.text;
        Kvpf::TruncateToMaxLength(&data_, text);
        EXPECT_EQ(text.size(), c.kept);
    }
}

TEST_F(FavoriteSelectionTest, OnlyTheFourPseudoSettingsAreNoFavoriteTargets)
{
    for (const char* feature : {"DocProp", "PrintPositionBitmap", "PJLOutputBin", "OpenAdvancedPaperSelection"})
        EXPECT_FALSE(Kvpf::IsFavoriteTargetSetting(std::string(feature))) << feature;
    for (const char* feature : {"TonerSave", "Duplex", "docprop"})
        EXPECT_TRUE(Kvpf::IsFavoriteTargetSetting(std::string(feature))) << feature;
}

TEST_F(FavoriteSelectionTest, TheLoadButtonIsDimmedWhileThePrinterHasNoFavorite)
{
    ASSERT_NE(data_.GetPrinterHandle(), nullptr);
    Kvpf::CCstHandler_OpenLoadSetting handler(data_.GetCstHandler(), &data_);
    const std::int32_t wrapped = data_.GetCstHandler()->GetFeatureConstraint("LoadSetting");
    EXPECT_EQ(handler.GetFeatureConstraint("LoadSetting"), Kvpf::kCstActionDimOut);
    // The first store command makes the presets: favorites to load.
    CUICmd_Favorite store(&data_);
    EXPECT_EQ(handler.GetFeatureConstraint("LoadSetting"), wrapped);
}

}  // namespace
}  // namespace favtest
