/*
 * Checks where staples and punch holes are placed on the sheet and which PJL lines say so. The
 * defaults describe a portrait A4 page with one staple and two holes; a case changes options or
 * makes them unreadable, and the fixture compares the joined output of the listed generators.
 * Normally the position comes from the corner or edge option together with the orientation of the
 * sheet. With mixed page sizes, holes and groups of two or four staples go by page size and
 * orientation instead. At the end, single steps of the staple generator are overridden.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pjlattr_fixture.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

class StaplePunchTest : public PjlAttrFixture {
protected:
    void SetUp() override
    {
        // The base prepares its state first; run afterwards, it could replace the options set
        // here.
        PjlAttrFixture::SetUp();
        // A name such as P_TL_L_TL holds two positions, for a portrait page after P and for a
        // landscape page after L. 1Staple names a corner; 2Staple names an edge, which also serves
        // four staples and the punch holes.
        defaults = {{"FoldingType", "Off"},   {"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "False"},
                    {"1Staple", "P_TL_L_TL"}, {"2Staple", "P_L_L_T"},      {"Orientation", "Portrait"},
                    {"MultipleUp", "None"},   {"MixPageSize_RM", "A4"},    {"PunchHoleInMenu", "2Hole"}};
        settings.options = defaults;
    }
};

TEST_F(StaplePunchTest, LinesByJobTypeLanguageAndOutputMode)
{
    // The defaults traced: P_TL gives TOPLEFT, the portrait half of P_L_L_T gives LEFT, and 2Hole
    // gives TWO.
    const std::string printed = PclSet("STAPLE=TOPLEFT") + PclSet("PUNCH=LEFT") + PclAttr("PNHN=TWO");
    // The lines follow the order of this list. Bare output keeps PNHN alone, since the other two
    // are PJL SET lines.
    ExpectLinesByJob({Make<PjlAttrWriteStaple>, Make<PjlAttrWritePunchPosition>, Make<PjlAttrWritePunchHoleCount>},
                     {
                         {"NormalPrint", kPdlPostScript, kJclFullHeader, ""},
                         {"NormalPrint", kPdlPclXl, kJclFullHeader, printed},
                         {"SecurePrint", kPdlPlw, kJclFullHeader, printed},
                         {"Fax", kPdlPclXl, kJclFullHeader, ""},
                         {"Form", kPdlPlw, kJclFullHeader, ""},
                         {"NormalPrint", kPdlPclXl, kJclBareAttributes, "@PNHN=TWO\n"},
                     });
}

TEST_F(StaplePunchTest, StaplePositionsOnTheSheet)
{
    const auto staple = [](const char* value) { return PclSet(std::string("STAPLE=") + value); };
    const auto withMixed = [](std::map<std::string, std::string> changes) {
        return With(std::move(changes), "EnableMixSizePrint", "True");
    };
    // A landscape page lies turned on the sheet: its top left (L_TL) is written as BOTTOMLEFT, its
    // top right (L_TR) as TOPLEFT. 2Up and 32Up swap portrait and landscape beforehand, 4Up does
    // not. For two or four staples on mixed sizes, a large size gives LEFT, otherwise portrait
    // gives TOP and landscape BOTTOM. A single staple on mixed sizes ignores MultipleUp and needs
    // a readable orientation, which without mixed sizes would count as portrait.
    ExpectLinesBySettings(
        {Make<PjlAttrWriteStaple>}, kPdlPclXl,
        {
            {"a saddle fold staples the saddle", {{"FoldingType", "BiFoldAndStapleMultiple"}, {"StapleInMenu", "Off"}},
             {}, staple("SADDLE")},
            {"no staples", {{"StapleInMenu", "Off"}}, {}, staple("NONE")},
            {"unknown staple option", {{"StapleInMenu", "Staple3"}}, {}, ""},
            {"unreadable staple option", {}, {"StapleInMenu"}, ""},
            {"top left of a portrait page", {}, {}, staple("TOPLEFT")},
            {"top left of a landscape page", {{"Orientation", "Landscape"}}, {}, staple("BOTTOMLEFT")},
            {"two-up turns a landscape page back", {{"Orientation", "Landscape"}, {"MultipleUp", "2Up"}}, {},
             staple("TOPLEFT")},
            {"thirty-two-up turns a portrait page", {{"MultipleUp", "32Up"}}, {}, staple("BOTTOMLEFT")},
            {"four-up does not turn", {{"Orientation", "Landscape"}, {"MultipleUp", "4Up"}}, {}, staple("BOTTOMLEFT")},
            {"unreadable orientation counts as portrait", {}, {"Orientation"}, staple("TOPLEFT")},
            {"one corner in either orientation", {{"1Staple", "P_TL_L_TR"}, {"Orientation", "Landscape"}}, {},
             staple("TOPLEFT")},
            {"bottom right corner", {{"1Staple", "P_BR_L_BL"}}, {}, staple("BOTTOMRIGHT")},
            {"unknown corner", {{"1Staple", "P_X"}}, {}, ""},
            {"two staples on the top edge", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}}, {},
             staple("TOPDUAL")},
            {"four staples on the right edge", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}, {},
             staple("RIGHTQUAD")},
            {"four staples with the edge unreadable", {{"StapleInMenu", "Staple4"}}, {"2Staple"}, ""},
            {"mixed: a large size is stapled on the left",
             withMixed({{"StapleInMenu", "Staple2"}, {"MixPageSize_RM", "Tabloid"}}), {}, staple("LEFTDUAL")},
            {"mixed: a landscape page at the bottom",
             withMixed({{"StapleInMenu", "Staple2"}, {"Orientation", "Landscape"}}), {}, staple("BOTTOMDUAL")},
            {"mixed: an unreadable size goes by orientation", withMixed({{"StapleInMenu", "Staple4"}}),
             {"MixPageSize_RM"}, staple("TOPQUAD")},
            {"mixed: four staples on a large size",
             withMixed({{"StapleInMenu", "Staple4"}, {"MixPageSize_RM", "8KAI_GCO"}}), {}, staple("LEFTQUAD")},
            {"mixed: one staple ignores the layout", withMixed({{"Orientation", "Landscape"}, {"MultipleUp", "2Up"}}),
             {}, staple("BOTTOMLEFT")},
            {"mixed: one staple without orientation", withMixed({}), {"Orientation"}, ""},
        });
}

TEST_F(StaplePunchTest, PunchPositionAndHoleCount)
{
    // For cases that expect both lines; where one is missing, the case spells out the other by
    // itself.
    const auto punch = [](const char* value, const char* holes) {
        return PclSet(std::string("PUNCH=") + value) + PclAttr(std::string("PNHN=") + holes);
    };
    // The two generators decide separately: 4Hole with an unreadable edge still gives its count,
    // and 5Hole gives a position without one. Mixed sizes override the edge, so P_R_L_B on a
    // portrait A4 page gives TOP, not RIGHT. If the size cannot be read, the edge counts again,
    // whereas two or four staples then go by orientation.
    ExpectLinesBySettings(
        {Make<PjlAttrWritePunchPosition>, Make<PjlAttrWritePunchHoleCount>}, kPdlPlw,
        {
            {"no holes", {{"PunchHoleInMenu", "None"}}, {}, PclSet("PUNCH=NONE")},
            {"holes on the edge of two staples", {{"PunchHoleInMenu", "3Hole"}, {"2Staple", "P_B_L_L"}}, {},
             punch("BOTTOM", "THREE")},
            {"holes with the edge unreadable", {{"PunchHoleInMenu", "4Hole"}}, {"2Staple"}, PclAttr("PNHN=FOUR")},
            {"unknown hole option", {{"PunchHoleInMenu", "5Hole"}}, {}, PclSet("PUNCH=LEFT")},
            {"unreadable hole option", {}, {"PunchHoleInMenu"}, ""},
            {"mixed: a large size is punched on the left",
             {{"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "8KAI_GCO"}, {"2Staple", "P_R_L_B"}}, {},
             punch("LEFT", "TWO")},
            {"mixed: a portrait page at the top", {{"EnableMixSizePrint", "True"}, {"2Staple", "P_R_L_B"}}, {},
             punch("TOP", "TWO")},
            {"mixed: a landscape page at the bottom", {{"EnableMixSizePrint", "True"}, {"Orientation", "Landscape"}},
             {}, punch("BOTTOM", "TWO")},
            {"mixed: no holes", {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "None"}}, {},
             PclSet("PUNCH=NONE")},
            {"mixed: an unreadable size falls back to the edge", {{"EnableMixSizePrint", "True"}, {"2Staple", "P_R_L_B"}},
             {"MixPageSize_RM"}, punch("RIGHT", "TWO")},
            {"mixed: an unreadable orientation falls back to the edge",
             {{"EnableMixSizePrint", "True"}, {"2Staple", "P_T_L_R"}}, {"Orientation"}, punch("TOP", "TWO")},
        });
}

// The staple generator reaches its steps through its own table, so a
// generator that replaces one step changes only that step's lines.
class TurnedSheetStaple : public CPjlAttrStaple {
public:
    using CPjlAttrStaple::CPjlAttrStaple;
    // Has the portrait defaults placed as if the sheet were landscape.
    bool PjlAttrIsPortraitSheet() override { return false; }
    // Has the default A4 count as a large size, which moves mixed staples to the left edge.
    bool PjlAttrIsLargeMixedSize() override { return true; }
    // The value is no real position, so the output shows that this body ran.
    void PjlAttrWriteStaplePosition2Quad(std::string& out) override
    {
        PjlAttrWritePjlSet(out, "STAPLE", "REPLACED", false);
    }
};

TEST_F(StaplePunchTest, StapleStepsCanBeReplacedOneByOne)
{
    settings.options = defaults;
    // Orientation still says Portrait, yet the landscape half is used: L_TL becomes BOTTOMLEFT.
    EXPECT_EQ(Run<TurnedSheetStaple>(kJclFullHeader, kPdlPclXl), PclSet("STAPLE=BOTTOMLEFT"));
    settings.options["EnableMixSizePrint"] = "True";
    settings.options["StapleInMenu"] = "Staple2";
    // Without the replaced size check, a portrait A4 page would give TOPDUAL here.
    EXPECT_EQ(Run<TurnedSheetStaple>(kJclFullHeader, kPdlPclXl), PclSet("STAPLE=LEFTDUAL"));
    // Four staples on unmixed sheets reach the replaced step, so the edge in 2Staple no longer
    // shows in the line.
    settings.options["EnableMixSizePrint"] = "False";
    settings.options["StapleInMenu"] = "Staple4";
    EXPECT_EQ(Run<TurnedSheetStaple>(kJclFullHeader, kPdlPclXl), PclSet("STAPLE=REPLACED"));
}

}  // namespace
}  // namespace Kvpf
