// The poster fit check: the fit of the zoomed page on the grid of sheets
// (turned sheets of the one-by-two grid, its strict test, 64-bit
// surpluses), the messages after a change and at the opening with the
// settings they list, the cases that report nothing, and the constraint
// action that sets the option before it checks.
#include "pages/posterfit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "../../framework/constraints/cstmessage_fixture.h"
#include "machine/machine.h"
#include "ui/fixtures/controls_fixture.h"

namespace {

using Kvpf::PosterFit;

std::string PosterNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(PosterFitArithmetic, TheZoomedPageAgainstTheGrid)
{
    // A4-like imageable area in micrometres.
    const std::int64_t w = 200000;
    const std::int64_t h = 287000;
    const Kvpf::PosterGrid twoByTwo{2, 2, false};
    const Kvpf::PosterGrid oneByTwo{1, 2, true};
    const struct {
        const char* name;
        Kvpf::PosterGrid grid;
        std::int64_t wi, hi, wo, ho, zoom;
        PosterFit fit;
    } cases[] = {
        {"2x2 at 400%", twoByTwo, w, h, w, h, 400, PosterFit::TooLarge},
        {"2x2 at 100%: a whole sheet left both ways", twoByTwo, w, h, w, h, 100, PosterFit::TooSmall},
        {"2x2 at 200%", twoByTwo, w, h, w, h, 200, PosterFit::Fits},
        {"2x2 at 101%: less than a whole sheet left", twoByTwo, w, h, w, h, 101, PosterFit::Fits},
        {"2x2, a whole sheet left across only", twoByTwo, w / 2, h, w, h, 200, PosterFit::Fits},
        // Turned sheets: SW = Ho*A*100 - Wi*Z, SH = Wo*B*100 - Hi*Z. With
        // Hi*Z = Wo*100, SH is exactly one sheet: not too small.
        {"1x2 turned, SH exactly one sheet", oneByTwo, 1000, 100, 100, 1000, 100, PosterFit::Fits},
        {"1x2 turned, SH above one sheet", oneByTwo, 1000, 99, 100, 1000, 100, PosterFit::TooSmall},
        // The strict test for turned sheets comes last and outweighs a page
        // too wide.
        {"1x2 turned, too wide yet empty sheets", oneByTwo, 2000, 50, 100, 1000, 100, PosterFit::TooSmall},
        {"1x2 turned, too long", oneByTwo, 1000, 300, 100, 1000, 100, PosterFit::TooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kvpf::ComputePosterFit(c.grid, c.wi, c.hi, c.wo, c.ho, c.zoom), c.fit) << c.name;
}

TEST(PosterFitArithmetic, TheLargestPaperAtTheLargestZoomOnFourByFourDoesNotOverflow)
{
    // Every size and the zoom at their 32-bit limits: 32-bit products would
    // overflow, the 64-bit surpluses do not (the sanitizer watches).
    const std::int64_t most = std::numeric_limits<std::int32_t>::max();
    const Kvpf::PosterGrid fourByFour{4, 4, false};
    EXPECT_EQ(Kvpf::ComputePosterFit(fourByFour, most, most, most, most, most), PosterFit::TooLarge);
    EXPECT_EQ(Kvpf::ComputePosterFit(fourByFour, most, most, most, most, 100), PosterFit::TooSmall);
    EXPECT_EQ(Kvpf::ComputePosterFit(fourByFour, most, most, most, most, 400), PosterFit::Fits);
}

class PosterDataMgr : public cstmessagefixture::TextDataMgr {
public:
    using TextDataMgr::TextDataMgr;
    bool LoadStringResource(const std::string& name, std::u16string& library) override
    {
        if (name != "String") return false;
        library = cstmessagefixture::kLibraries;
        return true;
    }
};

class PosterCheckTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        for (const auto& [id, inserts] : cstmessagefixture::MessageTextInserts())
            dataMgr_.texts[id] = cstmessagefixture::TaggedText(id, inserts);
        model_.options = {{"PDLKind", "PLW"},         {"PaperSize", "A4"},       {"OutputPaperSize", "SameAsPaperSize"},
                          {"ApplicationZoom", "On"},  {"SpecifyZoomValue", "100"}, {"PageLayout", "Poster"},
                          {"PosterMode", "2x2"}};
        // Imageable area: upper, lower, right, left.
        Paper("A4", {"210000", "297000"}, {"292000", "5000", "205000", "5000"});
        Paper("A3", {"297000", "420000"}, {"415000", "5000", "292000", "5000"});
        Paper("Strip", {"100000", "297000"}, {"292000", "5000", "5000", "5000"});
        for (const auto& [mode, code] : {std::pair{"2x2", "514"}, {"1x2", "258"}, {"4x4", "1028"}, {"Odd", "two"}})
            model_.optionAttributes[{"PosterMode", mode, "*DdmMap:"}] = {code};
        dataMgr_.featureNames = {{"PaperSize", u"Paper"},       {"OutputPaperSize", u"Output"},
                                 {"ApplicationZoom", u"App Zoom"}, {"SpecifyZoomValue", u"Zoom"},
                                 {"PageLayout", u"Layout"},     {"PosterMode", u"Poster"}};
        dataMgr_.optionNames = {{{"PaperSize", "A4"}, u"A4"},
                                {{"PaperSize", "A3"}, u"A3"},
                                {{"OutputPaperSize", "SameAsPaperSize"}, u"Same"},
                                {{"OutputPaperSize", "A3"}, u"A3"},
                                {{"ApplicationZoom", "On"}, u"On"},
                                {{"SpecifyZoomValue", "100"}, u"100"},
                                {{"SpecifyZoomValue", "200"}, u"200"},
                                {{"SpecifyZoomValue", "400"}, u"400"},
                                {{"PosterMode", "2x2"}, u"2x2"},
                                {{"PosterMode", "4x4"}, u"4x4"}};
        machine::ResetMessageBoxes();
    }

