// Render events and the rendering-function framework: the container's
// order and passes, the functions' binding to the rendering system, the
// feature lookup and the point formatting.
#include <gtest/gtest.h>

#include <string>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "core_fixture.h"
#include "devicemodelmgrps.h"
#include "dxdinvocation.h"
#include "finalpage.h"
#include "jclhandler.h"
#include "procserver.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using rendertest::FunctionAt;
using rendertest::RecordingContainer;

// A rendering system with fixed answers; what is written through the core
// driver is kept.
class FixedSystem : public Kvpf::IKvpsRenderingSystem {
public:
    HRESULT GetDevObj(PDEVOBJ* out) override { return Answer(out, devobj); }
    HRESULT GetSettingsAccessor(Kvpf::CDeviceModelMgrPS** out) override { return Answer(out, accessor); }
    HRESULT GetPrinterHandle(HANDLE* out) override { return Answer(out, printer); }
    HRESULT GetPublicDevmode(DEVMODEW** out) override { return Answer(out, devmode); }
    HRESULT GetJobSettings(Kvpf::JobSettings** out) override { return Answer(out, settings); }
    HRESULT WriteDriverOutput(const void* data, DWORD length) override
    {
        // Appends, so several writes add up in the order they were made.
        written.append(static_cast<const char*>(data), length);
        return S_OK;
    }
    // Recording functions reach this only with a nonempty `header`, and the tests here leave it
    // empty.
    HRESULT WriteSpool(const void*, DWORD) override { return E_FAIL; }
    HRESULT WriteThroughDriver(const void* data, DWORD length) override { return WriteDriverOutput(data, length); }

    PDEVOBJ devobj = nullptr;
    Kvpf::CDeviceModelMgrPS* accessor = nullptr;
    HANDLE printer = nullptr;
    DEVMODEW* devmode = nullptr;
    Kvpf::JobSettings* settings = nullptr;
    std::string written;

private:
    // Stores the value even when it is null and then reports E_FAIL, so a test takes a service
    // away by leaving its field null.
    template <class T>
    static HRESULT Answer(T* out, T value)
    {
        *out = value;
        return value != nullptr ? S_OK : E_FAIL;
    }
};

// Holds one reference of a COM-style object of the plug-in.
template <class T>
struct Held {
    // Takes over the reference the object was created with and adds none; the destructor gives it
    // back.
    explicit Held(T* object) : object(object) {}
    ~Held() { object->Release(); }
    T* operator->() { return object; }
    T* object;
};

// Compares the dynamic types, so both the set of functions and their positions are pinned. Adding,
// removing or moving one in the default constructor means changing this list. A null function is
// refused and leaves the size at five.
TEST(RenderFunctionContainer, DocumentFunctionsComeInTheirFixedOrder)
{
    Held<Kvpf::CFunctionContainer> container(new Kvpf::CFunctionContainer());
    const auto& functions = container->Functions();
    ASSERT_EQ(functions.size(), 5u);
    EXPECT_EQ(typeid(*functions[0]), typeid(Kvpf::CFinalPageReplacer));
    EXPECT_EQ(typeid(*functions[1]), typeid(Kvpf::JclHandler));
    EXPECT_EQ(typeid(*functions[2]), typeid(Kvpf::DXDInvocation));
    EXPECT_EQ(typeid(*functions[3]), typeid(Kvpf::RFPSProcServer));
    EXPECT_EQ(typeid(*functions[4]), typeid(Kvpf::CDFaxCoverSheet));
    EXPECT_EQ(container->AddFunction(nullptr), E_INVALIDARG);
    EXPECT_EQ(functions.size(), 5u);
}

TEST(RenderFunctionContainer, NoEventBeforeInitialization)
{
    std::vector<std::string> log;
    // Built without a system and therefore not initialised: FireEvent must fail before it reaches
    // "a" or "b", which the empty log proves.
    Held<Kvpf::CFunctionContainer> container(RecordingContainer(log, 2));
    DWORD index = PSINJECT_BEGINSETUP;
    EXPECT_EQ(container->FireEvent(Kvpf::kRenderEventCommand, &index), E_FAIL);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(container->Initialize(nullptr), E_INVALIDARG);
}

