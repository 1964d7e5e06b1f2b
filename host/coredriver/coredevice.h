// One printer context's device of the host's core PostScript driver: it
// loads the rendering plug-in, binds it as the core driver does (plug-in
// information, the core helper and output interface, the job devmode, the
// plug-in's hooks over the driver's own entry points, the device record and
// the margins) and turns the context's document into the PostScript job.
// Its lifetime (coredevice.cpp) and its job writing (jobwriter.cpp) are
// kept apart; only the driver (coredriver.cpp) makes devices.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/coredriver/coredriver.h"
#include "host/coredriver/corefeatures.h"
#include "host/coredriver/pageorder.h"
#include "host/host_error.h"
#include "machine/gdi.h"
#include "win/printoem.h"
#include "win/scoped.h"

namespace host::coredriver {

// DrvEndDoc's ED_ABORTDOC.
constexpr ULONG kEndDocAborted = 1;

// The driver's own graphics entry points, which the plug-in's hooks chain
// to. The core has nothing of its own to do at these points but count the
// ends of documents.
BOOL CoreDrvStartDoc(SURFOBJ* surface, LPWSTR, DWORD);
BOOL CoreDrvSendPage(SURFOBJ* surface);
BOOL CoreDrvEndDoc(SURFOBJ* surface, ULONG);
// The core supports no escape of its own: every code is answered 0.
ULONG CoreDrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

class CoreDevice final : public machine::PrinterDevice {
public:
    CoreDevice(PostScriptCoreDriver& driver, JobContent content, bool renderLater = false)
        : driver_(driver), content_(std::move(content)), renderLater_(renderLater)
    {
    }
    ~CoreDevice() override { Teardown(); }

    // Loads and binds the plug-in; false (the last error set) refuses the
    // context.
    bool Open(HANDLE printer, const std::u16string& printerName, const DEVMODEW* devmode);

    machine::PrinterSurface Surface() const override { return surface_; }
    // The printer's fonts: the "*Font" entries of its data file.
    std::vector<machine::PrinterDeviceFont> DeviceFonts() const override { return deviceFonts_; }
    bool StartDoc(const std::u16string& documentName, DWORD jobId) override;
    bool StartPage() override;
    bool SendPage() override;
    bool EndDoc(bool aborted) override;
    // The plug-in's escape hook answers; while the document of a context
    // that renders later is spooled, an escape that asks for no answer and
    // that the device took is kept, with its place, for the rendering.
    int Escape(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize) override;
    bool Reset(const DEVMODEW* devmode) override;

    bool Write(std::string_view bytes);
    void CoreEndDocCalled() { ++coreEndDocs_; }

private:
    bool Check(const char* call, HRESULT hr)
    {
        if (SUCCEEDED(hr)) return true;
        driver_.Note(std::string(call) + ": " + ResultName(hr));
        return false;
    }
    bool LoadPlugin();
    bool MakeJobDevmode(const DEVMODEW* from);
    // EnablePDEV over a device object for the job devmode.
    bool EnableDevice(DEVOBJ& devobj);
    // Tells the plug-in the enabled device's printable area: that of the
    // paper the job devmode prints on, as the page setup places the page.
    void ReportPrintableArea(DEVOBJ& devobj);
    // The paper the job devmode prints on.
    JobPaper CurrentPaper() const;
    void Command(DWORD index);
    void WriteHeader(const std::u16string& documentName);
    void WriteTrailer();
    // The job's own settings: the marked features and the sheet's layout,
    // read from the job devmode as the stream begins.
    void ReadJobSettings();
    std::string FeaturesOf(const std::vector<const char*>& sections) const;
    std::string CopiesSetting() const;
    std::string FontSubstitutes() const;
    std::string DeviceFontFor(const std::string& needed, const std::vector<std::u16string>& families) const;
    void EndSheet();
    void BeginStream();
    void Teardown();
    // The document of a context that renders later, rendered now by a
    // device of its own into the same job.
    bool RenderSpooledDocument();

    // An escape kept in the spooled document: its code and input, and where
    // it came: after how many of the document's pages had ended, and whether
    // the next one had begun.
    struct SpooledEscape {
        DWORD code = 0;
        std::vector<BYTE> input;
        int pagesEnded = 0;
        bool inPage = false;
    };
    // The escape through the plug-in's hook (a refused code answered -1).
    ULONG Hook(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize);
    // The hook's answer, with the report's line for a private escape, `said`
    // after its answer.
    int Answer(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize,
               const std::string& said);
    void NoteEscape(DWORD escape, const void* input, DWORD inputSize, const void* output, DWORD outputSize,
                    int answer, const std::string& said);
    // Plays a kept escape to this device, the rendering one, at `place`.
    void Play(const SpooledEscape& kept, const std::string& place);

    PostScriptCoreDriver& driver_;
    JobContent content_;
    HANDLE printer_ = nullptr;
    std::u16string printerName_;
    machine::PrinterSurface surface_;
    std::vector<machine::PrinterDeviceFont> deviceFonts_;
    win::ScopedModule module_;
    win::ScopedInterface<IPrintOemPS2> plugin_;
    win::ScopedInterface<IPrintCoreHelperPS> helper_;
    // The signature the plug-in gave (GetInfo), which tags its block.
    DWORD signature_ = 0;
    win::ScopedInterface<IPrintCorePS2> output_;
    bool driverEnabled_ = false;
    std::vector<BYTE> devmode_;
    // The plug-in keeps the device object by its address: a reset makes a
    // new one beside the old.
    std::unique_ptr<DEVOBJ> devobj_ = std::make_unique<DEVOBJ>();
    SURFOBJ surfobj_{};
    PFN_DrvStartDoc startDoc_ = CoreDrvStartDoc;
    PFN_DrvSendPage sendPage_ = CoreDrvSendPage;
    PFN_DrvEndDoc endDoc_ = CoreDrvEndDoc;
    PFN_DrvEscape escape_ = CoreDrvEscape;
    int pages_ = 0;
    int coreEndDocs_ = 0;
    bool writeFailed_ = false;
    bool streamBegun_ = false;
    std::u16string documentName_;
    std::vector<FeatureCode> features_;
    std::optional<SheetLayout> layout_;
    int cell_ = 0;         // the page's place on its sheet
    bool sheetOpen_ = false;
    // The document's pages in the order they go out, the place on its sheet
    // of each, and after which of them a sheet ends.
    PageOrder order_;
    // A booklet's pages have no frame of the core's: the printer draws the
    // one the job asks for.
    bool booklet_ = false;
    // The document's page that the played page (from 1) prints.
    std::size_t DocumentPage(int played) const;
    bool renderLater_ = false;
    std::vector<BYTE> givenDevmode_;
    DWORD jobId_ = 0;
    int spooledPages_ = 0;
    // While the document is spooled (its start to its end): whether a page
    // is open, and the escapes kept, in the order they came.
    bool spooling_ = false;
    bool spooledPageOpen_ = false;
    std::vector<SpooledEscape> spooledEscapes_;
};

}  // namespace host::coredriver
