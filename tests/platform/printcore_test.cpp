// The stand-in core drivers: catalogues, settings in the core private data
// of a devmode, constraints, attributes, recorded calls and fault switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/printcore.h"
#include "support/case_name.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/printcore.h"
#include "win/printoem.h"
#include "win/scoped.h"

namespace {

// A data file with what the sample lacks: a group of installable options,
// order dependencies, a constraint and an invocation over several lines.
constexpr const char* kDataFile = R"(*PPD-Adobe: "4.3"
*ModelName: "Test Model"
*ColorDevice: True
*% a comment line
*OpenUI *Duplex/2-Sided: PickOne
*OrderDependency: 50 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>> setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true
 /Tumble false>> setpagedevice"
*CloseUI: *Duplex
*OpenUI *MediaType/Media: PickOne
*DefaultMediaType: Missing
*MediaType Plain/Plain: ""
*MediaType Labels/Labels: ""
*CloseUI: *MediaType
*OpenGroup: InstallableOptions/Options Installed
*OpenUI *OptionalDuplexer/Duplex Unit: Boolean
*DefaultOptionalDuplexer: True
*OptionalDuplexer True/Installed: ""
*OptionalDuplexer False/Not Installed: ""
*CloseUI: *OptionalDuplexer
*CloseGroup: InstallableOptions
*UIConstraints: *MediaType Labels *Duplex DuplexNoTumble
)";

// Makes cores from data file text and wraps the calls on them, so that tests compare strings and
// result codes instead of handling out parameters.
class PrintCoreTest : public testsupport::MachineTest {
protected:
    // Goes through a real file because the core is created from a path. The pointer is null when
    // the core refuses the text.
    win::ScopedInterface<IPrintCoreHelperPS> MakePostScriptCore(const std::string& text)
    {
        WriteHostFile(Host(u"C:\\drv\\test.ppd"), text);
        return win::ScopedInterface<IPrintCoreHelperPS>(machine::CreatePostScriptCore(u"C:\\drv\\test.ppd"));
    }
    // Copies the sample printer's file from the source tree to the test path, so tests that use it
    // depend on that file's features and defaults.
    win::ScopedInterface<IPrintCoreHelperPS> MakeSampleCore()
    {
        return MakePostScriptCore(ReadHostFile(std::string(KVPF_SOURCE_DIR) + "/samples/printer/kv5500.ppd"));
    }

    static std::vector<std::string> Features(IPrintCoreHelper* core)
    {
        LPCSTR* list = nullptr;
        DWORD count = 0;
        EXPECT_EQ(core->EnumFeatures(&list, &count), S_OK);
        // The braces select the iterator range constructor, since an LPCSTR* is not itself a
        // string. The names are copied, so the result does not depend on the core's list.
        return {list, list + count};
    }
    // A null devmode asks for the core's current settings. A refused call becomes the text
    // "error", so a table can expect a failure like any other value.
    static std::string Option(IPrintCoreHelper* core, const char* feature, const DEVMODEW* devmode = nullptr,
                              DWORD size = 0)
    {
        LPCSTR option = nullptr;
        HRESULT hr = core->GetOption(devmode, size, feature, &option);
        return hr == S_OK ? std::string(option) : "error";
    }
    // Sets one pair, in the devmode if one is given and otherwise in the current settings.
    // Conflicts are resolved unless the caller passes FALSE, so a call may also change a feature
    // it does not name. Tests about constraints pass result to see what became of the conflict.
    static HRESULT Set(IPrintCoreHelper* core, const char* feature, const char* option, DEVMODEW* devmode = nullptr,
                       DWORD size = 0, BOOL resolve = TRUE, DWORD* result = nullptr)
    {
        PRINT_FEATURE_OPTION pair{feature, option};
        DWORD written = 0, outcome = 0;
        HRESULT hr = core->SetOptions(devmode, size, resolve, &pair, 1, &written, result ? result : &outcome);
        return hr;
    }
    // Returns a devmode at the core's defaults, with the private data directly behind the public
    // DEVMODEW. Tests reach into the private data by adding an offset to sizeof(DEVMODEW), so this
    // layout matters to them.
    static std::vector<BYTE> DevmodeFor(IPrintCoreHelper* core)
    {
        std::vector<BYTE> buffer(sizeof(DEVMODEW) + machine::CoreDevmodeSize(core));
        EXPECT_TRUE(machine::InitCoreDevmode(core, reinterpret_cast<DEVMODEW*>(buffer.data()),
                                             static_cast<DWORD>(buffer.size())));
        return buffer;
    }
};

