/*
 * Changes print settings that the constraints rule out when the properties open or a job starts,
 * and records each change with the settings that caused it. CSettingsRules::Apply runs the chosen
 * rules in a fixed order; they write through the data manager and append to the shared changes_,
 * which the output-bin rule also reads to find its causes. The job-start rule fills
 * jobStartSolutions_, which the hidden-settings rule may then correct. The free functions turn a
 * RuleChange into a one-line note and back, into a readable sentence, or into a message box for a
 * moved tray.
 */
#include "settingsrules.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "csthandler_outputbin.h"
#include "cstmessage.h"
#include "cstmessages.h"
#include "icsthandler.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "routines/featurestorage.h"
#include "routines/queryroutines.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "win/debugapi.h"
#include "win/msgbox.h"

namespace Kvpf {
namespace {

// "%1 was changed to %2, as it is not available with %3."
constexpr DWORD kNotAvailableText = 4260;
// "%1 was changed to %2, as the output tray follows %3."
constexpr DWORD kTrayFollowsText = 4261;
// "%1 was changed to %2, to match the other settings changed."
constexpr DWORD kFollowsChangesText = 4262;

// The settings that made the arrays which ask for the feature's change
// act: their causes and the switch values their macros read, the feature
// itself and the pseudo-selection left out, each setting once.
CstEntryList CausesOf(const std::vector<CWhyCstInfo>& arrays, const std::string& feature,
                      const std::string& pseudoFeature)
{
    CstEntryList causes;
    const auto add = [&](const CstEntry& entry) {
        if (entry.feature == feature || entry.feature == pseudoFeature) return;
        // The first option met for a setting stays: an array's causes come ahead of its switch
        // values, and earlier arrays ahead of later ones.
        if (std::none_of(causes.begin(), causes.end(),
                         [&](const CstEntry& known) { return known.feature == entry.feature; }))
            causes.push_back({entry.feature, entry.option, 0});
    };
    for (const CWhyCstInfo& array : arrays) {
        const CstEntryList& solutions = array.GetSolutions();
        if (std::none_of(solutions.begin(), solutions.end(),
                         [&](const CstEntry& solution) { return solution.feature == feature; }))
            continue;
        for (const CstEntry& cause : array.GetCauses()) add(cause);
        for (const CstEntry& value : array.GetSwitchValues()) add(value);
    }
    return causes;
}

// The bytes a field of a note may not hold as they are.
bool IsNoteSeparator(unsigned char byte)
{
    // Space, "," and "=" part the fields of a note and "%" starts an escape; control bytes could
    // break its single line. Bytes from 0x80 up pass, so UTF-8 text stays as it is.
    return byte <= ' ' || byte == 0x7F || byte == '%' || byte == ',' || byte == '=';
}

std::string NoteField(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string field;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsNoteSeparator(byte)) {
            field.push_back(c);
            continue;
        }
        field += {'%', kDigits[byte >> 4], kDigits[byte & 0xF]};
    }
    return field;
}

std::optional<std::string> FieldText(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            if (IsNoteSeparator(static_cast<unsigned char>(field[i]))) return std::nullopt;
            text.push_back(field[i]);
            continue;
        }
        unsigned value = 0;
        // Exactly two upper-case digits are needed; past the end '\0' stands in and fails the
        // test, so "%2" is refused. "%2C" gives 2 * 16 + 12 = 44, the comma.
        for (std::size_t digit = i + 1; digit <= i + 2; ++digit) {
            const char c = digit < field.size() ? field[digit] : '\0';
            const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (nibble < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(nibble);
        }
        text.push_back(static_cast<char>(value));
        i += 2;
    }
    return text;
}

// The fields of a line split at each separator, empty ones kept.
std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    // n separators give n + 1 parts, so an empty text gives one empty part. The parts are views,
    // and the text must outlive them.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The setting's name and the option's text as the constraint messages show
