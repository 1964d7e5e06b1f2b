// The rendering system as the core driver drives it: identification, the
// hand-over of the core's interfaces, the hook table, injection points and
// the per-thread current device.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core_fixture.h"
#include "machine/printcore.h"
#include "support/machine_fixture.h"
#include "win/spooler.h"

namespace {

using rendertest::RecordingContainer;

// A new rendering system seen as the core driver sees it.
class PluginHolder {
public:
    // By COM convention the new object starts with one reference, QueryInterface adds the one
    // plugin_ keeps, and Release gives back the first. From then on system_ is a plain pointer,
    // valid only while plugin_ holds the object. Passing IID_IPrintOemPS makes the caller look
    // like an older core, although the view is still used through IPrintOemPS2.
    explicit PluginHolder(const IID& iid = IID_IPrintOemPS2)
    {
        system_ = new Kvpf::PluginRenderingSystem();
        void* view = nullptr;
        system_->QueryInterface(iid, &view);
        plugin_ = static_cast<IPrintOemPS2*>(view);
        system_->Release();
    }
    // Gives back the one reference kept by the constructor. Devices and references taken from
    // system() have to be finished with before this runs.
    ~PluginHolder() { plugin_->Release(); }
    IPrintOemPS2* operator->() { return plugin_; }
    Kvpf::PluginRenderingSystem& system() { return *system_; }
    // Enables a device over the core's entry points and keeps the device's
    // record in devobj, as the core does.
    HRESULT Enable(DEVOBJ& devobj)
    {
        // The table is a local, so a pointer to it would dangle as soon as this function returns.
        DRVENABLEDATA core = rendertest::CoreEntryPoints();
        PDEVOEM pdev = nullptr;
        const HRESULT result = plugin_->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev);
        // EnablePDEV hands the record back through pdev and not through devobj. Without this step
        // PdevOf and DisablePDEV would have no record to work on.
        devobj.pdevOEM = pdev;
        return result;
    }

private:
    Kvpf::PluginRenderingSystem* system_;
    IPrintOemPS2* plugin_;
};

TEST(RenderSystemInfo, AnswersEachModeWithFourBytes)
{
    struct Case {
        const char* name;
        DWORD mode;
        DWORD size;
        HRESULT result;
        DWORD value;
    };
    // A buffer larger than four bytes is accepted, and a smaller one fails with E_FAIL. A mode
    // outside the three supported ones gives E_NOTIMPL even though its buffer is large enough.
    const Case cases[] = {
        {"signature", OEMGI_GETSIGNATURE, 4, S_OK, 0x4B565046},
        {"interface version", OEMGI_GETINTERFACEVERSION, 8, S_OK, 0x10000},
        {"helper interfaces", OEMGI_GETREQUESTEDHELPERINTERFACES, 4, S_OK, 1},
        {"two-byte buffer", OEMGI_GETSIGNATURE, 2, E_FAIL, 0xCDCDCDCD},
        {"mode 4", 4, 4, E_NOTIMPL, 0xCDCDCDCD},
    };
    PluginHolder plugin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fill pattern shows which bytes were written. The second element has to keep it even
        // when eight bytes are offered, and the first one keeps it whenever the call fails.
        DWORD buffer[2] = {0xCDCDCDCD, 0xCDCDCDCD};
        DWORD needed = 0;
        EXPECT_EQ(plugin->GetInfo(c.mode, buffer, c.size, &needed), c.result);
        // The needed size is reported as 4 in the failing cases too, so a caller with a two-byte
        // buffer learns how much to bring.
        EXPECT_EQ(needed, 4u);
        EXPECT_EQ(buffer[0], c.value);
        EXPECT_EQ(buffer[1], 0xCDCDCDCDu);
    }
    DWORD value = 0;
    // The pointer for the needed size is mandatory: a valid mode and a large enough buffer do not
    // make up for a null one.
    EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_INVALIDARG);
}

