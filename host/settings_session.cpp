#include "host/settings_session.h"

#include <cstring>
#include <filesystem>

#include "devicemodelcontainer.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "printerdriversettings.h"
#include "resources/resourcedllname.h"
#include "privatedevmode.h"

namespace host {
namespace {

// The size the devmode store needs for this description.
DWORD PrivateValuesSize(Kvpf::CPrinterContext& context)
{
    Kvpf::CPrinterDriverSettings probe(context.Description(), context.Printer(), nullptr, context.GetPasswordKey());
    return probe.Store(0).GetRequiredSize();
}

// The storage of the features the private block keeps.
constexpr const char* kDevmodeStorage = "OEMDM_MUST";
// The settings kind read when settings are opened: the printer's data and
// the user's stores; the devmode's own values stay as they are.
constexpr DWORD kOpeningKind = 0;

}  // namespace

SettingsSession::SettingsSession(const std::string& printerName, const std::string& devmodeFile,
                                 std::unique_ptr<Kvpf::CDeviceModelMgr> manager)
    : printer_(OpenPrinterOrThrow(printerName, PRINTER_ALL_ACCESS)),
      devmodeFile_(devmodeFile),
      manager_(manager ? std::move(manager) : std::make_unique<Kvpf::CDeviceModelMgr>())
{
    context_ = Kvpf::CPrinterContext::Bind(printer_.get());
    if (!context_ || context_->Description() == nullptr)
        throw HostError("\"" + printerName + "\" has no device description");
    core_ = OpenPostScriptCore(printer_.get(), printerName);
    coreUI_ = win::ScopedInterface<IPrintCoreUI2>(machine::CreateCoreUI());
    // This program is the PostScript core driver.
    Kvpf::CoreDriverKind = Kvpf::kCorePostScript;
    BindDevmode(devmodeFile);
    CopyCoreSettings(false);

    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    manager_->SetCoreHelperPS(core_.get());
    manager_->SetPublicDevmode(devmode);
    manager_->SetPrinterHandle(printer_.get());
    manager_->SetOemDevmode(Kvpf::GetOemPrivateDevmode(devmode, Kvpf::kCorePostScript));
    manager_->SetDeviceDescription(context_->Description());
    manager_->SetPasswordKey(context_->GetPasswordKey());
    if (manager_->Initialize(1) != S_OK) throw HostError("the settings model of \"" + printerName + "\" does not start");
    if (newDevmode_) {
        // A new private block starts from the description's defaults of
        // the features it keeps.
        const char* const* keywords = nullptr;
        DWORD count = 0;
        manager_->EnumFeatures(&keywords, &count);
        for (std::size_t i = 0; i < manager_->GetPlugInKeywordCount() && i < count; ++i) {
            std::vector<std::string> storage;
            if (manager_->GetFeatureAttributeList(keywords[i], "*OEMDataType:", storage) == S_OK &&
                !storage.empty() && storage.front() == kDevmodeStorage)
                manager_->SetToDefaultOption(keywords[i]);
        }
    }
    if (!otherLayout_.empty()) {
        // A block of an earlier description goes through the plug-in's
        // conversion into the new block.
        source_ += " (" + CarryOverBlock(printer_.get(), otherLayout_, devmode_) + ")";
        manager_->SetOemDevmode(Kvpf::GetOemPrivateDevmode(devmode, Kvpf::kCorePostScript));
    }
    // The printer's and the user's stored settings, as a sheet opens.
    manager_->LoadSettings(printer_.get(), kOpeningKind, false, false);
    manager_->EnsureCstHandler();
    data_.SetDeviceModelMgr(manager_.get());
    data_.SetCstHandler(manager_->GetCstHandler());
    data_.SetCoreUI(coreUI_.get(), machine::CoreUIObject(coreUI_.get()));
    resources_ = std::make_unique<Kvpf::CResourceHandler>(context_->Description()->GetDirectory());
    data_.SetResourceHandler(resources_.get());
}

std::u16string SettingsSession::StringLibraries()
{
    std::u16string names;
    if (!Kvpf::GetResourceDllName(context_->Description(), "String", names)) names.clear();
    return names;
}

SettingsSession::~SettingsSession() = default;

void SettingsSession::BindDevmode(const std::string& devmodeFile)
{
    Kvpf::CDeviceModelContainer models;
    models.SetPublicDevmode(nullptr, false);
    if (!devmodeFile.empty() && std::filesystem::exists(devmodeFile)) {
        devmode_ = ReadDevmodeFile(devmodeFile);
        source_ = "devmode file " + devmodeFile;
    } else {
        devmode_ = NewCoreDevmode(core_.get(), *models.GetModel(Kvpf::kPublicModel));
        newDevmode_ = true;
        source_ = devmodeFile.empty() ? "the defaults" : "new devmode file " + devmodeFile + " at the defaults";
    }
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    const DWORD values = PrivateValuesSize(*context_);
    Kvpf::OemPrivateDevmode* block = Kvpf::GetOemPrivateDevmode(devmode, Kvpf::kCorePostScript);
    const bool inside = block != nullptr && block->size >= Kvpf::kOemDevmodeHeaderSize &&
                        reinterpret_cast<const BYTE*>(block) + block->size <= devmode_.data() + devmode_.size();
    if (inside && HasOtherLayout(printer_.get(), devmode_)) {
        otherLayout_ = devmode_;
    } else if (inside && block->size >= Kvpf::kOemDevmodeHeaderSize + values) {
        return;
    }
    // No private block of this description yet (a new devmode, or one the
    // core driver alone wrote): one is added behind the core's data, with
    // every value at its default.
    devmode_ = WithNewPluginBlock(core_.get(), devmode_, Kvpf::kOemDevmodeHeaderSize + values);
    newDevmode_ = true;
    MarkCurrentLayout(printer_.get(), devmode_);
}

void SettingsSession::CopyCoreSettings(bool intoDevmode)
{
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    const auto size = static_cast<DWORD>(devmode_.size());
    if (intoDevmode)
        CopyCoreOptions(core_.get(), nullptr, 0, devmode, size);
    else
        CopyCoreOptions(core_.get(), devmode, size, nullptr, 0);
}

std::vector<BYTE> SettingsSession::Devmode()
{
    CopyCoreSettings(true);
    return devmode_;
}

void SettingsSession::Keep()
{
    if (devmodeFile_.empty()) return;
    CopyCoreSettings(true);
    WriteDevmodeFile(devmodeFile_, devmode_);
}

}  // namespace host

