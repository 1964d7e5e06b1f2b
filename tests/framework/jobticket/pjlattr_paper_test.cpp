/*
 * Checks the lines for tray change, duplex, toner save, image extension, blank pages, separator
 * sheets, feed direction and paper colour. One test runs all the generators together and varies
 * the job, which shows their order and which kinds of line each output mode lets through. The
 * other runs a single generator per row against changed settings, which shows how each value is
 * chosen. Both start from the fixture's defaults, and an empty expected string means that nothing
 * at all may be written.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pjlattr_fixture.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

// Under these defaults each generator has something to write for a printed PCL XL or PLW job, so
// an empty result in a test comes from what that test changed.
class PaperHandlingTest : public PjlAttrFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run before the settings are loaded, as it prepares the machine,
        // the record and the length limits.
        PjlAttrFixture::SetUp();
        // Plain values that trigger no special case: no booklet to force two-sided output, no
        // mixed sizes to adjust the binding, and one copy, so that separator sheets stay possible
        // once a row asks for them.
        defaults = {{"InputBin", "Auto"},
                            {"PageLayout", "None"},
                            {"Duplex", "DuplexLongEdge"},
                            {"EnableMixSizePrint", "False"},
                            {"TonerSave", "Off"},
                            {"Margins", "Standard"},
                            {"TabMarginShift", "NoShift"},
                            {"SkipBlankPages", "Off"},
                            {"Copies", "1"},
                            {"SeparatorOptions", "None"},
                            {"OHPInsertEnabled", "Off"},
                            {"OHPInsertPrint", "Blank"},
                            {"OHPPaperTray", "Auto"},
                            {"pfsst_FeedDirection", "LR"},
                            {"BypassFeedOrientation", "Portrait"},
                            {"PaperColor", "White"}};
        // Needed for the test that varies only the job, which reads this map as it stands.
        // ValueRules rebuilds the map from `defaults` for each row.
        settings.options = defaults;
    }

    // The generators of paper handling in the order of the header.
    const std::vector<GeneratorMaker> paperHandling = {
        Make<PjlAttrWriteTrayChange>,      Make<PjlAttrWriteDuplex>,          Make<PjlAttrWriteTonerSave>,
        Make<PjlAttrWriteImageExtend>,     Make<PjlAttrWriteSkipBlankPages>,  Make<PjlAttrWriteSlipSheet>,
        Make<PjlAttrWritePaperDirection>,  Make<PjlAttrWritePaperColor>};
};

// The colour is sent as three comment lines that belong together. `White` is the default
// `PaperColor`; rows with another colour spell out the whole block.
const std::string kColorBlock =
    "@PJL COMMENT QRAbegin\n@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"White\";\n@PJL COMMENT QRAend\n";

TEST_F(PaperHandlingTest, LinesByJobTypeLanguageAndOutputMode)
{
    // Nine parts from eight generators, since duplex writes two lines, DUPLEX and BINDING. The
    // parts follow the order of `paperHandling`.
    const std::string printed = PclAttr("TRCH=ON") + PclSet("DUPLEX=ON") + PclSet("BINDING=LONGEDGE") +
                                PclSet("ECONOMODE=OFF") + PclAttr("IEXT=STANDARD") + PclAttr("SBKP=OFF") +
                                PclSet("SLIPSHEET=OFF") + PclSet("PAPERDIRECTION=LEF") + kColorBlock;
    // The full header is the sum of the two other modes: the three job attributes appear in mode
    // 1, the settings and the colour block in mode 2. The mailbox row turns DUPLEX off but still
    // sends the binding edge taken from `DuplexLongEdge`.
    ExpectLinesByJob(
        paperHandling,
        {
            {"NormalPrint", kPdlPostScript, kJclFullHeader, ""},
            {"NormalPrint", kPdlPclXl, kJclFullHeader, printed},
            {"NormalPrint", kPdlPlw, kJclFullHeader, printed},
            {"Form", kPdlPclXl, kJclFullHeader, ""},
            // A fax gets the blank pages and the image extension only.
            {"Fax", kPdlPlw, kJclFullHeader, PclAttr("IEXT=STANDARD") + PclAttr("SBKP=OFF")},
            // Mode 1: bare attributes and no colour block.
            {"NormalPrint", kPdlPclXl, kJclBareAttributes, "@TRCH=ON\n@IEXT=STANDARD\n@SBKP=OFF\n"},
            // Mode 2: the settings and the colour block.
            {"NormalPrint", kPdlPclXl, kJclPjlSetOnly,
             PclSet("DUPLEX=ON") + PclSet("BINDING=LONGEDGE") + PclSet("ECONOMODE=OFF") + PclSet("SLIPSHEET=OFF") +
                 PclSet("PAPERDIRECTION=LEF") + kColorBlock},
            // A stored job is one-sided whatever duplex says.
            {"SaveToMailBox", kPdlPclXl, kJclPjlSetOnly,
             PclSet("DUPLEX=OFF") + PclSet("BINDING=LONGEDGE") + PclSet("ECONOMODE=OFF") + PclSet("SLIPSHEET=OFF") +
                 PclSet("PAPERDIRECTION=LEF") + kColorBlock},
        });
}

TEST_F(PaperHandlingTest, ValueRules)
{
    // Unlike the fixture's SettingsCase, a row carries its own generator and language, because
    // neighbouring rows test different generators and some rules differ between PCL XL and PLW.
    struct Case {
        const char* name;
        // A function that builds the generator, not a generator. RunList makes a new one for each
        // row, so no row can inherit state from the one before.
        GeneratorMaker generator;
        PdlKind kind;
        std::map<std::string, std::string> changes;
        // Erased after the changes are applied, so a feature named in both places ends up missing.
        std::vector<std::string> unreadable;
        std::string lines;
    };
    // Missing and unknown values are tested apart because they often differ: a missing `Margins`
    // hands the choice to the tab shift, while the unknown `Wide` writes nothing. Feed direction
    // and orientation work as a pair, and changing one swaps the result: LR with portrait gives
    // LEF, LR with landscape or TB with portrait gives SEF, and TB with landscape gives LEF again.
    // Tray keywords are cut to the tray: `Tray6A3HCF35` becomes TRAY6 and `Tray3HC` becomes TRAY3,
    // but `Tray5` leaves out the feeder line and keeps SLIPSHEET.
    const Case cases[] = {
        // Transparency separators.
        {"several copies get no separators", Make<PjlAttrWriteSlipSheet>, kPdlPclXl,
         {{"Copies", "3"}, {"SeparatorOptions", "Blank"}}, {}, PclSet("SLIPSHEET=OFF")},
        {"unreadable copies count as one", Make<PjlAttrWriteSlipSheet>, kPdlPclXl, {{"SeparatorOptions", "Blank"}},
         {"Copies"}, PclSet("SLIPSHEET=BLANK") + PclSet("SLIPSHEETFEEDER=AUTO")},
        {"printed separators from a large tray", Make<PjlAttrWriteSlipSheet>, kPdlPclXl,
         {{"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray6A3HCF35"}}, {},
         PclSet("SLIPSHEET=COPY") + PclSet("SLIPSHEETFEEDER=TRAY6")},
        {"separators from the bypass tray", Make<PjlAttrWriteSlipSheet>, kPdlPclXl,
         {{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Bypass"}}, {},
         PclSet("SLIPSHEET=BLANK") + PclSet("SLIPSHEETFEEDER=SMH")},
        {"an unknown separator tray gets no feeder line", Make<PjlAttrWriteSlipSheet>, kPdlPclXl,
         {{"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray5"}}, {}, PclSet("SLIPSHEET=COPY")},
        {"pcl reads the separator options only", Make<PjlAttrWriteSlipSheet>, kPdlPclXl,
         {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Printed"}}, {}, PclSet("SLIPSHEET=OFF")},
        {"plw reads the transparency settings only", Make<PjlAttrWriteSlipSheet>, kPdlPlw,
         {{"SeparatorOptions", "Blank"}, {"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Printed"},
          {"OHPPaperTray", "Tray3HC"}},
         {}, PclSet("SLIPSHEET=COPY") + PclSet("SLIPSHEETFEEDER=TRAY3")},
        {"plw with transparency insertion unreadable", Make<PjlAttrWriteSlipSheet>, kPdlPlw, {},
         {"OHPInsertEnabled"}, ""},
        {"plw with an unknown insert print", Make<PjlAttrWriteSlipSheet>, kPdlPlw,
         {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Twice"}}, {}, ""},
        // Duplex.
        {"a booklet is two-sided on the short edge", Make<PjlAttrWriteDuplex>, kPdlPclXl,
         {{"PageLayout", "Booklet"}, {"Duplex", "None"}}, {}, PclSet("DUPLEX=ON") + PclSet("BINDING=SHORTEDGE")},
        {"mixed sizes adjust the binding", Make<PjlAttrWriteDuplex>, kPdlPclXl,
         {{"Duplex", "DuplexShortEdge"}, {"EnableMixSizePrint", "True"}}, {},
         PclSet("DUPLEX=ON") + PclSet("BINDING=SHORTEDGEADJ")},
        {"one-sided never adjusts", Make<PjlAttrWriteDuplex>, kPdlPclXl,
         {{"Duplex", "None"}, {"EnableMixSizePrint", "True"}}, {}, PclSet("DUPLEX=OFF") + PclSet("BINDING=LONGEDGE")},
        {"unknown duplex writes neither", Make<PjlAttrWriteDuplex>, kPdlPclXl, {{"Duplex", "Tumble"}}, {}, ""},
        {"unreadable layout goes on to duplex", Make<PjlAttrWriteDuplex>, kPdlPclXl, {}, {"PageLayout"},
         PclSet("DUPLEX=ON") + PclSet("BINDING=LONGEDGE")},
        // Feed direction of the bypass tray.
        {"unreadable feed counts as left to right", Make<PjlAttrWritePaperDirection>, kPdlPclXl, {},
         {"pfsst_FeedDirection"}, PclSet("PAPERDIRECTION=LEF")},
        {"left to right landscape", Make<PjlAttrWritePaperDirection>, kPdlPclXl,
         {{"BypassFeedOrientation", "Landscape"}}, {}, PclSet("PAPERDIRECTION=SEF")},
        {"top to bottom portrait", Make<PjlAttrWritePaperDirection>, kPdlPclXl, {{"pfsst_FeedDirection", "TB"}}, {},
         PclSet("PAPERDIRECTION=SEF")},
        {"top to bottom landscape", Make<PjlAttrWritePaperDirection>, kPdlPlw,
         {{"pfsst_FeedDirection", "TB"}, {"BypassFeedOrientation", "Landscape"}}, {}, PclSet("PAPERDIRECTION=LEF")},
        {"unknown orientation", Make<PjlAttrWritePaperDirection>, kPdlPclXl,
         {{"BypassFeedOrientation", "Reverse"}}, {}, ""},
        // Paper colour.
        {"automatic colour is unspecified", Make<PjlAttrWritePaperColor>, kPdlPclXl, {{"PaperColor", "Auto"}}, {},
         "@PJL COMMENT QRAbegin\n@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"Unspecified\";\n@PJL COMMENT QRAend\n"},
        {"custom colours lose their leading zero", Make<PjlAttrWritePaperColor>, kPdlPlw, {{"PaperColor", "Custom03"}},
         {}, "@PJL COMMENT QRAbegin\n@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"Custom3\";\n@PJL COMMENT QRAend\n"},
        {"an unlisted colour gets no block", Make<PjlAttrWritePaperColor>, kPdlPclXl, {{"PaperColor", "Purple"}}, {},
         ""},
        {"a colour that would end the quote gets no block", Make<PjlAttrWritePaperColor>, kPdlPclXl,
         {{"PaperColor", "White\";\n@PJL X"}}, {}, ""},
        // Toner save, image extension, blank pages and tray change.
        {"lightest toner save", Make<PjlAttrWriteTonerSave>, kPdlPclXl, {{"TonerSave", "Lightest"}}, {},
         PclSet("ECONOMODE=MODE3")},
        {"unknown toner save", Make<PjlAttrWriteTonerSave>, kPdlPclXl, {{"TonerSave", "Dark"}}, {}, ""},
        {"no margins extend the image", Make<PjlAttrWriteImageExtend>, kPdlPclXl, {{"Margins", "None"}}, {},
         PclAttr("IEXT=EXTEND")},
        {"margins decide whatever the tab shift", Make<PjlAttrWriteImageExtend>, kPdlPclXl,
         {{"TabMarginShift", "Shift"}}, {}, PclAttr("IEXT=STANDARD")},
        {"an unknown margin writes nothing", Make<PjlAttrWriteImageExtend>, kPdlPclXl, {{"Margins", "Wide"}}, {}, ""},
        {"without margins a tab shift extends", Make<PjlAttrWriteImageExtend>, kPdlPclXl,
         {{"TabMarginShift", "Shift"}}, {"Margins"}, PclAttr("IEXT=EXTEND")},
        {"without margins no shift is standard", Make<PjlAttrWriteImageExtend>, kPdlPclXl, {}, {"Margins"},
         PclAttr("IEXT=STANDARD")},
        {"skipping blank pages", Make<PjlAttrWriteSkipBlankPages>, kPdlPclXl, {{"SkipBlankPages", "On"}}, {},
         PclAttr("SBKP=ON")},
        {"unknown skip option is off", Make<PjlAttrWriteSkipBlankPages>, kPdlPclXl, {{"SkipBlankPages", "Auto"}}, {},
         PclAttr("SBKP=OFF")},
        {"a chosen tray keeps to its tray", Make<PjlAttrWriteTrayChange>, kPdlPclXl, {{"InputBin", "Tray2"}}, {},
         PclAttr("TRCH=OFF")},
        {"unreadable tray writes nothing", Make<PjlAttrWriteTrayChange>, kPdlPclXl, {}, {"InputBin"}, ""},
    };
    for (const Case& c : cases) {
        // The rows share one EXPECT_EQ, so the name is what tells a failing row from the others.
        SCOPED_TRACE(c.name);
        // Starts again from `defaults` each time, so rows can be added, removed or reordered
        // freely. The last row's settings stay in the map, which does no harm because GoogleTest
        // builds a new fixture for each test.
        ChangeSettings(c.changes, c.unreadable);
        // A list of one generator, so the whole output must be that generator's lines. As an
        // EXPECT it lets the remaining rows run after a failure.
        EXPECT_EQ(RunList({c.generator}, kJclFullHeader, c.kind), c.lines);
    }
}

}  // namespace
}  // namespace Kvpf
