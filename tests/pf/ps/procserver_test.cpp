// The procedure-set server at the core driver's injection points: framing,
// the plug-in dictionary and its supplied resources, page and sheet
// tracking, and the device state the watermark reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ddihook.h"
#include "documentinfo.h"
#include "procserver.h"
#include "ps_settings_model.h"
#include "ps_test_server.h"

namespace Kvpf {
namespace {

// Feeds the server injection points in the order of a print job and checks what it writes and what
// it remembers. The fixture binds one settings map, one devmode and one device to a server whose
// features are created in SetUp. Tests change those objects between commands, and Serve returns
// the text of a single command. The server keeps its page and sheet tracking from one command to
// the next, so begin and end of page setup have to be sent in pairs, page by page. Text from the
// features is expected between the two markers, with the list of supplied resources as the
// exception.
constexpr const char* kBeginMarker = "%-OEMPluginInsertBegin\r\n";
constexpr const char* kEndMarker = "%-OEMPluginInsertEnd\r\n";

class ProcServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devmode_.dmOrientation = DMORIENT_PORTRAIT;
        devmode_.dmPaperSize = 1;
        devmode_.dmPaperWidth = 2159;
        devmode_.dmPaperLength = 2794;
        // More than one copy, so that the fax test can see the count being forced down to 1.
        devmode_.dmCopies = 3;
        devobj_.pdevOEM = &device_;
        ASSERT_TRUE(server_.Create());
    }
    // What one injection point writes.
    std::string Serve(DWORD index)
    {
        // Text left from the command before would otherwise be returned again.
        server_.written.clear();
        EXPECT_EQ(server_.OnCommand(index), S_OK);
        return server_.written;
    }

    testsupport::PsSettingsModel settings_;
    DEVMODEW devmode_{};
    COemPDEVPS device_;
    DEVOBJ devobj_{};
    // The server gets addresses of the members above, so changes made to them by SetUp or a test
    // reach it. Declared last, it is also destroyed before them.
    ServerOnTestDevice server_{&settings_, &devmode_, &devobj_};
};