// Fires each event at two functions and compares the whole log, which shows both the order of the
// functions and the number of passes. The two stream events run a first pass over all functions
// and only then the late pass, so "b:BeginStream" comes before "a:BeginStreamLate". The reserved
// event is answered with E_NOTIMPL, while numbers outside the known events succeed without calling
// a handler.
TEST(RenderFunctionContainer, EventsReachEveryFunctionInOrder)
{
    struct Case {
        const char* name;
        DWORD event;
        HRESULT result;
        std::vector<std::string> calls;
    };
    const std::u16string document = u"Doc";
    Kvpf::StartDocArgument start{document.c_str(), 42};
    // The container passes the value behind this pointer to OnCommand, which logs it in decimal as
    // "Command102".
    DWORD index = PSINJECT_ENDPAGESETUP;
    const Case cases[] = {
        {"start of document", Kvpf::kRenderEventStartDoc, S_OK, {"a:StartDoc(Doc,42)", "b:StartDoc(Doc,42)"}},
        {"end of document", Kvpf::kRenderEventEndDoc, S_OK, {"a:EndDoc", "b:EndDoc"}},
        {"begin of stream", Kvpf::kRenderEventBeginStream, S_OK,
         {"a:BeginStream", "b:BeginStream", "a:BeginStreamLate", "b:BeginStreamLate"}},
        {"end of stream", Kvpf::kRenderEventEndStream, S_OK,
         {"a:EndStream", "b:EndStream", "a:EndStreamLate", "b:EndStreamLate"}},
        {"job header", Kvpf::kRenderEventJobHeader, S_OK, {"a:JobHeader", "b:JobHeader"}},
        {"before end of stream", Kvpf::kRenderEventPreEndStream, S_OK, {"a:PreEndStream", "b:PreEndStream"}},
        {"injection point", Kvpf::kRenderEventCommand, S_OK, {"a:Command102", "b:Command102"}},
        {"reserved", Kvpf::kRenderEventReserved, E_NOTIMPL, {}},
        {"above the events", 9, S_OK, {}},
        {"zero", 0, S_OK, {}},
    };
    // Shared by all rounds and released after the loop, when every container that was given it is
    // gone.
    FixedSystem* system = new FixedSystem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the container because the recording functions keep a reference to it; it
        // must be destroyed after them.
        std::vector<std::string> log;
        Held<Kvpf::CFunctionContainer> container(RecordingContainer(log, 2, system));
        // Removes the Initialize entries that building the container left behind.
        log.clear();
        // The argument is untyped and its meaning depends on the event: the start of document
        // reads a StartDocArgument, the injection point a DWORD index. Passing the wrong one would
        // be misread, not refused.
        void* argument = c.event == Kvpf::kRenderEventStartDoc ? static_cast<void*>(&start)
                                                                : static_cast<void*>(&index);
        EXPECT_EQ(container->FireEvent(c.event, argument), c.result);
        EXPECT_EQ(log, c.calls);
    }
    system->Release();
}

// The middle one of three functions fails. The log must end with it: "c" is not called in the
// first pass, and the late pass does not start even for "a", which had succeeded.
TEST(RenderFunctionContainer, FailureInTheFirstPassSkipsTheSecond)
{
    FixedSystem* system = new FixedSystem();
    for (DWORD event : {Kvpf::kRenderEventBeginStream, Kvpf::kRenderEventEndStream}) {
        std::vector<std::string> log;
        Held<Kvpf::CFunctionContainer> container(RecordingContainer(log, 3, system));
        // Both names are listed so that the same setup serves both rounds; only the one belonging
        // to the fired event matters.
        FunctionAt(*container.object, 1).failOn = {"BeginStream", "EndStream"};
        log.clear();
        EXPECT_EQ(container->FireEvent(event, nullptr), E_FAIL);
        const std::string pass = event == Kvpf::kRenderEventBeginStream ? "BeginStream" : "EndStream";
        EXPECT_EQ(log, (std::vector<std::string>{"a:" + pass, "b:" + pass}));
    }
    system->Release();
}

