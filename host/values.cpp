// values and set-value: the plug-in's own features as the settings stores
// keep them, read and changed through the plug-in model the way the plug-ins
// do. drvhost plays the PostScript core driver: a devmode FILE holds the
// public part, the core's private data and the plug-in's private block; a
// missing file is made with every devmode feature at its default.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devicemodelcontainer.h"
#include "devicemodelplugin.h"
#include "devmodehandler.h"
#include "host/commands.h"
#include "host/coredriver/coredriverui.h"
#include "host/coredriver/corepublicdevmode.h"
#include "host/delayed_print.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/rule_reports.h"
#include "host/secret_values.h"
#include "host/setting_refusals.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "printerdriversettings.h"
#include "privatedevmode.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "support/timeofday.h"

namespace host {
namespace {

// The settings kind values and set-value load and save with: 0 unless
// --kind gives another.
DWORD SettingsKind(const Arguments& args) { return static_cast<DWORD>(args.kind.value_or(0)); }

const char* StoreName(DWORD store)
{
    static const char* const kNames[Kvpf::kStoreCount] = {
        "devmode",         "printer data",        "user info, document",
        "user info, printer", "user info, pop-up", "NonDev",
        "temporary",       "per-user device options", "per-user device communication"};
    return store < Kvpf::kStoreCount ? kNames[store] : "?";
}

std::string StorageKindText(DWORD store)
{
    const Kvpf::StorageKind& row = Kvpf::kStorageKinds[store];
    std::string text = row.type;
    if (row.subtype != nullptr) text += std::string(" ") + row.subtype;
    if (row.subtype2 != nullptr) text += std::string(" ") + row.subtype2;
    return text;
}

std::string TypeText(const Kvpf::CFeatureOnDevmode& entry)
{
    static const char* const kTypes[] = {"CHAR", "SHORT", "LONG", "FLOAT", "DOUBLE", "BOOL",
                                         "BIT",  "BYTE",  "WORD", "DWORD", "STR"};
    const BYTE code = entry.GetDataType();
    std::string text = code < std::size(kTypes) ? kTypes[code] : "type ";
    if (code >= std::size(kTypes)) text += std::to_string(code);
    if (entry.GetCount() != 1) {
        text += '(';
        text += std::to_string(entry.GetCount());
        text += ')';
    }
    if (entry.IsPickOne()) text += " PickOne";
    return text;
}

const char* StateText(std::int32_t state)
{
    switch (state) {
    case Kvpf::kStateDefault: return "default";
    case Kvpf::kStateLoaded: return "loaded";
    case Kvpf::kStateChanged: return "changed";
    default: return "not loaded";
    }
}

// Where a store's values go when the settings are saved with a source code.
std::string SaveTargetText(DWORD store, DWORD code)
{
    if (store == 0) return "the devmode";
    switch (code) {
    case Kvpf::kSourcePrinterData: return "the printer data";
    case Kvpf::kSourceUser: return "the user's key of the printer";
    case Kvpf::kSourceNamedSetting: return "the named setting (\"SettingName\")";
    case Kvpf::kSourceDocProp: return "the document-property file (\"DocPropFileName\")";
    case Kvpf::kSourcePackage: return "the user's package data";
    default: return "nowhere (this kind does not save the store)";
    }
}

// Long values (byte strings) are cut for the listing.
std::string Shown(const std::string& value) { return ShownText(value, 64); }

// One printer bound as the plug-ins see it: the core driver played here, the
// public model, the devmode and the plug-in model over its private block.
class PlugInSession {
public:
    PlugInSession(const std::string& printerName, const std::string& devmodeFile, std::ostream& out)
        : devmodeFile_(devmodeFile)
    {
        // Full access when this user has it: the stores keep their layout in
        // the printer data and kind 0 saves there.
        printer_ = OpenPrinterOrThrow(printerName, PRINTER_ACCESS_USE | MAXIMUM_ALLOWED);
        context_ = Kvpf::CPrinterContext::Bind(printer_.get());
        if (context_->Description() == nullptr)
            throw HostError(DescriptionLoadFailure(printerName, context_->LoadInfo().errorFile,
                                                   context_->LoadInfo().errorText));
        core_ = OpenPostScriptCore(printer_.get(), printerName);

        models_.SetCoreHelperPS(core_.get());
        models_.SetPublicDevmode(nullptr, false);

        // The model's store layout decides the size of the private block,
        // which the model takes once the devmode holds it.
        // This program is the PostScript core driver.
        context_->SetCore(Kvpf::CoreKind::PostScript);
        if (models_.CreatePlugInModel(*context_, nullptr, printer_.get(), context_->GetPasswordKey()) != S_OK)
            throw HostError("the plug-in model cannot be made for " + ShownText(printerName));
        model_ = static_cast<Kvpf::CDeviceModel_PlugIn*>(models_.GetModel(Kvpf::kPlugInModel));
        const DWORD required = Settings().Store(0).GetRequiredSize();
        if (devmodeFile.empty()) buffer_ = ReadUserDevmode(printer_.get());
        if (devmodeFile.empty() && !buffer_.empty()) {
            out << "Devmode: the user's default devmode\n";
        } else if (devmodeFile.empty()) {
            buffer_ = NewDevmode(printerName);
            out << "Devmode: new, at the defaults (a change is kept as the user's default devmode)\n";
            created_ = true;
        } else if (HostFileIsThere(devmodeFile)) {
            buffer_ = ReadDevmodeFile(devmodeFile);
            out << "Devmode: file " << ShownPath(devmodeFile) << "\n";
        } else {
            buffer_ = NewDevmode(printerName);
            out << "Devmode: new file " << ShownPath(devmodeFile) << " at the defaults\n";
            created_ = true;
            dirty_ = true;
        }
        std::vector<BYTE> otherLayout;
        if (Block() != nullptr && HasOtherLayout(printer_.get(), buffer_)) {
            otherLayout = buffer_;
            AppendBlock(required);
            dirty_ = true;
        } else if (Block() == nullptr) {
            if (!created_) out << "Devmode: the file has no plug-in block; one is added at the defaults\n";
            AppendBlock(required);
            dirty_ = !devmodeFile.empty();
        } else if (Block()->size < Kvpf::kOemDevmodeHeaderSize + required || !BlockFits(required)) {
            throw HostError("the plug-in block of the devmode file " + ShownPath(devmodeFile) + " does not hold the " +
                            std::to_string(Kvpf::kOemDevmodeHeaderSize + required) +
                            " bytes this description needs (it states " + std::to_string(Block()->size) + ")");
        }
        models_.SetOemDevmode(Block());
        if (added_) WriteDevmodeDefaults();
        if (!otherLayout.empty()) out << "Devmode: " << CarryOverBlock(printer_.get(), otherLayout, buffer_) << "\n";
    }

