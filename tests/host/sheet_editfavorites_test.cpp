// The edit-favorites dialog of the Paper Output tab through drvhost sheet, as
// a user keeps the ordered favorites: an imported favorite named like a
// stored one must be renamed before OK stores it, exports carry the
// favorite's values even after a rename in the same visit, favorites that
// swap names keep their own values and comments, a deletion is undone by
// Cancel, and the tree shows the selected favorite's changed setting, in
// the unit the user chose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kOpenEdit = "page Paper Output\nclick BTN_T003_EditSetting\n";

class SheetEditFavoritesTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string SheetOutput(const std::string& script)
    {
        WriteHostFile(io_ + "/script.txt", script);
        const ProcessResult r =
            Run({"sheet", kSamplePrinter, "document", "--devmode", io_ + "/job.dm", "--script", io_ + "/script.txt"});
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        return r.out;
    }
    // A user favorite with its comment and the toner-save setting.
    void SaveFavorite(const std::string& name, const std::string& comment, const char* tonerSave)
    {
        const std::string devmode = io_ + "/" + name + ".dm";
        Output({"set", kSamplePrinter, "TonerSave", tonerSave, "--devmode", devmode});
        Output({"favorites", kSamplePrinter, "save", name, "--comment", comment, "--devmode", devmode});
    }
    std::string List() { return Output({"favorites", kSamplePrinter, "list"}); }
    std::string Show(const std::string& name) { return Output({"favorites", kSamplePrinter, "show", name}); }
    std::string DriveFile(const std::string& name) { return ReadHostFile(Root() + "/drive_c/" + name); }

    // The trees of two favorites, "Plain" and "Changed", the second with the
    // feature at -25, as the edit dialog shows them after the tab's listing;
    // the tab's listing after the dialog (its heading in the sheet's output
    // given) equals the one before: the rebuilds put the settings back.
    struct FavoriteTrees {
        std::string plain, changed;
    };
    FavoriteTrees CompareTrees(const std::string& feature, const std::string& tab, const std::string& heading)
    {
        const std::string devmode = io_ + "/changed.dm";
        Output({"favorites", kSamplePrinter, "save", "Plain", "--comment", "c", "--devmode", devmode});
        Output({"set-value", kSamplePrinter, feature, "-25", "--devmode", devmode});
        Output({"favorites", kSamplePrinter, "save", "Changed", "--comment", "c", "--devmode", devmode});
        const std::string out =
            SheetOutput("page " + tab + "\nlist\n" + kOpenEdit + "select 1481 Plain\nlist\nselect 1481 Changed\nlist\n" +
                        "ok\npage " + tab + "\nlist\ncancel\n");
        const std::size_t plain = out.find("  1481 ListBox enabled \"Plain\"");
        const std::size_t changed = out.find("  1481 ListBox enabled \"Changed\"");
        const std::size_t first = out.find(heading);
        const std::size_t second = out.find(heading, out.find("dialog \"Edit Favorites\""));
        EXPECT_TRUE(plain != std::string::npos && changed != std::string::npos) << out;
        EXPECT_TRUE(first != std::string::npos && second != std::string::npos) << out;
        if (plain == std::string::npos || changed == std::string::npos || first == std::string::npos ||
            second == std::string::npos)
            return {};
        const std::string before = out.substr(first, out.find("page ", first + 1) - first);
        EXPECT_EQ(out.substr(second, before.size()), before);
        return {out.substr(plain, changed - plain),
                out.substr(changed, out.find("closed \"Edit Favorites\"", changed) - changed)};
    }
};

