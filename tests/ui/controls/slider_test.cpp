// The slider: its range is the feature's, a page step is the feature's
// "*Frequency:" and stops at the range's ends; the thumb's position is
// stored as the value.
#include <gtest/gtest.h>

#include <string>

#include "controls/slider.h"
#include "ui/fixtures/pictures_fixture.h"
#include "win/commctrl.h"

namespace {

using namespace picturestest;

// Checks how the slider turns scroll codes into stored "Density" values. Each test builds the
// control on the fixture's dialog item, finishes its setup with Initialize and EndUpdate, and then
// hands scroll messages straight to OnHScroll. The outcome is read back from the data manager, and
// in the paging test from the trackbar too, so that setting and thumb are seen to agree.
class SliderCtrlTest : public PicturesTest {
protected:
    std::string SliderValue()
    {
        std::string value;
        dataMgr_->GetOptionA("Density", value);
        return value;
    }
    LRESULT SliderScroll(Kvpf::CSliderCtrl& control, int code)
    {
        // The position half of wParam stays 0, so a stored value such as 73 can only have come
        // from the trackbar itself.
        Kvpf::CMsgInfo msg(WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(Item(kSliderItem)), dialog_);
        return control.OnHScroll(msg);
    }
};

struct SliderPageCase {
    const char* start;
    int code;
    const char* value;
};

TEST_F(SliderCtrlTest, PageStepsByTheFrequencyStopAtTheEnds)
{
    // With a step of 10, 95 + 10 = 105 is held at 100 and 5 - 10 = -5 at 0, while 50 moves freely
    // to 60 or 40.
    const SliderPageCase cases[] = {
        {"95", TB_PAGEDOWN, "100"},
        {"5", TB_PAGEUP, "0"},
        {"50", TB_PAGEDOWN, "60"},
        {"50", TB_PAGEUP, "40"},
    };
    for (const SliderPageCase& c : cases) {
        dataMgr_->SetOptionA("Density", c.start);
        Kvpf::CSliderCtrl control(owner_.get(), dataMgr_.get(), dialog_, "SLD_T090_Density", Kvpf::kTextKindTitle);
        ASSERT_TRUE(control.Initialize(nullptr));
        control.EndUpdate();
        EXPECT_EQ(control.GetFrequency(), 10);
        EXPECT_EQ(SendMessageW(Item(kSliderItem), TBM_GETRANGEMAX, 0, 0), 100);
        EXPECT_EQ(SendMessageW(Item(kSliderItem), TBM_GETPAGESIZE, 0, 0), 10);
        EXPECT_EQ(SliderScroll(control, c.code), 1) << c.start;
        EXPECT_EQ(SliderValue(), c.value) << c.start;
        EXPECT_EQ(std::to_string(SendMessageW(Item(kSliderItem), TBM_GETPOS, 0, 0)), c.value) << c.start;
    }
}

TEST_F(SliderCtrlTest, ThumbPositionIsStoredAndLineStepsWaitForTheEndOfTheMove)
{
    Kvpf::CSliderCtrl control(owner_.get(), dataMgr_.get(), dialog_, "SLD_T090_Density", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    control.EndUpdate();
    // TBM_SETPOS moves the thumb without a scroll message, so the setting stays at 50 until
    // OnHScroll stores it.
    SendMessageW(Item(kSliderItem), TBM_SETPOS, TRUE, 73);
    EXPECT_EQ(SliderScroll(control, TB_LINEDOWN), 0);
    EXPECT_EQ(SliderValue(), "50");
    EXPECT_EQ(SliderScroll(control, TB_ENDTRACK), 1);
    EXPECT_EQ(SliderValue(), "73");
}

TEST_F(SliderCtrlTest, MissingFrequencyKeepsOne)
{
    // The attribute has to go before the control is made, since the control takes up its frequency
    // while being set up. A page step then adds 1 to the starting 50.
    model_.featureAttributes.erase({"Density", "*Frequency:"});
    Kvpf::CSliderCtrl control(owner_.get(), dataMgr_.get(), dialog_, "SLD_T090_Density", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    control.EndUpdate();
    EXPECT_EQ(control.GetFrequency(), 1);
    EXPECT_EQ(SliderScroll(control, TB_PAGEDOWN), 1);
    EXPECT_EQ(SliderValue(), "51");
}

}  // namespace
