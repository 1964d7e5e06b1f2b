// Popup menus built from the layout: which items an option list, separators
// and a nested menu contribute, how a choice reaches the option, the help
// context menu, and the factory's menu entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/factory/ctrcreator.h"
#include "controls/menu.h"
#include "machine/ui.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/user.h"

namespace controlstest {
namespace {

// One line of the flattened menu tree; a nested menu's items follow the item that opens it.
struct ShownMenuItem {
    std::u16string text;  // "-" for a separator
    UINT state;
    bool submenu;
};

// Walks depth first, so positions in the result are not menu positions: Colour lands at index 4
// and its own options at 5 and 6, before the separator that follows Colour in the parent menu.
void MenuTestCollect(HMENU menu, std::vector<ShownMenuItem>& items)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU;
        // A failed assertion returns from this level of the recursion only, so a calling level
        // still goes on with its next item.
        ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
        // Holds 63 characters and the terminator; a longer caption is cut short, which also limits
        // the length seen for a padded first item.
        WCHAR text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.push_back({(info.fType & MFT_SEPARATOR) != 0 ? u"-" : std::u16string(text), info.fState,
                         info.hSubMenu != nullptr});
        if (info.hSubMenu != nullptr) MenuTestCollect(info.hSubMenu, items);
    }
}

class MenuTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // A plain static window is enough here: it only serves as the parent and the anchor the
        // menu opens from.
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        AddPickOne("InputBin", u"Source", {{"Auto", u"Auto"}, {"Tray1", u"Tray &1"}, {"Tray2", u"Tray 2"}, {"Tray3", u"Tray 3"}},
                   "Auto");
        AddPickOne("OutputColor", u"Colour", {{"Color", u"Color"}, {"Gray", u"Gray"}}, "Gray");
        dataMgr_.constraints.optionCodes["InputBin"] = {{"Tray1", 8}, {"Tray2", 9}};  // dimmed, hidden
        // The number is the entry's kind: 24 a menu, 25 an item entry, 26 a separator. CreateMenu
        // takes the same codes.
        dataMgr_.layout["MN_Tray"] = LayoutNode({}, 24);
        // Separators stand at the front, twice in a row and at the end, so one layout covers all
        // three places. The expected items drop the front one, merge the pair and keep the last.
        dataMgr_.layout["MN_Tray"].children = {"MS_Lead", "MI_Bin", "MS_A", "MS_B", "MN_Colour", "MS_End"};
        dataMgr_.layout["MS_Lead"] = LayoutNode({}, 26);
        dataMgr_.layout["MS_A"] = LayoutNode({}, 26);
        dataMgr_.layout["MS_B"] = LayoutNode({}, 26);
        dataMgr_.layout["MS_End"] = LayoutNode({}, 26);
        dataMgr_.layout["MI_Bin"] = LayoutNode("InputBin", 25);
        dataMgr_.layout["MN_Colour"] = LayoutNode("OutputColor", 24);
        dataMgr_.layout["MN_Colour"].children = {"MI_Colour"};
        dataMgr_.layout["MI_Colour"] = LayoutNode("OutputColor", 25);
    }
    void TearDown() override
    {
        // The scenario refers to arguments of a Show call that has ended, so it is dropped before
        // the window goes.
        machine::ui::ClearScenario();
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }

    // Opens the menu under the dialog; the scenario records its items and
    // chooses the item with the text (none: leaves it).
    bool Show(const std::string& name, const std::u16string& choice)
    {
        // Set before ShowAt, because the menu runs its own message loop and the callback is the
        // way to act while it is open. An empty choice leaves chosen_ as an earlier call set it.
        machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
            if (kind != machine::ui::ModalKind::Menu) return;
            shown_.clear();
            // The callback receives the popup's window, not its menu; MN_GETHMENU asks that window
            // for the handle.
            MenuTestCollect(reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0)), shown_);
            if (!choice.empty()) chosen_ = machine::ui::Choose(window, choice);
        });
        Kvpf::CCtrCreator creator(owner_.get(), &dataMgr_);
        // Goes through the factory as a generic entry. The cast then gives null both when nothing
        // was made and when the entry is not a menu, and Show returns false for either.
        std::unique_ptr<Kvpf::CMenuEntry> entry(creator.CreateMenu(dialog_, 24, name, 1));
        auto* menu = dynamic_cast<Kvpf::CMenu*>(entry.get());
        return menu != nullptr && menu->ShowAt(dialog_);
    }

    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    std::vector<ShownMenuItem> shown_;
    bool chosen_ = false;
};

