// The capability dispatcher and its capability classes over a settings model
// kept in maps and the result cache of the installed sample printer: the two
// attempts of a query, what a refresh stores and which change flags it
// clears, and the answers computed from the settings.
#include "devcaps/devcapshandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devcaps/devcap_inputbin.h"
#include "devcaps/devcap_others.h"
#include "devcaps_fixture.h"
#include "spooler/printerdata.h"
#include "win/devcaps.h"
#include "win/devmode.h"
#include "win/spooler.h"

namespace {

using devcapstest::DevCapsTest;
using Kvpf::CDevCaps_Handler;

// Each test starts from a model with two resolutions, three papers, a duplex unit and a finisher,
// and with no change pending.
class DevCapsHandlerTest : public DevCapsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it pins the clock at 10:20:00, from which the tests count
        // their seconds, and hands the printer to the model.
        DevCapsTest::SetUp();
        model_.optionLists[{"Resolution", 0}] = {"DPI600", "DPI1200"};
        model_.optionLists[{"PaperSize", 1}] = {"A4", "A6", "Odd"};
        // Micrometres, so A4 is 210000 by 297000. "Odd" is listed as a paper but has no entry
        // here, so the model answers E_FAIL when asked for its dimension.
        model_.dimensions = {{"A4", {210000, 297000}}, {"A6", {105000, 148000}}};
        model_.options = {{"DuplexOption", "True"}, {"Finisher", "CFinisher"}};
        // A test that wants a refresh to store something has to turn the matching flag on itself.
        for (const char* flag : Kvpf::kCapsChangedFlags) model_.options[flag] = "Off";
    }
    // Tells only whether the value can be read. The number is dropped, so a stored 0 counts as
    // existing just as a stored 1 does.
    bool PrinterValueExists(const std::u16string& key, const std::u16string& name)
    {
        DWORD value = 0;
        return Kvpf::GetPrinterDataDword(printer_.get(), u"DriverSettings\\Capabilities\\" + key, name, value);
    }
};

TEST_F(DevCapsHandlerTest, FactoryTableGivesEachKnownIndexItsClassAndResultCode)
{
    struct Row {
        WORD index;
        HRESULT code;
    };
    // The indexes that fill an array carry the full replacement code, those whose whole answer is
    // the returned number carry S_OK.
    const Row rows[] = {{DC_PAPERS, S_DEVCAP_OUTPUT_FULL_REPLACEMENT}, {DC_PAPERSIZE, S_DEVCAP_OUTPUT_FULL_REPLACEMENT},
                        {DC_PAPERNAMES, S_DEVCAP_OUTPUT_FULL_REPLACEMENT}, {DC_MINEXTENT, S_OK},
                        {DC_MAXEXTENT, S_OK}, {DC_BINS, S_DEVCAP_OUTPUT_FULL_REPLACEMENT},
                        {DC_BINNAMES, S_DEVCAP_OUTPUT_FULL_REPLACEMENT}, {DC_DUPLEX, S_OK},
                        {DC_ENUMRESOLUTIONS, S_DEVCAP_OUTPUT_FULL_REPLACEMENT}, {DC_TRUETYPE, S_OK},
                        {DC_ORIENTATION, S_OK}, {DC_COLLATE, S_OK}, {DC_STAPLE, S_OK},
                        {DC_NUP, S_DEVCAP_OUTPUT_FULL_REPLACEMENT}};
    // The same rows hold for both core drivers, so neither the class nor the result code of an
    // index may depend on this switch.
    for (bool postScript : {true, false}) {
        CDevCaps_Handler handler(&model_, postScript, printer_.get(), true);
        for (const Row& row : rows) {
            Kvpf::CDevCaps* caps = handler.FindOrCreateCap(row.index);
            ASSERT_NE(caps, nullptr) << row.index;
            EXPECT_TRUE(caps->Handles(row.index));
            EXPECT_EQ(caps->GetResultCode(), row.code) << row.index;
        }
        // One object serves the three paper indexes, one the two bin indexes.
        EXPECT_EQ(handler.FindOrCreateCap(DC_PAPERS), handler.FindOrCreateCap(DC_PAPERNAMES));
        // The handler keeps what it creates: the rows above already asked for these indexes, and
        // asking again gives the same object, not a second one.
        EXPECT_EQ(handler.FindOrCreateCap(DC_BINS), handler.FindOrCreateCap(DC_BINNAMES));
        // An index without a class gives null, so a caller has to check the pointer before using
        // it.
        EXPECT_EQ(handler.FindOrCreateCap(DC_COPIES), nullptr);
    }
}

