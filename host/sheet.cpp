// sheet: opens the printing-preferences (document) or printer-properties
// (device) sheet as the core driver does: CommonPropertySheetUIW with the
// core's own caller, which adds the user-interface plug-in's sheet through
// CPSFUNC_ADD_PFNPROPSHEETUIW with an OEMUIPSPARAM over the devmode. A
// script then acts on the sheet and the dialogs and message boxes it opens;
// every page and dialog shown is listed (and, with --png, pictured). OK
// writes the sheet's devmode to the file, or without one (the printing
// preferences) keeps it as the user's default devmode; the printer
// properties' own settings go into the printer's data through the plug-in.
// Cancel leaves the devmode and the printer's data as they were; what a
// dialog of the sheet stores at its own button (the watermark the edit
// dialog's OK saves, a favorite the favorites' Save writes) stays stored.
// A devmode given (the file, the user's default devmode) is read as every
// road reads one (given_devmode.h): what the drivers do not take of it as it
// is, is said on the error stream before the sheet opens, as print and the
// settings commands say it.
//
// The script that acts on the sheet is run by the sheet's session
// (sheet_session.h).
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/coredriver/coredriver.h"
#include "host/coredriver/coredriverui.h"
#include "host/delayed_print.h"
#include "host/devmode_file.h"
#include "host/given_devmode.h"
#include "host/plugin_notes.h"
#include "host/host_error.h"
#include "host/utf8_text.h"
#include "host/printer_handle.h"
#include "host/settings_session.h"
#include "host/sheet_layout.h"
#include "host/sheet_session.h"
#include "host/test_points.h"
#include "machine/coresheet.h"
#include "machine/machine.h"
#include "markedpublicfields.h"
#include "machine/ui.h"
#include "privatedevmode.h"
#include "win/compstui.h"

