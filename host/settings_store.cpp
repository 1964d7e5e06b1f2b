#include "host/settings_store.h"

#include "host/commands.h"
#include "host/host_error.h"
#include "host/joined_text.h"
#include "host/secret_values.h"
#include "host/setting_refusals.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "routines/featurestorage.h"

namespace host {

namespace {

// Why a setting of the store does not outlive the command, or does not go
// with a job; empty for a store that keeps it.
std::string StoreReason(const std::string& feature, const Kvpf::FeatureStorage& storage)
{
    if (storage.IsTemporary())
        return feature + " is a temporary setting: it lives only while a dialog that shows it is open";
    if (storage.PerUser() || storage.PerUserDevice())
        return feature + " is a per-user setting, kept in the user's own store (drvhost set), which the job reads "
                         "when it starts; a job's devmode does not carry it";
    if (storage.InPrinterData())
        return feature + " is a printer setting, kept in the printer's data (drvhost set, the printer's "
                         "properties), which the job reads when it starts; a job's devmode does not carry it";
    if (storage.BesideDevmode())
        return feature + " is a document setting kept beside the devmode, in the printer's or the user's settings "
                         "(drvhost set, the printing preferences), which the job reads when it starts; a job's "
                         "devmode does not carry it";
    return {};
}

}  // namespace

void RequireJobSetting(SettingsSession& session, const std::string& feature)
{
    const std::string reason = StoreReason(feature, session.Manager().Context().Storage(feature));
    if (!reason.empty()) throw HostError("--set " + feature + " is refused: " + reason);
}

void RequireKeptWhereRead(SettingsSession& session, const Kvpf::CstEntryList& settings)
{
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    std::string lost;
    for (const Kvpf::CstEntry& item : settings) {
        // The settings are kept where the next command reads them
        // (SaveChangedSettings chooses the kind), all but a temporary one,
        // which that command finds at its default.
        const Kvpf::FeatureStorage storage = manager.Context().Storage(item.feature);
        if (!storage.IsTemporary()) continue;
        std::vector<std::string> defaults;
        if (SUCCEEDED(manager.GetFeatureAttributeList(item.feature, "DefaultOption", defaults)) &&
            !defaults.empty() && defaults.front() == item.option)
            continue;
        lost += (lost.empty() ? "" : "; ") + SettingText(manager, item.feature, item.option) + " (" +
                StoreReason(item.feature, storage) + ")";
    }
    if (!lost.empty()) throw HostError("not kept: " + lost);
}

void ArrangeSettings(SettingsSession& session, const std::string& printer,
                     const std::vector<std::pair<std::string, std::string>>& sets)
{
    for (const auto& set : sets) {
        RequireSettableOption(session, printer, set.first, set.second, OptionOffer::Described);
        CommitSettings(session.Manager(), {set});
    }
}

void CommitSettings(Kvpf::IDeviceModelMgr& manager, const std::vector<std::pair<std::string, std::string>>& sets)
{
    for (const auto& [feature, option] : sets) {
        std::string current;
        if (manager.GetOptionA(feature, current) != S_OK)
            throw HostError("the printer has no feature " + ShownText(feature));
        if (manager.SetOptionA(feature, option) == S_OK) continue;
        // A list feature names the options it has, as set does.
        std::vector<std::string> options;
        if (manager.GetInputTypeA(feature) == Kvpf::kInputPickOne &&
            SUCCEEDED(manager.EnumOptionsToVector(feature, options, 0)) && !options.empty())
            throw HostError(feature + " has no option " + ShownText(option) + " (options: " + Join(options) + ")");
        throw HostError("cannot set " + SettingText(manager, feature, option));
    }
}

void SaveChangedSettings(SettingsSession& session, const Arguments& args, const std::string& feature)
{
    // The settings kind of the user's printing preferences.
    constexpr DWORD kPrintingPreferencesKind = 2;
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    // Without --kind: a printer property, or a feature the description keeps
    // in the printer's data, goes to the printer's settings, any other
    // feature to the document's (a devmode has no room for the former).
    const Kvpf::FeatureStorage storage = manager.Context().Storage(feature);
    const bool printerData = storage.InPrinterData();
    // A per-user document setting (the e-mail address, the secure print's
    // user id) goes to the user's own store, as the printing preferences'
    // OK keeps it: that store is what every later command and job reads
    // first, so a value kept elsewhere would be hidden by the one there.
    const bool perUserDocument = storage.PerUser() && storage.IsDocumentProperty();
    // A document setting kept beside the devmode is read from the user's
    // store once the printing preferences were applied (they mark the
    // devmode), else from the printer's: it goes where the next read looks.
    std::string preference;
    const bool besideMarkedDevmode = storage.BesideDevmode() &&
                                     manager.GetOptionA("PrinterPreference", preference) == S_OK &&
                                     preference == "True";
    const DWORD kind = args.kind                                            ? static_cast<DWORD>(*args.kind)
                       : manager.IsPrinterPropertyA(feature) || printerData ? 0
                       : perUserDocument || besideMarkedDevmode             ? kPrintingPreferencesKind
                                                                            : 1;
    if (FAILED(manager.SaveSettings(session.Printer(), kind)))
        throw HostError("the settings of kind " + std::to_string(kind) + " could not all be saved");
    session.Keep();
}

}  // namespace host
