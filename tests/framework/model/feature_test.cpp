// Features over the plug-in model and the core drivers: the current option
// through the right model with options translated both ways, the lock and
// the customized defaults of a customized build, and the option list as the
// "@CM_" macro shapes it.
#include "feature.h"

#include "feature_fixture.h"

namespace Kvpf::featuretest {
namespace {

// For feature attributes the size counts the terminating zero, as ExpectAttributes checks, so a
// string built straight from data and size would carry one character too many and compare unequal.
std::string Text(const BYTE* data, DWORD size) { return CFeature::AttributeText(data, size); }

TEST_F(FeatureTest, MappedFeatureKeepsItsOptionInTheCoreDriverTranslatedBothWays)
{
    Build(false);
    // Nothing has been set yet: the printer data's *DefaultDuplex is None, and Off is the option
    // whose *PPDKeywordMap is None, so the answer has been translated back from the core's name.
    EXPECT_EQ(Current("Duplex"), "Off") << "the core's default None is the description's Off";
    struct Case {
        const char* set;
        HRESULT hr;
        const char* inCore;
        const char* readBack;
    };
    // The rows run in order on one core and share its state. The refused third row therefore
    // expects DuplexTumble and Booklet, which the second row left behind; reordering the rows
    // changes what they must expect.
    const Case cases[] = {
        {"Long", S_OK, "DuplexNoTumble", "Long"},
        // Two options stand for DuplexTumble: the first in key order answers.
        {"Short", S_OK, "DuplexTumble", "Booklet"},
        // An option without a map entry goes to the core as it is; the
        // PostScript core's refusal is the answer and nothing falls back.
        {"Unmapped", E_INVALIDARG, "DuplexTumble", "Booklet"},
    };
    for (const Case& c : cases) {
        DWORD status = 0;
        EXPECT_EQ(Feature("Duplex").SetOption(c.set, &status), c.hr) << c.set;
        EXPECT_EQ(CoreOption(ps_.get(), "Duplex"), c.inCore) << c.set;
        EXPECT_EQ(Current("Duplex"), c.readBack) << c.set;
    }
    // The core is set directly, past the feature, because no option of the description maps to
    // Manual and the feature could not reach it by translation.
    const PRINT_FEATURE_OPTION manual{"Duplex", "Manual"};
    ASSERT_EQ(ps_->SetOptions(nullptr, 0, FALSE, &manual, 1, nullptr, nullptr), S_OK);
    EXPECT_EQ(Current("Duplex"), "Manual") << "a core option no description option maps to is answered as it is";
}

// A caller may pass the pairs of several features at once. The feature picks the one with its own
// keyword, translates it and counts it alone as written, so Staple=Staple2 must not show up among
// the core's calls.
TEST_F(FeatureTest, MappedFeatureHandsTheCoreExactlyOneTranslatedPair)
{
    Build(false);
    const PRINT_FEATURE_OPTION pairs[] = {{"Duplex", "Long"}, {"Staple", "Staple2"}};
    // Cleared after Build, so that the list compared below holds just what this one SetOptions
    // causes.
    machine::ClearCoreCalls(ps_.get());
    DWORD written = 0, status = 0;
    ASSERT_EQ(Feature("Duplex").SetOptions(nullptr, 0, FALSE, pairs, 2, &written, &status), S_OK);
    EXPECT_EQ(machine::CoreCalls(ps_.get()), std::vector<std::string>{"SetOptions Duplex=DuplexNoTumble"});
    EXPECT_EQ(written, 1u);
    // An empty list of pairs is an error, not a successful change of nothing.
    EXPECT_EQ(Feature("Duplex").SetOptions(nullptr, 0, FALSE, pairs, 0, &written, &status), E_INVALIDARG);
}

// Staple has neither a *PPDKeywordMap nor a *GPDKeywordMap, which makes the plug-in model its only
// home. The core's calls are checked after both a write and a read, so neither may leave a
// recorded call there.
TEST_F(FeatureTest, UnmappedFeatureLivesInThePrivateDevmodeAlone)
{
    Build(false);
    machine::ClearCoreCalls(ps_.get());
    DWORD status = 0;
    ASSERT_EQ(Feature("Staple").SetOption("Staple2", &status), S_OK);
    EXPECT_EQ(Current("Staple"), "Staple2");
    const char* stored = nullptr;
    // Asked of the plug-in model itself, so the check does not depend on the feature reading from
    // the same place it wrote to.
    ASSERT_EQ(container_.GetModel(kPlugInModel)->GetOption("Staple", &stored), S_OK);
    EXPECT_STREQ(stored, "Staple2");
    EXPECT_TRUE(machine::CoreCalls(ps_.get()).empty());
}

// Under Unidrv a refusal by the core is not the final answer: SetOption still returns S_OK because
// the plug-in's store takes the option. Under PostScript the same situation ends in E_INVALIDARG,
// as the Unmapped row of the Duplex test shows.
TEST_F(FeatureTest, UnidrvCoreRefusalStoresTheOptionUnderTheFeaturesOwnKeyword)
{
    Build(false, true);
    DWORD status = 0;
    ASSERT_EQ(Feature("Sides").SetOption("OneSided", &status), S_OK);
    EXPECT_EQ(CoreOption(uni_.get(), "Duplex"), "NONE");

    // "Booklet" has no map entry and the core knows no such option: the
    // plug-in's store takes it under "Sides".
    const PRINT_FEATURE_OPTION vertical{"Duplex", "VERTICAL"};
    // VERTICAL is a value that no option of Sides maps to. The core keeping it shows that Booklet
    // never arrived there, and reading Sides then gives the core's own name; NONE would have been
    // translated back to OneSided.
    ASSERT_EQ(uni_->SetOptions(nullptr, 0, FALSE, &vertical, 1, nullptr, nullptr), S_OK);
    ASSERT_EQ(Feature("Sides").SetOption("Booklet", &status), S_OK);
    EXPECT_EQ(CoreOption(uni_.get(), "Duplex"), "VERTICAL");
    const char* stored = nullptr;
    ASSERT_EQ(container_.GetModel(kPlugInModel)->GetOption("Sides", &stored), S_OK);
    EXPECT_STREQ(stored, "Booklet");
    EXPECT_EQ(Current("Sides"), "VERTICAL") << "reading a mapped feature asks the core alone";
}

// Duplex lists its options in the description's order, Short before Booklet, although translating
// back from the core prefers Booklet. The core's Manual is not listed, since no option of the
// description stands for it. Cassette is declared in the printer data alone, so its list is the
// core's.
TEST_F(FeatureTest, OptionListsFollowTheCoreDriversOptions)
{
    Build(false);
    EXPECT_EQ(Options("Duplex"), (std::vector<std::string>{"Off", "Long", "Short", "Booklet"}))
        << "Fold maps to an option the core lacks";
    EXPECT_EQ(Options("Slot"), (std::vector<std::string>{"Upper", "Lower"}))
        << "a mapped feature without options of its own lists the core's";
    EXPECT_EQ(Options("Staple"), (std::vector<std::string>{"None", "Staple2", "Staple4"}));
    EXPECT_EQ(Options("Cassette"), (std::vector<std::string>{"None", "Installed"}));
}

TEST_F(FeatureTest, OptionAttributeTheDescriptionLacksComesFromTheCoreOption)
{
    Build(false);
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    ASSERT_EQ(Feature("Duplex").GetOptionAttribute("Long", "*PPDKeywordMap:", &type, &data, &size), S_OK);
    EXPECT_EQ(Text(data, size), "DuplexNoTumble");
    // The description's Long holds nothing but its keyword maps, so this name is looked up at the
    // core option Long maps to, DuplexNoTumble, and not at one called Long.
    ASSERT_EQ(Feature("Duplex").GetOptionAttribute("Long", "Invocation", &type, &data, &size), S_OK);
    // The core's invocation is compared over its whole size, with no terminating zero counted: the
    // expected text is 29 characters, so the size must be 29 too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "<</Duplex true>>setpagedevice");
    EXPECT_TRUE(FAILED(Feature("Staple").GetOptionAttribute("None", "Invocation", &type, &data, &size)))
        << "an unmapped feature asks the description alone";
}

TEST_F(FeatureTest, InputTypeAndPrinterPropertyComeFromTheDescriptionOrTheCore)
{
    Build(false);
    struct Case {
        const char* feature;
        int inputType;
        int property;
    };
    // Reset has no *InputType and becomes an action through its *Action entry; Dial's Slider is
    // not a known type and falls back to pick-one. Cassette and RESDLLX come from the printer
    // data: the first is a printer property because it stands in the InstallableOptions group, the
    // second stands outside it.
    const Case cases[] = {
        {"Staple", kInputPickOne, kNotPrinterProperty},
        {"Darkness", kInputInteger, kNotPrinterProperty},
        {"Label", kInputText, kNotPrinterProperty},
        {"Reset", kInputAction, kNotPrinterProperty},
        {"Dial", kInputPickOne, kNotPrinterProperty},
        {"Tray", kInputPickOne, kPrinterProperty},
        {"Cassette", kInputPickOne, kPrinterProperty},
        {"RESDLLX", kInputPickOne, kNotPrinterProperty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Feature(c.feature).GetInputType(), c.inputType) << c.feature;
        EXPECT_EQ(Feature(c.feature).IsPrinterProperty(), c.property) << c.feature;
    }
}

// --- Customized builds.

class CustomizedFeatureTest : public FeatureTest {
protected:
    struct AttributeCase {
        const char* feature;
        const char* attribute;
        const char* answer;
    };
    // The assertion inside leaves this helper alone, not the calling test: after a failure the
    // remaining rows are skipped, but the test goes on.
    void ExpectAttributes(const std::vector<AttributeCase>& cases)
    {
        for (const AttributeCase& c : cases) {
            DWORD type = 0, size = 0;
            const BYTE* data = nullptr;
            ASSERT_EQ(Feature(c.feature).GetFeatureAttribute(c.attribute, &type, &data, &size), S_OK)
                << c.feature << " " << c.attribute;
            EXPECT_EQ(Text(data, size), c.answer) << c.feature << " " << c.attribute;
            // The terminating zero is part of the size: "Mono" must give 5, and an empty answer 1
            // rather than 0.
            EXPECT_EQ(size, std::strlen(c.answer) + 1) << c.feature << " " << c.attribute;
        }
    }
    // The value the private devmode holds.
    std::string Stored(const char* keyword)
    {
        const char* option = nullptr;
        // The model is asked instead of the feature, because a locked feature answers its
        // customized default whatever is stored.
        if (FAILED(container_.GetModel(kPlugInModel)->GetOption(keyword, &option)) || option == nullptr)
            return "<failed>";
        return option;
    }
};

TEST_F(CustomizedFeatureTest, LockedFeatureAnswersAndKeepsItsDecodedDefault)
{
    Build(true);
    // The store is given the option that differs from the locked one, past the feature's lock.
    // Otherwise an answer of Mono could just as well have come from the store.
    const PRINT_FEATURE_OPTION held{"Color", "Color"};
    ASSERT_EQ(container_.GetModel(kPlugInModel)->SetOptionPair(&held, nullptr), S_OK);
    EXPECT_EQ(Current("Color"), "Mono") << "whatever the models hold";
    const char* fromDevmode = nullptr;
    ASSERT_EQ(Feature("Color").GetOptionFromDevmode(nullptr, 0, &fromDevmode), S_OK);
    EXPECT_STREQ(fromDevmode, "Mono");

    DWORD status = 0, written = 0;
    // Refusals differ by entry point: a change by option name gives S_FALSE, which still passes a
    // SUCCEEDED check, while SetOptionString gives E_FAIL. Callers that must know whether the
    // change took place have to compare with S_OK.
    EXPECT_EQ(Feature("Color").SetOption("Color", &status), S_FALSE);
    const PRINT_FEATURE_OPTION pair{"Color", "Color"};
    EXPECT_EQ(Feature("Color").SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &status), S_FALSE);
    const BYTE bytes[] = {1, 2};
    EXPECT_EQ(Feature("Color").SetOptionString(bytes, 2), E_FAIL);
    EXPECT_EQ(Stored("Color"), "Color") << "a refused change changes nothing";

