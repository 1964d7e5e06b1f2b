// setting: shows or changes a setting of the simulated machine.
#include <iostream>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"

namespace host {

const std::vector<MachineSetting>& MachineSettings()
{
    static const std::vector<MachineSetting> kSettings = {
        {"user", "current user name (the folder name of its profile: no device name as CON or COM1, and none of "
                 "Public, Default, All Users, Default User)"},
        {"computer", "computer name (1 to 15 letters A to Z, digits and hyphens, not digits alone)"},
        {"acp", "ANSI code page"},
        {"country", "country code"},
        {"measure", "0 metric, 1 US"},
        {"decimal", "decimal separator"},
        {"os_version", "operating-system version, for example 10.0.19045"},
        {"language", "user interface language, for example en-US"},
        {"clock", "fixed local time \"YYYY-MM-DD hh:mm:ss\", empty for the real clock"},
        {"utc_offset_minutes", "local time minus UTC in minutes"},
        {"oemcp", "OEM code page (default: the one that goes with the ANSI code page)"},
        {"thousand", "thousands separator (default: the language's own)"},
        {"ie_protected_mode", "1 when processes run in the browser's protected mode"},
        {"print_host_image", "image name of the spooler's print host process"},
        {"logpixels", "screen resolution in dots per inch (LOGPIXELSX and LOGPIXELSY)"},
        {"component_wait_ms", "how long the driver waits for a component it probes (milliseconds)"},
        {"max_bitmap_pixels", "the most pixels a screen-compatible bitmap may have (CreateCompatibleBitmap)"},
        {"fax_result", "the fax helper library's answer to StartDocFax/StartDocFaxEx (empty: 1, confirmed)"},
        {"fax_text", "the fax helper library's result text (\\n a line feed; empty: FAXNO=0312345678)"},
        {"fax_help", "0 makes the fax helper library refuse SetHelpFax"},
        {"fax_cover", "the fax cover sheet: a4 (empty), letter, text, nosender or none"},
        {"fax_message", "the fax cover sheet's message (empty: a short sentence)"},
        {"accountprompt_answers", "the account-prompt component's answers, key=value entries separated by | (empty: "
         "UserID=KvUser|Password=pass1234|AccountID=1001)"},
        {"accountprompt_prompt", "refuse makes the account-prompt component's prompt answer 1 (declined)"},
        {"accountprompt_rules", "refuse makes the account-prompt component refuse every field's rules"},
        {"accountprompt_delay_ms", "milliseconds the account-prompt component takes to answer its prompt"},
        {"glb_ids", "the security-marking product's item IDs, comma-separated (empty: 8,262)"},
        {"glb_dialog", "the security-marking product's dialog: accept (empty), cancel or fail"},
        {"glb_enabled", "0 makes an accepted security-marking dialog turn the marking off"},
        {"glb_conflict", "the security-marking product's conflict check: 1 (empty), 0 (conflict) or -1"},
        {"glb_settings", "0 makes the security-marking product refuse the settings handed to it"},
        {"glb_outputs", "the security-marking product's number of outputs (empty: 1)"},
        {"glb_handle", "null makes the security-marking product open no handle"},
    };
    return kSettings;
}

void CheckSettingWords(const Arguments& args)
{
    const std::string& name = args[0];
    const MachineSetting* known = nullptr;
    for (const MachineSetting& s : MachineSettings())
        if (name == s.name) known = &s;
    if (known == nullptr) {
        std::string names;
        for (const MachineSetting& s : MachineSettings()) names += std::string(names.empty() ? "" : ", ") + s.name;
        throw UsageError("unknown machine setting " + ShownText(name) + " (known: " + names + ")");
    }
    if (args.size() == 1) return;
    const std::string& value = args[1];
    // Settings are shown (and were once stored) one "name=value" a line: a
    // line end in a value would read as a second setting.
    if (value.find_first_of("\r\n") != std::string::npos)
        throw UsageError("the value of " + ShownText(name) + " holds a line end");
    // The machine refuses a value the setting does not take, saying why.
    if (const std::string refusal = machine::SettingRefusal(name, value); !refusal.empty()) throw UsageError(refusal);
}

namespace {

// The value of the setting the machine goes by: the stored one, but where
// another program stored one the setting does not take, what stands in for
// it (the real clock, a number's default), said on the standard error.
std::string SettingInForce(const std::string& name, std::ostream& err)
{
    const std::string stored = machine::Setting(name);
    const std::string refusal = machine::SettingRefusal(name, stored);
    if (refusal.empty()) return stored;
    if (name == "clock") {
        err << "drvhost setting: the stored " << refusal << ": the real clock runs\n";
        return {};
    }
    if (name == "computer" || name == "user") {
        err << "drvhost setting: " << (name == "user" ? UnreadableUserNameNote() : UnreadableComputerNameNote())
            << "\n";
        return {};
    }
    // The machine says itself what it reads instead.
    long long lowest = 0;
    long long highest = 0;
    if (machine::SettingRange(name, lowest, highest)) return std::to_string(machine::NumberSettingOf(name, stored));
    err << "drvhost setting: the stored " << refusal << "\n";
    return stored;
}

// One "name=value" line: an empty value as nothing, any other as a listing
// shows a value (quoted where it holds what would act on the terminal).
std::string SettingLine(const std::string& name, const std::string& value)
{
    return name + "=" + (value.empty() ? std::string() : ListedValue(value)) + "\n";
}

// What the commands say of a name another program stored that the setting
// does not take: the refusal, the call of the system that then fails and
// what a job's header carries instead. Empty when the name is one.
std::string UnreadableNameNote(const char* setting, const char* call, const char* inHeader)
{
    const std::string refusal = machine::SettingRefusal(setting, machine::Setting(setting));
    if (refusal.empty()) return {};
    return "the machine's stored " + refusal + ": the system gives no " + setting + " name (" + call + " fails), and " +
           inHeader;
}

}  // namespace

std::string UnreadableComputerNameNote()
{
    return UnreadableNameNote("computer", "GetComputerNameW", "a job's header names its host UnknownHost");
}

std::string UnreadableUserNameNote()
{
    return UnreadableNameNote("user", "GetUserNameW",
                              "a job's owner is UnknownUser, whom its header does not name (no @JOAU of the login)");
}

std::vector<std::string> UnreadableNameNotes()
{
    std::vector<std::string> notes;
    for (std::string note : {UnreadableComputerNameNote(), UnreadableUserNameNote()})
        if (!note.empty()) notes.push_back(std::move(note));
    return notes;
}

int RunSetting(const Arguments& args, std::ostream& out)
{
    const std::string& name = args[0];
    if (args.size() == 1) {
        out << SettingLine(name, SettingInForce(name, std::cerr));
        return kExitOk;
    }
    if (!machine::SetSetting(name, args[1])) {
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_PARAMETER)
            throw UsageError(machine::ErrorDetail(error));
        throw HostError("cannot store the machine setting " + ShownText(name) + ": " + WinErrorText(error));
    }
    out << SettingLine(name, machine::Setting(name));
    return kExitOk;
}

}  // namespace host