TEST_F(PrintCoreTest, PostScriptCoreListsTheSampleFeaturesThenItsOwn)
{
    auto core = MakeSampleCore();
    ASSERT_TRUE(core);
    // The order counts: the features of the data file come first, then the core's own, whose names
    // begin with a percent sign.
    std::vector<std::string> expected{"PageSize",       "PageRegion",     "InputSlot",       "Duplex",
                                      "OutputBin",      "StapleLocation", "Punch",           "Jog",
                                      "MediaType",      "ZFoldHalfSheet", "OutputMethod",    "ColorModel",
                                      "Resolution",     "InstalledMemory", "LargeCapacityTray", "%AddEuro",
                                      "%PageOrder",     "%CtrlDAfter",    "%OutputFormat",   "%PagePerSheet",
                                      "%PagesOnSheetOrder"};
    EXPECT_EQ(Features(core.get()), expected);

    LPCSTR* options = nullptr;
    DWORD count = 0;
    ASSERT_EQ(core->EnumOptions("Duplex", &options, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(options, options + count),
              (std::vector<std::string>{"None", "DuplexNoTumble", "DuplexTumble"}));
    // An unknown feature is an error, not a feature with an empty list of options.
    EXPECT_EQ(core->EnumOptions("Stapling", &options, &count), E_INVALIDARG);
}

TEST_F(PrintCoreTest, PostScriptCoreStartsAtTheDataFileDefaults)
{
    auto core = MakeSampleCore();
    ASSERT_TRUE(core);
    struct Case {
        const char* feature;
        const char* option;
    };
    // %AddEuro is one of the core's own features and has a default too. The last row names no
    // feature and gets the "error" that Option makes of a refusal.
    for (const Case& c : {Case{"PageSize", "A4"}, Case{"InputSlot", "AutoSelect"}, Case{"Resolution", "600dpi"},
                          Case{"%AddEuro", "True"}, Case{"Unknown", "error"}})
        EXPECT_EQ(Option(core.get(), c.feature), c.option) << c.feature;
}

TEST_F(PrintCoreTest, DataFileThatCannotBeUsedMakesNoCore)
{
    // Cleared first, so that an error left by an earlier call cannot pass for the one expected.
    SetLastError(0);
    EXPECT_EQ(machine::CreatePostScriptCore(u"C:\\drv\\missing.ppd"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // This file can be read and has a valid first line but offers no feature, so the error is
    // about its data and not about finding it.
    EXPECT_FALSE(MakePostScriptCore("*PPD-Adobe: \"4.3\"\n*ModelName: \"Empty\"\n"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

// Both cores keep a devmode's settings in its core private data, whose size
// field lies at their own offset, and leave their current settings alone.
struct CoreCase {
    const char* name;
    bool postScript;
    // Offset within the core private data, not within the whole devmode.
    std::size_t sizeField;
    const char* feature;
    const char* defaultOption;
    // Must differ from defaultOption, or a test could not tell a changed devmode from untouched
    // current settings.
    const char* otherOption;
};

// Runs each of its tests once for either core, through the interface both share.
class CoreDevmodeTest : public PrintCoreTest, public ::testing::WithParamInterface<CoreCase> {
protected:
    win::ScopedInterface<IPrintCoreHelper> MakeCore()
    {
        // release() hands the reference over to the pointer of the base type. With get() two
        // scoped pointers would own the same reference.
        if (GetParam().postScript) return win::ScopedInterface<IPrintCoreHelper>(MakeSampleCore().release());
        return win::ScopedInterface<IPrintCoreHelper>(machine::CreateUnidrvCore());
    }
};

// Sets an option in a devmode, reads it back there and from a copy, and checks that the core's
// current settings change only when no devmode is passed.
TEST_P(CoreDevmodeTest, DevmodeSettingsLiveInTheCorePrivateData)
{
    const CoreCase& c = GetParam();
    auto core = MakeCore();
    ASSERT_TRUE(core);
    std::vector<BYTE> buffer = DevmodeFor(core.get());
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    const BYTE* data = buffer.data() + sizeof(DEVMODEW);
    // The size field is two bytes with the low byte first, and it must hold the size of the whole
    // core private data.
    EXPECT_EQ(data[c.sizeField] | (data[c.sizeField + 1] << 8), machine::CoreDevmodeSize(core.get()));

    EXPECT_EQ(Set(core.get(), c.feature, c.otherOption, devmode, static_cast<DWORD>(buffer.size())), S_OK);
    EXPECT_EQ(Option(core.get(), c.feature, devmode, static_cast<DWORD>(buffer.size())), c.otherOption);
    EXPECT_EQ(Option(core.get(), c.feature), c.defaultOption) << "current settings stay";

    // A copy of the devmode carries the setting.
    std::vector<BYTE> copy = buffer;
    // The call works with a size of zero, so zero does not count as a buffer that is too short.
    // The copy lies at another address, so the setting must be in the bytes themselves and not
    // remembered for the first buffer.
    EXPECT_EQ(Option(core.get(), c.feature, reinterpret_cast<DEVMODEW*>(copy.data()), 0), c.otherOption);

    // Without a devmode the same call changes the current settings.
    EXPECT_EQ(Set(core.get(), c.feature, c.otherOption), S_OK);
    EXPECT_EQ(Option(core.get(), c.feature), c.otherOption);
}

// Damages a good devmode in one way at a time and expects both reading and setting to refuse it.
TEST_P(CoreDevmodeTest, DevmodeWithoutUsableCorePrivateDataIsRefused)
{
    const CoreCase& c = GetParam();
    auto core = MakeCore();
    ASSERT_TRUE(core);
    const std::vector<BYTE> good = DevmodeFor(core.get());
    const auto size = static_cast<DWORD>(good.size());
    // One way to damage a devmode. The function gets the offset of the size field because it
    // differs between the cores. cbSize is the size passed to the calls; where it is 0, the damage
    // alone must cause the refusal.
    struct Damage {
        const char* what;
        void (*apply)(std::vector<BYTE>&, std::size_t sizeField);
        DWORD cbSize;
    };
    // Flipping one bit of the size field always gives a different size, whatever the core's real
    // one is. The last row leaves the bytes alone and passes a size one byte short.
    const Damage damages[] = {
        {"driver extra too small", [](std::vector<BYTE>& b, std::size_t) { reinterpret_cast<DEVMODEW*>(b.data())->dmDriverExtra = 4; }, 0},
        {"size field of another driver", [](std::vector<BYTE>& b, std::size_t f) { b[sizeof(DEVMODEW) + f] ^= 0x40; }, 0},
        {"signature of another driver", [](std::vector<BYTE>& b, std::size_t) { b[sizeof(DEVMODEW)] = 'X'; }, 0},
        {"buffer shorter than the devmode", [](std::vector<BYTE>&, std::size_t) {}, size - 1},
    };
    for (const Damage& d : damages) {
        // Each row starts from a fresh copy, so that a refusal is due to its own damage and not to
        // that of a row before.
        std::vector<BYTE> bad = good;
        d.apply(bad, c.sizeField);
        auto* devmode = reinterpret_cast<DEVMODEW*>(bad.data());
        LPCSTR option = nullptr;
        EXPECT_EQ(core->GetOption(devmode, d.cbSize, c.feature, &option), E_INVALIDARG) << d.what;
        EXPECT_EQ(Set(core.get(), c.feature, c.otherOption, devmode, d.cbSize), E_INVALIDARG) << d.what;
    }
}

// A devmode the core lays out again for its plug-in keeps its public part
// also when the core cannot read its own data there (the core validates
// the public fields as an application's); its data then starts at the
// defaults, with the plug-in's block behind it.
TEST_P(CoreDevmodeTest, DevmodeLaidOutAgainKeepsThePublicPartOfDataTheCoreCannotRead)
{
    const CoreCase& c = GetParam();
    auto core = MakeCore();
    ASSERT_TRUE(core);
    std::vector<BYTE> given = DevmodeFor(core.get());
    auto* devmode = reinterpret_cast<DEVMODEW*>(given.data());
    // The option is moved off its default first. Reading the default at the end then shows that
    // the core's data was started anew and not carried over.
    ASSERT_EQ(Set(core.get(), c.feature, c.otherOption, devmode, static_cast<DWORD>(given.size())), S_OK);
    devmode->dmCopies = 7;
    devmode->dmFields |= DM_COPIES;
    // Overwrites the first byte of the core private data, which makes the core refuse it. This has
    // to come after Set, which would fail on a devmode damaged like this.
    given[sizeof(DEVMODEW)] = 'X';
    const BYTE block[12] = {12, 0, 0, 0, 'S', 'I', 'G', 'N', 1, 2, 3, 4};
    const std::vector<BYTE> laidOut = machine::BuildCoreDevmode(core.get(), devmode, block, sizeof block);
    // The new devmode is the public part, the core's data and the plug-in's block, with nothing
    // between or after them.
    ASSERT_EQ(laidOut.size(), sizeof(DEVMODEW) + machine::CoreDevmodeSize(core.get()) + sizeof block);
    const auto* out = reinterpret_cast<const DEVMODEW*>(laidOut.data());
    EXPECT_EQ(out->dmCopies, 7);
    EXPECT_NE(out->dmFields & DM_COPIES, 0u);
    // dmDriverExtra counts everything behind the public part, so the block is included along with
    // the core's data.
    EXPECT_EQ(out->dmDriverExtra, machine::CoreDevmodeSize(core.get()) + sizeof block);
    EXPECT_EQ(Option(core.get(), c.feature, out, static_cast<DWORD>(laidOut.size())), c.defaultOption);
    // The block must arrive byte for byte, directly behind the core's data.
    EXPECT_EQ(std::memcmp(laidOut.data() + sizeof(DEVMODEW) + machine::CoreDevmodeSize(core.get()), block,
                          sizeof block),
              0);
}

// The mark of settings made from a print ticket travels in the devmode like
// a feature, without being one.
TEST_P(CoreDevmodeTest, PrintTicketMarkIsKeptInTheDevmodeButNotListed)
{
    auto core = MakeCore();
    ASSERT_TRUE(core);
    std::vector<BYTE> buffer = DevmodeFor(core.get());
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    const auto size = static_cast<DWORD>(buffer.size());
    // Kept to compare the whole buffer later, public part included.
    const std::vector<BYTE> before = buffer;
    EXPECT_EQ(Option(core.get(), "IsSetByPrintTicket", devmode, size), "False");

    ASSERT_EQ(Set(core.get(), "IsSetByPrintTicket", "True", devmode, size), S_OK);
    // Calls are recorded as the method's name followed by feature=option, the newest last.
    EXPECT_EQ(machine::CoreCalls(core.get()).back(), "SetOptions IsSetByPrintTicket=True");
    EXPECT_EQ(Option(core.get(), "IsSetByPrintTicket", devmode, size), "True");
    EXPECT_EQ(Option(core.get(), "IsSetByPrintTicket"), "False") << "current settings stay";
    // Setting the mark must not disturb an ordinary feature in the same devmode.
    EXPECT_EQ(Option(core.get(), GetParam().feature, devmode, size), GetParam().defaultOption);
    // The mark alone changes one byte of the core private data.
    std::size_t changed = 0;
    // Each comparison adds 0 or 1, so this counts the bytes that differ.
    for (std::size_t i = 0; i < buffer.size(); ++i) changed += buffer[i] != before[i];
    EXPECT_EQ(changed, 1u);

    // A value other than True or False is refused, and the mark keeps what it had.
    EXPECT_EQ(Set(core.get(), "IsSetByPrintTicket", "Maybe", devmode, size), E_INVALIDARG);
    EXPECT_EQ(Option(core.get(), "IsSetByPrintTicket", devmode, size), "True");
    ASSERT_EQ(Set(core.get(), "IsSetByPrintTicket", "False", devmode, size), S_OK);
    // Taking the mark back restores every byte, so it leaves no other trace in the devmode.
    EXPECT_EQ(buffer, before);

    const std::vector<std::string> features = Features(core.get());
    EXPECT_EQ(std::count(features.begin(), features.end(), "IsSetByPrintTicket"), 0);
}

// The core creates a document and a namespace manager on request. Other classes, aggregation and
// interfaces the object lacks are refused, each with its own code.
TEST_P(CoreDevmodeTest, CoreMakesOnlyTheXmlLibrarysObjects)
{
    auto core = MakeCore();
    ASSERT_TRUE(core);
    win::ScopedInterface<IXMLDOMDocument2> document;
    ASSERT_EQ(core->CreateInstanceOfMSXMLObject(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_IXMLDOMDocument2, document.outVoid()),
              S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    win::ScopedBstr text(SysAllocString(u"<a/>"));
    // Loading a small text shows that the pointer is a working document and not merely non-null.
    EXPECT_EQ(document->loadXML(text.get(), &loaded), S_OK);
    win::ScopedInterface<IMXNamespaceManager> names;
    EXPECT_EQ(core->CreateInstanceOfMSXMLObject(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_IMXNamespaceManager, names.outVoid()),
              S_OK);
    EXPECT_TRUE(names);

    struct Refusal {
        const CLSID* clsid;
        bool aggregated;
        const IID* iid;
        HRESULT expected;
    };
    // Each row breaks one condition and leaves the others valid: a class from outside the XML
    // library, an outer object, and an interface of the wrong class.
    const Refusal refusals[] = {
        {&CLSID_OEMUI, false, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
        {&CLSID_DOMDocument60, true, &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {&CLSID_MXNamespaceManager60, false, &IID_IXMLDOMDocument2, E_NOINTERFACE},
    };
    for (const Refusal& r : refusals) {
        int anything = 0;
        void* object = &anything;  // must be cleared
        // Aggregation is requested by a non-null outer object; the document made above serves for
        // that.
        IUnknown* outer = r.aggregated ? static_cast<IUnknown*>(document.get()) : nullptr;
        EXPECT_EQ(core->CreateInstanceOfMSXMLObject(*r.clsid, outer, CLSCTX_INPROC_SERVER, *r.iid, &object),
                  r.expected);
        EXPECT_EQ(object, nullptr);
    }
    // With nowhere to put the object the call fails with E_POINTER, although class and interface
    // are valid.
    EXPECT_EQ(core->CreateInstanceOfMSXMLObject(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                nullptr),
              E_POINTER);
}

// The size field lies at offset 114 for one core and at 8 for the other. The PostScript row
// depends on the sample file, where Duplex starts at None and offers DuplexTumble.
INSTANTIATE_TEST_SUITE_P(Cores, CoreDevmodeTest,
                         ::testing::Values(CoreCase{"PostScript", true, 114, "Duplex", "None", "DuplexTumble"},
                                           CoreCase{"Unidrv", false, 8, "PaperSize", "LETTER", "A4"}),
                         testsupport::CaseName());

// Pairs are applied in order and not undone: the first stays set although the call fails, and the
// third is not reached.
TEST_F(PrintCoreTest, SetOptionsStopsAtTheFirstUnknownPair)
{
    auto core = MakeSampleCore();
    ASSERT_TRUE(core);
    PRINT_FEATURE_OPTION pairs[] = {{"Duplex", "DuplexTumble"}, {"InputSlot", "Tray9"}, {"Resolution", "1200dpi"}};
    // Starts at a value the call would not produce, so that the 1 below must have been written by
    // it.
    DWORD written = 99, result = 99;
    EXPECT_EQ(core->SetOptions(nullptr, 0, TRUE, pairs, 3, &written, &result), E_INVALIDARG);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(Option(core.get(), "Duplex"), "DuplexTumble");
    EXPECT_EQ(Option(core.get(), "InputSlot"), "AutoSelect");
    EXPECT_EQ(Option(core.get(), "Resolution"), "600dpi");
}

TEST_F(PrintCoreTest, ConstraintsAreReportedAndResolvedOnRequest)
{
    win::ScopedInterface<IPrintCoreHelperUni> core(machine::CreateUnidrvCore());
    // VERTICAL is the setting that MANUAL will conflict with.
    ASSERT_EQ(Set(core.get(), "Duplex", "VERTICAL"), S_OK);

    DWORD result = 99;
    // With resolve FALSE a conflict is no failure: the option is set, Duplex is left alone, and
    // the result value tells that the conflict remains.
    EXPECT_EQ(Set(core.get(), "InputBin", "MANUAL", nullptr, 0, FALSE, &result), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));
    EXPECT_EQ(Option(core.get(), "Duplex"), "VERTICAL");

    LPCSTR* constrained = nullptr;
    DWORD count = 0;
    // Lists the options of Duplex that clash with what is set for other features, here VERTICAL
    // because InputBin is MANUAL.
    ASSERT_EQ(core->EnumConstrainedOptions(nullptr, 0, "Duplex", &constrained, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(constrained, constrained + count), std::vector<std::string>{"VERTICAL"});
    const PRINT_FEATURE_OPTION* why = nullptr;
    // Names the other side of the clash: the feature and option that stand against VERTICAL.
    ASSERT_EQ(core->WhyConstrained(nullptr, 0, "Duplex", "VERTICAL", &why, &count), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(why[0].pszFeature, "InputBin");
    EXPECT_STREQ(why[0].pszOption, "MANUAL");

    // Asked to resolve, the feature the caller did not name gives way.
    EXPECT_EQ(Set(core.get(), "InputBin", "MANUAL", nullptr, 0, TRUE, &result), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
    EXPECT_EQ(Option(core.get(), "Duplex"), "NONE");
    // Duplex is NONE now but still has constrained options, since InputBin stays at MANUAL. A
    // feature that has none answers E_FAIL and a count of zero.
    EXPECT_EQ(core->EnumConstrainedOptions(nullptr, 0, "Duplex", &constrained, &count), S_OK);
    EXPECT_EQ(core->EnumConstrainedOptions(nullptr, 0, "PaperSize", &constrained, &count), E_FAIL);
    EXPECT_EQ(count, 0u);
}

TEST_F(PrintCoreTest, ConstraintWithoutOptionCoversAllButNoneFalseOff)
{
    // The added constraint names Duplex without an option. It then covers DuplexNoTumble but not
    // None, as otherwise the feature could not be switched off.
    auto core = MakePostScriptCore(std::string(kDataFile) + "*UIConstraints: *OptionalDuplexer False *Duplex\n");
    ASSERT_TRUE(core);
    // Not resolved, so that the conflicting choice stays in place. MediaType stays at Plain, which
    // keeps the data file's own constraint on Labels from putting DuplexNoTumble in the list by
    // itself.
    ASSERT_EQ(Set(core.get(), "OptionalDuplexer", "False", nullptr, 0, FALSE), S_OK);
    LPCSTR* constrained = nullptr;
    DWORD count = 0;
    ASSERT_EQ(core->EnumConstrainedOptions(nullptr, 0, "Duplex", &constrained, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(constrained, constrained + count), std::vector<std::string>{"DuplexNoTumble"});
}

TEST_F(PrintCoreTest, PostScriptCoreAnswersTheDataFileAttributes)
{
    auto core = MakePostScriptCore(kDataFile);
    ASSERT_TRUE(core);
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // Turns an answer into text with its type in front, except for plain ASCII. The lambda holds
    // type, data and size by reference, and the attribute call in its argument fills them before
    // the body reads them.
    auto text = [&](HRESULT hr) {
        if (hr != S_OK) return std::string("error");
        if (type == kADT_UNICODE) {
            std::string narrow;
            for (const auto* w = reinterpret_cast<const WCHAR*>(data); *w; ++w) narrow += static_cast<char>(*w);
            // The size is in bytes and includes the terminator: "2-Sided" has 7 characters, which
            // makes 16 bytes.
            EXPECT_EQ(size, 2 * (narrow.size() + 1));
            return "wide:" + narrow;
        }
        if (type == kADT_ASCII) {
            // Here too the terminator is counted, so "Test Model" gives 11.
            EXPECT_EQ(size, std::strlen(reinterpret_cast<const char*>(data)) + 1);
            return std::string(reinterpret_cast<const char*>(data));
        }
        if (type == kADT_DWORD) return "number:" + std::to_string(*reinterpret_cast<const LONG*>(data));
        // Binary data has no terminator, so its length has to come from the size.
        return "bytes:" + std::string(reinterpret_cast<const char*>(data), size);
    };
    EXPECT_EQ(text(core->GetGlobalAttribute("ModelName", &type, &data, &size)), "Test Model");
    EXPECT_EQ(text(core->GetGlobalAttribute("NoSuchKeyword", &type, &data, &size)), "error");
    EXPECT_EQ(text(core->GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size)), "wide:2-Sided");
    EXPECT_EQ(text(core->GetFeatureAttribute("Duplex", "OrderDependencyValue", &type, &data, &size)), "number:50");
    // Duplex lies in no group. The attribute is still answered, with an empty text, and the
    // "error" of a refused call would not match.
    EXPECT_EQ(text(core->GetFeatureAttribute("Duplex", "OpenGroupType", &type, &data, &size)), "");
    EXPECT_EQ(text(core->GetFeatureAttribute("OptionalDuplexer", "OpenGroupType", &type, &data, &size)),
              "InstallableOptions");
    EXPECT_EQ(text(core->GetFeatureAttribute("MediaType", "DefaultOption", &type, &data, &size)), "Plain")
        << "a default naming no option falls back to the first";
    EXPECT_EQ(core->GetFeatureAttribute("Stapling", "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(text(core->GetOptionAttribute("Duplex", "DuplexNoTumble", "DisplayName", &type, &data, &size)),
              "wide:Long Edge");
    // The value runs over two lines of the file, and the line break is part of what the core
    // returns.
    EXPECT_EQ(text(core->GetOptionAttribute("Duplex", "DuplexNoTumble", "Invocation", &type, &data, &size)),
              "bytes:<</Duplex true\n/Tumble false>> setpagedevice");
    EXPECT_EQ(core->GetOptionAttribute("Duplex", "Sideways", "DisplayName", &type, &data, &size), E_INVALIDARG);
}

// An armed fault leaves the core as an exception and not as a result code, and the call that
// raised it is still in the record.
TEST_F(PrintCoreTest, ArmedFaultRaisesInsideTheCoreAndIsRecorded)
{
    win::ScopedInterface<IPrintCoreHelperUni> core(machine::CreateUnidrvCore());
    machine::SetFault("IPrintCoreHelper::GetOption", 5, 1);
    LPCSTR option = nullptr;
    EXPECT_THROW(core->GetOption(nullptr, 0, "Duplex", &option), win::CoreAccessViolation);
    EXPECT_EQ(core->GetOption(nullptr, 0, "Duplex", &option), S_OK) << "the fault was armed once";
    LPCSTR* list = nullptr;
    DWORD count = 0;
    machine::SetFault("IPrintCoreHelper::EnumFeatures", 5, 1);
    EXPECT_THROW(core->EnumFeatures(&list, &count), win::CoreAccessViolation);
    // Three calls were made and two of them threw; all three are listed, so a call is recorded
    // before its fault is raised.
    EXPECT_EQ(machine::CoreCalls(core.get()),
              (std::vector<std::string>{"GetOption Duplex", "GetOption Duplex", "EnumFeatures"}));
    machine::ClearCoreCalls(core.get());
    EXPECT_TRUE(machine::CoreCalls(core.get()).empty());
}

TEST_F(PrintCoreTest, CallRecordOfALongLivedCoreKeepsTheLatestCalls)
{
    win::ScopedInterface<IPrintCoreHelperUni> core(machine::CreateUnidrvCore());
    LPCSTR option = nullptr;
    // Makes more calls than the record holds. With the one below there are 5001, of which the
    // latest 4096 stay and the oldest 905 are dropped.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(core->GetOption(nullptr, 0, "Duplex", &option), S_OK);
    LPCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(core->EnumFeatures(&list, &count), S_OK);
    const std::vector<std::string> calls = machine::CoreCalls(core.get());
    ASSERT_EQ(calls.size(), 4096u);
    EXPECT_EQ(calls.front(), "GetOption Duplex");
    EXPECT_EQ(calls.back(), "EnumFeatures") << "the newest call is last";
}

TEST_F(PrintCoreTest, FontSubstitutionIsKeptUntilRemoved)
{
    win::ScopedInterface<IPrintCoreHelperUni> core(machine::CreateUnidrvCore());
    // Starts non-null, so the check below shows that a font without a substitution clears the
    // pointer.
    LPCWSTR device = u"x";
    EXPECT_EQ(core->GetFontSubstitution(u"Arial", &device), S_FALSE);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(core->SetFontSubstitution(u"Arial", u"Helvetica"), S_OK);
    ASSERT_EQ(core->GetFontSubstitution(u"Arial", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Helvetica");
    // A null device font removes the entry, and the font then reads as if it had never been
    // substituted.
    ASSERT_EQ(core->SetFontSubstitution(u"Arial", nullptr), S_OK);
    EXPECT_EQ(core->GetFontSubstitution(u"Arial", &device), S_FALSE);
}

// A core bound to a printer keeps its font substitution table with the
// printer: the next core of the printer starts from it, another printer's
// core does not, and a user who may not administer the printer changes
// nothing.
TEST_F(PrintCoreTest, BoundCoreKeepsFontSubstitutionsWithThePrinter)
{
    testsupport::InstallDriver(u"Font Driver", {{u"model.dxd", "*%"}});
    // Both printers use the same driver, so a difference between their tables can come only from
    // the printer.
    testsupport::AddPrinter(u"Fonts One", u"Font Driver");
    testsupport::AddPrinter(u"Fonts Two", u"Font Driver");
    WriteHostFile(Host(u"C:\\drv\\test.ppd"), kDataFile);
    const auto bound = [](const char16_t* printer) {
        return win::ScopedInterface<IPrintCoreHelperPS>(machine::CreatePostScriptCore(u"C:\\drv\\test.ppd", printer));
    };
    // Gives the substitute as text, or "(none)" if the font has none, so that both cases compare
    // the same way.
    const auto substitute = [](IPrintCoreHelperPS* core, const char16_t* font) {
        LPCWSTR device = nullptr;
        return core->GetFontSubstitution(font, &device) == S_OK && device != nullptr ? std::u16string(device)
                                                                                      : std::u16string(u"(none)");
    };
    {
        // This core is gone at the end of the block, so what the next one finds must have been
        // kept with the printer and not in a living core.
        auto first = bound(u"Fonts One");
        ASSERT_TRUE(first);
        ASSERT_EQ(first->SetFontSubstitution(u"DejaVu Sans", u"Courier"), S_OK);
        ASSERT_EQ(first->SetFontSubstitution(u"DejaVu Serif", u"Times-Roman"), S_OK);
        ASSERT_EQ(first->SetFontSubstitution(u"DejaVu Serif", nullptr), S_OK);
    }
    auto again = bound(u"Fonts One");
    EXPECT_EQ(substitute(again.get(), u"DejaVu Sans"), u"Courier");
    EXPECT_EQ(substitute(again.get(), u"DejaVu Serif"), u"(none)") << "a removed substitution stays removed";
    // The temporary core lives until the end of the full expression, so the pointer from get()
    // stays valid during the call.
    EXPECT_EQ(substitute(bound(u"Fonts Two").get(), u"DejaVu Sans"), u"(none)");
    EXPECT_EQ(substitute(win::ScopedInterface<IPrintCoreHelperPS>(
                             machine::CreatePostScriptCore(u"C:\\drv\\test.ppd")).get(), u"DejaVu Sans"),
              u"(none)")
        << "a core bound to no printer starts empty";

    // From here on the user running the test may no longer change the printer, as the refusal
    // below shows.
    ASSERT_TRUE(machine::SetPrinterAccess(u"Fonts One", u"someone-else", true));
    auto refused = bound(u"Fonts One");
    EXPECT_EQ(refused->SetFontSubstitution(u"DejaVu Sans", u"Helvetica"), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    // Reading is still allowed, and the old entry must not have been changed before the refusal.
    EXPECT_EQ(substitute(refused.get(), u"DejaVu Sans"), u"Courier") << "a refused change leaves the table";
}

TEST_F(PrintCoreTest, QueryInterfaceOffersOnlyTheCoresOwnInterfaces)
{
    win::ScopedInterface<IPrintCoreHelperUni> core(machine::CreateUnidrvCore());
    void* object = nullptr;
    // The Unidrv core does not offer the PostScript interface, and the out pointer must be null
    // after the refusal.
    EXPECT_EQ(core->QueryInterface(IID_IPrintCoreHelperPS, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(core->QueryInterface(IID_IPrintCoreHelperUni, &object), S_OK);
    // Takes over the reference QueryInterface added. The pointer equals the first one, so this is
    // the same object and not a second core.
    win::ScopedInterface<IPrintCoreHelperUni> second(static_cast<IPrintCoreHelperUni*>(object));
    EXPECT_EQ(second.get(), core.get());
    EXPECT_EQ(core->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