TEST_F(MenuTest, OptionsSeparatorsAndANestedMenuMakeTheItems)
{
    // Leaving the menu without a choice makes ShowAt return false.
    EXPECT_FALSE(Show("MN_Tray", u""));
    const std::vector<std::pair<std::u16string, UINT>> expected = {
        {u"Auto", MFS_CHECKED},  // current
        {u"Tray &1", MFS_GRAYED},  // dimmed; Tray 2 is hidden
        {u"Tray 3", 0},
        {u"-", 0},  // two separators in a row make one; none leads
        {u"Colour", 0},  // the nested menu's caption opens its options
        {u"Color", 0},
        {u"Gray", MFS_CHECKED},
        {u"-", 0},
    };
    ASSERT_EQ(shown_.size(), expected.size());
    // A menu without a caption of its own is padded to its anchor's width
    // through its first item.
    const std::u16string first = shown_[0].text;
    EXPECT_GT(first.size(), 20u);
    // Auto has four letters, so its last character other than a space is at index 3. The resize
    // below cuts the padding off, letting the first item be compared like the others.
    EXPECT_EQ(first.find_last_not_of(u' '), 3u);
    shown_[0].text.resize(4);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown_[i].text, expected[i].first) << i;
        // Only these two states are compared, so others, such as a highlight, cannot upset the
        // result.
        EXPECT_EQ(shown_[i].state & (MFS_CHECKED | MFS_GRAYED), expected[i].second) << i;
    }
    EXPECT_TRUE(shown_[4].submenu);
}

TEST_F(MenuTest, AChoiceSelectsTheOptionUnderTheConstraints)
{
    EXPECT_TRUE(Show("MN_Tray", u"Tray 3"));
    EXPECT_TRUE(chosen_);
    ASSERT_EQ(dataMgr_.constrainedChanges.size(), 1u);
    // The record holds the option's name, Tray3, and not the caption "Tray 3" by which it was
    // chosen.
    EXPECT_EQ(dataMgr_.constrainedChanges[0], std::make_pair(std::string("InputBin"), std::string("Tray3")));

    // A nested menu's option reaches its own feature.
    dataMgr_.constrainedChanges.clear();
    EXPECT_TRUE(Show("MN_Tray", u"Color"));
    ASSERT_EQ(dataMgr_.constrainedChanges.size(), 1u);
    EXPECT_EQ(dataMgr_.constrainedChanges[0].first, "OutputColor");

    // A grayed item cannot be chosen and nothing changes.
    dataMgr_.constrainedChanges.clear();
    EXPECT_FALSE(Show("MN_Tray", u"Tray 1"));
    EXPECT_FALSE(chosen_);
    EXPECT_TRUE(dataMgr_.constrainedChanges.empty());
}

TEST_F(MenuTest, WithoutPermissionEveryOptionButTheCurrentIsGrayed)
{
    owner_->SetPermission(0);
    Show("MN_Tray", u"");
    ASSERT_GE(shown_.size(), 3u);
    EXPECT_EQ(shown_[0].state & (MFS_CHECKED | MFS_GRAYED), MFS_CHECKED);
    // Index 2 is Tray 3, which no constraint touches, so its graying can come only from the
    // permission. Tray 1 at index 1 would prove nothing, being dimmed already.
    EXPECT_EQ(shown_[2].state & MFS_GRAYED, MFS_GRAYED);
}

TEST_F(MenuTest, AHiddenEntryIsNotMadeAndAHiddenMenuShowsNothing)
{
    // The code that hides an option is here set on the whole feature, so the nested menu's caption
    // must vanish together with its options.
    dataMgr_.constraints.featureCodes["OutputColor"] = 9;
    model_.options["OutputColor"] = "Gray";
    Show("MN_Tray", u"");
    for (const ShownMenuItem& item : shown_) {
        EXPECT_NE(item.text, u"Colour");
        EXPECT_NE(item.text, u"Gray");
    }
}