// them; the keywords where the setting has no texts.
std::pair<std::u16string, std::u16string> SettingTexts(IDataMgr& dataMgr, const std::string& feature,
                                                       const std::string& option, HWND window)
{
    std::vector<std::u16string> texts;
    // The name ends at its first line break; without one, find gives npos and substr keeps it
    // whole.
    if (CCstMessage(dataMgr, std::u16string(), window).BuildFeatureText(feature, option, texts) && texts.size() >= 2)
        return {texts[0].substr(0, texts[0].find(u'\n')), texts[1]};
    return {Utf8ToWide(feature), Utf8ToWide(option)};
}

}  // namespace

// Each step works on the settings the earlier ones left, so the order matters. A step that answers
// false ends the run, but the changes made before it stay set and recorded.
bool CSettingsRules::Apply(unsigned rules)
{
    const bool hidden = (rules & kRuleHidden) != 0;
    if ((rules & kRuleDocPropOpen) != 0 && !ApplyEvent(kRuleDocPropOpen, "DocProp", "OPEN")) return false;
    if (hidden) ApplyHidden();
    if ((rules & kRuleOutputBin) != 0 && !ApplyOutputBin()) return false;
    if ((rules & kRulePrintingStart) != 0) {
        // Values set at job start may hide further settings, so the hidden rule runs again, but
        // only when the number of records has grown.
        const std::size_t before = changes_.size();
        if (!ApplyEvent(kRulePrintingStart, "Printing", "START")) return false;
        if (hidden && changes_.size() != before) ApplyHidden();
    }
    return true;
}

// The event is put to the constraints as the selection of a pseudo-setting, such as "Printing"
// with "START", and the solutions are then set one by one. The opening check can refuse before any
// of them is set.
bool CSettingsRules::ApplyEvent(SettingsRule rule, const std::string& feature, const std::string& option)
{
    CFinalSolutionsInfo solutions;
    const bool resolved = dataMgr_.CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions);
    if (openingCheck_ && rule == kRuleDocPropOpen && !openingCheck_(resolved, solutions)) return false;
    std::vector<CWhyCstInfo> arrays;
    // Asked before the loop sets anything, so the explanation belongs to the settings that led to
    // the solutions.
    if (ICstHandler* handler = dataMgr_.GetCstHandler()) handler->ExplainSelectionByArray(feature, option, arrays);
    if (rule == kRulePrintingStart) jobStartSolutions_.Clear();
    for (const CstEntry& item : solutions.GetItems()) {
        if (item.feature == feature) continue;
        // Listed even when the setting already holds the value, unlike in changes_, which gets
        // real changes alone.
        if (rule == kRulePrintingStart) jobStartSolutions_.AddSolution(item.feature, item.option);
        std::string before;
        if (dataMgr_.GetOptionA(item.feature, before) != S_OK) before.clear();
        dataMgr_.SetOptionA(item.feature, item.option);
        std::string after;
        // The value is read back because the record must hold what was stored, which may differ
        // from what was asked. A set that altered nothing is not recorded.
        if (dataMgr_.GetOptionA(item.feature, after) != S_OK || after == before) continue;
        changes_.push_back({rule, item.feature, before, after, CausesOf(arrays, item.feature, feature)});
    }
    return true;
}

