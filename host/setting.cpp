// setting: shows or changes a setting of the simulated machine.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/commands.h"
#include "host/host_error.h"
#include "machine/machine.h"

namespace host {

const std::vector<MachineSetting>& MachineSettings()
{
    static const std::vector<MachineSetting> kSettings = {
        {"user", false, "current user name"},
        {"computer", false, "computer name"},
        {"acp", true, "ANSI code page"},
        {"country", true, "country code"},
        {"measure", true, "0 metric, 1 US"},
        {"decimal", false, "decimal separator"},
        {"os_version", false, "operating-system version, for example 10.0.19045"},
        {"language", false, "user interface language, for example en-US"},
        {"clock", false, "fixed local time \"YYYY-MM-DD hh:mm:ss\", empty for the real clock"},
        {"utc_offset_minutes", true, "local time minus UTC in minutes"},
        {"oemcp", true, "OEM code page (default: the one that goes with the ANSI code page)"},
        {"thousand", false, "thousands separator (default: the language's own)"},
        {"ie_protected_mode", true, "1 when processes run in the browser's protected mode"},
        {"print_host_image", false, "image name of the spooler's print host process"},
        {"logpixels", true, "screen resolution in dots per inch (LOGPIXELSX and LOGPIXELSY)"},
        {"component_wait_ms", true, "how long the driver waits for a component it probes (milliseconds)"},
        {"max_bitmap_pixels", true, "the most pixels a screen-compatible bitmap may have (CreateCompatibleBitmap)"},
        {"fax_result", false, "the fax helper library's answer to StartDocFax/StartDocFaxEx (empty: 1, confirmed)"},
        {"fax_text", false, "the fax helper library's result text (\\n a line feed; empty: FAXNO=0312345678)"},
        {"fax_help", false, "0 makes the fax helper library refuse SetHelpFax"},
        {"fax_cover", false, "the fax cover sheet: a4 (empty), letter, text, nosender or none"},
        {"fax_message", false, "the fax cover sheet's message (empty: a short sentence)"},
        {"accountprompt_answers", false,
         "the account-prompt component's answers, key=value entries separated by | (empty: "
         "UserID=KvUser|Password=pass1234|AccountID=1001)"},
        {"accountprompt_prompt", false, "refuse makes the account-prompt component's prompt answer 1 (declined)"},
        {"accountprompt_rules", false, "refuse makes the account-prompt component refuse every field's rules"},
        {"accountprompt_delay_ms", true, "milliseconds the account-prompt component takes to answer its prompt"},
        {"glb_ids", false, "the security-marking product's item IDs, comma-separated (empty: 8,262)"},
        {"glb_dialog", false, "the security-marking product's dialog: accept (empty), cancel or fail"},
        {"glb_enabled", false, "0 makes an accepted security-marking dialog turn the marking off"},
        {"glb_conflict", false, "the security-marking product's conflict check: 1 (empty), 0 (conflict) or -1"},
        {"glb_settings", false, "0 makes the security-marking product refuse the settings handed to it"},
        {"glb_outputs", false, "the security-marking product's number of outputs (empty: 1)"},
        {"glb_handle", false, "null makes the security-marking product open no handle"},
    };
    return kSettings;
}

namespace {

bool IsNumber(const std::string& v)
{
    size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
    return i < v.size() && std::all_of(v.begin() + static_cast<std::ptrdiff_t>(i), v.end(),
                                       [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

int RunSetting(const Arguments& args, std::ostream& out)
{
    const std::string& name = args[0];
    const MachineSetting* known = nullptr;
    for (const MachineSetting& s : MachineSettings())
        if (name == s.name) known = &s;
    if (known == nullptr) {
        std::string names;
        for (const MachineSetting& s : MachineSettings()) names += std::string(names.empty() ? "" : ", ") + s.name;
        throw UsageError("unknown machine setting \"" + name + "\" (known: " + names + ")");
    }
    if (args.size() == 1) {
        out << name << "=" << machine::Setting(name) << "\n";
        return kExitOk;
    }
    const std::string& value = args[1];
    // Settings are shown (and were once stored) one "name=value" a line: a
    // line end in a value would read as a second setting.
    if (value.find_first_of("\r\n") != std::string::npos)
        throw UsageError("the value of \"" + name + "\" holds a line end");
    if (known->numeric && !IsNumber(value))
        throw UsageError("the value of \"" + name + "\" must be a decimal number (" + known->meaning + ")");
    if (!machine::SetSetting(name, value))
        throw HostError("cannot store the machine setting \"" + name + "\": " + WinErrorText(GetLastError()));
    out << name << "=" << machine::Setting(name) << "\n";
    return kExitOk;
}

}  // namespace host
