// The description query routines.
#include "routines/queryroutines.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "support/convert.h"
#include "routines/customization.h"
#include "dxd/dxdaccess.h"
#include "dxd/dxdsingleton.h"
#include "resources/resourcedllname.h"
#include "resources/resourcehandler.h"
#include "spooler/printercontext.h"
#include "win/environment.h"
#include "win/message.h"
#include "win/nls.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/shell.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

// The value of a feature; empty when it cannot be read.
std::string ValueOf(IDeviceModelMgr& manager, const std::string& feature)
{
    // A failed read may have left text behind, so it is cleared; callers compare against keywords
    // and rely on the empty text matching none of them.
    std::string value;
    if (FAILED(manager.GetOptionA(feature, value))) value.clear();
    return value;
}

std::string ValueOf(IDataMgr& data, const std::string& feature)
{
    std::string value;
    if (FAILED(data.GetOptionA(feature, value))) value.clear();
    return value;
}

// Whether the feature's value can be read, and the value.
bool ReadValue(IDeviceModelMgr& manager, const std::string& feature, std::string& value)
{
    // Unlike ValueOf, this tells a failed read from a value that is really empty.
    // GetStaplePositions and GetPunchPositions need that to answer 0 for a feature that cannot be
    // read.
    value.clear();
    if (SUCCEEDED(manager.GetOptionA(feature, value))) return true;
    value.clear();
    return false;
}

// The first entry of the "*DdmMap:" attribute of a "PaperSize" option.
bool ReadDdmMap(IDeviceModelMgr& manager, const std::string& option, std::string& entry)
{
    std::vector<std::string> values;
    // A successful call with an empty list counts as a failure too, which keeps front() below
    // valid.
    if (FAILED(manager.GetOptionAttributeList("PaperSize", option, "*DdmMap:", values)) || values.empty())
        return false;
    entry = values.front();
    return true;
}

std::u16string DecimalText(std::int64_t value) { return Utf8ToWide(std::to_string(value)); }

// The CRC table of polynomial 0x1021, most significant bit first.
constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // The index enters at the top byte, and crc may grow past 16 bits because just bit 15 is
        // tested; the cast below drops the excess. For i = 1, seven shifts turn 0x0100 into
        // 0x8000, and the eighth gives 0x10000 ^ 0x1021, stored as 0x1021.
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

// Built at compile time, so ComputeCrc16 needs no set-up call and threads share a constant table.
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

BYTE ReverseBits(BYTE b)
{
    BYTE r = 0;
    // Bit 0 moves to bit 7, bit 1 to bit 6 and so on: 0x01 becomes 0x80 and 0x06 becomes 0x60.
    for (int bit = 0; bit < 8; ++bit)
        if (b & (1u << bit)) r = static_cast<BYTE>(r | (0x80u >> bit));
    return r;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string FormatInserts(const std::u16string& format, std::initializer_list<std::u16string> inserts)
{
    // FormatMessageW accepts insert numbers %1 to %99. Every slot starts at an empty text, so a
    // format naming more inserts than were given still finds a valid pointer.
    constexpr std::size_t kInsertNumbers = 99;
    static const char16_t kEmpty[] = u"";
    std::vector<DWORD_PTR> arguments(kInsertNumbers, reinterpret_cast<DWORD_PTR>(kEmpty));
    std::size_t given = 0;
    // The slots borrow the strings' buffers, which live in the caller's list until this call
    // returns. The count is not checked here, so a call may give at most 99 inserts.
    for (const std::u16string& insert : inserts) arguments[given++] = reinterpret_cast<DWORD_PTR>(insert.c_str());
    LPWSTR text = nullptr;
    // With the allocate flag the buffer parameter receives the address of a pointer, hence the
    // cast of &text. With the array flag the last argument is read as an array of pointer-sized
    // values instead of a real va_list.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING |
                                 FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             format.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&text), 0,
                             reinterpret_cast<va_list*>(arguments.data()));
    // The system allocated the text, so it needs an owner; the owner is destroyed after the
    // returned string has been copied from it.
    win::ScopedLocal owner(text);
    return n == 0 ? std::u16string() : std::u16string(text, n);
}

// ---------------------------------------------------------------------------
// Settings and description.

UINT GetDxdCodePage(IDeviceModelMgr& manager)
{
    std::string featureSet;
    std::vector<std::string> values;
    if (!ReadValue(manager, "pfsst_FeatureSet", featureSet) ||
        FAILED(manager.GetOptionAttributeList("pfsst_FeatureSet", featureSet, "*CodePage:", values)))
        values.clear();
    // Both failures above end in an empty list, which makes CodePageFromAttribute fall back to the
    // system's page.
    return CodePageFromAttribute(values);
}

