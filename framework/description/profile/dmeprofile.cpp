/*
 * Builds, queries and frees the table that rewrites devmode values. LoadDmeProfile gives six
 * fields their initial numbers and translations from kFieldSpecs, then lets the lines of section
 * DME,1 change them through ReadFieldLines. The query functions read the finished table:
 * ApplyDmeFieldMask works on the dmFields bits, MapDmeDevmodeValues on the values, and both
 * translate through MapDmeValue. Position in the field array, not the field's id, ties a field to
 * its spec and to DmeFieldIndex. Each translation array is a global block owned by its field.
 */
#include "profile/dmeprofile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/convert.h"
#include "support/kvfile.h"
#include "win/files.h"
#include "win/handleapi.h"
#include "win/ini.h"
#include "win/memory.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

struct NamedValue {
    const char16_t* name;
    std::int32_t value;
};

// In these rows `to` is a dmFields bit and `from` is a rule code, not an incoming value: 1 clears
// the bit, 2 sets it, anything else leaves it. So `fields.COLOR=1` takes 0x800 out of the mask.
const NamedValue kFieldBits[] = {
    {u"ORIENTATION", 0x1},     {u"PAPERSIZE", 0x2},        {u"PAPERLENGTH", 0x4},
    {u"PAPERWIDTH", 0x8},      {u"SCALE", 0x10},           {u"COPIES", 0x100},
    {u"DEFAULTSOURCE", 0x200}, {u"PRINTQUALITY", 0x400},   {u"COLOR", 0x800},
    {u"DUPLEX", 0x1000},       {u"YRESOLUTION", 0x2000},   {u"TTOPTION", 0x4000},
    {u"COLLATE", 0x8000},      {u"FORMNAME", 0x10000},     {u"ICMMETHOD", 0x800000},
    {u"ICMINTENT", 0x1000000}, {u"MEDIATYPE", 0x2000000},  {u"DITHERTYPE", 0x4000000},
};
const NamedValue kCollateValues[] = {{u"COLLATE_TRUE", 1}, {u"COLLATE_FALSE", 0}};
// The order decides ties, because ReadFieldLines walks this table and not the file: when TRAY1 and
// TRAY2 both claim incoming 15, TRAY2 is handled later and 15 becomes 3.
const NamedValue kBinValues[] = {
    {u"AUTO", 7},          {u"TRAY1", 1},           {u"TRAY2", 3},
    {u"TRAY3", 2},         {u"TRAY4", 257},         {u"PRINTER", 259},
    {u"MANUAL", 4},        {u"MANUAL_CONFIRM", 260}, {u"LARGECAPACITY", 11},
    {u"LARGECAPACITY2", 268}, {u"TRAY3_LARGE", 261}, {u"TRAY4_LARGE", 262},
    {u"INTERPORSER", 264}, {u"TRAY2-1", 265},       {u"TRAY2-2", 266},
    {u"TRAY2-3", 267},     {u"TRAY1_LCASSETTE", 269}, {u"TRAY2_LCASSETTE", 270},
    {u"TRAY1_LARGE", 272}, {u"TRAY2_LARGE", 271},
};
const NamedValue kMediaValues[] = {
    {u"PAPER_NORMAL", 513},  {u"PAPER_THICK", 514},   {u"PAPER_SUPERTHICK", 515},
    {u"PAPER_OHP", 516},     {u"PAPER_DEFINE1", 526}, {u"PAPER_DEFINE2", 527},
    {u"PAPER_DEFINE3", 528}, {u"PAPER_DEFINE4", 529}, {u"PAPER_DEFINE5", 530},
};

// Built-in translations chosen by "<field>.WindowsValue=1", to <- from.
const DmeBinPair kWindowsBins[] = {
    {7, 7},     {1, 14},    {1, 8},     {1, 9},     {3, 3},     {2, 2},     {257, 257},
    {259, 259}, {4, 4},     {4, 5},     {4, 6},     {4, 11},    {4, 10},    {260, 260},
    {11, 11},   {268, 268}, {261, 261}, {262, 262}, {264, 264}, {265, 265}, {266, 266},
    {267, 267}, {269, 269}, {270, 270}, {272, 272}, {271, 271},
};
const DmeBinPair kWindowsMedia[] = {
    {513, 1}, {514, 3}, {515, 2}, {516, 2}, {526, 13}, {527, 14}, {528, 15}, {529, 16}, {530, 17},
};

