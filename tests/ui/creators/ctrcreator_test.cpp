// The control factory: a control made from a layout node's type code shows
// its feature's value on its dialog item and changes the setting when the
// person uses it; the nodes that make no control make nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/factory/ctrcreator.h"
#include "controls/menu.h"
#include "controls/msginfo.h"
#include "machine/ui.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

class CtrCreatorTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        AddPickOne("Duplex", u"2-&Sided", {{"None", u"Off"}, {"Long", u"Long Edge"}, {"Short", u"Short Edge"}}, "Long");
        AddPickOne("Collate", u"&Collate", {{"False", u"No"}, {"True", u"Yes"}}, "True");
        AddPickOne("Units", u"Units", {{"Millimeter", u"mm"}, {"Inches", u"in"}}, "Millimeter");
        model_.optionLists[{"Units", 0}].push_back("Points");  // a third option for a group's third button
        // A page's unit selector starts at the description's default.
        model_.featureAttributes[{"Units", "DefaultOption"}] = {"Inches"};
        dataMgr_.strings = {{13093, u"millimetres"}, {13094, u"inches"}};
        model_.optionAttributes[{"Duplex", "Long", "*Description:"}] = {"Turns on the long edge"};
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    // A dialog item with the template's text, in the dialog's plain font.
    void Item(int id, const char16_t* windowClass, DWORD style, const char16_t* text = u"")
    {
        HWND item = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, id, 100, 10, dialog_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    }
    // A group box of three radio buttons, first + 1 to first + 3, one per
    // option of the feature.
    void RadioGroup(const std::string& name, const std::string& feature, int typeCode, int first)
    {
        Item(first, u"Button", BS_GROUPBOX);
        LayoutNode group(feature, typeCode, static_cast<DWORD>(first));
        for (int n = 1; n <= 3; ++n) {
            Item(first + n, u"Button", BS_AUTORADIOBUTTON);
            const std::string node = name + "_RB" + std::to_string(n);
            dataMgr_.layout[node] = LayoutNode(feature, 17, static_cast<DWORD>(first + n));
            group.children.push_back(node);
        }
        dataMgr_.layout[name] = group;
    }
    bool ShownBold(int id) const
    {
        LOGFONTW font{};
        const auto handle = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog_, id), WM_GETFONT, 0, 0));
        return handle != nullptr && GetObjectW(handle, sizeof font, &font) != 0 && font.lfWeight >= FW_BOLD;
    }

    HWND dialog_ = nullptr;
};

