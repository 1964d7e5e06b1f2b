/*
 * Builds the device that the rendering tests run on. The fake graphics entry points append their
 * names to one process-wide list, and the recording functions append to a log their creator owns.
 * SetUp goes from machine, heap, printer and open job to the rendering system, its published
 * interfaces and EnablePDEV; TearDown goes back the other way. Bytes given to the fake output
 * interface pass to the plug-in's WritePrinter, and what reaches the spooler is read from the
 * job's spool file.
 */
#include "core_fixture.h"

#include <algorithm>

#include "common/memory.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/memory.h"
#include "win/spooler.h"

namespace rendertest {
namespace {

BOOL FakeDrvStartDoc(SURFOBJ*, LPWSTR, DWORD)
{
    CoreCalls().push_back("StartDoc");
    return TRUE;
}

BOOL FakeDrvEndDoc(SURFOBJ*, ULONG)
{
    CoreCalls().push_back("EndDoc");
    return TRUE;
}

BOOL FakeDrvSendPage(SURFOBJ*)
{
    CoreCalls().push_back("SendPage");
    return TRUE;
}

ULONG FakeDrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)
{
    CoreCalls().push_back("Escape");
    return 7;
}

// The casts to PFN hide the signatures from the compiler, so a changed fake must still match the
// driver prototype of its index.
DRVFN g_coreTable[] = {
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&FakeDrvStartDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&FakeDrvEndDoc)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&FakeDrvSendPage)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&FakeDrvEscape)},
};

}  // namespace

// Commits 0x10000 bytes (64 KB) at first; a nonzero maximum makes the heap fixed in size.
PrivateHeapScope::PrivateHeapScope(SIZE_T maximum) : heap_(HeapCreate(0, 0x10000, maximum))
{
    Kvpf::SetPrivateHeap(heap_);
}

PrivateHeapScope::~PrivateHeapScope()
{
    // Cleared before the heap is destroyed, so the plug-in is not left with a dead handle.
    Kvpf::SetPrivateHeap(nullptr);
    HeapDestroy(heap_);
}

std::vector<std::string>& CoreCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

DRVENABLEDATA CoreEntryPoints()
{
    return DRVENABLEDATA{PRINTER_OEMINTF_VERSION, static_cast<ULONG>(std::size(g_coreTable)), g_coreTable};
}

HRESULT FakeCoreOutput::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IPrintCorePS2) || IsEqualIID(riid, IID_IUnknown)) {
        // The view handed out carries its own reference. Release only counts down and never
        // deletes, so the object's life stays with its C++ owner.
        AddRef();
        *ppv = static_cast<IPrintCorePS2*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeCoreOutput::WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written, DWORD)
{
    return plugin_->WritePrinter(devobj, buffer, size, written);
}

HRESULT RecordingFunction::Initialize(Kvpf::IKvpsRenderingSystem* system)
{
    system_ = system;
    return Note("Initialize");
}

HRESULT RecordingFunction::Attach(Kvpf::IKvpsRenderingSystem* system)
{
    system_ = system;
    return Note("Attach");
}

HRESULT RecordingFunction::OnStartDoc(const WCHAR* documentName, DWORD jobId)
{
    std::string name;
    // Each UTF-16 unit is cut to one char, so only ASCII names come out readable. A null name
    // gives an empty one, as in "StartDoc(,42)".
    for (const WCHAR* c = documentName; c != nullptr && *c != 0; ++c) name += static_cast<char>(*c);
    return Note("StartDoc(" + name + "," + std::to_string(jobId) + ")");
}

HRESULT RecordingFunction::OnEndStreamLate()
{
    // Needs the system stored by Initialize or Attach. The write's result is dropped, so the log
    // entry does not tell whether the trailer got out.
    if (!trailer.empty() && system_ != nullptr)
        system_->WriteDriverOutput(trailer.data(), static_cast<DWORD>(trailer.size()));
    return Note("EndStreamLate");
}

HRESULT RecordingFunction::OnJobHeader()
{
    if (!header.empty() && system_ != nullptr)
        system_->WriteSpool(header.data(), static_cast<DWORD>(header.size()));
    return Note("JobHeader");
}

HRESULT RecordingFunction::Note(const std::string& handler)
{
    // Logged before the failure check, so a failing handler still appears. `failOn` is compared
    // with the whole text: a start of document fails only for an entry such as "StartDoc(Doc,42)".
    log_.push_back(name_ + ":" + handler);
    return std::find(failOn.begin(), failOn.end(), handler) != failOn.end() ? E_FAIL : S_OK;
}