TEST_F(DevCapsHandlerTest, ComputedAnswerBridgesTheNextQueryForTenSeconds)
{
    // Short-term entries live under the user's printer key. Without that key nothing could be
    // stored for the next query and each first attempt below would fail.
    MakeUserRoot();
    CDevCaps_Handler handler(&model_, false, printer_.get(), true);
    DWORD result = 0;
    // Nothing stored yet: the first attempt gives way, the second computes.
    EXPECT_FALSE(handler.DeviceCapabilities(false, DC_ENUMRESOLUTIONS, nullptr, 0, &result));
    // The leading true marks the second attempt, which may compute. The count 2 comes from the
    // model's DPI600 and DPI1200.
    ASSERT_TRUE(handler.DeviceCapabilities(true, DC_ENUMRESOLUTIONS, nullptr, 0, &result));
    EXPECT_EQ(result, 2u);
    // A count-only answer does not renew the entry's time ...
    EXPECT_FALSE(handler.DeviceCapabilities(false, DC_ENUMRESOLUTIONS, nullptr, 0, &result));
    // Each resolution takes two LONGs, one per direction, so the count of 2 needs four: DPI600
    // becomes 600, 600.
    LONG pairs[4] = {};
    ASSERT_TRUE(handler.DeviceCapabilities(true, DC_ENUMRESOLUTIONS, pairs, 0, &result));
    EXPECT_EQ(std::vector<LONG>(pairs, pairs + 4), (std::vector<LONG>{600, 600, 1200, 1200}));

    // ... the buffer answer does: within ten seconds both queries are cache answers.
    CDevCaps_Handler later(&model_, false, printer_.get(), true);
    // The buffer answer was stored at 10:20:00, so ten seconds later is the last moment at which
    // it is still current. The handler is a new one, so the answer can only come from the stored
    // entry, not from an object's memory.
    SetClock("2030-03-02 10:20:10");
    LONG cached[4] = {};
    EXPECT_TRUE(later.DeviceCapabilities(false, DC_ENUMRESOLUTIONS, nullptr, 0, &result));
    EXPECT_TRUE(later.DeviceCapabilities(false, DC_ENUMRESOLUTIONS, cached, 0, &result));
    EXPECT_EQ(std::vector<LONG>(cached, cached + 4), (std::vector<LONG>{600, 600, 1200, 1200}));
    // Eleven seconds after the write the entry is too old, and the first attempt gives way again
    // although the data is still stored.
    SetClock("2030-03-02 10:20:11");
    EXPECT_FALSE(later.DeviceCapabilities(false, DC_ENUMRESOLUTIONS, cached, 0, &result));
}

TEST_F(DevCapsHandlerTest, OnlyChangedRefreshStoresNothingWhenNoFlagIsOnAndStillClearsThem)
{
    CDevCaps_Handler handler(&model_, false, printer_.get(), true);
    // Without a stored forms time the paper copies would count as stale. Writing it leaves the
    // change flags as the only possible reason for storing an answer.
    Kvpf::CDevCapsCache(printer_.get(), true).WritePrinterFormDBTime();
    SetClock("2030-03-02 10:20:30");
    const WORD indexes[] = {DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE};
    // The last argument limits the refresh to answers whose change flag is on. All flags are still
    // "Off" here, so no index qualifies.
    handler.Invalidate(indexes, std::size(indexes), Kvpf::kCapsStorePrinter, true);
    for (const char16_t* key : {u"DC_DUPLEX_LONGTIME", u"DC_MAXEXTENT_LONGTIME", u"DC_STAPLE_LONGTIME"})
        EXPECT_FALSE(PrinterValueExists(key, u"Result")) << "stored without a change";
    // The flags are written although they were "Off" before, so the number of changes is the
    // number of flags and does not depend on their earlier values.
    ASSERT_EQ(model_.changes.size(), 4u) << "the four flags are written, nothing else";
    for (const auto& [feature, option] : model_.changes) EXPECT_EQ(option, "Off") << feature;

    // A change flag makes the refresh store its classes' answers.
    model_.options["CapsOtherChanged"] = "On";
    model_.changes.clear();
    handler.Invalidate(indexes, std::size(indexes), Kvpf::kCapsStorePrinter, true);
    // Duplex and staple hang on the same flag, so turning on that one flag stores both answers in
    // a single refresh.
    EXPECT_TRUE(PrinterValueExists(u"DC_DUPLEX_LONGTIME", u"Result"));
    EXPECT_TRUE(PrinterValueExists(u"DC_STAPLE_LONGTIME", u"Result"));
    EXPECT_FALSE(PrinterValueExists(u"DC_MAXEXTENT_LONGTIME", u"Result")) << "extents have a flag of their own";
    EXPECT_EQ(model_.options["CapsOtherChanged"], "Off");
}

