// drvhost: a command-line program standing in for the print spooler and the
// core printer driver on the simulated machine named by KVPF_MACHINE_ROOT.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "creators/install.h"
#include "host/command_line.h"
#include "host/commands.h"
#include "host/coredriver/coredriver.h"
#include "host/host_error.h"
#include "host/test_points.h"
#include "host/machine_check.h"
#include "host/printer_handle.h"
#include "host/sheet_script.h"
#include "host/utf8_text.h"
#include "machine/machine.h"

namespace {

using host::Arguments;
using Command = host::CommandDeclaration;

// Runs one drvhost command per process: main reads the words against the table kCommands, which
// holds each command's handler, synopsis, options, help text and machine needs. Help and the usage
// overview are printed from that same table, so a row added there is both run and documented. A
// command passes the checks on its words, then the preparation of the machine if its row asks for
// it, then its handler; the order keeps a refused command from making a machine. Failures travel
// up as exceptions, and main turns them into one message on the standard error and an exit code.
int RunHelp(const Arguments& args, std::ostream& out);

// The sheet's own help lists the script's words from the table that runs
// them.
const std::string kSheetDetails =
    "open the printing-preferences (document) or printer-properties (device) sheet as the core driver does "
    "(without --devmode over the user's default devmode) and list each page shown: page N \"TITLE\", then per "
    "control ID CLASS STATE \"TEXT\" ENTRY (STATE enabled, disabled or hidden, plus ,checked; TEXT a combo's or "
    "list's selected item, a row its owner paints in several texts side by side, an option and its setting or a "
    "tray and its paper, as \"TEXT: TEXT, TEXT\"; ENTRY the layout entry bound to the control). A track bar lists "
    "its position, a tree "
    "view its nodes (node \"TEXT\", indented by depth), a multi-line text its lines joined by \" | \", a finisher "
    "picture its bitmap as #ID, a report list its rows (row #N \"TEXT\"... [selected], a text per column), a "
    "common tree page (the Advanced tabs) its items as item LEVEL \"NAME: SELECTION\" [disabled] [hidden] "
    "[changed]. A dialog lists as dialog \"TITLE\" and closed \"TITLE\" IDOK|IDCANCEL, a message box as message "
    "\"TITLE\": TEXT -> ANSWER, the help asked for as help: FILE::TOPIC, each shell launch as launch: VERB FILE "
    "PARAMETERS (nothing runs); the last line is result ok|cancel. OK writes the sheet's devmode to FILE (made at "
    "the defaults when missing). What the sheet changes of the settings kept as it opens (a setting the "
    "installed options no longer allow, the tray that follows the finishing) is said on the standard error, "
    "drvhost sheet: and why, before the first page is listed.\n\n"
    "The script's steps, one a line (# begins a comment), act on the sheet and the dialogs it opens; ID is a "
    "control id or a layout entry name:\n" +
    host::ScriptWordsUsage();

// Options several commands take alike.
const host::OptionDeclaration kReadDevmode =
    host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                     "read the settings from this devmode file; without it, from the user's default devmode of the "
                     "printer");
// Fills the same Arguments::devmodeFile as kReadDevmode, so choosing between the two changes only
// the help text a command shows. It is for commands that write the settings back (set, change and
// devinfo); those that just read them, such as options, values or ticket, use the other. A row
// whose rule for a missing file differs words its own --devmode on the same field.
const host::OptionDeclaration kWorkDevmode =
    host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                     "the devmode file to work on (made at the defaults when missing); without it, the user's "
                     "default devmode of the printer");
// Shared by jobheader and ticket, whose output goes to the standard output without it. jobinfo and
// printticket declare their own --out on the same field, since one prints hexadecimal instead and
// the other names a ticket file.
const host::OptionDeclaration kOutFile =
    host::WordOption("--out", "FILE", &Arguments::outFile, "write to FILE instead of the standard output");

// The settings kinds --kind takes, by the sheet or moment each belongs to;
// the kind decides which stores are read and written, and where.
#define KVPF_SETTINGS_KINDS                                                                                        \
    "0 the printer's properties, 1 an application's document properties, 2 the printing preferences, 3 document " \
    "properties kept with a document-property file (\"DocPropFileName\"), 4 a job's start, 5 the favorite "         \
    "\"SettingName\" names, 6 the document-property file alone, 7 the defaults (saved: to the printer's data), 8 "  \
    "the printer's data"

