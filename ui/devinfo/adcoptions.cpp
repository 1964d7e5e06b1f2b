// Installed-option decoding: the device's answers about its installed
// options become pending settings, one entry per known keyword of
// "InstallableOptionList" (see adcinfo.h).
#include <cstdio>
#include <vector>

#include "cstrecords.h"
#include "devinfo/adcinfo.h"
#include "idatamgr.h"
#include "support/convert.h"

namespace Kvpf {
namespace {

// The kind selects both the device call and the conversion: Boolean rows go through BooleanText,
// the others through ReadInteger and the switch in ReadInstalledOptions. A new kind needs a case
// there, or its option stays empty and nothing is stored.
enum class RowKind {
    Boolean,       // the Boolean text
    IntegerIsOne,  // "True" when 1
    IntegerIsTwo,  // "True" when 2
    IntegerNotZero,
    IntegerAtLeast999,
    Decimal,          // the value in decimal (at most `digits` digits)
    BookletNumber,    // "MaxBookletNum_" and the value
    RegionalPaper,    // 1..5 to a region
    SwitchPaperSize,  // 1 "Taiwan", else "GCO"
    AccountingId,     // 0..2 to a prompt, else "Both"
};

// The keyword is matched against the list and becomes the key in pending_; the device value is the
// name asked of the library. The two often differ, as with "DuplexOption" and "DuplexModule".
struct OptionRow {
    const char* keyword;
    const char* deviceValue;
    RowKind kind;
};

// The keywords answered by one device value, in the order the device's
// documentation lists them.
constexpr OptionRow kOptionRows[] = {
    {"HardDisk", "HardDisk", RowKind::Boolean},
    {"RamDisk", "RamDisk", RowKind::Boolean},
    {"EnvelopeTraySetting", "EnvelopeTraySetting", RowKind::IntegerIsOne},
    {"DuplexOption", "DuplexModule", RowKind::Boolean},
    {"SeparatorsCoversTray", "FinisherInterposer", RowKind::Boolean},
    {"OffsetCatchTray", "OffsetCatch", RowKind::Boolean},
    {"SideOutputTray", "OutTraySide", RowKind::Boolean},
    {"BookletTray", "FinisherBooklet", RowKind::Boolean},
    {"TriFoldOutputTray", "FinisherFolder", RowKind::Boolean},
    {"TrimmerSquareFold", "TrimmerSquareFold", RowKind::Boolean},
    {"CoilPunch", "GBCPuncher", RowKind::Boolean},
    {"MaxBookletNumber", "FinisherBookletImpression", RowKind::BookletNumber},
    {"InnerOutputTray", "OutTrayCenter2", RowKind::Boolean},
    {"MailboxTray", "OutTrayMailBox", RowKind::Boolean},
    {"FaxModule", "FAXUnit", RowKind::Boolean},
    {"FaxKit2", "FAXType", RowKind::IntegerIsTwo},
    {"PhonebookExpansion", "FAXMaxSpeedDial", RowKind::IntegerAtLeast999},
    {"Stacker", "OutTrayHCS", RowKind::Boolean},
    {"CancelGlossLimitation", "PrintLimitedOffCoating1", RowKind::IntegerNotZero},
    {"RegionalPaperSetting", "PaperSizeGroupSetting", RowKind::RegionalPaper},
    {"SwitchPaperSize", "PaperSize8KSetting", RowKind::SwitchPaperSize},
    {"SpeedModeSetting", "SpeedModeSetting", RowKind::IntegerNotZero},
    {"MinDigitPasscode", "MinPasswordLength", RowKind::Decimal},
    {"SelectAccountingID", "UserPromptSetting", RowKind::AccountingId},
};

// Indexed by the device value minus 1, so the order is part of the mapping: 3 gives "Legal13".
constexpr const char* kRegions[] = {"Mm", "Inch", "Legal13", "Kai", "Legal"};
// Indexed by the device value itself, from 0 to 2.
constexpr const char* kAccountingPrompts[] = {"None", "UserID", "AccountID"};
constexpr int kMailboxCount = 10;

// The decimal text of a device number, clamped to what the option names
// hold (three digits for booklet numbers, two for passcode lengths).
std::string ClampedDecimal(std::int32_t value, std::int32_t limit)
{
    // With a limit of 99, -5 gives "0", 42 gives "42" and 120 gives "99".
    if (value < 0) value = 0;
    if (value > limit) value = limit;
    return std::to_string(value);
}

// Up to three decimal numbers separated by "." as one version word; 0 when
// the text is not one.
std::uint32_t ParseRomLimit(const std::string& text)
{
    if (text.empty() || text.size() > 31) return 0;
    std::uint32_t parts[3] = {0, 0, 0};
    std::size_t part = 0;
    bool digit = false;
    for (char c : text) {
        if (c == '.') {
            if (!digit || ++part >= 3) return 0;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + static_cast<std::uint32_t>(c - '0');
            // Checking after every digit keeps the next multiplication within 32 bits: 0xFFFFFF
            // times 10 plus 9 still fits.
            if (parts[part] > 0xFFFFFFu) return 0;
            digit = true;
        } else {
            return 0;
        }
    }
    // Refuses a text that ends in a dot, such as "1.2.".
    if (!digit) return 0;
    // Parts that are not given count as 0. "1.2.3" becomes 0x010203 and "2.1" becomes 0x020100, so
    // plain integer comparison orders the versions.
    return parts[0] << 16 | parts[1] << 8 | parts[2];
}

// The mailbox number of "PermissionMailbox1".."PermissionMailbox10", or 0.
int MailboxNumber(const std::string& keyword)
{
    constexpr std::string_view prefix = "PermissionMailbox";
    if (keyword.size() <= prefix.size() || keyword.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string number = keyword.substr(prefix.size());
    // Comparing with the text of each number accepts just the exact spelling:
    // "PermissionMailbox10" gives 10, while "PermissionMailbox01" and "PermissionMailbox11" give
    // 0.
    for (int n = 1; n <= kMailboxCount; ++n)
        if (number == std::to_string(n)) return n;
    return 0;
}

}  // namespace

bool CADCInfomationControl::ReadBoolean(const char* name, bool& flag)
{
    // On failure the caller's flag is left as it was, so a flag that starts as false reads as "not
    // installed".
    std::uint16_t value = 0;
    if (!AdcSucceeded(AdcGetValueBoolean(device_, name, 0, &value))) return false;
    flag = value != 0;
    return true;
}

std::string CADCInfomationControl::BooleanText(const char* name)
{
    bool flag = false;
    // The empty text lets callers tell a failed read from a real "False" and leave the setting
    // alone.
    if (!ReadBoolean(name, flag)) return std::string();
    return flag ? "True" : "False";
}

bool CADCInfomationControl::ReadInteger(const char* name, std::int32_t& value)
{
    return AdcSucceeded(AdcGetValueInteger(device_, name, 0, &value));
}

// The list order has effects beyond the order of writing. ReadFinisher may also set
// "TriFoldOutputTray", and ReadHolePunching looks at the pending "Finisher", so it sees the
// device's answer when "Finisher" comes earlier in the list and the current option when it does
// not.
void CADCInfomationControl::ReadInstalledOptions(const std::list<std::string>& keywords)
{
    for (const std::string& keyword : keywords) {
        if (const int mailbox = MailboxNumber(keyword)) {
            std::int32_t mask = 0;
            // Bit n - 1 of the mask belongs to mailbox n, and a set bit means "False". A mask of 5
            // (binary 101) gives "False" for mailboxes 1 and 3 and "True" for the others. A failed
            // read stores nothing.
            if (ReadInteger("MonopolyMailboxBin", mask))
                pending_[keyword] = (static_cast<std::uint32_t>(mask) >> (mailbox - 1) & 1u) ? "False" : "True";
            continue;
        }
        if (keyword == "ROMVersion") {
            ReadRomVersion();
        } else if (keyword == "InstalledMemory") {
            ReadInstalledMemory();
        } else if (keyword == "TrayComposition") {
            ReadTrayComposition();
        } else if (keyword == "HCFTray") {
            ReadHcfTray();
        } else if (keyword == "Finisher") {
            ReadFinisher();
        } else if (keyword == "HolePunchingSettings") {
            ReadHolePunching();
        } else {
            // A keyword found in no row simply runs through the loop and leaves no entry.
            for (const OptionRow& row : kOptionRows) {
                if (keyword != row.keyword) continue;
                if (row.kind == RowKind::Boolean) {
                    std::string text = BooleanText(row.deviceValue);
                    if (!text.empty()) pending_[keyword] = text;
                    break;
                }
                std::int32_t value = 0;
                // A failed read leaves the row loop without an entry, so the feature keeps its
                // current option.
                if (!ReadInteger(row.deviceValue, value)) break;
                std::string option;
                switch (row.kind) {
                case RowKind::IntegerIsOne: option = value == 1 ? "True" : "False"; break;
                case RowKind::IntegerIsTwo: option = value == 2 ? "True" : "False"; break;
                case RowKind::IntegerNotZero: option = value != 0 ? "True" : "False"; break;
                case RowKind::IntegerAtLeast999: option = value >= 999 ? "True" : "False"; break;
                case RowKind::Decimal: option = ClampedDecimal(value, 99); break;
                // A value of 1200 is held to the limit and gives "MaxBookletNum_999".
                case RowKind::BookletNumber: option = "MaxBookletNum_" + ClampedDecimal(value, 999); break;
                case RowKind::RegionalPaper:
                    // The range test protects the index. A value outside 1 to 5 leaves the option
                    // empty, and the test after the switch then stores nothing.
                    if (value >= 1 && value <= 5) option = kRegions[value - 1];
                    break;
                case RowKind::SwitchPaperSize: option = value == 1 ? "Taiwan" : "GCO"; break;
                case RowKind::AccountingId:
                    // 1 gives "UserID"; a negative value or one above 2 gives "Both" without
                    // touching the array.
                    option = value >= 0 && value <= 2 ? kAccountingPrompts[value] : "Both";
                    break;
                // Boolean rows have left the loop before the switch; the case is there to keep the
                // enumeration complete.
                case RowKind::Boolean: break;
                }
                if (!option.empty()) pending_[keyword] = option;
                // The breaks inside the switch leave the switch alone; this one ends the search
                // through the rows.
                break;
            }
        }
    }
}

void CADCInfomationControl::ReadRomVersion()
{
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t revision = 0;
    if (!ReadInteger("PrinterRomVersionMajor", major) || !ReadInteger("PrinterRomVersionMinor", minor) ||
        !ReadInteger("PrinterRomVersionRevision", revision))
        return;
    // Packed in the same layout as ParseRomLimit, so the two words can be compared directly.
    const std::uint32_t version = static_cast<std::uint32_t>(major) << 16 | static_cast<std::uint32_t>(minor) << 8 |
                                  static_cast<std::uint32_t>(revision);
    // Three zero answers count as no version, and the setting is left alone.
    if (version == 0) return;
    std::vector<std::string> options;
    if (FAILED(data_->EnumOptionsToVector("ROMVersion", options, 0)) || options.empty()) return;
    // The first option whose limit lies above the version wins, so the options must come in rising
    // order of limit. With limits 1.5.0 and 2.0.0, version 1.7.0 passes the first and takes the
    // second option. The last option is not asked for a limit, as it takes whatever is left.
    for (std::size_t i = 0; i + 1 < options.size(); ++i) {
        std::vector<std::string> limits;
        if (FAILED(data_->GetOptionAttributeList("ROMVersion", options[i], "*Marrow_ROMLimit:", limits)) ||
            limits.empty())
            return;
        const std::uint32_t limit = ParseRomLimit(limits.front());
        // An unreadable limit ends the search with nothing stored. Skipping it would let a later
        // option claim versions that belong to this one.
        if (limit == 0) return;
        if (version < limit) {
            pending_["ROMVersion"] = options[i];
            return;
        }
    }
    // Reached when the version is at or above every limit, or when there is a single option.
    pending_["ROMVersion"] = options.back();
}

void CADCInfomationControl::ReadInstalledMemory()
{
    std::int32_t megabytes = 0;
    if (!ReadInteger("MemorySizeInMByte", megabytes)) return;
    std::vector<std::string> options;
    if (FAILED(data_->EnumOptionsToVector("InstalledMemory", options, 0))) return;
    // The size must match exactly; there is no nearest choice. Unlike the version search, an
    // option without a usable number is passed over, since each option stands by itself here. With
    // no match nothing is stored.
    for (const std::string& option : options) {
        std::vector<std::string> map;
        if (FAILED(data_->GetOptionAttributeList("InstalledMemory", option, "*DdmMap:", map)) || map.empty()) continue;
        std::int32_t value = 0;
        if (ParseWholeNumber(map.front(), value) && value == megabytes) {
            pending_["InstalledMemory"] = option;
            return;
        }
    }
}

// Code 9 is the one that counts: an option constrained with another code, or not among the
// collected items, is not hidden.
bool CADCInfomationControl::IsHiddenOption(const std::string& feature, const std::string& option)
{
    CCstOptionsInfo constrained;
    data_->CollectConstrainedOptions(nullptr, 0, feature, constrained);
    for (const CCstOptionsInfo::Item& item : constrained.GetItems())
        if (item.option == option && item.code == 9) return true;
    return false;
}

void CADCInfomationControl::ReadTrayComposition()
{
    // All flags start as false and the results of the reads are ignored, so a tray whose read
    // fails counts as absent.
    bool ex1 = false, ex2 = false, ex2Hcf = false, ex3 = false, ex3Hcf = false;
    ReadBoolean("InTrayEx1", ex1);
    ReadBoolean("InTrayEx2", ex2);
    ReadBoolean("InTrayEx2HCF", ex2Hcf);
    ReadBoolean("InTrayEx3", ex3);
    ReadBoolean("InTrayEx3HCF", ex3Hcf);

    std::string option;
    // Tested from the largest set-up down, so the high-capacity answers win over the plain ones.
    // The "4TrayHC" chosen here also changes the tray numbers that ReadTrayPapers gives.
    if (ex2Hcf || ex3Hcf) {
        option = "4TrayHC";
    } else if (ex3) {
        option = "4Tray";
    } else if (ex2) {
        // This answer alone does not settle the tray count: "3Tray" is used if the description
        // lists it and it is not hidden, otherwise "4Tray".
        std::vector<std::string> options;
        data_->EnumOptionsToVector("TrayComposition", options, 0);
        bool threeTrays = false;
        for (const std::string& o : options)
            if (o == "3Tray") threeTrays = true;
        option = threeTrays && !IsHiddenOption("TrayComposition", "3Tray") ? "3Tray" : "4Tray";
    } else if (ex1) {
        option = "2Tray";
    } else {
        // With no extra tray reported, the description's default applies. If it cannot be read,
        // the entry is stored empty, which GetPendingOrCurrentOption treats as not pending.
        std::vector<std::string> defaults;
        if (SUCCEEDED(data_->GetFeatureAttributeList("TrayComposition", "DefaultOption", defaults)) &&
            !defaults.empty())
            option = defaults.front();
    }
    pending_["TrayComposition"] = option;
}

void CADCInfomationControl::ReadHcfTray()
{
    // The order is the priority: the search stops at the first feeder present, so a device that
    // reports both "InTrayHCF" and "InTrayHCF2" gets "HCF1".
    constexpr const char* kFeeders[][2] = {
        {"InTrayHCF", "HCF1"}, {"InTrayHCF2", "HCF2"}, {"InTrayHCFA3", "HCF1A3"}, {"InTrayHCFA3_2", "HCF2A3"}};
    std::string option = "None";
    for (const auto& feeder : kFeeders) {
        bool present = false;
        if (ReadBoolean(feeder[0], present) && present) {
            option = feeder[1];
            break;
        }
    }
    // Written in every case; when all reads fail the entry is "None".
    pending_["HCFTray"] = option;
}

void CADCInfomationControl::ReadFinisher()
{
    std::int32_t type = 0;
    if (!ReadInteger("FinisherType", type)) return;
    // Three states: empty when the description has no "DFinisherFold" or the read fails, otherwise
    // "True" or "False".
    std::string fold;
    std::vector<std::string> options;
    if (SUCCEEDED(data_->EnumOptionsToVector("Finisher", options, 0)))
        for (const std::string& option : options)
            if (option == "DFinisherFold") fold = BooleanText("FinisherFolder");
    std::string finisher;
    switch (type) {
    case 2: finisher = "BFinisher"; break;
    case 4: finisher = "CFinisher"; break;
    // Type 5 covers two options, and the folder answer separates them. An empty fold falls to
    // "DFinisher".
    case 5: finisher = fold == "True" ? "DFinisherFold" : "DFinisher"; break;
    case 6: finisher = "AFinisher"; break;
    case 7: finisher = "SBFinisher"; break;
    default: finisher = "None"; break;
    }
    pending_["Finisher"] = finisher;
    // The fold state is stored even if "TriFoldOutputTray" is not in the keyword list.
    if (!fold.empty()) pending_["TriFoldOutputTray"] = fold;
}

void CADCInfomationControl::ReadHolePunching()
{
    bool two = false, three = false, four = false, twoFour = false, twoThree = false;
    ReadBoolean("FinisherPunchHole2", two);
    ReadBoolean("FinisherPunchHole3", three);
    ReadBoolean("FinisherPunchHole4", four);
    ReadBoolean("FinisherPunchHole2_4", twoFour);
    ReadBoolean("FinisherPunchHole2_3", twoThree);

    std::string option;
    // The combined units are tested before the single hole counts, so a device that reports both
    // "FinisherPunchHole2_4" and "FinisherPunchHole2" gets "2_4_Holes".
    if (twoFour) {
        option = "2_4_Holes";
    } else if (twoThree) {
        option = "2_3_Holes";
    } else if (two) {
        // With two holes present, three is tested before four: a device that reports all three
        // counts gets "2_3_Holes".
        option = three ? "2_3_Holes" : four ? "2_4_Holes" : "2_Holes";
    } else {
        option = three && four ? "3_4Holes" : three ? "3_Holes" : four ? "4_Holes" : "None";
    }
    std::string finisher;
    // A "CFinisher" turns the 2 and 3 hole answer into "3_Holes". If the finisher cannot be found,
    // the option stays as decoded.
    if (option == "2_3_Holes" && GetPendingOrCurrentOption("Finisher", finisher) == S_OK && finisher == "CFinisher")
        option = "3_Holes";
    pending_["HolePunchingSettings"] = option;
}

}  // namespace Kvpf
