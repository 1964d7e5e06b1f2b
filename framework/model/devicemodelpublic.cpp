/*
 * Reads and writes eighteen settings of a DEVMODEW as keyword and option texts, driven by one
 * table that ties each keyword to a field, a default and a storage kind. A call finds its row by
 * keyword, then converts between the text and the little-endian bytes at the field's offset. When
 * no devmode is passed, the one the model holds is used, and if that is null too the call ends in
 * E_INVALIDARG. WritePublicDefaults works through the same interface from outside: it asks for
 * each default and writes back those the field can take.
 */
#include "devicemodelpublic.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "routines/publicfields.h"
#include "support/convert.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// The kind picks the conversion: kShort and kLong are signed decimal numbers, kText is a run of
// 16-bit characters, and kList maps option keywords to numbers.
enum FieldType { kShort = 0, kLong = 1, kText = 2, kList = 3 };

struct FieldRow {
    // A null here stops the build through EveryRowHasItsField, so the functions below use the
    // pointer unchecked.
    const PublicField* field;
    const char* defaultText;  // the Duplex row's differs by table, see DefaultOf
    FieldType type;
};

// PaperLength and PaperWidth carry the length and width of the paper in
// tenths of a millimetre: A4 is 2970 long and 2100 wide.
constexpr FieldRow kRows[] = {
    {FindPublicField("DMFields"), "0", kLong},
    {FindPublicField("dmPaperSize"), "A4", kShort},
    {FindPublicField("PaperLength"), "2970", kShort},
    {FindPublicField("PaperWidth"), "2100", kShort},
    {FindPublicField("dmFormName"), "A4", kText},
    {FindPublicField("InputBin"), "Auto", kShort},
    {FindPublicField("AppZoomValue"), "100", kShort},
    {FindPublicField("Copies"), "1", kShort},
    {FindPublicField("ColorMode"), "Color", kList},
    {FindPublicField("TTOption"), "SubDev", kList},
    {FindPublicField("ICMMethod"), "None", kList},
    {FindPublicField("ICMIntent"), "Contrast", kList},
    {FindPublicField("Orientation"), "Portrait", kList},
    {FindPublicField("Duplex"), "None", kList},
    {FindPublicField("Collate"), "On", kList},
    {FindPublicField("PaperType"), "None", kShort},
    {FindPublicField("PrintQuality"), "600", kShort},
    {FindPublicField("YResolution"), "600", kShort},
};
constexpr bool EveryRowHasItsField()
{
    for (const FieldRow& row : kRows) {
        // The two sides are equal in exactly the refused cases: a list row without options, or a
        // number or text row with some. EnumOptions and GetOptionAttribute depend on this when
        // they tell list fields by their options alone.
        if (row.field == nullptr || (row.type == kList) == row.field->options.empty()) return false;
        // A number field has its range, within what its bytes hold.
        const bool number = row.type == kShort || row.type == kLong;
        // Reads cast a kShort value to 16 bits, so a wider range would accept numbers that come
        // back changed: 40000 would read as -25536.
        const std::int32_t typeLowest = row.type == kShort ? kShortLowest : kLongLowest;
        const std::int32_t typeHighest = row.type == kShort ? kShortHighest : kLongHighest;
        if (number && (row.field->lowest >= row.field->highest || row.field->lowest < typeLowest ||
                       row.field->highest > typeHighest))
            return false;
    }
    return true;
}
static_assert(EveryRowHasItsField(), "every public model row names a field of the public field table");
// Keywords() copies the rows by index into an array of 18, so adding or removing a row means
// changing that array's size as well.
static_assert(std::size(kRows) == 18);

const FieldRow* FindRow(const char* keyword)
{
    if (keyword == nullptr) return nullptr;
    // Both names lead to one row, so they share the field, its default and the kept value text,
    // which goes by the row's own keyword.
    if (std::strcmp(keyword, CDeviceModel_public::kPaperSourceName) == 0) keyword = "InputBin";
    for (const FieldRow& row : kRows)
        if (std::strcmp(row.field->keyword, keyword) == 0) return &row;
    return nullptr;
}