// The position of each value in a row counts: name, handler, synopsis, fewest and most words,
// options, summary, full help, then usesMachine, readsPrinters and checkWords; the last ones may
// be left out and keep their defaults. SIZE_MAX sets no practical upper limit, as for the
// FEATURE=OPTION words of core-options. The shared options and kSheetDetails must stay defined
// above the table: objects of one source file are initialised in order, and the sheet row takes
// kSheetDetails.c_str() while the table is built. That pointer holds because the string is
// constant and outlives the table.
const std::vector<Command> kCommands = {
    {"install", host::RunInstall, "DRIVER_FOLDER PRINTER_NAME", 2, 2, {},
     "install a driver folder and add a printer that uses it",
     "copy the driver folder (see its driver.ini) into the machine's driver folder, add the driver and a "
     "printer that uses it, and send the spooler's printer-initialisation event to the driver's user-interface "
     "plug-in (which stores the printer's first settings and capability answers)",
     // Makes the machine itself once the driver folder's files are read,
     // so that a folder missing one of them makes nothing.
     false, false, host::CheckInstallWords},
    {"list", host::RunList, "", 0, 0, {},
     "list the printers with their driver and port",
     "list the printers with their driver and port", true, true},
    {"remove", host::RunRemove, "PRINTER_NAME", 1, 1, {},
     "remove a printer (its driver stays installed)",
     "remove the printer with its jobs and their spool files (its driver stays installed); a spool file that "
     "cannot be removed keeps its job, and the job the printer: the command fails naming the files left",
     true},
    {"describe", host::RunDescribe, "PRINTER_NAME", 1, 1, {},
     "the features, options and defaults of a printer's device description",
     "load the printer's device description through the description cache and print its features, options "
     "and defaults, where the description came from and how long that took",
     true, true},
    {"core-options", host::RunCoreOptions, "PRINTER_NAME [FEATURE=OPTION ...]", 1, SIZE_MAX,
     {host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "the devmode file to show and to set each FEATURE=OPTION in (made at the defaults when "
                       "missing)")},
     "the PostScript core driver's features and public devmode fields; set them",
     "play the PostScript core driver over the printer's data file and show the core driver's features and the "
     "public devmode's fields, from the devmode FILE when given (made at the defaults when missing), else from the "
     "user's default devmode of the printer (the core's defaults while there is none); each FEATURE=OPTION is set "
     "in FILE (public:FIELD names a public devmode field that shares a core feature's name)",
     true, true},
    {"options", host::RunOptions, "PRINTER_NAME [FEATURE]", 1, 2,
     {kReadDevmode},
     "each feature's current option, options offered now and state",
     "show the printer's features (description features, then the core driver's) with the current option, "
     "display name (as a person reads it: no access-key mark, no range a control fills in; none for a feature "
     "the description names nowhere), input type, the options offered now, and whether the feature is locked, "
     "dimmed or hidden (\"(no value)\" for a feature that has none, as a button; a tray's custom paper with the "
     "name the sheet gives it); with FEATURE, each of its options with its display name, and for one the "
     "constraints do not offer now whether it is hidden, dimmed or refused and by which settings; without "
     "--devmode, of the user's default devmode of the printer",
     true, true},
    {"set", host::RunSet, "PRINTER_NAME FEATURE OPTION", 3, 3,
     {kWorkDevmode,
      host::NumberOption("--kind", "K", &Arguments::kind, 0, 8,
                         "save the settings with kind K (" KVPF_SETTINGS_KINDS "; default 0 for a printer "
                         "property, 2 for a per-user document setting, else 1)")},
     "set a feature under the constraints and print what the change makes",
     "set a feature under the constraints: print every setting the change makes, or the refusal with its code, "
     "message id and text and causes (exit 1; also when a setting is not taken); then save the settings of kind K "
     "(0-8; default 0 for a printer property, 2 for a per-user document setting, else 1) and the devmode FILE, else the user's default devmode of "
     "the printer. A time of day (DelayedPrintTime) is given as HH:MM (or the kept number, the hour * 256 + the "
     "minute); choosing Delayed Print or its time says when the printer will start the jobs",
     true, true},
    {"prepare", host::RunPrepare, "PRINTER_NAME", 1, 1,
     {kReadDevmode},
     "a job's start: the opening rules, the output-bin rule, the start constraints",
     "prepare a job as at its start: print the output-bin correction, each setting the rules of the document "
     "sheet's opening change (a setting the installed options no longer allow) with why, and the settings the "
     "job's start constraints make",
     true, true},
    {"favorite", host::RunFavorite, "PRINTER_NAME save|load NAME", 3, 3,
     {host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "the devmode file to save from or load into; without it, the user's default devmode")},
     "save the settings as a favorite, or load one (the short form)",
     "the short form kept for scripts: save the settings of the devmode FILE (else the user's default devmode) "
     "as the favorite NAME (as favorites save, without a comment; a favorite of that name is replaced), or load "
     "the favorite NAME into the devmode FILE, else into the user's default devmode, as choosing it on the sheet "
     "does; an unknown NAME exits 1 and changes nothing",
     true, true},
    {"favorites", host::RunFavorites,
     "PRINTER_NAME list | show NAME | save NAME | delete NAME | rename OLD NEW | move NAME POSITION | "
     "export NAME FILE | import FILE",
     2, 4,
     {host::TextOption("--comment", "TEXT", &Arguments::comment, "save: the comment the favorite keeps"),
      host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "save: the devmode file whose settings are saved; without it, the user's default devmode"),
      host::TextOption("--as", "NAME", &Arguments::asName,
                       "import: the name the imported favorite takes instead of its own")},
     "list, show, save, delete, rename, move, export or import favorites",
     "the favorites themselves, the same ones the sheet's lists and dialogs and favorite use (presets, then the "
     "user favorites with comments): list them in order with their comments and the values each keeps; show the "
     "values of one; save the settings of the devmode FILE (else the user's default devmode) as a user favorite "
     "with a comment; delete, rename or move one; export one to a \".kvj\" file (FILE a path of the machine, "
     "C:\\...) or import one from it (only a file of this driver; unknown or unfit sections are dropped and "
     "counted). A favorite keeps only the values that differ from the defaults (and Duplex); loading one sets "
     "every other value to its default",
     true, true},
    {"check", host::RunCheck, "PRINTER_NAME [FEATURE OPTION]", 1, 3,
     {host::SetOption()},
     "what the constraints say about a selection, or the whole-feature codes",
     "after the --set values, show what selecting FEATURE=OPTION meets (code, message id and text, causes, "
     "solutions) and its "
     "resolution; without FEATURE, the codes of the features constrained as a whole",
     true, true},
    {"macro", host::RunMacro, "PRINTER_NAME @NAME FEATURE", 3, 3,
     {host::SetOption()},
     "the option list a constraint macro gives for a feature",
     "after the --set values, show the option list a constraint macro gives for FEATURE", true, true},
    {"values", host::RunValues, "PRINTER_NAME", 1, 1,
     {kReadDevmode,
      host::NumberOption("--kind", "K", &Arguments::kind, 0, 8,
                         "load the settings with kind K (" KVPF_SETTINGS_KINDS "; default 0)")},
     "the plug-in's own features by settings store, with their values and states",
     "show each of the plug-in's features by settings store (storage kind, type, offset, size, value, state) "
     "after loading the settings with kind K (0 to 8, default 0); passwords show as ****",
     true, true},
    {"set-value", host::RunSetValue, "PRINTER_NAME FEATURE VALUE", 3, 3,
     {host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "the devmode file that keeps devmode features (made at the defaults when missing); without "
                       "it, the user's default devmode"),
      host::NumberOption("--kind", "K", &Arguments::kind, 0, 8,
                         "save the settings with kind K (" KVPF_SETTINGS_KINDS "; default 0)")},
     "set a plug-in feature, save it and say where the value went",
     "set a plug-in feature through the plug-in model, save the settings with kind K (default 0) and say where "
     "the value went; devmode features are kept in FILE (made at the defaults when missing), else in the user's "
     "default devmode of the printer. A time of day (DelayedPrintTime) is given as HH:MM or as the kept number",
     true, true},
    {"forms", host::RunForms, "PRINTER_NAME [add NAME WIDTH LENGTH local|common | delete NAME]", 1, 6, {},
     "list the forms a printer offers; add or delete a form",
     "list the printer's common forms, the user's local forms and the spooler's other forms (keyword, name, size, "
     "display name) with what the user may do in the spooler's forms; or add a form (WIDTH and LENGTH in mm) or "
     "delete one",
     true, true},
    {"devmode", host::RunDevmode, "PRINTER_NAME size|default OUT|convert IN OUT|merge IN OUT", 2, 4, {},
     "the core driver's devmode requests of the user-interface plug-in",
     "make the core driver's devmode requests of the printer's user-interface plug-in (uiplugin.dll): the size "
     "of its private block, a devmode with the default block (stored or newly built), or the conversion or merge "
     "of the devmode file IN into a devmode with the default block, written to OUT (a merge then applies the "
     "plug-in's public-devmode rules)",
     true, true},
    {"sheet", host::RunSheet, "PRINTER document|device", 2, 2,
     {host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "the devmode the sheet opens with, which OK writes (made at the defaults when missing); "
                       "without it, the user's default devmode"),
      host::WordOption("--script", "FILE", &Arguments::scriptFile,
                       "the steps to run on the sheet and its dialogs, one a line (the words above)"),
      host::WordOption("--png", "DIR", &Arguments::pngFolder,
                       "picture each page and dialog shown as DIR/NN-TITLE.png"),
      host::FlagOption("--geometry", &Arguments::geometry,
                       "end each control's line with its rectangle in pixels and its text's extent and room"),
      host::FlagOption("--read-only", &Arguments::readOnly,
                       "open the sheet for a user who may not change the settings")},
     "open the document or device sheet, list it and run a script on it",
     kSheetDetails.c_str(), true, true, host::CheckSheetWords},
    {"show-devmode", host::RunShowDevmode, "PRINTER_NAME FILE", 2, 2, {},
     "show a devmode file: the plug-in block and the public fields",
     "show a devmode file: the plug-in block's header, each of its values read straight from the block "
     "(protected values as ****) and the public devmode's fields",
     true, true},
    {"portal", host::RunPortal, "PRINTER_NAME", 1, 1, {},
     "the account values the printer keeps for the device",
     "show the account values the printer keeps for the device (\"OEMJobAccountMode\" and the "
     "\"OEMJobAccountInfo\" lines); passwords show as ****",
     true, true},
    {"setting", host::RunSetting, "NAME [VALUE]", 1, 2, {},
     "show or change a machine setting (drvhost --help lists them)",
     "show or change a machine setting (listed in drvhost --help); a stored value the setting does not take "
     "is shown as what stands in for it (the real clock, a number's default), saying why on the standard error",
     true, false, host::CheckSettingWords},
    {"text", host::RunText, "TEXT OUT.png", 2, 2,
     {host::TextOption("--font", "FACE", &Arguments::fontFace,
                       "the face to ask for (default DejaVu Sans); the face found is printed"),
      host::NumberOption("--size", "POINTS", &Arguments::fontPoints, 1, 400,
                         "the font size at the screen's resolution (1 to 400, default 12)"),
      host::NumberOption("--width", "PIXELS", &Arguments::lineWidth, 1, 4000,
                         "break the text into lines this wide (1 to 4000; default one line)"),
      host::FlagOption("--bold", &Arguments::bold, "the bold face")},
     "lay a text out in a font and write it as a PNG picture",
     "lay the text out in the font (points at the screen's resolution; with --width, broken into lines that "
     "wide) and write it as a PNG picture; prints the face the font was realised on, its metrics and the text's "
     "box",
     true},
    {"layout", host::RunLayout, "PRINTER_NAME [NAME]", 1, 2,
     {host::SetOption(),
      kReadDevmode},
     "the user-interface layout: the sheets' tabs, or one entry",
     "the printer's user-interface layout as the UI plug-in indexes it: without NAME the tabs of the "
     "printing-preferences (DOCPROP) and printer-properties (DEVPROP) sheets and the containers below them; with "
     "NAME the entry's type, level, the feature it is bound to under the settings (after the --set values), every "
     "feature it may be bound to, its dialog item and its children",
     true, true},
    {"dialog", host::RunDialog, "RCFILE ID [OUT.png]", 2, 3, {},
     "lay out a dialog template of a resource script; list or draw it",
     "compile the resource script, lay its dialog template ID out as the dialog manager does and list each control "
     "(id, class, rectangle in pixels, text); with OUT.png also draw it as a wireframe picture", true, false,
     host::CheckDialogWords},
    {"change", host::RunChange, "PRINTER_NAME FEATURE OPTION", 3, 3,
     {host::SetOption(),
      host::RepeatedOption("--answer", "ok|cancel|yes|no[,tick]", &Arguments::answers,
                           "the answer to the next message box, in turn (tick: the machine's timers move on first)"),
      kWorkDevmode,
      host::NumberOption("--kind", "K", &Arguments::kind, 0, 8,
                         "the settings kind K to save with (" KVPF_SETTINGS_KINDS ")")},
     "change a feature as a sheet's control does, answering its message boxes",
     "after the --set values, change FEATURE to OPTION as a control of the property sheet does: the constraints' "
     "action runs, its message boxes are answered in turn by the --answer values (a box with no answer left is "
     "closed); print each box and the settings committed (FEATURE and every other setting kept that changed with "
     "it; a temporary one that followed, a summary or a dialog's state, is kept by nothing and not named), or "
     "\"refused\" (exit 1); save as set does",
     true, true},
    {"outputbin", host::RunOutputBin, "PRINTER_NAME", 1, 1,
     {host::SetOption()},
     "the output bin the finishing settings require at a job's start",
     "after the --set values, print the output bin the finishing settings require, as a job's start checks it, or "
     "\"unchanged\"",
     true, true},
    {"zoom", host::RunZoom, "PRINTER_NAME PAPER OUTPUT_PAPER", 3, 3,
     {host::SetOption()},
     "the scale percent that fits one paper's printable area to another's",
     "the scale percent that fits the printable area of PAPER to that of OUTPUT_PAPER", true, true},
    {"profile-check", host::RunProfileCheck, "PRINTER_NAME monitor|input FILE", 3, 3, {},
     "whether a colour profile may be the monitor or input-image profile",
     "whether the colour-profile FILE (a machine path, C:\\...) may become the monitor or input-image profile: "
     "prints accepted or refused with the check's result code (refused: exit code 1)",
     true, true},
    {"version-info", host::RunVersionInfo, "FILE", 1, 1, {},
     "the version information of a library",
     "the version information of the library FILE (a machine path): product version, translation, "
     "ProductVersion and LegalCopyRight",
     true, true},
    {"check-text", host::RunCheckText, "PRINTER_NAME FEATURE [OPTION] TEXT", 3, 4, {},
     "whether a text keeps to the characters a feature allows",
     "whether TEXT keeps to the character codes the description allows for the feature (or its option); "
     "names the first refused character (exit code 1); TEXT must be valid UTF-8 (else the byte offset of the "
     "first invalid byte is named, exit code 2)",
     true, true},
    {"addjob", host::RunAddJob, "PRINTER_NAME DOCUMENT", 2, 2, {},
     "add a job for a document to a printer's queue",
     "add a job for the document to the printer's queue (as an application printing it) and print its id", true,
     true},
    {"jobheader", host::RunJobHeader, "PRINTER_NAME JOB", 2, 2,
     {host::SetOption(),
      host::NumberOption("--mode", "N", &Arguments::mode, 0, 3,
                         "the output mode: 0 none, 1 bare attributes, 2 PJL settings only, 3 the full header "
                         "(default)"),
      host::FlagOption("--trailer", &Arguments::trailer, "write the trailer after the header"),
      kOutFile},
     "write a job's job-control header",
     "after the --set values, collect the job's information and write its job-control header (with --trailer "
     "the trailer after it) to FILE, else to the standard output. Output mode N: 0 no header at all (nothing is "
     "written), 1 the bare attributes (\"@JOMO=\", \"@PL>\", \"@KEY=VALUE\" lines, \"@EOJO\"), 2 the \"@PJL "
     "SET\" lines and the language switch without the job attributes, 3 (the default) the full header: \"@PJL "
     "JOB\", the \"@PJL SET\" lines and each attribute as \"@PJL SET JOBATTR=\"",
     true, true, host::CheckJobWords},
    {"jobinfo", host::RunJobInfo, "PRINTER_NAME JOB", 2, 2,
     {host::SetOption(),
      host::WordOption("--out", "FILE", &Arguments::outFile,
                       "write the serialised record to FILE instead of printing it in hexadecimal")},
     "write a job's information record and name its hand-over file",
     "after the --set values, collect the job's information record and write it serialised to FILE (else in "
     "hexadecimal), and print the name of its hand-over file",
     true, true, host::CheckJobWords},
    {"print", host::RunPrint, "PRINTER_NAME INPUT.ps OUTPUT", 3, 3,
     {host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "the job's devmode; without it, the user's default devmode of the printer"),
      host::SetOption(),
      host::ChoiceOption("--supplied-res", "atend|header", &Arguments::suppliedResources,
                         "where the job lists its supplied resources (default atend: in the trailer)"),
      host::FlagOption("--print-host", &Arguments::printHost,
                       "print as the spooler's print host for 32-bit applications (rendered at the end)"),
      host::WordOption("--reset-devmode", "FILE", &Arguments::resetDevmodeFile,
                       "reset the printer context with this devmode before the document starts"),
      host::RepeatedOption("--answer", "ok|cancel|yes|no", &Arguments::answers,
                           "the answer to the next message box of the job checks, in turn"),
      host::WordOption("--script", "FILE", &Arguments::scriptFile,
                       "drive the dialogs the job checks open with the steps of sheet --script"),
      host::ChoiceOption("--core", "ps|unidrv", &Arguments::core, "the core driver to print through (default ps)"),
      host::RepeatedOption("--overlay", "PASS=W,N,H", &Arguments::overlays,
                           "Unidrv: the renderer's answer to its overlay request in pass PASS (0 at the end of "
                           "each page, 1 at the end of the document); W, N and H are whole numbers, 0 for no and "
                           "any other for yes: W draw the watermark in that pass, N draw it on the current page "
                           "at once, H draw the header/footer")},
     "print a PostScript document through the plug-ins into a spool file",
     "print the PostScript document INPUT.ps (document structuring conventions) as an application does and copy "
     "the job's spool file to OUTPUT. The job's devmode is FILE, else the user's default devmode of the printer, "
     "with the --set values set in it one after another under the constraints, as set does.\n\n"
     "The job: the host's core driver loads the printer's rendering plug-in, writes every marked feature of the "
     "data file in its order, the copies, orientation and pages per sheet, places the document's prolog, setup "
     "and pages in its job and calls the plug-in at every injection point.\n\n"
     "The listing: the core driver's user-interface half loads the printer's UI plug-in for every printer "
     "context and hands it the spooler's document events; print lists each context's events with the plug-in's "
     "answers (\"Document events: QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; ...\"), every private escape the "
     "rendering plug-in received (code, request, size, the job data's record tags) and the route the job data "
     "took. An event the plug-in fails (-1) fails the print (exit 1) naming the event.\n\n"
     "Message boxes: the job checks at the start of the document answer their message boxes from the --answer "
     "values in turn (none left: closed without a choice); each box is listed (\"box N: ... caption ...\" and its "
     "text) and a refused job names the last box. --script FILE drives a dialog the checks open (enter user "
     "details) with the words of sheet --script.\n\n"
     "--print-host: the document is rendered when it ends, as the spooler's print host for 32-bit applications "
     "does, so the job data goes by the hand-over file, or on a shared network printer whose "
     "\"EMFDespoolingSetting\" is 1 by a separate job-information job (see connection).\n\n"
     "--reset-devmode FILE: the context is reset with the devmode of FILE (ResetDCW) before the document starts; "
     "the core driver, the rendering plug-in and the document events work with it from then on. It starts the job "
     "as the job's own devmode does: what the job's start changes of it is said first (\"drvhost print: "
     "--reset-devmode \"FILE\": ...\"), and one it refuses fails the print (exit 1), as does a devmode the device "
     "refuses.\n\n"
     "--core unidrv: the job goes through the Unidrv core. The UI plug-in gets the Unidrv core's helper (driver "
     "kind 3) and a stand-in of the outside PCL renderer takes the rendering plug-in's place; \"PDLKind\" must be "
     "PCL or PLW (else exit 1). The stand-in answers the document events' escapes and writes into the job one "
     "line per escape it received and per record of the job data (tag and size); print lists what the plug-in "
     "drew on the application's context (pages, overlay escapes, texts with the face, height, bold, italic and "
     "colour they were drawn in). The renderer asks for overlays only as --overlay says (without it, for "
     "nothing), and --reset-devmode resets the context after the document started",
     true, true},
    {"connection", host::RunConnection, "PRINTER_NAME local|shared-network", 2, 2,
     {host::NumberOption("--emf-despooling", "0|1", &Arguments::emfDespooling, 0, 1,
                         "also set the printer data \"EMFDespoolingSetting\" to 0 or 1")},
     "make a printer local or a shared network printer",
     "make the printer a local one or a shared printer reached over the network (its attributes), and with "
     "--emf-despooling set its \"EMFDespoolingSetting\" printer data (a DWORD under \"PrinterDriverData\")",
     true, true},
    {"ticket", host::RunTicket, "PRINTER_NAME", 1, 1,
     {host::SetOption(),
      kReadDevmode,
      host::WordOption("--summary", "HEX", &Arguments::summaryHex,
                       "the special-pages list, in hexadecimal as the settings keep it (laid out above)"),
      kOutFile},
     "write the special-pages job ticket that goes before the job's header",
     "after the --set values (and with --summary the special-pages list, in hexadecimal as the settings keep "
     "it), write the special-pages job ticket that goes in front of the job's header to FILE, else to the "
     "standard output. HEX is two digits a byte: a 4-byte little-endian count of records, the records (kind "
     "byte 1 front cover, 2 back cover, 3 insert, 4 exception pages; then its length byte, at least 14, 14, 17 "
     "or 16; then its fields, numbers little-endian) and the end byte 00; a list that does not add up is "
     "refused naming the byte offset",
     true, true},
    {"printticket", host::RunPrintTicket, "PRINTER_NAME from-devmode FILE | to-devmode TICKET.xml", 3, 3,
     {host::WordOption("--out", "TICKET.xml", &Arguments::outFile,
                       "write the ticket to this file instead of the standard output"),
      host::FlagOption("--capabilities", &Arguments::capabilities,
                       "write the print capabilities document instead of the ticket"),
      host::ChoiceOption("--core", "ps|unidrv", &Arguments::core,
                         "the core driver whose print-ticket services play (default ps)"),
      host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "to-devmode: the devmode file the ticket is set into (made at the defaults when missing)")},
     "a devmode as a print ticket, or a print ticket into a devmode",
     "play the core driver's print-ticket services (the PostScript core over the printer's data file, or the "
     "Unidrv core) with the plug-in's print-ticket provider: write the print ticket of the devmode FILE (its "
     "defaults when missing), or with --capabilities the capabilities document, to TICKET.xml, else to the "
     "standard output; or set the devmode FILE from the ticket and print the core's SetOptions calls, the "
     "features it ignored and the print-ticket mark. A ticket that is not well-formed or not Print Schema, or an "
     "option the core does not know, fails (exit 1)",
     true, true},
    {"devcaps", host::RunDevcaps, "PRINTER CAPABILITY", 2, 2,
     {host::ChoiceOption("--core", "ps|unidrv", &Arguments::core, "the core driver to ask through (default ps)"),
      host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "the application's devmode; without it, none is given")},
     "an application's device-capability query and who answered it",
     "play an application's device-capability query (CAPABILITY a DC_ name or number): the core driver's count "
     "query, then the buffer query, each offered to the printer's user-interface plug-in (the PostScript core, or "
     "the Unidrv core with --core unidrv; the application's devmode FILE when given); prints the result, who "
     "answered (plug-in cache: answered before any settings were bound; plug-in; core driver) and one line per "
     "entry",
     true, true},
    {"devinfo", host::RunDevinfo, "PRINTER_NAME", 1, 1,
     {host::NumberOption("--mode", "1|2|3", &Arguments::mode, 1, 3,
                         "1 printer information (default), 2 printer status (address only), 3 a page's "
                         "initialisation"),
      kWorkDevmode},
     "read the device's information through the device-communication library",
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
     1, SIZE_MAX,
     {host::WordOption("--devmode", "FILE", &Arguments::devmodeFile,
                       "the application's devmode: taken as print and options take it, it is the printer "
                       "context's devmode and is sent in place of the session's DEVMODE"),
      host::FlagOption("--commit", &Arguments::commit, "send the commit request after the others"),
      host::FlagOption("--no-mutex", &Arguments::noMutex,
                       "make no session mutex (the requests then find no session)")},
     "play an application of the device data model: its request packets",
     "play an application of the device data model: create \"Local\\Mutex for DDM IF\" (not with --no-mutex), "
     "make a printer context (with the devmode FILE when given, taken as print and options take it, and said "
     "so where it asks what no setting has) and send request packets by escape 0x1200: open, "
     "create, that devmode in place of the session's DEVMODE, the sets (ID=VALUE, public item IDs; numbers go "
     "as integers, other values and \"TEXT\" in double quotes as strings), the size "
     "query and the get of the items (all, or the IDs listed), the watermark names, the margins list and commit; "
     "prints each packet's result code, what the session said of it (a setting the rules changed, an item it did "
     "not set, each with why, after \"Plug-in: \") and the items (public ID, type, value). No session (no mutex) "
     "or a failed create exits 1",
     true, true, host::CheckDdmWords},
    {"watermark", host::RunWatermark, "PRINTER_NAME png|ps OUT", 3, 3,
     {kReadDevmode,
      host::SetOption()},
     "draw the printer's current watermark as a picture or PostScript",
     "draw the printer's current watermark (its \"wm\" settings, after the sets) with the watermark painter on an "
     "A4 page of 96-dpi pixels: a PNG picture through the screen back-end, or a one-page PostScript document "
     "whose body the PostScript back-end writes at the devmode's print quality; prints its extent and its "
     "bounds on the page (when it is offset)",
     true},
    {"outside-install", host::RunOutsideInstall, "NAME [VARIANT]", 1, 2,
     {host::FlagOption("--remove", &Arguments::remove, "take the component away again")},
     "put an outside component's stand-in on the machine, or take it away",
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
     true, false, host::CheckOutsideInstallWords},
    {"help", RunHelp, "", 0, 0, {},
     "print the overview of the commands and machine settings (also --help or -h)",
     "print the overview of the commands and machine settings (also drvhost --help or -h)", false},
};