    Kvpf::CDeviceModel_PlugIn& Model() { return *model_; }
    Kvpf::CPrinterDriverSettings& Settings() { return model_->Settings(); }
    HANDLE Printer() const { return printer_.get(); }

    // Writes the devmode file when it was made or changed; without a file a
    // changed devmode becomes the user's default devmode of the printer.
    void Keep(bool changed, std::ostream& out)
    {
        if (devmodeFile_.empty()) {
            if (!changed) return;
            WriteUserDevmode(printer_.get(), buffer_);
            out << "Devmode: kept as the user's default devmode\n";
            return;
        }
        if (!(dirty_ || changed)) return;
        WriteDevmodeFile(devmodeFile_, buffer_);
        out << "Devmode: written to " << ShownPath(devmodeFile_) << "\n";
    }

private:
    // The user's first devmode, as the core driver makes it with the
    // plug-in.
    std::vector<BYTE> NewDevmode(const std::string& printerName)
    {
        coredriver::CoreDriverUI ui(printer_.get(), printerName, core_.get());
        return NewCoreDevmode(ui, *models_.GetModel(Kvpf::kPublicModel));
    }

    Kvpf::OemPrivateDevmode* Block()
    {
        return Kvpf::GetOemPrivateDevmode(reinterpret_cast<DEVMODEW*>(buffer_.data()), Kvpf::kCorePostScript);
    }