    // Asking for the locked value itself is no refusal. It is also written through, so the store
    // moves from Color to Mono and agrees with the lock.
    EXPECT_EQ(Feature("Color").SetOption("Mono", &status), S_OK);
    EXPECT_EQ(Stored("Color"), "Mono");

    // DefaultOption gives the decoded customized default, while *FactoryDefault: keeps the
    // description's own. Badge, whose text does not decode, answers an empty default and not its
    // Blue; Tray has no customized text and falls back to its *DefaultOption. A feature without a
    // flag reports None.
    ExpectAttributes({{"Color", "DefaultOption", "Mono"},
                      {"Color", "*FactoryDefault:", "Color"},
                      {"Color", "*CustomizeFlag:", "NotChange"},
                      {"Badge", "DefaultOption", ""},
                      {"Tray", "DefaultOption", "Upper"},
                      {"Tray", "*CustomizeFlag:", "DefaultOption"},
                      {"Staple", "*CustomizeFlag:", "None"}});
}

// The lock comes from the flag NotChange. Tray's flag is DefaultOption, which concerns the default
// alone, so the option can still be changed and the change is read back.
TEST_F(CustomizedFeatureTest, CustomizedDefaultWithoutLockLeavesTheFeatureFree)
{
    Build(true);
    DWORD status = 0;
    EXPECT_FALSE(Feature("Tray").IsLocked());
    EXPECT_EQ(Feature("Tray").SetOption("Lower", &status), S_OK);
    EXPECT_EQ(Current("Tray"), "Lower");
}

TEST_F(CustomizedFeatureTest, MarginShiftIsSetAndReadDespiteItsLock)
{
    Build(true);
    // Asserted first, because without a lock the rest would pass for any ordinary feature. It has
    // the same NotChange flag as Color, yet 4 replaces its customized default 0.
    ASSERT_TRUE(Feature("MarginShiftPosition").IsLocked());
    DWORD status = 0;
    EXPECT_EQ(Feature("MarginShiftPosition").SetOption("4", &status), S_OK);
    EXPECT_EQ(Current("MarginShiftPosition"), "4");
}

// The description is the same as in the tests above; the manager's answer to IsCustomizedDriver is
// what differs. With false, the flags in the description are ignored altogether: even Tray reports
// None, and Color's default is its own Color instead of Mono.
TEST_F(CustomizedFeatureTest, DriverThatIsNoCustomizedBuildLocksNothing)
{
    Build(false);
    EXPECT_FALSE(Feature("Color").IsLocked());
    DWORD status = 0;
    EXPECT_EQ(Feature("Color").SetOption("Color", &status), S_OK);
    EXPECT_EQ(Current("Color"), "Color");
    ExpectAttributes({{"Color", "*CustomizeFlag:", "None"},
                      {"Color", "DefaultOption", "Color"},
                      {"Tray", "*CustomizeFlag:", "None"}});
}

TEST_F(FeatureTest, DevmodeFieldsAreAskedOfThePublicDevmode)
{
    Build(false);
    DEVMODEW devmode;
    std::memset(&devmode, 0, sizeof devmode);
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = DM_PAPERSIZE | DM_COPIES;
    // The devmode passed in already has the paper size bit, yet the answer is false until the
    // container is given a public devmode.
    EXPECT_FALSE(Feature("Staple").GetDmFields(&devmode, sizeof devmode, DM_PAPERSIZE)) << "no public model yet";
    container_.SetPublicDevmode(&devmode, false);
    struct Case {
        DWORD mask;
        bool answer;
    };
    // One matching bit of the mask is enough: orientation with copies answers true through copies
    // alone, while orientation by itself is not among the fields set.
    for (const Case& c : {Case{DM_PAPERSIZE, true}, Case{DM_ORIENTATION | DM_COPIES, true}, Case{DM_ORIENTATION, false}})
        EXPECT_EQ(Feature("Staple").GetDmFields(&devmode, sizeof devmode, c.mask), c.answer) << c.mask;
}

TEST_F(FeatureTest, NeedOptionUpdateAnswersThePaperFlag)
{
    Build(false);
    DxdNodeHandle node;
    ASSERT_EQ(description_->FindChild(nullptr, &node, "*Feature:", "Staple"), S_OK);
    for (bool paper : {false, true}) {
        // Built by hand over Staple's node rather than taken from the factory, so that the two
        // rounds differ in the last constructor argument and nothing else.
        CFeature_PlugIn feature(&manager_, &container_, "Staple", node, paper);
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        ASSERT_EQ(feature.GetFeatureAttribute("NeedOptionUpdate", &type, &data, &size), S_OK);
        EXPECT_EQ(type, static_cast<DWORD>(kADT_BOOL));
        EXPECT_EQ(size, 1u);
        EXPECT_EQ(data[0], paper ? 1 : 0);
    }
}

// --- The "@CM_" macro.

TEST_F(FeatureTest, MacroFiltersTheOptionListInTheFeaturesOrder)
{
    Build(false);
    // Staple is at None, which no case of the macro names, so its final .LIST(B,A) applies. That
    // list only selects: C drops out, and A stays before B as the feature declares them.
    EXPECT_EQ(Options("Finisher"), (std::vector<std::string>{"A", "B"}));

    std::vector<const char*> some = {"C", "B", "A", "Z"};
    // The macro is chosen by the name passed in, not by the feature called: Staple evaluates
    // Finisher's macro. The caller's vector is filtered in place and loses C and Z.
    ASSERT_EQ(Feature("Staple").EvaluateMacroOption("Finisher", some), S_OK);
    EXPECT_EQ(std::vector<std::string>(some.begin(), some.end()), (std::vector<std::string>{"B", "A"}));
    ASSERT_EQ(Feature("Staple").EvaluateMacroOption("Undeclared", some), S_OK);
    EXPECT_EQ(some.size(), 2u) << "a macro that does not exist leaves the list";
}

TEST_F(FeatureTest, CommittedChangeDropsTheListTheMacroShaped)
{
    Build(false);
    DWORD status = 0;
    // This first listing is what fills the kept list. Without it the listing after the change to
    // Staple4 would be the first evaluation and give C.
    ASSERT_EQ(Options("Finisher"), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(Feature("Staple").SetOption("Staple4", &status), S_OK);
    EXPECT_EQ(Options("Finisher"), (std::vector<std::string>{"A", "B"})) << "kept until the manager commits";
    Feature("Finisher").DropFilteredOptionList();
    EXPECT_EQ(Options("Finisher"), (std::vector<std::string>{"C"}));

    // A macro answer the feature has no option for leaves an empty list,
    // which is evaluated again on the next call.
    ASSERT_EQ(Feature("Staple").SetOption("Staple2", &status), S_OK);
    Feature("Finisher").DropFilteredOptionList();
    EXPECT_TRUE(Options("Finisher").empty());
    // No drop precedes the next listing, unlike the changes above: the empty list was not kept, so
    // the new Staple option takes effect at once.
    ASSERT_EQ(Feature("Staple").SetOption("None", &status), S_OK);
    EXPECT_EQ(Options("Finisher"), (std::vector<std::string>{"A", "B"}));

    // A feature without the macro keeps its very list.
    const char* const* before = nullptr;
    const char* const* after = nullptr;
    DWORD count = 0;
    ASSERT_EQ(Feature("Staple").EnumOptions(&before, &count, 0), S_OK);
    Feature("Staple").DropFilteredOptionList();
    ASSERT_EQ(Feature("Staple").EnumOptions(&after, &count, 0), S_OK);
    // The addresses are compared, not the texts, so a list rebuilt elsewhere with equal options
    // would fail.
    EXPECT_EQ(before, after);
}

// The delayed print's time and a number of the same range that is no time.
constexpr const char* kTimeDescription = R"dxd(*PDCTID: "C7"
*Feature: DelayedPrintTime
{
    *OEMDataType: OEMDM_MUST
    *DataType: WORD
    *InputType: Integer
    *MinValue: 0
    *MaxValue: 5947
    *DefaultOption: 0
}
*Feature: Sheets
{
    *OEMDataType: OEMDM_MUST
    *DataType: WORD
    *InputType: Integer
    *MinValue: 0
    *MaxValue: 5947
    *DefaultOption: 0
}
)dxd";

// SetUp calls Description() on the finished object, so this override reaches the compiled model;
// called from the base constructor it would not. The printer data stays the base's.
class TimeFeatureTest : public FeatureTest {
protected:
    std::string Description() const override { return kTimeDescription; }
};

// A time of day's range, 0 to 23:59 as one number, lets minutes 60 to 255 of
// every hour through: a feature that keeps a time refuses them on its own,
// and nothing changes; a number of the same range that is no time takes
// them.
TEST_F(TimeFeatureTest, ATimeOfDayFeatureTakesOnlyTimesOfDay)
{
    Build(false);
    // The hour is the high byte and the minute the low one: 8 * 256 + 48 = 2096 is 08:48. 10 * 256
    // + 60 = 2620 lies below the maximum of 5947, so the range check alone would accept it;
    // Sheets, with the same range, does.
    const struct {
        const char* feature;
        const char* option;
        HRESULT expected;
    } cases[] = {
        {"DelayedPrintTime", "5947", S_OK},          // 23:59
        {"DelayedPrintTime", "0", S_OK},             // 00:00
        {"DelayedPrintTime", "2096", S_OK},          // 08:48
        {"DelayedPrintTime", "2620", E_INVALIDARG},  // 10:60
        {"DelayedPrintTime", "1000", E_INVALIDARG},  // 03:232
        {"DelayedPrintTime", "6144", E_INVALIDARG},  // 24:00, beyond the range too
        {"DelayedPrintTime", "08:48", E_INVALIDARG}, // the settings keep the number
        {"Sheets", "2620", S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + "=" + c.option);
        // Read anew for each row, since rows build on each other: the refused times must all leave
        // the 2096 set by the last accepted one.
        const std::string before = Current(c.feature);
        DWORD status = 0;
        EXPECT_EQ(Feature(c.feature).SetOption(c.option, &status), c.expected);
        EXPECT_EQ(Current(c.feature), c.expected == S_OK ? std::string(c.option) : before);
    }
}

}  // namespace
}  // namespace Kvpf::featuretest