// The caller picks the stream: help that was asked for goes to the standard output, while a
// missing or unknown command sends the same text to the standard error, where it can't mix with a
// command's results. It only prints what the command and settings tables say, and leaves the exit
// code to the caller. It stands below kCommands because it walks that table, which is why RunHelp,
// whose address the table holds, is declared ahead of both.
void PrintUsage(std::ostream& out)
{
    out << "Usage: drvhost COMMAND [ARGUMENTS]\n"
           "drvhost COMMAND --help shows the command's words, each of its options and what it does in full.\n"
           "\nCommands:\n";
    // One line a command: its name and what it is for.
    std::size_t column = 0;
    // A first pass finds the longest name before any row is printed, since the padding of the
    // first row already depends on it. With the present table that is outside-install, so column
    // ends at 15.
    for (const Command& c : kCommands) column = std::max(column, std::strlen(c.name));
    // Two spaces, the name and column + 2 - length spaces put every summary at the same offset.
    // With column 15, set gets 15 + 2 - 3 = 14 spaces and outside-install gets 2, so both
    // summaries start after 19 characters. The unsigned subtraction can't wrap, because column is
    // at least as large as every name's length. Summaries are printed unwrapped, so a long one in
    // the table makes a long line here.
    for (const Command& c : kCommands)
        out << "  " << c.name << std::string(column + 2 - std::strlen(c.name), ' ') << c.summary << "\n";
    out << "\nMachine settings (drvhost setting NAME [VALUE]):\n";
    // The settings come from the host's own list, in the order it gives them, so a setting added
    // there appears in this overview with no change here.
    for (const host::MachineSetting& s : host::MachineSettings()) {
        // A copy, because the range may be appended to it below; the entry in the settings list is
        // constant and stays as it was.
        std::string meaning = s.meaning;
        // Filled by SettingRange through references. They are declared inside the loop so that
        // each setting starts from zero and no bounds carry over from the one before.
        long long lowest = 0, highest = 0;
        // Only a setting for which SettingRange answers true gets the sentence about whole
        // numbers; the bounds aren't looked at otherwise. Bounds of 0 and 5, for instance, would
        // add " (a whole number from 0 to 5)". Asking the machine library for the bounds keeps
        // them out of the wording of the settings' meanings, where they could fall out of step.
        if (machine::SettingRange(s.name, lowest, highest))
            meaning += " (a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) + ")";
        // The name has a line of its own and the meaning starts on the next one after six spaces.
        // The six handed to Wrapped goes with those spaces, so a change of the indent has to be
        // made in both places. The range is already part of the text here, so it is wrapped along
        // with the rest.
        out << "  " << s.name << "\n      " << host::Wrapped(meaning, 6, 79, 6) << "\n";
    }
    // Shows the variable's name and the folder it leads to at present, which lets a user see which
    // machine a command would work on before running one. The exit codes listed are a promise to
    // scripts: they have to agree with the host's kExit constants and with what the handlers in
    // main return.
    out << "\nThe machine is the folder named by the environment variable " << machine::kRootVariable
        << "\n(now " << machine::Root() << ").\n"
        << "Exit codes: 0 done, 1 the command failed, 2 bad arguments.\n";
}