// A flag is the only reminder that the stored answers are outdated. It may go off only once the
// new answers have reached the printer data, otherwise a later refresh would skip them.
TEST_F(DevCapsHandlerTest, FlagWhoseRefreshCouldNotBeStoredStaysOn)
{
    model_.options["CapsOtherChanged"] = "On";
    model_.options["CapsExtentChanged"] = "On";
    CDevCaps_Handler handler(&model_, false, printer_.get(), true);
    // The printer data refuses this user, as it refuses one without the right.
    machine::SetFault("SetPrinterDataExW", ERROR_ACCESS_DENIED);
    // One index for each of the two flags turned on above, so both flags meet a failed write.
    const WORD indexes[] = {DC_MAXEXTENT, DC_DUPLEX};
    handler.Invalidate(indexes, std::size(indexes), Kvpf::kCapsStorePrinter, true);
    // The fault has to go before the second refresh, which shows that the flags left on are enough
    // to make the retry store its answers.
    machine::ClearFaults();
    EXPECT_EQ(model_.options["CapsOtherChanged"], "On");
    EXPECT_EQ(model_.options["CapsExtentChanged"], "On");
    EXPECT_EQ(model_.options["CapsPapersChanged"], "Off") << "flags without a failed refresh are cleared";

    handler.Invalidate(indexes, std::size(indexes), Kvpf::kCapsStorePrinter, true);
    EXPECT_EQ(model_.options["CapsOtherChanged"], "Off");
    EXPECT_EQ(model_.options["CapsExtentChanged"], "Off");
}

TEST_F(DevCapsHandlerTest, SingleSettingAnswers)
{
    struct Case {
        WORD index;
        bool postScript;
        // These are all the settings the model has for the case. A setting that is not named here
        // is absent, which is not the same as being "False" or "None".
        std::vector<std::pair<std::string, std::string>> settings;
        bool answered;
        DWORD result;
    };
    // The duplex value is compared by case: "True" gives 1, "true" gives 0, and no setting gives
    // no answer. For the PostScript collate all three settings must be "False" to give 0; with
    // "HardDisk" absent the answer is 1.
    const Case cases[] = {
        {DC_DUPLEX, false, {{"DuplexOption", "True"}}, true, 1},
        {DC_DUPLEX, false, {{"DuplexOption", "true"}}, true, 0},
        {DC_DUPLEX, false, {}, false, 0},
        {DC_STAPLE, false, {{"Finisher", "None"}}, true, 0},
        {DC_STAPLE, false, {{"Finisher", "BFinisher"}}, true, 1},
        {DC_STAPLE, false, {}, false, 0},  // no answer rather than a guess
        {DC_COLLATE, true, {{"%MetafileSpooling", "False"}, {"HardDisk", "False"}, {"RamDisk", "False"}}, true, 0},
        {DC_COLLATE, true, {{"%MetafileSpooling", "False"}, {"RamDisk", "False"}}, true, 1},
        {DC_COLLATE, false, {}, true, 1},
        {DC_ORIENTATION, false, {}, true, 90},
        {DC_TRUETYPE, false, {}, true, 7},
    };
    for (const Case& c : cases) {
        // Removes the duplex unit and finisher of the set-up, without which the cases with no
        // settings would still find an answer.
        model_.options.clear();
        for (const auto& [feature, option] : c.settings) model_.options[feature] = option;
        CDevCaps_Handler handler(&model_, c.postScript, printer_.get(), true);
        // A start value that no case expects, so an answer of 0 must really have been written.
        DWORD result = 12345;
        // Asks as the second attempt, so the model's settings are used. The user's printer key is
        // not made in this test, so no short-term entry of an earlier case can answer instead.
        EXPECT_EQ(handler.DeviceCapabilities(true, c.index, nullptr, 0, &result), c.answered) << c.index;
        if (c.answered) {
            EXPECT_EQ(result, c.result) << c.index;
        } else {
            // Nothing unanswered is stored.
            EXPECT_FALSE(PrinterValueExists(u"DC_STAPLE_LONGTIME", u"Result"));
        }
    }
}

