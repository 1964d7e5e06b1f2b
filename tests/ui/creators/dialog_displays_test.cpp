// Every control id of the dialog-specific creators placed in a dialog of
// its own code ("D001", "T003", ...) with a template holding one item per
// id: each dialog opened as a display opens it binds every id with a class
// of its own to that class, and closing it leaves no control, window or
// drawing object behind.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/factory/ctrcreator.h"
#include "controls/factory/dlgclassrows.h"
#include "display/dspdlg.h"
#include "favorites/favoriteeditdlg.h"
#include "favorites/favoritesaveload.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "ui/fixtures/display_fixture.h"
#include "win/user.h"

namespace displaytest {
namespace {

// The layout keyword and template item of an id by its kind prefix.
struct KindRow {
    const char* prefix;
    const char* keyword;
    const char* item;  // %d: the item id
};

constexpr KindRow kKinds[] = {
    {"CMB_", "*ComboBox:", "COMBOBOX %d, 7, %d, 140, 80, CBS_DROPDOWNLIST | WS_VSCROLL"},
    {"EDT_", "*EditBox:", "EDITTEXT %d, 7, %d, 140, 14, ES_AUTOHSCROLL"},
    {"SPN_", "*SpinEditBox:", "EDITTEXT %d, 7, %d, 140, 14, ES_AUTOHSCROLL"},
    {"BTN_", "*PushButton:", "PUSHBUTTON \"B\", %d, 7, %d, 80, 14"},
    {"RBN_", "*RadioButtons:", "LTEXT \"R\", %d, 7, %d, 140, 10"},
    {"CHK_", "*CheckBox:", "AUTOCHECKBOX \"C\", %d, 7, %d, 140, 14"},
    {"TXT_", "*StaticText:", "LTEXT \"T\", %d, 7, %d, 140, 10"},
    {"ST_", "*StaticText:", "LTEXT \"T\", %d, 7, %d, 140, 10"},
    {"BMP_", "*Bitmap:", "LTEXT \"\", %d, 7, %d, 40, 20"},
    {"LST_", "*ListBox:", "LISTBOX %d, 7, %d, 140, 40, LBS_NOTIFY"},
    {"SLD_", "*Slider:", "CONTROL \"\", %d, \"msctls_trackbar32\", 0, 7, %d, 140, 14"},
    {"TV_", "*Tree:", "CONTROL \"\", %d, \"SysTreeView32\", 0, 7, %d, 140, 40"},
    {"TRE_", "*Tree:", "CONTROL \"\", %d, \"SysTreeView32\", 0, 7, %d, 140, 40"},
};

const KindRow& KindOf(const std::string& id)
{
    for (const KindRow& row : kKinds)
        if (id.rfind(row.prefix, 0) == 0) return row;
    return kKinds[3];  // "BTN_PaperOutputDefaults"
}

// The dialog or tab code of an id: "D001" of "CMB_D001_AccountingSystem";
// the one id without a code belongs to the paper/output tab.
std::string CodeOf(const std::string& id)
{
    const std::size_t start = id.find('_') + 1;
    const std::string code = id.substr(start, id.find('_', start) - start);
    return code.size() == 4 && (code[0] == 'D' || code[0] == 'T' || code[0] == 'C') ? code : "T003";
}

std::string Format(const char* pattern, int id, int y)
{
    char line[160];
    std::snprintf(line, sizeof(line), pattern, id, y);
    return line;
}

struct FixtureDescription {
    std::string layout;
    std::string script;
    std::map<std::string, std::vector<std::string>> dialogs;  // dialog name -> ids
};

FixtureDescription BuildFixture()
{
    FixtureDescription fixture;
    std::map<std::string, std::vector<std::string>> byCode;
    for (const Kvpf::SpecificStep& step : Kvpf::DialogSpecificSteps())
        for (const Kvpf::SpecificRow& row : step.rows) byCode[CodeOf(std::string(row.id))].emplace_back(row.id);
    fixture.layout = "*Feature: RESDLL\n{\n    *Option: LayoutRes\n    {\n        *Name: disp.dll\n    }\n}\n";
    fixture.script = "#include \"rcdefs.h\"\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n";
    int templateId = 200;
    int itemId = 1000;
    for (const auto& [code, ids] : byCode) {
        const std::string dialog = "DLG_" + code + "_Fixture";
        fixture.dialogs[dialog] = ids;
        fixture.layout += "*Dialog: " + dialog + "\n{\n    *Resource: RESDLL.LayoutRes." +
                          std::to_string(templateId) + "\n";
        fixture.script += std::to_string(templateId) + " DIALOGEX 0, 0, 200, " +
                          std::to_string(20 * ids.size() + 40) +
                          "\nSTYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION\nCAPTION \"" + dialog +
                          "\"\nFONT 8, \"MS Shell Dlg\"\nBEGIN\n";
        int y = 7;
        for (const std::string& id : ids) {
            const KindRow& kind = KindOf(id);
            // A tree keeps itself only with a node to show.
            const std::string node = std::string(kind.keyword) == "*Tree:"
                                         ? "        *Node: NODE_" + id + "\n        {\n            *Feature: Duplex\n        }\n"
                                         : std::string();
            fixture.layout += std::string("    ") + kind.keyword + " " + id +
                              "\n    {\n        *Resource: RESDLL.LayoutRes." + std::to_string(itemId) +
                              "\n        *Feature: Duplex\n" + node + "    }\n";
            fixture.script += "    " + Format(kind.item, itemId, y) + "\n";
            ++itemId;
            y += 20;
        }
        fixture.script += "    DEFPUSHBUTTON \"OK\", 1, 90, " + std::to_string(y) +
                          ", 50, 14\n    PUSHBUTTON \"Cancel\", 2, 145, " + std::to_string(y) + ", 50, 14\nEND\n";
        fixture.layout += "}\n";
        ++templateId;
    }
    return fixture;
}

class DlgSpecificDisplaysTest : public DisplayTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        fixture_ = BuildFixture();
        Load(u"C:\\DlgSpecific\\", fixture_.layout, fixture_.script);
        model_.optionLists[{"Duplex", 0}] = {"None", "DuplexLong"};
    }

