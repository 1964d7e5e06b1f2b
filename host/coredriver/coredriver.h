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
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
};

// The name of the rendering plug-in in the printer's driver folder.
inline constexpr char16_t kRenderPluginName[] = u"renderplugin.dll";

class PostScriptCoreDriver : public machine::PrinterDriver {
public:
    void SetContent(JobContent content);

    std::unique_ptr<machine::PrinterDevice> Open(HANDLE printer, const std::u16string& printerName,
                                                 const DEVMODEW* devmode) override;

    // What went wrong with the plug-in since the last ClearLog, one line per
    // failed call ("EnablePDEV: E_FAIL"), oldest first.
    std::vector<std::string> Log() const;
    void ClearLog();
    // Called by the devices.
    void Note(std::string line);

private:
    mutable std::mutex lock_;
    JobContent content_;
    std::vector<std::string> log_;
};

// Registers a core driver for the printer's driver name (in this process)
// and gives it. Raises HostError when the spooler does not name the driver.
std::shared_ptr<PostScriptCoreDriver> RegisterCoreDriver(HANDLE printer);

}  // namespace host::coredriver
