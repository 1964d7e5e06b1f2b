// The special-pages constraint manager: the options it collects with the
// Add dialogs counted as open, and which elements use one of them.
#include <gtest/gtest.h>

#include "sppages/checker/spconstraintmgr.h"
#include "sppages/spelement.h"
#include "sppages_fixture.h"

namespace {

using Kvpf::CSP_CoverElement;
using Kvpf::CSP_ExceptionElement;
using Kvpf::CSP_InsertElement;

// Gives option codes to the sample constraints, lets the manager collect the constrained options,
// and checks the collected lists and the elements judged by them. The manager answers from what
// its last Refresh collected, so codes have to be set before that call. Each test starts with a
// manager of its own, so nothing collected carries over.
class SPConstraintMgrTest : public sptest::SpecialPagesTest {
protected:
    Kvpf::CSPConstraintMgr manager_;
};

TEST_F(SPConstraintMgrTest, RefreshCollectsDimmedAndHiddenOptionsAndPutsTheDialogStatesBack)
{
    model_.options["IsOpenAddCoversDialog"] = "False";
    data_.constraints.optionCodes["SPPaperType"] = {{"Recycled", 8}, {"Plain", 5}};
    data_.constraints.optionCodes["SPPaperSize"] = {{"SRA3", 9}, {"A4", 2}};
    data_.constraints.optionCodes["InsertOptions"] = {{"Before", 9}};
    // The second call must replace the lists, not add to them: each still holds one name
    // afterwards. Codes 8 and 9 are collected, while 5 and 2 are not.
    manager_.Refresh(&data_);
    manager_.Refresh(&data_);
    EXPECT_EQ(manager_.PaperTypes(), (std::vector<std::string>{"Recycled"}));
    EXPECT_EQ(manager_.PaperSizes(), (std::vector<std::string>{"SRA3"}));
    EXPECT_EQ(model_.options["IsOpenAddCoversDialog"], "False");
    EXPECT_EQ(model_.options["IsOpenAddInsertsDialog"], "") << "a state without a value is written back empty";
    // Each state read "True" while the options were collected.
    int opened = 0;
    for (const auto& [feature, value] : model_.changes)
        if (feature.rfind("IsOpenAdd", 0) == 0 && value == "True") ++opened;
    // Three dialog states set to "True" in each of the two refreshes make six. The log of changes
    // is needed because the options themselves show only the restored values.
    EXPECT_EQ(opened, 6);
}

TEST_F(SPConstraintMgrTest, AnElementIsConstrainedByTheOptionsItsKindUses)
{
    data_.constraints.optionCodes["SPPaperSize"] = {{"SRA3", 9}};
    data_.constraints.optionCodes["ExceptionDuplex"] = {{"DuplexLongEdge", 8}};
    data_.constraints.optionCodes["CoverPrintingOptions"] = {{"PrintOutside", 8}};
    manager_.Refresh(&data_);
    // Differs from the next insert in its paper size alone, so SRA3 must be the reason for the
    // different answers.
    const CSP_InsertElement bigInsert("Before", "SRA3", "White", "Plain", "Off", "Millimeter", 1, 0, 0, 0, 0);
    const CSP_InsertElement insert("Before", "A4", "White", "Plain", "Off", "Millimeter", 1, 0, 0, 0, 0);
    const CSP_ExceptionElement duplex("DuplexLongEdge", "A4", "White", "Plain", "Millimeter", 0, 0, 2, 3, 0);
    const CSP_CoverElement cover("FrontOnly", "A4", "White", "Plain", "PrintOutside", "Off", "Millimeter", 0, 0,
                                 Kvpf::kSPFrontCover, 0);
    const CSP_CoverElement oddKind("FrontOnly", "SRA3", "White", "Plain", "PrintOutside", "Off", "Millimeter", 0, 0,
                                   5, 0);
    EXPECT_TRUE(manager_.IsElementConstrained(&bigInsert));
    EXPECT_FALSE(manager_.IsElementConstrained(&insert)) << "insert options are never looked at";
    EXPECT_TRUE(manager_.IsElementConstrained(&duplex));
    EXPECT_TRUE(manager_.IsElementConstrained(&cover));
    EXPECT_FALSE(manager_.IsElementConstrained(&oddKind));
}

}  // namespace