TEST_F(SheetEditFavoritesTest, AnImportedFavoriteNamedLikeAStoredOneIsStoredOnlyAfterItIsRenamed)
{
    SaveFavorite("Office", "For the office", "On");
    Output({"favorites", kSamplePrinter, "export", "Office", "C:\\office.kvj"});
    const std::string out = SheetOutput(std::string(kOpenEdit) +
                                        "click BTN_D048_FavoriteFileRead\nanswer ok\nfile C:\\office.kvj\n"
                                        "answer ok\nsubmit\n"
                                        "type EDT_D048_FavoriteNameEdit Office 2\nclick BTN_D048_FavoriteUp\nlist\n"
                                        "ok\nok\n");
    EXPECT_THAT(out, HasSubstr("open dialog \"Import Favorite\"\nclosed \"Import Favorite\" IDOK \"C:\\office.kvj\"\n"
                               "message \"Favorite\": Favorite \"Office\" cannot be used. Enter another name.\n"));
    // OK is refused while the imported entry still has the stored name.
    EXPECT_THAT(out, HasSubstr("stayed \"Edit Favorites\"\n"));
    // Renamed and moved up, it is the selected entry, above the stored one.
    EXPECT_THAT(out, HasSubstr("  1481 ListBox enabled \"Office 2\" LST_D048_FavoriteList\n"));
    EXPECT_THAT(out, HasSubstr("closed \"Edit Favorites\" IDOK\n"));
    const std::string list = List();
    EXPECT_THAT(list, HasSubstr("4 \"Office 2\" user comment \"For the office\""));
    EXPECT_THAT(list, HasSubstr("5 \"Office\" user comment \"For the office\""));
    EXPECT_THAT(Show("Office 2"), HasSubstr("  TonerSave=On\n"));
}

TEST_F(SheetEditFavoritesTest, ExportsBeforeAndAfterARenameInOneVisitBothHoldTheValues)
{
    SaveFavorite("Office", "c", "On");
    const std::string out = SheetOutput(std::string(kOpenEdit) +
                                        "select 1481 Office\nclick BTN_D048_FavoriteFileSave\nfile C:\\before.kvj\n"
                                        "type EDT_D048_FavoriteNameEdit Home\nclick BTN_D048_FavoriteFileSave\n"
                                        "file C:\\after\ncancel\ncancel\n");
    EXPECT_THAT(out, HasSubstr("save dialog \"Export Favorite\""));
    const std::string before = DriveFile("before.kvj");
    // A file name without the extension gets ".kvj".
    const std::string after = DriveFile("after.kvj");
    for (const std::string& file : {before, after}) {
        EXPECT_THAT(file, HasSubstr("[TonerSave]"));
        EXPECT_THAT(file, HasSubstr("Keyword=On"));
    }
    EXPECT_THAT(before, HasSubstr("Sel Name=Office"));
    EXPECT_THAT(after, HasSubstr("Sel Name=Home"));
    // Cancel stores no rename.
    EXPECT_THAT(List(), HasSubstr("4 \"Office\" user"));
}

TEST_F(SheetEditFavoritesTest, FavoritesThatSwapNamesKeepTheirOwnValuesAndCommentsAndCancelUndoesADeletion)
{
    SaveFavorite("Alpha", "first", "On");
    SaveFavorite("Beta", "second", "Off");
    const std::string out = SheetOutput(std::string(kOpenEdit) +
                                        "select 1481 Alpha\ntype EDT_D048_FavoriteNameEdit Tmp\n"
                                        "select 1481 Beta\ntype EDT_D048_FavoriteNameEdit Alpha\n"
                                        "select 1481 Tmp\ntype EDT_D048_FavoriteNameEdit Beta\n"
                                        "click BTN_D048_FavoriteDown\nok\nok\n");
    EXPECT_THAT(out, HasSubstr("closed \"Edit Favorites\" IDOK\n"));
    const std::string list = List();
    EXPECT_THAT(list, HasSubstr("4 \"Alpha\" user comment \"second\""));
    EXPECT_THAT(list, HasSubstr("5 \"Beta\" user comment \"first\""));
    EXPECT_THAT(Show("Beta"), HasSubstr("  TonerSave=On\n"));
    EXPECT_THAT(Show("Alpha"), Not(HasSubstr("TonerSave=On")));

    const std::string deleted = SheetOutput(std::string(kOpenEdit) +
                                            "select 1481 Beta\nanswer ok\nclick BTN_D048_FavoriteDelete\nlist\n"
                                            "cancel\ncancel\n");
    EXPECT_THAT(deleted, HasSubstr("message "));
    // Gone from the list and the selection on the default preset...
    EXPECT_THAT(deleted, HasSubstr("  1481 ListBox enabled \"Standard\" LST_D048_FavoriteList\n"));
    // ...but Cancel keeps it stored.
    EXPECT_THAT(List(), HasSubstr("\"Beta\" user comment \"first\""));
}

