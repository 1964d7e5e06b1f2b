// The tree tabs on the installed sample printer, through the core driver's
// sheet and the common tree page: the Advanced tab of the printing
// preferences and the Advanced configuration tab of the printer properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/systemuiinfo.h"
#include "display/advancedconfigtab.h"
#include "display/advancedtab.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "machine/treepage.h"
#include "machine/ui.h"
#include "ui/fixtures/devicefont_printer.h"
#include "ui/fixtures/sheet_fixture.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/user.h"

namespace {

using machine::compstui::TreePageItem;

// Shows the sheet's page of the title; null when it has none.
HWND ShowTreeTabPage(HWND sheet, const std::u16string& title)
{
    for (int i = 0; SendMessageW(sheet, PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0) != 0; ++i) {
        machine::ui::Activate(sheet, i);
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        if (machine::ui::Text(page) == title) return page;
    }
    return nullptr;
}

std::vector<TreePageItem> TreeTabItems(HWND page)
{
    std::vector<TreePageItem> items;
    machine::compstui::TreePageItems(page, items);
    return items;
}

const TreePageItem* FindTreeTabItem(const std::vector<TreePageItem>& items, const std::u16string& name)
{
    for (const TreePageItem& item : items)
        if (item.text == name || item.text.rfind(name + u": ", 0) == 0) return &item;
    return nullptr;
}

// The user clicks the item in the tree, opening its branch first.
bool SelectTreeTabItem(HWND page, const std::u16string& name)
{
    HWND tree = GetDlgItem(page, CPSUI_TREEVIEW_ID);
    const std::vector<machine::ui::TreeItemText> rows = machine::ui::TreeItems(tree);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].text == name || rows[i].text.rfind(name + u": ", 0) == 0)
            return machine::ui::SelectTreeItem(tree, i);
    return false;
}

// The user picks the option of the selected item's drop-down list.
bool ChooseTreeTabOption(HWND page, const std::u16string& option)
{
    HWND combo = GetDlgItem(page, CPSUI_TV_COMBOBOX_ID);
    const LRESULT row = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(option.c_str()));
    return row >= 0 && machine::ui::SelectItem(combo, static_cast<int>(row));
}

class TreeTabTest : public uitest::PluginSheetTest {
protected:
    // Opens the sheet, shows the tab and runs `act` on its page, then
    // presses OK or Cancel. Dialogs opened on the way are recorded and
    // answered with `dialogAnswer`.
    LONG OnTreeTab(bool document, const std::u16string& tab, const std::function<void(HWND sheet, HWND page)>& act,
                   bool ok = false, bool dialogOk = false)
    {
        return OpenSheet(document, [&](machine::ui::ModalKind kind, HWND window) {
            if (kind == machine::ui::ModalKind::Dialog) {
                dialogs_.push_back(machine::ui::Text(window));
                dialogOk ? machine::ui::Ok(window) : machine::ui::Cancel(window);
                return;
            }
            if (kind != machine::ui::ModalKind::PropertySheet) return;
            HWND page = ShowTreeTabPage(window, tab);
            EXPECT_NE(page, nullptr);
            if (page != nullptr) act(window, page);
            ok ? machine::ui::Ok(window) : machine::ui::Cancel(window);
        });
    }

    std::vector<std::u16string> dialogs_;
};