TEST_F(CtrCreatorTest, AMadeControlShowsItsFeatureAndChangesItWhenUsed)
{
    // The dialog item a row's node is bound to, as its template makes it. A
    // radio group (no window class) is a group box at `id` and three radio
    // buttons after it, one per option of the feature.
    struct Template {
        int id;
        const char16_t* windowClass;
        DWORD style;
        const char16_t* text;
    };
    struct Case {
        const char* name;
        const char* feature;    // "": bound to none
        int typeCode;           // the layout node's type
        Template item;
        const char* current;    // the feature's option before the control is made; null: not set
        const char16_t* shown;  // text of the first item; null: not compared
        bool bold;              // the first item's caption in the bold title font
        int checkedItem;        // item that shows the current value checked; 0: none
        int clickedItem;        // radio button or check box the person uses; 0: nothing to use
        const char* setting;    // the feature's setting afterwards; null: not compared
    } cases[] = {
        // A check box shows its feature's name and its value, and unticked
        // sets the other option.
        {"CHK_A", "Collate", 18, {200, u"Button", BS_AUTOCHECKBOX, u""}, "True", u"&Collate", false, 200, 200, "False"},
        // A text shows the feature's name; a title the same, in bold.
        {"TXT_A", "Collate", 5, {240, u"Static", 0, u""}, nullptr, u"&Collate", false, 0, 0, nullptr},
        {"TTL_A", "Collate", 7, {241, u"Static", 0, u""}, nullptr, u"&Collate", true, 0, 0, nullptr},
        // The unit text shows the unit chosen, not the feature's name.
        {"TXT_D034_UNITCUSTOMPAGEWIDTH", "Units", 5, {242, u"Static", 0, u""}, "Millimeter", u"millimetres", false, 0,
         0, nullptr},
        // A description shows the current option's description.
        {"DSC_A", "Duplex", 8, {243, u"Static", 0, u""}, "Long", u"Turns on the long edge", false, 0, 0, nullptr},
        // A group box bound to a feature shows its name in bold; one bound
        // to none is the template's own frame and keeps its caption.
        {"GRP_A", "Duplex", 6, {244, u"Button", BS_GROUPBOX, u""}, nullptr, u"2-&Sided", true, 0, 0, nullptr},
        {"GRP_B", "", 6, {245, u"Button", BS_GROUPBOX, u"Frame"}, nullptr, u"Frame", true, 0, 0, nullptr},
        // A static control (a picture) keeps the template's text.
        {"SCT_A", "Duplex", 30, {246, u"Static", 0, u"Picture"}, nullptr, u"Picture", false, 0, 0, nullptr},
        // Radio buttons, with or without their own group box: the current
        // option checked, the one clicked chosen.
        {"RBN_A", "Duplex", 15, {210, nullptr, 0, nullptr}, "Long", nullptr, false, 212, 213, "Short"},
        {"RBG_A", "Duplex", 16, {220, nullptr, 0, nullptr}, "Short", nullptr, false, 223, 221, "None"},
        // The page's unit selector starts at the description's default, not
        // at the unit chosen.
        {"RBN_D034_CustomPageUnits", "Units", 15, {230, nullptr, 0, nullptr}, "Millimeter", nullptr, false, 232, 0,
         "Inches"},
    };
    Kvpf::CCtrCreator creator(nullptr, &dataMgr_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.item.windowClass == nullptr) {
            RadioGroup(c.name, c.feature, c.typeCode, c.item.id);
        } else {
            Item(c.item.id, c.item.windowClass, c.item.style, c.item.text);
            dataMgr_.layout[c.name] = LayoutNode(c.feature, c.typeCode, static_cast<DWORD>(c.item.id));
        }
        if (c.current != nullptr) model_.options[c.feature] = c.current;
        std::unique_ptr<Kvpf::CCtrlBase> control(creator.CreateControl(c.name, dialog_, "TAB_T001_Basic", nullptr));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->Initialize(nullptr));
        control->EndUpdate();
        const int first = c.item.id;
        if (c.shown != nullptr) EXPECT_EQ(machine::ui::Text(GetDlgItem(dialog_, first)), c.shown);
        EXPECT_EQ(ShownBold(first), c.bold);
        if (c.checkedItem != 0) EXPECT_EQ(IsDlgButtonChecked(dialog_, c.checkedItem), BST_CHECKED);
        if (c.clickedItem != 0) {
            if (c.clickedItem == 200)
                CheckDlgButton(dialog_, c.clickedItem, BST_UNCHECKED);
            else
                CheckRadioButton(dialog_, first + 1, first + 3, c.clickedItem);
            Kvpf::CMsgInfo click(WM_COMMAND, MAKEWPARAM(c.clickedItem, BN_CLICKED), 0, dialog_);
            EXPECT_EQ(control->OnCommand(click), 1);
        }
        if (c.setting != nullptr) EXPECT_EQ(model_.options[c.feature], c.setting);
    }
    EXPECT_EQ(Kvpf::CCtrlBase::LiveControls(), 0);
}

TEST_F(ControlsTest, NodesThatAreNoControlOfTheirOwnMakeNothing)
{
    const std::pair<const char*, int> cases[] = {
        {"RB_A", 17}, {"MN_A", 24}, {"NODE_A", 28}, {"SUB_A", 29}, {"TAB_A", 1},
        {"EDT_A", 12},  // no "*InputType:"
        {"ODD_A", 31}};
    Kvpf::CCtrCreator creator(nullptr, &dataMgr_);
    for (const auto& [name, typeCode] : cases) {
        dataMgr_.layout[name] = {"", typeCode};
        EXPECT_EQ(std::unique_ptr<Kvpf::CCtrlBase>(creator.CreateControl(name, nullptr, "TAB_T001_Basic", nullptr)),
                  nullptr)
            << name;
    }
    // A menu node makes a menu only through CreateMenu.
    EXPECT_NE(std::unique_ptr<Kvpf::CMenuEntry>(creator.CreateMenu(nullptr, 24, "MN_A", 1)), nullptr);
    EXPECT_EQ(Kvpf::CCtrlBase::LiveControls(), 0);
}

}  // namespace
}  // namespace controlstest