// Builds the items without opening the menu and inspects the entries themselves, so no scenario is
// needed.
TEST_F(MenuTest, TheContextMenuMakesHelpVersionsAndActionEntries)
{
    model_.options["ContextHelp"] = "None";
    model_.optionLists[{"ContextHelp", 0}] = {"None"};
    dataMgr_.featureNames["ContextHelp"] = u"&What's This?";
    model_.options["OpenVersions"] = "None";
    model_.optionLists[{"OpenVersions", 0}] = {"None"};
    dataMgr_.featureNames["OpenVersions"] = u"About";
    // The action attribute makes this an entry that opens a dialog, the kind that would take the
    // "..." suffix set below.
    model_.featureAttributes[{"OpenVersions", "*Action:"}] = {"OpenDialog", "DLG_Versions"};
    dataMgr_.strings[4] = u"...";
    dataMgr_.layout["MN_ContextMenu"] = LayoutNode({}, 24);
    // Two separators lie between the entries, and the expected texts hold one.
    dataMgr_.layout["MN_ContextMenu"].children = {"MI_Help", "MS_1", "MS_2", "MI_Versions"};
    dataMgr_.layout["MI_Help"] = LayoutNode("ContextHelp", 25);
    dataMgr_.layout["MS_1"] = LayoutNode({}, 26);
    dataMgr_.layout["MS_2"] = LayoutNode({}, 26);
    dataMgr_.layout["MI_Versions"] = LayoutNode("OpenVersions", 25);

    Kvpf::CContextMenu menu(owner_.get(), &dataMgr_, dialog_, "MN_ContextMenu", 1, "1043");
    menu.CreateItems();
    std::vector<std::u16string> texts;
    // The type is tested first, so the text pointer is read only for items that are not
    // separators.
    for (const auto& child : menu.GetChildren())
        for (const auto& item : child->Items())
            texts.push_back(item->fType == MFT_SEPARATOR ? u"-" : std::u16string(item->dwTypeData));
    // The versions entry keeps its caption without the suffix of entries
    // that open something.
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"&What's This?", u"-", u"About"}));
    EXPECT_NE(dynamic_cast<Kvpf::CMenuActionHelp*>(menu.GetChildren().front().get()), nullptr);
    // The first id is 1 and three items were made, which leaves 4 as the next free id.
    EXPECT_EQ(menu.GetNextId(), 4);
}

TEST_F(MenuTest, TheFactoryMakesTheGenericEntriesAndNoneForAHiddenFeature)
{
    // Gives OutputColor an action, which makes MI_Colour an action entry. InputBin has none, so
    // MI_Bin, with the same code 25, becomes a list of options.
    model_.featureAttributes[{"OutputColor", "*Action:"}] = {"OpenDialog", "DLG_X"};
    // A null type means that the factory must make nothing. The last row reuses the valid MI_Bin
    // with code 14, so only the code can be the cause.
    struct Case {
        const char* name;
        int typeCode;
        const std::type_info* type;
    } cases[] = {
        {"MN_Tray", 24, &typeid(Kvpf::CMenu)},
        {"MI_Bin", 25, &typeid(Kvpf::CMenuItems)},
        {"MI_Colour", 25, &typeid(Kvpf::CMenuAction)},
        {"MS_A", 26, &typeid(Kvpf::CMenuSeparator)},
        {"MI_Bin", 14, nullptr},
    };
    Kvpf::CCtrCreator creator(owner_.get(), &dataMgr_);
    for (const Case& c : cases) {
        std::unique_ptr<Kvpf::CMenuEntry> entry(creator.CreateMenu(dialog_, c.typeCode, c.name, 7));
        if (c.type == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.name;
        // typeid compares the exact class, so a derived entry cannot pass for its base.
        EXPECT_EQ(typeid(*entry), *c.type) << c.name;
        EXPECT_EQ(entry->GetFirstId(), 7) << c.name;
    }
    // Set only after the loop, because the table above needs MI_Bin to be made.
    dataMgr_.constraints.featureCodes["InputBin"] = 9;
    // The wrapper takes ownership, so an entry returned against expectation is still freed.
    EXPECT_EQ(std::unique_ptr<Kvpf::CMenuEntry>(creator.CreateMenu(dialog_, 25, "MI_Bin", 1)), nullptr);
}

}  // namespace
}  // namespace controlstest