// Follows one container through three calls. In the first, "b" fails, "c" is never reached and the
// container stays uninitialised. The retry starts over from "a", although that function had
// already succeeded, so Initialize must bear being repeated. Only after a full success does a
// further call send Attach instead.
TEST(RenderFunctionContainer, FirstInitializationInitializesLaterOnesReattach)
{
    FixedSystem* system = new FixedSystem();
    std::vector<std::string> log;
    Held<Kvpf::CFunctionContainer> container(RecordingContainer(log, 3));
    FunctionAt(*container.object, 1).failOn = {"Initialize"};
    EXPECT_EQ(container->Initialize(system), E_FAIL);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Initialize", "b:Initialize"}));
    EXPECT_EQ(container->FireEvent(Kvpf::kRenderEventEndDoc, nullptr), E_FAIL) << "still not initialised";

    FunctionAt(*container.object, 1).failOn.clear();
    log.clear();
    ASSERT_EQ(container->Initialize(system), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Initialize", "b:Initialize", "c:Initialize"}));
    // Cleared between the calls so that each comparison shows one call alone.
    log.clear();
    ASSERT_EQ(container->Initialize(system), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Attach", "b:Attach", "c:Attach"}));
    system->Release();
}

TEST(RenderFunctionContainer, AnswersItsOwnInterfaceId)
{
    Held<Kvpf::CFunctionContainer> container(new Kvpf::CFunctionContainer(Kvpf::CFunctionContainer::Empty{}));
    void* view = nullptr;
    ASSERT_EQ(container->QueryInterface(Kvpf::IID_IKvpsRenderingFunction, &view), S_OK);
    EXPECT_EQ(view, static_cast<Kvpf::IKvpsRenderingFunction*>(container.object));
    // Gives back the reference QueryInterface added; the one from creation is released by
    // `container`.
    container->Release();
    EXPECT_EQ(container->QueryInterface(IID_IClassFactory, &view), E_NOINTERFACE);
}

// ----- RenderingFunction ----------------------------------------------------------

class PlainFunction : public Kvpf::RenderingFunction {
public:
    using Kvpf::RenderingFunction::GetFeatureValue;
    using Kvpf::RenderingFunction::WriteString;
    // These show the inherited binding as it stands, so a test can see that a failed Initialize
    // left nothing half set.
    Kvpf::IKvpsRenderingSystem* System() const { return system_; }
    PDEVOBJ Device() const { return devobj_; }
    bool Initialized() const { return initialized_; }
    // Sets the accessor directly, so the feature lookup can be tested without binding to a system.
    void UseAccessor(Kvpf::CDeviceModelMgrPS* accessor) { accessor_ = accessor; }
};

TEST(RenderFunction, AttachNeedsPrinterDevmodeAndJobSettings)
{
    DEVOBJ devobj{};
    DEVMODEW devmode{};
    Kvpf::JobSettings settings;
    // Only its address is used, as a printer handle that is not null.
    int printerValue = 0;
    struct Case {
        const char* name;
        bool printer, devmode, settings;
        HRESULT result;
    };
    // Each failing row takes away exactly one service. The settings accessor is null in every row,
    // the successful one included, so binding does not depend on it.
    const Case cases[] = {
        {"all three", true, true, true, S_OK},
        {"no printer", false, true, true, E_FAIL},
        {"no devmode", true, false, true, E_FAIL},
        {"no job settings", true, true, false, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedSystem* system = new FixedSystem();
        system->devobj = &devobj;
        system->printer = c.printer ? &printerValue : nullptr;
        system->devmode = c.devmode ? &devmode : nullptr;
        system->settings = c.settings ? &settings : nullptr;
        PlainFunction function;
        EXPECT_EQ(function.Initialize(system), c.result);
        EXPECT_EQ(function.Initialized(), c.result == S_OK);
        EXPECT_EQ(function.System(), c.result == S_OK ? system : nullptr);
        EXPECT_EQ(function.Device(), c.result == S_OK ? &devobj : nullptr);
        // An unbound function must refuse to write; a bound one passes the text on unchanged, line
        // ending included.
        EXPECT_EQ(function.WriteString("save\r\n"), c.result == S_OK);
        EXPECT_EQ(system->written, c.result == S_OK ? "save\r\n" : "");
        system->Release();
    }
    PlainFunction function;
    EXPECT_EQ(function.Initialize(nullptr), E_INVALIDARG);
    EXPECT_EQ(function.Attach(nullptr), E_INVALIDARG);
}

TEST(RenderFunction, FormatPointsTruncatesWholePoints)
{
    struct Case {
        std::int64_t units;
        bool round;
        const char* text;
    };
    // Points are units * 72 / 100000. 1000 units are 0.72 points: cut to 0, or 1 when rounded.
    // 99999 units are 71.99928 and are cut to 71. The last row gives 720000000000, which needs
    // 64-bit arithmetic.
    const Case cases[] = {
        {100000, true, "72"},      // one inch
        {1000, false, "0"},
        {1000, true, "1"},
        {99999, false, "71"},
        {1000000000000000LL, false, "720000000000"},  // beyond 32 bits
    };
    for (const Case& c : cases) {
        Kvpf::LengthRecord length;
        length.hundredThousandthsOfInch = c.units;
        length.round = c.round;
        char text[64];
        // Filled with 'x' so that a zero in the last byte can only come from FormatPoints, which
        // must end the buffer there even when the text is short.
        std::memset(text, 'x', sizeof text);
        Kvpf::FormatPoints(length, text);
        EXPECT_STREQ(text, c.text) << c.units;
        EXPECT_EQ(text[63], '\0');
    }
}

// An accessor of the sample printer whose every feature reads one option
// and that counts its reads.
class FixedOptionAccessor : public Kvpf::CDeviceModelMgrPS {
public:
    FixedOptionAccessor(HANDLE printer, std::string option)
        : CDeviceModelMgrPS(printer, nullptr, nullptr, nullptr), option_(std::move(option))
    {
    }
    // Ignores the feature name. The pointer handed out belongs to `option_` and is good only as
    // long as this accessor lives.
    HRESULT GetOption(const char*, const char** option) override
    {
        ++reads;
        *option = option_.c_str();
        return S_OK;
    }
    int reads = 0;

private:
    std::string option_;
};

class RenderFeatureLookupTest : public testsupport::MachineTest {
protected:
    // The accessor is built on a printer handle, so these tests need the machine with the sample
    // driver installed.
    void SetUp() override
    {
        MachineTest::SetUp();
        printer_ = testsupport::AddPrinter(u"Office-1", testsupport::InstallSampleDriver());
        ASSERT_TRUE(printer_);
    }
    win::ScopedPrinter printer_;
};

TEST_F(RenderFeatureLookupTest, LongFeatureNamesAreRefusedBeforeTheRead)
{
    FixedOptionAccessor accessor(printer_.get(), "On");
    PlainFunction function;
    function.UseAccessor(&accessor);
    char value[64] = "unchanged";
    // 62 characters are one too many; the next test shows that 61 are accepted. The read count of
    // zero proves that the length is checked before the accessor is asked, and the destination
    // keeps its old text.
    EXPECT_FALSE(function.GetFeatureValue(std::string(62, 'F').c_str(), value, sizeof value));
    EXPECT_EQ(accessor.reads, 0);
    EXPECT_STREQ(value, "unchanged");
    EXPECT_FALSE(function.GetFeatureValue(nullptr, value, sizeof value));
}

TEST_F(RenderFeatureLookupTest, OptionIsCopiedOnlyWhenItFitsTheDestination)
{
    struct Case {
        const char* name;
        std::size_t nameLength;
        std::size_t optionLength;
        std::size_t size;
        bool found;
    };
    // The terminating zero counts: 62 characters fill 63 bytes exactly, 63 would need 64. The last
    // row would fit its 2048 bytes but is refused all the same, because the lookup's own text is
    // the limit there.
    const Case cases[] = {
        {"62 characters into 63 bytes", 10, 62, 63, true},
        {"63 characters into 63 bytes", 10, 63, 63, false},
        {"name of 61 characters", 61, 5, 63, true},
        {"option beyond the lookup text", 10, 1100, 2048, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string option(c.optionLength, 'o');
        FixedOptionAccessor accessor(printer_.get(), option);
        PlainFunction function;
        function.UseAccessor(&accessor);
        // One byte more than the lookup is told about; it must still be 'x' afterwards, whether
        // the option was copied or refused.
        std::vector<char> value(c.size + 1, 'x');
        EXPECT_EQ(function.GetFeatureValue(std::string(c.nameLength, 'F').c_str(), value.data(), c.size), c.found);
        if (c.found) {
            EXPECT_EQ(std::string(value.data()), option);
        }
        EXPECT_EQ(value[c.size], 'x') << "nothing is written past the destination";
    }
}

}  // namespace
