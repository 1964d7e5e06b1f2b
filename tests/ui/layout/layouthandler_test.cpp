// The layout index over a small description: entries by name and kind, the
// sheets' hierarchy, children in both orders, attributes under "*Switch:"
// blocks that follow the settings, resource references and the names the
// index does not hold.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout/layouthandler.h"
#include "support/description_compile.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace {

using Kvpf::CLayoutHandler;
using Names = std::list<std::string>;

// Compiles short layout texts into device descriptions, builds the index over them and compares
// its answers with what was written. Most tests share this text and one settings model, both
// prepared in SetUp; the last two tests compile a text of their own and reuse only the model. The
// index consults the model at query time, so a test changes a setting and asks again without a
// second Initialize. Names, nesting and line order in the text all carry expectations, so an edit
// here can change the answers several tests compare.
constexpr const char* kLayout = R"(
*Feature: RESDLL
{
    *Option: LayoutRes
    {
        *Name: res.dll
    }
    *Option: StringRes
    {
        *Name: res.dll
    }
    *Option: Escaping
    {
        *Name: ..\outside.dll
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T002_Second
    {
        *Dialog: DLG_D001_Inner
    }
    *Tab: TAB_T001_First
}
*LayoutHierarchy: DEVPROP
{
    *Tab: TAB_T101_Device
}
*Tab: TAB_T001_First
{
    *Resource: RESDLL.LayoutRes.101
    *rcNameID: RESDLL.StringRes.20001
    *Title: RESDLL.Escaping.7
    *SubResource: RESDLL.LayoutRes.
    *FavoriteName: RESDLL.LayoutRes.12x
    *HelpTopic: 1001
    *ComboBox: CMB_T001_Paper
    {
        *Resource: NOPREFIX.1
        *Feature: PaperSize
    }
    *StaticText: TXT_T001_Label
    *Tree: TV_T001_Tree
    {
        *Node: NODE_T001_Outer
        {
            *Node: NODE_T001_Inner
            *SubNode: SUB_T001_Leaf
        }
    }
    *PushButton: BTN_T001_Switched
    {
        *Switch: Duplex
        {
            *Case: DuplexLong
            {
                *Feature: BindLong
                *Switch: Color
                {
                    *Case: Mono
                    {
                        *HelpTopic: 77
                    }
                }
            }
            *Case: DuplexShort
            {
                *Feature: BindShort
            }
            *Default: any
            {
                *Feature: BindNone
            }
        }
    }
    *CheckBox: CHK_T001_Direct
    {
        *Feature: Direct
        *Switch: Duplex
        {
            *Case: DuplexLong
            {
                *Feature: NotThisOne
            }
        }
    }
    *CheckBox: CHK_T001_NoDefault
    {
        *Switch: Duplex
        {
            *Case: DuplexLong
            {
                *Feature: OnlyLong
            }
        }
    }
}
*Tab: TAB_T002_Second
{
    *ComboBox: CMB_T001_Paper
    {
        *Feature: SecondCopy
    }
    *Dialog: DLG_D099_WrittenInside
}
*Dialog: DLG_D001_Inner
*Tab: TAB_T101_Device
)";

// Initialize gets plain pointers to the description and the model, and later queries still follow
// changes to the model, so both have to stay alive as long as the handler is used.
class LayoutHandlerTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        description_ = testsupport::CompileDescription(u"C:\\layout\\layout.dxd", kLayout);
        // With these two settings BTN_T001_Switched resolves through DuplexLong to BindLong, and
        // through the nested Mono case to help topic 77. Tests that need another branch overwrite
        // a value after this point.
        model_.options = {{"Duplex", "DuplexLong"}, {"Color", "Mono"}};
        handler_.Initialize(description_.get(), &model_);
    }

    // Members are destroyed in reverse order of declaration, so the handler goes first, then the
    // model, then the description it was initialised with. Keep the handler last.
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description_;
    testsupport::MapDeviceModelMgr model_;
    CLayoutHandler handler_;
};

TEST_F(LayoutHandlerTest, TypeIdsAndLevelsFollowTheKeyAndTheNesting)
{
    // Levels count from 1 at a block written at the top of the file, and each enclosing block adds
    // one: the tab is 1, its tree 2, the outer node 3, the inner node and its sibling leaf 4.
    // DLG_D001_Inner is 1 although the hierarchy puts it below a tab, because its own block stands
    // at the top.
    const struct {
        const char* name;
        int type;
        int level;
    } cases[] = {
        {"TAB_T001_First", 1, 1},  {"DLG_D001_Inner", 2, 1},  {"TV_T001_Tree", 27, 2},
        {"NODE_T001_Outer", 28, 3}, {"NODE_T001_Inner", 28, 4}, {"SUB_T001_Leaf", 29, 4},
        {"CMB_T001_Paper", 9, 2},  {"TXT_T001_Label", 5, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handler_.GetLayoutTypeID(c.name), c.type) << c.name;
        EXPECT_EQ(handler_.GetLayoutLevel(c.name), c.level) << c.name;
    }
}