    // The whole store lies inside the sizes the devmode states.
    bool BlockFits(DWORD required)
    {
        const auto* devmode = reinterpret_cast<const DEVMODEW*>(buffer_.data());
        const std::size_t start = reinterpret_cast<const BYTE*>(Block()) - buffer_.data();
        return start + Kvpf::kOemDevmodeHeaderSize + required <=
               std::size_t{devmode->dmSize} + devmode->dmDriverExtra;
    }

    // The plug-in block goes right behind the core's private data, whose size
    // the core keeps in its data; that is where the plug-ins look for it.
    void AppendBlock(DWORD required)
    {
        buffer_ = WithNewPluginBlock(core_.get(), buffer_, Kvpf::kOemDevmodeHeaderSize + required);
        MarkCurrentLayout(printer_.get(), buffer_);
        added_ = true;
    }

    // Every devmode feature at its description default; the entries keep
    // their state, as a devmode at its defaults holds nothing loaded.
    void WriteDevmodeDefaults()
    {
        Kvpf::CPreservation& store = Settings().Store(0);
        BYTE* area = store.AttachedBuffer();
        for (const auto& [keyword, entry] : store.Entries()) {
            const std::string text = entry->GetText();
            entry->SetValueText(area, text.c_str());
        }
    }

    std::string devmodeFile_;
    win::ScopedPrinter printer_;
    std::unique_ptr<Kvpf::CPrinterContext> context_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    Kvpf::CDeviceModelContainer models_;
    Kvpf::CDeviceModel_PlugIn* model_ = nullptr;
    std::vector<BYTE> buffer_;
    bool created_ = false;
    bool added_ = false;
    bool dirty_ = false;
};

void PrintStores(Kvpf::CPrinterDriverSettings& settings, std::ostream& out)
{
    for (DWORD index = 0; index < Kvpf::kStoreCount; ++index) {
        Kvpf::CPreservation& store = settings.Store(index);
        std::vector<std::pair<std::string, Kvpf::CFeatureOnDevmode*>> entries;
        for (const auto& [keyword, entry] : store.Entries()) entries.emplace_back(keyword, entry.get());
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.second->GetOffset() < b.second->GetOffset(); });
        out << "Store " << index << ", " << StoreName(index) << " (" << StorageKindText(index) << "): "
            << entries.size() << (entries.size() == 1 ? " feature\n" : " features\n");
        for (const auto& [keyword, entry] : entries) {
            const char* text = nullptr;
            const bool read = store.GetValue(nullptr, keyword.c_str(), &text) == S_OK && text != nullptr;
            const std::string value = !read                ? "(unreadable)"
                                      : entry->IsEncrypted() ? "****"
                                                             : Shown(text) + TimeNote(keyword, text);
            out << "  " << keyword << ": " << TypeText(*entry) << ", offset " << entry->GetOffset() << ", size "
                << entry->GetTotalSize() << ", value " << value << ", " << StateText(entry->GetState()) << "\n";
        }
    }
}

}  // namespace

int RunValues(const Arguments& args, std::ostream& out)
{
    CheckPrinterName(args[0]);
    const DWORD kind = SettingsKind(args);
    PlugInSession session(args[0], args.devmodeFile, out);
    session.Model().LoadSettings(session.Printer(), kind);
    out << "Printer: " << args[0] << ", settings loaded with kind " << kind << "\n";
    PrintStores(session.Settings(), out);
    session.Keep(false, out);
    return kExitOk;
}

