// What a sheet repairs when its first page initialises: an application's
// document properties go back to the customized defaults where the current
// choice is constrained, a job type the sheet cannot hold is queued for
// reset, a secure print job whose passcode is too short becomes a normal
// one, the output paper size follows what the paper allows, and a
// resolution that would change a locked printer property opens the sheet
// without change permission. And what a page of that sheet does on apply
// when the program lacks the security-marking check.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>

#include "cstmessages.h"
#include "base/uihooks.h"
#include "display/dspdlg.h"
#include "display/dsptab.h"
#include "machine/machine.h"
#include "ui/fixtures/display_fixture.h"

namespace {

using namespace Kvpf;
using displaytest::DisplayTest;

// The owner of document properties opened from an application.
class ApplicationSheetOwner : public CSystemUIInfo {
public:
    explicit ApplicationSheetOwner(std::int32_t context) : CSystemUIInfo(nullptr, nullptr, nullptr, 1)
    {
        invocationContext_ = context;
        permission_ = 1;
    }
};

// A data manager whose macros and document-open resolution the test sets.
class InitDataMgr : public displaytest::LayoutDataMgr {
public:
    using LayoutDataMgr::LayoutDataMgr;
    bool EvaluateMacro(const std::string& macro, const std::string&, std::list<std::string>& options) override
    {
        auto found = macros.find(macro);
        if (found == macros.end()) return false;
        options = found->second;
        return true;
    }
    bool CheckSelectionWithConstraints(void* reserved, DWORD value, const std::string& feature,
                                       const std::string& option, CFinalSolutionsInfo& solutions) override
    {
        LayoutDataMgr::CheckSelectionWithConstraints(reserved, value, feature, option, solutions);
        return !(feature == "DocProp" && refuseDocumentOpen);
    }
    bool EvaluateSwitchMap(void*, DWORD, const std::string& feature, const std::string&, CWhyCstInfo& why) override
    {
        auto found = switchCauses.find(feature);
        if (found != switchCauses.end()) why.AddCause(found->second, "x", 1);
        return true;
    }

    std::map<std::string, std::list<std::string>> macros;
    std::map<std::string, std::string> switchCauses;  // locked feature -> feature its switch map names
    bool refuseDocumentOpen = false;
};

class InitDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        data_ = std::make_unique<InitDataMgr>(&model_, &layout_, resources_.get());
        model_.options["PDLKind"] = "PLW";
        model_.options["JobType"] = "NormalPrint";
        model_.options["Copies"] = "2";
    }
    // Initialises a dialog display as the first page of a sheet would; the
    // number of messages queued for the reload request.
    std::size_t Initialise(std::int32_t context = 1)
    {
        owner_ = std::make_unique<ApplicationSheetOwner>(context);
        CDspDlg dialog(owner_.get(), data_.get(), "DLG_D014_Folding", 1);
        dialog.InitDisplay(true, nullptr);
        return dialog.PendingObjects().size();
    }

    std::unique_ptr<InitDataMgr> data_;
};

TEST_F(InitDisplayTest, JobTypeTheSheetCannotHoldIsQueuedForReset)
{
    const struct {
        const char* pdl;
        const char* jobType;
        const char* copies;
        const char* user;  // null: no "SecurePrintUserID"
        std::size_t queued;
    } cases[] = {
        {"PLW", "SamplePrint", "1", "someone", 1},  // a sample of one copy
        {"PLW", "SamplePrint", "2", "someone", 0},
        {"PLW", "SecurePrint", "2", "", 1},         // no user to hold the job for
        {"PLW", "SecurePrint", "2", nullptr, 1},
        {"PLW", "SecurePrint", "2", "someone", 0},
        {"PLW", "NormalPrint", "1", "", 0},
        {"PS", "SamplePrint", "1", "", 0},
    };
    for (const auto& c : cases) {
        model_.options["PDLKind"] = c.pdl;
        model_.options["JobType"] = c.jobType;
        model_.options["Copies"] = c.copies;
        if (c.user != nullptr)
            model_.options["SecurePrintUserID"] = c.user;
        else
            model_.options.erase("SecurePrintUserID");
        EXPECT_EQ(Initialise(), c.queued) << c.pdl << " " << c.jobType << " " << c.copies;
    }
}

TEST_F(InitDisplayTest, JobTypeLockedByTheAdministratorIsNeverReset)
{
    model_.options["JobType"] = "SecurePrint";
    model_.options["SecurePrintUserID"] = "";
    model_.featureAttributes[{"JobType", "DefaultOption"}] = {"NormalPrint"};
    model_.customizedDriver = true;
    EXPECT_EQ(Initialise(), 1u);
    model_.featureAttributes[{"JobType", "*CustomizeFlag:"}] = {"NotChange"};
    EXPECT_EQ(Initialise(), 0u);
}