UINT CodePageFromAttribute(const std::vector<std::string>& codePage)
{
    std::uint32_t number = 0;
    // An entry of 0 is refused although it parses: Windows reads 0 as "the default ANSI page", and
    // GetACP gives the actual number instead.
    if (!codePage.empty() && ParseWholeNumber(codePage.front(), number) && number != 0) return number;
    return GetACP();
}

bool IsPrinterDataFeature(IDataMgr& data, const std::string& feature)
{
    return !feature.empty() && data.Context().Storage(feature).InPrinterData();
}

bool IsDialogKeptFeature(const std::string& feature) { return feature == "TrimWidthLongEdgeSize"; }

bool IsJobDataFeature(IDeviceModelMgr& manager, const std::string& feature)
{
    // A feature with a storage entry is judged by that entry alone. One without an entry must be
    // in the manager's list, and a failed enumeration answers false.
    const FeatureStorage storage = manager.Context().Storage(feature);
    if (!storage.IsDescribed()) {
        std::vector<std::string> listed;
        return SUCCEEDED(manager.EnumFeaturesToVector(listed)) &&
               std::find(listed.begin(), listed.end(), feature) != listed.end();
    }
    return storage.GoesWithJob();
}

void ApplyFeatureValuePairs(IDeviceModelMgr& manager, std::size_t size, const BYTE* block)
{
    if (!block) return;
    const char* text = reinterpret_cast<const char*>(block);
    // The next zero-terminated string at offset, or false when it does not
    // end inside the block.
    auto next = [&](std::size_t& offset, std::string& out) {
        // This test comes before the subtraction below, which would wrap around to a huge length
        // if offset were past size.
        if (offset >= size) return false;
        const void* end = std::memchr(text + offset, 0, size - offset);
        if (!end) return false;
        out.assign(text + offset, static_cast<const char*>(end));
        // Steps over the text and its terminating zero, so offset can reach size but not pass it.
        offset += out.size() + 1;
        return true;
    };
    std::size_t offset = 0;
    std::string feature, value;
    // The order of the tests matters: the value is read after the name is known not to be empty.
    // For "A\0On\0\0" the offset goes 0, 2, 5, 6: A is set to On, then the empty name stops the
    // loop. A name without a complete value is dropped, but pairs before it stay applied, and an
    // empty value is passed on.
    while (next(offset, feature) && !feature.empty() && next(offset, value))
        if (IsJobDataFeature(manager, feature)) manager.SetOptionA(feature, value);
}

int GetTrayComposition(IDataMgr& data, int tray)
{
    std::string composition;
    // Without a readable composition the number is handed back as it is, even 0; with one, 0
    // becomes 1 and negative numbers pass through unchanged.
    if (FAILED(data.GetOptionA("TrayComposition", composition))) return tray;
    if (tray == 0) return 1;
    if (tray < 0) return tray;
    // In this composition trays 1 and 2 keep their numbers, 3 and 4 move up by two, and higher
    // ones by one: 3 becomes 5 and 7 becomes 8.
    if (composition == "4TrayHC") {
        if (tray <= 2) return tray;
        if (tray <= 4) return tray + 2;
        return tray + 1;
    }
    // For other compositions the numbers shift from tray 5 on: 4 stays 4 and 5 becomes 6.
    return tray <= 4 ? tray : tray + 1;
}

int GetTrayPaperNumber(IDataMgr& data, int tray)
{
    const int number = GetTrayComposition(data, tray);
    // No settings are read when the two numbers agree or the user's number is not a real tray;
    // tray 0 can therefore come back as 1.
    if (number == tray || tray <= 0) return number;
    const auto kept = [&](int n) {
        std::string size;
        return SUCCEEDED(data.GetOptionA("PaperSize_Tray" + std::to_string(n), size)) && !size.empty();
    };
    // If user tray 5 counts as 6, the answer is 5 just when "PaperSize_Tray6" is empty or
    // unreadable and "PaperSize_Tray5" holds a size. With neither kept, the printer's number 6
    // stands.
    return !kept(number) && kept(tray) ? tray : number;
}