TEST_F(ProcServerTest, CreatesTheTwentyFeaturesInHookOrderOnce)
{
    ASSERT_EQ(server_.Features().size(), 20u);
    // The casts pin three positions of the order: the first, the fourth and the last. The
    // watermark has to come last for its text to follow that of the other features.
    EXPECT_NE(dynamic_cast<CNupRotation*>(server_.Features().front().get()), nullptr);
    EXPECT_NE(dynamic_cast<CFitToPage*>(server_.Features()[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<CWaterMark*>(server_.Features().back().get()), nullptr);
    const CInvocation* first = server_.Features().front().get();
    // A second call is refused, and the unchanged address of the first feature shows that the list
    // was not built anew.
    EXPECT_FALSE(server_.Create());
    EXPECT_EQ(server_.Features().size(), 20u);
    EXPECT_EQ(server_.Features().front().get(), first);
}

TEST_F(ProcServerTest, APointWhereNoFeatureWritesHasNoFrame)
{
    // The beginning of page setup is missing from this list because the paper orientation is
    // written there even with default settings.
    for (DWORD index : {PSINJECT_BEGINDEFAULTS, PSINJECT_ENDPROLOG, PSINJECT_BEGINSETUP, PSINJECT_ENDSETUP,
                        PSINJECT_ENDPAGESETUP, PSINJECT_SHOWPAGE, PSINJECT_DOCSUPPLIEDRES, PSINJECT_TRAILER})
        EXPECT_EQ(Serve(index), "") << index;
}

TEST_F(ProcServerTest, FeaturesWritingAtOnePointShareOneFrameInCreationOrder)
{
    settings_.options = {{"LineCorrection", "On"},
                         {"MarginShiftPosition", "Portrait_Left"},
                         {"MarginShiftSide1", "15"},
                         {"MarginShiftSide2", "20"}};
    const std::string text = Serve(PSINJECT_ENDSETUP);
    // The first check finds the marker at position 0 and the next searches from 1 on, so together
    // they prove that there is a single frame.
    ASSERT_EQ(text.rfind(kBeginMarker, 0), 0u);
    EXPECT_EQ(text.find(kBeginMarker, 1), std::string::npos);
    ASSERT_GE(text.size(), std::strlen(kEndMarker));
    EXPECT_EQ(text.substr(text.size() - std::strlen(kEndMarker)), kEndMarker);
    // The image shift is created before the line correction.
    const auto shift = text.find("%%BeginNonPPDFeature: OEMPluginImageShift 3 1.500 4 2.000\r\n");
    // Only the relative position matters: features write in the order in which they were created,
    // whatever the order of the options in the map.
    const auto lines = text.find("/Pscript_WinNT_Incr");
    ASSERT_NE(shift, std::string::npos);
    ASSERT_NE(lines, std::string::npos);
    EXPECT_LT(shift, lines);
}

TEST_F(ProcServerTest, ProcedureSetsGoIntoThePluginDictionaryAndTheSuppliedResources)
{
    // Two features that each bring a procedure set. The rotation is created before the fit to
    // page, so its resource comes first in the prolog and in the list of supplied resources.
    settings_.options = {{"FitToNewPage", "On"}, {"ImageRotation", "All"}};
    const std::string prolog = Serve(PSINJECT_ENDPROLOG);
    const std::string opening = std::string(kBeginMarker) + "userdict /OEMPluginDict 100 dict dup begin put\r\n" +
                                "%%BeginResource: file OEMVerticalRotation 1.0 0\r\n";
    EXPECT_EQ(prolog.rfind(opening, 0), 0u);
    // The end of one resource is followed directly by the beginning of the next: the dictionary is
    // opened once for both, not once for each.
    EXPECT_NE(prolog.find("%%EndResource\r\n%%BeginResource: file OEMFitToPage 2.2 0\r\n/FitToPageInit"),
              std::string::npos);
    // The closing end takes the dictionary off the stack again and has to stand after the last
    // resource, still inside the frame.
    const std::string closing = "}bind def\r\n%%EndResource\r\nend\r\n" + std::string(kEndMarker);
    ASSERT_GT(prolog.size(), closing.size());
    EXPECT_EQ(prolog.substr(prolog.size() - closing.size()), closing);

    // These are continuation lines of a document comment, so they come without the begin and end
    // markers.
    EXPECT_EQ(Serve(PSINJECT_DOCSUPPLIEDRES),
              "%%+ procset OEMVerticalRotation 1.0 0\r\n%%+ procset OEMFitToPage 2.2 0\r\n");
}

TEST_F(ProcServerTest, ARegisteredNameAloneDefinesTheDictionary)
{
    // The automatic centre margin of a booklet registers a name but brings no procedures. The
    // dictionary is still created, empty, and the name is listed without a version.
    settings_.options = {{"BookletLayout", "On"}, {"CenterMargin", "Auto"}};
    EXPECT_EQ(Serve(PSINJECT_ENDPROLOG), std::string(kBeginMarker) + "userdict /OEMPluginDict 100 dict dup begin put\r\n" +
                                             "end\r\n" + kEndMarker);
    EXPECT_EQ(Serve(PSINJECT_DOCSUPPLIEDRES), "%%+ procset OEMSignatureAutoFit\r\n");
}

TEST_F(ProcServerTest, AFaxJobForcesOneCopyAtBeginSetup)
{
    settings_.options = {{"JobType", "Normal"}};
    // A normal job leaves the 3 copies of the fixture alone. The fax job then writes 1 into the
    // bound devmode itself, and does so on the same server, as the job type is read at each
    // command.
    Serve(PSINJECT_BEGINSETUP);
    EXPECT_EQ(devmode_.dmCopies, 3);
    settings_.options = {{"JobType", "Fax"}};
    Serve(PSINJECT_BEGINSETUP);
    EXPECT_EQ(devmode_.dmCopies, 1);
}

TEST_F(ProcServerTest, SheetsFollowPagesPerSheetAndChangesOfPaperOrSlot)
{
    struct Case {
        const char* name;
        const char* pagesPerSheet;  // null: unreadable
        // Applied before the page's setup.
        void (*change)(DEVMODEW&, testsupport::PsSettingsModel&, int page);
        // One entry for each page, so the length of the list also decides how many pages the case
        // runs.
        std::vector<bool> newSheets;
    };
    // A change of paper, slot or duplex begins a sheet early and restarts the count. With two
    // pages per sheet and new paper on page 2, page 2 opens a sheet, page 3 fills it, page 4 opens
    // the next and page 5 fills that. The duplex case has room for four pages, so pages 4 and 5
    // stay on the sheet begun by page 3.
    const Case cases[] = {
        {"two per sheet", "2", [](DEVMODEW&, testsupport::PsSettingsModel&, int) {},
         {true, false, true, false, true}},
        {"paper size change on page 2", "2",
         [](DEVMODEW& dm, testsupport::PsSettingsModel&, int page) { dm.dmPaperSize = page >= 2 ? 9 : 1; },
         {true, true, false, true, false}},
        {"input slot change on page 2", "2",
         [](DEVMODEW&, testsupport::PsSettingsModel& s, int page) { s.options["InputSlot"] = page >= 2 ? "Tray2" : "Tray1"; },
         {true, true, false, true, false}},
        {"duplex change on page 3", "4",
         [](DEVMODEW& dm, testsupport::PsSettingsModel&, int page) { dm.dmDuplex = page >= 3 ? 2 : 1; },
         {true, false, true, false, false}},
        {"unreadable pages per sheet", nullptr,
         [](DEVMODEW& dm, testsupport::PsSettingsModel&, int page) { dm.dmPaperLength = page == 4 ? 2970 : 2794; },
         {true, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PsSettingsModel settings;
        // Left out for the unreadable case: no count then closes a sheet, and only a change does.
        // Page 4 differs in length from page 3, and page 5 differs again by going back to 2794.
        if (c.pagesPerSheet != nullptr) settings.options["%PagePerSheet"] = c.pagesPerSheet;
        DEVMODEW devmode{};
        devmode.dmPaperSize = 1;
        devmode.dmPaperLength = 2794;
        // Each case needs its own server, since the tracker would carry pages and the last paper
        // over from the case before.
        ServerOnTestDevice server(&settings, &devmode, nullptr);
        ASSERT_TRUE(server.Create());
        std::vector<bool> seen;
        for (int page = 1; page <= static_cast<int>(c.newSheets.size()); ++page) {
            // Applied before the beginning of page setup, where the server compares the page with
            // the one before.
            c.change(devmode, settings, page);
            server.OnCommand(PSINJECT_BEGINPAGESETUP);
            server.OnCommand(PSINJECT_ENDPAGESETUP);
            // Read after the end of page setup: the flag still describes the page just set up and
            // is decided anew at the next one.
            seen.push_back(server.Tracker().newSheet);
        }
        EXPECT_EQ(seen, c.newSheets);
        EXPECT_EQ(server.Tracker().pages, c.newSheets.size());
    }
}

TEST_F(ProcServerTest, SheetHooksRunOnlyOnPagesThatBeginASheet)
{
    // Paper orientation is written at the beginning of every sheet.
    settings_.options = {{"%PagePerSheet", "2"}};
    const std::string orientation = "/Custom/ProcSet findresource/setpaperorientation get exec";
    std::vector<bool> written;
    for (int page = 1; page <= 3; ++page) {
        // Searched for instead of compared, since other text may surround it at this point.
        written.push_back(Serve(PSINJECT_BEGINPAGESETUP).find(orientation) != std::string::npos);
        Serve(PSINJECT_ENDPAGESETUP);
    }
    EXPECT_EQ(written, (std::vector<bool>{true, false, true}));
    // Three pages at two per sheet: pages 1 and 2 share the first sheet and page 3 opens the
    // second.
    EXPECT_EQ(server_.Tracker().sheet, 2u);
}

TEST_F(ProcServerTest, TwoUpPortraitTurnsEverySheetAtItsEndAndMarksItRotated)
{
    settings_.options = {{"%PagePerSheet", "2"}, {"%OutputFormat", "Speed"}};
    const std::string begin = Serve(PSINJECT_BEGINPAGESETUP);
    // An orientation of 1 goes with the rotated flag; the landscape page in the next test gets 0
    // and no flag.
    EXPECT_NE(begin.find("OEMPluginPaperOrientation 1\r\n"), std::string::npos);
    EXPECT_TRUE(server_.Tracker().rotatedNup);
    const std::string end = Serve(PSINJECT_ENDPAGESETUP);
    EXPECT_EQ(end.rfind(std::string(kBeginMarker) + "grestore\r\ngrestore\r\n180 rotate\r\n", 0), 0u);
    Serve(PSINJECT_BEGINPAGESETUP);
    // The second page lies on the sheet already turned, so its end of page setup must not turn it
    // again.
    EXPECT_EQ(Serve(PSINJECT_ENDPAGESETUP), "");
}

TEST_F(ProcServerTest, ALandscapeFirstPageIsNotRotated)
{
    settings_.options = {{"%PagePerSheet", "2"}, {"%OutputFormat", "Speed"}};
    // The settings are those of the test before, so the orientation in the devmode alone makes the
    // difference.
    devmode_.dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_NE(Serve(PSINJECT_BEGINPAGESETUP).find("OEMPluginPaperOrientation 0\r\n"), std::string::npos);
    EXPECT_FALSE(server_.Tracker().rotatedNup);
    EXPECT_EQ(Serve(PSINJECT_ENDPAGESETUP), "");
}

TEST_F(ProcServerTest, WatermarkTextsOfTheDeviceAtEndOfSetupPageSetupAndShowPage)
{
    device_.endSetupText_ = "(draft) setup\r\n";
    device_.endPageSetupText_ = "(draft) page\r\n";
    device_.showPageText_ = "(footer) show\r\n";
    EXPECT_EQ(Serve(PSINJECT_ENDSETUP), std::string(kBeginMarker) + "(draft) setup\r\n" + kEndMarker);
    // None of the three device texts belongs to this point, so the frame holds only the paper
    // orientation, which is written for the first page of a sheet.
    EXPECT_EQ(Serve(PSINJECT_BEGINPAGESETUP), std::string(kBeginMarker) +
                                                  "featurebegin{\r\n%%BeginNonPPDFeature: OEMPluginPaperOrientation 0"
                                                  "\r\n0/Custom/ProcSet findresource/setpaperorientation get exec\r\n"
                                                  "%%EndNonPPDFeature\r\n}featurecleanup\r\n" +
                                                  kEndMarker);
    EXPECT_EQ(Serve(PSINJECT_ENDPAGESETUP), std::string(kBeginMarker) + "(draft) page\r\n" + kEndMarker);
    EXPECT_EQ(Serve(PSINJECT_SHOWPAGE), std::string(kBeginMarker) + "(footer) show\r\n" + kEndMarker);
}

TEST_F(ProcServerTest, PageSetupRotatesAroundTheMarginOfItsOwnBeginPageSetup)
{
    settings_.options = {{"ImageRotation", "All"}, {"Orientation", "Portrait"}};
    devmode_.dmPrintQuality = 72;
    // In micrometres: 6350 / 25400 is a quarter of an inch, and at 72 to the inch that gives the
    // 18.00000 expected below.
    device_.paperMargin_ = RECTL{0, 0, 6350, 6350};
    Serve(PSINJECT_BEGINPAGESETUP);
    // A later adjustment does not move the origin of the page begun.
    device_.paperMargin_ = RECTL{0, 0, 0, 0};
    // The origin was taken when the page began. Reading the margin again here would give 0 for
    // both coordinates.
    EXPECT_NE(Serve(PSINJECT_ENDPAGESETUP).find("18.00000 18.00000 OEMPluginDict /VerticalRotation get exec\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace Kvpf