TEST(RenderSystemInfo, EnableDriverHandsOverTheFourHooksInTableOrder)
{
    PluginHolder plugin;
    DRVENABLEDATA data{};
    EXPECT_EQ(plugin->EnableDriver(0x30000, sizeof data, nullptr), E_INVALIDARG);
    ASSERT_EQ(plugin->EnableDriver(0x30000, sizeof data, &data), S_OK);
    // The version reported back is the plug-in's own 0x10000, not the 0x30000 that was passed in.
    EXPECT_EQ(data.iDriverVersion, 0x10000u);
    // Asserted rather than expected, because the loop below reads four entries and would run past
    // a shorter table.
    ASSERT_EQ(data.c, 4u);
    const ULONG order[] = {INDEX_DrvSendPage, INDEX_DrvEscape, INDEX_DrvStartDoc, INDEX_DrvEndDoc};
    for (ULONG i = 0; i < 4; ++i) EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]);
}

TEST(RenderSystemInfo, PaperMarginKeepsItsValueForOtherAdjustments)
{
    PluginHolder plugin;
    RECTL margin{10, 20, 5000, 7000};
    // With no device given, the system itself has to remember the margin until the next device is
    // enabled.
    EXPECT_EQ(plugin->GetPDEVAdjustment(nullptr, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margin, sizeof margin, nullptr), S_OK);
    // This type is accepted with S_OK but must not be taken for a margin; if it were, left would
    // read 1 below instead of 10.
    RECTL other{1, 1, 1, 1};
    EXPECT_EQ(plugin->GetPDEVAdjustment(nullptr, PDEV_HOSTFONT_ENABLED_TYPE, &other, sizeof other, nullptr), S_OK);

    // A device enabled afterwards carries the margin of type 1.
    DEVOBJ devobj{};
    ASSERT_EQ(plugin.Enable(devobj), S_OK);
    // Taken by value, so the checks do not depend on the record that DisablePDEV ends.
    const RECTL kept = Kvpf::PdevOf(&devobj)->paperMargin_;
    EXPECT_EQ(kept.left, 10);
    EXPECT_EQ(kept.bottom, 7000);
    rendertest::PrivateHeapScope heap;
    EXPECT_EQ(plugin->DisablePDEV(&devobj), S_OK);
}

// The core reports a device's printable area after it enabled the device:
// the device's record holds the area reported for it, not the one of an
// earlier device (none, for the first one), and a report for no device
// leaves the record as it is.
TEST(RenderSystemInfo, PaperMarginReportedAfterTheDeviceIsEnabledReachesItsRecord)
{
    PluginHolder plugin;
    DEVOBJ devobj{};
    ASSERT_EQ(plugin.Enable(devobj), S_OK);
    // No margin was reported before this device was enabled, so its record starts out with zeros.
    EXPECT_EQ(Kvpf::PdevOf(&devobj)->paperMargin_.right, 0);

    RECTL letter{4233, 4233, 211667, 275167};
    EXPECT_EQ(plugin->GetPDEVAdjustment(&devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &letter, sizeof letter, nullptr), S_OK);
    // Sent twice: once with the margin type but no device, once for the device but with another
    // type. Each call succeeds, and neither may change the record.
    RECTL other{1, 2, 3, 4};
    EXPECT_EQ(plugin->GetPDEVAdjustment(nullptr, PDEV_ADJUST_PAPER_MARGIN_TYPE, &other, sizeof other, nullptr), S_OK);
    EXPECT_EQ(plugin->GetPDEVAdjustment(&devobj, PDEV_HOSTFONT_ENABLED_TYPE, &other, sizeof other, nullptr), S_OK);
    // Eight bytes cover only half of a RECTL. The call still returns S_OK, but the record keeps
    // its area, otherwise left would be 9.
    RECTL tooShort{9, 9, 9, 9};
    EXPECT_EQ(plugin->GetPDEVAdjustment(&devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &tooShort, 8, nullptr), S_OK);
    const RECTL kept = Kvpf::PdevOf(&devobj)->paperMargin_;
    EXPECT_EQ(kept.left, 4233);
    EXPECT_EQ(kept.top, 4233);
    EXPECT_EQ(kept.right, 211667);
    EXPECT_EQ(kept.bottom, 275167);
    rendertest::PrivateHeapScope heap;
    EXPECT_EQ(plugin->DisablePDEV(&devobj), S_OK);
}