std::string PaperSizeOfDimensions(IDataMgr& data, std::int32_t width, std::int32_t length)
{
    // A side within this many micrometres of an option's is that option's.
    constexpr std::int64_t kTolerance = 1000;
    if (width <= 0 || length <= 0) return {};
    std::vector<std::string> options;
    if (FAILED(data.EnumOptionsToVector("PaperSize", options, 0))) return {};
    // Sorting the sides makes the match independent of the way round, and 64 bits keep the
    // differences below from overflowing. A paper of 297000 by 210000 is compared as 210000 and
    // 297000, so an option side of 209500 matches 210000 while 211001 does not.
    const std::int64_t shorter = std::min(width, length);
    const std::int64_t longer = std::max(width, length);
    const auto within = [&](const std::string& text, std::int64_t side) {
        std::int32_t value = 0;
        return ParseWholeNumber(text, value) && value - side >= -kTolerance && value - side <= kTolerance;
    };
    // Collected once for the whole feature, before the loop, rather than once per option.
    CCstOptionsInfo constrained;
    data.CollectConstrainedOptions(nullptr, 0, "PaperSize", constrained);
    for (const std::string& option : options) {
        if (option == "SpecifySize") continue;
        std::vector<std::string> dimension;
        // The first entry is compared with the shorter side and the second with the longer, so the
        // attribute must list the shorter side first. Options with fewer than two entries or with
        // text that is no number are passed over.
        if (FAILED(data.GetOptionAttributeList("PaperSize", option, "PaperDimension", dimension)) ||
            dimension.size() < 2 || !within(dimension[0], shorter) || !within(dimension[1], longer))
            continue;
        const auto& items = constrained.GetItems();
        // The hide action alone rules an option out; an option constrained in another way is still
        // returned, and the search goes on past hidden ones.
        if (std::none_of(items.begin(), items.end(), [&](const CCstOptionsInfo::Item& item) {
                return item.option == option && item.code == kCstActionHide;
            }))
            return option;
    }
    return {};
}

bool HasOwnBookletSheet(const std::string& paper)
{
    static const char* const kBookletPages[] = {"A3", "A4", "A5", "B4", "B5", "Tabloid", "Letter", "Statement"};
    // The comparison is exact, including case, so a name that merely begins with "A4" has no sheet
    // of its own.
    return std::any_of(std::begin(kBookletPages), std::end(kBookletPages), [&](const char* p) { return paper == p; });
}

bool GetBookletSheetSize(IDeviceModelMgr& manager, const std::string& paper, const std::string& output,
                         std::string& sheet)
{
    // The booklet fitted to its paper is printed on the booklet paper the
    // person chose, also where that is the sheet two of its pages fill
    // (Letter pages on Tabloid): the job's page size is that paper.
    if (ValueOf(manager, "BookletFitToNewPage") != "Off" && output.find("PaperFromTray") == std::string::npos) {
        // An unreadable "BookletFitToNewPage" also ends up here, because its empty text is not
        // "Off".
        sheet = output;
        return true;
    }
    // Reached when fitting is off or the output name contains "PaperFromTray". B5 pages keep B5; a
    // size outside the list gets Tabloid in a letter region and A3 elsewhere.
    sheet = HasOwnBookletSheet(paper) ? paper : (IsLetterPaperRegion() ? "Tabloid" : "A3");
    return true;
}

std::string GetSheetOrientation(IDeviceModelMgr& manager)
{
    // Anything but "Portrait", an unreadable value included, counts as landscape.
    bool portrait = ValueOf(manager, "Orientation") == "Portrait";
    std::string nUp = ValueOf(manager, "MultipleUp");
    // One, four, nine and sixteen pages form square grids, which leave the sheet the way the page
    // is. Other values turn it, and so does an unreadable one, whose empty text is not in this
    // list.
    bool keeps = nUp == "None" || nUp == "4Up" || nUp == "9Up" || nUp == "16Up";
    if (!keeps) portrait = !portrait;
    return portrait ? "Portrait" : "Landscape";
}