TEST_F(LayoutHandlerTest, FirstEntryOfANameWins)
{
    // Both tabs contain a CMB_T001_Paper, with PaperSize in the first block and SecondCopy in the
    // second. File order of the tab blocks decides, not the DOCPROP hierarchy, which names
    // TAB_T002_Second first.
    std::string feature;
    ASSERT_TRUE(handler_.GetFeature("CMB_T001_Paper", feature));
    EXPECT_EQ(feature, "PaperSize");
}

TEST_F(LayoutHandlerTest, NamesOutsideTheIndexRaiseNamingTheLayout)
{
    // A dialog written inside a tab is not indexed.
    EXPECT_THROW(
        {
            try {
                handler_.GetLayoutTypeID("DLG_D099_WrittenInside");
            } catch (const std::invalid_argument& error) {
                // The text is checked here and the exception thrown on, so that the surrounding
                // EXPECT_THROW still sees its type. GetLayoutTypeID reports just its own name,
                // unlike the calls listed below, whose message is a sentence about the layout.
                EXPECT_STREQ(error.what(), "CLayoutHandler::GetLayoutTypeID()");
                throw;
            }
        },
        std::invalid_argument);
    Names names;
    std::vector<std::string> features;
    std::string text;
    std::u16string library;
    DWORD id = 0;
    // One call per query that must refuse an unknown name. Coming back without an exception
    // reaches ADD_FAILURE, so a query that quietly returned an empty result would fail the test.
    const std::function<void()> calls[] = {
        [&] { handler_.EnumLayout("DLG_D099_WrittenInside", names, true); },
        [&] { handler_.GetFeatures("NO_SUCH", features); },
        [&] { handler_.GetFeature("NO_SUCH", text); },
        [&] { handler_.GetResource("NO_SUCH", "Resource", library, id); },
        [&] { handler_.GetLayoutAttrID("*HelpTopic:", "NO_SUCH"); },
        [&] { handler_.GetLayoutLevel("NO_SUCH"); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            // Only the start of the message, up to the opening quotation mark, is compared; what
            // follows it is left open.
            EXPECT_NE(std::string(error.what()).find("the description lays out no tab, dialog or control \""),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST_F(LayoutHandlerTest, ChildrenInFileOrderOrGroupedByKey)
{
    Names inFile;
    handler_.EnumLayout("TAB_T001_First", inFile, true);
    EXPECT_EQ(inFile, (Names{"CMB_T001_Paper", "TXT_T001_Label", "TV_T001_Tree", "BTN_T001_Switched",
                             "CHK_T001_Direct", "CHK_T001_NoDefault"}));
    // Without file order the children come grouped by their key, and the groups do not follow the
    // type ids: the tree (27) precedes the static text (5) and the combo box (9). Within a group
    // file order holds, so CHK_T001_Direct stays ahead of CHK_T001_NoDefault.
    Names byKey;
    handler_.EnumLayout("TAB_T001_First", byKey, false);
    EXPECT_EQ(byKey, (Names{"TV_T001_Tree", "TXT_T001_Label", "CMB_T001_Paper", "BTN_T001_Switched",
                            "CHK_T001_Direct", "CHK_T001_NoDefault"}));
}

TEST_F(LayoutHandlerTest, FeatureInCaseBranchesFollowsTheSetting)
{
    // "None" matches no case and falls to the default block, giving BindNone. A feature missing
    // from the model is different: not even the default applies and GetFeature returns false.
    const struct {
        const char* duplex;
        const char* feature;  // null: no value
    } cases[] = {
        {"DuplexLong", "BindLong"}, {"DuplexShort", "BindShort"}, {"None", "BindNone"}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        if (c.duplex != nullptr)
            model_.options["Duplex"] = c.duplex;
        else
            model_.options.erase("Duplex");  // an unknown feature selects no case
        std::string feature;
        EXPECT_EQ(handler_.GetFeature("BTN_T001_Switched", feature), c.feature != nullptr) << c.duplex;
        if (c.feature != nullptr) {
            EXPECT_EQ(feature, c.feature);
        }
    }
    // GetFeatures gathers the features of every branch whatever the setting; Duplex is even
    // missing from the model at this point. The result is ordered by name, not by file, so
    // BindNone comes before BindShort.
    std::vector<std::string> all;
    handler_.GetFeatures("BTN_T001_Switched", all);
    EXPECT_EQ(all, (std::vector<std::string>{"BindLong", "BindNone", "BindShort"}));
}

TEST_F(LayoutHandlerTest, DirectLineWinsOverSwitchAndMissingCaseGivesNothing)
{
    // Duplex is DuplexLong here, so the switch does have a matching case with NotThisOne. The line
    // written directly in the control still wins, and GetFeatures leaves the switch's features out
    // as well.
    std::string feature;
    ASSERT_TRUE(handler_.GetFeature("CHK_T001_Direct", feature));
    EXPECT_EQ(feature, "Direct");
    std::vector<std::string> all;
    handler_.GetFeatures("CHK_T001_Direct", all);
    EXPECT_EQ(all, std::vector<std::string>{"Direct"});

    // The switch of CHK_T001_NoDefault knows only DuplexLong. For a control that is indexed, a
    // missing value is an ordinary answer, false or an empty string; only an unknown name raises.
    model_.options["Duplex"] = "DuplexShort";
    EXPECT_FALSE(handler_.GetFeature("CHK_T001_NoDefault", feature));
    EXPECT_EQ(handler_.GetLayoutAttrID("*Feature:", "CHK_T001_NoDefault"), "");
}

TEST_F(LayoutHandlerTest, NestedSwitchesAreEvaluatedInTurn)
{
    // DuplexLong leads to the inner switch on Color, and its Mono case holds 77. Once Color is
    // "Colour" the inner switch has no matching case and no default, so the answer is empty
    // although the outer case still matches.
    EXPECT_EQ(handler_.GetLayoutAttrID("*HelpTopic:", "BTN_T001_Switched"), "77");
    model_.options["Color"] = "Colour";
    EXPECT_EQ(handler_.GetLayoutAttrID("*HelpTopic:", "BTN_T001_Switched"), "");
    EXPECT_EQ(handler_.GetLayoutAttrID("*HelpTopic:", "TAB_T001_First"), "1001");
}

TEST_F(LayoutHandlerTest, ResourceReferences)
{
    // The second field names the attribute without star and colon, and "Name" reads the
    // "*rcNameID:" line. RESDLL.LayoutRes.101 splits into the option whose "*Name:" gives res.dll
    // and the id 101. For 12x the library is already filled in when the id is refused, so the
    // result is false with res.dll set.
    const struct {
        const char* name;
        const char* attribute;
        bool result;
        DWORD id;
        const char16_t* library;
    } cases[] = {
        {"TAB_T001_First", "Resource", true, 101, u"res.dll"},
        {"TAB_T001_First", "Name", true, 20001, u"res.dll"},
        {"TAB_T001_First", "SubResource", true, 0, u"res.dll"},     // no digits: id 0
        {"TAB_T001_First", "FavoriteName", false, 0, u"res.dll"},   // digits then a letter
        {"TAB_T001_First", "Title", false, 0, u"untouched"},        // a library outside the folder
        {"CMB_T001_Paper", "Resource", false, 0, u"untouched"},     // no "RESDLL."
        {"TXT_T001_Label", "Resource", false, 0, u"untouched"},     // none
    };
    for (const auto& c : cases) {
        // Both outputs start with values no row expects from a lookup. An id of 0 therefore shows
        // that GetResource wrote it even on failure, while "untouched" shows that the library was
        // left alone.
        std::u16string library = u"untouched";
        DWORD id = 99;
        EXPECT_EQ(handler_.GetResource(c.name, c.attribute, library, id), c.result) << c.name << c.attribute;
        EXPECT_EQ(id, c.id) << c.name << c.attribute;
        EXPECT_EQ(library, c.library) << c.name << c.attribute;
    }
    std::u16string library;
    DWORD id = 0;
    // An attribute name that GetResource does not know raises, even for an indexed tab; a known
    // attribute that is merely absent returns false, as the TXT_T001_Label row shows.
    EXPECT_THROW(handler_.GetResource("TAB_T001_First", "Picture", library, id), std::invalid_argument);
}

TEST_F(LayoutHandlerTest, SheetsTabsAndHierarchy)
{
    // EnumTabs keeps the order of the hierarchy and lists tabs only. EnumTopLevels adds the nested
    // dialog and returns the names sorted.
    Names tabs;
    ASSERT_TRUE(handler_.EnumTabs("DOCPROP", tabs));
    EXPECT_EQ(tabs, (Names{"TAB_T002_Second", "TAB_T001_First"}));
    Names top;
    ASSERT_TRUE(handler_.EnumTopLevels("DOCPROP", top));
    EXPECT_EQ(top, (Names{"DLG_D001_Inner", "TAB_T001_First", "TAB_T002_Second"}));
    // Only the sheet names themselves are accepted, and case counts: "docprop" is refused.
    EXPECT_THROW(handler_.EnumTabs("ALLPROP", tabs), std::invalid_argument);
    EXPECT_THROW(handler_.EnumTopLevels("docprop", tabs), std::invalid_argument);

    Names all;
    // Root walks both sheets depth first, so the dialog follows its tab before the next tab comes.
    handler_.EnumLayoutUnique("Root", all, false);
    EXPECT_EQ(all, (Names{"TAB_T002_Second", "DLG_D001_Inner", "TAB_T001_First", "TAB_T101_Device"}));
    // Sorting covers the whole list, including names the caller had already put there: ZZZ and AAA
    // end up around the new DLG_D001_Inner.
    Names sorted{"ZZZ", "AAA"};
    handler_.EnumLayoutUnique("TAB_T002_Second", sorted, true);
    EXPECT_EQ(sorted, (Names{"AAA", "DLG_D001_Inner", "ZZZ"}));
    Names none;
    // An unknown container adds nothing and still returns true, whereas EnumLayout raises for such
    // a name.
    EXPECT_TRUE(handler_.EnumLayoutUnique("NO_SUCH", none, false));
    EXPECT_TRUE(none.empty());
}

TEST_F(LayoutHandlerTest, ResourceLibrariesAreListedOnce)
{
    // Two options name res.dll and it appears once. The list holds the names as written, including
    // the one GetResource refuses to resolve.
    Names libraries;
    ASSERT_TRUE(handler_.EnumResourceDlls(libraries));
    EXPECT_EQ(libraries, (Names{"..\\outside.dll", "res.dll"}));
}

// A hierarchy whose containers name themselves, or each other, as their
// parents: every walk ends.
TEST_F(LayoutHandlerTest, LayoutNamingItselfAsParentEnds)
{
    auto description = testsupport::CompileDescription(u"C:\\layout\\loop.dxd", R"(
*LayoutHierarchy: DOCPROP
{
    *Tab: LOOP
    {
        *Tab: LOOP
        {
            *Dialog: OTHER
            {
                *Tab: LOOP
            }
        }
    }
}
*Tab: LOOP
)");
    CLayoutHandler handler;
    handler.Initialize(description.get(), &model_);
    // The unsorted walk returns one name for each of the four written lines and does not start
    // again at a repeated LOOP. The sorted call below also drops the repeats, leaving LOOP and
    // OTHER.
    Names names;
    EXPECT_TRUE(handler.EnumLayoutUnique("Root", names, false));
    EXPECT_EQ(names, (Names{"LOOP", "LOOP", "OTHER", "LOOP"}));
    Names sorted;
    handler.EnumLayoutUnique("LOOP", sorted, true);
    EXPECT_EQ(sorted, (Names{"LOOP", "OTHER"}));
}

// A group written twice in one container is one entry, listed once: the
// description keeps the later block's lines for the name, and its controls
// are indexed once, under it.
TEST_F(LayoutHandlerTest, GroupWrittenTwiceIsOneEntry)
{
    auto description = testsupport::CompileDescription(u"C:\\layout\\twice.dxd", R"(
*Tab: TAB_R
{
    *RadioButtonsWithGroup: RBG_R_Twice
    {
        *Feature: FirstFeature
        *RadioButton: RB_R_First
    }
    *StaticText: TXT_R_Between
    *RadioButtonsWithGroup: RBG_R_Twice
    {
        *Feature: SecondFeature
        *RadioButton: RB_R_Second
    }
}
)");
    CLayoutHandler handler;
    handler.Initialize(description.get(), &model_);
    std::string feature;
    ASSERT_TRUE(handler.GetFeature("RBG_R_Twice", feature));
    // Here the later block wins, unlike a name repeated in two different tabs, where the first
    // entry is kept.
    EXPECT_EQ(feature, "SecondFeature");
    Names children;
    handler.EnumLayout("RBG_R_Twice", children, true);
    EXPECT_EQ(children, Names{"RB_R_Second"});
    // The tab is level 1, the group 2 and the button 3. RB_R_First stood only in the replaced
    // block, so asking for it raises.
    EXPECT_EQ(handler.GetLayoutLevel("RB_R_Second"), 3);
    EXPECT_EQ(handler.GetLayoutTypeID("RB_R_Second"), 17);
    EXPECT_THROW(handler.GetLayoutTypeID("RB_R_First"), std::invalid_argument);
    // The group keeps the place of its first writing, ahead of TXT_R_Between, although its lines
    // come from the second block.
    Names inTab;
    handler.EnumLayout("TAB_R", inTab, true);
    EXPECT_EQ(inTab, (Names{"RBG_R_Twice", "TXT_R_Between"}));
}

}  // namespace