enum KeyMask : unsigned { kKeyMerge = 1, kKeyMode = 2, kKeyDefault = 4, kKeyWindowsValue = 8 };

// One field's starting numbers, the names its lines may use and its optional built-in table. A
// starting number of -1 marks a key that is not in `keys`, so no line can change it.
struct FieldSpec {
    std::uint16_t id;
    const char16_t* name;
    unsigned keys;
    std::int16_t merge, defaultValue, mode, windowsValue;
    const NamedValue* values;
    std::size_t valueCount;
    bool valuesAddTranslations;  // bin and media lines add translations; others set `from`
    const DmeBinPair* windowsTable;
    std::size_t windowsCount;
};

template <std::size_t N>
constexpr std::size_t Count(const NamedValue (&)[N]) { return N; }

// The order must follow DmeFieldIndex: LoadDmeProfile pairs row i with fields[i], and the queries
// index the fields by kDmeCollate, kDmeBin and so on.
const FieldSpec kFieldSpecs[kDmeFieldCount] = {
    {6, u"fields", 0, -1, -1, -1, -1, kFieldBits, Count(kFieldBits), false, nullptr, 0},
    {18, u"collate", kKeyMerge | kKeyDefault, 1, 0, -1, -1, kCollateValues, Count(kCollateValues),
     false, nullptr, 0},
    {14, u"resolution", kKeyMerge | kKeyMode | kKeyDefault, 1, 0, 0, -1, nullptr, 0, false, nullptr, 0},
    {13, u"bin", kKeyMerge | kKeyDefault | kKeyWindowsValue, 1, 0, -1, 0, kBinValues, Count(kBinValues),
     true, kWindowsBins, sizeof(kWindowsBins) / sizeof(kWindowsBins[0])},
    {24, u"media", kKeyMerge | kKeyDefault | kKeyWindowsValue, 0, 0, -1, 0, kMediaValues,
     Count(kMediaValues), true, kWindowsMedia, sizeof(kWindowsMedia) / sizeof(kWindowsMedia[0])},
    {15, u"color", kKeyMode, -1, -1, 0, -1, nullptr, 0, false, nullptr, 0},
};

// A line matches a key when it is longer than the key and begins with it,
// compared without regard to case; the rest is the line's number text.
bool LineHasKey(std::u16string_view line, std::u16string_view key, std::u16string_view& rest)
{
    // Because the line must be longer than the key, `bin.merge=` with nothing after it counts as
    // absent.
    if (line.size() <= key.size() || !EqualNoCase(line.substr(0, key.size()), key)) return false;
    rest = line.substr(key.size());
    return true;
}

// The number text of the last line with the key; false when none has it.
bool LastLineWithKey(const std::vector<std::u16string_view>& lines, std::u16string_view key,
                     std::u16string_view& rest)
{
    // The search goes on after a hit, so a repeated key takes its last line. The number is not
    // checked here: a later `bin.merge=x` hides an earlier `bin.merge=0`, and the field then keeps
    // its initial value.
    bool found = false;
    for (std::u16string_view line : lines) {
        std::u16string_view r;
        if (LineHasKey(line, key, r)) {
            rest = r;
            found = true;
        }
    }
    return found;
}

// The closing equals sign belongs to the key; it keeps TRAY1 from matching a line for TRAY1_LARGE.
std::u16string MakeKey(std::u16string_view field, std::u16string_view name)
{
    std::u16string key(field);
    key += u'.';
    key += name;
    key += u'=';
    return key;
}