int GetStaplePositions(IDeviceModelMgr& manager)
{
    std::string staple;
    if (!ReadValue(manager, "StapleInMenu", staple)) return 0;
    // Tested before "Off", because this fold staples by itself: the code is 11 even when the
    // staple menu is off.
    if (ValueOf(manager, "FoldingType") == "BiFoldAndStapleMultiple") return 11;
    // Anything but "False" counts as mixed sizes here, an unreadable value included, whereas
    // GetPunchPositions asks for "True". Mixed sizes use codes 9 and 10 and ignore the position
    // settings.
    if (ValueOf(manager, "EnableMixSizePrint") != "False") {
        if (staple == "Off") return 0;
        return staple == "Staple1" ? 9 : 10;
    }
    if (staple == "Off") return 0;

    // One line of a position table: the picture codes for both sheet orientations. Each table must
    // end with a null position, which catches unknown or empty positions and is what stops the
    // search loop.
    struct Row {
        const char* position;  // null: any other value
        int portrait;
        int landscape;
    };
    static const Row kOneStaple[] = {
        {"P_TL_L_TL", 2, 2}, {"P_TL_L_TR", 2, 4}, {"P_BL_L_TL", 8, 2}, {"P_TR_L_BR", 4, 6}, {nullptr, 6, 8}};
    static const Row kTwoStaples[] = {{"P_L_L_T", 1, 3}, {"P_T_L_R", 3, 5}, {"P_B_L_L", 7, 1}, {nullptr, 5, 7}};
    static const Row kOtherStaples[] = {
        {"P_L_L_T", 12, 13}, {"P_T_L_R", 13, 14}, {"P_B_L_L", 15, 12}, {nullptr, 14, 15}};

    const Row* rows = kOtherStaples;
    std::string position;
    if (staple == "Staple1") {
        rows = kOneStaple;
        position = ValueOf(manager, "1Staple");
    } else {
        // Two staples and the remaining staple kinds use different tables but share the position
        // feature "2Staple".
        rows = staple == "Staple2" ? kTwoStaples : kOtherStaples;
        position = ValueOf(manager, "2Staple");
    }
    // The sheet's orientation counts, not the page's. With "Staple2" at "P_L_L_T", a portrait page
    // gives 1, but the same page under a layout that turns the sheet gives 3.
    bool portrait = GetSheetOrientation(manager) == "Portrait";
    for (const Row* row = rows;; ++row)
        if (!row->position || position == row->position) return portrait ? row->portrait : row->landscape;
}

int GetPunchPositions(IDeviceModelMgr& manager)
{
    std::string punch;
    if (!ReadValue(manager, "PunchHoleInMenu", punch)) return 0;
    // Mixed sizes have one code for punching, whatever the position; "None" is excluded here so
    // that it still gives 0 below.
    if (ValueOf(manager, "EnableMixSizePrint") == "True" && punch != "None") return 5;
    if (punch == "None") return 0;
    // Punching has no position feature of its own here; it follows the one the staple codes read.
    // An unknown or empty position falls to the last line.
    std::string position = ValueOf(manager, "2Staple");
    bool portrait = GetSheetOrientation(manager) == "Portrait";
    if (position == "P_L_L_T") return portrait ? 1 : 2;
    if (position == "P_T_L_R") return portrait ? 2 : 3;
    if (position == "P_B_L_L") return portrait ? 4 : 1;
    return portrait ? 3 : 4;
}

int GetFoldingOptions(IDeviceModelMgr& manager)
{
    static const std::pair<const char*, int> kFolding[] = {
        {"Off", 0},
        {"BiFoldSingleInside", 4},
        {"BiFoldSingleOutside", 4},
        {"BiFoldMutiple", 5},
        {"BiFoldAndStapleMultiple", 5},
        {"CTriFoldSingleInside", 3},
        {"CTriFoldSingleOutside", 3},
        {"ZTriFoldSingleInside", 2},
        {"ZTriFoldSingleOutside", 2},
    };
    std::string folding = ValueOf(manager, "FoldingType");
    // An unreadable or unlisted folding type keeps code 0, the same as "Off".
    int code = 0;
    for (const auto& [name, value] : kFolding)
        if (folding == name) code = value;
    // The Z-fold of half sheets is read last and replaces whatever code the table gave: 6 with
    // mixed sizes, otherwise 1.
    if (ValueOf(manager, "ZFoldHalfSheet") == "On") code = ValueOf(manager, "EnableMixSizePrint") == "True" ? 6 : 1;
    return code;
}

std::int32_t LowerLimitFromMicrometres(std::int32_t minimum)
{
    // 148050 gives 1481 and 148000 gives 1480; rounding down would allow a size just below the
    // limit. The remainder is tested for being above zero because division already rounds negative
    // values up.
    return minimum / 100 + (minimum % 100 > 0 ? 1 : 0);
}

// 297099 gives 2970, so the converted limit does not exceed the one given.
std::int32_t UpperLimitFromMicrometres(std::int32_t maximum) { return maximum / 100; }