    void Paper(const std::string& name, std::vector<std::string> dimension, std::vector<std::string> area)
    {
        model_.optionAttributes[{"PaperSize", name, "PaperDimension"}] = std::move(dimension);
        model_.optionAttributes[{"PaperSize", name, "ImageableArea"}] = std::move(area);
    }

    // Runs the check for the change; the boxes shown as "caption: text".
    std::vector<std::string> Check(const std::string& name, const std::string& value)
    {
        machine::ResetMessageBoxes();
        Kvpf::CCstPosterChecker checker(&dataMgr_, nullptr);
        EXPECT_TRUE(checker.TakeSnapshot(name, value));
        checker.CheckAndNotify(name, value);
        return Boxes();
    }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> boxes;
        for (const machine::MessageBoxRecord& box : machine::MessageBoxLog())
            boxes.push_back(PosterNarrow(box.caption) + ": " + PosterNarrow(box.text));
        return boxes;
    }

    testsupport::MapDeviceModelMgr model_;
    PosterDataMgr dataMgr_{&model_};
};

TEST_F(PosterCheckTest, AfterAChangeTheMessageNamesItAndListsTheOtherSettingsButThePageLayout)
{
    using Boxes = std::vector<std::string>;
    EXPECT_EQ(Check("SpecifyZoomValue", "400"),
              Boxes({"<4129>: <4132 Zoom|400><4106 Paper|A4><4106 Output|Same><4106 App Zoom|On><4106 Poster|2x2>"}));
    EXPECT_EQ(Check("SpecifyZoomValue", "200"), Boxes());
    EXPECT_EQ(Check("SpecifyZoomValue", "100"),
              Boxes({"<4133>: <4134 Zoom|100><4106 Paper|A4><4106 Output|Same><4106 App Zoom|On><4106 Poster|2x2>"}));
    // Four A3 sheets do not hold an A4 page at 400 % either.
    model_.options["SpecifyZoomValue"] = "400";
    EXPECT_EQ(Check("OutputPaperSize", "A3"),
              Boxes({"<4129>: <4132 Output|A3><4106 Paper|A4><4106 App Zoom|On><4106 Zoom|400><4106 Poster|2x2>"}));
    // A change of the grid leaves the grid off the list; the zoom stays on
    // it. Sixteen sheets hold the page at 400 % exactly, at 200 % with room.
    EXPECT_EQ(Check("PosterMode", "4x4"), Boxes());
    model_.options["SpecifyZoomValue"] = "200";
    EXPECT_EQ(Check("PosterMode", "4x4"),
              Boxes({"<4133>: <4134 Poster|4x4><4106 Paper|A4><4106 Output|Same><4106 App Zoom|On><4106 Zoom|200>"}));
}