// Replaces the field's translations by a table, marking those whose values differ.
bool SetTranslations(DmeField& field, const DmeBinPair* pairs, std::size_t count, bool markDiffers)
{
    // Pointer and count are reset before the new block is requested, so a failed allocation leaves
    // an empty field and no pointer to freed memory.
    if (field.translations) GlobalFree(field.translations);
    field.translations = nullptr;
    field.translationCount = 0;
    if (count == 0) return true;
    auto* items = static_cast<DmeMapping*>(GlobalAlloc(GPTR, count * sizeof(DmeMapping)));
    if (!items) return false;
    for (std::size_t i = 0; i < count; ++i) {
        items[i].to = pairs[i].to;
        items[i].from = pairs[i].from;
        // MapDmeValue prefers marked rows. Initial rows go in unmarked: in `fields` the two
        // numbers are not comparable, and the other initial rows are identities.
        items[i].differs = (markDiffers && pairs[i].to != pairs[i].from) ? 1 : 0;
    }
    field.translations = items;
    field.translationCount = static_cast<std::uint16_t>(count);
    return true;
}

// Needs a zeroed field, since SetTranslations frees any pointer it finds there. Resolution and
// color get no rows, so MapDmeValue answers kDmeMissing for them.
bool InitialiseField(DmeField& field, const FieldSpec& spec)
{
    field.id = spec.id;
    field.merge = spec.merge;
    field.defaultValue = spec.defaultValue;
    field.mode = spec.mode;
    field.WindowsValue = spec.windowsValue;
    std::vector<DmeBinPair> initial;
    if (spec.id == 6) {
        for (const NamedValue& bit : kFieldBits) initial.push_back({bit.value, 0});
    } else if (spec.id == 18) {
        initial = {{0, 0}, {1, 1}};
    } else if (spec.valuesAddTranslations) {
        for (std::size_t i = 0; i < spec.valueCount; ++i)
            initial.push_back({spec.values[i].value, spec.values[i].value});
    }
    return SetTranslations(field, initial.data(), initial.size(), false);
}

// The room the profile's reads need: the file's size, but no more than a
// profile file holds (a larger one reads as empty).
DWORD FileSizeOf(const WCHAR* path)
{
    const win::ScopedFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    const DWORD size = GetFileSize(file.get(), nullptr);
    return size == INVALID_FILE_SIZE ? 0 : std::min(size, kMaxProfileFileBytes);
}

// Splits a double-zero-terminated list into its entries.
std::vector<std::u16string_view> SplitList(const WCHAR* list, DWORD length)
{
    // The entries are views into the list, so its buffer must stay alive and unchanged while they
    // are in use.
    std::vector<std::u16string_view> entries;
    DWORD pos = 0;
    while (pos < length && list[pos] != 0) {
        std::u16string_view entry(list + pos);
        entries.push_back(entry);
        pos += static_cast<DWORD>(entry.size()) + 1;
    }
    return entries;
}