// The first attempt may answer only what needs no settings. Collate is such a constant for Unidrv,
// while the PostScript answer depends on spooling and disk settings and has to wait for the second
// attempt.
TEST_F(DevCapsHandlerTest, CollateOfThePostScriptCoreWaitsForTheBoundSettings)
{
    CDevCaps_Handler unidrv(&model_, false, printer_.get(), true);
    CDevCaps_Handler postScript(&model_, true, printer_.get(), true);
    DWORD result = 0;
    EXPECT_TRUE(unidrv.DeviceCapabilities(false, DC_COLLATE, nullptr, 0, &result));
    EXPECT_FALSE(postScript.DeviceCapabilities(false, DC_COLLATE, nullptr, 0, &result));
    // Starts at 0 so that the 1 checked below must come from the handler, which fills this list in
    // the first attempt too.
    DWORD nup[1] = {0};
    EXPECT_TRUE(unidrv.DeviceCapabilities(false, DC_NUP, nup, 0, &result));
    EXPECT_EQ(nup[0], 1u);
}

TEST_F(DevCapsHandlerTest, ExtentsPackLengthAndWidthOfTheSmallestAndLargestPaper)
{
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> papers;
        DWORD minimum;
        DWORD maximum;
    };
    // The length goes into the high word and the width into the low word, each found on its own.
    // In the last case the minimum takes length 500 from the second paper and width 1000 from the
    // first, a size neither paper has. Without papers the minimum stays at its highest value and
    // the maximum at 0.
    const Case cases[] = {
        {{{2100, 2970}, {1050, 1480}}, 1480u * 65536 + 1050, 2970u * 65536 + 2100},
        {{}, 0xFFFFFFFFu, 0},
        {{{1000, 3000}, {2000, 500}}, 500u * 65536 + 1000, 3000u * 65536 + 2000},
    };
    for (const Case& c : cases) {
        // The papers are handed in directly by SetExtents, so the model's own paper list plays no
        // part in the results.
        Kvpf::CDevCap_xxxExtentCaps extents(&model_, nullptr);
        extents.SetExtents(c.papers);
        EXPECT_EQ(extents.GetMinExtent(), c.minimum);
        EXPECT_EQ(extents.GetMaxExtent(), c.maximum);
    }
}

TEST_F(DevCapsHandlerTest, DevmodeEmulationListsTheSourceBinAgainUnderTheEmulatedNumber)
{
    using Bins = std::vector<Kvpf::CapsBinEntry>;
    // Keeps the order of the list, so the comparisons below check the position of a bin as well as
    // its number.
    const auto ids = [](const Bins& bins) {
        std::vector<WORD> out;
        for (const auto& bin : bins) out.push_back(bin.id);
        return out;
    };
    const Bins working = {{7, u"Auto"}, {257, u"Tray 1"}, {260, u"Bypass"}};
    Bins bins;
    // The pair reads as source 7, emulated number 260. Bin 7 keeps its own entry and is listed a
    // second time as 260, while the "Bypass" that held 260 is dropped so that no number appears
    // twice.
    Kvpf::CDevCap_InputBinCaps::ApplyDevmodeEmulation({{7, 260}}, working, bins);
    EXPECT_EQ(ids(bins), (std::vector<WORD>{7, 257, 260}));
    EXPECT_EQ(bins.back().name, u"Auto") << "bin 260 of its own gives way to bin 7's name";

    bins.clear();
    // No bin 9 exists, so 300 is not added. Bin 257 exists, so 14 is appended after the working
    // bins, which all stay because none of them has the number 14.
    Kvpf::CDevCap_InputBinCaps::ApplyDevmodeEmulation({{9, 300}, {257, 14}}, working, bins);
    EXPECT_EQ(ids(bins), (std::vector<WORD>{7, 257, 260, 14})) << "a pair without its source adds nothing";
}

TEST_F(DevCapsHandlerTest, DeviceRefreshWithAPrivateOffsetPastTheDriverExtraUsesTheLiveSettings)
{
    // A default devmode whose core data points the private block past the
    // end of dmDriverExtra.
    std::vector<BYTE> devmode(sizeof(DEVMODEW) + 160, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 160;
    dm->dmSpecVersion = 0x401;
    const WORD offset = 150;
    std::memcpy(devmode.data() + sizeof(DEVMODEW) + 114, &offset, sizeof offset);
    PRINTER_INFO_8W info{dm};
    // Level 8 sets the printer's global default devmode. It must be in place before the handler is
    // built, since the handler is asked right after construction which settings it chose.
    ASSERT_TRUE(SetPrinterW(printer_.get(), 8, reinterpret_cast<LPBYTE>(&info), 0));

    Kvpf::CDevCaps_HandlerForDevice handler(&model_, true, printer_.get());
    EXPECT_FALSE(handler.UsesDefaultDevmode());
    // With the default devmode rejected, the handler works on the very model it was given, not on
    // a copy.
    EXPECT_EQ(handler.Manager(), &model_);
}

}  // namespace