TEST_F(SheetEditFavoritesTest, TheTreeMarksTheChangedSettingOfADialogAndOpensItsBranches)
{
    // Two favorites of the same watermark but its offset: the watermark's
    // settings follow its name, in the branch of its edit dialog, opened
    // where a setting differs from the default.
    Output({"set", kSamplePrinter, "wmName", "CONFIDENTIAL", "--devmode", io_ + "/changed.dm"});
    const FavoriteTrees trees = CompareTrees("wmHorizontal", "Basic", "page 1 \"Basic\"");
    const std::string branch = "    node \"Layout\" [expanded]\n";
    const std::string dialog = "      node \"*Watermark : CONFIDENTIAL\"\n      node \"Edit Watermark\" [expanded]\n";
    EXPECT_THAT(trees.changed, HasSubstr(branch));
    EXPECT_THAT(trees.changed, HasSubstr(dialog));
    // The tree shows the user's unit, inches on this U.S. machine: the
    // offset of -2.5 mm shows as a tenth of an inch.
    EXPECT_THAT(trees.changed, HasSubstr("        node \"*Horizontal Offset : -0.1\"\n"));
    EXPECT_THAT(trees.plain, HasSubstr(dialog));
    EXPECT_THAT(trees.plain, HasSubstr("        node \"Horizontal Offset : 0.0\"\n"));
}

// A length of a dialog opened from a tab, in millimetres: the favorite that
// shifts the print position by -2.5 mm shows exactly that branch with the
// mark on its line and the tab and dialog opened; the other favorite shows
// the same lines unmarked and closed.
TEST_F(SheetEditFavoritesTest, TheTreeShowsALengthOfATabsDialogInMillimetresWithItsMark)
{
    Output({"setting", "measure", "0"});
    const FavoriteTrees trees = CompareTrees("LeftRightShift", "Quality", "page 5 \"Quality\"");
    // The units show once in the tree, where it first meets them (the
    // trimmer's dialog), not again under the print position.
    EXPECT_THAT(trees.changed, HasSubstr("    node \"Quality\" [expanded]\n"
                                         "      node \"Print Position\" [expanded]\n"
                                         "        node \"Adjust Print Position : Do Not Adjust\"\n"
                                         "        node \"*Left/Right Shift : -2.5\"\n"
                                         "        node \"Up/Down Shift : 0.0\"\n"
                                         "      node \"Color Profiles\"\n"));
    EXPECT_THAT(trees.plain, HasSubstr("    node \"Quality\"\n"
                                       "      node \"Print Position\"\n"
                                       "        node \"Adjust Print Position : Do Not Adjust\"\n"
                                       "        node \"Left/Right Shift : 0.0\"\n"
                                       "        node \"Up/Down Shift : 0.0\"\n"
                                       "      node \"Color Profiles\"\n"));
    EXPECT_THAT(trees.plain, HasSubstr("        node \"Units : mm\"\n"));
    // Without the document-monitor client, and on this system, the tree has
    // neither the monitor's line nor the buffer-size line.
    EXPECT_THAT(trees.changed, Not(HasSubstr("Document Monitor :")));
    EXPECT_THAT(trees.changed, Not(HasSubstr("Check Buffer Size :")));
}