std::string MapPaperSizeToDevmode(IDeviceModelMgr& manager, const std::string& option)
{
    if (option == "NotDefined") return "0";
    std::vector<std::string> options;
    if (FAILED(manager.EnumOptionsToVector("PaperSize", options, kPaperListStandard))) return "0";
    // The standard list decides first: an option found there without a readable map entry gives
    // "0" and is not looked up in the other lists.
    if (std::find(options.begin(), options.end(), option) != options.end()) {
        std::string entry;
        if (!ReadDdmMap(manager, option, entry)) return "0";
        // Lenient: a "*DdmMap:" number.
        return std::to_string(StringToInt(entry));
    }
    // Forms are searched before custom sizes, so a name in both gets a form number. The number is
    // the base plus the position in the list, making the third form 20002; it stays meaningful
    // only while the list keeps its order.
    for (auto [flag, base] : {std::pair<DWORD, int>{kPaperListForms, 20000}, {kPaperListCustom, 10000}}) {
        options.clear();
        if (FAILED(manager.EnumOptionsToVector("PaperSize", options, flag))) return "0";
        auto found = std::find(options.begin(), options.end(), option);
        if (found != options.end()) return std::to_string(base + (found - options.begin()));
    }
    return "256";
}

std::string MapDevmodeToPaperSize(IDeviceModelMgr& manager, const std::string& number)
{
    std::uint32_t paper = 0;
    if (!ParseWholeNumber(number, paper) || paper == 0) return "NotDefined";
    // Numbers from 20000 on index the forms, and 10000 to 19999 the custom sizes: 10003 is the
    // fourth custom size. This undoes the numbering of MapPaperSizeToDevmode.
    if (paper >= 10000) {
        DWORD flag = paper >= 20000 ? kPaperListForms : kPaperListCustom;
        std::uint32_t base = paper >= 20000 ? 20000 : 10000;
        std::vector<std::string> options;
        if (FAILED(manager.EnumOptionsToVector("PaperSize", options, flag))) return "NotDefined";
        // An index past the end of the list is not an error; the number is then looked for among
        // the standard map entries below.
        if (paper - base < options.size()) return options[paper - base];
    }
    std::vector<std::string> options;
    if (FAILED(manager.EnumOptionsToVector("PaperSize", options, kPaperListStandard))) return "NotDefined";
    for (const std::string& option : options) {
        std::string entry;
        // An option without a map entry is skipped so that it does not end the search for the
        // others.
        if (!ReadDdmMap(manager, option, entry)) continue;
        std::uint32_t mapped = 0;
        // Numbers are compared, not their texts, and the first option with the number wins when
        // several share it.
        if (ParseWholeNumber(entry, mapped, kBaseHexPrefixed) && mapped == paper) return option;
    }
    return "NotDefined";
}

bool IsWatermarkSelected(IDeviceModelMgr& manager)
{
    std::u16string name;
    return SUCCEEDED(manager.GetOptionW("wmName", name)) && !name.empty();
}

bool IsHeaderFooterPrinted(IDeviceModelMgr& manager)
{
    static const char* const kItems[] = {"HFUserNameToPrint", "HFUserIDToPrint", "HFDocNameToPrint",
                                         "HFPageNumberToPrint", "HFDateToPrint", "HFTimeToPrint"};
    // One item set to "On" is enough; items that cannot be read count as off.
    return std::any_of(std::begin(kItems), std::end(kItems),
                       [&](const char* item) { return ValueOf(manager, item) == "On"; });
}

bool IsCenterOutputBinDefault(IDeviceModelMgr& manager)
{
    std::string value;
    return SUCCEEDED(manager.GetGlobalAttributeString("*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", value)) &&
           value == "True";
}

bool IsCurrentOption(IDataMgr& data, const std::string& feature, const std::string& option)
{
    std::string value;
    // The read must succeed, so a failed read does not match even when the option asked for is
    // empty.
    return SUCCEEDED(data.GetOptionA(feature, value)) && value == option;
}

HRESULT GetBidiFeatureName(IDataMgr& data, std::string& name)
{
    std::string featureSet;
    if (FAILED(data.GetOptionA("pfsst_FeatureSet", featureSet))) return E_FAIL;
    if (featureSet == "KV" || featureSet == "ZEL") {
        name = "GetTrayInfomation";
        return S_OK;
    }
    if (featureSet == "MQ") {
        name = "BiDirectionalCommunication";
        return S_OK;
    }
    // Reached for a feature set outside the three above, while an unreadable one has already
    // failed; in both cases name is left as the caller had it.
    return E_FAIL;
}

namespace {

// The answers of the thread's open warning-display scopes, by manager.
struct KeptWarningDisplay {
    // Counts nested scopes, so an inner one that closes does not drop the answers an outer one
    // still uses.
    int depth = 0;
    // The pointers serve as identity keys and own nothing, so the entries must not be relied on
    // beyond the managers' lifetime.
    std::vector<std::pair<const IDeviceModelMgr*, bool>> answers;
};

KeptWarningDisplay& ThreadWarningDisplay()
{
    // Each thread has its own copy, so no lock is needed, and a scope opened on one thread has no
    // effect on another.
    thread_local KeptWarningDisplay kept;
    return kept;
}

}  // namespace

