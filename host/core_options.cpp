// core-options: plays the PostScript core driver over the printer's data
// file and shows, or changes, the core driver's features and the public
// devmode's fields through the device models the plug-ins use. Settings live
// in a devmode file (public part and core private data); without one the
// core's defaults are shown.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "privatedevmode.h"
#include "devicemodelcontainer.h"
#include "devicemodelcore.h"
#include "devicemodelpublic.h"
#include "host/commands.h"
#include "host/coredriver/coredriverui.h"
#include "host/coredriver/corepublicdevmode.h"
#include "host/devmode_file.h"
#include "host/given_devmode.h"
#include "host/host_error.h"
#include "host/joined_text.h"
#include "host/printer_handle.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "routines/publicfields.h"
#include "support/convert.h"
#include "win/scoped.h"

namespace host {
namespace {

struct CoreOptionsArgs {
    std::string printer;
    std::string devmodeFile;
    std::vector<std::pair<std::string, std::string>> changes;
};

CoreOptionsArgs ParseArgs(const Arguments& args)
{
    CoreOptionsArgs parsed;
    parsed.printer = args[0];
    parsed.devmodeFile = args.devmodeFile;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == arg.size())
            throw UsageError(ShownText(arg) + " is no FEATURE=OPTION");
        parsed.changes.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
    }
    if (!parsed.changes.empty() && parsed.devmodeFile.empty())
        throw UsageError("changes are kept in a devmode file: give --devmode FILE");
    return parsed;
}

std::vector<std::string> List(const char* const* items, DWORD count)
{
    return items == nullptr ? std::vector<std::string>{} : std::vector<std::string>(items, items + count);
}

bool IsPublicKeyword(const std::string& keyword)
{
    for (const char* k : Kvpf::CDeviceModel_public::Keywords())
        if (keyword == k) return true;
    return false;
}

// "public:NAME" names the public devmode's field also where the core driver
// has a feature of the same name.
constexpr std::string_view kPublicPrefix = "public:";

// Changes one setting through the model that owns the feature (the core
// driver's first, then the public devmode's); says what happened, or raises
// HostError.
std::string Apply(Kvpf::CDeviceModel& coreModel, Kvpf::CDeviceModel& publicModel, std::vector<BYTE>& buffer,
                  const std::string& name, const std::string& option)
{
    const bool publicNamed = name.rfind(kPublicPrefix, 0) == 0;
    const std::string feature = publicNamed ? name.substr(kPublicPrefix.size()) : name;
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    const auto size = static_cast<DWORD>(buffer.size());
    PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
    const char* const* options = nullptr;
    DWORD count = 0;
    const bool coreFeature = !publicNamed && coreModel.EnumOptions(feature.c_str(), &options, &count) == S_OK;
    if (!coreFeature && IsPublicKeyword(feature)) {
        if (publicModel.EnumOptions(feature.c_str(), &options, &count) == S_OK) {
            const std::vector<std::string> listed = List(options, count);
            if (std::find(listed.begin(), listed.end(), option) == listed.end())
                throw HostError(feature + " has no option " + ShownText(option) + " (options: " + Join(listed) + ")");
        }
        if (FAILED(publicModel.SetOptionInDevmode(devmode, size, &pair, nullptr))) {
            const Kvpf::PublicField* field = Kvpf::FindPublicField(feature);
            if (field != nullptr && field->options.empty() && field->lowest < field->highest)
                throw HostError(ShownText(option) + " is no value of " + feature + " (a whole number from " +
                                std::to_string(field->lowest) + " to " + std::to_string(field->highest) + ")");
            throw HostError("cannot set " + feature + " in the public devmode");
        }
        return "set " + feature + "=" + option + " in the public devmode";
    }
    if (!coreFeature)
        throw HostError("neither the core driver nor the public devmode has a feature " + ShownText(feature));
    DWORD written = 0, result = 0;
    if (FAILED(coreModel.SetOptions(devmode, size, TRUE, &pair, 1, &written, &result)))
        throw HostError(feature + " has no option " + ShownText(option) + " (options: " + Join(List(options, count)) +
                        ")");
    std::string said = "set " + feature + "=" + option + " in the core driver's settings";
    if (result == SETOPTIONS_RESULT_CONFLICT_RESOLVED) said += " (conflicting settings were moved)";
    if (result == SETOPTIONS_RESULT_CONFLICT_REMAINED) said += " (a conflict remains)";
    return said;
}

void PrintCoreFeatures(Kvpf::CDeviceModel& coreModel, const DEVMODEW* devmode, DWORD size, std::ostream& out)
{
    const char* const* features = nullptr;
    DWORD count = 0;
    if (coreModel.EnumFeatures(&features, &count) != S_OK) throw HostError("the core driver lists no features");
    out << "Core driver features:\n";
    for (const std::string& feature : List(features, count)) {
        DWORD type = 0, bytes = 0;
        const BYTE* data = nullptr;
        std::string name;
        if (coreModel.GetFeatureAttribute(feature.c_str(), "DisplayName", &type, &data, &bytes) == S_OK &&
            type == kADT_UNICODE)
            name = Kvpf::WideToUtf8(reinterpret_cast<const WCHAR*>(data));
        const char* current = nullptr;
        coreModel.GetOptionFromDevmode(devmode, size, feature.c_str(), &current);
        const char* const* options = nullptr;
        DWORD optionCount = 0;
        coreModel.EnumOptions(feature.c_str(), &options, &optionCount);
        out << "  " << feature << " \"" << name << "\": " << (current != nullptr ? current : "?") << "  ["
            << Join(List(options, optionCount)) << "]\n";
    }
}