// The option keywords of a list field in table order (empty for others).
const std::vector<const char*>& OptionKeywords(const FieldRow& row)
{
    // Built once on first use and not changed afterwards, so the arrays EnumOptions hands out stay
    // valid while the program runs.
    static const std::vector<std::vector<const char*>> lists = [] {
        std::vector<std::vector<const char*>> all;
        for (const FieldRow& r : kRows) {
            std::vector<const char*> keywords;
            for (const PublicFieldOption& o : r.field->options) keywords.push_back(o.option);
            all.push_back(std::move(keywords));
        }
        return all;
    }();
    // The index is the row's distance from the start of kRows, so the argument must be an element
    // of that table and not a copy of one.
    return lists[static_cast<std::size_t>(&row - kRows)];
}

const char* DefaultOf(const FieldRow& row, bool unidrv)
{
    if (unidrv && std::strcmp(row.field->keyword, "Duplex") == 0) return "DuplexLongEdge";
    return row.defaultText;
}

// Little-endian reads and writes of a field of 2 or 4 bytes.
std::uint32_t ReadField(const DEVMODEW* devmode, const FieldRow& row)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode) + row.field->offset;
    std::uint32_t value = 0;
    // Bytes are joined without sign: 34 08 gives 0x0834, which is 2100, while FF FF gives 65535
    // and becomes -1 only through the caller's 16-bit cast. Going byte by byte needs no aligned
    // offset.
    for (std::size_t i = 0; i < row.field->size; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

void WriteField(DEVMODEW* devmode, const FieldRow& row, std::uint32_t value)
{
    auto* bytes = reinterpret_cast<BYTE*>(devmode) + row.field->offset;
    // Bytes above the field's size are dropped, so -1 goes into a two-byte field as FF FF. Number
    // callers check the range first, so nothing of their value is lost.
    for (std::size_t i = 0; i < row.field->size; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

// Each byte becomes the character of the same value.
std::u16string BytesToWide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

const std::array<const char*, 18>& CDeviceModel_public::Keywords()
{
    static const std::array<const char*, 18> keywords = [] {
        std::array<const char*, 18> all{};
        // Table order is also the order in which EnumFeatures reports the features and
        // WritePublicDefaults writes them.
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = kRows[i].field->keyword;
        return all;
    }();
    return keywords;
}

HRESULT CDeviceModel_public::EnumFeatures(const char* const** features, DWORD* count)
{
    if (features != nullptr) *features = Keywords().data();
    if (count != nullptr) *count = static_cast<DWORD>(Keywords().size());
    return S_OK;
}

HRESULT CDeviceModel_public::EnumOptions(const char* feature, const char* const** options, DWORD* count)
{
    const FieldRow* row = FindRow(feature);
    const bool listed = row != nullptr && !row->field->options.empty();
    // Both outputs are set on failure too, to null and 0, so a caller is not left with the list of
    // an earlier call.
    if (options != nullptr) *options = listed ? OptionKeywords(*row).data() : nullptr;
    if (count != nullptr) *count = listed ? static_cast<DWORD>(row->field->options.size()) : 0;
    return listed ? S_OK : E_FAIL;
}

HRESULT CDeviceModel_public::GetOption(const char* feature, const char** option)
{
    return GetOptionFromDevmode(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_public::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD, const char* feature,
                                                  const char** option)
{
    if (devmode == nullptr) devmode = devmode_;
    // Tested before the keyword, so a missing devmode gives E_INVALIDARG even for an unknown
    // feature.
    if (devmode == nullptr) return E_INVALIDARG;
    const FieldRow* row = FindRow(feature);
    if (row == nullptr) return E_FAIL;

    std::string text;
    switch (row->type) {
    case kShort:
        text = std::to_string(static_cast<std::int16_t>(ReadField(devmode, *row)));
        break;
    case kLong:
        text = std::to_string(static_cast<std::int32_t>(ReadField(devmode, *row)));
        break;
    case kText: {
        // For a text field the size counts characters, hence twice as many bytes.
        const std::span<const BYTE> field(reinterpret_cast<const BYTE*>(devmode) + row->field->offset,
                                          2 * row->field->size);
        for (std::size_t i = 0; i < row->field->size; ++i) {
            const WCHAR c = static_cast<WCHAR>(win::LoadLe16(field, 2 * i));
            // The read ends at the first zero or at the end of the field, so a field filled
            // without a terminator is not overrun.
            if (c == 0) break;
            // The answer is narrow text with one byte per character, so a larger code fails the
            // whole read instead of being cut.
            if (c >= 256) return E_FAIL;
            text.push_back(static_cast<char>(c));
        }
        break;
    }
    case kList: {
        // Option values are wider than a two-byte field, and the field is read without sign.
        // Masking makes an option value of -1 equal to the stored FF FF.
        const std::uint32_t mask = row->field->size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        const std::uint32_t value = ReadField(devmode, *row);
        for (const PublicFieldOption& o : row->field->options)
            if ((static_cast<std::uint32_t>(o.value) & mask) == value) {
                if (option != nullptr) *option = o.option;
                return S_OK;
            }
        // A number that matches no option still gives S_OK but leaves *option untouched, so the
        // caller should preset it.
        return S_OK;
    }
    }
    // Only a text field can be empty here; *option then stays as the caller set it.
    if (text.empty()) return S_OK;
    std::string& kept = valueTexts_[row->field->keyword];
    // The next read of the same field overwrites this string, from whichever devmode it comes, so
    // a caller that needs the value longer must copy it.
    kept = std::move(text);
    if (option != nullptr) *option = kept.c_str();
    return S_OK;
}

HRESULT CDeviceModel_public::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status)
{
    return SetOptionInDevmode(nullptr, 0, pair, status);
}

HRESULT CDeviceModel_public::SetOptionInDevmode(DEVMODEW* devmode, DWORD, const PRINT_FEATURE_OPTION* pair,
                                                DWORD* status)
{
    if (devmode == nullptr) devmode = devmode_;
    if (devmode == nullptr) return E_INVALIDARG;
    const FieldRow* row = pair != nullptr ? FindRow(pair->pszFeature) : nullptr;
    if (row == nullptr) return E_FAIL;
    // A null option counts as an empty text, which clears a text field.
    const char* text = pair->pszOption != nullptr ? pair->pszOption : "";

    switch (row->type) {
    case kShort:
    case kLong: {
        // A whole number within the field's range; anything else would be
        // cut to the field's bytes or read as 0.
        std::int32_t number = 0;
        if (!ParseWholeNumber(text, number) || number < row->field->lowest || number > row->field->highest)
            return E_INVALIDARG;
        WriteField(devmode, *row, static_cast<std::uint32_t>(number));
        break;
    }
    case kText: {
        // The field holds 31 characters and the terminating zero.
        auto* field = reinterpret_cast<BYTE*>(devmode) + row->field->offset;
        const std::size_t length = std::min(std::strlen(text), row->field->size - 1);
        std::memset(field, 0, row->field->size * sizeof(WCHAR));
        // Only the low byte is written; the memset has already zeroed the high one and the
        // terminator. This mirrors the read, which accepts codes below 256.
        for (std::size_t i = 0; i < length; ++i) field[2 * i] = static_cast<BYTE>(text[i]);
        break;
    }
    case kList:
        // The inner break leaves only the loop. A keyword that matches no option writes nothing,
        // and the field keeps its value.
        for (const PublicFieldOption& o : row->field->options)
            if (std::strcmp(o.option, text) == 0) {
                WriteField(devmode, *row, static_cast<std::uint32_t>(o.value));
                break;
            }
        break;
    }
    if (status != nullptr) *status = 0;
    return S_OK;
}

HRESULT CDeviceModel_public::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* status)
{
    if (resolveConflicts && count != 1) return E_FAIL;
    // No pair at all leaves nothing to apply.
    if (pairs == nullptr || count == 0) return E_INVALIDARG;
    // Only the first pair is applied. Status is passed as null so that the caller's *status and
    // *written change only on success.
    HRESULT hr = SetOptionInDevmode(devmode, size, pairs, nullptr);
    if (FAILED(hr)) return hr;
    if (status != nullptr) *status = 0;
    if (written != nullptr) *written = 1;
    return S_OK;
}

HRESULT CDeviceModel_public::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                                 const BYTE** data, DWORD* size)
{
    const FieldRow* row = FindRow(feature);
    if (row == nullptr || attribute == nullptr || data == nullptr) return E_INVALIDARG;
    auto answer = [&](const void* block, DWORD kind, DWORD bytes) {
        *data = static_cast<const BYTE*>(block);
        if (type != nullptr) *type = kind;
        if (size != nullptr) *size = bytes;
        return S_OK;
    };
    if (std::strcmp(attribute, "DisplayName") == 0) {
        const std::u16string* name = displayNames_.Get(row->field->keyword, BytesToWide);
        if (name == nullptr) return E_FAIL;
        // The size is in bytes and includes the terminating zero: a name of 6 characters gives 2 *
        // (6 + 1) = 14.
        return answer(name->c_str(), kADT_UNICODE, static_cast<DWORD>(2 * (name->size() + 1)));
    }
    if (std::strcmp(attribute, "DefaultOption") == 0) {
        const char* text = DefaultOf(*row, unidrv_);
        return answer(text, kADT_ASCII, static_cast<DWORD>(std::strlen(text) + 1));
    }
    if (std::strcmp(attribute, "OpenGroupType") == 0) {
        // An empty text in a block as long as the size says.
        static const char kEmpty[2] = {0, 0};
        return answer(kEmpty, kADT_ASCII, sizeof kEmpty);
    }
    return E_FAIL;
}

HRESULT CDeviceModel_public::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                                DWORD* type, const BYTE** data, DWORD* size)
{
    const FieldRow* row = FindRow(feature);
    if (row == nullptr || option == nullptr || *option == 0 || attribute == nullptr || data == nullptr ||
        std::strcmp(attribute, "DisplayName") != 0)
        return E_INVALIDARG;
    bool listed = false;
    // Checked before the name lookup, so only option keywords from the table reach displayNames_.
    // Rows that are not lists have no options and end in E_INVALIDARG.
    for (const PublicFieldOption& o : row->field->options) listed = listed || std::strcmp(o.option, option) == 0;
    if (!listed) return E_INVALIDARG;
    const std::u16string* name = displayNames_.Get(option, BytesToWide);
    if (name == nullptr) return E_FAIL;
    *data = reinterpret_cast<const BYTE*>(name->c_str());
    if (type != nullptr) *type = kADT_UNICODE;
    if (size != nullptr) *size = static_cast<DWORD>(2 * (name->size() + 1));
    return S_OK;
}