// Resets hidden settings to the first value of their "DefaultOption". After each recorded change
// the constraints are refreshed and the search starts over, until a pass changes nothing.
void CSettingsRules::ApplyHidden()
{
    ICstHandler* handler = dataMgr_.GetCstHandler();
    if (handler == nullptr) return;
    std::vector<std::string> features;
    if (dataMgr_.EnumFeaturesToVector(features) != S_OK) return;
    // Only what a job carries: a printer's or a user's own store describes
    // the device or the user, not the job.
    const auto carried = [&](const std::string& feature) {
        const FeatureStorage storage = dataMgr_.Context().Storage(feature);
        return storage.InDevmode() || storage.BesideDevmode();
    };
    // Each feature is set at most once, even if the set had no effect. This bounds the loop:
    // settings that hide and show one another cannot keep it running, and n features need at most
    // n + 1 passes.
    std::set<std::string> changed;
    for (bool again = true; again;) {
        again = false;
        handler->RefreshConstrainedFeatures();
        for (const std::string& feature : features) {
            if (changed.contains(feature) || handler->GetFeatureConstraint(feature) != kCstActionHide ||
                !carried(feature))
                continue;
            std::vector<std::string> defaults;
            std::string before;
            // A setting skipped here is not marked in changed, so a later pass can still reset it.
            if (dataMgr_.GetFeatureAttributeList(feature, "DefaultOption", defaults) != S_OK || defaults.empty() ||
                dataMgr_.GetOptionA(feature, before) != S_OK || before == defaults.front())
                continue;
            CWhyCstInfo why;
            // The reason has to be fetched before the reset, while the setting is still in the
            // state that was hidden.
            handler->ExplainFeatureConstraint(feature, why);
            changed.insert(feature);
            dataMgr_.SetOptionA(feature, defaults.front());
            std::string after;
            if (dataMgr_.GetOptionA(feature, after) != S_OK) continue;
            // A job-start value the settings hide goes on as the value set
            // in its place, so that the list handed on holds what was applied.
            const CstEntryList& started = jobStartSolutions_.GetItems();
            if (std::any_of(started.begin(), started.end(),
                            [&](const CstEntry& item) { return item.feature == feature; }))
                jobStartSolutions_.AddSolution(feature, after);
            if (after == before) continue;
            CstEntryList causes = why.GetCauses();
            std::erase_if(causes, [&](const CstEntry& cause) { return cause.feature == feature; });
            changes_.push_back({kRuleHidden, feature, before, after, std::move(causes)});
            // The change may hide or show other settings.
            again = true;
            break;
        }
    }
}

bool CSettingsRules::ApplyOutputBin()
{
    ICstHandler* handler = dataMgr_.GetCstHandler();
    IDeviceModelMgr* manager = dataMgr_.GetDeviceModelMgr();
    // Without a check handed in, one is built from the constraint handler and the device model
    // manager. Lacking either, the rule counts as passed and changes nothing.
    if (outputBin_ == nullptr && (handler == nullptr || manager == nullptr)) return true;
    // Read ahead of Commit, which may move the tray; the record and the search for causes both
    // need the old value.
    std::string before;
    if (dataMgr_.GetOptionA("OutputBin", before) != S_OK) before.clear();
    CCstHandler_OutputBin own(handler, manager);
    CCstHandler_OutputBin& check = outputBin_ != nullptr ? *outputBin_ : own;
    CstEntryList moved;
    if (!check.Commit(&moved)) return false;
    // The settings this run changed, with their values before: one of them
    // may be what moved the tray.
    CstEntryList changedFrom;
    // Copied before the loop below appends to changes_, so the moves recorded there are not
    // offered as their own causes.
    for (const RuleChange& change : changes_) changedFrom.push_back({change.feature, change.before, 0});
    for (const CstEntry& item : moved)
        changes_.push_back(
            {kRuleOutputBin, item.feature, before, item.option, check.SettingsAgainst(before, changedFrom)});
    return true;
}

CstEntryList CSettingsRules::OpeningChanges() const
{
    CstEntryList pairs;
    for (const RuleChange& change : changes_)
        if (change.rule == kRuleDocPropOpen) pairs.push_back({change.feature, change.after, 0});
    return pairs;
}

// Five fields parted by single spaces follow the prefix: rule number, feature, old value, new
// value and causes. A change of "Tray" from "A B" to "C" caused by X with option 1 ends in "Tray
// A%20B C X=1". An empty value leaves two spaces in a row, and a change without causes ends in a
// space, so there are five fields either way.
std::string RuleChangeNote(const RuleChange& change)
{
    std::string note = kRuleChangeNotePrefix;
    note += std::to_string(static_cast<unsigned>(change.rule));
    for (const std::string* field : {&change.feature, &change.before, &change.after}) {
        note += ' ';
        note += NoteField(*field);
    }
    note += ' ';
    for (std::size_t i = 0; i < change.causes.size(); ++i) {
        if (i != 0) note += ',';
        note += NoteField(change.causes[i].feature);
        note += '=';
        note += NoteField(change.causes[i].option);
    }
    return note;
}

