/*
 * Prints one document through GDI and collects what came of it. The core driver is registered for
 * the printer and given the content before the device context is made; the page loop itself draws
 * nothing and only starts and ends pages. Without a context the print throws, while a later
 * failing call is recorded in the result.
 */
#include "host/coredriver/printjob.h"

#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "win/scoped.h"

namespace host::coredriver {
namespace {

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    // The separator depends on the text so far: "a" and "b" give "a; b".
    for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

}  // namespace

PrintResult PrintDocument(const PrintRequest& request)
{
    std::shared_ptr<PostScriptCoreDriver> driver;
    {
        const win::ScopedPrinter printer = OpenPrinterOrThrow(request.printerName, PRINTER_ACCESS_USE);
        driver = RegisterCoreDriver(printer.get(), request.driver);
    }
    driver->SetContent(request.content);
    // A driver passed in by the caller may still hold an earlier print's contexts.
    driver->ClearContexts();
    // The process plays the print host for the whole print, and no longer.
    struct ProcessImage {
        bool played;
        explicit ProcessImage(bool play) : played(play)
        {
            if (played) machine::SetProcessCommandLine(kPrintHostCommandLine);
        }
        // Runs on the throw below too, and after the context has gone, because dc is declared
        // later.
        ~ProcessImage()
        {
            if (played) machine::SetProcessCommandLine(u"");
        }
    } image(request.printHost);
    if (request.printHost) driver->RenderNextLater();
    const std::u16string printerName = machine::FromUtf8(request.printerName);
    const auto* devmode = request.devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(request.devmode.data());
    win::ScopedDc dc(CreateDCW(u"WINSPOOL", printerName.c_str(), nullptr, devmode));
    if (!dc) {
        // Read first, since the calls that follow could change the last error.
        const DWORD error = GetLastError();
        const std::vector<std::string> notes = driver->Log();
        throw HostError("no printer context for " + ShownText(request.printerName) + ": " + WinErrorText(error) +
                        (notes.empty() ? "" : " (" + Joined(notes) + ")"));
    }

    PrintResult result;
    auto fail = [&](const char* call) {
        // Keeps the first failure: a failing EndDoc does not hide the EndPage before it.
        if (result.failure.empty()) result.failure = std::string(call) + " failed: " + WinErrorText(GetLastError());
    };
    if (request.beforeStartDoc) request.beforeStartDoc(dc.get());
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = request.documentName.c_str();
    const int job = StartDocW(dc.get(), &info);
    if (job <= 0) {
        fail("StartDocW");
    } else {
        result.jobId = static_cast<DWORD>(job);
        result.spoolFile = machine::SpoolFilePath(result.jobId);
        if (request.afterStartDoc) request.afterStartDoc(dc.get());
        for (std::size_t page = 0; page < request.content.document.PageCount(); ++page) {
            if (StartPage(dc.get()) <= 0) {
                fail("StartPage");
                break;
            }
            if (EndPage(dc.get()) <= 0) {
                fail("EndPage");
                break;
            }
            ++result.pages;
        }
        // Also reached after a page failed, so a started document is still ended.
        if (EndDoc(dc.get()) <= 0) fail("EndDoc");
    }
    if (request.beforeDeleteDC) request.beforeDeleteDC(dc.get());
    // With printHost the document is rendered as the context ends, so the log and contexts are
    // read afterwards.
    dc.reset();
    result.notes = driver->Log();
    result.contexts = driver->Contexts();
    return result;
}

}  // namespace host::coredriver
