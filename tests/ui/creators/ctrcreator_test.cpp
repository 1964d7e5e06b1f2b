// The control factory: the class of each layout type code, the unit
// selectors known by id, and the nodes that make no control.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "controls/checkbox.h"
#include "controls/factory/ctrcreator.h"
#include "controls/menu.h"
#include "controls/radiobutton.h"
#include "controls/statictext.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

TEST_F(ControlsTest, TheFactoryBuildsTheClassOfEachTypeCode)
{
    struct Case {
        const char* name;
        int typeCode;
        const std::type_info* type;  // null: no control
        int textKind;
    } cases[] = {
        {"TXT_A", 5, &typeid(Kvpf::CStaticText), 0},
        {"GRP_A", 6, &typeid(Kvpf::CStaticTextWithGroup), 0},
        {"TTL_A", 7, &typeid(Kvpf::CStaticTextTitle), 3},
        {"DSC_A", 8, &typeid(Kvpf::CStaticTextDescription), 0},
        {"RBN_A", 15, &typeid(Kvpf::CRadioButtons), 3},
        {"RBG_A", 16, &typeid(Kvpf::CRadioButtons_withGroupBox), 0},
        {"CHK_A", 18, &typeid(Kvpf::CCheckBox), 0},
        {"SCT_A", 30, &typeid(Kvpf::CStaticControl), 3},
        {"TXT_D034_UNITCUSTOMPAGEWIDTH", 5, &typeid(Kvpf::CStaticText_Units), 0},
        {"RBN_D034_CustomPageUnits", 15, &typeid(Kvpf::CRadioButtons_Units), 3},
        {"RB_A", 17, nullptr, 0},
        {"MN_A", 24, nullptr, 0},
        {"NODE_A", 28, nullptr, 0},
        {"SUB_A", 29, nullptr, 0},
        {"TAB_A", 1, nullptr, 0},
        {"EDT_A", 12, nullptr, 0},  // no "*InputType:"
        {"ODD_A", 31, nullptr, 0},
    };
    Kvpf::CCtrCreator creator(nullptr, &dataMgr_);
    for (const Case& c : cases) {
        dataMgr_.layout[c.name] = {"", c.typeCode};
        std::unique_ptr<Kvpf::CCtrlBase> control(creator.CreateControl(c.name, nullptr, "TAB_T001_Basic", nullptr));
        if (c.type == nullptr) {
            EXPECT_EQ(control, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.name;
        const Kvpf::CCtrlBase& made = *control;
        EXPECT_EQ(typeid(made), *c.type) << c.name;
        EXPECT_EQ(control->GetTextKind(), c.textKind) << c.name;
    }
    // A menu node makes a menu only through CreateMenu.
    EXPECT_NE(std::unique_ptr<Kvpf::CMenuEntry>(creator.CreateMenu(nullptr, 24, "MN_A", 1)), nullptr);
    EXPECT_EQ(Kvpf::CCtrlBase::LiveControls(), 0);
}

}  // namespace
}  // namespace controlstest
