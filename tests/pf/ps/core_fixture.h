// What the tests of the rendering plug-in's core play: a core PostScript
// driver around the plug-in (its output interface, its four graphics entry
// points, a DEVOBJ and a SURFOBJ) on a machine with the sample printer
// installed and a spooler job open, and rendering functions that record the
// render events they see.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ddihook.h"
#include "documentinfo.h"
#include "pluginrenderingsystem.h"
#include "renderingfunction.h"
#include "support/machine_fixture.h"
#include "win/printoem.h"
#include "win/scoped.h"

namespace rendertest {

// The private heap of the process for one test; a limit of 0 lets it grow.
class PrivateHeapScope {
public:
    explicit PrivateHeapScope(SIZE_T maximum = 0);
    ~PrivateHeapScope();
    PrivateHeapScope(const PrivateHeapScope&) = delete;
    PrivateHeapScope& operator=(const PrivateHeapScope&) = delete;

private:
    HANDLE heap_;
};

// What the core driver's entry points were asked, oldest first
// ("StartDoc", "SendPage", "Escape", "EndDoc").
std::vector<std::string>& CoreCalls();

// The core driver's own table of the four entry points the plug-in hooks.
DRVENABLEDATA CoreEntryPoints();

// The core driver's output interface: what it is given goes down the core's
// own output path, which ends in the plug-in's WritePrinter.
class FakeCoreOutput : public IPrintCorePS2 {
public:
    explicit FakeCoreOutput(IPrintOemPS2* plugin) : plugin_(plugin) {}
    virtual ~FakeCoreOutput() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written,
                                           DWORD flags) override;

    ULONG references() const { return references_; }

private:
    IPrintOemPS2* plugin_;
    ULONG references_ = 1;
};

// A rendering function that writes "<name>:<event>" for every handler it
// runs into a shared log and answers `failOn` handlers with E_FAIL. At its
// job header (event 5) it writes `header` straight to the spooler, at the
// second pass of the end of stream `trailer` through the core driver, as
// the job-control function does.
class RecordingFunction : public Kvpf::RenderingFunction {
public:
    RecordingFunction(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    HRESULT Initialize(Kvpf::IKvpsRenderingSystem* system) override;
    HRESULT Attach(Kvpf::IKvpsRenderingSystem* system) override;
    HRESULT OnStartDoc(const WCHAR* documentName, DWORD jobId) override;
    HRESULT OnEndDoc() override { return Note("EndDoc"); }
    HRESULT OnBeginStream() override { return Note("BeginStream"); }
    HRESULT OnEndStreamLate() override;
    HRESULT OnBeginStreamLate() override { return Note("BeginStreamLate"); }
    HRESULT OnEndStream() override { return Note("EndStream"); }
    HRESULT OnJobHeader() override;
    HRESULT OnPreEndStream() override { return Note("PreEndStream"); }
    HRESULT OnCommand(DWORD index) override { return Note("Command" + std::to_string(index)); }

    // Handler names ("BeginStream", "Command20", ...) that fail.
    std::vector<std::string> failOn;
    std::string header;
    std::string trailer;

private:
    HRESULT Note(const std::string& handler);

    std::string name_;
    std::vector<std::string>& log_;
};

// A container of recording functions named "a", "b", ... (already
// initialised with the system when one is given).
Kvpf::CFunctionContainer* RecordingContainer(std::vector<std::string>& log, int count,
                                             Kvpf::IKvpsRenderingSystem* system = nullptr);
// Function i of a container of recording functions.
RecordingFunction& FunctionAt(Kvpf::CFunctionContainer& container, std::size_t i);

// The sample printer installed, a spooler job open on one printer handle,
// the sample's PostScript core published to a new rendering system, and one
// device enabled on that handle. Output reaching the spooler is read back
// with SpoolBytes().
class RenderDeviceTest : public testsupport::MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The plug-in's start of document for this job (document "Report").
    BOOL StartDocument(const char16_t* name = u"Report");
    // Replaces the device's functions with recording ones (initialised);
    // their header and trailer texts are "<header>" and "<trailer>".
    RecordingFunction& UseRecordingFunctions();
    // Bytes through the core driver's output path.
    HRESULT CoreWrite(const std::string& bytes);
    // What the spooler has of the job; ends the job (later writes fail).
    std::string SpoolBytes();

    Kvpf::COemPDEVPS* Pdev() { return Kvpf::PdevOf(&devobj_); }
    Kvpf::DocumentInfoPS* Document() { return Pdev()->documentInfo_.get(); }

    std::unique_ptr<PrivateHeapScope> heap_;
    win::ScopedPrinter printer_;
    DWORD jobId_ = 0;
    bool jobEnded_ = false;
    Kvpf::PluginRenderingSystem* system_ = nullptr;
    IPrintOemPS2* plugin_ = nullptr;
    win::ScopedInterface<IPrintCoreHelperPS> helper_;
    std::unique_ptr<FakeCoreOutput> coreOutput_;
    std::vector<BYTE> devmode_;
    DEVOBJ devobj_{};
    SURFOBJ surface_{};
    std::vector<std::string> events_;
};

}  // namespace rendertest