TEST(RenderSystemInfo, DeviceWithoutTheCoreEscapeIsStillEnabled)
{
    PluginHolder plugin;
    // The table has the two document entries but none for INDEX_DrvEscape, so the lookup for the
    // escape finds nothing and drvEscape_ stays null.
    DRVFN entries[] = {{INDEX_DrvStartDoc, nullptr}, {INDEX_DrvEndDoc, nullptr}};
    DRVENABLEDATA core{0x10000, 2, entries};
    DEVOBJ devobj{};
    PDEVOEM pdev = nullptr;
    // A missing table is an error, unlike a table that merely lacks the escape. The record pointer
    // stays null in that case.
    EXPECT_EQ(plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, &pdev), E_FAIL);
    EXPECT_EQ(pdev, nullptr);
    ASSERT_EQ(plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev), S_OK);
    devobj.pdevOEM = pdev;
    EXPECT_EQ(Kvpf::PdevOf(&devobj)->drvEscape_, nullptr);
    rendertest::PrivateHeapScope heap;
    EXPECT_EQ(plugin->DisablePDEV(&devobj), S_OK);
}

// An object the core driver publishes: it offers the PostScript helper, its
// output interface, or both, and notes what it was asked for.
class PublishedObject : public IUnknown {
public:
    // Both pointers are borrowed without taking a reference, so the objects behind them must
    // outlive this one. A null pointer means the interface is not offered.
    PublishedObject(IPrintCoreHelperPS* helper, IPrintCorePS2* output) : helper_(helper), output_(output) {}
    virtual ~PublishedObject() = default;
    // Notes each request for the two known interfaces before answering, so asked also shows
    // requests that were refused. The answer comes from the object behind the pointer, so the
    // reference is counted there and not here.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IPrintCoreHelperPS)) {
            asked.push_back("helper");
            if (helper_ != nullptr) return helper_->QueryInterface(riid, ppv);
        } else if (IsEqualIID(riid, IID_IPrintCorePS2)) {
            asked.push_back("output");
            if (output_ != nullptr) return output_->QueryInterface(riid, ppv);
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The tests keep these objects on the stack. The counts are therefore fixed, and Release never
    // deletes anything.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    std::vector<std::string> asked;

private:
    IPrintCoreHelperPS* helper_;
    IPrintCorePS2* output_;
};

class RenderPublishTest : public testsupport::MachineTest {};

TEST_F(RenderPublishTest, HelperFirstThenOutputInterface)
{
    WriteHostFile(Host(u"C:\\drv\\core.ppd"),
                  "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"\"\n*CloseUI: *Duplex\n");
    win::ScopedInterface<IPrintCoreHelperPS> helper(machine::CreatePostScriptCore(u"C:\\drv\\core.ppd"));
    ASSERT_TRUE(helper);
    PluginHolder plugin;
    rendertest::FakeCoreOutput output(plugin.operator->());

    EXPECT_EQ(plugin->PublishDriverInterface(nullptr), E_INVALIDARG);
    PublishedObject first(helper.get(), &output);
    EXPECT_EQ(plugin->PublishDriverInterface(&first), S_OK);
    // Once the helper is found the call asks for nothing more, although this object offers the
    // output interface as well.
    EXPECT_EQ(first.asked, std::vector<std::string>{"helper"}) << "the output interface is not asked for yet";
    EXPECT_EQ(plugin.system().CoreHelper(), helper.get());

    // Offers no helper, so a renewed request for it would show up in asked as a first entry.
    PublishedObject second(nullptr, &output);
    EXPECT_EQ(plugin->PublishDriverInterface(&second), S_OK);
    EXPECT_EQ(second.asked, std::vector<std::string>{"output"});
    // One reference is the fake's own, the other is held by the plug-in.
    EXPECT_EQ(output.references(), 2u);

    // Both are held until the driver is disabled.
    EXPECT_EQ(plugin->DisableDriver(), S_OK);
    EXPECT_EQ(output.references(), 1u);
    EXPECT_EQ(plugin.system().CoreHelper(), nullptr);
}

