// The paper menu's entries that open option dialogs carry a check mark
// while their options are in use, on top of the flags of their state.
#include "pages/statuslinks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "controls/dlgclasses/combos.h"
#include "pages/pagesettings.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

// Checks two things about the paper and output controls: the check mark on three menu entries, and
// how the output-method list places or hides itself. The menu test writes a case's settings into
// the model, builds the entry by name and reads the flags of its state. The list tests create real
// windows for a dialog, a combo box and its title, tie them to the control through the layout, and
// call Initialize. They then compare window positions and visibility, so the windows have to exist
// before the control is built.
class MenuCheckMarksTest : public controlstest::ControlsTest {};

struct CheckMarkCase {
    const char* entry;
    std::map<std::string, std::string> settings;
    bool checked;
};

std::unique_ptr<Kvpf::CMenuAction> MakeEntry(const std::string& name, Kvpf::IDataMgr* dataMgr)
{
    if (name == "MI_TransparencySeparators")
        return std::make_unique<Kvpf::CMenuAction_TransparencySeparators>(nullptr, dataMgr, nullptr, name, 100);
    if (name == "MI_MixedSizeSettings")
        return std::make_unique<Kvpf::CMenuAction_MixedSizeSettings>(nullptr, dataMgr, nullptr, name, 100);
    // The separators and covers entry is the fallback: any name other than the two above ends
    // here, so a new entry name needs its own branch.
    return std::make_unique<Kvpf::CMenuAction_SeparatorsCovers>(nullptr, dataMgr, nullptr, name, 100);
}

TEST_F(MenuCheckMarksTest, AnEntryIsCheckedExactlyWhileItsOptionsAreInUse)
{
    // For the separators and covers entry one of the three switches is enough. "AddBackCover"
    // alone checks it although the other two cannot be read.
    const CheckMarkCase cases[] = {
        {"MI_TransparencySeparators", {{"SeparatorOptions", "None"}}, false},
        {"MI_TransparencySeparators", {{"SeparatorOptions", "Printed"}}, true},
        {"MI_TransparencySeparators", {{"SeparatorOptions", "Blank"}}, true},
        // Option keywords compare byte for byte.
        {"MI_TransparencySeparators", {{"SeparatorOptions", "blank"}}, false},
        // A setting that cannot be read is not in use.
        {"MI_TransparencySeparators", {}, false},
        {"MI_MixedSizeSettings", {{"EnableMixSizePrint", "True"}}, true},
        {"MI_MixedSizeSettings", {{"EnableMixSizePrint", "False"}}, false},
        {"MI_SeparatorsCovers", {{"AddFrontCover", "Off"}, {"AddBackCover", "Off"}, {"InsertSeparators", "On"}}, true},
        {"MI_SeparatorsCovers", {{"AddBackCover", "On"}}, true},
        {"MI_SeparatorsCovers", {{"AddFrontCover", "Off"}, {"AddBackCover", "Off"}, {"InsertSeparators", "Off"}},
         false},
    };
    for (const CheckMarkCase& c : cases) {
        // Everything is cleared first, so the case with no settings meets a feature that is really
        // missing.
        model_.options.clear();
        for (const auto& [feature, option] : c.settings) model_.options[feature] = option;
        const std::unique_ptr<Kvpf::CMenuAction> entry = MakeEntry(c.entry, &dataMgr_);
        const UINT flags = entry->GetMenuState();
        // The flag is masked out because other state bits may be set alongside it.
        EXPECT_EQ((flags & MF_CHECKED) != 0, c.checked) << c.entry << " " << c.settings.size();
        // The state's own flags stay: an entry in normal state is not grayed.
        EXPECT_EQ(flags & MF_GRAYED, 0u) << c.entry;
    }
}

