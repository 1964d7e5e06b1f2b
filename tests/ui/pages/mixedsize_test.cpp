// The mixed-size dialog's texts: the size that pairs with the paper and the
// explanation chosen from the orientations and the image rotation.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "pages/mixedsize.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/user.h"

namespace controlstest {
namespace {

// Covers pairs looked up from both ends, so "A3" gives "A4" and "A4" gives "A3". The match is
// exact: "a4" finds nothing, and "16KAI_GCO" pairs with "8KAI_GCO", not with plain "8KAI".
TEST(MixedSizePairs, EachSizeOfAPairNamesTheOtherAndOtherSizesHaveNone)
{
    const struct {
        const char* paper;
        const char* paired;
    } cases[] = {{"A3", "A4"},         {"A4", "A3"},           {"B4", "B5"},
                 {"Letter", "Tabloid"}, {"8KAI", "16KAI"},      {"16KAI_GCO", "8KAI_GCO"},
                 {"Legal", ""},        {"a4", ""},             {"", ""}};
    for (const auto& c : cases) {
        // Seeded with text so that a size without a pair must clear the output as well as return
        // false; "Legal" has to leave "" here, not "stale".
        std::string paired = "stale";
        EXPECT_EQ(Kvpf::IsMixedSizePair(c.paper, paired), *c.paired != '\0') << c.paper;
        EXPECT_EQ(paired, c.paired) << c.paper;
    }
}

// The paper macros of the description: A4 small, A3 big.
class MacroDataMgr : public ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;
    // Any other macro returns false and leaves the caller's list untouched, so a paper such as
    // "Legal" belongs to neither list.
    bool EvaluateMacro(const std::string& macro, const std::string&, std::list<std::string>& options) override
    {
        if (macro == "@CM_PaperSize_Small") options = {"A4", "B5"};
        else if (macro == "@CM_PaperSize_Big") options = {"A3", "B4"};
        else return false;
        return true;
    }
};

// Both layout nodes point at the one static window 1601, so Shown() reads whatever the control
// refreshed last has written.
class MixedSizeTextTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        text_ = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, dialog_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(1601)), nullptr, nullptr);
        AddPickOne("PaperSize", u"Paper Size",
                   {{"A3", u"A3 (297 x 420 mm)"}, {"A4", u"A4 (210 x 297 mm)"}, {"Legal", u"Legal"}}, "A4");
        // One option list serves all three features; "Off" is used by the cases for the rotation
        // only.
        for (const char* feature : {"Orientation", "MixPageOrientation", "ImageRotation"})
            AddPickOne(feature, u"", {{"Portrait", u"Portrait"}, {"Landscape", u"Landscape"}, {"Off", u"Off"}},
                       "Portrait");
        AddPickOne("EnableMixSizePrint", u"", {{"False", u"False"}, {"True", u"True"}}, "True");
        AddPickOne("MixInfo", u"", {{"None", u"None"}}, "None");
        dataMgr_.featureNames["MixSizeInfo_A"] = u"text A";
        dataMgr_.featureNames["MixSizeInfo_B"] = u"text B";
        dataMgr_.layout["TXT_D010_MixSizeInfo"] = LayoutNode("MixInfo", 20, 1601);
        dataMgr_.layout["TXT_D010_MixPageSize"] = LayoutNode("MixInfo", 20, 1601);
    }
    void TearDown() override
    {
        // Destroying the parent also destroys its child text_, which therefore needs no call of
        // its own.
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    std::u16string Shown()
    {
        // Room for 63 characters and the terminator; GetWindowTextW cuts off anything longer, so
        // expected texts must stay below that.
        WCHAR text[64] = {};
        GetWindowTextW(text_, text, 64);
        return text;
    }

    // Shares model_ with dataMgr_, so options set there reach both, but its names and layout are
    // its own and start without the fixture's entries.
    MacroDataMgr macroDataMgr_{&model_};
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    HWND text_ = nullptr;
};

TEST_F(MixedSizeTextTest, TheExplanationFollowsTheDecisionTableForSmallAndBigPaper)
{
    // Copied after SetUp has filled dataMgr_ and before any control is built, because the controls
    // below get only macroDataMgr_.
    macroDataMgr_.featureNames = dataMgr_.featureNames;
    macroDataMgr_.layout = dataMgr_.layout;
    // The exchange for big paper leaves the rotation as it is: A3 Portrait/Landscape with rotation
    // Portrait is judged like A4 Landscape/Portrait with rotation Portrait, and both give text B.
    const struct {
        const char* paper;
        const char* enabled;
        const char* orientation;
        const char* mixOrientation;
        const char* rotation;
        const char16_t* text;
    } cases[] = {
        {"A4", "True", "Portrait", "Landscape", "Off", u"text B"},
        {"A4", "True", "Portrait", "Landscape", "Landscape", u"text A"},
        {"A4", "True", "Portrait", "Portrait", "Off", u"text A"},
        {"A4", "True", "Landscape", "Portrait", "Portrait", u"text B"},
        // The big paper has the orientations exchanged.
        {"A3", "True", "Landscape", "Portrait", "Off", u"text B"},
        {"A3", "True", "Portrait", "Landscape", "Off", u"text A"},
        {"A3", "True", "Portrait", "Landscape", "Portrait", u"text B"},
        // Switched off, or a paper of neither macro: always A.
        {"A4", "False", "Portrait", "Landscape", "Off", u"text A"},
        {"Legal", "True", "Portrait", "Landscape", "Off", u"text A"},
    };
    for (const auto& c : cases) {
        model_.options["PaperSize"] = c.paper;
        model_.options["EnableMixSizePrint"] = c.enabled;
        model_.options["Orientation"] = c.orientation;
        model_.options["MixPageOrientation"] = c.mixOrientation;
        model_.options["ImageRotation"] = c.rotation;
        // A new control for each case, built after the options are set, keeps state from an
        // earlier row out of the result.
        Kvpf::CStaticText_MixPageInfo info(owner_.get(), &macroDataMgr_, dialog_, "TXT_D010_MixSizeInfo", "DLG", 0);
        info.Initialize(nullptr);
        EXPECT_EQ(info.Refresh(), 1);
        EXPECT_EQ(Shown(), c.text) << c.paper << " " << c.orientation << "/" << c.mixOrientation << " "
                                   << c.rotation;
    }
}

// The pair is found by keyword and shown by its PaperSize display name: "A4" leads to "A3", shown
// as "A3 (297 x 420 mm)".
TEST_F(MixedSizeTextTest, ThePairedSizeShowsItsDisplayNameOrNothing)
{
    // "Legal" comes last on purpose: the window still holds the A4 name from the row before, so an
    // empty result shows that Refresh clears old text.
    const struct {
        const char* paper;
        const char16_t* text;
    } cases[] = {{"A4", u"A3 (297 x 420 mm)"}, {"A3", u"A4 (210 x 297 mm)"}, {"Legal", u""}};
    for (const auto& c : cases) {
        model_.options["PaperSize"] = c.paper;
        Kvpf::CStaticText_MixPageSize size(owner_.get(), &dataMgr_, dialog_, "TXT_D010_MixPageSize", "DLG", 3);
        size.Initialize(nullptr);
        // The result is 1 even when the text becomes empty, as for "Legal".
        EXPECT_EQ(size.Refresh(), 1);
        EXPECT_EQ(Shown(), c.text) << c.paper;
    }
}

}  // namespace
}  // namespace controlstest
