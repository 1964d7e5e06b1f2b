// options, set, prepare and favorite: a printer's settings read and changed
// through the data manager and the device-model manager, as the plug-ins'
// pages and print-time code do, kept in a devmode file between runs.
#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "csthandler.h"
#include "cstmessage.h"
#include "controls/menu_paperindevice.h"
#include "pages/traypaper.h"
#include "csthandler_outputbin.h"
#include "devmodehandler.h"
#include "favoriteregistry.h"
#include "favorites/favoritecmd.h"
#include "host/delayed_print.h"
#include "host/favorite_checks.h"
#include "host/joined_text.h"
#include "host/rule_reports.h"
#include "host/setting_refusals.h"
#include "host/settings_store.h"
#include "host/test_points.h"
#include "feature.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/secret_values.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "host/watermark_by_name.h"
#include "machine/printcore.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "support/timeofday.h"

namespace host {
namespace {

const char* InputTypeName(int type)
{
    switch (type) {
    case Kvpf::kInputInteger: return "number";
    case Kvpf::kInputPickOne: return "list";
    case Kvpf::kInputText: return "text";
    case Kvpf::kInputAction: return "action";
    default: return "none";
    }
}

// A display name as `options` shows it after a keyword: ` "NAME"` as a
// person reads it (the first line, no access-key marks, no insert the
// sheet's control fills in), nothing for a feature or option the
// description names nowhere or only by a format.
std::string NamePart(const std::u16string& name)
{
    const std::string plain = PlainName(name);
    return plain.empty() ? std::string() : " \"" + plain + "\"";
}

// What `options` shows for a value: "" for an empty text, "(no value)" for
// a feature that has none to read (a button's, a list of the description's
// own), "(unreadable)" where a value should be and cannot be read; a tray's
// custom paper size with the name the sheet gives that paper; a password's
// text as "****".
std::string ShownValue(Kvpf::CDeviceModelMgr& manager, Kvpf::CDataMgr& data, const std::string& feature, bool readable,
                       const std::string& current)
{
    if (!readable) {
        std::vector<std::string> fallback;
        const bool hasDefault = SUCCEEDED(data.GetFeatureAttributeList(feature, "*DefaultOption:", fallback));
        return hasDefault ? "(unreadable)" : "(no value)";
    }
    if (current.empty()) return "\"\"";
    // A password's text as "****".
    const std::string shown = ShownOption(manager, feature, current);
    if (feature.rfind("PaperSize_Tray", 0) != 0 || current.rfind("*Size:", 0) != 0) return shown;
    // The paper's name as the tray lists show it: the printer's paper of that
    // size without its bracketed size, else the size in the default unit.
    const std::string option = Kvpf::TrayPaperSizeOption(data, current);
    std::u16string name, brackets;
    std::int32_t width = 0, length = 0;
    if (option != current && data.GetOptionDisplayNameW("PaperSize", option, name)) {
        if (data.LoadDescriptionString(Kvpf::kIdsSizeParentheses, brackets)) Kvpf::StripBracketedPart(name, brackets);
    } else if (Kvpf::ParseTraySizeText(current, width, length)) {
        name = Kvpf::CustomSizeText(data, width, length);
    }
    return name.empty() ? shown : shown + " (" + Kvpf::WideToUtf8(name) + ")";
}

// One line of `options` (its end left to the caller): current option,
// display name, input type, the options after the feature's macro, lock,
// and whether the constraints dim it out or hide it.
void PrintFeature(SettingsSession& session, const std::string& feature, std::ostream& out)
{
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    Kvpf::CDataMgr& data = session.Data();
    std::string current;
    const bool readable = data.GetOptionA(feature, current) == S_OK;
    std::u16string name;
    data.GetFeatureDisplayNameW(feature, name);
    std::vector<std::string> options;
    data.EnumOptionsToVector(feature, options, 0);
    // A passcode or password is never listed in the clear, as `values` and
    // the devmode listing mask it.
    out << "  " << feature << NamePart(name) << " (" << InputTypeName(data.GetInputTypeA(feature)) << "): "
        << ShownValue(manager, data, feature, readable, current);
    if (!options.empty()) out << "  [" << Join(options) << "]";
    if (Kvpf::CFeature* found = manager.FindFeature(feature.c_str()); found != nullptr && found->IsLocked())
        out << "  locked";
    if (!manager.IsOptionSelectable(feature)) {
        Kvpf::ICstHandler* handler = manager.GetCstHandler();
        out << (handler != nullptr && handler->GetFeatureConstraint(feature) == Kvpf::kCstActionHide ? "  hidden"
                                                                                                      : "  dimmed");
    }
    // A list whose every choice a rule overrides says so, as the sheet's tip.
    // The session read the constraints once: their answers hold for the run.
    if (manager.GetCstHandler() != nullptr)
        if (const std::u16string why = Kvpf::OverruledChoicesReason(data, feature, name, nullptr); !why.empty())
            out << "  overruled: " << Kvpf::WideToUtf8(why);
}

// What a job takes of each setting whose kept value it does not use: the
// rules of a job's start run over the session's settings (the same rules
// and sentences as `print`). The session is not kept after.
std::map<std::string, std::string> WhatAJobTakes(SettingsSession& session)
{
    const std::map<std::string, JobTake> taken = JobTakes(session, ApplyRules(session, Kvpf::kRulesOfJobStart));
    std::map<std::string, std::string> notes;
    for (const auto& [feature, said] : taken) {
        std::string& note = notes[feature];
        note = "  a job takes ";
        note += ShownOption(feature, said.option);
        note += ": ";
        note += said.sentences;
    }
    return notes;
}

// "  hidden by ...", "  dimmed by ..." or "  refused by ..." and the
// settings that cause it, named as the sheet names them, for an option the
// constraints do not offer now; empty for one they offer.
std::string RefusedOptionNote(SettingsSession& session, const std::string& feature, const std::string& option)
{
    Kvpf::ICstHandler* handler = session.Manager().GetCstHandler();
    if (handler == nullptr) return {};
    Kvpf::CWhyCstInfo why;
    handler->CheckSelection(feature, option, why, true);
    const std::int32_t code = why.GetAction();
    const char* state = code == Kvpf::kCstActionHide      ? "hidden"
                        : code == Kvpf::kCstActionDimOut  ? "dimmed"
                        : code == Kvpf::kCstActionNotAllowed ? "refused"
                                                             : nullptr;
    if (state == nullptr) return {};
    const std::string causes = Kvpf::WideToUtf8(Kvpf::NameSettings(session.Data(), why.GetCauses(), nullptr));
    return std::string("  ") + state + (causes.empty() ? "" : " by " + causes);
}

}  // namespace

int RunOptions(const Arguments& args, std::ostream& out)
{
    SettingsSession session(args[0], args.devmodeFile);
    std::vector<std::string> features;
    session.Data().EnumFeaturesToVector(features);
    if (args.size() == 2) {
        const std::string& wanted = args[1];
        if (std::find(features.begin(), features.end(), wanted) == features.end())
            throw HostError(ShownText(args[0]) + " has no feature " + ShownText(wanted));
        features.assign(1, wanted);
    }
    // The kept settings are listed first, as they are; a job's start may
    // then change the settings.
    std::vector<std::string> lines;
    for (const std::string& feature : features) {
        std::ostringstream line;
        PrintFeature(session, feature, line);
        lines.push_back(line.str());
    }
    // One feature asked for: each option with its display name, and those
    // the constraints do not offer now with why (as `check` answers them).
    std::ostringstream offered;
    if (args.size() == 2) {
        std::vector<std::string> options;
        session.Data().EnumOptionsToVector(features.front(), options, 0);
        for (const std::string& option : options) {
            std::u16string name;
            session.Manager().GetOptionDisplayNameW(features.front(), option, name);
            offered << "    " << option << NamePart(name) << RefusedOptionNote(session, features.front(), option) << "\n";
        }
    }
    // Where a job does not take the kept value, the line says what it takes
    // and why, as `print` says it.
    const std::map<std::string, std::string> jobTakes = WhatAJobTakes(session);
    out << "Settings: " << session.Source() << "\n";
    for (std::size_t i = 0; i < features.size(); ++i) {
        const auto note = jobTakes.find(features[i]);
        out << lines[i] << (note != jobTakes.end() ? note->second : std::string()) << "\n";
    }
    out << offered.str();
    return kExitOk;
}

namespace {

// The pseudo-feature that goes to the core driver's user interface.
int SetCoreMemory(SettingsSession& session, const std::string& value, std::ostream& out)
{
    const HRESULT hr = session.Data().SetOptionA("UsedPSMemory", value);
    if (hr == E_INVALIDARG) throw HostError("the PostScript memory is at most 52 characters: " + ShownText(value));
    if (hr != S_OK) throw HostError("the core driver's user interface refused UsedPSMemory=" + ShownText(value));
    for (const machine::CoreUICall& call : machine::CoreUICalls(session.CoreUI())) {
        std::vector<std::string> texts;
        std::string text;
        for (BYTE byte : call.buffer) {
            if (byte != 0) {
                text += static_cast<char>(byte);
            } else if (!text.empty()) {
                texts.push_back(ListedText(text));
                text.clear();
            }
        }
        out << "core driver's user interface: SetOptions flags " << call.flags << ", list " << Join(texts, ", ")
            << " (" << call.buffer.size() << " bytes)\n";
    }
    return kExitOk;
}

}  // namespace

int RunSet(const Arguments& args, std::ostream& out)
{
    const std::string& feature = args[1];
    const std::string& option = args[2];
    SettingsSession session(args[0], args.devmodeFile);
    if (feature == "UsedPSMemory") return SetCoreMemory(session, option, out);

    Kvpf::CDeviceModelMgr& manager = session.Manager();
    // What the command makes of the settings is decided first, then said,
    // then written.
    std::ostringstream report;
    // The settings are set as on a sheet: the one it opens on (a setting
    // the printer's options no longer allow, since an installed option was
    // removed, becomes what the printer can do), and the one it keeps after
    // the change; each rule's change is said with why.
    Kvpf::CstEntryList applied;
    const auto followRules = [&] {
        for (const Kvpf::RuleChange& change : ApplyRules(session, Kvpf::kRulesOfOpening)) {
            std::erase_if(applied, [&](const Kvpf::CstEntry& earlier) { return earlier.feature == change.feature; });
            applied.push_back({change.feature, change.after, 0});
            report << "set " << change.feature << "=" << ShownOption(manager, change.feature, change.after) << "\n"
                   << SaidChange(session, change) << "\n";
        }
    };
    followRules();
    Kvpf::RuleChanges changed;
    for (const Kvpf::CstEntry& item : SetUnderConstraints(session, args[0], feature, option, &changed)) {
        std::erase_if(applied, [&](const Kvpf::CstEntry& earlier) { return earlier.feature == item.feature; });
        applied.push_back(item);
        report << "set " << item.feature << "=" << ShownOption(manager, item.feature, item.option) << "\n";
    }
    if (feature == "wmName") SelectWatermarkByName(session, option);
    // What the change made of the other settings is told as the sheet tells
    // it after a choice: why.
    for (const Kvpf::RuleChange& change : changed)
        report << SaidChange(session, change, {.afterChoice = true, .trayChosen = feature == "OutputBin"}) << "\n";
    followRules();
    // A paper size lands in the public devmode's paper fields, which follow
    // the core's page size.
    if (feature == "PaperSize") {
        session.Devmode();
        std::string text = "devmode paper:";
        for (const char* field : {"dmPaperSize", "PaperWidth", "PaperLength", "dmFormName", "DMFields"}) {
            std::string value;
            manager.GetOptionA(field, value);
            text += std::string(" ") + field + "=" + ListedValue(value);
        }
        std::string formName, formType;
        manager.GetOptionA("SelectedFormName", formName);
        manager.GetOptionA("SelectedFormType", formType);
        report << text << "; selected form " << ListedText(formName) << " (" << formType << ")\n";
    }
    // A given kind is read back by no command as a whole; the others are
    // what the next command starts from: a setting it would not find there
    // is refused before anything is written.
    if (!args.kind) RequireKeptWhereRead(session, applied);
    // Choosing Delayed Print, or its time, says when the jobs will start.
    if (std::any_of(applied.begin(), applied.end(), [](const Kvpf::CstEntry& item) {
            return item.feature == "JobType" || Kvpf::IsTimeOfDayFeature(item.feature);
        }))
        if (const std::string notice = DelayedStartNotice(manager, false); !notice.empty()) report << notice << "\n";
    out << report.str() << std::flush;
    SaveChangedSettings(session, args, feature);
    // What a job takes of a dimmed value, by the job's start over the
    // settings kept (the session is not kept again).
    WarnIfDimmed(session, args[0], feature, "set", ApplyRules(session, Kvpf::kRulesOfJobStart), false);
    return kExitOk;
}

namespace {

// A manager that keeps what the job's start decided, for the report.
class ReportingManager : public Kvpf::CDeviceModelMgr {
public:
    bool BeginJob(Kvpf::CFinalSolutionsInfo& solutions) override
    {
        GetOptionA("OutputBin", binBefore);
        const bool begun = CDeviceModelMgr::BeginJob(solutions);
        GetOptionA("OutputBin", binAfter);
        return begun;
    }
    bool ApplySettingsList(const Kvpf::CFinalSolutionsInfo& solutions) override
    {
        startSolutions = solutions.GetItems();
        return CDeviceModelMgr::ApplySettingsList(solutions);
    }