namespace host {

SettingsArguments ParseSettingsArguments(const std::vector<std::string>& args, const SettingsOptions& accepted,
                                         const char* usage)
{
    const std::string said = std::string("usage: drvhost ") + usage;
    SettingsArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool valued = arg == "--devmode" || arg == "--kind" || arg == "--set";
        if (!valued) {
            if (arg.rfind("--", 0) == 0) throw UsageError("unknown option \"" + arg + "\"; " + said);
            parsed.positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value; " + said);
        const std::string& value = args[++i];
        if (arg == "--devmode" && accepted.devmode && parsed.devmodeFile.empty() && !value.empty()) {
            parsed.devmodeFile = value;
        } else if (arg == "--kind" && accepted.kind && !parsed.kindGiven) {
            if (value.empty() || value.size() > 1 || value[0] < '0' || value[0] > '8')
                throw UsageError("the settings kind is a number from 0 to 8, not \"" + value + "\"");
            parsed.kind = static_cast<DWORD>(value[0] - '0');
            parsed.kindGiven = true;
        } else if (arg == "--set" && accepted.set) {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
                throw UsageError("\"" + value + "\" is no FEATURE=OPTION; " + said);
            parsed.sets.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            throw UsageError(arg + " is not accepted here or given twice; " + said);
        }
    }
    if (parsed.positional.size() < accepted.minPositional || parsed.positional.size() > accepted.maxPositional)
        throw UsageError(said);
    return parsed;
}

void CommitSettings(Kvpf::IDeviceModelMgr& manager, const std::vector<std::pair<std::string, std::string>>& sets)
{
    for (const auto& [feature, option] : sets) {
        std::string current;
        if (manager.GetOptionA(feature, current) != S_OK)
            throw HostError("the printer has no feature \"" + feature + "\"");
        if (manager.SetOptionA(feature, option) != S_OK)
            throw HostError("cannot set " + feature + "=" + option);
    }
}

}  // namespace host
