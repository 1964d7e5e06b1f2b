// The zoom value of the Basic tab: read-only whenever the application zoom
// is off, whatever the layout; a text that is no whole number within the
// zoom's range is refused whatever the application zoom holds.
#include "pages/basiccontrols.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/dlgclasses/edits.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/window.h"

namespace {

// Runs the zoom edit box on a real edit window and checks its read-only state and the texts it
// refuses. SetUp creates the window, describes the control and its range of 25 to 400 in the data
// manager and model, and sets the starting options. Each test builds a box, initialises it, then
// changes options in the model and asks the box again.
constexpr int kZoomItem = 1057;

class ZoomValueBoxTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        parent_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // For a child window the menu argument carries the control id. The layout node below has
        // to name the same id, as that is the link between the control's name and this window.
        edit_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 14, parent_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kZoomItem)), nullptr, nullptr);
        ASSERT_NE(edit_, nullptr);
        dataMgr_.layout["EDT_T013_SpecifyZoomValue"] = controlstest::LayoutNode("SpecifyZoomValue", 0, kZoomItem);
        dataMgr_.featureNames["SpecifyZoomValue"] = u"Zoom";
        model_.featureAttributes[{"SpecifyZoomValue", "*InputType:"}] = {"Integer"};
        model_.featureAttributes[{"SpecifyZoomValue", "*MinValue:"}] = {"25"};
        model_.featureAttributes[{"SpecifyZoomValue", "*MaxValue:"}] = {"400"};
        model_.options = {{"SpecifyZoomValue", "150"}, {"ApplicationZoom", "On"}, {"MultipleUp", "None"},
                          {"PageLayout", "None"}};
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so the parent may still be null.
        // Destroying it destroys the edit window with it.
        if (parent_ != nullptr) DestroyWindow(parent_);
        ControlsTest::TearDown();
    }

    HWND parent_ = nullptr;
    HWND edit_ = nullptr;
};

TEST_F(ZoomValueBoxTest, ReadOnlyWheneverTheApplicationZoomIsOff)
{
    // The expected state depends on the first column alone. Booklet and Poster appear with both
    // zoom settings to show that the page layout changes nothing.
    const struct {
        const char* zoom;
        const char* nup;
        const char* layout;
        bool readOnly;
    } cases[] = {
        {"Off", "None", "None", true},     {"Off", "None", "Poster", true}, {"Off", "None", "Booklet", true},
        {"Off", "2Up", "None", true},      {"On", "None", "None", false},   {"On", "None", "Booklet", false},
        {"On", "None", "Poster", false},
    };
    // One box serves all rows, so going from the Off rows to the On rows also checks that the
    // read-only state is lifted again.
    Kvpf::CEditBox_ApplicationZoom box(nullptr, &dataMgr_, parent_, "EDT_T013_SpecifyZoomValue", 1);
    ASSERT_TRUE(box.Initialize(nullptr));
    for (const auto& c : cases) {
        model_.options["ApplicationZoom"] = c.zoom;
        model_.options["MultipleUp"] = c.nup;
        model_.options["PageLayout"] = c.layout;
        box.OnUpdate(0, false);
        const bool readOnly = (GetWindowLongPtrW(edit_, GWL_STYLE) & ES_READONLY) != 0;
        EXPECT_EQ(readOnly, c.readOnly) << c.zoom << " " << c.nup << " " << c.layout;
    }
}

TEST_F(ZoomValueBoxTest, TextsOutsideTheRangeAreRefusedAlsoWithTheApplicationZoomOff)
{
    Kvpf::CEditBox_ApplicationZoom box(nullptr, &dataMgr_, parent_, "EDT_T013_SpecifyZoomValue", 1);
    ASSERT_TRUE(box.Initialize(nullptr));
    box.GetDspInfo()->Refresh("SpecifyZoomValue");
    for (const char* zoom : {"On", "Off"}) {
        model_.options["ApplicationZoom"] = zoom;
        model_.options["PageLayout"] = "Booklet";
        // 24 lies just below the minimum of 25 and 9999 above the maximum of 400; the others are
        // no whole number, the empty text included. The 400 accepted below shows that the upper
        // limit belongs to the range.
        for (const char16_t* refused : {u"abc", u"9999", u"24", u"", u"1.5"}) {
            std::u16string text(refused);
            EXPECT_TRUE(box.IsInvalidNumber(text)) << zoom;
        }
        std::u16string accepted = u"400";
        EXPECT_FALSE(box.IsInvalidNumber(accepted)) << zoom;
    }
}

}  // namespace