TEST_F(InitDisplayTest, SecurePrintWithAPasscodeShorterThanThePrinterAsksBecomesANormalPrint)
{
    model_.options["PDLKind"] = "PS";
    model_.options["MinDigitPasscode"] = "4";
    const struct {
        const char* passcode;
        const char* jobType;
    } cases[] = {{"123", "NormalPrint"}, {"1234", "SecurePrint"}, {"", "NormalPrint"}};
    for (const auto& c : cases) {
        model_.options["JobType"] = "SecurePrint";
        model_.options["SecurePrintPasscode"] = c.passcode;
        Initialise();
        EXPECT_EQ(model_.options["JobType"], c.jobType) << c.passcode;
    }
}

TEST_F(InitDisplayTest, OutputPaperSizeFollowsWhatThePaperAllows)
{
    model_.featureAttributes[{"OutputPaperSize", "DefaultOption"}] = {"SameAsPaperSize"};
    model_.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A4"};
    const struct {
        const char* output;
        std::list<std::string> allowed;
        std::list<std::string> bypassRefused;
        const char* wantOutput;
        const char* wantLeafwise;
        const char* wantPaper;
    } cases[] = {
        {"A3", {"A4", "SameAsPaperSize"}, {}, "SameAsPaperSize", "Off", "Env10"},
        {"A4", {"A4", "SameAsPaperSize"}, {}, "A4", "On", "Env10"},
        {"SameAsPaperSize", {"SameAsPaperSize"}, {"Env10"}, "SameAsPaperSize", "On", "A4"},
        {"SameAsPaperSize", {"SameAsPaperSize"}, {"Postcard"}, "SameAsPaperSize", "On", "Env10"},
    };
    for (const auto& c : cases) {
        model_.options["LeafwisePrint"] = "On";
        model_.options["OutputPaperSize"] = c.output;
        model_.options["PaperSize"] = "Env10";
        data_->macros["@CM_OutputPaperSize_CanSelectPaperSize"] = c.allowed;
        data_->macros["@CM_PaperSize_ForcePaperType_CannotSelectBy_BypassPaperType"] = c.bypassRefused;
        Initialise();
        EXPECT_EQ(model_.options["OutputPaperSize"], c.wantOutput) << c.output;
        EXPECT_EQ(model_.options["LeafwisePrint"], c.wantLeafwise) << c.output;
        EXPECT_EQ(model_.options["PaperSize"], c.wantPaper) << c.output;
    }
}

TEST_F(InitDisplayTest, ResolutionThatChangesALockedPrinterPropertyOpensTheSheetReadOnly)
{
    model_.customizedDriver = true;
    model_.options["Staple"] = "None";
    model_.options["Finisher"] = "Installed";
    model_.featureAttributes[{"Staple", "*CustomizeFlag:"}] = {"NotChange"};
    model_.featureAttributes[{"Finisher", "*Featuretype:"}] = {"PRINTER_PROPERTY"};
    CFinalSolutionsInfo solutions;
    solutions.AddSolution("Staple", "Left");
    solutions.SetWarnLocked(true);
    data_->resolutions[{"DocProp", "OPEN"}] = solutions;
    data_->refuseDocumentOpen = true;

    data_->switchCauses["Staple"] = "Duplex";  // a document setting: the resolution applies
    Initialise();
    EXPECT_EQ(owner_->GetPermission(), 1);
    EXPECT_EQ(model_.options["Staple"], "Left");

    model_.options["Staple"] = "None";
    data_->switchCauses["Staple"] = "Finisher";  // a printer property
    Initialise();
    EXPECT_EQ(owner_->GetPermission(), 0);
    EXPECT_EQ(model_.options["Staple"], "None") << "nothing of the resolution is applied";
}

TEST_F(InitDisplayTest, ApplicationDocumentGoesBackToDefaultsWhereItsChoiceIsConstrained)
{
    model_.options["PDLKind"] = "PS";
    model_.options["PaperSize"] = "A3";
    model_.options["Duplex"] = "DuplexTumble";
    model_.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A4"};
    model_.featureAttributes[{"Duplex", "DefaultOption"}] = {"None"};
    CWhyCstInfo flagged;
    flagged.SetAction(kCstActionChange);
    data_->flaggedChecks[{"PaperSize", "A3"}] = flagged;
    CFinalSolutionsInfo solutions;
    solutions.AddSolution("InputBin", "Tray2");
    data_->resolutions[{"PaperSize", "A3"}] = solutions;

    Initialise(1);
    EXPECT_EQ(model_.options["PaperSize"], "A3") << "the user's own document properties keep their choice";

    Initialise(3);
    EXPECT_EQ(model_.options["PaperSize"], "A4");
    EXPECT_EQ(model_.options["InputBin"], "Tray2");
    EXPECT_EQ(model_.options["Duplex"], "DuplexTumble") << "a choice no constraint flags stays";
}

