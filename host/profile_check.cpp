// profile-check: whether a colour-profile file may become the printer's
// monitor or input-image profile, as the colour-profile page checks it before
// it takes the file; and version-info: the version information a library's
// compiled resources hold, as the About dialog reads it.
#include <filesystem>
#include <string>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "pages/iccprofilecheck.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/fileversion.h"

namespace host {
namespace {

// The check reads the 128-byte header and the tag count after it; a file
// shorter than that is refused, so the message names the bytes it needs.
const std::string kShortProfileMeaning = "the file is shorter than " + std::to_string(Kvpf::kIccReadSize) +
                                         " bytes (the 128-byte profile header and its 4-byte tag count)";

struct ProfileResultRow {
    std::int32_t code;
    const char* meaning;
};
const ProfileResultRow kProfileResults[] = {
    {1, "an RGB monitor or scanner profile"},
    {2, "an RGB monitor or scanner profile (other signature)"},
    {-2, "the file cannot be opened"},
    {-3, kShortProfileMeaning.c_str()},
    {-5, "not an ICC profile"},
    {-6, "not an RGB profile of a monitor or a scanner"},
    {-7, "a reference colour space other than XYZ or Lab"},
    {-10, "the path is empty or longer than the printer allows"},
};

std::string StringValue(const BYTE* block, const std::u16string& path)
{
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, path.c_str(), &value, &length) || length == 0) return std::string();
    return Kvpf::WideToUtf8(std::u16string(static_cast<const char16_t*>(value), length - 1));
}

}  // namespace

int RunProfileCheck(const Arguments& args, std::ostream& out)
{
    if (args[1] != "monitor" && args[1] != "input")
        throw UsageError("the profile is for the monitor or the input, not " + ShownText(args[1]));
    SettingsSession session(args[0], std::string());
    RequireRegularMachineFile(args[2], "colour profile");
    const char* feature = args[1] == "monitor" ? "MonitorICCSetting" : "InputImageICCSetting";
    const std::u16string path = machine::FromUtf8(args[2]);
    Kvpf::CCommCheckICCProFile check(feature, path.c_str(), &session.Manager());
    const bool passed = check.Check();
    const char* meaning = "";
    for (const ProfileResultRow& row : kProfileResults)
        if (row.code == check.GetResult()) meaning = row.meaning;
    out << (passed ? "accepted" : "refused") << " (result " << check.GetResult() << "): " << meaning << "\n";
    return passed ? kExitOk : kExitFailed;
}

int RunVersionInfo(const Arguments& args, std::ostream& out)
{
    // A FIFO or a folder is said as what it is before the library is asked
    // for what it holds; a name the loader does not find, as not found.
    RequireRegularMachineFile(args[0], "library");
    const std::u16string path = machine::FromUtf8(args[0]);
    const Kvpf::SpoolerBlock read = Kvpf::ReadFileVersionBlock(path.c_str());
    if (!read) {
        const DWORD error = read.error;
        // The loader answers "not found" also for a file it cannot load.
        if (error == ERROR_FILE_NOT_FOUND && HostFileIsThere(machine::HostPath(path)))
            throw HostError("the file " + ShownPath(args[0]) + " is no library the loader can load");
        if (error == ERROR_FILE_NOT_FOUND) RaiseMachineFileNotFound(args[0], "library");
        throw HostError(ShownPath(args[0]) + " has no version information: " + WinErrorText(error));
    }
    const BYTE* block = read.data.get();
    LPVOID value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block, u"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        out << "product version " << (fixed->dwProductVersionMS >> 16) << "." << (fixed->dwProductVersionMS & 0xFFFF)
            << "." << (fixed->dwProductVersionLS >> 16) << "." << (fixed->dwProductVersionLS & 0xFFFF) << "\n";
    }
    if (!VerQueryValueW(block, u"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
        out << "no translation\n";
        return kExitOk;
    }
    const auto* pair = static_cast<const WORD*>(value);
    char key[32] = {};
    std::snprintf(key, sizeof key, "%04x%04x", pair[0], pair[1]);
    out << "translation " << key << "\n";
    const std::u16string table = u"\\StringFileInfo\\" + machine::FromUtf8(key) + u"\\";
    for (const char* name : {"ProductVersion", "LegalCopyRight"})
        out << name << " " << ShownText(StringValue(block, table + machine::FromUtf8(name)))
            << "\n";
    return kExitOk;
}

}  // namespace host
