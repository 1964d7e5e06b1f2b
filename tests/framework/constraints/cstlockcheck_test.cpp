/*
 * Runs the lock check over small constraint texts compiled on the spot and a settings model held
 * in memory. The fixture rebuilds the model, lets a test lock features or change committed
 * options, then compiles the text and creates a handler on both. The table test resolves one
 * selection per row and compares the verdict, the resulting entries and the warning flags. The
 * last test calls the paper size search directly, changing the model between calls.
 */
#include "cstlockcheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "csthandler.h"

namespace {

using namespace Kvpf;

// Each constraint reads as "when this option is chosen, change the listed one", except the
// Postcard line, which refuses the size outright whatever else is set. MultipleUp.2Up appears in
// two arrays, so one selection asks for both ImageOrder.Converse and Duplex.LongEdge.
constexpr const char* kLockArrays = R"dxd(*ConstraintsArray: Orientation_Margin
{
    *Constraint: (Orientation.Landscape,CHANGE,LIST(MarginShiftPosition.Top),WARNING_130)
}
*ConstraintsArray: Binding_Margin
{
    *Constraint: (Binding.Top,CHANGE,LIST(MarginShiftPosition.Top),WARNING_131)
}
*ConstraintsArray: NUp_Order
{
    *Constraint: (MultipleUp.2Up,CHANGE,LIST(ImageOrder.Converse),WARNING_132)
}
*ConstraintsArray: NUp_Duplex
{
    *Constraint: (MultipleUp.2Up,CHANGE,LIST(Duplex.LongEdge),WARNING_133)
}
*ConstraintsArray: Size_Staple
{
    *Constraint: (PaperSize.A5,CHANGE,LIST(Staple.None),WARNING_134)
}
*ConstraintsArray: Postcard_Refused
{
    *Constraint: (PaperSize.Postcard,NOTALLOW,NONE,WARNING_135)
}
*ConstraintsArray: Fold_Staple
{
    *Constraint: (Fold.Half,CHANGE,LIST(Staple.None),WARNING_136)
}
)dxd";

// A page order that asks for simplex whenever it is checked at its value.
constexpr const char* kOrderWantsSimplex = R"dxd(
*ConstraintsArray: Order_Duplex
{
    *Constraint: (ImageOrder.Regular,CHANGE,LIST(Duplex.None),WARNING_137)
}
)dxd";

class LockCheckTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ResetModel();
    }
    void ResetModel()
    {
        // Assigning a fresh model drops the locks and options of the previous row, so rows do not
        // depend on their order.
        model_ = cstfixture::NamedModel();
        model_.customized = true;
        // Staple starts at Staple1 so that choosing Fold.Half or PaperSize.A5 has a real change to
        // ask for.
        model_.options = {{"Orientation", "Portrait"}, {"MarginShiftPosition", "None"}, {"Binding", "Left"},
                          {"MultipleUp", "None"},      {"ImageOrder", "Regular"},        {"Duplex", "None"},
                          {"PaperSize", "A4"},         {"Staple", "Staple1"},            {"Fold", "Off"}};
        // The order matters: the replacement search walks this list from the front, past Postcard
        // to A5.
        model_.optionLists[{"PaperSize", 0}] = {"Postcard", "A5", "A3", "A4"};
        // Staple is left out, so locking it gives only the plain lock warning unless a row
        // supplies a list that contains it.
        model_.optionLists[{kInstallableOptionList, 0}] = {"Finisher", "Tray"};
        model_.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A4"};
    }
    // A lock takes both attributes, the flag and the fixed option. The fixed option is written to
    // DefaultOption, so locking PaperSize would also replace the A4 default that ResetModel sets.
    void Lock(const std::string& feature, const std::string& fixed)
    {
        model_.featureAttributes[{feature, "*CustomizeFlag:"}] = {"NotChange"};
        model_.featureAttributes[{feature, "DefaultOption"}] = {fixed};
    }
    void Load(const std::string& text)
    {
        description_ = testsupport::CompileDescription(u"C:\\drv\\model.dxd", text);
        handler_ = CCstHandler::Create(description_.get(), &model_);
        ASSERT_NE(handler_, nullptr);
    }

    // Members are destroyed in reverse order, so the handler goes before the description and the
    // model whose addresses it was created with.
    cstfixture::NamedModel model_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    std::unique_ptr<CCstHandler> handler_;
};

