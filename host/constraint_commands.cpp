// check and macro: what the constraint engine says about a selection, the
// whole-feature codes of the current settings, and the option list of a
// constraint macro, over the printer's settings as the device-model manager
// holds them.
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/constraint_messages.h"
#include "host/delayed_print.h"
#include "host/host_error.h"
#include "host/secret_values.h"
#include "host/setting_refusals.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "host/utf8_text.h"
#include "icsthandler.h"

namespace host {
namespace {

const char* ActionName(std::int32_t code)
{
    static const char* const kNames[] = {"NORMAL", "SILENTCHANGE", "CHANGE", "SELECTIONCHANGE", "SELECTION",
                                         "NOTALLOW", "SHOW", "CHECKED", "DIMOUT", "HIDE"};
    return code >= 0 && code < 10 ? kNames[code] : "UNKNOWN";
}

// The settings named as a message names them, a password's text as "****".
std::string Pairs(Kvpf::IDeviceModelMgr& manager, const Kvpf::CstEntryList& entries, bool withCodes)
{
    if (entries.empty()) return " none";
    std::string text;
    for (const Kvpf::CstEntry& entry : entries) {
        // Appended apart, which g++ reads without a false overlap.
        text += ' ';
        text += SettingText(manager, entry.feature, entry.option);
        if (withCodes) text += " (" + std::to_string(entry.code) + ")";
    }
    return text;
}

Kvpf::ICstHandler& HandlerOf(SettingsSession& session)
{
    Kvpf::ICstHandler* handler = session.Manager().GetCstHandler();
    if (handler == nullptr) throw HostError("the printer's constraints cannot be read");
    return *handler;
}

void RequireFeature(SettingsSession& session, const std::string& printer, const std::string& feature)
{
    std::string current;
    if (session.Manager().GetOptionA(feature, current) != S_OK)
        throw HostError(ShownText(printer) + " has no feature " + ShownText(feature));
}

}  // namespace

int RunCheck(const Arguments& args, std::ostream& out)
{
    if (args.size() == 2) throw UsageError("a FEATURE needs its OPTION");
    const std::string& printer = args[0];
    SettingsSession session(printer, std::string());
    // The settings the selection is asked about are arranged as `set` would
    // take each: what it refuses of a value is refused here too.
    ArrangeSettings(session, printer, args.sets);
    Kvpf::ICstHandler& handler = HandlerOf(session);

    if (args.size() == 1) {
        Kvpf::CCstFeaturesInfo features;
        handler.CollectConstrainedFeatures(features);
        out << "whole-feature codes:";
        if (features.GetItems().empty()) out << " none";
        out << "\n";
        for (const auto& item : features.GetItems())
            out << "  " << item.feature << " " << item.code << " " << ActionName(item.code) << "\n";
        return kExitOk;
    }

    const std::string& feature = args[1];
    // A time of day is typed as HH:MM and kept as its number, as `set`
    // takes it; what `set` refuses before the constraints are asked (no
    // such feature or option, a text or number the feature does not take)
    // is refused here too, with the same words.
    const std::string option = KeptOption(feature, args[2]);
    // Sample Print's copies are refused as `set` refuses them, with the
    // sheet's message and the other setting as its cause.
    if (const std::optional<Refusal> refusal = CopiesRuleRefusal(session, feature, option)) {
        out << "code: " << refusal->code << " " << ActionName(refusal->code) << "\n";
        out << "message: " << refusal->message << " \"" << refusal->text << "\"\n";
        out << "causes:" << Pairs(session.Manager(), refusal->causes, false) << ": " << refusal->why << "\n";
        out << "solutions: none\nresolution: refused\n";
        return kExitOk;
    }
    RequireSettableOption(session, printer, feature, option, OptionOffer::Described);
    Kvpf::CWhyCstInfo why;
    handler.CheckSelection(feature, option, why, true);
    out << "code: " << why.GetAction() << " " << ActionName(why.GetAction()) << "\n";
    Kvpf::CFinalSolutionsInfo solutions;
    const bool allowed = session.Data().CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions);
    // A refusal's message shows its text, as the box the user would see.
    const std::string text =
        allowed ? std::string()
                : ConstraintMessageText(session, why.GetAction(), why.GetMessageName(), feature, option,
                                        why.GetCauses());
    out << "message: " << (why.GetMessageName().empty() ? "none" : why.GetMessageName())
        << (text.empty() ? "" : " \"" + text + "\"") << "\n";
    out << "causes:" << Pairs(session.Manager(), why.GetCauses(), false) << "\n";
    out << "solutions:" << Pairs(session.Manager(), why.GetSolutions(), true) << "\n";
    if (allowed)
        out << "resolution:" << Pairs(session.Manager(), solutions.GetItems(), false) << "\n";
    else
        out << "resolution: refused\n";
    return kExitOk;
}

int RunMacro(const Arguments& args, std::ostream& out)
{
    const std::string& printer = args[0];
    const std::string& macro = args[1];
    const std::string& feature = args[2];
    if (macro.size() < 2 || macro[0] != '@')
        throw UsageError("a macro is named with a leading @, as in @CM_PaperSize_Big");
    SettingsSession session(printer, std::string());
    CommitSettings(session.Manager(), args.sets);
    RequireFeature(session, printer, feature);
    std::list<std::string> options;
    if (!HandlerOf(session).EvaluateMacro(macro, feature, options))
        throw HostError(ShownText(macro) + " is no option-list macro of the description, or its evaluation failed");
    out << macro << " for " << feature << ":";
    if (options.empty()) out << " (empty)";
    for (const std::string& option : options) out << " " << option;
    out << "\n";
    return kExitOk;
}

}  // namespace host
