// The host's core PostScript driver: the printer driver that printer device
// contexts of a printer hand their documents to (machine::PrinterDriver),
// with the driver's rendering plug-in loaded from the printer's driver
// folder ("renderplugin.dll"). For every context it loads the plug-in, asks
// its class factory for IPrintOemPS2 and drives it as the core driver does:
// plug-in information, the core helper and the core's output interface, the
// job devmode through the plug-in's devmode requests, the plug-in's hooks of
// the graphics entry points over the driver's own, the device record and
// the paper margins. A document then becomes a PostScript job that follows
// the document structuring conventions: the driver writes the comments, its
// own procedures, the application's prolog, setup and pages, and calls the
// plug-in at every injection point; every byte goes through the plug-in's
// WritePrinter, which decides what reaches the spooler.
//
// The driver's user-interface half hears the spooler's document events of
// every context: for each printer handle it loads the user-interface plug-in
// (coredriverui.h), hands it the core helper and forwards each event to
// IPrintOemUI2::DocumentEvent; the private escapes that plug-in sends on the
// application's context reach the rendering plug-in's escape hook. The
// events, their answers and the private escapes are kept per context.
//
// The driver's files: coredriver.cpp the driver and its contexts,
// coredevice.h/.cpp a context's device and its lifetime, jobwriter.cpp the
// job the device writes, pageorder.h/.cpp the order its pages go out in,
// contextreport.h/.cpp the lines that report what the contexts saw, and
// registereddrivers.cpp the drivers this process registered.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/coredriver/contextreport.h"
#include "host/coredriver/coredriverui.h"
#include "host/coredriver/dscdocument.h"
#include "machine/gdi.h"
#include "win/types.h"

namespace host::coredriver {

// Where the job lists the resources it supplies. At the end (the default) the
// header says "(atend)" and the trailer carries the list, which by then holds
// every procedure set the plug-in defined in the prolog; in the header the
// plug-in is asked before its prolog, when its list is still empty.
enum class SuppliedResources { AtEnd, InHeader };

// What the documents of the contexts opened next are made of.
struct JobContent {
    DscDocument document;
    SuppliedResources suppliedResources = SuppliedResources::AtEnd;
    // Private escapes the devices answer -1 without passing them on (a
    // rendering plug-in that refuses them).
    std::vector<DWORD> refusedEscapes;
    // False: the driver has no user-interface half, and no document event
    // reaches a plug-in (the job as it prints without the UI plug-in).
    bool userInterface = true;
};

// The name of the rendering plug-in in the printer's driver folder.
inline constexpr char16_t kRenderPluginName[] = u"renderplugin.dll";

class CoreDriverUI;

class PostScriptCoreDriver : public machine::PrinterDriver {
public:
    // `uiCore`: the core whose helper the user-interface plug-in is given
    // for the document events.
    explicit PostScriptCoreDriver(CoreKind uiCore = CoreKind::PostScript) : uiCore_(uiCore) {}

    void SetContent(JobContent content);

    std::unique_ptr<machine::PrinterDevice> Open(HANDLE printer, const std::u16string& printerName,
                                                 const DEVMODEW* devmode) override;
    int DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inputSize, void* input, ULONG outputSize,
                      void* output) override;

    // The next context opened is the application's in the print host for
    // 32-bit applications: its document is spooled as it comes and rendered
    // when it ends, by a device of its own (a new rendering plug-in object),
    // as the spooler renders such a job later. The escapes the application
    // sends during the document that ask for no answer are kept with it and
    // played to that device at the same places; the others it never hears.
    void RenderNextLater();
    bool TakeRenderLater();

    // The contexts seen since the last ClearContexts, oldest first.
    std::vector<ContextReport> Contexts() const;
    void ClearContexts();
    // Called by the devices.
    void NoteEscape(HANDLE printer, std::string line);
    void NoteContext(HANDLE printer, std::string line);

    // What went wrong with the plug-in since the last ClearLog, one line per
    // failed call ("EnablePDEV: E_FAIL"), oldest first.
    std::vector<std::string> Log() const;
    void ClearLog();
    // Called by the devices.
    void Note(std::string line);

private:
    // The open context of the handle (made when missing); call with lock_.
    ContextReport& ContextOf(HANDLE printer);

    mutable std::mutex lock_;
    JobContent content_;
    std::vector<std::string> log_;
    std::map<HANDLE, std::shared_ptr<CoreDriverUI>> userInterfaces_;
    std::vector<ContextReport> contexts_;
    bool renderNextLater_ = false;
    CoreKind uiCore_;
};

// Registers a core driver (a new PostScript one when none is given) for the
// printer's driver name (in this process) and gives it. Raises HostError
// when the spooler does not name the driver.
std::shared_ptr<PostScriptCoreDriver> RegisterCoreDriver(HANDLE printer,
                                                         std::shared_ptr<PostScriptCoreDriver> driver = nullptr);

// Takes back every core driver this process registered. The program calls it
// before it ends: the drivers free the plug-ins they loaded while the
// platform's module and window tables still stand, not from the platform's
// own clean-up at exit, whose order is not theirs.
void UnregisterCoreDrivers();

}  // namespace host::coredriver