WarningDisplayScope::WarningDisplayScope() { ++ThreadWarningDisplay().depth; }

// Must run on the thread that opened the scope, because it lowers that thread's depth.
WarningDisplayScope::~WarningDisplayScope()
{
    KeptWarningDisplay& kept = ThreadWarningDisplay();
    if (--kept.depth == 0) kept.answers.clear();
}

// The depth is left alone: scopes stay open, and the next question reads the option afresh and
// keeps the new answer.
void ForgetWarningDisplay() { ThreadWarningDisplay().answers.clear(); }

bool IsWarningDisplayEnabled(IDeviceModelMgr& manager)
{
    KeptWarningDisplay& kept = ThreadWarningDisplay();
    // Without an open scope each call reads the setting and nothing is kept, so no stale answer
    // can outlive a scope.
    if (kept.depth == 0) return ValueOf(manager, "WarningDisplaying") == "Show";
    for (const auto& [asked, shown] : kept.answers)
        if (asked == &manager) return shown;
    const bool shown = ValueOf(manager, "WarningDisplaying") == "Show";
    // A failed read is kept as false as well and is not tried again until the answers are dropped.
    kept.answers.emplace_back(&manager, shown);
    return shown;
}

bool CheckOptionChangeAllowed(IDataMgr& data, const std::string& feature, const std::string& option)
{
    IDeviceModelMgr* manager = data.GetDeviceModelMgr();
    CDriverCustomizeInfo customize(manager, data.GetPrinterHandle());
    if (!customize.IsCustomizedDriver()) return true;
    // Choosing the option already set changes nothing, so it is allowed even for a locked feature.
    if (ValueOf(data, feature) == option) return true;
    // Without a manager no feature can be seen as locked.
    if (!manager) return true;

    // A locked feature may still be moved back to its fixed option. When that option cannot be
    // determined, the change is refused.
    std::string fixed;
    if (IsNotChangeable(*manager, feature) && !(GetDefaultOption(*manager, feature, fixed) && fixed == option))
        return false;

    // A blocking line whose cause is a locked feature at its fixed option
    // cannot be lifted by the user.
    CWhyCstInfo why;
    data.CheckSelectionFlagged(nullptr, 0, feature, option, why);
    const std::int32_t action = why.GetAction();
    const CstEntryList& causes = why.GetCauses();
    // Both halves are needed: a blocking action whose causes are not locked can be resolved by
    // changing those causes, which the solutions below are asked about.
    if ((action == kCstActionNotAllowed || action == kCstActionDimOut || action == kCstActionHide) &&
        std::any_of(causes.begin(), causes.end(),
                    [&](const CstEntry& cause) { return IsFixedToOption(*manager, cause.feature, cause.option); }))
        return false;

    // A resolution that would move a locked feature off its fixed option
    // cannot be carried out; one that keeps it there changes nothing locked.
    CFinalSolutionsInfo solutions;
    data.CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions);
    const CstEntryList& items = solutions.GetItems();
    // An empty list of solutions allows the change, as there is nothing that would move a locked
    // feature.
    return std::none_of(items.begin(), items.end(), [&](const CstEntry& item) {
        return IsNotChangeable(*manager, item.feature) && !IsFixedToOption(*manager, item.feature, item.option);
    });
}

WORD GetDxdModelId(CDeviceDescription_PlugIn* description)
{
    if (!description) return 0;
    CDXDAccess access(description);
    std::string value;
    // The mask keeps bits 4 to 15, so "0x1A2B" gives 0x1A20.
    if (!access.GetChildValue(nullptr, "*ModelID:", 0, value)) return 0;
    // Lenient: the "*ModelID:" is "0x" hexadecimal.
    return static_cast<WORD>(static_cast<std::uint32_t>(StringToInt(value)) & 0xFFF0u);
}