    FixtureDescription fixture_;
};

TEST_F(DlgSpecificDisplaysTest, EveryDialogBindsItsIdsToTheirClassesAndLeavesNothingBehind)
{
    using machine::GdiObjectKind;
    const std::size_t windows = machine::ui::WindowCount();
    const std::size_t fonts = machine::GdiObjectCount(GdiObjectKind::Font);
    const std::size_t bitmaps = machine::GdiObjectCount(GdiObjectKind::Bitmap);
    const std::size_t brushes = machine::GdiObjectCount(GdiObjectKind::Brush);
    int context = 0;  // stands for the context of the other dialogs
    // The save and load dialogs' controls use their dialog's information,
    // the edit dialog's controls its working copy of the favorites.
    Kvpf::CDspFavoriteInfo favorites(nullptr, dataMgr_.get(), 0);
    Kvpf::CFavoriteEditCache editCache(dataMgr_.get());
    const auto contextOf = [&](const std::string& name) -> void* {
        const bool saveOrLoad = name.find("D018") != std::string::npos || name.find("D019") != std::string::npos;
        if (name.find("D048") != std::string::npos) return static_cast<Kvpf::CFavoriteDataCache*>(&editCache);
        return saveOrLoad ? static_cast<void*>(&favorites) : static_cast<void*>(&context);
    };

    // The class each control of the open dialog has, by its id.
    std::map<std::string, std::string> bound;
    machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
        if (kind != machine::ui::ModalKind::Dialog) return;
        auto* display = reinterpret_cast<Kvpf::CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
        if (display == nullptr) return;
        for (const auto& control : display->Controls()) {
            const Kvpf::CCtrlBase& made = *control;
            bound[control->GetName()] = typeid(made).name();
        }
        EndDialog(window, IDCANCEL);
    });

    std::size_t specific = 0;
    for (const auto& [name, ids] : fixture_.dialogs) {
        Kvpf::CDspDlg dialog(owner_.get(), dataMgr_.get(), name, 1);
        dialog.SetCreationContext(contextOf(name));
        bound.clear();
        EXPECT_EQ(dialog.Open(), IDCANCEL) << name;
        Kvpf::CCtrCreator creator(owner_.get(), dataMgr_.get());
        for (const std::string& id : ids) {
            std::unique_ptr<Kvpf::CCtrlBase> expected(creator.CreateDialogSpecificControl(id, nullptr, name, contextOf(name)));
            if (expected == nullptr) continue;  // the class comes with its page
            ++specific;
            const Kvpf::CCtrlBase& made = *expected;
            auto found = bound.find(id);
            ASSERT_NE(found, bound.end()) << id << " in " << name;
            EXPECT_EQ(found->second, typeid(made).name()) << id;
        }
    }
    EXPECT_GT(specific, 300u);
    EXPECT_EQ(Kvpf::CCtrlBase::LiveControls(), 0);
    EXPECT_EQ(machine::ui::WindowCount(), windows);
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::Font), fonts);
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::Bitmap), bitmaps);
    EXPECT_EQ(machine::GdiObjectCount(GdiObjectKind::Brush), brushes);
}

}  // namespace
}  // namespace displaytest
