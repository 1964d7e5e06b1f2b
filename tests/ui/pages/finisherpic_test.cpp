// The finisher pictures of the Paper/Output tab: which bitmap the finishing
// settings pick for picture A (fold, Z-fold half sheet, booklet, staple,
// collation) and picture B (punch edges), and that a model lacking one of
// the finishing features still shows the others.
#include "pages/finisherpic.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/fixtures/controls_fixture.h"

namespace {

using Settings = std::map<std::string, std::string>;

class FinisherPictureTest : public controlstest::ControlsTest {
protected:
    // A finisher with nothing chosen; each case changes what it names and
    // "-" removes a feature from the model.
    void Apply(const Settings& changes)
    {
        model_.options = {{"FoldingType", "Off"},       {"ZFoldHalfSheet", "Off"},
                          {"BookletFinishing", "Off"},  {"StapleInMenu", "Off"},
                          {"PunchHoleInMenu", "None"},  {"Collate", "On"},
                          {"1Staple", "P_TL_L_TL"},     {"2Staple", "P_L_L_T"},
                          {"EnableMixSizePrint", "False"}, {"HolePunchingSettings", "2_Holes"},
                          {"ZFoldHalfSheetOrientation", "LeftBind"}, {"pfsst_FeatureSet", "KV"},
                          {"CoilPunch", "False"}};
        for (const auto& [feature, value] : changes) {
            if (value == "-")
                model_.options.erase(feature);
            else
                model_.options[feature] = value;
        }
    }

