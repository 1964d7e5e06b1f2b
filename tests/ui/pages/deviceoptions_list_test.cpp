// The list of installed options draws each row in two columns: the
// option's name in the left half, the current setting of the feature it
// names in the right half.
#include "pages/deviceoptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/dspinfo.h"
#include "machine/gdi.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/gdi.h"

namespace {

// Draws both rows of the list into a memory device context and checks the text calls recorded in
// that context's journal, so no visible window is needed. The fixture gives one feature two
// options whose keywords are themselves features. A row's left text is therefore the option's own
// name, and its right text is the current option of the feature with that keyword.
class OptionListDrawingTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The row is expected to read "Hard Disk", so the spaces around this name have to be
        // trimmed before it is shown.
        AddPickOne("InstallableOptionList", u"Installable Options",
                   {{"HardDisk", u"  Hard Disk "}, {"Finisher", u"Finisher"}}, "HardDisk");
        AddPickOne("HardDisk", u"Hard Disk", {{"False", u"Not Installed"}, {"True", u"Installed"}}, "True");
        AddPickOne("Finisher", u"Finisher", {{"None", u"None"}, {"CFinisher", u"Finisher C"}}, "CFinisher");
        dataMgr_.layout["LST_D032_InstallableOptionList"] = controlstest::LayoutNode("InstallableOptionList", 17, 0);
    }
};

TEST_F(OptionListDrawingTest, EachRowDrawsTheOptionLeftAndItsSettingRightInTheTwoHalves)
{
    Kvpf::CListBox_OptionList list(nullptr, &dataMgr_, nullptr, "LST_D032_InstallableOptionList", 0);
    Kvpf::CDspInfo* info = Kvpf::CDspInfo::CreateDspInfo(&dataMgr_, "InstallableOptionList", dataMgr_.GetCstHandler());
    info->Initialize("InstallableOptionList");
    list.SetDspInfo(info);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    // The row is 200 wide and splits at 100: the name gets 1 to 100 and the setting 101 to 200, so
    // each half starts one pixel in.
    item.rcItem = RECT{0, 16, 200, 32};
    struct Row {
        DWORD option;
        const char16_t* left;
        const char16_t* right;
    };
    for (const Row& row : {Row{0, u"Hard Disk", u"Installed"}, Row{1, u"Finisher", u"Finisher C"}}) {
        std::u16string left, right;
        list.GetItemTexts(row.option, left, right);
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(right, row.right);
        // Both rows draw into the same device context; without this the second row would also
        // count the first row's two texts.
        machine::ClearDcJournal(dc);
        list.DrawItemText(item, row.option);
        std::vector<machine::DcCall> texts;
        for (const machine::DcCall& call : machine::DcJournal(dc))
            if (call.call == "DrawTextW") texts.push_back(call);
        ASSERT_EQ(texts.size(), 2u) << row.option;
        EXPECT_EQ(texts[0].text, row.left);
        EXPECT_EQ(texts[1].text, row.right);
        EXPECT_EQ(texts[0].rect.left, 1);
        EXPECT_EQ(texts[0].rect.right, 100);
        EXPECT_EQ(texts[1].rect.left, 101);
        EXPECT_EQ(texts[1].rect.right, 200);
        for (const machine::DcCall& call : texts) {
            EXPECT_EQ(call.flags, UINT{DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS});
            EXPECT_EQ(call.rect.top, 16);
        }
    }
    DeleteDC(dc);
}

}  // namespace