// Has the signature of every other handler so that the table can hold it, though it has no use for
// its arguments. It is reached by the word help, through the normal path of main; --help and -h as
// the first word are answered in main before the table is consulted. Its row sets usesMachine to
// false, so printing the overview prepares no machine.
int RunHelp(const Arguments&, std::ostream& out)
{
    PrintUsage(out);
    return host::kExitOk;
}

// Refuses what the command's words say that can be judged before the
// machine is made, so that a refused command makes nothing: the printer
// named (where the synopsis names one among its first words), the
// command's own checks, and then a printer the command works on when there
// is no machine yet to hold one.
void CheckWordsFirst(const Command& c, const Arguments& args)
{
    // The synopsis serves as data here, not only as help text: its words are split at white space
    // and matched by position with the arguments. Rewording a row's synopsis can therefore change
    // which checks its command gets.
    std::istringstream synopsis(c.words);
    std::string word;
    // Stays false for a command that names no printer, and for one that names it later than its
    // first word. Only a true value leads to the test for a missing machine at the end.
    bool worksOnPrinter = false;
    // Walks the synopsis and the arguments in step. The order of the conditions matters: word[0]
    // is looked at only after a word was read, and a word read by >> has at least one character.
    // The walk ends at the first optional word, since from a bracket on the positions no longer
    // pair up, and at the last argument given. For setting, "NAME [VALUE]" gives NAME, which
    // doesn't match, and then stops at "[VALUE]"; for list the empty synopsis gives no word at
    // all.
    for (std::size_t at = 0; synopsis >> word && word[0] != '[' && at < args.size(); ++at) {
        // Both spellings are in use: sheet and devcaps say PRINTER, the other rows PRINTER_NAME.
        // The whole word has to match, so a new row that spells it differently would get neither
        // the name check nor the test for a missing machine.
        if (word == "PRINTER_NAME" || word == "PRINTER") {
            // Judges the name by itself, with no machine at hand. A refusal leaves this function
            // as an exception, as all its refusals must, since it returns nothing; main's handlers
            // turn it into the message and the exit code.
            host::CheckPrinterName(args[at]);
            // Position tells a printer that must exist from one about to be made. For install,
            // "DRIVER_FOLDER PRINTER_NAME" has the printer at position 1, so its name is checked
            // but its absence is no error. For set or describe it stands at position 0, and the
            // command has nothing to work on without it.
            worksOnPrinter = at == 0;
            // One printer name a command is enough, and stopping here also keeps the walk out of
            // the rest of a synopsis such as that of favorites, where alternatives separated by
            // bars no longer match the arguments by position.
            break;
        }
    }
    // Most rows leave checkWords null and have no checks of their own. Those that set it, such as
    // install, sheet or ddm, are checked here whether or not they use the machine. It comes after
    // the printer's name and before the test for a missing machine, so a command with a bad word
    // is told about that word even where there is no machine yet.
    if (c.checkWords != nullptr) c.checkWords(args);
    // The command's first word names the printer it works on: a machine
    // root not made yet holds no printer, and making it only to say so
    // would leave a machine behind.
    std::error_code ec;
    // The overload with ec reports trouble through it instead of throwing. For a root that simply
    // isn't there it returns false and leaves ec clear, and that is the one case refused here.
    // When the state can't be found out, as with a folder that may not be searched, ec is set, and
    // the command goes on to PrepareMachine rather than being told that the printer is missing. ec
    // must be read after the call, which the order of the && terms ensures. args[0] exists,
    // because worksOnPrinter becomes true only for position 0 below args.size().
    if (worksOnPrinter && c.usesMachine && !std::filesystem::exists(machine::Root(), ec) && !ec)
        host::ThrowNoSuchPrinter(args[0]);
}