    static std::string Describe(const Settings& changes)
    {
        std::string text;
        for (const auto& [feature, value] : changes) text += feature + "=" + value + " ";
        return text;
    }
};

TEST_F(FinisherPictureTest, PicturesFollowTheFinishingSettings)
{
    const struct {
        Settings settings;
        unsigned a;
        unsigned b;
    } cases[] = {
        // Collation alone.
        {{}, 10022, 0},
        {{{"Collate", "Off"}}, 10023, 0},
        // The fold wins over the staple.
        {{{"FoldingType", "ZTriFoldSingleOutside"}, {"StapleInMenu", "Staple1"}}, 55685, 0},
        {{{"FoldingType", "BiFoldMutiple"}}, 55680, 0},
        {{{"FoldingType", "Unlisted"}}, 0, 0},
        // Z-fold half sheet: mixed sizes pick by side only.
        {{{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"},
          {"ZFoldHalfSheetOrientation", "RightBind"}, {"1Staple", "P_BR_L_BL"}},
         55241, 0},
        {{{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}, 55243, 0},
        {{{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}}, 55239, 0},
        {{{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "Top"}, {"PunchHoleInMenu", "Punch"}}, 0, 0},
        {{{"ZFoldHalfSheet", "On"}, {"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "2_4_Holes"}}, 0, 55250},
        // The booklet's fold comes before the staple.
        {{{"BookletFinishing", "FoldAndStaple"}, {"StapleInMenu", "Staple2"}}, 55681, 0},
        // Staples: four staples read their edge from "2Staple".
        {{{"StapleInMenu", "Staple4"}, {"2Staple", "P_B_L_L"}}, 58004, 0},
        {{{"StapleInMenu", "Staple2"}, {"2Staple", "P_B_L_L"}}, 55153, 0},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}}, 55123, 0},
        // Punching: picture A shows nothing, B the edge.
        {{{"PunchHoleInMenu", "CoilPunch"}}, 0, 55189},
        {{{"PunchHoleInMenu", "CoilPunchTab"}, {"HolePunchingSettings", "2_4_Holes"}, {"pfsst_FeatureSet", "MQ"}},
         0, 55189},
        // Only the "MQ" feature set punches the coil edge; the others show the holes.
        {{{"PunchHoleInMenu", "CoilPunchTab"}, {"HolePunchingSettings", "2_4_Holes"}, {"pfsst_FeatureSet", "WJ"}},
         0, 55193},
        {{{"PunchHoleInMenu", "CoilPunchTab"}, {"HolePunchingSettings", "2_4_Holes"}}, 0, 55193},
        {{{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "None"}, {"pfsst_FeatureSet", "MQ"},
          {"CoilPunch", "True"}, {"2Staple", "P_R_L_B"}},
         0, 55192},
        {{{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "None"}, {"pfsst_FeatureSet", "WJ"},
          {"CoilPunch", "True"}, {"2Staple", "P_R_L_B"}},
         0, 0},
        {{{"PunchHoleInMenu", "Punch"}, {"HolePunchingSettings", "None"}}, 0, 0},
    };
    for (const auto& c : cases) {
        Apply(c.settings);
        EXPECT_EQ(Kvpf::FinisherPictureA(&dataMgr_), c.a) << Describe(c.settings);
        EXPECT_EQ(Kvpf::FinisherPictureB(&dataMgr_), c.b) << Describe(c.settings);
    }
}

TEST_F(FinisherPictureTest, AMissingFinishingFeatureCountsAsOff)
{
    const struct {
        Settings settings;
        unsigned a;
    } cases[] = {
        {{{"FoldingType", "-"}, {"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}}, 55152},
        {{{"FoldingType", "-"}, {"BookletFinishing", "-"}}, 10022},
        {{{"FoldingType", "-"}, {"BookletFinishing", "Fold"}}, 55680},
        {{{"StapleInMenu", "-"}}, 10022},
        {{{"StapleInMenu", "-"}, {"ZFoldHalfSheet", "On"}}, 55252},
    };
    for (const auto& c : cases) {
        Apply(c.settings);
        EXPECT_EQ(Kvpf::FinisherPictureA(&dataMgr_), c.a) << Describe(c.settings);
    }
}

TEST_F(FinisherPictureTest, TheControlsShowThePictureOfTheCurrentSettings)
{
    Apply({{"StapleInMenu", "Staple1"}, {"1Staple", "P_BL_L_TL"}});
    Kvpf::CBitmapCtrl_FinisherSummaryA a(nullptr, &dataMgr_, nullptr, "BMP_T003_SelectFinishingA", 0);
    Kvpf::CBitmapCtrl_FinisherSummaryB b(nullptr, &dataMgr_, nullptr, "BMP_T003_SelectFinishingB", 0);
    EXPECT_EQ(a.GetPictureID(), 55120);
    EXPECT_EQ(b.GetPictureID(), 0);
    model_.options["StapleInMenu"] = "Off";
    model_.options["PunchHoleInMenu"] = "Punch";
    model_.options["2Staple"] = "P_T_L_R";
    EXPECT_EQ(a.GetPictureID(), 0);
    EXPECT_EQ(b.GetPictureID(), 55190);
}

// The Finishing tab's pictures: the staple picture by the position of the
// staples chosen, the punch picture by the holes and the binding edge, the
// fold picture by the fold (the Z-fold of half the sheet without one); 0
// where the settings ask for none of these.
TEST_F(FinisherPictureTest, TheFinishingTabsPicturesFollowThePositionAndTheFold)
{
    const struct {
        Settings settings;
        unsigned staple, punch, fold;
    } cases[] = {
        {{}, 0, 0, 0},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}}, 5414, 0, 0},
        {{{"StapleInMenu", "Staple2"}, {"2Staple", "P_R_L_B"}, {"1Staple", "P_BL_L_TL"}}, 5424, 0, 0},
        {{{"StapleInMenu", "Staple4"}}, 0, 0, 0},
        {{{"PunchHoleInMenu", "2Hole"}}, 0, 5431, 0},
        {{{"PunchHoleInMenu", "4Hole"}, {"2Staple", "P_B_L_L"}}, 0, 5453, 0},
        {{{"PunchHoleInMenu", "3Hole"}, {"2Staple", "P_T_L_R"}}, 0, 5442, 0},
        {{{"PunchHoleInMenu", "4Hole"}, {"2Staple", "Unlisted"}}, 0, 0, 0},
        {{{"FoldingType", "CTriFoldSingleOutside"}, {"ZFoldHalfSheet", "On"}}, 0, 0, 5466},
        {{{"ZFoldHalfSheet", "On"}}, 0, 0, 5469},
        {{{"FoldingType", "-"}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Apply(c.settings);
        EXPECT_EQ(Kvpf::FinishingTabStaplePicture(&dataMgr_), c.staple) << Describe(c.settings);
        EXPECT_EQ(Kvpf::FinishingTabPunchPicture(&dataMgr_), c.punch) << Describe(c.settings);
        EXPECT_EQ(Kvpf::FinishingTabFoldPicture(&dataMgr_), c.fold) << Describe(c.settings);
    }
}

}  // namespace
