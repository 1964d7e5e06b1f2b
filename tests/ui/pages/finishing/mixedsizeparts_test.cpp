// The mixed-size preview of the "PLW" interface: sampled settings to the
// exact part list (fixed tables, keyed parts of a Z-folded job and their
// fallbacks, the orientation picture without mixed sizes), the state the
// parts come from, the id ranges of the page tables, and a refresh that
// keeps its state until a setting the picture shows changes.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pages/finishing/finishingbitmap.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

// The paper groups of the description: the small and big size of each pair.
class MixPlwDataMgr : public ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;
    bool EvaluateMacro(const std::string& macro, const std::string&, std::list<std::string>& options) override
    {
        if (macro == "@CM_PaperSize_Small")
            options = {"A4", "B5", "Letter", "16KAI", "16KAI_GCO"};
        else if (macro == "@CM_PaperSize_Big")
            options = {"A3", "B4", "Tabloid", "8KAI", "8KAI_GCO"};
        else
            return false;
        return true;
    }
};

struct MixPart {
    int id;
    int x;
    int y;
    bool operator==(const MixPart&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MixPart& p) { return out << p.id << "@" << p.x << "," << p.y; }

// Mixed sizes on, A4 portrait, nothing else.
const std::map<std::string, std::string> kMixPlainSettings = {
    {"PDLKind", "PLW"},          {"EnableMixSizePrint", "True"},     {"PaperSize", "A4"},
    {"Orientation", "Portrait"}, {"MixPageOrientation", "Portrait"}, {"ImageRotation", "Off"},
    {"StapleInMenu", "Off"},     {"PunchHoleInMenu", "None"},        {"ZFoldHalfSheet", "Off"},
    {"ZFoldHalfSheetOrientation", "LeftBind"},
};

class MixBitmapPlwTest : public ControlsTest {
protected:
    void Set(const std::map<std::string, std::string>& changes)
    {
        model_.options = kMixPlainSettings;
        for (const auto& [feature, option] : changes) model_.options[feature] = option;
    }
    // The part list (and the builder's result) of a fresh picture.
    std::vector<MixPart> PartsOf(const std::map<std::string, std::string>& changes, int* result = nullptr)
    {
        Set(changes);
        Kvpf::CBitmapCtrl_MixBitmap_PLW picture(nullptr, &data_, nullptr, "BMP_D010_MixBitmap", 0);
        const int built = picture.BuildPartList();
        if (result != nullptr) *result = built;
        std::vector<MixPart> parts;
        for (const auto& layer : picture.Layers()) {
            EXPECT_EQ(layer->flag, 3) << layer->id;
            parts.push_back({layer->id, layer->x, layer->y});
        }
        return parts;
    }