// A bad command line, in the one wording every command's shares.
int BadArguments(const Command& c, const std::string& why)
{
    // Used for words refused while the command line is read and for those refused later by the
    // checks or the command itself, so both look alike. The reason comes first and the synopsis
    // after it on one line; unlike an unknown command, a known one doesn't bring up the whole
    // overview. The reason may quote what the user typed, so it goes through BoundedMessage before
    // it is printed.
    std::cerr << "drvhost " << c.name << ": " << host::BoundedMessage(why) << "; usage: drvhost " << host::Synopsis(c)
              << "\n";
    // Returned rather than passed to exit, so that main can hand it back and its local objects are
    // destroyed on the way out.
    return host::kExitUsage;
}

}  // namespace

// Works in two stages, each with its own handlers. The first finds the command and parses its
// words; it can end in a usage message or in help, and no command has run by then. The second
// checks, prepares and runs the command, and turns whatever is thrown into a message that begins
// with "drvhost" and the command's name. Results go to the standard output and messages to the
// standard error throughout, so a caller can redirect one without the other.
int main(int argc, char** argv)
{
    // The commands that run the plug-in's folders in this process (favorites,
    // settings, print tickets) find the rows and hooks its entry installs.
    Kvpf::InstallUiHooks();
    // Placed ahead of the first line main can print, so even the usage text and the help come
    // after it.
    host::testpoints::ArmOutputFaults();
    // Guards the reading of argv[1] below, and gives the overview to someone who typed the
    // program's name alone. That counts as bad arguments: the text goes to the standard error with
    // exit code 2, unlike the same text asked for by --help, which ends with 0.
    if (argc < 2) {
        PrintUsage(std::cerr);
        return host::kExitUsage;
    }
    // Made a std::string so that the comparisons below compare characters; on the raw pointer, ==
    // would compare addresses.
    const std::string first = argv[1];
    // Applies to the first word only. The same option after a command's name asks for that
    // command's help, which ReadCommandLine prepares and the test of line.help below prints.
    if (first == "--help" || first == "-h") {
        PrintUsage(std::cout);
        return host::kExitOk;
    }
    // ReadCommandLine sets this through a reference. It is declared outside the try block because
    // the handler reads it too: still null there means that no command was recognised, anything
    // else that the fault lies in the words of a known one. It points at a row of kCommands, which
    // is constant, so the pointer holds until the program ends.
    const Command* command = nullptr;
    host::CommandLine line;
    try {
        // Parsing alone, driven by the rows and the options they declare; the machine isn't
        // prepared until later. A return without an exception has to leave command set, since the
        // code after the handlers dereferences it without a test.
        line = host::ReadCommandLine(kCommands, argc, argv, command);
    } catch (const host::UsageError& e) {
        // With the command known, its own synopsis says more than the full overview would, so the
        // answer is one line. Without it there is no synopsis to show, and the code below prints
        // the reason, a blank line and the list of commands instead.
        if (command != nullptr) return BadArguments(*command, e.what());
        std::cerr << "drvhost: " << host::BoundedMessage(e.what()) << "\n\n";
        PrintUsage(std::cerr);
        return host::kExitUsage;
    }
    // Everything from here on relies on the command being known. The reference also stays in scope
    // for the handlers at the end, which name the command in their messages.
    const Command& c = *command;
    // An empty text means that no help was asked for. The test stands before the word checks and
    // PrepareMachine, so a command's help can be read without a machine and without a printer that
    // exists. The text is printed as it comes, with no line end added here.
    if (!line.help.empty()) {
        std::cout << line.help;
        return host::kExitOk;
    }
    // Whatever the command's end, the core drivers it registered free
    // their plug-ins before the platform's own clean-up at exit.
    struct DriversTakenBack {
        // Runs when main returns, after a handler has printed its message and before objects of
        // static storage are destroyed. The object is declared outside the try block so that it
        // covers every path below, the normal return and each handler alike; the returns above it
        // need no such step, as no command has run there. It depends on main being left by a
        // return: std::exit inside a command would not destroy it.
        ~DriversTakenBack() { host::coredriver::UnregisterCoreDrivers(); }
    } driversTakenBack;
    try {
        // Inside the try block because its refusals are exceptions. It must stay ahead of
        // PrepareMachine: swapped, a misspelt printer name or a bad word would be reported only
        // after a machine had been made for it.
        CheckWordsFirst(c, line.arguments);
        // Skipped for the two rows with usesMachine false: help needs no machine, and install
        // makes it itself after reading the driver folder. readsPrinters passes on what the
        // command's row says of its needs, so a command such as dialog or text can ask for less
        // than one that loads a printer's description. The standard error is handed over so that
        // anything said during preparation stays out of the command's output.
        if (c.usesMachine) host::PrepareMachine(c.readsPrinters, std::cerr);
        // The command's own return value becomes the exit code, which is how a refusal that isn't
        // an exception, such as a text check-text finds a refused character in, still ends with 1.
        // Handlers write to the stream they are given and not to std::cout by name.
        return c.run(line.arguments, std::cout);
    } catch (const host::UsageError& e) {
        // Handlers are tried from top to bottom, so the specific types have to come before the
        // general ones. Words that only the checks or the command could judge end up here, and get
        // the same wording and exit code 2 as those refused by the parser.
        return BadArguments(c, e.what());
    } catch (const host::HostError& e) {
        // A failure the host itself foresaw: its text is meant for the user, so it is shown after
        // the command's name without the synopsis, because the words were well formed.
        std::cerr << "drvhost " << c.name << ": " << host::BoundedMessage(e.what()) << "\n";
        // The exception carries its exit code, so the place that throws decides between the codes
        // and this handler needs no knowledge of the cases.
        return e.ExitCode();
    } catch (const std::filesystem::filesystem_error& e) {
        // Its own text holds its paths raw ("... [PATH]"): they are quoted
        // as every message quotes a path.
        std::cerr << "drvhost " << c.name << ": " << e.code().message() << ": " << host::ShownPath(e.path1().string())
                  << (e.path2().empty() ? std::string() : " and " + host::ShownPath(e.path2().string())) << "\n";
        // Exit code 1, since the words were good and the file system refused. This handler has to
        // precede the one for std::exception, from which filesystem_error derives; behind it, it
        // would not be reached and the paths would be shown unquoted. The second path is filled by
        // operations on two paths, such as a copy or a rename; for the others it is empty and the
        // "and" is left out.
        return host::kExitFailed;
    } catch (const std::exception& e) {
        // Takes what the standard library and other code throw, a failed allocation for instance.
        // Such a text wasn't written with this program's user in mind, so it is bounded like the
        // rest, and the command's name in front at least tells which command failed.
        std::cerr << "drvhost " << c.name << ": " << host::BoundedMessage(e.what()) << "\n";
        return host::kExitFailed;
    } catch (...) {
        // Catches what doesn't derive from std::exception and so has no text to show. An exception
        // that left main would end the process through std::terminate, and whether the stack is
        // unwound then is up to the implementation; catching it here makes sure that
        // driversTakenBack is destroyed and that the caller gets an ordinary exit code 1.
        std::cerr << "drvhost " << c.name << ": unexpected failure\n";
        return host::kExitFailed;
    }
}