DWORD GetDataTypeSize(const char* type)
{
    if (!type) return 0;
    // Type texts are at most 63 characters; anything beyond is not read.
    std::string text(type, strnlen(type, 63));
    // A type without a parenthesis is a single element. With one, the digits right after it are
    // the count: "WORD(4)" gives 8 bytes, and empty parentheses give 0.
    DWORD count = 1;
    std::size_t open = text.find('(');
    if (open != std::string::npos) {
        count = 0;
        for (std::size_t i = open + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            count = count * 10 + static_cast<DWORD>(text[i] - '0');
    }
    static const std::pair<const char*, DWORD> kTypes[] = {
        {"BOOL", 1},  {"BYTE", 1}, {"WORD", 2},  {"DWORD", 4},  {"CHAR", 1},
        {"SHORT", 2}, {"LONG", 4}, {"FLOAT", 4}, {"DOUBLE", 8}, {"STR", 2},
    };
    // Names are matched as prefixes, so that "BYTE(16)" finds "BYTE". No name in the table begins
    // with another, so their order does not matter.
    for (const auto& [name, size] : kTypes)
        if (text.rfind(name, 0) == 0) return size * count;
    return 0;
}

// ---------------------------------------------------------------------------
// Text, system and locale.

std::u16string FormatTenthsText(IResourceHandler& resources, const std::u16string& libraryNames,
                                WCHAR decimalSeparator, std::int32_t tenths)
{
    const std::int64_t value = tenths;
    if (value % 10 == 0) return DecimalText(value / 10);
    std::u16string format;
    if (!resources.LoadString(libraryNames, kIdsTenthsNumber, format)) return {};
    // The separator is replaced in the loaded format, before the inserts go in, so a dot inside an
    // insert could not be mistaken for it.
    std::size_t dot = format.find(u'.');
    if (dot != std::u16string::npos) format[dot] = decimalSeparator;
    // The sign goes with the whole part, also when that part is 0.
    std::u16string whole = DecimalText(value / 10);
    // Integer division loses the sign between -9 and -1: -5 gives "-0" and "5", while -15 gives
    // "-1" and "5" without this help.
    if (value < 0 && value / 10 == 0) whole = u"-0";
    return FormatInserts(format, {whole, DecimalText(value < 0 ? -(value % 10) : value % 10)});
}

std::u16string FormatFormSizeText(HANDLE printer, const std::u16string& formName, WCHAR decimalSeparator,
                                  std::int32_t widthMicrometres, std::int32_t heightMicrometres)
{
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDxd(printer);
    if (!description) return {};
    CResourceHandler resources(description->GetDirectory());
    std::u16string libraries;
    if (!GetResourceDllName(description, "String", libraries)) return {};

    WCHAR measure[4] = {};
    // A failed query counts as not metric and leads to inches.
    const bool metric = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0 &&
                        std::u16string(measure) == u"0";
    // Metric sizes are cut to whole millimetres: 210500 gives 2100 tenths, shown as "210". Inches
    // are rounded to hundredths and then cut to tenths: 215900 becomes 2159, then 850, then 85,
    // shown with one decimal. The absolute value makes negative sizes round the same way as
    // positive ones.
    auto toTenths = [&](std::int32_t micrometres) -> std::int32_t {
        if (metric) return micrometres / 1000 * 10;
        std::int64_t tenthMm = micrometres / 100;
        std::int64_t hundredthsInch = (std::llabs(tenthMm) * 1000 / 254 + 5) / 10;
        if (tenthMm < 0) hundredthsInch = -hundredthsInch;
        return static_cast<std::int32_t>(hundredthsInch / 10);
    };
    std::u16string format;
    if (!resources.LoadString(libraries, metric ? kIdsFormSizeMetric : kIdsFormSizeInch, format)) return {};
    return FormatInserts(format,
                         {formName, FormatTenthsText(resources, libraries, decimalSeparator, toTenths(widthMicrometres)),
                          FormatTenthsText(resources, libraries, decimalSeparator, toTenths(heightMicrometres))});
}

bool IsLetterPaperRegion()
{
    WCHAR text[16] = {};
    // An unreadable country means no letter region, so LocalePaper then answers "A4".
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return false;
    std::uint32_t country = 0;
    if (!ParseWholeNumber(WideToUtf8(text), country)) return false;
    // The ranges leave gaps on purpose of the test: 55 and 593 lie outside them and count as A4
    // countries.
    return country == 1 || country == 2 || (country >= 50 && country <= 54) || (country >= 56 && country <= 59) ||
           (country >= 500 && country <= 592) || (country >= 594 && country <= 599);
}

// The result points to constant text that lives as long as the program; the caller must not free
// it.
const char* LocaleDefaultOption(const char* keyword)
{
    if (keyword == nullptr) return nullptr;
    if (std::strcmp(keyword, "Units") == 0) {
        WCHAR measure[2] = {};
        const bool metric = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 2) > 0 && measure[0] == u'0';
        return metric ? "Millimeter" : "Inches";
    }
    for (const char* paper : kLocalePaperFeatures)
        if (std::strcmp(keyword, paper) == 0) return LocalePaper();
    return nullptr;
}

