// One document printed the way an application prints it: a printer device
// context made with the application's devmode, the document started, its
// pages begun and ended, the document ended. The host's core driver (see
// coredriver.h) turns it into the job; what the spooler received is left in
// the job's spool file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/coredriver/coredriver.h"
#include "win/gdi.h"
#include "win/types.h"

namespace host::coredriver {

struct PrintRequest {
    std::string printerName;
    // The application's devmode (public part, the core's data, the plug-in's
    // block); empty: the printer's default devmode.
    std::vector<BYTE> devmode;
    std::u16string documentName;
    JobContent content;
    // The application's own calls on the context, such as private escapes:
    // before the document starts, and after it started (before its first
    // page).
    std::function<void(HDC)> beforeStartDoc;
    std::function<void(HDC)> afterStartDoc;
    // The application runs in the spooler's print host for 32-bit
    // applications: the process plays that host's image, and the context's
    // document is rendered when it ends (coredriver.h, RenderNextLater).
    bool printHost = false;
    // The core driver the printer's contexts hand their documents to; none:
    // the host's PostScript core driver. And the application's last look at
    // its context, after the document ended and before the context goes.
    std::shared_ptr<PostScriptCoreDriver> driver;
    std::function<void(HDC)> beforeDeleteDC;
};

struct PrintResult {
    DWORD jobId = 0;         // 0 when the document did not start
    int pages = 0;           // pages ended
    std::string spoolFile;   // host path of the job's spool file
    // The first call that failed ("StartDocW: ..."), empty when all went
    // through; the core driver's notes on the plug-in's calls.
    std::string failure;
    std::vector<std::string> notes;
    // Every printer context the document made, the application's first,
    // with its document events and the private escapes its rendering plug-in
    // received.
    std::vector<ContextReport> contexts;
};

// The command line of the print host for 32-bit applications.
inline constexpr char16_t kPrintHostCommandLine[] = u"\"C:\\Windows\\splwow64.exe\" 8192";

// Raises HostError when the printer cannot be opened or no context can be
// made for it (the message names the plug-in's failing call).
PrintResult PrintDocument(const PrintRequest& request);

}  // namespace host::coredriver