int RunSetValue(const Arguments& args, std::ostream& out)
{
    CheckPrinterName(args[0]);
    const DWORD kind = SettingsKind(args);
    const std::string& feature = args[1];
    // A time of day is typed as HH:MM and kept as its number.
    const std::string value = KeptOption(feature, args[2]);
    PlugInSession session(args[0], args.devmodeFile, out);
    Kvpf::CPrinterDriverSettings& settings = session.Settings();

    DWORD store = Kvpf::kStoreCount;
    for (DWORD i = 0; i < Kvpf::kStoreCount && store == Kvpf::kStoreCount; ++i)
        if (settings.Store(i).FindEntry(feature) != nullptr) store = i;
    if (store == Kvpf::kStoreCount)
        throw HostError("the plug-in has no feature " + ShownText(feature) + " in its settings stores");

    // The settings as every other road reads them: what the devmode asks
    // that they do not take as it is is said here, once, before anything is
    // written.
    const Kvpf::CFeatureOnDevmode& entry = *settings.Store(store).FindEntry(feature);
    SettingsSession read(args[0], args.devmodeFile);
    // A text keeps to the length and the characters the description allows,
    // as on every road that sets one: here no edit box stands between the
    // value and the store, which would cut a longer one short in silence.
    const BYTE type = entry.GetDataType();
    if (!entry.IsPickOne() && entry.GetCount() > 0 && (type == Kvpf::kTypeChar || type == Kvpf::kTypeStr))
        if (const std::string why = TextValueRefusal(read.Manager(), feature, value); !why.empty())
            throw HostError(why);
    // A job type and its copies go together here as on every road.
    if (const std::optional<Refusal> refusal = CopiesRuleRefusal(read, feature, value))
        throw HostError(RefusalText(feature, value, *refusal));

    // The store takes any number its bytes hold; the plug-in model is
    // reached here without the settings model, which would hold a number to
    // the feature's range: this writer does.
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    const bool number = entry.GetNumberRange(lowest, highest);
    // A password's text is not repeated.
    const std::string refusal =
        number ? RangeRefusal(feature, value, lowest, highest)
               : GivenText(read.Manager(), feature, value) + " is no value of " +
                     feature + " (" + TypeText(entry) + ")";
    std::int32_t signedNumber = 0;
    std::uint32_t unsignedNumber = 0;
    const bool inRange = Kvpf::ParseWholeNumber(value, signedNumber)
                             ? signedNumber >= lowest && signedNumber <= highest
                             : Kvpf::ParseWholeNumber(value, unsignedNumber) && unsignedNumber >= lowest &&
                                   unsignedNumber <= highest;
    if ((number && !inRange) || !Kvpf::FeatureTakesTimeText(feature, value)) throw HostError(refusal);

    // The settings as the next command reads them hold the value. It is kept
    // here, where no rule stands between it and the store, but what the
    // rules of a job's start change (a tray the finishing overrules, a
    // setting the installed options no longer allow) changes when a job
    // starts or the sheet opens: said now, with why, before the value is
    // written; and a delayed print's start once it is.
    read.Manager().SetOptionA(feature, value);
    const std::string delayed = feature == "JobType" || Kvpf::IsTimeOfDayFeature(feature)
                                    ? DelayedStartNotice(read.Manager(), false)
                                    : std::string();
    WarnIfRulesChange(read, "set-value");

    // The stored values first, so that saving the store keeps the others.
    session.Model().LoadSettings(session.Printer(), kind);
    const PRINT_FEATURE_OPTION pair{feature.c_str(), value.c_str()};
    DWORD status = 0;
    if (FAILED(session.Model().SetOptionPair(&pair, &status))) throw HostError(refusal);
    out << "Set " << feature << " in store " << store << ", " << StoreName(store) << " ("
        << StorageKindText(store) << ")\n";

    const DWORD code = Kvpf::SaveSourcesForKind(kind)[store];
    const bool saved = SUCCEEDED(session.Model().SaveSettings(session.Printer(), kind));
    session.Keep(store == 0, out);
    const std::string target = store == 0 && args.devmodeFile.empty()
                                   ? std::string("the user's default devmode")
                                   : SaveTargetText(store, code);
    if (!saved)
        throw HostError("the value was set but not saved: a store could not write its values with settings kind " +
                        std::to_string(kind) + " (" + feature + " goes to " + target + ")");
    out << "Saved to: " << target << " (settings kind " << kind << ")\n";
    // Choosing Delayed Print, or its time, says when the jobs will start.
    if (!delayed.empty()) out << delayed << "\n";
    return kExitOk;
}

}  // namespace host