// The order of the steps matters: numbers first, since WindowsValue is one of them; then the
// built-in table, which throws away the rows so far; last the named lines, which edit the rows
// then in place.
void ReadFieldLines(DmeField& field, const FieldSpec& spec, const std::vector<std::u16string_view>& lines)
{
    struct KeyTarget {
        unsigned bit;
        const char16_t* name;
        std::int16_t DmeField::*member;
    };
    static const KeyTarget kTargets[] = {
        {kKeyMerge, u"merge", &DmeField::merge},
        {kKeyMode, u"mode", &DmeField::mode},
        {kKeyDefault, u"default", &DmeField::defaultValue},
        {kKeyWindowsValue, u"WindowsValue", &DmeField::WindowsValue},
    };
    for (const KeyTarget& target : kTargets) {
        if (!(spec.keys & target.bit)) continue;
        std::u16string_view rest;
        std::uint32_t n = 0;
        // Only the low 16 bits are kept and read as signed: 65535 gives -1, 0x10001 gives 1. A
        // missing or unreadable number leaves the initial value.
        if (LastLineWithKey(lines, MakeKey(spec.name, target.name), rest) && ParseDmeNumber(rest, n))
            field.*target.member = static_cast<std::int16_t>(n & 0xFFFF);
    }
    if (field.WindowsValue == 1 && spec.windowsTable)
        SetTranslations(field, spec.windowsTable, spec.windowsCount, true);
    if (field.translationCount == 0) return;
    for (std::size_t v = 0; v < spec.valueCount; ++v) {
        const NamedValue& named = spec.values[v];
        std::u16string key = MakeKey(spec.name, named.name);
        if (spec.valuesAddTranslations) {
            // Every line with the name counts here, not just the last: `bin.TRAY2=15` and
            // `bin.TRAY2=16` send both 15 and 16 to 3.
            for (std::u16string_view line : lines) {
                std::u16string_view rest;
                std::uint32_t n = 0;
                if (LineHasKey(line, key, rest) && ParseDmeNumber(rest, n))
                    SetDmeMapping(&field, named.value, static_cast<std::int32_t>(n));
            }
        } else {
            std::u16string_view rest;
            std::uint32_t n = 0;
            if (!LastLineWithKey(lines, key, rest) || !ParseDmeNumber(rest, n)) continue;
            // The line sets the `from` of the row that already holds the named value:
            // `fields.COLOR=1` turns {0x800, 0} into {0x800, 1}. `differs` stays 0, so MapDmeValue
            // finds changed collate rows in its second pass.
            for (std::uint16_t i = 0; i < field.translationCount; ++i) {
                if (field.translations[i].to == named.value) {
                    field.translations[i].from = static_cast<std::int32_t>(n);
                    break;
                }
            }
        }
    }
}

}  // namespace

bool ParseDmeNumber(std::u16string_view text, std::uint32_t& value)
{
    // Collects into a local so that `value` stays untouched on failure. Large numbers are not
    // refused but wrap modulo 2^32: 4294967297 reads as 1.
    std::uint32_t n = 0;
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        std::u16string_view digits = text.substr(2);
        if (digits.empty()) return false;
        for (char16_t c : digits) {
            unsigned d;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
            else return false;
            n = n * 16 + d;
        }
    } else {
        if (text.empty()) return false;
        for (char16_t c : text) {
            if (c < u'0' || c > u'9') return false;
            n = n * 10 + static_cast<unsigned>(c - u'0');
        }
    }
    value = n;
    return true;
}

// A known `from` is changed in place; an unknown one gets a new row at the end. On the initial bin
// rows, to 3 from 1 turns {1, 1} into {3, 1}, while to 3 from 15 appends {3, 15}.
int SetDmeMapping(DmeField* field, std::int32_t to, std::int32_t from)
{
    if (!field) return kDmeMissing;
    std::uint8_t differs = to != from ? 1 : 0;
    for (std::uint16_t i = 0; i < field->translationCount; ++i) {
        if (field->translations[i].from == from) {
            field->translations[i].to = to;
            field->translations[i].differs = differs;
            return kDmeOk;
        }
    }
    std::size_t count = field->translationCount + 1u;
    if (count > 0xFFFF) return kDmeNoMemory;
    // The old block is freed only after its rows are copied, so running out of memory leaves the
    // field as it was.
    auto* items = static_cast<DmeMapping*>(GlobalAlloc(GPTR, count * sizeof(DmeMapping)));
    if (!items) return kDmeNoMemory;
    if (field->translationCount)
        std::memcpy(items, field->translations, field->translationCount * sizeof(DmeMapping));
    items[count - 1] = DmeMapping{to, from, differs};
    if (field->translations) GlobalFree(field->translations);
    field->translations = items;
    field->translationCount = static_cast<std::uint16_t>(count);
    return kDmeOk;
}

