/*
 * Turns the pre-configuration lines of a driver's profile into description source text. Both
 * constructors lead to Read, which picks the section for the driver or DEFAULT, expands group
 * switches and passes each line to AddLine. AddLine translates names and values through the fixed
 * tables and files the result in one of three maps: display, default or enforced.
 * MakeDescriptionText renders those maps, MakeTempDxd writes the text to a temporary file, and the
 * getters answer from the same maps. The first entry for a feature stays, so the order in which
 * lines arrive decides conflicts.
 */
#include "profile/preconfiginfo.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "routines/publicfields.h"
#include "spooler/driverinfo.h"
#include "support/convert.h"
#include "support/kvfile.h"
#include "support/levellog.h"
#include "win/files.h"
#include "win/ini.h"

namespace Kvpf {
namespace {

// Serves in two directions: in kWords it leads from a profile word to a code, in a CodeTable
// `word` holds the code and `code` the option keyword.
struct WordCode {
    const char* word;
    const char* code;
};

// One list serves all settings, so a word has the same code under every name. That is why
// `hole_none` and `hcf_none` (0) stand beside `none`, which is 2 as BannerSheet needs it.
const WordCode kWords[] = {
    {"on", "1"}, {"off", "0"}, {"true", "1"}, {"false", "0"}, {"auto_color", "0"}, {"gray", "1"},
    {"color", "2"}, {"hide", "0"}, {"dimout", "1"}, {"show", "2"}, {"normal_print", "0"},
    {"secure_print", "1"}, {"sample_print", "2"}, {"box_print", "3"}, {"delay_print", "4"},
    {"dfax_print", "5"}, {"use_setting", "0"}, {"start_page", "1"}, {"none", "2"},
    {"none_duplex", "0"}, {"duplex_long", "1"}, {"duplex_short", "2"}, {"ab13in_series", "0"},
    {"ab_series", "1"}, {"ab8k16k_series", "2"}, {"ab13in14in_series", "3"}, {"inch_series", "4"},
    {"trad", "0"}, {"simp", "1"}, {"LightFinisher", "1"}, {"FinisherA", "10"}, {"FinisherB", "2"},
    {"FinisherC", "3"}, {"FinisherD", "4"}, {"FinisherC_Booklet", "5"}, {"FinisherD_CZFold", "6"},
    {"FinisherSB", "7"}, {"option0", "0"}, {"option1", "1"}, {"option2", "2"}, {"option3", "3"},
    {"option4", "4"}, {"option5", "5"}, {"option6", "6"}, {"option7", "7"}, {"option8", "8"},
    {"option9", "9"}, {"hole_none", "0"}, {"hole2", "1"}, {"hole2or4", "2"}, {"hole3", "3"},
    {"hole2or3", "4"}, {"tray1", "0"}, {"tray2", "1"}, {"tray3", "2"}, {"tray4", "3"},
    {"tray4hc", "4"}, {"hcf_none", "0"}, {"hcf1", "1"}, {"hcf2", "2"}, {"hcf1a3", "3"}, {"hcf2a3", "4"},
};
static_assert(sizeof(kWords) / sizeof(kWords[0]) == 62);

using CodeTable = std::vector<WordCode>;  // code -> option keyword

const CodeTable kBooleanTable = {{"0", "False"}, {"1", "True"}};
const CodeTable kOnOffTable = {{"0", "Off"}, {"1", "On"}};
const CodeTable kDisplayTable = {{"0", "HIDE"}, {"1", "DIMOUT"}, {"2", "SHOW"}};

// The profile numbers the options of a feature that stands for a public
// field in the order of the public field table: code 0 is its first option.
CodeTable ProfileCodes(const DescribedPublicField& field)
{
    // The loop below indexes this array without a check of its own; the two assertions keep the
    // duplex and colour tables within ten options. Another field passed to this function needs the
    // same assertion.
    static constexpr const char* kCodes[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static_assert(std::size(publicfields::kDuplex) <= std::size(kCodes));
    static_assert(std::size(publicfields::kOutputColor) <= std::size(kCodes));
    CodeTable table;
    for (std::size_t i = 0; i < field.options.size(); ++i) table.push_back({kCodes[i], field.options[i].option});
    return table;
}

// Ties a setting's name in the profile to the feature keyword in the description; the maps are
// keyed by `feature`, never by `name`.
struct ConfigName {
    const char* name;
    const char* feature;
    CodeTable table;  // empty: the value itself followed by "MB"
};

// Must stay below the shared tables, which are copied in here as the file's objects are
// initialised from top to bottom. Codes are compared as text, so their order is free: `FinisherA`
// becomes "10" and then AFinisher.
const ConfigName kNames[] = {
    {"JobType", "JobType",
     {{"0", "NormalPrint"}, {"1", "SecurePrint"}, {"2", "SamplePrint"}, {"3", "SaveToMailBox"},
      {"4", "DelayedPrint"}, {"5", "Fax"}}},
    {"Option_HardDisk", "HardDisk", kBooleanTable},
    {"BannerSheet", "BannerSheet", {{"0", "Printer"}, {"1", "StartPage"}, {"2", "None"}}},
    {"ColorMode", kDescribedColour.feature, ProfileCodes(kDescribedColour)},
    {"Option_Duplex", "DuplexOption", kBooleanTable},
    {"Duplex", kDescribedDuplex.feature, ProfileCodes(kDescribedDuplex)},
    {"Banner", "CoverType", {{"0", "Off"}, {"1", "PrintedCovers"}, {"2", "BlankCovers"}}},
    {"Fonttype", "UseTrueTypeFontReplaceBitmapFont", kOnOffTable},
    {"Font_subst", "TrueTypeFont",
     {{"0", "UseTrueTypeFontReplacePrinterFont"}, {"1", "UseTrueTypeFont"}, {"2", "UsePrinterFont"}}},
    {"AccountMode", "AccountMode", {{"0", "Administrator"}, {"1", "User"}}},
    {"Popup_admin", "AccountPopup_Admin", kOnOffTable},
    {"Popup_user", "AccountPopup_User", kOnOffTable},
    {"Option_HiCapacityTray", "HCFTray",
     {{"0", "None"}, {"1", "HCF1"}, {"2", "HCF2"}, {"3", "HCF1A3"}, {"4", "HCF2A3"}}},
    {"Option_SideTray", "SideOutputTray", kBooleanTable},
    {"Option_FoldedPaperTray", "TriFoldOutputTray", kBooleanTable},
    {"Option_BookletTray", "BookletTray", kBooleanTable},
    {"Option_Interposer", "SeparatorsCoversTray", kBooleanTable},
    {"Punch_Hole", "HolePunchingSettings",
     {{"0", "None"}, {"1", "2_Holes"}, {"2", "2_4_Holes"}, {"3", "3_Holes"}, {"4", "2_3_Holes"}}},
    {"Option_OCT", "OffsetCatchTray", kBooleanTable},
    {"Option_MemorySelect", "InstalledMemory", {}},
    {"Option_MailBox", "MailboxTray", kBooleanTable},
    {"Option_FaxKit", "FaxKit2", kBooleanTable},
    {"Paper_Setting", "RegionalPaperSetting",
     {{"0", "Legal13"}, {"1", "Mm"}, {"2", "Kai"}, {"3", "Legal"}, {"4", "Inch"}}},
    {"Paper_Switch_8K16K", "SwitchPaperSize", {{"0", "Taiwan"}, {"1", "GCO"}}},
    {"Option_Glossy", "SpeedModeSetting", kBooleanTable},
    {"Option_Exit2", "InnerOutputTray", kBooleanTable},
    {"Option_PBExp", "PhonebookExpansion", kBooleanTable},
    {"Option_Intray", "TrayComposition",
     {{"0", "1Tray"}, {"1", "2Tray"}, {"2", "3Tray"}, {"3", "4Tray"}, {"4", "4TrayHC"}}},
    {"Option_Finisher", "Finisher",
     {{"0", "None"}, {"1", "Light"}, {"10", "AFinisher"}, {"2", "BFinisher"}, {"3", "CFinisher"},
      {"4", "DFinisher"}, {"5", "CFinisherBooklet"}, {"6", "DFinisherFold"}, {"7", "SBFinisher"}}},
    {"Option_HCS", "Stacker", kBooleanTable},
    {"Option_GBCPuncher", "CoilPunch", kBooleanTable},
    {"Option_TrimmerSquareFold", "TrimmerSquareFold", kBooleanTable},
    {"Option_EnvelopeTray", "EnvelopeTraySetting", kBooleanTable},
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 33);

struct Group {
    const char* name;
    std::vector<const char*> lines;
};

// The lines are written as in a profile and go through AddLine like any other, so each must use a
// name from kNames and a value its table knows; a line that does not fit is dropped without a
// message.
const Group kGroups[] = {
    {"SECURE_PRINT",
     {"JobType.display=dimout", "JobType.enforced=secure_print", "Option_HardDisk.display=dimout",
      "Option_HardDisk.enforced=on"}},
    {"MONOCOLOR_PRINT", {"ColorMode.display=dimout", "ColorMode.enforced=gray"}},
    {"BANNER_PRINT", {"BannerSheet.display=dimout", "BannerSheet.enforced=1"}},
    {"DUPLEX_PRINT_LONG",
     {"Duplex.display=dimout", "Duplex.enforced=1", "Option_Duplex.display=dimout", "Option_Duplex.enforced=on"}},
    {"DUPLEX_PRINT_SHORT",
     {"Duplex.display=dimout", "Duplex.enforced=2", "Option_Duplex.display=dimout", "Option_Duplex.enforced=on"}},
};

// The code is compared as a whole and without regard to case; null tells AddLine that the setting
// has no such option.
const char* Lookup(const CodeTable& table, std::string_view code)
{
    for (const WordCode& entry : table)
        if (EqualNoCase(entry.word, code)) return entry.code;
    return nullptr;
}

// The generated text is description source, and a value lands inside
// statements such as "*Constraint: LIST(f, o, NONE)": anything but an option
// keyword or a number could write statements or list entries of its own
// (a ")" or "," rewrites the constraint), so only those characters pass.
bool IsOptionWord(std::string_view value)
{
    if (value.empty()) return false;
    for (const char c : value) {
        // Plain ASCII ranges: the bytes of non-ASCII characters in the UTF-8 text fall outside
        // them, so such a value is refused.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '.' && c != '-' && c != '+') return false;
    }
    return true;
}

}  // namespace

CPreConfigInfo::CPreConfigInfo(HANDLE hPrinter, const std::u16string* cfgPath) : printer_(hPrinter)
{
    // Only a null pointer starts the search for the printer's ".cfg" file. An empty path given by
    // the caller means no profile, and the maps stay empty.
    std::u16string path = cfgPath ? *cfgPath : FindDependentFile(hPrinter, u".cfg");
    if (path.empty()) return;
    Read(path, GetDriverName(hPrinter));
}

CPreConfigInfo::CPreConfigInfo(const std::u16string& cfgPath, const std::u16string& driverName)
{
    if (!cfgPath.empty()) Read(cfgPath, driverName);
}

CPreConfigInfo::~CPreConfigInfo() = default;

std::u16string CPreConfigInfo::SectionNameFor(const std::u16string& driverName)
{
    // Only blank, slash and hyphen are replaced: a driver named "AB 45/55-P" reads section
    // "AB_45_55_P".
    std::u16string section = driverName;
    for (char16_t& c : section)
        if (c == u' ' || c == u'/' || c == u'-') c = u'_';
    return section;
}

void CPreConfigInfo::Read(const std::u16string& cfgPath, const std::u16string& driverName)
{
    DWORD size = GetProfileFileSize(cfgPath);
    if (size == 0) return;

    // The section is read as wide text and turned into UTF-8, so that a
    // profile on a path outside the ANSI code page is still found.
    std::vector<WCHAR> buffer(static_cast<std::size_t>(size) + 2, 0);
    // Each entry becomes a string of its own, so the lines of one read survive when the buffer is
    // cleared for the next. The buffer is two elements longer than the size passed on, which
    // leaves a zero behind the last entry.
    auto readSection = [&](const std::u16string& section) {
        std::fill(buffer.begin(), buffer.end(), 0);
        DWORD got = GetPrivateProfileSectionW(section.c_str(), buffer.data(), size, cfgPath.c_str());
        std::vector<std::string> lines;
        DWORD pos = 0;
        while (pos < got && buffer[pos] != 0) {
            std::u16string_view entry(buffer.data() + pos);
            lines.push_back(WideToUtf8(entry));
            pos += static_cast<DWORD>(entry.size()) + 1;
        }
        return lines;
    };
    std::vector<std::string> lines;
    profilePath_ = cfgPath;
    if (!driverName.empty()) {
        section_ = SectionNameFor(driverName);
        lines = readSection(section_);
    }
    // A driver section that exists but has no lines counts as missing. DEFAULT replaces it as a
    // whole; the two sections are never mixed.
    if (lines.empty()) {
        section_ = u"DEFAULT";
        lines = readSection(section_);
    }
    if (lines.empty()) section_.clear();
    for (const std::string& line : ExpandGroups(lines)) AddLine(line);
}

// Puts the lines of switched-on groups ahead of all others. As AddLine keeps the first entry for a
// feature, a group beats a single line wherever it stands: with `Duplex.enforced=2` followed by
// `DUPLEX_PRINT_LONG=on`, the group's value 1 wins. Between two groups, the one that comes first
// in the section wins.
std::vector<std::string> CPreConfigInfo::ExpandGroups(const std::vector<std::string>& lines)
{
    std::vector<std::string> groupLines;
    std::vector<std::string> others;
    for (const std::string& line : lines) {
        std::size_t eq = line.find('=');
        std::string_view head = std::string_view(line).substr(0, eq);
        const Group* group = nullptr;
        for (const Group& g : kGroups)
            if (eq != std::string::npos && EqualNoCase(head, g.name)) group = &g;
        if (!group) {
            others.push_back(line);
            continue;
        }
        std::string_view value = std::string_view(line).substr(eq + 1);
        // Only `on` and `1` switch a group on; with any other value, `true` included, the line is
        // dropped and adds nothing.
        if (EqualNoCase(value, "on") || value == "1")
            for (const char* l : group->lines) groupLines.emplace_back(l);
    }
    groupLines.insert(groupLines.end(), others.begin(), others.end());
    return groupLines;
}

bool CPreConfigInfo::AddLine(const std::string& line)
{
    std::size_t dot = line.find('.');
    std::size_t eq = line.find('=');
    // The first dot must come before the first equals sign. In `Duplex.enforced=1` they stand at 6
    // and 15, so the mode is the 15 - 6 - 1 = 8 characters from position 7. Later dots belong to
    // the value.
    if (dot == std::string::npos || eq == std::string::npos || eq < dot) return false;
    std::string name = line.substr(0, dot);
    std::string mode = line.substr(dot + 1, eq - dot - 1);
    std::string value = line.substr(eq + 1);
    // Checked before any translation, so no refused text reaches the maps. The line is recorded
    // and logged only when its name is a known setting; others are passed over silently.
    if (!IsOptionWord(value)) {
        for (const ConfigName& r : kNames) {
            if (!EqualNoCase(name, r.name)) continue;
            refused_.push_back(line);
            Kvps::DebugLogPrintf(Kvps::kLogWarn, __FILE__, __LINE__, "CPreConfigInfo::AddLine",
                                 "refused pre-configuration line \"%s\"", line.c_str());
            break;
        }
        return false;
    }
    // A value that is no known word stays as it is, so numbers reach the tables directly: `on` and
    // `1` both end as True for Option_HardDisk.
    for (const WordCode& w : kWords) {
        if (EqualNoCase(value, w.word)) {
            value = w.code;
            break;
        }
    }
    const ConfigName* row = nullptr;
    for (const ConfigName& r : kNames) {
        if (EqualNoCase(name, r.name)) {
            row = &r;
            break;
        }
    }
    if (!row) return false;

    std::map<std::string, std::string>* target = nullptr;
    std::string option;
    if (EqualNoCase(mode, "display")) {
        // A display line ignores the setting's own table; its value must be one of the three
        // display states, as a word or as code 0 to 2.
        const char* state = Lookup(kDisplayTable, value);
        if (!state) return false;
        target = &display_;
        option = state;
    } else if (EqualNoCase(mode, "default") || EqualNoCase(mode, "enforced")) {
        target = EqualNoCase(mode, "default") ? &defaults_ : &enforced_;
        // Only InstalledMemory has no table: `Option_MemorySelect.default=512` gives 512MB without
        // a check against known options.
        if (row->table.empty()) {
            option = value + "MB";
        } else {
            const char* mapped = Lookup(row->table, value);
            if (!mapped) return false;
            option = mapped;
        }
    } else {
        return false;
    }
    target->emplace(row->feature, option);  // the first line for a feature wins
    return true;
}

// The maps are sorted by feature, so the text depends on their content and not on the order of the
// profile lines. With three empty maps it is empty, which MakeTempDxd takes as nothing to do.
std::string CPreConfigInfo::MakeDescriptionText() const
{
    std::string text;
    auto add = [&text](std::initializer_list<std::string_view> parts) {
        for (std::string_view p : parts) text += p;
        text += '\n';
    };
    // `Option_HardDisk.display=dimout` gives the statement LIST(HardDisk, DIMOUT, NONE).
    for (const auto& [f, o] : display_) {
        add({"*ForcedConstraintsArray: PreConfig_", f, "_display_", o});
        add({"{"});
        add({"*Constraint: LIST(", f, ", ", o, ", NONE)"});
        add({"}"});
    }
    for (const auto& [f, o] : defaults_) {
        add({"*Feature: ", f});
        add({"{"});
        add({"*DefaultOption: ", o});
        add({"}"});
    }
    // An enforced option is written as the default too, followed by the constraints that hold it.
    // For HardDisk and True the first reads LIST(HardDisk.!True, SILENTCHANGE, HardDisk.True); the
    // next two name the same change for AllProp:OPEN and Printing:START, and the last array dims
    // the other options.
    for (const auto& [f, o] : enforced_) {
        add({"*Feature: ", f});
        add({"{"});
        add({"*DefaultOption: ", o});
        add({"}"});
        add({"*ForcedConstraintsArray: PreConfig_", f, "_enforced_", o});
        add({"{"});
        add({"*Constraint: LIST(", f, ".!", o, ", SILENTCHANGE, ", f, ".", o, ")"});
        add({"*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, ", f, ".", o, ")"});
        add({"*Constraint: LIST(Printing:START, SILENTCHANGE, ", f, ".", o, ")"});
        add({"}"});
        add({"*ConstraintsArray: PreConfig_", f, "_dimout_", o});
        add({"{"});
        add({"*Constraint: LIST(", f, ".!", o, ", DIMOUT, NONE)"});
        add({"}"});
    }
    return text;
}

// On success the file is the caller's to delete, as nothing here keeps its name. On failure `path`
// is unchanged.
bool CPreConfigInfo::MakeTempDxd(std::u16string& path)
{
    std::string text = MakeDescriptionText();
    if (text.empty()) return false;
    WCHAR folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    // A result above the limit is the size needed, not a length written, so `folder` could not be
    // used.
    if (n == 0 || n > MAX_PATH) return false;
    WCHAR file[MAX_PATH + 1] = {};
    // With 0 as the number, the call picks a free name and also creates the file, which is why a
    // failed write has to delete it.
    if (GetTempFileNameW(folder, u"DXD", 0, file) == 0) return false;
    bool written = false;
    {
        // `out` lives only in this block, so it is gone before DeleteFileW runs or the caller gets
        // the path.
        CKvFile out;
        if (out.Open(file, CKvFile::kWrite))
            written = out.Write(text.data(), static_cast<DWORD>(text.size())) == text.size();
    }
    if (!written) {
        // Never leave a half-written description behind.
        DeleteFileW(file);
        return false;
    }
    path = file;
    return true;
}

bool CPreConfigInfo::GetEnforcedOption(const std::string& feature, std::string& option) const
{
    // Expects the feature keyword, such as HardDisk and not Option_HardDisk, in exact case, unlike
    // the names in the profile. Without an entry `option` is left alone.
    auto it = enforced_.find(feature);
    if (it == enforced_.end()) return false;
    option = it->second;
    return true;
}

bool CPreConfigInfo::GetDefaultOption(const std::string& feature, std::string& option) const
{
    // Looks only at `default` lines; a feature that is merely enforced is not found here, although
    // its text also carries a default option.
    auto it = defaults_.find(feature);
    if (it == defaults_.end()) return false;
    option = it->second;
    return true;
}

bool CPreConfigInfo::MatchesCurrent(const std::map<std::string, std::string>& map, const std::string& feature,
                                    const std::string& option, const std::string& current)
{
    auto it = map.find(feature);
    // All three must agree: the profile's option, the one asked about and the current one. Case
    // counts, and a feature without an entry never matches.
    return it != map.end() && option == it->second && option == current;
}

}  // namespace Kvpf
