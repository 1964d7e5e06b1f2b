#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pjlattr_fixture.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

class StaplePunchTest : public PjlAttrFixture {
protected:
    void SetUp() override
    {
        PjlAttrFixture::SetUp();
        DefaultSettings();
    }

    void DefaultSettings()
    {
        settings.options = {{"FoldingType", "Off"},        {"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "False"},
                            {"1Staple", "P_TL_L_TL"},      {"2Staple", "P_L_L_T"},      {"Orientation", "Portrait"},
                            {"MultipleUp", "None"},        {"MixPageSize_RM", "A4"},    {"PunchHoleInMenu", "2Hole"}};
    }

    std::string RunStaplePunch(JclOutputMode mode, PdlKind kind)
    {
        return RunList({Make<PjlAttrWriteStaple>, Make<PjlAttrWritePunchPosition>, Make<PjlAttrWritePunchHoleCount>},
                       mode, kind);
    }
};

TEST_F(StaplePunchTest, LinesByJobTypeLanguageAndOutputMode)
{
    struct Case {
        const char* jobType;
        PdlKind kind;
        JclOutputMode mode;
        std::string lines;
    };
    const std::string printed = PclSet("STAPLE=TOPLEFT") + PclSet("PUNCH=LEFT") + PclAttr("PNHN=TWO");
    const Case cases[] = {
        {"NormalPrint", kPdlPostScript, kJclFullHeader, ""},
        {"NormalPrint", kPdlPclXl, kJclFullHeader, printed},
        {"SecurePrint", kPdlPlw, kJclFullHeader, printed},
        {"Fax", kPdlPclXl, kJclFullHeader, ""},
        {"Form", kPdlPlw, kJclFullHeader, ""},
        {"NormalPrint", kPdlPclXl, kJclBareAttributes, "@PNHN=TWO\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.jobType) + " " + std::to_string(c.kind) + " " + std::to_string(c.mode));
        JobType(c.jobType);
        EXPECT_EQ(RunStaplePunch(c.mode, c.kind), c.lines);
    }
}

TEST_F(StaplePunchTest, StaplePositionsOnTheSheet)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<std::string> unreadable;
        const char* staple;  // null: no line
    };
    const Case cases[] = {
        {"a saddle fold staples the saddle", {{"FoldingType", "BiFoldAndStapleMultiple"}, {"StapleInMenu", "Off"}}, {},
         "SADDLE"},
        {"no staples", {{"StapleInMenu", "Off"}}, {}, "NONE"},
        {"unknown staple option", {{"StapleInMenu", "Staple3"}}, {}, nullptr},
        {"unreadable staple option", {}, {"StapleInMenu"}, nullptr},
        {"top left of a portrait page", {}, {}, "TOPLEFT"},
        {"top left of a landscape page", {{"Orientation", "Landscape"}}, {}, "BOTTOMLEFT"},
        {"two-up turns a landscape page back", {{"Orientation", "Landscape"}, {"MultipleUp", "2Up"}}, {}, "TOPLEFT"},
        {"thirty-two-up turns a portrait page", {{"MultipleUp", "32Up"}}, {}, "BOTTOMLEFT"},
        {"four-up does not turn", {{"Orientation", "Landscape"}, {"MultipleUp", "4Up"}}, {}, "BOTTOMLEFT"},
        {"unreadable orientation counts as portrait", {}, {"Orientation"}, "TOPLEFT"},
        {"one corner in either orientation", {{"1Staple", "P_TL_L_TR"}, {"Orientation", "Landscape"}}, {}, "TOPLEFT"},
        {"bottom right corner", {{"1Staple", "P_BR_L_BL"}}, {}, "BOTTOMRIGHT"},
        {"unknown corner", {{"1Staple", "P_X"}}, {}, nullptr},
        {"two staples on the top edge", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}}, {}, "TOPDUAL"},
        {"four staples on the right edge", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}, {}, "RIGHTQUAD"},
        {"four staples with the edge unreadable", {{"StapleInMenu", "Staple4"}}, {"2Staple"}, nullptr},
        // Mixed sizes.
        {"mixed: large size is stapled on the left",
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple2"}, {"MixPageSize_RM", "Tabloid"}}, {}, "LEFTDUAL"},
        {"mixed: a landscape page at the bottom",
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple2"}, {"Orientation", "Landscape"}}, {},
         "BOTTOMDUAL"},
        {"mixed: unreadable size goes by orientation", {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple4"}},
         {"MixPageSize_RM"}, "TOPQUAD"},
        {"mixed: four staples on a large size",
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple4"}, {"MixPageSize_RM", "8KAI_GCO"}}, {},
         "LEFTQUAD"},
        {"mixed: one staple ignores the layout",
         {{"EnableMixSizePrint", "True"}, {"Orientation", "Landscape"}, {"MultipleUp", "2Up"}}, {}, "BOTTOMLEFT"},
        {"mixed: one staple without orientation", {{"EnableMixSizePrint", "True"}}, {"Orientation"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings();
        ChangeSettings(c.changes, c.unreadable);
        EXPECT_EQ(Run<PjlAttrWriteStaple>(kJclFullHeader, kPdlPclXl),
                  c.staple ? PclSet(std::string("STAPLE=") + c.staple) : "");
    }
}

TEST_F(StaplePunchTest, PunchPositionAndHoleCount)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<std::string> unreadable;
        std::string lines;
    };
    const Case cases[] = {
        {"no holes", {{"PunchHoleInMenu", "None"}}, {}, PclSet("PUNCH=NONE")},
        {"holes on the edge of two staples", {{"PunchHoleInMenu", "3Hole"}, {"2Staple", "P_B_L_L"}}, {},
         PclSet("PUNCH=BOTTOM") + PclAttr("PNHN=THREE")},
        {"holes with the edge unreadable", {{"PunchHoleInMenu", "4Hole"}}, {"2Staple"}, PclAttr("PNHN=FOUR")},
        {"unknown hole option", {{"PunchHoleInMenu", "5Hole"}}, {}, PclSet("PUNCH=LEFT")},
        {"unreadable hole option", {}, {"PunchHoleInMenu"}, ""},
        {"mixed: large size is punched on the left",
         {{"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "8KAI_GCO"}, {"2Staple", "P_R_L_B"}}, {},
         PclSet("PUNCH=LEFT") + PclAttr("PNHN=TWO")},
        {"mixed: portrait page at the top", {{"EnableMixSizePrint", "True"}, {"2Staple", "P_R_L_B"}}, {},
         PclSet("PUNCH=TOP") + PclAttr("PNHN=TWO")},
        {"mixed: landscape page at the bottom",
         {{"EnableMixSizePrint", "True"}, {"Orientation", "Landscape"}}, {},
         PclSet("PUNCH=BOTTOM") + PclAttr("PNHN=TWO")},
        {"mixed: no holes", {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "None"}}, {}, PclSet("PUNCH=NONE")},
        {"mixed: unreadable size falls back to the edge", {{"EnableMixSizePrint", "True"}, {"2Staple", "P_R_L_B"}},
         {"MixPageSize_RM"}, PclSet("PUNCH=RIGHT") + PclAttr("PNHN=TWO")},
        {"mixed: unreadable orientation falls back to the edge", {{"EnableMixSizePrint", "True"}, {"2Staple", "P_T_L_R"}},
         {"Orientation"}, PclSet("PUNCH=TOP") + PclAttr("PNHN=TWO")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultSettings();
        ChangeSettings(c.changes, c.unreadable);
        EXPECT_EQ(RunList({Make<PjlAttrWritePunchPosition>, Make<PjlAttrWritePunchHoleCount>}, kJclFullHeader,
                          kPdlPlw),
                  c.lines);
    }
}

// The staple generator reaches its steps through its own table, so a
// generator that replaces one step changes only that step's lines.
class TurnedSheetStaple : public CPjlAttrStaple {
public:
    using CPjlAttrStaple::CPjlAttrStaple;
    bool PjlAttrIsPortraitSheet() override { return false; }
    bool PjlAttrIsLargeMixedSize() override { return true; }
};

TEST_F(StaplePunchTest, StapleStepsCanBeReplacedOneByOne)
{
    EXPECT_EQ(Run<TurnedSheetStaple>(kJclFullHeader, kPdlPclXl), PclSet("STAPLE=BOTTOMLEFT"));
    settings.options["EnableMixSizePrint"] = "True";
    settings.options["StapleInMenu"] = "Staple2";
    EXPECT_EQ(Run<TurnedSheetStaple>(kJclFullHeader, kPdlPclXl), PclSet("STAPLE=LEFTDUAL"));
}

}  // namespace
}  // namespace Kvpf