// This program holds the pages but not the security-marking link: the
// check that may refuse a document sheet's apply is missing, so the page
// is kept, with a line naming the hook, instead of applying unchecked.
TEST_F(InitDisplayTest, ApplyWithoutTheMarkingCheckKeepsThePageNamingTheHook)
{
    ASSERT_EQ(CurrentUiHooks().markingRefusesApply, nullptr);
    owner_ = std::make_unique<ApplicationSheetOwner>(1);
    CDspTab tab(owner_.get(), data_.get(), "TAB_T099_Generic", 1);
    CMsgInfo apply(WM_NOTIFY, 0, 0, nullptr);
    machine::ClearDebugStrings();
    EXPECT_EQ(tab.OnApply(apply), PSNRET_INVALID_NOCHANGEPAGE);
    EXPECT_EQ(machine::DebugStrings(),
              (std::vector<std::u16string>{u"CDspTab::OnApply: the markingRefusesApply hook is not installed\n"}));
}

}  // namespace

// Outside PostScript a margins entry whose margins reach across its paper
// goes back to its defaults when the sheet opens; the other-size entry is
// held against the papers no entry names. Sizes: A4 2100 x 2970, A3 2970 x
// 4200 tenths of a millimetre.
TEST_F(InitDisplayTest, MarginsThatReachAcrossTheirPaperGoBackToTheirDefaults)
{
    model_.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    model_.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
    model_.optionLists[{"MarginsEntry1_PaperSize", 0}] = {"NotDefined", "A4", "A3", "Odd"};
    for (const char* prefix : {"MarginsEntry1", "Margins"})
        for (const char* edge : {"_Left", "_Right", "_Top", "_Bottom"})
            model_.featureAttributes[{std::string(prefix) + edge, "*DefaultOption:"}] = {"42"};
    struct Margins {
        int left, right, top, bottom;
    };
    const struct {
        const char* name;
        const char* pdl;
        const char* entryPaper;  // entry 1's paper
        Margins entry;           // entry 1
        Margins other;           // the other-size entry
        bool entryReset;
        bool otherReset;
    } cases[] = {
        {"left and right as wide as A4", "PLW", "A4", {1050, 1050, 0, 0}, {0, 0, 0, 0}, true, false},
        {"narrower than A4", "PLW", "A4", {1050, 1049, 0, 0}, {0, 0, 0, 0}, false, false},
        {"top and bottom as long as A4", "PCL", "A4", {0, 0, 1500, 1470}, {0, 0, 0, 0}, true, false},
        {"PostScript keeps them", "PS", "A4", {1500, 1500, 0, 0}, {1500, 1500, 0, 0}, false, false},
        {"a paper without size says nothing", "PLW", "Odd", {1500, 1500, 0, 0}, {0, 0, 0, 0}, false, false},
        // A4 is entry 1's: the other sizes' margins fit A3.
        {"other sizes fit A3", "PLW", "A4", {0, 0, 0, 0}, {1200, 1200, 0, 0}, false, false},
        {"other sizes do not fit A4", "PLW", "NotDefined", {0, 0, 0, 0}, {1200, 1200, 0, 0}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model_.options["PDLKind"] = c.pdl;
        model_.options["MarginsEntry1_PaperSize"] = c.entryPaper;
        const auto set = [this](const char* prefix, const Margins& m) {
            model_.options[std::string(prefix) + "_Left"] = std::to_string(m.left);
            model_.options[std::string(prefix) + "_Right"] = std::to_string(m.right);
            model_.options[std::string(prefix) + "_Top"] = std::to_string(m.top);
            model_.options[std::string(prefix) + "_Bottom"] = std::to_string(m.bottom);
        };
        set("MarginsEntry1", c.entry);
        set("Margins", c.other);
        Initialise();
        EXPECT_EQ(model_.options["MarginsEntry1_Left"], c.entryReset ? "42" : std::to_string(c.entry.left));
        EXPECT_EQ(model_.options["MarginsEntry1_Top"], c.entryReset ? "42" : std::to_string(c.entry.top));
        EXPECT_EQ(model_.options["Margins_Right"], c.otherReset ? "42" : std::to_string(c.other.right));
    }
}
