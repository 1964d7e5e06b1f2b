// The commands of drvhost. Each takes the arguments the command line gave it
// (parsed by main against the command's declaration), writes its report to
// `out` and returns the exit code; failures are raised as HostError
// (UsageError for a bad command line, which main reports with the command's
// usage).
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "win/devmode.h"

namespace host {

// What the command line gave a command: its positional words in order (the
// vector itself) and the values of the options it declares.
struct Arguments : std::vector<std::string> {
    using std::vector<std::string>::vector;

    // Every value of the option ("--set"), in the order given; a flag holds
    // one empty value per time it was given; none when it was not given.
    const std::vector<std::string>& Values(const std::string& option) const
    {
        static const std::vector<std::string> kNone;
        const auto found = options.find(option);
        return found == options.end() ? kNone : found->second;
    }
    // The value of an option given once; null when it was not given.
    const std::string* Value(const std::string& option) const
    {
        const std::vector<std::string>& values = Values(option);
        return values.empty() ? nullptr : &values.front();
    }
    bool Has(const std::string& option) const { return !Values(option).empty(); }
    // The value of an option that names a file or folder: empty when the
    // option was not given; UsageError when it was given an empty name.
    std::string Name(const std::string& option) const
    {
        const std::string* value = Value(option);
        if (value != nullptr && value->empty()) throw UsageError(option + " needs a value");
        return value != nullptr ? *value : std::string();
    }

    // The whole number of an option declared with a range (the command
    // line refused any other); `fallback` when the option was not given.
    long Number(const std::string& option, long fallback) const
    {
        const auto found = numbers.find(option);
        return found == numbers.end() ? fallback : found->second;
    }

    std::map<std::string, std::vector<std::string>> options;
    std::map<std::string, long> numbers;
};

int RunInstall(const Arguments& args, std::ostream& out);
int RunList(const Arguments& args, std::ostream& out);
int RunRemove(const Arguments& args, std::ostream& out);
int RunDescribe(const Arguments& args, std::ostream& out);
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
int RunOutsideInstall(const Arguments& args, std::ostream& out);

// A machine setting that `setting` shows and changes (see win/machine.h).
struct MachineSetting {
    const char* name;
    const char* meaning;  // the machine says which ones hold numbers (machine::SettingRange)
};

// Every machine setting, in the order help and error messages list them.
const std::vector<MachineSetting>& MachineSettings();

// The decimal number of an argument; UsageError naming `what` unless it is a
// whole number from low to high.
int WholeNumber(const std::string& value, const char* what, int low, int high);

// A display name as a list shows it: its first line, without the variants
// for given controls that may follow it (a line naming the control, then its
// text).
std::string ShownName(const std::string& name);

}  // namespace host
