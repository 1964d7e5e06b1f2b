// The time control: a value of hour * 256 + minute shows as " HH : mm" and
// a time the user sets is stored the same way.
#include <gtest/gtest.h>

#include <string>

#include "controls/timectrl.h"
#include "machine/ui.h"
#include "ui/fixtures/pictures_fixture.h"
#include "win/commctrl.h"

namespace {

using namespace picturestest;

// Checks the time control both ways on the fixture's picker. A stored number is shown as text, and
// a time set in the picker goes back to the setting once OnDateTimeChange runs. It also checks
// which windows the control claims as its own.
class TimeCtrlTest : public PicturesTest {};

TEST_F(TimeCtrlTest, StoredTimeShowsAsHoursAndMinutesAndAChangeIsStored)
{
    // 0x0A1E is 10 * 256 + 30 = 2590, hence 10 : 30.
    dataMgr_->SetOptionA("PrintAt", std::to_string(0x0A1E));
    Kvpf::CTimeCtrl control(owner_.get(), dataMgr_.get(), dialog_, "DTP_T090_PrintAt", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    control.EndUpdate();
    HWND picker = Item(kTimeItem);
    EXPECT_EQ(machine::ui::Text(picker), u" 10 : 30");

    SYSTEMTIME time{};
    // Reading the full time first keeps the date fields valid when it is written back.
    ASSERT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)), GDT_VALID);
    time.wHour = 7;
    time.wMinute = 5;
    ASSERT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)));
    Kvpf::CMsgInfo msg(WM_NOTIFY, kTimeItem, 0, dialog_);
    control.OnDateTimeChange(msg);
    std::string value;
    dataMgr_->GetOptionA("PrintAt", value);
    // 7 * 256 + 5 = 1797.
    EXPECT_EQ(value, std::to_string(0x0705));
    EXPECT_EQ(msg.updatePosted, 0);
}

TEST_F(TimeCtrlTest, PickerAndItsArrowsAreTheControlsWindows)
{
    Kvpf::CTimeCtrl control(owner_.get(), dataMgr_.get(), dialog_, "DTP_T090_PrintAt", Kvpf::kTextKindTitle);
    ASSERT_TRUE(control.Initialize(nullptr));
    control.EndUpdate();
    HWND picker = Item(kTimeItem);
    // The arrows are a child window of the picker with a handle of their own.
    HWND arrows = GetWindow(picker, GW_CHILD);
    ASSERT_NE(arrows, nullptr);
    EXPECT_TRUE(control.IsCtrlWindow(picker));
    EXPECT_TRUE(control.IsCtrlWindow(arrows));
    EXPECT_FALSE(control.IsCtrlWindow(nullptr));
    EXPECT_FALSE(control.IsCtrlWindow(Item(kSliderItem)));
}

}  // namespace
