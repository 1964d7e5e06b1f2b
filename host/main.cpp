// drvhost: a command-line program standing in for the print spooler and the
// core printer driver on the simulated machine named by KVPF_MACHINE_ROOT.
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "creators/install.h"
#include "support/startupsettings.h"
#include "host/command_line.h"
#include "host/commands.h"
#include "host/coredriver/coredriver.h"
#include "host/host_error.h"
#include "host/machine_check.h"
#include "host/sheet_script.h"
#include "machine/machine.h"
#include "win/modules.h"

namespace {

using host::Arguments;
using Command = host::CommandDeclaration;

int RunHelp(const Arguments& args, std::ostream& out);

// The sheet's summary lists the script's words from the table that runs
// them.
const std::string kSheetSummary =
    "open the printing-preferences (document) or printer-properties (device) sheet as the core driver does and "
    "list each page shown (page N \"TITLE\", then per control ID CLASS STATE \"TEXT\" and its layout entry); "
    "the script's steps, one a line (" +
    host::ScriptWordsUsage() +
    ") act on the sheet and the dialogs it opens: ID is a control id or a layout entry name; walk lists the page or "
    "dialog in each state its settings' controls offer, one control changed at a time, a question answered Yes "
    "(N/M walks the Nth of every M controls); leave is Cancel of the dialog, file dialog or dialog's own sheet open "
    "over the sheet (nothing on the sheet itself); key F1 asks for help, alt+X sends the access key's keystroke, tab "
    "moves the focus, up|down|left|right|home|end|pageup|pagedown (or a key code) presses the key on the control; "
    "tip prints tip ID: TEXT; help asked for prints help: FILE::TOPIC; a popup menu prints menu: ITEM [checked] "
    "[grayed] | ITEM ... and choose ITEM picks one, a grayed item refused; file answers an open or save dialog; OK "
    "writes the sheet's devmode to FILE (made at the defaults when missing); --png pictures each page and dialog as "
    "DIR/NN-TITLE.png"
    "; without --devmode the sheet opens over the user's default devmode"
    "; --read-only opens the sheet for a user who may not change the settings"
    "; scroll: N arrow steps (or page steps) on a track bar, right or down for N > 0"
    "; time: the hours and minutes of a time picker, stepped with the arrow keys"
    "; dblclick: a double click on the control, or on a list box row"
    "; items: the rows of a list or combo box, item #N \"TEXT\" a line"
    "; choose RRGGBB|FACE,POINTS[,bold]|PATH answers an open colour, font or file dialog"
    "; drag: the left button pressed at (X1, Y1) of the control, moved to (X2, Y2), released"
    "; type ID \"TEXT\" types the text without its quotes (blanks at its ends kept)"
    "; select ID ITEM picks a list's item by its text, #N or the option keyword of the control's feature"
    "; submit: OK of a dialog that, when refused, prints stayed \"TITLE\" and runs the next steps on the dialog"
    "; a track bar lists its position, a tree view its nodes (node \"TEXT\", indented by depth)"
    "; a multi-line text lists its lines joined by \" | \", a finisher picture its bitmap as #ID"
    "; a report list its rows (row #N \"TEXT\"... [selected], a text per column); select LIST ROW picks a row by "
    "its first column's text or #N"
    "; a common tree page (the Advanced tabs) lists its items as item LEVEL \"NAME: SELECTION\" [disabled] "
    "[hidden] [changed]; item NAME selects an item, whose editing controls below the tree are then reached by "
    "their ids (12291 list, 12292 number, 12294 push button, 12295 check box), and push NAME presses its "
    "extended push button"
    "; tick moves the machine's timers on to the next WM_TIMER; each shell launch prints launch: VERB FILE "
    "PARAMETERS (nothing runs)";

const std::vector<Command> kCommands = {
    {"install", host::RunInstall, "DRIVER_FOLDER PRINTER_NAME", 2, 2, {},
     "copy the driver folder (see its driver.ini) into the machine's driver folder, add the driver and a "
     "printer that uses it, and send the spooler's printer-initialisation event to the driver's user-interface "
     "plug-in (which stores the printer's first settings and capability answers)",
     true},
    {"list", host::RunList, "", 0, 0, {},
     "list the printers with their driver and port", true, true},
    {"remove", host::RunRemove, "PRINTER_NAME", 1, 1, {},
     "remove the printer (its driver stays installed)", true},
    {"describe", host::RunDescribe, "PRINTER_NAME", 1, 1, {},
     "load the printer's device description through the description cache and print its features, options "
     "and defaults, where the description came from and how long that took",
     true, true},
    {"core-options", host::RunCoreOptions, "PRINTER_NAME [FEATURE=OPTION ...]", 1, SIZE_MAX,
     {{"--devmode", "FILE", false}},
     "play the PostScript core driver over the printer's data file and show the core driver's features and the "
     "public devmode's fields, from the devmode FILE when given (made at the defaults when missing); each "
     "FEATURE=OPTION is set in FILE (public:FIELD names a public devmode field that shares a core feature's name)",
     true, true},
    {"options", host::RunOptions, "PRINTER_NAME [FEATURE]", 1, 2, {{"--devmode", "FILE", false}},
     "show the printer's features (description features, then the core driver's) with the current option, "
     "display name, input type, the options offered now, and whether the feature is locked, dimmed or hidden; "
     "without --devmode, of the user's default devmode of the printer",
     true, true},
    {"set", host::RunSet, "PRINTER_NAME FEATURE OPTION", 3, 3, {{"--devmode", "FILE", false}, {"--kind", "K", false}},
     "set a feature under the constraints: print every setting the change makes, or the refusal with its code, "
     "message id and text and causes (exit 1; also when a setting is not taken); then save the settings of kind K "
     "(0-8; default 0 for a printer property, else 1) and the devmode FILE, else the user's default devmode of "
     "the printer",
     true, true},
    {"prepare", host::RunPrepare, "PRINTER_NAME", 1, 1, {{"--devmode", "FILE", false}},
     "prepare a job as at its start: print the output-bin correction and the settings the job's start constraints make",
     true, true},
    {"favorite", host::RunFavorite, "PRINTER_NAME save|load NAME", 3, 3, {{"--devmode", "FILE", false}},
     "the short form kept for scripts: save the settings of the devmode FILE (else the user's default devmode) "
     "as the favorite NAME (as favorites save, without a comment; a favorite of that name is replaced), or load "
     "the favorite NAME into the devmode FILE, else into the user's default devmode, as choosing it on the sheet "
     "does; an unknown NAME exits 1 and changes nothing",
     true, true},
    {"favorites", host::RunFavorites,
     "PRINTER_NAME list | show NAME | save NAME | delete NAME | rename OLD NEW | move NAME POSITION | "
     "export NAME FILE | import FILE",
     2, 4, {{"--comment", "TEXT", false}, {"--devmode", "FILE", false}, {"--as", "NAME", false}},
     "the favorites themselves, the same ones the sheet's lists and dialogs and favorite use (presets, then the "
     "user favorites with comments): list them in order with their comments and the values each keeps; show the "
     "values of one; save the settings of the devmode FILE (else the user's default devmode) as a user favorite "
     "with a comment; delete, rename or move one; export one to a \".kvj\" file (FILE a path of the machine, "
     "C:\\...) or import one from it (only a file of this driver; unknown or unfit sections are dropped and "
     "counted). A favorite keeps only the values that differ from the defaults (and Duplex); loading one sets "
     "every other value to its default",
     true, true},
    {"check", host::RunCheck, "PRINTER_NAME [FEATURE OPTION]", 1, 3, {{"--set", "FEATURE=OPTION", true}},
     "after the --set values, show what selecting FEATURE=OPTION meets (code, message id and text, causes, "
     "solutions) and its "
     "resolution; without FEATURE, the codes of the features constrained as a whole",
     true, true},
    {"macro", host::RunMacro, "PRINTER_NAME @NAME FEATURE", 3, 3, {{"--set", "FEATURE=OPTION", true}},
     "after the --set values, show the option list a constraint macro gives for FEATURE", true, true},
    {"values", host::RunValues, "PRINTER_NAME", 1, 1, {{"--devmode", "FILE", false}, {"--kind", "K", false}},
     "show each of the plug-in's features by settings store (storage kind, type, offset, size, value, state) "
     "after loading the settings with kind K (0 to 8, default 0); passwords show as ****",
     true, true},
    {"set-value", host::RunSetValue, "PRINTER_NAME FEATURE VALUE", 3, 3,
     {{"--devmode", "FILE", false}, {"--kind", "K", false}},
     "set a plug-in feature through the plug-in model, save the settings with kind K (default 0) and say where "
     "the value went; devmode features are kept in FILE (made at the defaults when missing), else in the user's "
     "default devmode of the printer",
     true, true},
    {"forms", host::RunForms, "PRINTER_NAME [add NAME WIDTH LENGTH local|common | delete NAME]", 1, 6, {},
     "list the printer's common forms, the user's local forms and the spooler's other forms (keyword, name, size, "
     "display name) with what the user may do in the spooler's forms; or add a form (WIDTH and LENGTH in mm) or "
     "delete one",
     true, true},
    {"devmode", host::RunDevmode, "PRINTER_NAME size|default OUT|convert IN OUT|merge IN OUT", 2, 4, {},
     "make the core driver's devmode requests of the printer's user-interface plug-in (uiplugin.dll): the size "
     "of its private block, a devmode with the default block (stored or newly built), or the conversion or merge "
     "of the devmode file IN into a devmode with the default block, written to OUT (a merge then applies the "
     "plug-in's public-devmode rules)",
     true, true},
    {"sheet", host::RunSheet, "PRINTER document|device", 2, 2,
     {{"--devmode", "FILE", false}, {"--script", "FILE", false}, {"--png", "DIR", false},
      {"--geometry", nullptr, false}, {"--read-only", nullptr, false}},
     kSheetSummary.c_str(), true, true},
    {"show-devmode", host::RunShowDevmode, "PRINTER_NAME FILE", 2, 2, {},
     "show a devmode file: the plug-in block's header, each of its values read straight from the block "
     "(protected values as ****) and the public devmode's fields",
     true, true},
    {"portal", host::RunPortal, "PRINTER_NAME", 1, 1, {},
     "show the account values the printer keeps for the device (\"OEMJobAccountMode\" and the "
     "\"OEMJobAccountInfo\" lines); passwords show as ****",
     true, true},
    {"setting", host::RunSetting, "NAME [VALUE]", 1, 2, {},
     "show or change a machine setting (listed below)", true},
    {"text", host::RunText, "TEXT OUT.png", 2, 2,
     {{"--font", "FACE", false}, {"--size", "POINTS", false}, {"--width", "PIXELS", false}, {"--bold", nullptr, false}},
     "lay the text out in the font (points at the screen's resolution; with --width, broken into lines that "
     "wide) and write it as a PNG picture; prints the face the font was realised on, its metrics and the text's "
     "box",
     true},
    {"layout", host::RunLayout, "PRINTER_NAME [NAME]", 1, 2,
     {{"--set", "FEATURE=OPTION", true}, {"--devmode", "FILE", false}},
     "the printer's user-interface layout as the UI plug-in indexes it: without NAME the tabs of the "
     "printing-preferences (DOCPROP) and printer-properties (DEVPROP) sheets and the containers below them; with "
     "NAME the entry's type, level, the feature it is bound to under the settings (after the --set values), every "
     "feature it may be bound to, its dialog item and its children",
     true, true},
    {"dialog", host::RunDialog, "RCFILE ID [OUT.png]", 2, 3, {},
     "compile the resource script, lay its dialog template ID out as the dialog manager does and list each control (id, class, rectangle in pixels, text); with OUT.png also draw it as a wireframe picture", true},
    {"change", host::RunChange, "PRINTER_NAME FEATURE OPTION", 3, 3,
     {{"--set", "FEATURE=OPTION", true}, {"--answer", "ok|cancel|yes|no[,tick]", true}, {"--devmode", "FILE", false},
      {"--kind", "K", false}},
     "after the --set values, change FEATURE to OPTION as a control of the property sheet does: the constraints' "
     "action runs, its message boxes are answered in turn by the --answer values (a box with no answer left is "
     "closed); print each box and the settings committed, or \"refused\" (exit 1); save as set does",
     true, true},
    {"outputbin", host::RunOutputBin, "PRINTER_NAME", 1, 1, {{"--set", "FEATURE=OPTION", true}},
     "after the --set values, print the output bin the finishing settings require, as a job's start checks it, or "
     "\"unchanged\"",
     true, true},
    {"zoom", host::RunZoom, "PRINTER_NAME PAPER OUTPUT_PAPER", 3, 3, {{"--set", "FEATURE=OPTION", true}},
     "the scale percent that fits the printable area of PAPER to that of OUTPUT_PAPER", true, true},
    {"profile-check", host::RunProfileCheck, "PRINTER_NAME monitor|input FILE", 3, 3, {},
     "whether the colour-profile FILE (a machine path, C:\\...) may become the monitor or input-image profile: "
     "prints accepted or refused with the check's result code (refused: exit code 1)",
     true, true},
    {"version-info", host::RunVersionInfo, "FILE", 1, 1, {},
     "the version information of the library FILE (a machine path): product version, translation, "
     "ProductVersion and LegalCopyRight",
     true, true},
    {"check-text", host::RunCheckText, "PRINTER_NAME FEATURE [OPTION] TEXT", 3, 4, {},
     "whether TEXT keeps to the character codes the description allows for the feature (or its option); "
     "names the first refused character (exit code 1); TEXT must be valid UTF-8 (else the byte offset of the "
     "first invalid byte is named, exit code 2)",
     true, true},
    {"addjob", host::RunAddJob, "PRINTER_NAME DOCUMENT", 2, 2, {},
     "add a job for the document to the printer's queue (as an application printing it) and print its id", true,
     true},
    {"jobheader", host::RunJobHeader, "PRINTER_NAME JOB", 2, 2,
     {{"--set", "FEATURE=OPTION", true}, {"--mode", "N", false}, {"--trailer", nullptr, false},
      {"--out", "FILE", false}},
     "after the --set values, collect the job's information and write its job-control header (with --trailer "
     "the trailer after it) to FILE, else to the standard output. Output mode N: 0 no header at all (nothing is "
     "written), 1 the bare attributes (\"@JOMO=\", \"@PL>\", \"@KEY=VALUE\" lines, \"@EOJO\"), 2 the \"@PJL "
     "SET\" lines and the language switch without the job attributes, 3 (the default) the full header: \"@PJL "
     "JOB\", the \"@PJL SET\" lines and each attribute as \"@PJL SET JOBATTR=\"",
     true, true},
    {"jobinfo", host::RunJobInfo, "PRINTER_NAME JOB", 2, 2,
     {{"--set", "FEATURE=OPTION", true}, {"--out", "FILE", false}},
     "after the --set values, collect the job's information record and write it serialised to FILE (else in "
     "hexadecimal), and print the name of its hand-over file",
     true, true},
    {"print", host::RunPrint, "PRINTER_NAME INPUT.ps OUTPUT", 3, 3,
     {{"--devmode", "FILE", false}, {"--set", "FEATURE=OPTION", true}, {"--supplied-res", "atend|header", false},
      {"--print-host", nullptr, false}, {"--reset-devmode", "FILE", false}, {"--answer", "ok|cancel|yes|no", true},
      {"--script", "FILE", false}, {"--core", "ps|unidrv", false}, {"--overlay", "PASS=W,N,H", true}},
     "print the PostScript document INPUT.ps (document structuring conventions) as an application does, with the "
     "--set values (set one after another under the constraints, as set does) in its devmode, which is FILE or "
     "else the user's default devmode of the printer: the host's core driver loads the printer's rendering "
     "plug-in, writes every marked feature of the data file in its order, the copies, orientation and pages per "
     "sheet, places the "
     "document's prolog, setup and pages in its job and calls the plug-in at every injection point; the job's "
     "spool file is copied to OUTPUT. --supplied-res says where the job lists its supplied resources (default "
     "atend: in the trailer). The core driver's user-interface half loads the printer's UI plug-in for every "
     "printer context and hands it the spooler's document events: print lists each context's events with the "
     "plug-in's answers (\"Document events: QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; ...\"), every private "
     "escape the rendering plug-in received (code, request, size, the job data's record tags) and the route the "
     "job data took; an event the plug-in fails (-1) fails the print (exit 1) naming the event. --print-host "
     "prints as the spooler's print host for 32-bit applications does: the document is rendered when it ends, "
     "so the job data goes by the hand-over file, or on a shared network printer whose \"EMFDespoolingSetting\" "
     "is 1 by a separate job-information job (see connection). --reset-devmode resets the context with the "
     "devmode of FILE (ResetDCW) before the document starts: the core driver, the rendering plug-in and the "
     "document events work with it from then on; a devmode the device refuses fails the print (exit 1). "
     "The job checks at the start of the document "
     "answer their message boxes from the --answer values in turn (none left: closed without a choice); each "
     "box is listed (\"box N: ... caption ...\" and its text) and a refused job names the last box; --script "
     "FILE drives a dialog the checks open (enter user details) with the words of sheet --script. "
     "--core unidrv prints through the Unidrv core: the UI plug-in gets the Unidrv core's helper (driver kind "
     "3) and a stand-in of the outside PCL renderer takes the rendering plug-in's place; \"PDLKind\" must be "
     "PCL or PLW (else exit 1). The stand-in answers the document events' escapes and writes into the job one "
     "line per escape it received and per record of the job data (tag and size); print lists what the plug-in "
     "drew on the application's context (pages, overlay escapes, texts with the face, height, bold, italic and "
     "colour they were drawn in). --overlay PASS=W,N,H is the renderer's "
     "answer to the overlay request of pass 0 (end of each page) or 1 (end of the document): draw the watermark "
     "in the pass, on the current page at once, the header/footer (without it the renderer asks for nothing); "
     "--reset-devmode then resets the context after the document started",
     true, true},
    {"connection", host::RunConnection, "PRINTER_NAME local|shared-network", 2, 2, {{"--emf-despooling", "0|1", false}},
     "make the printer a local one or a shared printer reached over the network (its attributes), and with "
     "--emf-despooling set its \"EMFDespoolingSetting\" printer data (a DWORD under \"PrinterDriverData\")",
     true, true},
    {"ticket", host::RunTicket, "PRINTER_NAME", 1, 1,
     {{"--set", "FEATURE=OPTION", true}, {"--devmode", "FILE", false}, {"--summary", "HEX", false},
      {"--out", "FILE", false}},
     "after the --set values (and with --summary the special-pages list, in hexadecimal as the settings keep "
     "it), write the special-pages job ticket that goes in front of the job's header to FILE, else to the "
     "standard output. HEX is two digits a byte: a 4-byte little-endian count of records, the records (kind "
     "byte 1 front cover, 2 back cover, 3 insert, 4 exception pages; then its length byte, at least 14, 14, 17 "
     "or 16; then its fields, numbers little-endian) and the end byte 00; a list that does not add up is "
     "refused naming the byte offset",
     true, true},
    {"printticket", host::RunPrintTicket, "PRINTER_NAME from-devmode FILE | to-devmode TICKET.xml", 3, 3,
     {{"--out", "TICKET.xml", false}, {"--capabilities", nullptr, false}, {"--core", "ps|unidrv", false},
      {"--devmode", "FILE", false}},
     "play the core driver's print-ticket services (the PostScript core over the printer's data file, or the "
     "Unidrv core) with the plug-in's print-ticket provider: write the print ticket of the devmode FILE (its "
     "defaults when missing), or with --capabilities the capabilities document, to TICKET.xml, else to the "
     "standard output; or set the devmode FILE from the ticket and print the core's SetOptions calls, the "
     "features it ignored and the print-ticket mark. A ticket that is not well-formed or not Print Schema, or an "
     "option the core does not know, fails (exit 1)",
     true, true},
    {"devcaps", host::RunDevcaps, "PRINTER CAPABILITY", 2, 2,
     {{"--core", "unidrv", false}, {"--devmode", "FILE", false}},
     "play an application's device-capability query (CAPABILITY a DC_ name or number): the core driver's count "
     "query, then the buffer query, each offered to the printer's user-interface plug-in (the PostScript core, or "
     "the Unidrv core with --core unidrv; the application's devmode FILE when given); prints the result, who "
     "answered (plug-in cache: answered before any settings were bound; plug-in; core driver) and one line per "
     "entry",
     true, true},
    {"devinfo", host::RunDevinfo, "PRINTER_NAME", 1, 1, {{"--mode", "1|2|3", false}, {"--devmode", "FILE", false}},
     "read the device's information through the printer's device-communication library (\"*DriverADCDLL:\" in "
     "the driver folder) as the printer-information button does (mode 1, the default: prints the outcome text and "
     "the bidirectional-communication state, exit 1 when it is \"Off\"), as the printer-status button does (mode "
     "2: the network address only) or as a page's initialisation does (mode 3); prints the address and each "
     "setting the device's answers decided (\"device FEATURE=OPTION\", with \"(kept OPTION)\" when the "
     "setting did not take it) and saves the printer's settings",
     true, true},
    {"ddm", host::RunDdm,
     "PRINTER_NAME [set ID=VALUE...] [select-watermark NAME] [store-watermark NAME] "
     "[delete-watermark NAME] [get [ID...]] [watermarks] [margins]",
     1, SIZE_MAX, {{"--devmode", "FILE", false}, {"--commit", nullptr, false}, {"--no-mutex", nullptr, false}},
     "play an application of the device data model: create \"Local\\Mutex for DDM IF\" (not with --no-mutex), "
     "make a printer context (with the devmode FILE when given) and send request packets by escape 0x1200: open, "
     "create, the devmode FILE in place of the session's DEVMODE, the sets (ID=VALUE, public item IDs; numbers go "
     "as integers, other values and \"TEXT\" in double quotes as strings), the size "
     "query and the get of the items (all, or the IDs listed), the watermark names, the margins list and commit; "
     "prints each packet's result code and the items (public ID, type, value). No session (no mutex) or a failed "
     "create exits 1",
     true, true},
    {"watermark", host::RunWatermark, "PRINTER_NAME png|ps OUT", 3, 3,
     {{"--devmode", "FILE", false}, {"--set", "FEATURE=OPTION", true}},
     "draw the printer's current watermark (its \"wm\" settings, after the sets) with the watermark painter on an "
     "A4 page of 96-dpi pixels: a PNG picture through the screen back-end, or a one-page PostScript document "
     "whose body the PostScript back-end writes at the devmode's print quality; prints its extent and its "
     "bounds on the page (when it is offset)",
     true},
    {"outside-install", host::RunOutsideInstall, "NAME [VARIANT]", 1, 2, {{"--remove", nullptr, false}},
     "put the stand-in of an outside component on the machine as its own installer would, or take it away: fax "
     "[full|bare] (the fax helper library kvfax.dll in the driver folder; bare lacks the print-time entry points; "
     "it answers by the machine settings fax_result, fax_text, fax_help, fax_cover and fax_message and logs its "
     "calls to C:\\ProgramData\\KvpfOutside\\fax.log); docmon [full|old|broken] (the document-monitor client "
     "library and its tool under C:\\Program Files\\Pellwood\\DocMon with the HKLM key naming them; old lacks "
     "QdmSetQdmDataEx, broken a required entry point; machine settings docmon_init=null and docmon_submit=0 "
     "refuse; logs its calls and the job records it gets to C:\\ProgramData\\KvpfOutside\\docmon.log); "
     "accountprompt (the account-prompt component of the accounting tool under C:\\Program "
     "Files\\Pellwood\\AccountPrompt with its class registered; it answers by the machine settings "
     "accountprompt_answers (key=value entries separated by |), accountprompt_prompt=refuse, "
     "accountprompt_rules=refuse and accountprompt_delay_ms, and logs its calls to "
     "C:\\ProgramData\\KvpfOutside\\accountprompt.log); "
     "security-marking [full|bare|unregistered] (the security-marking product's library under C:\\Program "
     "Files\\Brenmark\\Glimsure with the HKLM key naming it and registering every installed driver; bare lacks "
     "its dialog and conflict check, unregistered registers no installed driver; it answers by the machine "
     "settings glb_ids, glb_dialog, glb_enabled, glb_conflict, glb_settings, glb_outputs and glb_handle and logs "
     "its calls to C:\\ProgramData\\KvpfOutside\\glb.log)",
     true},
    {"help", RunHelp, "", 0, 0, {},
     "print this text (also drvhost --help or -h)", false},
};

void PrintUsage(std::ostream& out)
{
    out << "Usage: drvhost COMMAND [ARGUMENTS]   (drvhost COMMAND --help: the command's own help)\n\nCommands:\n";
    for (const Command& c : kCommands) out << "  " << host::Synopsis(c) << "\n      " << c.summary << "\n";
    out << "\nMachine settings:\n";
    for (const host::MachineSetting& s : host::MachineSettings()) {
        out << "  " << s.name << "\n      " << s.meaning;
        long long lowest = 0, highest = 0;
        if (machine::SettingRange(s.name, lowest, highest))
            out << " (a whole number from " << lowest << " to " << highest << ")";
        out << "\n";
    }
    out << "\nThe machine is the folder named by the environment variable " << machine::kRootVariable
        << "\n(now " << machine::Root() << ").\n"
        << "Exit codes: 0 done, 1 the command failed, 2 bad arguments.\n";
}

int RunHelp(const Arguments&, std::ostream& out)
{
    PrintUsage(out);
    return host::kExitOk;
}

// A bad command line, in the one wording every command's shares.
int BadArguments(const Command& c, const std::string& why)
{
    std::cerr << "drvhost " << c.name << ": " << why << "; usage: drvhost " << host::Synopsis(c) << "\n";
    return host::kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    // The commands that run the plug-in's folders in this process (favorites,
    // settings, print tickets) find the rows and hooks its entry installs.
    Kvpf::InstallUiHooks();
    if (argc < 2) {
        PrintUsage(std::cerr);
        return host::kExitUsage;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        PrintUsage(std::cout);
        return host::kExitOk;
    }
    const Command* command = nullptr;
    host::CommandLine line;
    try {
        line = host::ReadCommandLine(kCommands, argc, argv, command);
    } catch (const host::UsageError& e) {
        if (command != nullptr) return BadArguments(*command, e.what());
        std::cerr << "drvhost: " << e.what() << "\n\n";
        PrintUsage(std::cerr);
        return host::kExitUsage;
    }
    const Command& c = *command;
    if (!line.help.empty()) {
        std::cout << line.help;
        return host::kExitOk;
    }
    // Whatever the command's end, the core drivers it registered free
    // their plug-ins before the platform's own clean-up at exit.
    struct DriversTakenBack {
        ~DriversTakenBack() { host::coredriver::UnregisterCoreDrivers(); }
    } driversTakenBack;
    try {
        if (c.usesMachine) {
            machine::CreateStandardFolders();
            // As a plug-in does at process attach: the levelled log follows
            // "DebugLevel" of the machine and is named after this program.
            Kvps::InitializeStartupSettings(GetModuleHandleW(nullptr));
            if (c.readsPrinters) host::WarnIfDatabaseLostItsDrivers(std::cerr);
        }
        return c.run(line.arguments, std::cout);
    } catch (const host::UsageError& e) {
        return BadArguments(c, e.what());
    } catch (const host::HostError& e) {
        std::cerr << "drvhost " << c.name << ": " << e.what() << "\n";
        return e.ExitCode();
    } catch (const std::exception& e) {
        std::cerr << "drvhost " << c.name << ": " << e.what() << "\n";
        return host::kExitFailed;
    } catch (...) {
        std::cerr << "drvhost " << c.name << ": unexpected failure\n";
        return host::kExitFailed;
    }
}