// The Advanced tab is a tree page: its items sit at the layout's levels, the
// features the tab hides are left out of the tree, and the features no
// entry of the sheet shows follow under "Printer Features".
TEST_F(TreeTabTest, AdvancedTabListsItsLayoutAsATreeWithTheUnplacedFeaturesBelowDetail)
{
    std::vector<TreePageItem> items;
    std::vector<machine::ui::TreeItemText> rows;
    OnTreeTab(true, u"Advanced", [&](HWND, HWND page) {
        items = TreeTabItems(page);
        rows = machine::ui::TreeItems(GetDlgItem(page, CPSUI_TREEVIEW_ID));
    });
    ASSERT_FALSE(items.empty()) << "the page is no tree page";
    const struct {
        const char16_t* name;
        int level;
    } placed[] = {{u"Document Options", 1}, {u"Copies", 2}, {u"Offset", 2}, {u"Printer Options", 1},
                  {u"PostScript Options", 2}, {u"Job Timeout", 3}, {u"Printer Features", 1}};
    for (const auto& c : placed) {
        const TreePageItem* item = FindTreeTabItem(items, c.name);
        ASSERT_NE(item, nullptr) << machine::ToUtf8(c.name);
        EXPECT_EQ(item->level, c.level) << machine::ToUtf8(c.name);
    }
    // The resource library's feature is an item, hidden by the tab.
    const auto hidden = std::find_if(items.begin(), items.end(),
                                     [](const TreePageItem& item) { return item.text.find(u"res.dll") != std::u16string::npos; });
    ASSERT_NE(hidden, items.end());
    EXPECT_NE(hidden->flags & OPTIF_HIDE, 0u);
    for (const machine::ui::TreeItemText& row : rows) EXPECT_EQ(row.text.find(u"res.dll"), std::u16string::npos);
    // "Get Device Status" has no entry in the document sheet's layout.
    const auto detail = std::find_if(items.begin(), items.end(),
                                     [](const TreePageItem& item) { return item.text == u"Printer Features"; });
    const auto unplaced = std::find_if(detail, items.end(), [](const TreePageItem& item) {
        return item.text.rfind(u"Get Device Status", 0) == 0;
    });
    ASSERT_NE(unplaced, items.end());
    EXPECT_EQ(unplaced->level, 2);
    // Features the layout places are not repeated there.
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const TreePageItem& item) { return item.text.rfind(u"Copies", 0) == 0; }),
              1);
}

// Activation adds the Versions, Defaults and Help buttons after the page's
// last control id and subclasses the tree: F1 on it asks for the tab's help.
TEST_F(TreeTabTest, ActivationAddsTheThreeButtonsAndHelpOnTheTree)
{
    std::vector<std::pair<int, std::u16string>> buttons;
    OnTreeTab(true, u"Advanced", [&](HWND, HWND page) {
        for (int id = CPSUI_TV_EXTPUSH_ID + 1; id <= CPSUI_TV_EXTPUSH_ID + 3; ++id)
            if (HWND button = GetDlgItem(page, id)) buttons.emplace_back(id, machine::ui::Text(button));
        EXPECT_TRUE(machine::ui::F1(GetDlgItem(page, CPSUI_TREEVIEW_ID)));
    });
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].second, u"About");
    EXPECT_EQ(buttons[1].second, u"&Defaults");
    EXPECT_EQ(buttons[2].second, u"&Help");
    const std::vector<machine::ui::HelpRequest> help = machine::ui::HelpRequests();
    ASSERT_FALSE(help.empty());
    EXPECT_NE(help.back().file.find(u"kv5500.chm"), std::u16string::npos);
    EXPECT_EQ(help.back().topic, u"1007");
}

// "Each Page" opens its dialog once the change is accepted; Cancel there
// puts the option chosen before back, OK keeps the new one.
class OffsetStackingTest : public TreeTabTest {
protected:
    std::u16string ChooseEachPage(bool dialogOk)
    {
        std::u16string shown;
        OnTreeTab(true, u"Advanced", [&](HWND, HWND page) {
            ASSERT_TRUE(SelectTreeTabItem(page, u"Offset"));
            ASSERT_TRUE(ChooseTreeTabOption(page, u"Each Page"));
            const std::vector<TreePageItem> items = TreeTabItems(page);
            shown = FindTreeTabItem(items, u"Offset")->text;
        }, false, dialogOk);
        EXPECT_EQ(dialogs_, std::vector<std::u16string>{u"Offset Each Page"});
        return shown;
    }
};

TEST_F(OffsetStackingTest, CancelInTheDialogPutsTheOptionBack) { EXPECT_EQ(ChooseEachPage(false), u"Offset: Off"); }

TEST_F(OffsetStackingTest, OkInTheDialogKeepsTheOption) { EXPECT_EQ(ChooseEachPage(true), u"Offset: Each Page"); }

// Apply reports the page's result with CPSFUNC_SET_RESULT (the sheet then
// stores the settings); a result the sheet refuses keeps the page open.
class TreeTabApplyTest : public TreeTabTest {
protected:
    bool ApplyOnAdvanced(bool refuse)
    {
        bool applied = false;
        OnTreeTab(true, u"Advanced", [&](HWND sheet, HWND page) {
            EXPECT_TRUE(SelectTreeTabItem(page, u"Job Timeout"));
            if (refuse) machine::SetFault("CPSFUNC_SET_RESULT", ERROR_INVALID_FUNCTION);
            applied = machine::ui::Apply(sheet);
            machine::ClearFaults();
        });
        return applied;
    }
};