namespace host {
void CheckSheetWords(const Arguments& args)
{
    if (args[1] != "document" && args[1] != "device")
        throw UsageError("the sheet is document or device, not " + ShownText(args[1]));
    CheckPrinterName(args[0]);
}

int RunSheet(const Arguments& args, std::ostream& out)
{
    testpoints::ArmFaults();
    const std::vector<std::string>& positional = args;
    const std::string& devmodeFile = args.devmodeFile;
    const std::string& scriptFile = args.scriptFile;
    const std::string& pngFolder = args.pngFolder;
    const bool readOnly = args.readOnly;
    const bool geometry = args.geometry;
    std::vector<ScriptLine> script = ReadScript(scriptFile);
    if (!pngFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(pngFolder, error);
        if (error) throw HostError("cannot make the picture folder " + ShownPath(pngFolder) + ": " + error.message());
    }

    win::ScopedPrinter printer = OpenPrinterOrThrow(positional[0], PRINTER_ALL_ACCESS);
    // Contexts on the printer (the printer's own fonts, for the font lists)
    // are the core driver's, as in the spooler's process.
    const auto contexts = coredriver::RegisterCoreDriver(printer.get());
    coredriver::CoreDriverUI ui(printer.get(), positional[0]);
    // The sheet opens over the devmode file, else over the user's default
    // devmode (the one set-value and the other commands keep), else over a
    // new one that carries the public fields' defaults, as the core driver's
    // own defaults do.
    const bool fromFile = !devmodeFile.empty() && HostFileIsThere(devmodeFile);
    std::vector<BYTE> given = fromFile                ? ReadDevmodeFile(devmodeFile)
                              : devmodeFile.empty() ? ReadUserDevmode(printer.get())
                                                      : std::vector<BYTE>();
    const bool fresh = given.empty();
    if (fresh) {
        given = NewCoreDevmode(ui);
    } else {
        // Read as every road reads a devmode given: what the drivers do not
        // take as it is is said before the sheet shows it, as the settings
        // commands and print say it.
        GivenDevmode taken = TakeGivenDevmode(printer.get(), ui.Helper(), std::move(given));
        const std::string source = fromFile ? "devmode file " + ShownPath(devmodeFile) : std::string("the user's default devmode");
        for (const std::string& note : taken.notes) std::cerr << "drvhost: " << source << ": " << note << "\n";
        given = std::move(taken.bytes);
    }
    std::vector<BYTE> devmode = ui.BeginSheetDevmode(reinterpret_cast<const DEVMODEW*>(given.data()), fresh);
    machine::CoreSheetRequest request;
    request.plugin = ui.Plugin();
    request.coreUI = ui.CoreUI();
    request.printer = printer.get();
    request.printerName = machine::FromUtf8(positional[0]);
    request.module = ui.Module();
    request.devmode = reinterpret_cast<DEVMODEW*>(devmode.data());
    request.pluginBlock = Kvpf::GetOemPrivateDevmode(request.devmode, Kvpf::kCorePostScript);
    request.document = positional[1] == "document";
    request.readOnly = readOnly;

    SheetLayout layout(positional[0]);
    SheetSession session(out, std::move(script), pngFolder, layout, geometry);
    // What the plug-in does not take of the devmode as it is (a value it
    // brings into a setting's range) it says as it takes the devmode, and
    // what the sheet's rules change of the settings kept (a staple the
    // finisher removed no longer allows, the tray that follows the
    // finishing) it gives out as its first page is made: both are said
    // before the next window is listed, so before any page shows the value
    // taken. The tray OK moves is said as the sheet closes, before the
    // devmode is kept.
    PluginNotes devmodeNotes(Kvpf::kDevmodeNotePrefix);
    PluginRuleChanges ruleChanges(positional[0], "drvhost sheet: ");
    session.beforeListing = [&] {
        ShowPluginNotes(devmodeNotes, out);
        ruleChanges.Say(std::cerr);
    };
    machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) { session.OnModal(kind, window); });
    DWORD result = 0;
    const std::size_t debugBefore = machine::DebugStrings().size();
    const LONG answer = machine::OpenCoreSheet(request, &result);
    machine::ui::ClearScenario();
    // One said after the last window was listed (as the sheet closed).
    session.beforeListing();
    if (answer < 0) {
        // The plug-in says on the debug output what it could not make.
        std::string why;
        const std::vector<std::u16string> said = machine::DebugStrings();
        for (std::size_t i = debugBefore; i < said.size(); ++i) {
            std::string line = machine::ToUtf8(said[i]);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (!line.empty()) why += "\n  " + line;
        }
        throw HostError("the sheet could not be made (" + std::to_string(answer) + ")" + why);
    }
    RequireScriptDone(session, out);
    const bool ok = answer == CPSUI_OK;
    // OK keeps the sheet's devmode: in the file given, else (the printing
    // preferences) as the user's default devmode that the next command and
    // job start from. The printer-properties sheet's own settings went into
    // the printer's data on OK through the plug-in; without a file it has no
    // devmode of its own to keep.
    std::string kept = request.document ? "" : "the printer's data";
    if (ok && (request.document || !devmodeFile.empty())) {
        ui.EndSheetDevmode(devmode);
        if (devmodeFile.empty())
            WriteUserDevmode(printer.get(), devmode);
        else
            WriteDevmodeFile(devmodeFile, devmode);
        kept += (kept.empty() ? "" : " and ") + (devmodeFile.empty() ? std::string("the user's default devmode")
                                                                   : "devmode file " + ShownPath(devmodeFile));
    }
    out << "result " << (ok ? "ok" : "cancel") << "\n";
    if (ok) out << "kept in " << kept << "\n";
    // Kept settings of a delayed job say when the printer starts it, as the
    // settings commands say it, once the sheet showed the time (the dialog
    // that choosing Delayed Print opens): the time chosen, or the default
    // time when that dialog was closed without one.
    if (ok && request.document && session.timePickerShown) {
        SettingsSession reread(positional[0], devmodeFile);
        if (const std::string notice = DelayedStartNotice(reread.Manager(), false); !notice.empty())
            out << notice << "\n";
    }
    return kExitOk;
}

}  // namespace host