// Every branch has a name (a menu a button opens is named as its button)
// that is not its parent's again (a sheet of one page shows the page's
// lines), and a setting shows once in the whole tree, where the tree first
// meets it: not the group's line again under itself, not again in each
// dialog that lays it out (the units, the paper size, the page layout), and
// not without a value. The watermark's settings show only with the
// watermark's name, after it.
TEST_F(SheetEditFavoritesTest, TheTreeNamesEveryBranchAndShowsEachSettingOnceWithItsValue)
{
    Output({"set", kSamplePrinter, "wmName", "CONFIDENTIAL", "--devmode", io_ + "/marked.dm"});
    Output({"favorites", kSamplePrinter, "save", "Marked", "--comment", "c", "--devmode", io_ + "/marked.dm"});
    const struct {
        const char* name;
        const char* favorite;  // empty: the one the dialog opens on
        bool watermark;
    } cases[] = {{"the default", "", false},
                 {"Stapled", "Stapled", false},
                 {"Two-Sided", "Two-Sided", false},
                 {"a watermark", "Marked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string select = *c.favorite != 0 ? std::string("select 1481 ") + c.favorite + "\n" : "";
        const std::string out = SheetOutput(std::string(kOpenEdit) + select + "list\ncancel\ncancel\n");
        // The tree's nodes as the last listing shows them: the lines below
        // the tree's own.
        const std::size_t heading = out.rfind("1489 SysTreeView32");
        ASSERT_NE(heading, std::string::npos) << out;
        std::string tree;
        for (std::size_t at = out.find('\n', heading); at != std::string::npos && out.compare(at, 5, "\n    ") == 0;
             at = out.find('\n', at + 1))
            tree += out.substr(at + 1, out.find('\n', at + 1) - at);
        EXPECT_THAT(tree, Not(HasSubstr("node \"\"")));
        EXPECT_THAT(tree, Not(HasSubstr(" : \""))) << "a setting without its value\n";
        std::map<std::string, int> lines;
        for (std::size_t at = tree.find("node \""); at != std::string::npos; at = tree.find("node \"", at + 1)) {
            const std::size_t begin = at + 6;
            const std::string label = tree.substr(begin, tree.find('"', begin) - begin);
            const std::size_t separator = label.find(" : ");
            if (separator != std::string::npos) ++lines[label.substr(label[0] == '*' ? 1 : 0, separator)];
        }
        EXPECT_GT(lines.size(), 50u) << tree;
        for (const auto& [setting, count] : lines) EXPECT_EQ(count, 1) << setting << "\n" << tree;
        // Each node's label with its depth, the marks and states left off.
        std::vector<std::pair<std::size_t, std::string>> nodes;
        std::istringstream rows(tree);
        for (std::string row; std::getline(rows, row);) {
            const std::size_t at = row.find("node \"");
            if (at == std::string::npos) continue;
            std::string label = row.substr(at + 6, row.find('"', at + 6) - at - 6);
            if (!label.empty() && label[0] == '*') label.erase(0, 1);
            nodes.emplace_back(at, label);
        }
        for (std::size_t i = 1; i < nodes.size(); ++i)
            if (nodes[i].first > nodes[i - 1].first)
                EXPECT_NE(nodes[i].second, nodes[i - 1].second) << "a branch named as its parent\n" << tree;
        const std::size_t named = tree.find("node \"*Watermark : CONFIDENTIAL\"");
        const std::size_t text = tree.find("Watermark Text : ");
        if (c.watermark) {
            EXPECT_NE(named, std::string::npos) << tree;
            EXPECT_LT(named, text) << tree;
        } else {
            EXPECT_EQ(text, std::string::npos) << "the watermark's settings without one\n" << tree;
        }
    }
    const std::string out = SheetOutput(std::string(kOpenEdit) + "list\ncancel\ncancel\n");
    EXPECT_THAT(out, HasSubstr("      node \"2-Sided Printing : 2-Sided, Flip on Long Edge\"\n"
                               "      node \"Fit to the output paper : Off\"\n"
                               "      node \"Job Type : Normal Print\"\n"
                               "      node \"Trays\"\n"
                               "        node \"Paper Size : Letter\"\n"));
    EXPECT_THAT(out, HasSubstr("      node \"Select Finishing\"\n        node \"Staple : Off\"\n"));
    EXPECT_THAT(out, HasSubstr("      node \"Page Layout : Normal\"\n      node \"Poster/Booklet\"\n"
                               "        node \"Poster Size : 2 x 2 Sheets\"\n"));
    EXPECT_THAT(out, HasSubstr("      node \"Color Profiles\"\n        node \"Color Matching : "));
}

// The Advanced tab's document-monitor line shows in the tree only when the
// monitor's client opens, and the buffer-size line only on a system older
// than Windows Vista.
TEST_F(SheetEditFavoritesTest, TheMonitorAndBufferSizeLinesFollowTheClientAndTheSystem)
{
    ASSERT_EQ(Run({"outside-install", "docmon"}).exitCode, 0);
    Output({"setting", "os_version", "5.1.2600"});
    Output({"favorites", kSamplePrinter, "save", "Plain", "--comment", "c", "--devmode", io_ + "/plain.dm"});
    const std::string out = SheetOutput(std::string(kOpenEdit) + "list\ncancel\ncancel\n");
    EXPECT_THAT(out,
                HasSubstr("            node \"Form Folder : C:\\Users\\Public\\Documents\\KVPF Printer Data\\Custom "
                          "Forms\"\n"
                          "          node \"Document Monitor : Off\"\n"
                          "          node \"Check Buffer Size : Off\"\n"
                          "        node \"Printer Options\"\n"));
}

}  // namespace
