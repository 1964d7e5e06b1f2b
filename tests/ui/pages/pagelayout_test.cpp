// The page-order and page-layout display infos: 2-up texts for the
// horizontal orders, the layout buttons' list without "Booklet" in reverse
// order, and "BookletLayout" "On" forcing "Booklet".
#include <gtest/gtest.h>

#include <string>

#include "pages/pagelayout.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

class PageLayoutTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        AddPickOne("ImageOrder", u"Page Order",
                   {{"Regular_Horz", u"Left to Right"},
                    {"Converse_Horz", u"Right to Left"},
                    {"Regular_Vert", u"Top to Bottom"},
                    {"Converse_Vert", u"Bottom to Top"}},
                   "Regular_Horz");
        AddPickOne("PageLayout", u"Page Layout", {{"None", u"Normal"}, {"Booklet", u"Booklet"}, {"Poster", u"Poster"}},
                   "None");
        model_.options["MultipleUp"] = "2Up";
        model_.options["BookletLayout"] = "Off";
    }
};

TEST_F(PageLayoutTest, TwoUpShowsItsOwnTextsForTheHorizontalOrdersOnly)
{
    Kvpf::CDspInfo_ImageOrder info(&dataMgr_, u"2-up left to right", u"2-up right to left");
    info.Initialize("ImageOrder");
    ASSERT_EQ(info.GetOptionCount(), 4u);
    const struct {
        const char* multipleUp;
        const char16_t* texts[4];
    } cases[] = {
        {"2Up", {u"2-up left to right", u"2-up right to left", u"Top to Bottom", u"Bottom to Top"}},
        {"4Up", {u"Left to Right", u"Right to Left", u"Top to Bottom", u"Bottom to Top"}},
        {nullptr, {u"Left to Right", u"Right to Left", u"Top to Bottom", u"Bottom to Top"}},
    };
    for (const auto& c : cases) {
        if (c.multipleUp != nullptr)
            model_.options["MultipleUp"] = c.multipleUp;
        else
            model_.options.erase("MultipleUp");
        for (DWORD i = 0; i < 4; ++i)
            EXPECT_EQ(info.GetOptionDisplayName(i), c.texts[i]) << (c.multipleUp ? c.multipleUp : "(unread)") << " " << i;
    }
}

TEST_F(PageLayoutTest, ButtonsListTheOptionsLastFirstWithoutBooklet)
{
    Kvpf::CDspInfo_PageLayout info(&dataMgr_);
    EXPECT_TRUE(info.Initialize("PageLayout"));
    ASSERT_EQ(info.GetOptionCount(), 2u);
    EXPECT_EQ(info.GetOption(0), "Poster");
    EXPECT_EQ(info.GetOption(1), "None");
    EXPECT_EQ(info.GetOptionDisplayName(1), u"Normal");
    // A second binding to the same feature keeps the list.
    EXPECT_FALSE(info.Initialize("PageLayout"));

    // The button ticked for each layout in turn. "Booklet" has none: neither
    // the poster nor the normal layout is in force, and none is ticked (an
    // index past the list), as while the booklet binding is on, whatever
    // the layout reads.
    const struct {
        const char* layout;
        const char* booklet;
        bool changed;
        DWORD index;
    } steps[] = {
        {"None", "Off", true, 1},   {"Poster", "Off", true, 0}, {"Booklet", "Off", true, 2},
        {"Booklet", "Off", false, 2}, {"None", "Off", true, 1},  {"None", "On", true, 2},
        {"Poster", "Off", true, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.layout) + " " + step.booklet);
        model_.options["PageLayout"] = step.layout;
        model_.options["BookletLayout"] = step.booklet;
        EXPECT_EQ(info.UpdateValue(), step.changed);
        EXPECT_EQ(info.GetCurrentIndex(), step.index);
    }
}

TEST_F(PageLayoutTest, BookletLayoutOnForcesBookletAndOffWritesOnlyAChange)
{
    Kvpf::CDspInfo_PageLayout info(&dataMgr_);
    info.Initialize("PageLayout");
    info.UpdateValue();  // "None": index 1

    // Off and the current option already stored: nothing to write.
    EXPECT_FALSE(info.ApplyValue());
    EXPECT_EQ(model_.options["PageLayout"], "None");
    info.SetCurrentIndex(0);
    EXPECT_TRUE(info.ApplyValue());
    EXPECT_EQ(model_.options["PageLayout"], "Poster");

    model_.options["BookletLayout"] = "On";
    info.SetCurrentIndex(1);
    EXPECT_TRUE(info.ApplyValue());
    EXPECT_EQ(model_.options["PageLayout"], "Booklet");
    // Already "Booklet": reported as a change, the value stays.
    EXPECT_TRUE(info.ApplyValue());
    EXPECT_EQ(model_.options["PageLayout"], "Booklet");

    // A button chosen while it is "On" keeps the booklet, without asking
    // the constraints.
    model_.options["PageLayout"] = "None";
    info.SetCurrentIndex(1);
    EXPECT_TRUE(info.SelectOption(nullptr, 0));
    EXPECT_EQ(model_.options["PageLayout"], "Booklet");
    EXPECT_TRUE(dataMgr_.constrainedChanges.empty());

    // An unread "BookletLayout" is not "On": the current button's option
    // ("None") is written.
    model_.options.erase("BookletLayout");
    info.SetCurrentIndex(1);
    EXPECT_TRUE(info.ApplyValue());
    EXPECT_EQ(model_.options["PageLayout"], "None");
}

}  // namespace
}  // namespace controlstest