// ----- Injection points --------------------------------------------------------------

// A device with a document state and recording functions, built by hand.
class HandBuiltDevice {
public:
    // Enables a device as the core would, then swaps in an empty document state and two recording
    // functions, whose events begin with "a:" and "b:". The plug-in is borrowed, so its holder has
    // to be declared before this object and thus destroyed after it.
    explicit HandBuiltDevice(IPrintOemPS2* plugin, Kvpf::IKvpsRenderingSystem* system) : plugin_(plugin)
    {
        DRVENABLEDATA core = rendertest::CoreEntryPoints();
        PDEVOEM pdev = nullptr;
        plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev);
        devobj.pdevOEM = pdev;
        Kvpf::COemPDEVPS* record = Kvpf::PdevOf(&devobj);
        record->documentInfo_ = std::make_unique<Kvpf::DocumentInfoPS>();
        record->functions_ = RecordingContainer(events, 2, system);
        // Drops whatever was recorded while the device was set up, so a test sees only the events
        // of its own commands.
        events.clear();
    }
    // The destructor body runs before the members are destroyed, so events and heap_ still exist
    // while the device is being disabled.
    ~HandBuiltDevice() { plugin_->DisablePDEV(&devobj); }

    rendertest::RecordingFunction& Function(std::size_t i)
    {
        return rendertest::FunctionAt(*Kvpf::PdevOf(&devobj)->functions_, i);
    }

    DEVOBJ devobj{};
    std::vector<std::string> events;

private:
    rendertest::PrivateHeapScope heap_;
    IPrintOemPS2* plugin_;
};

