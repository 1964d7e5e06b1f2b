#include "csthandler_outputbin.h"

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

#include "cstmessage.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "routines/queryroutines.h"

namespace Kvpf {
namespace {

constexpr std::int32_t kFinisherNone = 0;
constexpr std::int32_t kFinisherAFinisher = 10;
constexpr std::int32_t kFinisherOther = 15;
// Staple code of a stapled and folded booklet.
constexpr std::int32_t kStapleBooklet = 11;
constexpr std::int32_t kLayoutOther = 2;

constexpr std::int32_t kMethodNone = 0;
constexpr std::int32_t kMethodLargeStack = 1;
constexpr std::int32_t kMethodFaceUp = 2;
constexpr std::int32_t kMethodFirstMailBin = 3;
constexpr std::int32_t kMethodLastMailBin = 12;
constexpr std::int32_t kMethodFaceDown = 13;
constexpr std::int32_t kMethodTop = 14;
constexpr std::int32_t kMethodHCStack = 18;
// The trays of a mailbox's bins: "MainBin1", "MainBin2"...
constexpr const char* kMailboxTrayPrefix = "MainBin";
// The stacker's own tray.
constexpr const char* kStackerTray = "HCSTopTray";

// The installed options the rules read: a unit one of whose other states
// would send the job to a tray keeps the rules off it.
constexpr const char* kUnitSettings[] = {"Finisher", "InnerOutputTray", "OffsetCatchTray",
                                         "Stacker",  "SideOutputTray",  "MailboxUnit"};

// The paper sizes that the finisher which chooses by paper puts on its tray.
constexpr const char* kAFinisherPaperMacro = "@CM_PaperSize_All_CanOutput_OutputBin_AFinisher";

using CodeTable = std::pair<const char*, std::int32_t>;

template <std::size_t N>
std::int32_t CodeOf(const CodeTable (&table)[N], const std::string& value, std::int32_t otherwise)
{
    for (const auto& [name, code] : table)
        if (value == name) return code;
    return otherwise;
}

constexpr CodeTable kFinishers[] = {
    {"None", 0},          {"Light", 1},         {"BFinisher", 2},  {"CFinisher", 3},  {"DFinisher", 4},
    {"CFinisherBooklet", 5}, {"DFinisherFold", 6}, {"SBFinisher", 7}, {"AFinisher", 10},
};

constexpr CodeTable kOutputMethods[] = {
    {"None", kMethodNone}, {"LargeStack", kMethodLargeStack}, {"FaceUp", kMethodFaceUp},
    {"MailBin1", 3},       {"MailBin2", 4},                   {"MailBin3", 5},
    {"MailBin4", 6},       {"MailBin5", 7},                   {"MailBin6", 8},
    {"MailBin7", 9},       {"MailBin8", 10},                  {"MailBin9", 11},
    {"MailBin10", 12},     {"FaceDown", kMethodFaceDown},     {"Top", kMethodTop},
    {"HCStack", kMethodHCStack},
};

// The settings the finishing routines (staples, punches, folds, the centre
// tray's default) read past this rule's own reads: a choice that changes one
// of them is not foreseen by OverridesEveryChoice.
constexpr const char* kRoutineSettings[] = {
    "StapleInMenu", "1Staple", "2Staple", "PunchHoleInMenu", "FoldingType", "ZFoldHalfSheet",
    "EnableMixSizePrint", "Orientation", "MultipleUp",
};

bool StapledOutsideBooklet(const FinishingState& state)
{
    return state.stapleCode != 0 && state.stapleCode != kStapleBooklet;
}

bool FoldedBooklet(const FinishingState& state)
{
    return (state.pageLayout == kLayoutOther && state.foldAndStaple) || state.foldCode == 4 || state.foldCode == 5;
}

}  // namespace

std::string CCstHandler_OutputBin::Value(const std::string& feature)
{
    std::string value;
    Readable(feature, value);
    return value;
}

bool CCstHandler_OutputBin::ListsTray(const std::string& tray)
{
    std::vector<std::string> trays;
    if (manager_ == nullptr || manager_->EnumOptionsToVector("OutputBin", trays, 0) != S_OK || trays.empty())
        return true;
    return std::find(trays.begin(), trays.end(), tray) != trays.end();
}

std::string CCstHandler_OutputBin::BinForeseen(const CstEntryList& values)
{
    foreseen_ = &values;
    const std::string bin = ChooseOutputBin(ReadFinishingState());
    foreseen_ = nullptr;
    return bin;
}

bool CCstHandler_OutputBin::Readable(const std::string& feature, std::string& value)
{
    value.clear();
    if (foreseen_ != nullptr)
        for (const CstEntry& item : *foreseen_)
            if (item.feature == feature) {
                value = item.option;
                return true;
            }
    if (manager_ != nullptr && manager_->GetOptionA(feature, value) == S_OK) return true;
    value.clear();
    return false;
}

FinishingState CCstHandler_OutputBin::ReadFinishingState()
{
    FinishingState state;
    state.finisher = CodeOf(kFinishers, Value("Finisher"), kFinisherOther);
    // A stacker sends the job to its own tray: on a model whose tray list
    // lacks that tray it sends nothing anywhere, and the other rules decide.
    state.stacker = Value("Stacker") != "False" && ListsTray(kStackerTray);
    // An unknown or unreadable method is the printer's default: the
    // finisher's rules decide.
    state.outputMethod = CodeOf(kOutputMethods, Value("OutputMethod"), kMethodNone);
    state.offsetCatchTray = Value("OffsetCatchTray") == "True";
    state.offsetStacking = Value("OffsetStacking") != "None";
    const std::string layout = Value("PageLayout");
    state.pageLayout = layout == "None" ? 0 : layout == "Poster" ? 1 : kLayoutOther;
    state.foldAndStaple = Value("BookletFinishing") == "FoldAndStaple";
    state.innerOutputTray = Value("InnerOutputTray") == "True";
    state.interposer = (Value("AddFrontCover") == "On" && Value("FrontCoverTray") == "Interposer") ||
                       (Value("AddBackCover") == "On" && Value("BackCoverTray") == "Interposer") ||
                       (Value("InsertSeparators") == "On" && Value("SeparatorTray") == "Interposer") ||
                       Value("Separators") == "Tray8";
    // The device reports its mailbox as "MailboxTray", a person sets the
    // mailbox unit: either stands for the unit.
    std::string unit;
    std::string reported;
    if (Readable("MailboxUnit", unit))
        state.mailboxUnit = unit != "None" || (Readable("MailboxTray", reported) && reported == "True");
    if (manager_ != nullptr) {
        state.stapleCode = GetStaplePositions(*manager_);
        state.punchCode = GetPunchPositions(*manager_);
        state.foldCode = GetFoldingOptions(*manager_);
    }
    return state;
}

std::string CCstHandler_OutputBin::ChooseOutputBin(const FinishingState& state)
{
    std::string bin = "CenterTray";
    std::string jobType;
    if (Readable("JobType", jobType) && jobType == "SaveToMailBox") {
        switch (state.finisher) {
        case 2: case 3: case 5: case 7: return "CenterTrayALT";
        case kFinisherAFinisher: return "FinisherTray";
        default: return bin;
        }
    }

    std::int32_t method = state.outputMethod;
    // A mailbox's bin is a tray only with the mailbox unit; without it the
    // finisher's rules decide, as for the printer's default method.
    if (method >= kMethodFirstMailBin && method <= kMethodLastMailBin) {
        if (state.mailboxUnit) return kMailboxTrayPrefix + std::to_string(method - kMethodFirstMailBin + 1);
        method = kMethodNone;
    }
    switch (method) {
    case kMethodNone: break;
    case kMethodLargeStack: return "FinisherTray";
    case kMethodFaceUp: return "SideTray";
    case kMethodFaceDown:
        return state.finisher == kFinisherNone && state.innerOutputTray ? "CenterTrayUpper" : bin;
    case kMethodTop: return state.finisher != kFinisherNone ? "TopTray" : bin;
    case kMethodHCStack: return "HCSTray";
    default: return bin;
    }

    switch (state.finisher) {
    case 0:
        if (state.stacker) return "HCSTopTray";
        if (state.innerOutputTray) return "CenterTrayLower";
        return bin;
    case 2:
        bin = "CenterTrayALT";
        [[fallthrough]];
    case 1:
        if (StapledOutsideBooklet(state)) return "FinisherTray";
        if (state.offsetStacking && !state.offsetCatchTray) return "FinisherTray";
        return bin;
    case 3:
    case 5:
        bin = (manager_ == nullptr || !IsCenterOutputBinDefault(*manager_) || state.punchCode != 0) ? "TopTray"
                                                                                                   : "CenterTrayALT";
        if (StapledOutsideBooklet(state)) return "FinisherTray";
        if (state.stapleCode == kStapleBooklet || FoldedBooklet(state)) return "BookletTray";
        return bin;
    case 4:
    case 6:
        if (state.stacker && state.punchCode == 0 && state.foldCode != 1 && !state.interposer) bin = "HCSTopTray";
        if (StapledOutsideBooklet(state)) return "FinisherTray";
        if (state.stapleCode == kStapleBooklet || FoldedBooklet(state)) return "BookletTray";
        if (state.foldCode == 2 || state.foldCode == 3) return "FoldTray";
        if (state.offsetStacking) return "FinisherTray";
        return bin;
    case 7: {
        bin = "CenterTrayALT";
        if (state.punchCode != 0 || state.stapleCode != 0 || FoldedBooklet(state)) return "FinisherTray";
        if (!state.offsetStacking) return bin;
        std::string type;
        if (manager_ != nullptr && manager_->GetGlobalAttributeString("*SBFinisherType:", type) == S_OK &&
            type == "USEFOROFFSET")
            bin = "FinisherTray";
        if (!state.offsetCatchTray) bin = "FinisherTray";
        return bin;
    }
    case kFinisherAFinisher: return ChooseByPaperSize();
    default: return bin;
    }
}

std::string CCstHandler_OutputBin::ChooseByPaperSize()
{
    std::string value;
    if (Readable("SideOutputTray", value) && value == "False") return "FinisherTray";

    std::string paperFeature;
    std::string kind;
    if (Readable("PDLKind", kind) && kind == "PCL") {
        if (Readable("FitToNewPage", value)) paperFeature = value == "On" ? "OutputPaperSize" : "PaperSize";
    } else if (kind == "PLW") {
        if (Readable("OutputPaperSize", value))
            paperFeature = value == "SameAsPaperSize" ? "PaperSize" : "OutputPaperSize";
    }

    std::list<std::string> sizes;
    if (!EvaluateMacro(kAFinisherPaperMacro, paperFeature, sizes)) return "FinisherTray";
    if (paperFeature.empty() || !Readable(paperFeature, value)) return "FinisherTray";
    return std::find(sizes.begin(), sizes.end(), value) != sizes.end() ? "FinisherTray" : "SideTray";
}

bool CCstHandler_OutputBin::ApplySolutions(const std::string& /*feature*/, const std::string& /*option*/,
                                           CFinalSolutionsInfo& solutions)
{
    const FinishingState state = ReadFinishingState();
    const std::string current = Value("OutputBin");
    const std::string bin = ChooseOutputBin(state);
    if (bin == current) return true;
    // A bin the rules name that this model's tray list lacks (a folder's or
    // a stacker's own tray) is not proposed: the tray kept stays the tray
    // shown, rather than a move to a tray no list can show.
    std::vector<std::string> trays;
    if (manager_ != nullptr && manager_->EnumOptionsToVector("OutputBin", trays, 0) == S_OK && !trays.empty() &&
        std::find(trays.begin(), trays.end(), bin) == trays.end())
        return true;
    solutions.AddSolution("OutputBin", bin);
    return true;
}

CstEntryList CCstHandler_OutputBin::DecidingSettings()
{
    // Each setting with the value that leaves it out of the choice.
    static const std::pair<const char*, const char*> kSettings[] = {
        {"OutputMethod", "None"},   {"StapleInMenu", "Off"},     {"PunchHoleInMenu", "None"},
        {"FoldingType", "Off"},     {"BookletFinishing", "Off"}, {"OffsetStacking", "None"},
    };
    CstEntryList settings;
    std::string value;
    if (Readable("Finisher", value)) settings.push_back({"Finisher", value});
    // Of the job types only a mailbox job has a tray of its own.
    if (Readable("JobType", value) && value == "SaveToMailBox") settings.push_back({"JobType", value});
    // A setting the constraints hide is not used, and so decides nothing.
    for (const auto& [feature, none] : kSettings)
        if (Readable(feature, value) && value != none && GetFeatureConstraint(feature) != kCstActionHide)
            settings.push_back({feature, value});
    return settings;
}

CstEntryList CCstHandler_OutputBin::SettingsAgainst(const std::string& tray, const CstEntryList& changedFrom)
{
    const FinishingState now = ReadFinishingState();
    std::string value;
    if (tray.rfind(kMailboxTrayPrefix, 0) == 0 && !now.mailboxUnit && Readable("MailboxUnit", value))
        return {{"MailboxUnit", value}};
    // A setting just changed whose value before sent the job to the tray is
    // what moved it, named as it is now.
    CstEntryList changed;
    for (const CstEntry& before : changedFrom)
        if (BinForeseen({before}) == tray && Readable(before.feature, value)) changed.push_back({before.feature, value});
    if (!changed.empty()) return changed;
    // Each finishing setting with the states its values give the rules; the
    // value it has now is among them, and gives another bin than the tray.
    // The output method is no finishing: a tray it chooses is the installed
    // options' to give.
    const auto states = [&now](auto change, const std::vector<std::int32_t>& codes) {
        std::vector<FinishingState> all;
        for (const std::int32_t code : codes) {
            FinishingState state = now;
            change(state, code);
            all.push_back(state);
        }
        return all;
    };
    const std::pair<const char*, std::vector<FinishingState>> alternatives[] = {
        {"StapleInMenu", states([](FinishingState& s, std::int32_t c) { s.stapleCode = c; }, {0, 1, kStapleBooklet})},
        {"PunchHoleInMenu", states([](FinishingState& s, std::int32_t c) { s.punchCode = c; }, {0, 1})},
        {"FoldingType", states([](FinishingState& s, std::int32_t c) { s.foldCode = c; }, {0, 1, 2, 3, 4, 5})},
        {"BookletFinishing", states([](FinishingState& s, std::int32_t c) { s.foldAndStaple = c != 0; }, {0, 1})},
        {"OffsetStacking", states([](FinishingState& s, std::int32_t c) { s.offsetStacking = c != 0; }, {0, 1})},
    };
    CstEntryList settings;
    for (const auto& [feature, alternative] : alternatives) {
        // A setting dimmed or hidden now is no way to the tray.
        if (!Readable(feature, value) || GetFeatureConstraint(feature) >= kCstActionDimOut) continue;
        if (std::any_of(alternative.begin(), alternative.end(),
                        [&](const FinishingState& state) { return ChooseOutputBin(state) == tray; }))
            settings.push_back({feature, value});
    }
    if (!settings.empty()) return settings;
    // Else an installed option one of whose other states would (an inner
    // output tray not installed for the inner trays).
    for (const char* unit : kUnitSettings) {
        std::vector<std::string> states;
        if (!Readable(unit, value) || manager_ == nullptr || manager_->EnumOptionsToVector(unit, states, 0) != S_OK)
            continue;
        if (std::any_of(states.begin(), states.end(), [&](const std::string& state) {
                return state != value && BinForeseen({{unit, state}}) == tray;
            }))
            settings.push_back({unit, value});
    }
    return settings.empty() ? DecidingSettings() : settings;
}

bool CCstHandler_OutputBin::OverridesEveryChoice()
{
    std::vector<std::string> trays;
    if (manager_ == nullptr || manager_->EnumOptionsToVector("OutputBin", trays, 0) != S_OK) return false;
    const std::string chosen = ChooseOutputBin(ReadFinishingState());
    // A bin no list shows is one the rules do not move to (ApplySolutions).
    if (std::find(trays.begin(), trays.end(), chosen) == trays.end()) return false;
    bool anyChoice = false;
    for (const std::string& tray : trays) {
        if (tray == chosen) continue;
        // The resolution of the wrapped handler: a refused tray is no choice.
        CFinalSolutionsInfo solutions;
        if (!CCstHandler_Override::ApplySolutions("OutputBin", tray, solutions)) continue;
        const CstEntryList foreseen = solutions.GetItems();
        for (const CstEntry& item : foreseen)
            if (std::find(std::begin(kRoutineSettings), std::end(kRoutineSettings), item.feature) !=
                std::end(kRoutineSettings))
                return false;
        if (BinForeseen(foreseen) == tray) return false;
        anyChoice = true;
    }
    return anyChoice;
}

bool CCstHandler_OutputBin::Commit(CstEntryList* moved)
{
    CFinalSolutionsInfo solutions;
    ApplySolutions(std::string(), std::string(), solutions);
    const CstEntryList& items = solutions.GetItems();
    if (items.size() > 1) return false;
    if (items.empty() || manager_ == nullptr) return true;
    if (FAILED(manager_->SetOptionA(items.front().feature, items.front().option))) return true;
    if (moved != nullptr) moved->push_back(items.front());
    return true;
}

std::u16string OverruledChoicesReason(IDataMgr& dataMgr, const std::string& feature, const std::u16string& name,
                                      HWND window)
{
    // "%1 follows these settings: %2. Any other choice becomes %3."
    constexpr DWORD kOverruledChoicesText = 4177;
    if (feature != "OutputBin" || dataMgr.GetCstHandler() == nullptr || dataMgr.GetDeviceModelMgr() == nullptr)
        return {};
    CCstHandler_OutputBin rule(dataMgr.GetCstHandler(), dataMgr.GetDeviceModelMgr());
    std::u16string format;
    if (!rule.OverridesEveryChoice() || !dataMgr.LoadDescriptionString(kOverruledChoicesText, format)) return {};
    const std::u16string settings = NameSettings(dataMgr, rule.DecidingSettings(), window);
    const std::string kept = rule.ChooseOutputBin(rule.ReadFinishingState());
    std::u16string keptName;
    if (!dataMgr.GetOptionDisplayNameW(feature, kept, keptName)) keptName.clear();
    if (settings.empty() || keptName.empty()) return {};
    return FormatInserts(format, {name, settings, keptName});
}

std::unique_ptr<CCstHandler_OutputBin> CreateOutputBinCheck(ICstHandler* handler, IDeviceModelMgr* manager)
{
    return std::make_unique<CCstHandler_OutputBin>(handler, manager);
}

}  // namespace Kvpf
