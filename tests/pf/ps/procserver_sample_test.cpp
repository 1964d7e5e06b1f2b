// The procedure-set server over the sample printer's own settings: what a
// user sets on the sample reaches the job as the printer's PostScript.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "framework/model/sample_printer_fixture.h"
#include "ps_test_server.h"

namespace Kvpf {
namespace {

// Sets options on the sample printer's own settings and compares the PostScript the server returns
// for single injection points. SetUp starts the sample and writes these feature and option pairs
// into it, so that a test changes only what it is about. Each test then builds a server on the
// sample's manager and devmode, creates its features once and asks Serve for one injection point
// after another.
constexpr std::pair<const char*, const char*> kSampleDefaults[] = {
    {"MultipleUp", "None"},       {"BookletLayout", "Off"},          {"FitToNewPage", "Off"},
    {"MarginShiftPosition", "NoShift"}, {"ImageRotation", "Off"},    {"DrawOutlines", "Off"},
    {"LineCorrection", "Off"},    {"CenterMargin", "Off"},           {"PrintPosition", "NotAdjust"},
    {"AdjustColorBalance", "Off"}, {"KVIntSheet", "None"},           {"EnableMixSizePrint", "False"},
    {"GraphicsMode", "Auto"},     {"TonerDensity", "50"}};

class ProcServerSampleTest : public papertest::SamplePrinterTest {
protected:
    void SetUp() override
    {
        SamplePrinterTest::SetUp();
        Start();
        // The fixture's devmode holds no values yet: the sample's defaults of
        // what the feature objects read.
        for (const auto& [feature, option] : kSampleDefaults) Set(feature, option);
    }
    void Set(const char* feature, const char* option)
    {
        // A failure ends this helper only and names the pair; the test itself goes on with the
        // option unset.
        ASSERT_EQ(Manager().SetOptionA(feature, option), S_OK) << feature << "=" << option;
    }
    std::string Serve(ServerOnTestDevice& server, DWORD index)
    {
        // Cleared first, so that the returned text belongs to this one injection point.
        server.written.clear();
        server.OnCommand(index);
        return server.written;
    }
};

TEST_F(ProcServerSampleTest, DefaultSettingsAddNothingToTheSetup)
{
    ServerOnTestDevice server(&Manager(), Devmode(), nullptr);
    ASSERT_TRUE(server.Create());
    // Not even the begin and end markers may appear when no feature has anything to write.
    EXPECT_EQ(Serve(server, PSINJECT_ENDPROLOG), "");
    EXPECT_EQ(Serve(server, PSINJECT_BEGINSETUP), "");
    EXPECT_EQ(Serve(server, PSINJECT_ENDSETUP), "");
}

TEST_F(ProcServerSampleTest, BindingMarginOfThePortraitLeftEdgeShiftsTheImage)
{
    Set("MarginShiftPosition", "Portrait_Left");
    // The sides are set in tenths of the unit written: 15 becomes 1.500 and 20 becomes 2.000 in
    // the expected text.
    Set("MarginShiftSide1", "15");
    Set("MarginShiftSide2", "20");
    ServerOnTestDevice server(&Manager(), Devmode(), nullptr);
    ASSERT_TRUE(server.Create());
    EXPECT_EQ(Serve(server, PSINJECT_ENDSETUP),
              "%-OEMPluginInsertBegin\r\nfeaturebegin{\r\n%%BeginNonPPDFeature: OEMPluginImageShift 3 1.500 4 "
              "2.000\r\n3 1.500 4 2.000/Custom/ProcSet findresource/setimageshift get exec\r\n%%EndNonPPDFeature\r\n"
              "}featurecleanup\r\n%-OEMPluginInsertEnd\r\n");
}

TEST_F(ProcServerSampleTest, SeparatorPagesAndOutlinesComeFromTheSampleSettingsAndInvocations)
{
    Set("KVIntSheet", "Tray2");
    // Only two numbered locations are filled, and the list comes out as [5 12], in the order of
    // their numbers and without gaps for the unset ones.
    Set("SeparatorLocation03", "5");
    Set("SeparatorLocation07", "12");
    Set("DrawOutlines", "On");
    // Outlines of single pages are drawn for a booklet.
    Set("BookletLayout", "On");
    ServerOnTestDevice server(&Manager(), Devmode(), nullptr);
    ASSERT_TRUE(server.Create());
    const std::string text = Serve(server, PSINJECT_ENDSETUP);
    // Both features write at the end of setup, so each is searched for inside the common text
    // instead of being compared with the whole.
    EXPECT_NE(text.find("%%BeginFeature: *KVSigDrawOutline True\r\nuserdict /KVSigDrawOutline true put\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("%%BeginNonPPDFeature: OEMPluginIntSheet Tray2\r\n1 dict dup/SeparatorPages[5 12]put\r\n"),
              std::string::npos)
        << text;
}

TEST_F(ProcServerSampleTest, FitToPageScalesOntoTheOutputPaperOfTheSample)
{
    Set("FitToNewPage", "On");
    Set("OutputPaperSize", "A4");
    // The devmode counts tenths of a millimetre: 2159 / 254 * 72 = 612 and 2794 / 254 * 72 = 792
    // points. The A4 output paper, 210 by 297 mm, rounds to 595 by 842.
    Devmode()->dmPaperWidth = 2159;
    Devmode()->dmPaperLength = 2794;
    ServerOnTestDevice server(&Manager(), Devmode(), nullptr);
    ASSERT_TRUE(server.Create());
    // Fitting is spread over three injection points: the procedures in the prolog, their
    // initialization with both paper sizes at setup, and a call on the page that gives the job's
    // paper size alone.
    EXPECT_NE(Serve(server, PSINJECT_ENDPROLOG).find("%%BeginResource: file OEMFitToPage 2.2 0\r\n"),
              std::string::npos);
    const std::string setup = Serve(server, PSINJECT_BEGINSETUP);
    EXPECT_NE(setup.find("612 792 595 842 "), std::string::npos) << setup;
    EXPECT_NE(setup.find(" OEMPluginDict /FitToPageInit get exec\r\n"), std::string::npos) << setup;
    EXPECT_NE(Serve(server, PSINJECT_BEGINPAGESETUP).find("612 792 OEMPluginDict /FitToPageSet get exec\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace Kvpf