TEST(RenderSystemCommand, OlderCoreGetsNothingInjected)
{
    PluginHolder plugin(IID_IPrintOemPS);
    HandBuiltDevice device(plugin.operator->(), &plugin.system());
    DWORD result = 0;
    // A plug-in obtained through IID_IPrintOemPS answers the command with S_OK but calls no
    // function. The result pointer is still required, as the last check shows.
    EXPECT_EQ(plugin->Command(&device.devobj, PSINJECT_BEGINSETUP, nullptr, 0, &result), S_OK);
    EXPECT_TRUE(device.events.empty());
    EXPECT_EQ(plugin->Command(&device.devobj, PSINJECT_BEGINSETUP, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(RenderSystemCommand, EndOfStreamFiresInjectionPreEndAndEndInOrder)
{
    PluginHolder plugin;
    HandBuiltDevice device(plugin.operator->(), &plugin.system());
    DWORD result = 0;
    ASSERT_EQ(plugin->Command(&device.devobj, PSINJECT_ENDSTREAM, nullptr, 0, &result), S_OK);
    // Each stage runs through both functions before the next one starts. The number in "Command20"
    // is the value of PSINJECT_ENDSTREAM.
    const std::vector<std::string> expected = {
        "a:Command20", "b:Command20", "a:PreEndStream", "b:PreEndStream",
        "a:EndStream", "b:EndStream", "a:EndStreamLate", "b:EndStreamLate",
    };
    EXPECT_EQ(device.events, expected);
}

TEST(RenderSystemCommand, FailedInjectionAtTheEndOfStreamStopsTheSequence)
{
    PluginHolder plugin;
    HandBuiltDevice device(plugin.operator->(), &plugin.system());
    // The failure of the first function keeps the second from being called for the same stage, and
    // none of the three end stages follow.
    device.Function(0).failOn = {"Command20"};
    DWORD result = 0;
    EXPECT_EQ(plugin->Command(&device.devobj, PSINJECT_ENDSTREAM, nullptr, 0, &result), E_FAIL);
    EXPECT_EQ(device.events, std::vector<std::string>{"a:Command20"});
}

TEST(RenderSystemCommand, DeviceWithoutDocumentOrFunctionsFails)
{
    PluginHolder plugin;
    HandBuiltDevice device(plugin.operator->(), &plugin.system());
    DWORD result = 0;
    Kvpf::COemPDEVPS* record = Kvpf::PdevOf(&device.devobj);
    record->functions_->Release();
    // The pointer is cleared together with the release, because disabling the device later would
    // otherwise meet a dangling one.
    record->functions_ = nullptr;
    EXPECT_EQ(plugin->Command(&device.devobj, PSINJECT_BEGINSETUP, nullptr, 0, &result), E_FAIL);
    record->documentInfo_.reset();
    EXPECT_EQ(plugin->Command(&device.devobj, PSINJECT_BEGINSETUP, nullptr, 0, &result), E_FAIL);
}

class RenderBeginStreamTest : public rendertest::RenderDeviceTest {};

TEST_F(RenderBeginStreamTest, BufferedModeFiresOnlyTheInjection)
{
    ASSERT_TRUE(StartDocument());
    // Swapped in after the document has started, so the events of the start are not part of the
    // expected list.
    UseRecordingFunctions();
    DWORD result = 0;
    ASSERT_EQ(plugin_->Command(&devobj_, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
    EXPECT_EQ(events_, std::vector<std::string>{"a:Command1"});
}

TEST_F(RenderBeginStreamTest, UnbufferedModeWritesTheHeaderAtTheBeginOfStream)
{
    // The printer data has to be in place before StartDocument, since passThrough is already set
    // when that call returns.
    const DWORD disabled = 1;
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"OEMDisablePSFeatures", REG_DWORD,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&disabled)), sizeof disabled),
              ERROR_SUCCESS);
    ASSERT_TRUE(StartDocument());
    EXPECT_TRUE(Document()->passThrough);
    UseRecordingFunctions();
    DWORD result = 0;
    ASSERT_EQ(plugin_->Command(&devobj_, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
    // The three header stages come before the injection itself, so the header precedes whatever is
    // injected at the start of the stream.
    const std::vector<std::string> expected = {"a:BeginStream", "a:BeginStreamLate", "a:JobHeader", "a:Command1"};
    EXPECT_EQ(events_, expected);
    ASSERT_EQ(CoreWrite("%!PS\r\n"), S_OK);
    // The first page has nothing left to flush.
    EXPECT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    EXPECT_EQ(SpoolBytes(), "<header>%!PS\r\n");
}

// ----- The current device -------------------------------------------------------------

TEST(RenderSystemCurrentDevice, EachThreadSeesTheDeviceItDrives)
{
    PluginHolder plugin;
    DEVOBJ first{};
    DEVOBJ second{};
    PDEVOBJ seen = nullptr;
    EXPECT_EQ(plugin.system().GetDevObj(&seen), E_FAIL);
    plugin.system().SetCurrentDevice(&first);
    // Starts as a non-null value, so the null checked below can only have been written by the
    // failing GetDevObj.
    PDEVOBJ otherThread = &first;
    std::thread worker([&] {
        plugin.system().GetDevObj(&otherThread);
        plugin.system().SetCurrentDevice(&second);
    });
    // The worker writes otherThread through a captured reference, so it must have finished before
    // the value is read.
    worker.join();
    EXPECT_EQ(otherThread, nullptr) << "a thread that drove no device has none";
    ASSERT_EQ(plugin.system().GetDevObj(&seen), S_OK);
    EXPECT_EQ(seen, &first) << "another thread's device does not replace this thread's";
}

}  // namespace