const char* LocalePaper() { return IsLetterPaperRegion() ? "Letter" : "A4"; }

std::uint16_t ComputeCrc16(const BYTE* bytes, std::size_t count)
{
    // The register starts at 0, and each reversed byte enters at the low end, after the table step
    // on the old high byte. A single byte 0x01 gives 0x0080, and a 0x00 after it gives 0x8000.
    // Mixing the byte into the table index instead would change the results. No bytes give 0.
    std::uint16_t h = 0;
    for (std::size_t i = 0; i < count; ++i)
        h = static_cast<std::uint16_t>((h << 8) ^ kCrcTable[h >> 8] ^ ReverseBits(bytes[i]));
    return h;
}

bool GetSystemTempFolder(std::u16string& folder)
{
    for (const char16_t* source : {u"%TMP%\\", u"%TEMP%\\", u"%windir%\\"}) {
        WCHAR expanded[MAX_PATH];
        // The null token asks for the system's variables instead of a particular user's. A source
        // that cannot be expanded is passed over for the next one.
        if (!ExpandEnvironmentStringsForUserW(nullptr, source, expanded, MAX_PATH)) continue;
        folder = expanded;
        // A variable that is not set stays in the text as written, so an unchanged text means the
        // next source is tried. The folder is overwritten at each try and may hold such a text
        // when the answer is false.
        if (folder != source) return true;
    }
    return false;
}

bool GetProcessImageName(std::u16string& name)
{
    int count = 0;
    // The argument array and its strings are one allocation, released once through this owner; the
    // program's text is copied out before that.
    win::ScopedLocal block(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!block || count < 1) return false;
    std::u16string program = static_cast<LPWSTR*>(block.get())[0];
    std::size_t slash = program.rfind(u'\\');
    name = slash == std::u16string::npos ? program : program.substr(slash + 1);
    return true;
}

bool IsRunningInPrintHost()
{
    std::u16string image;
    if (!GetProcessImageName(image)) return false;
    WCHAR host[MAX_PATH];
    DWORD n = GetPrintHostImageNameW(host, MAX_PATH);
    // A length that fills the buffer is treated as a failure, since the name may not have fitted.
    if (n == 0 || n >= MAX_PATH) return false;
    auto same = [](const std::u16string& a, const std::u16string& b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                    TRUE) == CSTR_EQUAL;
    };
    const std::u16string hostName(host, n);
    // Ordinal comparison without case does not depend on the user's language. The host's name may
    // come without its extension, so both forms are tried.
    return same(image, hostName) || same(image, hostName + u".exe");
}

bool GetDefaultLogonUserName(std::u16string& name)
{
    win::ScopedKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDefaultLogonKey, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD size = 0;
    // The first query asks for type and size alone, so that both can be checked before data goes
    // into the fixed buffer.
    if (RegQueryValueExW(key.get(), kDefaultLogonUserValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // A name is text of 1 to 256 bytes; anything else is not read.
    if (type != REG_SZ || size < 1 || size > 256) return false;
    // 129 characters are 258 bytes, so the longest accepted value of 256 bytes still has a zero
    // after it. The size passed on limits the second read too: a value that has grown since makes
    // it fail.
    WCHAR buffer[129] = {};
    if (RegQueryValueExW(key.get(), kDefaultLogonUserValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and may or may not include a terminating zero, as the registry does not
    // enforce one; the next line cuts the name there.
    name.assign(buffer, size / sizeof(WCHAR));
    name.resize(std::u16string(name.c_str()).size());  // up to the first zero
    return true;
}

bool TruncateToByteLength(std::u16string& text, UINT codePage, DWORD maxBytes)
{
    bool removed = false;
    while (!text.empty()) {
        // Without an output buffer the call just returns the number of bytes the text would need.
        int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
        // A result of 0 is a failed conversion and counts as not fitting, so the text goes on
        // shrinking. Each turn removes something, so the loop ends at the latest with an empty
        // text. With UTF-8 and a limit of 2, "aé" needs 3 bytes and is cut to "a".
        if (bytes > 0 && static_cast<DWORD>(bytes) <= maxBytes) break;
        // A surrogate pair is one character: never leave half of it.
        bool pair = text.size() >= 2 && IsLowSurrogate(text.back()) && IsHighSurrogate(text[text.size() - 2]);
        text.resize(text.size() - (pair ? 2 : 1));
        removed = true;
    }
    return removed;
}

}  // namespace Kvpf
