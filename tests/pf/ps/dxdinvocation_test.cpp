// The description's invocations in the job of the sample printer: which
// features have a record, where each section is written, and what a page
// that changes its paper, duplex or source writes again.
#include "dxdinvocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_function_fixture.h"
#include "support/case_name.h"

namespace Kvpf::rendertest {
namespace {

// The text expected for one record in a setup section. The keyword argument carries the option too
// where there is one, as in "*Duplex DuplexNoTumble".
std::string SetupBlock(const std::string& keyword, const std::string& invocation)
{
    return "featurebegin{\r\n%%BeginFeature: " + keyword + "\r\n" + invocation +
           "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

const std::string kDuplexLongEdge =
    SetupBlock("*Duplex DuplexNoTumble", "<</Duplex true /Tumble false>> setpagedevice");

class DxdInvocationTest : public RenderFunctionTest {
protected:
    void SetUp() override
    {
        RenderFunctionTest::SetUp();
        ASSERT_EQ(invocation_.Initialize(&system_), S_OK);
    }
    // What the function writes through the core driver at one point.
    std::string At(DWORD index)
    {
        // Clearing first limits the returned text to this one call. The function itself keeps its
        // state, so successive calls can still depend on each other, as the page tests need.
        system_.writes.clear();
        EXPECT_EQ(invocation_.OnCommand(index), S_OK);
        // Everything has to go through the core driver; nothing may be sent to the spooler
        // directly.
        EXPECT_EQ(system_.Spooled(), "");
        return system_.ThroughDriver();
    }

    DXDInvocation invocation_;
};

TEST_F(DxdInvocationTest, WritesTheDuplexInvocationInTheDocumentSetup)
{
    Set("dxdDuplex", "DuplexNoTumble");
    EXPECT_EQ(At(PSINJECT_BEGINPROLOG), "");
    // Without a "KVOutputMode" record both setup points write every record.
    EXPECT_EQ(At(PSINJECT_BEGINSETUP), kDuplexLongEdge);
    EXPECT_EQ(At(PSINJECT_ENDSETUP), kDuplexLongEdge);
    EXPECT_EQ(At(PSINJECT_BEGINPAGESETUP), "");
    EXPECT_EQ(At(PSINJECT_ENDPAGESETUP), "");
}

TEST_F(DxdInvocationTest, ManualFeedIsWrittenAsTheInputSlotWithTheManualFeedInvocation)
{
    Set("InputBin", "Bypass");
    Set("dxdInputSlot", "ManualFeed");
    // The source comes before the duplex record, which is written even when two-sided printing is
    // off.
    EXPECT_EQ(At(PSINJECT_ENDSETUP),
              SetupBlock("*InputSlot ManualFeed", "<</ManualFeed true /MediaPosition 0>> setpagedevice") +
                  SetupBlock("*Duplex None", "<</Duplex false>> setpagedevice"));
}

TEST_F(DxdInvocationTest, AnAutomaticSourceHasNoRecord)
{
    Set("InputBin", "Auto");
    Set("dxdInputSlot", "Tray2");
    // "Tray2" is set as the slot, yet with the bin on "Auto" no *InputSlot record appears.
    EXPECT_EQ(At(PSINJECT_ENDSETUP), SetupBlock("*Duplex None", "<</Duplex false>> setpagedevice"));
}

TEST_F(DxdInvocationTest, ACustomPageSizeCarriesTheDevmodeSizeInPoints)
{
    Set("PageSize", "CustomPageSize");
    // The devmode counts in tenths of a millimetre and a point is 1/72 inch: 2100 * 72 / 254 is
    // 595.3, written as 595, and 2970 * 72 / 254 is 841.9, written as 842. Cutting off the
    // fraction would give 841.
    Devmode()->dmPaperWidth = 2100;
    Devmode()->dmPaperLength = 2970;
    EXPECT_EQ(At(PSINJECT_ENDSETUP),
              SetupBlock("*CustomPageSize",
                         "842 595 0 0 1 \r\n3 1 roll pop pop 2 mod 1 eq {exch} if 2 array astore <</PageSize 3 -1 "
                         "roll /ImagingBBox null>> setpagedevice") +
                  SetupBlock("*Duplex None", "<</Duplex false>> setpagedevice"));
}

TEST_F(DxdInvocationTest, PrologRecordsAreWrittenAtTheBeginningOfTheProlog)
{
    Set("dxdDuplex", "DuplexNoTumble");
    // The attribute consists of an order number, a section and a keyword. Changing the section to
    // Prolog moves the record out of both setup points and also changes its wrapping to a stopped
    // context.
    accessor_->featureAttributes[{"dxdDuplex", "*OrderDependency:"}] = {"5 Prolog *Duplex"};
    EXPECT_EQ(At(PSINJECT_BEGINPROLOG),
              "[{\r\n%%BeginFeature: *Duplex DuplexNoTumble\r\n<</Duplex true /Tumble false>> setpagedevice"
              "\r\n%%EndFeature\r\n} stopped cleartomark\r\n");
    EXPECT_EQ(At(PSINJECT_ENDSETUP), "");
}

TEST_F(DxdInvocationTest, RecordsFollowTheirOrderNumbers)
{
    Set("InputBin", "Tray1");
    Set("dxdInputSlot", "Tray1");
    Set("dxdDuplex", "DuplexTumble");
    const std::string source = SetupBlock("*InputSlot Tray1", "<</ManualFeed false /MediaPosition 1>> setpagedevice");
    const std::string duplex = SetupBlock("*Duplex DuplexTumble", "<</Duplex true /Tumble true>> setpagedevice");
    // With the order numbers of the description the source (20) comes before the duplex record
    // (50).
    EXPECT_EQ(At(PSINJECT_ENDSETUP), source + duplex);
    accessor_->featureAttributes[{"dxdDuplex", "*OrderDependency:"}] = {"12.5 AnySetup *Duplex"};
    // 12.5 against 40 reverses the order, so fractions count. The tabs, the double blank and the
    // trailing blank show that any run of white space separates the tokens.
    accessor_->featureAttributes[{"dxdInputSlot", "*OrderDependency:"}] = {"\t40\tAnySetup  *InputSlot "};
    EXPECT_EQ(At(PSINJECT_ENDSETUP), duplex + source);
}

TEST_F(DxdInvocationTest, CollectsOneRecordPerFeatureFromItsOrderDependency)
{
    Set("InputBin", "Tray1");
    Set("dxdInputSlot", "Tray1");
    const std::vector<InvocationRecord> records = invocation_.CollectInvocations();
    // Asserted because the checks below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].feature, "dxdInputSlot");
    EXPECT_EQ(records[0].section, "AnySetup");
    EXPECT_EQ(records[0].ppdKeyword, "*InputSlot");
    EXPECT_EQ(records[0].option, "Tray1");
    EXPECT_EQ(records[0].invocation, "<</ManualFeed false /MediaPosition 1>> setpagedevice");
    EXPECT_DOUBLE_EQ(records[0].order, 20);
    EXPECT_EQ(records[1].feature, "dxdDuplex");
    EXPECT_DOUBLE_EQ(records[1].order, 50);
}

struct MalformedCase {
    const char* name;
    const char* orderDependency;
};

class DxdMalformedOrderTest : public DxdInvocationTest, public ::testing::WithParamInterface<MalformedCase> {};

// The option itself is valid, so the empty result is due to the attribute alone: too few tokens,
// too many, none, or an order that does not parse as a number.
TEST_P(DxdMalformedOrderTest, AnOrderDependencyWithoutThreeTokensGivesNoRecord)
{
    Set("dxdDuplex", "DuplexNoTumble");
    accessor_->featureAttributes[{"dxdDuplex", "*OrderDependency:"}] = {GetParam().orderDependency};
    EXPECT_EQ(At(PSINJECT_ENDSETUP), "");
}

INSTANTIATE_TEST_SUITE_P(OrderDependencies, DxdMalformedOrderTest,
                         ::testing::Values(MalformedCase{"two tokens", "50 AnySetup"},
                                           MalformedCase{"four tokens", "50 AnySetup *Duplex extra"},
                                           MalformedCase{"empty", ""},
                                           MalformedCase{"order not a number", "late AnySetup *Duplex"}),
                         testsupport::CaseName());

// The two-sided printing names the edge the pages are bound on; where the
// pages lie across the paper (a booklet, two or six pages a sheet) the
// paper turns over its other edge.
TEST_F(DxdInvocationTest, PagesAcrossThePaperTurnItOverItsOtherEdge)
{
    const std::string shortEdge = SetupBlock("*Duplex DuplexTumble", "<</Duplex true /Tumble true>> setpagedevice");
    // Two and six pages a sheet swap the edge, while one and four keep it. The swap works both
    // ways, so "DuplexTumble" at two a sheet is written as the long edge, and "None" has no edge
    // to swap.
    const struct {
        const char* pagesPerSheet;
        const char* booklet;
        const char* duplex;
        std::string written;
    } rows[] = {
        {"1", "Off", "DuplexNoTumble", kDuplexLongEdge}, {"4", "Off", "DuplexNoTumble", kDuplexLongEdge},
        {"2", "Off", "DuplexNoTumble", shortEdge},       {"6", "Off", "DuplexNoTumble", shortEdge},
        {"2", "Off", "DuplexTumble", kDuplexLongEdge},   {"1", "On", "DuplexNoTumble", shortEdge},
        {"2", "Off", "None", SetupBlock("*Duplex None", "<</Duplex false>> setpagedevice")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pagesPerSheet) + " a sheet, booklet " + row.booklet + ", " + row.duplex);
        Set("%PagePerSheet", row.pagesPerSheet);
        Set("BookletLayout", row.booklet);
        Set("dxdDuplex", row.duplex);
        EXPECT_EQ(At(PSINJECT_ENDSETUP), row.written);
    }
}

struct PageChangeCase {
    const char* name;
    const char* pagesPerSheet;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(DEVMODEW&);
    bool rewritesDuplex;
};

class DxdPageChangeTest : public DxdInvocationTest, public ::testing::WithParamInterface<PageChangeCase> {};

TEST_P(DxdPageChangeTest, APageRewritesTheSetupFromItsLowestChangedFeature)
{
    const PageChangeCase& c = GetParam();
    Set("%PagePerSheet", c.pagesPerSheet);
    Set("dxdDuplex", "DuplexNoTumble");
    accessor_->featureAttributes[{"dxdDuplex", "*OrderDependency:"}] = {"50 AnySetup *Duplex"};
    // The returned text is not needed here. The call writes the setup and leaves the devmode state
    // against which the first page is compared.
    At(PSINJECT_ENDSETUP);
    // The first page after the setup changed nothing.
    EXPECT_EQ(At(PSINJECT_BEGINPAGESETUP), "");

    c.change(*Devmode());
    // A page writes only when a changed field belongs to a feature that has a record. The duplex
    // change finds one; collation and source have none in this setup, so their changes write
    // nothing.
    EXPECT_EQ(At(PSINJECT_BEGINPAGESETUP), c.rewritesDuplex ? kDuplexLongEdge : "");
    // The next page compares with this one.
    EXPECT_EQ(At(PSINJECT_BEGINPAGESETUP), "");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DxdPageChangeTest,
    ::testing::Values(
        PageChangeCase{"duplex", "1", [](DEVMODEW& d) { d.dmDuplex = static_cast<SHORT>(d.dmDuplex + 1); }, true},
        PageChangeCase{"collation without a collation record", "1",
                       [](DEVMODEW& d) { d.dmCollate = static_cast<SHORT>(!d.dmCollate); }, false},
        PageChangeCase{"source on one page per sheet", "1",
                       [](DEVMODEW& d) { d.dmDefaultSource = static_cast<SHORT>(d.dmDefaultSource + 1); }, false},
        PageChangeCase{"source on two pages per sheet", "2",
                       [](DEVMODEW& d) { d.dmDefaultSource = static_cast<SHORT>(d.dmDefaultSource + 1); }, false}),
    testsupport::CaseName());

TEST_F(DxdInvocationTest, ASourceChangeRewritesFromTheSourceOnOnePagePerSheet)
{
    Set("%PagePerSheet", "1");
    Set("InputBin", "Tray1");
    Set("dxdInputSlot", "Tray1");
    Set("dxdDuplex", "DuplexNoTumble");
    At(PSINJECT_ENDSETUP);
    // Any different value counts as a change. The option "Tray1" is left alone, so the text
    // written again is the same as in the setup.
    Devmode()->dmDefaultSource = static_cast<SHORT>(Devmode()->dmDefaultSource + 1);
    // Rewriting begins at the changed source, order 20, and goes on through the records with
    // higher numbers. The duplex record, order 50, is therefore repeated although its own field
    // did not change.
    EXPECT_EQ(At(PSINJECT_BEGINPAGESETUP),
              SetupBlock("*InputSlot Tray1", "<</ManualFeed false /MediaPosition 1>> setpagedevice") + kDuplexLongEdge);
    // On an N-up sheet the same change writes nothing.
    Set("%PagePerSheet", "2");
    // Changed once more, because the previous page has already become the one to compare with;
    // without this the empty result would prove nothing about the sheet layout.
    Devmode()->dmDefaultSource = static_cast<SHORT>(Devmode()->dmDefaultSource + 1);
    EXPECT_EQ(At(PSINJECT_BEGINPAGESETUP), "");
}

}  // namespace
}  // namespace Kvpf::rendertest
