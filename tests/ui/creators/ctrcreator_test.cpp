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
        dataMgr_.strings = {{13093, u"millimetres"}, {13094, u"inches"}};
        model_.optionAttributes[{"Duplex", "Long", "*Description:"}] = {"Turns on the long edge"};
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    void Item(int id, const char16_t* windowClass, DWORD style)
    {
        CreateWindowExW(0, windowClass, u"", WS_CHILD | WS_VISIBLE | style, 0, id, 100, 10, dialog_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    HWND dialog_ = nullptr;
};

TEST_F(CtrCreatorTest, AMadeControlShowsItsFeatureAndChangesItWhenUsed)
{
    struct Case {
        const char* name;
        int typeCode;
        const char* feature;
        const char16_t* shown;  // text of the first item; null: not compared
        int checkedItem;        // item that shows the current value checked; 0: none
        int clickedItem;        // item the person uses; 0: nothing to use
        const char* chosen;     // the setting after that use
    } cases[] = {
        {"CHK_A", 18, "Collate", u"&Collate", 200, 200, "False"},
        {"TXT_D034_UNITCUSTOMPAGEWIDTH", 5, "Units", u"millimetres", 0, 0, nullptr},
        {"DSC_A", 8, "Duplex", u"Turns on the long edge", 0, 0, nullptr},
        {"RBN_A", 15, "Duplex", nullptr, 202, 203, "Short"},
    };
    // The items of each node: a check box, a group box with one radio button
    // per option, and two static texts.
    Item(200, u"Button", BS_AUTOCHECKBOX);
    Item(210, u"Button", BS_GROUPBOX);
    for (int id = 201; id <= 203; ++id) Item(id, u"Button", BS_AUTORADIOBUTTON);
    Item(220, u"Static", 0);
    Item(230, u"Static", 0);
    dataMgr_.layout["CHK_A"] = LayoutNode("Collate", 18, 200);
    LayoutNode group("Duplex", 15, 210);
    for (int n = 0; n < 3; ++n) {
        const std::string node = "RB_" + std::to_string(n);
        dataMgr_.layout[node] = LayoutNode("Duplex", 17, static_cast<DWORD>(201 + n));
        group.children.push_back(node);
    }
    dataMgr_.layout["RBN_A"] = group;
    dataMgr_.layout["TXT_D034_UNITCUSTOMPAGEWIDTH"] = LayoutNode("Units", 5, 220);
    dataMgr_.layout["DSC_A"] = LayoutNode("Duplex", 8, 230);

    Kvpf::CCtrCreator creator(nullptr, &dataMgr_);
    for (const Case& c : cases) {
        std::unique_ptr<Kvpf::CCtrlBase> control(creator.CreateControl(c.name, dialog_, "TAB_T001_Basic", nullptr));
        ASSERT_NE(control, nullptr) << c.name;
        ASSERT_TRUE(control->Initialize(nullptr)) << c.name;
        control->EndUpdate();
        const auto first = static_cast<int>(dataMgr_.layout[c.name].item);
        if (c.shown != nullptr) EXPECT_EQ(machine::ui::Text(GetDlgItem(dialog_, first)), c.shown) << c.name;
        if (c.checkedItem != 0) EXPECT_EQ(IsDlgButtonChecked(dialog_, c.checkedItem), BST_CHECKED) << c.name;
        if (c.clickedItem == 0) continue;
        if (c.typeCode == 18)
            CheckDlgButton(dialog_, c.clickedItem, BST_UNCHECKED);
        else
            CheckRadioButton(dialog_, 201, 203, c.clickedItem);
        Kvpf::CMsgInfo click(WM_COMMAND, MAKEWPARAM(c.clickedItem, BN_CLICKED), 0, dialog_);
        EXPECT_EQ(control->OnCommand(click), 1) << c.name;
        EXPECT_EQ(model_.options[c.feature], c.chosen) << c.name;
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