// The output-method list initialises as the output-colour list: without a
// finisher it moves with its title by the offset of the description;
// with its feature missing it hides itself and its title.
class OutputMethodListTest : public controlstest::ControlsTest {
protected:
    // These numbers are both the control ids of the two windows and the ids in the layout node
    // below. They have to match for the control to find its windows.
    static constexpr int kListItem = 1201;
    static constexpr int kTitleItem = 1202;

    void SetUp() override
    {
        ControlsTest::SetUp();
        // The parent must be visible as well, because IsWindowVisible answers false for a child
        // whose parent is hidden.
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        list_ = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 40,
                                200, 120, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListItem)), nullptr,
                                nullptr);
        title_ = CreateWindowExW(0, u"Static", u"Output", WS_CHILD | WS_VISIBLE, 10, 20, 200, 14, dialog_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTitleItem)), nullptr, nullptr);
        AddPickOne("OutputMethod", u"Output Method", {{"FaceDown", u"Face Down"}, {"FaceUp", u"Face Up"}}, "FaceUp");
        // insert leaves a setting that is already there as it is, so these values only fill gaps.
        model_.options.insert({{"PDLKind", "PS"}, {"Finisher", "None"}, {"pfsst_FeatureSet", "MQ"},
                               {"CoilPunch", "False"}});
        // The offset is a text taken from the strings and not a number. Without it the test would
        // have no distance to move by.
        dataMgr_.strings[Kvpf::kNoFinisherOffsetText] = u"24";
        dataMgr_.layout["CMB_T003_OutputMethod"] = controlstest::LayoutNode("OutputMethod", 9, kListItem, kTitleItem);
    }
    void TearDown() override
    {
        // Destroying the parent destroys the list and the title with it. It happens before the
        // fixture's own TearDown.
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    // The value is in screen coordinates, so the tests use only differences between two readings.
    LONG Top(HWND window) const
    {
        RECT at{};
        GetWindowRect(window, &at);
        return at.top;
    }

    HWND dialog_ = nullptr;
    HWND list_ = nullptr;
    HWND title_ = nullptr;
};

TEST_F(OutputMethodListTest, MovesWithItsTitleOnlyWithoutAFinisher)
{
    // Both conditions are needed for a move: no finisher and PostScript. The second case breaks
    // the first condition, the third breaks the other.
    const struct {
        const char* finisher;
        const char* pdl;
        bool moves;
    } cases[] = {{"None", "PS", true}, {"Staple", "PS", false}, {"None", "PLW", false}};
    for (const auto& c : cases) {
        // Measured anew for each case, because the windows stay where the previous case left them.
        const LONG listTop = Top(list_);
        const LONG titleTop = Top(title_);
        model_.options["Finisher"] = c.finisher;
        model_.options["PDLKind"] = c.pdl;
        Kvpf::CComboBox_OutputMethod list(nullptr, &dataMgr_, dialog_, "CMB_T003_OutputMethod");
        EXPECT_TRUE(list.Initialize(nullptr)) << c.finisher << " " << c.pdl;
        // The offset counts in dialog units: both windows move alike.
        const LONG moved = Top(list_) - listTop;
        EXPECT_EQ(moved != 0, c.moves) << c.finisher << " " << c.pdl;
        // The title must move by the same distance as the list, including zero, or the two would
        // drift apart.
        EXPECT_EQ(Top(title_) - titleTop, moved) << c.finisher << " " << c.pdl;
        EXPECT_TRUE(IsWindowVisible(list_));
    }
}

TEST_F(OutputMethodListTest, HidesItselfAndItsTitleWithoutItsFeature)
{
    // With the option erased, Initialize answers false and hides both windows, which were visible
    // from SetUp on.
    model_.options.erase("OutputMethod");
    Kvpf::CComboBox_OutputMethod list(nullptr, &dataMgr_, dialog_, "CMB_T003_OutputMethod");
    EXPECT_FALSE(list.Initialize(nullptr));
    EXPECT_FALSE(IsWindowVisible(list_));
    EXPECT_FALSE(IsWindowVisible(title_));
}

}  // namespace