    std::string binBefore;
    std::string binAfter;
    Kvpf::CstEntryList startSolutions;
};

}  // namespace

int RunPrepare(const Arguments& args, std::ostream& out)
{
    auto owned = std::make_unique<ReportingManager>();
    ReportingManager* manager = owned.get();
    SettingsSession session(args[0], args.devmodeFile, std::move(owned));
    const bool prepared = manager->PrepareForPrinting();
    out << "Settings: " << session.Source() << "\n";
    out << "output-bin correction: "
        << (manager->binBefore == manager->binAfter ? "none (OutputBin=" + manager->binAfter + ")"
                                                    : "OutputBin " + manager->binBefore + " -> " + manager->binAfter)
        << "\n";
    // What the rules of the sheet's opening changed, and why.
    for (const Kvpf::RuleChange& change : manager->GetJobStartChanges())
        out << "job-start rule: " << change.feature << " " << change.before << " -> " << change.after << ": "
            << SaidChange(session, change) << "\n";
    if (!prepared) throw HostError("the job cannot start: the output-bin check or the constraints refuse it");
    out << "Printing=START solutions:";
    if (manager->startSolutions.empty()) out << " none";
    for (const Kvpf::CstEntry& item : manager->startSolutions) out << " " << item.feature << "=" << item.option;
    out << "\n";
    // A job's start changes the job's devmode, never the user's default;
    // what it changed was said first.
    out.flush();
    if (!args.devmodeFile.empty()) session.Keep();
    return kExitOk;
}

int RunFavorite(const Arguments& args, std::ostream& out)
{
    const std::string& action = args[1];
    const std::string& name = args[2];
    if (action != "save" && action != "load") throw UsageError("the action is save or load, not " + ShownText(action));
    if (name.empty()) throw UsageError("a favorite needs a name");
    RequireUtf8Name(name, "a favorite name");
    SettingsSession session(args[0], args.devmodeFile);
    Kvpf::CUICmd_Favorite store(&session.Data());
    const std::u16string wide = Kvpf::Utf8ToWide(name);
    if (action == "save") {
        // The favorite every road saves: a replaced one keeps its place and
        // comment.
        const Kvpf::FavoriteWriteResult result =
            store.WriteFavorite({wide, u"", true, store.CurrentValues()}, true, nullptr,
                                [](const std::string& feature) { testpoints::FavoriteValueWritten(feature); });
        RequireFavoriteWritten(store, result, wide, "saved");
        out << (result == Kvpf::FavoriteWriteResult::Replaced ? "replaced" : "saved") << " the favorite "
            << ShownText(name) << "\n";
        return kExitOk;
    }
    bool refused = false;
    if (!store.ApplyFavorite(wide, refused))
        throw HostError(ShownText(args[0]) + " has no favorite " + ShownText(name) + "; nothing was loaded");
    // The settings then meet the rules of a sheet opening over them, and the
    // output tray follows the finishing settings; a tray the favorite keeps
    // is told as chosen where it was taken (one refused is said as refused,
    // and the tray the rules move is then not the favorite's).
    std::u16string favoriteTray;
    const bool keepsTray = Kvpf::CFavoriteFromReg(wide, &session.Data()).GetValue("OutputBin", favoriteTray);
    const Kvpf::RuleChanges changes = ApplyRules(session, Kvpf::kRulesOfOpening);
    std::string corrected;
    std::string moved;
    for (const Kvpf::RuleChange& change : changes) {
        const std::string setting = change.feature + "=" + change.after;
        if (change.rule == Kvpf::kRuleOutputBin)
            moved += "; the output-bin rules changed " + setting;
        else
            corrected += (corrected.empty() ? "" : ", ") + setting;
    }
    // What the load makes of the settings is said before they are kept.
    out << "loaded the favorite " << ShownText(name)
        << (args.devmodeFile.empty() ? "" : " into " + ShownPath(args.devmodeFile));
    if (!store.MissingForm().empty())
        out << "; its form " << ShownText(Kvpf::WideToUtf8(store.MissingForm()))
            << " no longer exists: the paper was kept";
    if (refused) {
        std::string values;
        for (const std::string& value : store.RefusedValues()) {
            // Sample Print's copies are said as `set` says them.
            const std::size_t equals = value.find('=');
            // The value as read from the store, its control bytes written out.
            values += (values.empty() ? "" : ", ") + ControlBytesShown(value);
            if (const std::optional<Refusal> refusal =
                    CopiesRuleRefusal(session, value.substr(0, equals), value.substr(equals + 1)))
                values += " (" + RefusalText(value.substr(0, equals), value.substr(equals + 1), *refusal) + ")";
        }
        out << "; not applied, as the settings lock or refuse them: " << values;
    }
    // What the favorite asked that the other settings do not allow, the
    // constraints set as the sheet's message would list it.
    if (!corrected.empty()) out << "; the constraints changed " << corrected;
    out << moved << "\n";
    // Why, as the sheet tells what followed the favorite's choice.
    for (const Kvpf::RuleChange& change : changes) {
        const bool trayChosen = keepsTray && change.before == Kvpf::WideToUtf8(favoriteTray);
        out << SaidChange(session, change, {.afterChoice = true, .trayChosen = trayChosen}) << "\n";
    }
    if (const std::string notice = DelayedStartNotice(session.Manager(), false); !notice.empty()) out << notice << "\n";
    out.flush();
    session.Keep();
    return kExitOk;
}

}  // namespace host