    MixPlwDataMgr data_{&model_};
};

TEST_F(MixBitmapPlwTest, SampledSettingsGiveTheirExactParts)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<MixPart> parts;
        int result;
    };
    const Case cases[] = {
        {"mixed sizes off: the portrait picture", {{"EnableMixSizePrint", "False"}}, {{56568, 0, 0}}, 1},
        {"mixed sizes off, landscape: the landscape picture",
         {{"EnableMixSizePrint", "False"}, {"Orientation", "Landscape"}},
         {{56569, 0, 0}},
         1},
        {"a paper of neither group has no mixed sizes", {{"PaperSize", "Legal"}}, {{56568, 0, 0}}, 1},
        // Sheet, big partner page, partner sheet, own page; no D, Z-fold
        // mark, staple or holes, so not every layer found a part.
        {"A4 portrait", {}, {{24034, 32, 31}, {24040, 80, 44}, {24036, 27, 26}, {24140, 35, 53}}, 0},
        {"A4 with landscape A3 partners rotated",
         {{"MixPageOrientation", "Landscape"}, {"ImageRotation", "Landscape"}},
         {{24034, 32, 31}, {24043, 75, 57}, {24036, 27, 26}, {24140, 35, 53}},
         0},
        {"B5 landscape: the B-size class",
         {{"PaperSize", "B5"}, {"Orientation", "Landscape"}},
         {{24035, 40, 19}, {24044, 60, 57}, {24037, 35, 14}, {24143, 38, 60}},
         0},
        {"A3 with one staple and four holes",
         {{"PaperSize", "A3"}, {"StapleInMenu", "Staple1"}, {"PunchHoleInMenu", "4Hole"}},
         {{24037, 40, 19}, {24121, 35, 14}, {24124, 68, 26}, {24043, 48, 63}, {23806, 38, 17}, {23830, 45, 21}},
         0},
        {"Tabloid landscape with two holes: small partner on the big sheet",
         {{"PaperSize", "Tabloid"}, {"Orientation", "Landscape"}, {"PunchHoleInMenu", "2Hole"}},
         {{24036, 32, 31}, {24120, 27, 26}, {24132, 64, 34}, {24050, 48, 69}, {23823, 34, 53}},
         0},
        // Z-fold without staple or punch: the keyed parts.
        {"A4 Z-folded on the left: keyed sheet, pages and partner sheet",
         {{"ZFoldHalfSheet", "On"}},
         {{26178, 63, 31}, {26162, 18, 87}, {24036, 80, 27}, {24140, 89, 53}},
         0},
        {"A4 Z-folded on the left, portrait pages rotated: the turned keys",
         {{"ZFoldHalfSheet", "On"}, {"ImageRotation", "Portrait"}},
         {{26178, 63, 31}, {26130, 18, 87}, {24036, 80, 27}, {24141, 89, 53}},
         0},
        {"A3 landscape Z-folded on the right: every keyed layer and the fold mark",
         {{"PaperSize", "A3"}, {"Orientation", "Landscape"}, {"ZFoldHalfSheet", "On"},
          {"ZFoldHalfSheetOrientation", "RightBind"}},
         {{24036, 75, 31}, {26170, 31, 85}, {26179, 68, 14}, {24148, 70, 41}, {26180, 104, 41}},
         0},
        {"A4 Z-folded on the right: keys the table lacks fall back to the fixed tables",
         {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}},
         {{24038, 32, 31}, {24056, 97, 87}, {24036, 27, 26}, {24140, 35, 53}},
         0},
        {"A4 Z-folded with one staple: fixed tables only",
         {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"}},
         {{24038, 32, 31}, {24056, 97, 87}, {24036, 27, 26}, {24140, 35, 53}, {23806, 29, 28}},
         0},
        {"A3 portrait Z-folded with two staples: the fixed fold mark is for landscape only",
         {{"PaperSize", "A3"}, {"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple2"}},
         {{24037, 40, 19}, {24064, 101, 74}, {24123, 23, 14}, {24149, 41, 51}, {23807, 51, 19}},
         0},
        {"A3 landscape Z-folded with staples and holes: every layer finds a part",
         {{"PaperSize", "A3"}, {"Orientation", "Landscape"}, {"ZFoldHalfSheet", "On"},
          {"StapleInMenu", "Staple1"}, {"PunchHoleInMenu", "3Hole"}},
         {{24036, 32, 31},
          {24068, 87, 85},
          {24122, 27, 14},
          {24148, 70, 41},
          {24156, 52, 39},
          {23806, 30, 29},
          {23827, 34, 36}},
         0},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(PartsOf(c.changes, &result), c.parts) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(MixBitmapPlwTest, TheStateFollowsTheSettingsAndUnreadableOnesTakeTheirDefaults)
{
    const struct {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<const char*> erased;
        Kvpf::finishing::MixPictureState state;
    } cases[] = {
        {"A4 portrait", {}, {}, {0, 0, 0x7FFF, 0, 0, 1, 0}},
        {"A3 landscape, Z-fold right, rotation all, four staples, three holes",
         {{"PaperSize", "A3"},
          {"Orientation", "Landscape"},
          {"ZFoldHalfSheet", "On"},
          {"ZFoldHalfSheetOrientation", "RightBind"},
          {"ImageRotation", "All"},
          {"StapleInMenu", "Staple4"},
          {"PunchHoleInMenu", "3Hole"}},
         {},
         {6, 3 + 4 + 16 + 128, 0, 8, 10, 1, 2}},
        {"16KAI_GCO with landscape partners", {{"PaperSize", "16KAI_GCO"}, {"MixPageOrientation", "Landscape"}}, {},
         {0, 4 + 96, 0x7FFF, 0, 0, 1, 0}},
        // A paper outside the classes is big and has no page index.
        {"Legal", {{"PaperSize", "Legal"}}, {}, {3, 0x7FFF, 0x7FFF, 9, 12, 0, 0}},
        // Nothing readable: A4, portrait, no rotation, no finishing, and
        // no mixed sizes.
        {"nothing readable",
         {},
         {"PaperSize", "Orientation", "MixPageOrientation", "ImageRotation", "StapleInMenu", "PunchHoleInMenu",
          "ZFoldHalfSheet", "EnableMixSizePrint"},
         {0, 0, 0x7FFF, 0, 0, 0, 0}},
        // Keywords outside the maps take the defaults too: the sheet is drawn
        // as A4, but no group holds the paper, so nothing is mixed.
        {"keywords outside the maps",
         {{"PaperSize", "Custom"},
          {"ImageRotation", "Upside"},
          {"StapleInMenu", "Saddle"},
          {"PunchHoleInMenu", "Multi"}},
         {},
         {0, 0, 0x7FFF, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Set(c.changes);
        for (const char* feature : c.erased) model_.options.erase(feature);
        Kvpf::CBitmapCtrl_MixBitmap_PLW picture(nullptr, &data_, nullptr, "BMP_D010_MixBitmap", 0);
        Kvpf::finishing::MixPictureState state;
        ASSERT_TRUE(picture.BuildPictureState(state)) << c.name;
        EXPECT_EQ(state.s0, c.state.s0) << c.name;
        EXPECT_EQ(state.s2, c.state.s2) << c.name;
        EXPECT_EQ(state.s4, c.state.s4) << c.name;
        EXPECT_EQ(state.s6, c.state.s6) << c.name;
        EXPECT_EQ(state.s8, c.state.s8) << c.name;
        EXPECT_EQ(state.mixed, c.state.mixed) << c.name;
        EXPECT_EQ(state.side, c.state.side) << c.name;
    }
    Kvpf::CBitmapCtrl_MixBitmap_PLW unbound(nullptr, nullptr, nullptr, "BMP_D010_MixBitmap", 0);
    Kvpf::finishing::MixPictureState state;
    EXPECT_FALSE(unbound.BuildPictureState(state));
    EXPECT_EQ(unbound.Refresh(), 0);
}

TEST_F(MixBitmapPlwTest, ThePageTablesStayInTheirIdRanges)
{
    using Kvpf::finishing::MixTable;
    // Index bits: rotation 0-1, f10 2, f8 3, big 4, size class 5-6, Z-fold 7.
    std::set<int> usedB;
    std::set<int> usedD;
    std::set<int> usedE;
    for (int index = 0; index < 256; ++index) {
        const bool big = (index >> 4) & 1;
        const bool z = (index >> 7) & 1;
        Kvpf::finishing::MixPartRecord b, d, e;
        ASSERT_TRUE(Kvpf::finishing::MixTableRecord(MixTable::B, index, b));
        ASSERT_TRUE(Kvpf::finishing::MixTableRecord(MixTable::D, index, d));
        ASSERT_TRUE(Kvpf::finishing::MixTableRecord(MixTable::E, index, e));
        if (!z && !big) {
            EXPECT_TRUE(b.id >= 24040 && b.id <= 24055) << index;
            EXPECT_TRUE(b.x >= 53 && b.x <= 84 && b.y >= 44 && b.y <= 70) << index;
        } else if (!z) {
            EXPECT_EQ(b.id, 0) << index;
        } else {
            EXPECT_TRUE(b.id >= 24056 && b.id <= 24119) << index;
        }
        if (big && !z) {
            EXPECT_TRUE(d.id >= 24124 && d.id <= 24139) << index;
        } else {
            EXPECT_EQ(d.id, 0) << index;
        }
        const int eFirst = !big ? 24140 : !z ? 24042 : 24148;
        const int eLast = !big ? 24147 : !z ? 24055 : 24155;
        EXPECT_TRUE(e.id >= eFirst && e.id <= eLast) << index << " " << e.id;
        for (const auto* r : {&b, &d, &e}) {
            if (r->id != 0) {
                EXPECT_EQ(r->kind, 3) << index;
            }
        }
        if (b.id != 0) usedB.insert(b.id);
        if (d.id != 0) usedD.insert(d.id);
        usedE.insert(e.id);
    }
    // Every id of B's and D's ranges is drawn by some index; E's big pages
    // without Z-fold take two pictures a size class from 24042-24055, the
    // first and the last included.
    EXPECT_EQ(usedB.size(), 16u + 64u);
    EXPECT_EQ(usedD.size(), 16u);
    EXPECT_EQ(usedE.size(), 8u + 8u + 8u);
    EXPECT_TRUE(usedE.count(24042) == 1 && usedE.count(24055) == 1);
    Kvpf::finishing::MixPartRecord none{1, 1, 1, 1};
    EXPECT_FALSE(Kvpf::finishing::MixTableRecord(MixTable::B, 0x7FFF, none));
    EXPECT_EQ(none.id, 0);
    EXPECT_FALSE(Kvpf::finishing::MixTableRecord(MixTable::G, -1, none));
}

TEST_F(MixBitmapPlwTest, ARefreshKeepsItsStateUntilAShownSettingChanges)
{
    Set({});
    Kvpf::CBitmapCtrl_MixBitmap_PLW picture(nullptr, &data_, nullptr, "BMP_D010_MixBitmap", 0);
    EXPECT_EQ(picture.PictureState(), nullptr);
    ASSERT_EQ(picture.Refresh(), 1);
    ASSERT_NE(picture.PictureState(), nullptr);
    EXPECT_EQ(picture.PictureState()->s2, 0);
    // A setting the picture does not show leaves the state alone; one it
    // shows replaces it, and the parts follow the kept state.
    model_.options["Collate"] = "On";
    ASSERT_EQ(picture.Refresh(), 1);
    EXPECT_EQ(picture.PictureState()->s2, 0);
    model_.options["PaperSize"] = "B5";
    ASSERT_EQ(picture.Refresh(), 1);
    EXPECT_EQ(picture.PictureState()->s2, 32);
    picture.BuildPartList();
    ASSERT_FALSE(picture.Layers().empty());
    EXPECT_EQ(picture.Layers()[1]->id, 24044);
    // The private query lists the same parts.
    std::u16string text = picture.DescribeParts();
    EXPECT_EQ(text, u"parts: 24034@32,31 24044@82,44 24036@27,26 24142@38,53");
}

}  // namespace
}  // namespace controlstest