DmeProfile* LoadDmeProfile(const WCHAR* cfgPath, int)
{
    if (!cfgPath || !*cfgPath) return nullptr;
    if (!FileExists(cfgPath)) return nullptr;

    // The memory must be zeroed: null pointers and zero counts let FreeDmeProfile, which the early
    // returns below run through the scoped pointer, handle a half-built profile.
    ScopedDmeProfile profile(static_cast<DmeProfile*>(GlobalAlloc(GPTR, sizeof(DmeProfile))));
    if (!profile) return nullptr;
    profile->fields = static_cast<DmeField*>(GlobalAlloc(GPTR, kDmeFieldCount * sizeof(DmeField)));
    if (!profile->fields) return nullptr;
    // Set before the loop, so that a failure in the middle still frees the translations of the
    // fields already done.
    profile->fieldCount = kDmeFieldCount;
    for (int i = 0; i < kDmeFieldCount; ++i)
        if (!InitialiseField(profile->fields[i], kFieldSpecs[i])) return nullptr;

    // The byte size serves as the character count for the reads. The buffer has one element more,
    // which stays zero and ends the last view SplitList makes.
    DWORD size = FileSizeOf(cfgPath) + 1;
    std::vector<WCHAR> buffer(size + 1, 0);
    DWORD got = GetPrivateProfileSectionNamesW(buffer.data(), size, cfgPath);
    for (std::u16string_view name : SplitList(buffer.data(), got)) {
        // Looks for the section by name because reading its lines cannot tell an empty section
        // from a missing one; an empty one still sets `enabled` to 1.
        if (EqualNoCase(name, u"DME,1")) {
            profile->enabled = 1;
            break;
        }
    }
    if (!profile->enabled) return profile.release();

    std::fill(buffer.begin(), buffer.end(), 0);
    got = GetPrivateProfileSectionW(u"DME,1", buffer.data(), size, cfgPath);
    std::vector<std::u16string_view> lines = SplitList(buffer.data(), got);
    if (lines.empty()) return profile.release();

    for (int i = 0; i < kDmeFieldCount; ++i) ReadFieldLines(profile->fields[i], kFieldSpecs[i], lines);
    std::u16string_view rest;
    std::uint32_t n = 0;
    if (LastLineWithKey(lines, u"formdb.mode=", rest) && ParseDmeNumber(rest, n))
        profile->formdbMode = static_cast<std::uint8_t>(n & 0xFF);
    return profile.release();
}

void FreeDmeProfile(DmeProfile** profile)
{
    if (!profile || !*profile) return;
    DmeProfile* p = *profile;
    if (p->fields) {
        for (std::uint16_t i = 0; i < p->fieldCount; ++i)
            if (p->fields[i].translations) GlobalFree(p->fields[i].translations);
        GlobalFree(p->fields);
    }
    GlobalFree(p);
    *profile = nullptr;
}

int GetDmeFieldMerge(const DmeProfile* profile, int index, std::int16_t& merge)
{
    if (!profile || !profile->fields) return kDmeMissing;
    // The check leans on the enum order: it shuts out kDmeFields and kDmeColor at the two ends,
    // whose merge stays -1.
    if (index < kDmeCollate || index > kDmeMedia) return kDmeBadIndex;
    merge = profile->fields[index].merge;
    return kDmeOk;
}

int MapDmeValue(const DmeField* field, std::int32_t value, std::int32_t& result)
{
    if (!field || !field->translations) return kDmeMissing;
    // A table may hold the same `from` twice. In kWindowsBins incoming 11 stands in {4, 11} and
    // {11, 11}; the first pass sees only rows that change the value, so 11 becomes 4 wherever the
    // identity row stands.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint16_t i = 0; i < field->translationCount; ++i) {
            const DmeMapping& m = field->translations[i];
            if ((pass == 1 || m.differs == 1) && m.from == value) {
                result = m.to;
                return kDmeOk;
            }
        }
    }
    // The default applies only to values without a row: with `bin.default=7`, an unlisted 500
    // becomes 7, while 257 still meets its own row and stays 257.
    result = field->defaultValue != 0 ? field->defaultValue : value;
    return kDmeOk;
}