std::optional<RuleChange> ReadRuleChangeNote(std::string_view note)
{
    const std::string_view prefix = kRuleChangeNotePrefix;
    if (note.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::vector<std::string_view> fields = SplitAt(note.substr(prefix.size()), ' ');
    if (fields.size() != 5) return std::nullopt;
    RuleChange change;
    bool known = false;
    // The number is compared as text, so "01" or a number outside this list is refused.
    for (const SettingsRule rule : {kRuleDocPropOpen, kRuleOutputBin, kRulePrintingStart, kRuleHidden, kRuleSelection})
        if (fields[0] == std::to_string(static_cast<unsigned>(rule))) {
            change.rule = rule;
            known = true;
        }
    std::optional<std::string> feature = FieldText(fields[1]);
    std::optional<std::string> before = FieldText(fields[2]);
    std::optional<std::string> after = FieldText(fields[3]);
    // An empty value is accepted, because a setting that could not be read is recorded with an
    // empty old value; an empty feature is not.
    if (!known || !feature || feature->empty() || !before || !after) return std::nullopt;
    change.feature = std::move(*feature);
    change.before = std::move(*before);
    change.after = std::move(*after);
    // SplitAt would give one empty part here, and the loop would refuse it for its missing "=".
    if (fields[4].empty()) return change;
    for (const std::string_view pair : SplitAt(fields[4], ',')) {
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        std::optional<std::string> cause = FieldText(pair.substr(0, equals));
        std::optional<std::string> option = FieldText(pair.substr(equals + 1));
        if (!cause || cause->empty() || !option) return std::nullopt;
        change.causes.push_back({std::move(*cause), std::move(*option), 0});
    }
    return change;
}

void GiveOutRuleChanges(const RuleChanges& changes)
{
    // NoteField escapes line breaks, so a value cannot spread its note over two lines; the break
    // added here ends it.
    for (const RuleChange& change : changes) OutputDebugStringW(Utf8ToWide(RuleChangeNote(change) + "\n").c_str());
}

bool ApplySettingsRules(IDataMgr& dataMgr, unsigned rules, RuleChanges* changes)
{
    CSettingsRules run(dataMgr);
    const bool applied = run.Apply(rules);
    // Handed over even when the run stopped early, since those changes remain in the settings;
    // entries the caller already had are kept.
    if (changes != nullptr) changes->insert(changes->end(), run.Changes().begin(), run.Changes().end());
    return applied;
}

int ShowOutputBinMove(CCstMessageCreator& creator, const RuleChange& move, bool chosen)
{
    std::unique_ptr<CCstMessage> message = creator.CreateByType(kCstActionChange, std::string());
    if (message == nullptr) return 0;
    const CstEntryList moved = {{move.feature, move.after, 0}};
    // A tray chosen that the settings overrule: the tray and the settings
    // against it, not only the tray it became.
    if (auto* change = dynamic_cast<CCstMessage_16*>(message.get()); change != nullptr && chosen)
        return change->ShowOverruled(move.feature, move.before, move.causes, moved);
    // The change message leaves the changed pair out of its list, so an empty pair is passed to
    // keep the tray in it.
    return message->ShowForFeature(std::string(), std::string(), moved) ? IDOK : 0;
}

std::u16string RuleChangeText(IDataMgr& dataMgr, const RuleChange& change, HWND window)
{
    const auto [name, was] = SettingTexts(dataMgr, change.feature, change.before, window);
    const std::u16string now = SettingTexts(dataMgr, change.feature, change.after, window).second;
    const std::u16string causes = NameSettings(dataMgr, change.causes, window);
    // With no causes to name, the two texts that use %3 cannot serve, whatever the rule.
    const DWORD id = causes.empty() ? kFollowsChangesText
                     : change.rule == kRuleOutputBin ? kTrayFollowsText
                                                     : kNotAvailableText;
    std::u16string format;
    if (!dataMgr.LoadDescriptionString(id, format) || format.empty())
        return name + u": " + was + u" -> " + now + (causes.empty() ? u"" : u" (" + causes + u")");
    // The first insert joins the name and the old value: for "Tray" moved from "A" to "B" because
    // of "X", the tray text reads "Tray: A was changed to B, as the output tray follows X."
    return FormatInserts(format, {name + u": " + was, now, causes});
}

}  // namespace Kvpf