Kvpf::CFunctionContainer* RecordingContainer(std::vector<std::string>& log, int count, Kvpf::IKvpsRenderingSystem* system)
{
    // The Empty tag leaves out the fixed document functions. The caller owns the returned
    // reference, and passing a system already puts "a:Initialize" and so on into the log.
    auto* container = new Kvpf::CFunctionContainer(Kvpf::CFunctionContainer::Empty{});
    for (int i = 0; i < count; ++i)
        container->AddFunction(new RecordingFunction(std::string(1, static_cast<char>('a' + i)), log));
    if (system != nullptr) container->Initialize(system);
    return container;
}

RecordingFunction& FunctionAt(Kvpf::CFunctionContainer& container, std::size_t i)
{
    // The cast is unchecked, so the container must hold recording functions only; at() throws for
    // an index past the end.
    return static_cast<RecordingFunction&>(*container.Functions().at(i));
}

void RenderDeviceTest::SetUp()
{
    MachineTest::SetUp();
    CoreCalls().clear();
    heap_ = std::make_unique<PrivateHeapScope>();
    const std::u16string driver = testsupport::InstallSampleDriver();
    printer_ = testsupport::AddPrinter(u"Office-1", driver);
    ASSERT_TRUE(printer_);
    std::u16string document = u"Report";
    DOC_INFO_1W info{};
    info.pDocName = document.data();
    jobId_ = StartDocPrinterW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(jobId_, 0u);

    system_ = new Kvpf::PluginRenderingSystem();
    void* view = nullptr;
    ASSERT_EQ(system_->QueryInterface(IID_IPrintOemPS2, &view), S_OK);
    plugin_ = static_cast<IPrintOemPS2*>(view);
    system_->Release();  // the plug-in view holds the object now

    WriteHostFile(Host(u"C:\\core\\kv5500.ppd"),
                  ReadHostFile(testsupport::SamplePrinterFolder() + "/kv5500.ppd"));
    helper_.reset(machine::CreatePostScriptCore(u"C:\\core\\kv5500.ppd"));
    ASSERT_TRUE(helper_);
    coreOutput_ = std::make_unique<FakeCoreOutput>(plugin_);
    ASSERT_EQ(plugin_->PublishDriverInterface(helper_.get()), S_OK);
    ASSERT_EQ(plugin_->PublishDriverInterface(coreOutput_.get()), S_OK);

    devmode_ = machine::BuildCoreDevmode(helper_.get(), nullptr, nullptr, 0);
    ASSERT_FALSE(devmode_.empty());
    devobj_.dwSize = sizeof devobj_;
    devobj_.hPrinter = printer_.get();
    // Points into the buffer of `devmode_`, which must not be resized while the device is in use.
    devobj_.pPublicDM = reinterpret_cast<DEVMODEW*>(devmode_.data());
    DRVENABLEDATA core = CoreEntryPoints();
    PDEVOEM pdev = nullptr;
    ASSERT_EQ(plugin_->EnablePDEV(&devobj_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev), S_OK);
    devobj_.pdevOEM = pdev;
    surface_.dhpdev = &devobj_;
}

void RenderDeviceTest::TearDown()
{
    // GoogleTest calls TearDown after a failed SetUp too, when there may be no plug-in yet.
    if (plugin_ != nullptr) {
        plugin_->DisablePDEV(&devobj_);
        plugin_->DisableDriver();
        plugin_->Release();
        plugin_ = nullptr;
    }
    helper_.reset();
    printer_.reset();
    heap_.reset();
    MachineTest::TearDown();
}

BOOL RenderDeviceTest::StartDocument(const char16_t* name)
{
    // The hook takes a writable string, hence the copy; `name` must not be null.
    std::u16string document = name;
    return Kvpf::HookDrvStartDoc(&surface_, document.data(), jobId_);
}

RecordingFunction& RenderDeviceTest::UseRecordingFunctions()
{
    Kvpf::COemPDEVPS* pdev = Pdev();
    if (pdev->functions_ != nullptr) pdev->functions_->Release();
    pdev->functions_ = RecordingContainer(events_, 1, system_);
    // Drops the "a:Initialize" entry, so tests see only the events they fire themselves.
    events_.clear();
    RecordingFunction& function = FunctionAt(*pdev->functions_, 0);
    function.header = "<header>";
    function.trailer = "<trailer>";
    return function;
}

HRESULT RenderDeviceTest::CoreWrite(const std::string& bytes)
{
    DWORD written = 0;
    return coreOutput_->WritePrinter(&devobj_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                     &written, 0);
}

std::string RenderDeviceTest::SpoolBytes()
{
    // The spooler's file is whole once the job is closed.
    if (!jobEnded_) EndDocPrinter(printer_.get());
    // Lets a second call read the file again without ending the job twice.
    jobEnded_ = true;
    return testsupport::ReadHostFile(machine::SpoolFilePath(jobId_));
}

}  // namespace rendertest