TEST_F(LockCheckTest, ResolutionsThatTouchLockedFeaturesAreRefusedWithTheirWarnings)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> locks;
        std::map<std::string, std::string> options;  // changed before the selection
        std::vector<std::string> installable;        // empty: the fixture's list
        bool customized;
        const char* extraArrays;
        std::string feature, option;
        bool accepted;
        // Refused rows still list the entries the resolution arrived at, not an empty list. The
        // exception is the replacement row, where only the substitute paper size is left.
        CstEntryList items;
        bool lockWarning, installableWarning, replacement;
    };
    // The two n-up rows differ only in the extra array. 2Up asks for Converse and LongEdge while
    // ImageOrder is locked at Regular. Without the array nothing objects to Regular, so Converse
    // is dropped and LongEdge stays. With it, Regular asks for Duplex.None, which contradicts
    // LongEdge, and the selection is refused. The two A5 rows differ in the committed size:
    // Postcard is itself refused, so A4 steps in, while a committed A4 needs no substitute.
    const Case cases[] = {
        {"margin shift follows the orientation even when locked",
         {{"MarginShiftPosition", "None"}}, {}, {}, true, "", "Orientation", "Landscape", true,
         {{"MarginShiftPosition", "Top", 0}, {"Orientation", "Landscape", 0}}, false, false, false},
        {"margin shift locked against any other change",
         {{"MarginShiftPosition", "None"}}, {}, {}, true, "", "Binding", "Top", false,
         {{"Binding", "Top", 0}, {"MarginShiftPosition", "Top", 0}}, true, false, false},
        {"n-up drops a locked page order when the rest stays acceptable",
         {{"ImageOrder", "Regular"}}, {}, {}, true, "", "MultipleUp", "2Up", true,
         {{"Duplex", "LongEdge", 0}, {"MultipleUp", "2Up", 0}}, false, false, false},
        {"n-up refused when the locked page order asks for another value of a change",
         {{"ImageOrder", "Regular"}}, {}, {}, true, kOrderWantsSimplex, "MultipleUp", "2Up", false,
         {{"Duplex", "LongEdge", 0}, {"ImageOrder", "Converse", 0}, {"MultipleUp", "2Up", 0}}, true, false, false},
        {"locked staple refuses the fold that would turn it off",
         {{"Staple", "Staple1"}}, {}, {}, true, "", "Fold", "Half", false,
         {{"Fold", "Half", 0}, {"Staple", "None", 0}}, true, false, false},
        {"a locked installable option warns as such",
         {{"Staple", "Staple1"}}, {}, {"Finisher", "Staple"}, true, "", "Fold", "Half", false,
         {{"Fold", "Half", 0}, {"Staple", "None", 0}}, true, true, false},
        {"a refused paper size is replaced by the default when the committed one is refused too",
         {{"Staple", "Staple1"}}, {{"PaperSize", "Postcard"}}, {}, true, "", "PaperSize", "A5", false,
         {{"PaperSize", "A4", 0}}, true, false, true},
        {"a refused paper size needs no replacement while the committed one is acceptable",
         {{"Staple", "Staple1"}}, {}, {}, true, "", "PaperSize", "A5", false,
         {{"PaperSize", "A5", 0}, {"Staple", "None", 0}}, true, false, false},
        {"a locked feature set to its fixed option changes nothing locked",
         {{"Staple", "Staple1"}}, {{"Staple", "None"}}, {}, true, "", "Staple", "Staple1", true,
         {{"Staple", "Staple1", 0}}, false, false, false},
        {"a build that is not customized locks nothing",
         {{"Staple", "Staple1"}}, {}, {}, false, "", "Fold", "Half", true,
         {{"Fold", "Half", 0}, {"Staple", "None", 0}}, false, false, false},
    };
    for (const Case& c : cases) {
        ResetModel();
        for (const auto& [feature, fixed] : c.locks) Lock(feature, fixed);
        for (const auto& [feature, option] : c.options) model_.options[feature] = option;
        if (!c.installable.empty()) model_.optionLists[{kInstallableOptionList, 0}] = c.installable;
        model_.customized = c.customized;
        // Load comes after all model changes and gives every row a new handler, so nothing
        // tentative carries over from the row before.
        Load(std::string(kLockArrays) + c.extraArrays);

        CFinalSolutionsInfo solutions;
        EXPECT_EQ(ResolveAndCheckLocks(*handler_, c.feature, c.option, solutions), c.accepted) << c.name;
        EXPECT_EQ(solutions.GetItems(), c.items) << c.name;
        EXPECT_EQ(solutions.GetWarnLocked(), c.lockWarning) << c.name;
        EXPECT_EQ(solutions.GetWarnInstallable(), c.installableWarning) << c.name;
        EXPECT_EQ(solutions.replacement, c.replacement) << c.name;
        EXPECT_TRUE(model_.changes.empty()) << c.name << ": the check never commits";
        // This holds for accepted and refused rows alike: whichever way the check ends, it must
        // leave no tentative values behind in the handler's data model.
        EXPECT_TRUE(handler_->GetDataModel()->GetTentativeValues().empty()) << c.name;
    }
}

TEST_F(LockCheckTest, ReplacementPaperSizeFallsBackToTheFirstAcceptableOne)
{
    Load(kLockArrays);
    // The handler was given the model's address, so changes made after Load are seen without
    // loading again.
    model_.options["PaperSize"] = "Postcard";
    // The committed size and the default are now both the refused Postcard, which forces the
    // search on to the list. A5 asks for Staple.None, but no feature is locked here, so it is
    // acceptable.
    model_.featureAttributes[{"PaperSize", "DefaultOption"}] = {"Postcard"};
    std::string replacement;
    EXPECT_TRUE(FindReplacementPaperSize(*handler_, replacement));
    EXPECT_EQ(replacement, "A5") << "the first of the list after the refused Postcard";

    model_.featureAttributes.erase({"PaperSize", "DefaultOption"});
    EXPECT_FALSE(FindReplacementPaperSize(*handler_, replacement)) << "no default: no replacement";
    // The string still held A5 from the call before, so this shows that a failed search clears its
    // output.
    EXPECT_EQ(replacement, "");

    model_.options["PaperSize"] = "A3";
    EXPECT_FALSE(FindReplacementPaperSize(*handler_, replacement)) << "the committed size is acceptable";
}

}  // namespace