TEST_F(PosterCheckTest, AtTheOpeningOnlyThePageLayoutLeavesTheList)
{
    using Boxes = std::vector<std::string>;
    model_.options["SpecifyZoomValue"] = "400";
    EXPECT_EQ(Check("DocProp", "OPEN"),
              Boxes({"<4135>: <4136><4106 Paper|A4><4106 Output|Same><4106 App Zoom|On><4106 Zoom|400><4106 "
                     "Poster|2x2>"}));
    model_.options["SpecifyZoomValue"] = "100";
    EXPECT_EQ(Check("DocProp", "OPEN"),
              Boxes({"<4137>: <4138><4106 Paper|A4><4106 Output|Same><4106 App Zoom|On><4106 Zoom|100><4106 "
                     "Poster|2x2>"}));
}

TEST_F(PosterCheckTest, NothingIsReportedWhenThePosterDoesNotApplyOrCannotBeJudged)
{
    const struct {
        const char* name;
        const char* feature;
        const char* value;  // null: the setting is missing
    } cases[] = {
        {"another printer language", "PDLKind", "PS"},
        {"no poster layout", "PageLayout", "None"},
        {"the application zoom off", "ApplicationZoom", "Off"},
        {"a grid code that is no number", "PosterMode", "Odd"},
        {"a grid without its code", "PosterMode", "3x3"},
        {"a paper without imageable width", "PaperSize", "Strip"},
        {"a paper without its information", "PaperSize", "B5"},
        {"an output paper without its information", "OutputPaperSize", "B5"},
        {"a zoom that is no whole number", "SpecifyZoomValue", "4x"},
    };
    model_.options["SpecifyZoomValue"] = "400";  // too large when judged
    for (const auto& c : cases) {
        const std::string saved = model_.options[c.feature];
        model_.options[c.feature] = c.value;
        EXPECT_TRUE(Check("DocProp", "OPEN").empty()) << c.name;
        model_.options[c.feature] = saved;
    }
}

TEST_F(PosterCheckTest, AnUnreadableSettingStopsTheCheckWithoutAMessage)
{
    model_.options.erase("PosterMode");
    Kvpf::CCstHandler_Poster handler(nullptr, &dataMgr_, nullptr);
    EXPECT_FALSE(handler.CheckPoster("SpecifyZoomValue", "400"));
    // Under another printer language nothing is read: the check passes.
    model_.options["PDLKind"] = "PS";
    EXPECT_TRUE(handler.CheckPoster("SpecifyZoomValue", "400"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PosterCheckTest, TheActionSetsAnUnconstrainedChangeAndThenChecksIt)
{
    controlstest::CodeCstHandler engine;
    Kvpf::CCstHandler_Poster handler(&engine, &dataMgr_, nullptr);
    Kvpf::CWhyCstInfo why;
    std::unique_ptr<Kvpf::CConstraintAction> action = handler.CreateActionFor("PosterMode", "4x4", why);
    ASSERT_NE(dynamic_cast<Kvpf::CConstraintAction_Poster*>(action.get()), nullptr);
    machine::ResetMessageBoxes();
    EXPECT_TRUE(action->Execute("PosterMode", "4x4", &model_, why, &handler, nullptr));
    EXPECT_EQ(model_.options["PosterMode"], "4x4");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 7), "<4133>:");
}

}  // namespace