TEST_F(TreeTabApplyTest, ApplyReportsTheResultToTheSheet) { EXPECT_TRUE(ApplyOnAdvanced(false)); }

TEST_F(TreeTabApplyTest, ARefusedResultStopsTheApply) { EXPECT_FALSE(ApplyOnAdvanced(true)); }

// The sheet function the tab reports its result to: counts the results.
int g_resultsReported = 0;
LONG_PTR CALLBACK CountingSheetFunction(HANDLE, UINT function, LPARAM, LPARAM)
{
    if (function == CPSFUNC_SET_RESULT) ++g_resultsReported;
    return 1;
}

// A sheet whose opening clears the owner's permission (a locked printer
// property) makes a tree tab made before read only: apply now reports
// nothing to the core driver once the owner's flag is cleared.
TEST(TreeTabPermissionTest, ApplyNowReadsTheOwnersPermissionWhenItActs)
{
    Kvpf::CSystemUIInfo owner(reinterpret_cast<HANDLE>(1), nullptr, CountingSheetFunction, 1);
    owner.SetPermission(1);
    Kvpf::CDspAdvanced tab(&owner, nullptr, "TAB_T007_Advanced", 1);
    CPSUICBPARAM param{};
    g_resultsReported = 0;
    EXPECT_EQ(tab.OnApplyNow(param), CPSUICB_ACTION_ITEMS_APPLIED);
    EXPECT_EQ(g_resultsReported, 1);

    owner.SetPermission(0);
    EXPECT_EQ(tab.OnApplyNow(param), CPSUICB_ACTION_NONE);
    EXPECT_EQ(g_resultsReported, 1) << "nothing reported without permission";
}

// Only the font the user changed reaches the substitution table, and only
// when the page is applied.
TEST_F(TreeTabTest, ApplyingTheConfigurationTabCommitsTheChangedFontAlone)
{
    // The printer's contexts enumerate the fonts of its data file.
    const uitest::DeviceFontPrinter fonts(driverName_, machine::PostScriptDataFileFonts(dataFile_));
    std::u16string font;
    machine::ClearCoreCalls(core_.get());
    OnTreeTab(false, u"Advanced Configuration", [&](HWND sheet, HWND page) {
        const std::vector<TreePageItem> items = TreeTabItems(page);
        const auto first = std::find_if(items.begin(), items.end(), [](const TreePageItem& item) {
            return item.text.find(u": (Download as Soft Font)") != std::u16string::npos;
        });
        ASSERT_NE(first, items.end());
        font = first->text.substr(0, first->text.find(u": "));
        ASSERT_TRUE(SelectTreeTabItem(page, font));
        ASSERT_TRUE(ChooseTreeTabOption(page, u"Helvetica"));
        const std::vector<std::string> before = machine::CoreCalls(core_.get());
        EXPECT_EQ(std::count(before.begin(), before.end(), "SetFontSubstitution"), 0) << "set before apply";
        EXPECT_TRUE(machine::ui::Apply(sheet));
    });
    const std::vector<std::string> calls = machine::CoreCalls(core_.get());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetFontSubstitution"), 1);
    LPCWSTR device = nullptr;
    ASSERT_EQ(core_->GetFontSubstitution(font.c_str(), &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Helvetica");
}

// The tree's title puts the printer's name in place of "%s" and nothing
// else: other percent sequences stay text, and the title stays bounded.
TEST(TreeTitleTest, OnlyPercentSIsReplacedAndTheTitleIsBounded)
{
    const std::u16string longName(400, u'x');
    const struct {
        const char16_t* format;
        std::u16string printer;
        std::u16string expected;
    } cases[] = {
        {u"%s Advanced Configuration", u"P1", u"P1 Advanced Configuration"},
        {u"%n%d %s %s", u"P1", u"%n%d P1 %s"},
        {u"No field", u"P1", u"No field"},
        {u"%s", longName, longName.substr(0, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kvpf::FormatTreeTitle(c.format, c.printer, 256), c.expected) << machine::ToUtf8(c.format);
}

}  // namespace