void PrintPublicFields(Kvpf::CDeviceModel& publicModel, const DEVMODEW* devmode, std::ostream& out)
{
    out << "Public devmode fields:\n";
    for (const char* keyword : Kvpf::CDeviceModel_public::Keywords()) {
        const char* value = nullptr;
        const HRESULT hr = publicModel.GetOptionFromDevmode(devmode, 0, keyword, &value);
        out << "  " << keyword << ": " << (FAILED(hr) ? "(unreadable)" : value != nullptr ? value : "(none)");
        const char* const* options = nullptr;
        DWORD count = 0;
        if (publicModel.EnumOptions(keyword, &options, &count) == S_OK) out << "  [" << Join(List(options, count)) << "]";
        out << "\n";
    }
}

}  // namespace

int RunCoreOptions(const Arguments& args, std::ostream& out)
{
    const CoreOptionsArgs parsed = ParseArgs(args);
    const win::ScopedPrinter printer = OpenPrinterOrThrow(parsed.printer, PRINTER_ACCESS_USE);
    win::ScopedInterface<IPrintCoreHelperPS> core = OpenPostScriptCore(printer.get(), parsed.printer);

    Kvpf::CDeviceModelContainer models;
    models.SetCoreHelperPS(core.get());
    models.SetPublicDevmode(nullptr, false);
    Kvpf::CDeviceModel& coreModel = *models.GetModel(Kvpf::kCoreDriverModel);
    Kvpf::CDeviceModel& publicModel = *models.GetModel(Kvpf::kPublicModel);

    std::vector<BYTE> buffer;
    bool changed = false;
    // Whether the settings are the user's default devmode (nothing here
    // writes it: changes go to a devmode file).
    bool userDevmode = false;
    if (parsed.devmodeFile.empty()) {
        // The user's default devmode, where set, the sheet's OK and a loaded
        // favorite keep the core's features as they keep the plug-in's.
        buffer = ReadUserDevmode(printer.get());
        userDevmode = !buffer.empty();
        if (userDevmode) out << "Settings: the user's default devmode\n";
    } else if (HostFileIsThere(parsed.devmodeFile)) {
        buffer = ReadDevmodeFile(parsed.devmodeFile);
        out << "Settings: devmode file " << ShownPath(parsed.devmodeFile) << "\n";
    }
    if (buffer.empty()) {
        // Neither a file nor the user's default: a new devmode at the
        // defaults, which a named file then keeps.
        coredriver::CoreDriverUI ui(printer.get(), parsed.printer, core.get());
        buffer = NewCoreDevmode(ui, publicModel);
        changed = !parsed.devmodeFile.empty();
        if (changed)
            out << "Settings: new devmode file " << ShownPath(parsed.devmodeFile) << " at the defaults\n";
        else
            out << "Settings: the core driver's defaults\n";
    }
    for (const auto& [feature, option] : parsed.changes) {
        auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
        const auto size = static_cast<DWORD>(buffer.size());
        const CoreOptions before = ReadCoreOptions(core.get(), devmode, size);
        out << Apply(coreModel, publicModel, buffer, feature, option) << "\n";
        // The core keeps the public fields and its features in step, in
        // whichever direction the change went.
        CopyCoreOptions(core.get(), devmode, size, nullptr, 0);
        if (ReadCoreOptions(core.get(), nullptr, 0) != before) {
            PublicFieldsFollowCore(printer.get(), core.get(), devmode, &before);
        } else {
            CoreFollowsPublicFields(printer.get(), core.get(), devmode);
            CopyCoreOptions(core.get(), nullptr, 0, devmode, size);
            // The other public fields of a feature the core changed follow
            // it (a paper number brings its form's name and size).
            PublicFieldsFollowCore(printer.get(), core.get(), devmode, &before);
        }
        changed = true;
    }
    if (changed) WriteDevmodeFile(parsed.devmodeFile, buffer);

    // Shown as a job takes the devmode: as the core driver validates it and
    // the plug-in brings what it asks into its settings' ranges, each value
    // not taken as it was said as every road says it. The core's own
    // defaults, with no devmode at all, are shown as the core made them.
    std::vector<BYTE> shown;
    if (!parsed.devmodeFile.empty() || userDevmode)
        shown = SettingsSession(parsed.printer, parsed.devmodeFile).Devmode();
    else
        shown = TakeGivenDevmode(printer.get(), core.get(), buffer).bytes;
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(shown.data());
    PrintCoreFeatures(coreModel, devmode, static_cast<DWORD>(shown.size()), out);
    PrintPublicFields(publicModel, devmode, out);
    return kExitOk;
}

}  // namespace host