int ApplyDmeFieldMask(const DmeProfile* profile, DWORD fields, std::int16_t collate, DWORD& result)
{
    if (!profile || !profile->fields) return kDmeMissing;
    const DmeField& bits = profile->fields[kDmeFields];
    for (std::uint16_t i = 0; i < bits.translationCount; ++i) {
        const DmeMapping& m = bits.translations[i];
        if (m.from == 1) fields &= ~static_cast<DWORD>(m.to);
        else if (m.from == 2) fields |= static_cast<DWORD>(m.to);
    }
    static const struct {
        int index;
        DWORD bits;
    } kMerged[] = {{kDmeCollate, DM_COLLATE},
                   {kDmeResolution, DM_PRINTQUALITY | DM_YRESOLUTION},
                   {kDmeBin, DM_DEFAULTSOURCE},
                   {kDmeMedia, DM_MEDIATYPE}};
    // The merge rules run after the bit rules and win for their bits: `fields.MEDIATYPE=2` sets
    // 0x2000000, but media's initial merge of 0 clears it again.
    for (const auto& entry : kMerged) {
        std::int16_t m = 0;
        int rc = GetDmeFieldMerge(profile, entry.index, m);
        if (rc != kDmeOk) return rc;
        if (entry.index == kDmeCollate) {
            std::int32_t v = 0;
            rc = MapDmeValue(&profile->fields[kDmeCollate], collate, v);
            if (rc != kDmeOk) return rc;
            // Merge 2 lets the translated value decide: 0 sets the bit, any other value clears it.
            // A merge outside 0 to 2 leaves the bit as the `fields` rules left it, whereas the
            // other three fields clear theirs for any merge but 1.
            if (m == 2) fields = v == 0 ? (fields | entry.bits) : (fields & ~entry.bits);
            else if (m == 1) fields |= entry.bits;
            else if (m == 0) fields &= ~entry.bits;
        } else {
            fields = m == 1 ? (fields | entry.bits) : (fields & ~entry.bits);
        }
    }
    result = fields;
    return kDmeOk;
}

int MapDmeDevmodeValues(const DmeProfile* profile, DEVMODEW* devmode)
{
    if (!profile || !profile->fields || !devmode) return kDmeMissing;
    std::int32_t v = 0;
    // Each member is stored before the next is looked up, so an error part-way leaves the earlier
    // ones translated. ApplyDmeFieldMask translates its collate argument itself; a dmCollate taken
    // after this call would be translated twice.
    int rc = MapDmeValue(&profile->fields[kDmeCollate], devmode->dmCollate, v);
    if (rc != kDmeOk) return rc;
    devmode->dmCollate = static_cast<SHORT>(v);
    rc = MapDmeValue(&profile->fields[kDmeBin], devmode->dmDefaultSource, v);
    if (rc != kDmeOk) return rc;
    devmode->dmDefaultSource = static_cast<SHORT>(v);
    rc = MapDmeValue(&profile->fields[kDmeMedia], static_cast<std::int32_t>(devmode->dmMediaType), v);
    if (rc != kDmeOk) return rc;
    devmode->dmMediaType = static_cast<DWORD>(v);
    return kDmeOk;
}

int GetDmeBinMap(const DmeProfile* profile, int, DWORD& count, DmeBinPair*& pairs)
{
    count = 0;
    pairs = nullptr;
    if (!profile || !profile->fields) return kDmeMissing;
    const DmeField& bin = profile->fields[kDmeBin];
    DWORD n = 0;
    // Both loops use the same test, so k cannot pass n. The initial bin rows are identities and
    // give no pairs; after `bin.TRAY2=15` the only pair is {3, 15}.
    for (std::uint16_t i = 0; i < bin.translationCount; ++i)
        if (bin.translations[i].differs == 1) ++n;
    if (n == 0) return kDmeOk;
    auto* out = static_cast<DmeBinPair*>(GlobalAlloc(GPTR, n * sizeof(DmeBinPair)));
    if (!out) return kDmeNoMemory;
    DWORD k = 0;
    for (std::uint16_t i = 0; i < bin.translationCount; ++i)
        if (bin.translations[i].differs == 1) out[k++] = {bin.translations[i].to, bin.translations[i].from};
    count = n;
    pairs = out;
    return kDmeOk;
}

}  // namespace Kvpf