void WritePublicDefaults(CDeviceModel& publicModel, DEVMODEW* devmode, DWORD size)
{
    for (const char* keyword : CDeviceModel_public::Keywords()) {
        DWORD type = 0, bytes = 0;
        const BYTE* data = nullptr;
        if (publicModel.GetFeatureAttribute(keyword, "DefaultOption", &type, &data, &bytes) != S_OK) continue;
        // The copy outlives the model calls that follow, and the pair below points into it.
        const std::string value = reinterpret_cast<const char*>(data);
        const char* const* options = nullptr;
        DWORD count = 0;
        const bool listed = publicModel.EnumOptions(keyword, &options, &count) == S_OK;
        // This looks at the characters only. It sorts out number fields whose default is a word,
        // such as "A4" for dmPaperSize or "Auto" for InputBin; those fields keep what the devmode
        // holds.
        const bool numeric = value.find_first_not_of("-0123456789") == std::string::npos;
        if (listed || numeric || std::strcmp(keyword, "dmFormName") == 0) {
            PRINT_FEATURE_OPTION pair{keyword, value.c_str()};
            // The result is not looked at, so a refused default leaves its field unchanged and the
            // loop goes on with the next keyword.
            publicModel.SetOptionInDevmode(devmode, size, &pair, nullptr);
        }
    }
}

}  // namespace Kvpf
