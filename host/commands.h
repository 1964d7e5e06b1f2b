// The commands of drvhost. Each takes the arguments the command line gave it
// (parsed by main against the command's declaration), writes its report to
// `out` and returns the exit code; failures are raised as HostError
// (UsageError for a bad command line, which main reports with the command's
// usage).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_error.h"
#include "win/devmode.h"

namespace host {

// What the command line gave a command: its positional words in order (the
// vector itself) and the values of the options it declares, each option's
// value in the member that option is bound to (host/command_line.h); an
// option a command does not declare keeps its empty value. The command line
// checked each value against its declaration before the command runs: a
// file name is not empty, a number is in its range, a choice is one of its
// words, a --set value is FEATURE=OPTION.
struct Arguments : std::vector<std::string> {
    using std::vector<std::string>::vector;

    // --devmode FILE: the devmode file to read or work on.
    std::string devmodeFile;
    // --kind K: the settings kind to load or save with.
    std::optional<int> kind;
    // --set FEATURE=OPTION, in the order given ("FEATURE=" sets an empty text).
    std::vector<std::pair<std::string, std::string>> sets;
    // --answer: the answers to the message boxes, in turn (message_answers.h reads them).
    std::vector<std::string> answers;
    // --out FILE: where the command writes instead of the standard output.
    std::string outFile;
    // --script FILE: the steps run on a sheet and the dialogs it opens.
    std::string scriptFile;
    // --core: the core driver ("ps" or "unidrv"); empty when not given.
    std::string core;
    // --mode N (jobheader's output mode, devinfo's reading mode).
    std::optional<int> mode;

    // sheet
    std::string pngFolder;        // --png DIR
    bool geometry = false;        // --geometry
    bool readOnly = false;        // --read-only
    // favorites
    std::optional<std::string> comment;  // --comment TEXT
    std::optional<std::string> asName;   // --as NAME
    // text
    std::optional<std::string> fontFace;  // --font FACE
    std::optional<int> fontPoints;    // --size POINTS
    std::optional<int> lineWidth;     // --width PIXELS
    bool bold = false;                // --bold
    // print
    std::string suppliedResources;  // --supplied-res atend|header
    bool printHost = false;         // --print-host
    std::string resetDevmodeFile;   // --reset-devmode FILE
    std::vector<std::string> overlays;  // --overlay PASS=W,N,H
    // jobheader
    bool trailer = false;  // --trailer
    // connection
    std::optional<int> emfDespooling;  // --emf-despooling 0|1
    // ticket
    std::string summaryHex;  // --summary HEX
    // printticket
    bool capabilities = false;  // --capabilities
    // ddm
    bool commit = false;   // --commit
    bool noMutex = false;  // --no-mutex
    // outside-install
    bool remove = false;  // --remove
};

// Refuses, without touching the machine, a printer name the spooler could
// not hold (UsageError) and a driver folder that is not a readable folder
// or holds no manifest that reads (HostError).
void CheckInstallWords(const Arguments& args);
int RunInstall(const Arguments& args, std::ostream& out);
int RunList(const Arguments& args, std::ostream& out);
int RunRemove(const Arguments& args, std::ostream& out);
int RunDescribe(const Arguments& args, std::ostream& out);
// Refuses (UsageError) a setting `setting` does not know or a value it does
// not take, without touching the machine.
void CheckSettingWords(const Arguments& args);
int RunSetting(const Arguments& args, std::ostream& out);
int RunCoreOptions(const Arguments& args, std::ostream& out);
int RunOptions(const Arguments& args, std::ostream& out);
int RunSet(const Arguments& args, std::ostream& out);
int RunPrepare(const Arguments& args, std::ostream& out);
int RunFavorite(const Arguments& args, std::ostream& out);
int RunFavorites(const Arguments& args, std::ostream& out);
int RunCheck(const Arguments& args, std::ostream& out);
int RunMacro(const Arguments& args, std::ostream& out);
int RunValues(const Arguments& args, std::ostream& out);
int RunSetValue(const Arguments& args, std::ostream& out);
int RunText(const Arguments& args, std::ostream& out);
// Refuses (UsageError), without touching the machine, an ID no dialog has.
void CheckDialogWords(const Arguments& args);
int RunDialog(const Arguments& args, std::ostream& out);
int RunChange(const Arguments& args, std::ostream& out);
int RunOutputBin(const Arguments& args, std::ostream& out);
int RunForms(const Arguments& args, std::ostream& out);
int RunZoom(const Arguments& args, std::ostream& out);
int RunProfileCheck(const Arguments& args, std::ostream& out);
int RunVersionInfo(const Arguments& args, std::ostream& out);
int RunCheckText(const Arguments& args, std::ostream& out);
int RunDevmode(const Arguments& args, std::ostream& out);
int RunSheet(const Arguments& args, std::ostream& out);
// Refuse (UsageError), without touching the machine, the words of sheet,
// of jobheader and jobinfo and of ddm that no machine could take.
void CheckSheetWords(const Arguments& args);
void CheckJobWords(const Arguments& args);
void CheckDdmWords(const Arguments& args);
int RunShowDevmode(const Arguments& args, std::ostream& out);
int RunPortal(const Arguments& args, std::ostream& out);
int RunAddJob(const Arguments& args, std::ostream& out);
int RunJobHeader(const Arguments& args, std::ostream& out);
int RunJobInfo(const Arguments& args, std::ostream& out);
int RunPrint(const Arguments& args, std::ostream& out);
int RunConnection(const Arguments& args, std::ostream& out);
int RunTicket(const Arguments& args, std::ostream& out);
int RunLayout(const Arguments& args, std::ostream& out);
int RunPrintTicket(const Arguments& args, std::ostream& out);
int RunDevcaps(const Arguments& args, std::ostream& out);
int RunDevinfo(const Arguments& args, std::ostream& out);
int RunDdm(const Arguments& args, std::ostream& out);
int RunWatermark(const Arguments& args, std::ostream& out);
// Refuses (UsageError), without touching the machine, a component or a
// variant outside-install does not know.
void CheckOutsideInstallWords(const Arguments& args);
int RunOutsideInstall(const Arguments& args, std::ostream& out);

// A machine setting that `setting` shows and changes (see win/machine.h).
struct MachineSetting {
    const char* name;
    const char* meaning;  // the machine says which ones hold numbers (machine::SettingRange)
};

// Every machine setting, in the order help and error messages list them.
const std::vector<MachineSetting>& MachineSettings();

// What a job's header says of its host when the machine's computer name is
// no computer name (another program stored it): a line for the error
// stream, after "drvhost COMMAND: "; empty when the name is one.
std::string UnreadableComputerNameNote();
// The same for a user name another program stored that is no user name.
std::string UnreadableUserNameNote();
// Both notes that hold now, computer first.
std::vector<std::string> UnreadableNameNotes();

// Why the printer's description cannot be loaded, for HostError: the file
// being loaded (unless the loader's text names a file of its folder) and
// the loader's text, whose names from the description (an included file's)
// reach the terminal only as the one quoting writes control bytes.
std::string DescriptionLoadFailure(const std::string& printerName, const std::u16string& errorFile,
                                   const std::string& errorText);

// The decimal number of an argument; UsageError naming `what` unless it is a
// whole number from low to high.
int WholeNumber(const std::string& value, const char* what, int low, int high);

// A display name as a list shows it: its first line, without the variants
// for given controls that may follow it (a line naming the control, then its
// text).
std::string ShownName(const std::string& name);

}  // namespace host
