#include "featureondevmode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "routines/queryroutines.h"
#include "support/convert.h"
#include "support/timeofday.h"
#include "win/littleendian.h"

namespace Kvpf {

namespace {

struct DataTypeRow {
    const char* name;
    BYTE code;
    BYTE size;
};

constexpr DataTypeRow kDataTypes[] = {
    {"CHAR", kTypeChar, 1},   {"SHORT", kTypeShort, 2}, {"LONG", kTypeLong, 4},   {"FLOAT", kTypeFloat, 4},
    {"DOUBLE", kTypeDouble, 8}, {"BOOL", kTypeBool, 1}, {"BIT", kTypeBit, 0},     {"BYTE", kTypeByte, 1},
    {"WORD", kTypeWord, 2},   {"DWORD", kTypeDword, 4}, {"STR", kTypeStr, 2},
};

bool ParseReal(const char* text, double& value)
{
    double parsed = 0;
    if (std::sscanf(text, "%lf", &parsed) != 1) return false;
    value = parsed;
    return true;
}

template <typename Value>
void SetTypeRange(std::int64_t& lowest, std::int64_t& highest)
{
    lowest = std::numeric_limits<Value>::min();
    highest = std::numeric_limits<Value>::max();
}

std::string FormatReal(double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    return buffer;
}

}  // namespace

bool LookupDataType(const std::string& name, BYTE& code, BYTE& elementSize)
{
    for (const auto& row : kDataTypes) {
        if (name == row.name) {
            code = row.code;
            elementSize = row.size;
            return true;
        }
    }
    return false;
}

CFeatureOnDevmode::CFeatureOnDevmode(CDeviceDescription_PlugIn* description, const FeatureLayoutRecord& record)
    : description_(description), record_(record)
{
}

bool CFeatureOnDevmode::IsSignedType() const
{
    BYTE type = GetDataType();
    return type == kTypeChar || type == kTypeShort || type == kTypeLong;
}

bool CFeatureOnDevmode::IsUnsignedType() const
{
    BYTE type = GetDataType();
    return type == kTypeBool || type == kTypeByte || type == kTypeWord || type == kTypeDword;
}

bool CFeatureOnDevmode::WriteBytes(BYTE* area, const void* bytes, DWORD count)
{
    if (!area || !bytes || count == 0) return false;
    DWORD total = GetTotalSize();
    std::memset(area + record_.offset, 0, total);
    std::memcpy(area + record_.offset, bytes, count < total ? count : total);
    return true;
}

bool CFeatureOnDevmode::ReadBytes(const BYTE* area, void* buffer, DWORD size) const
{
    if (!area || !buffer || size == 0) return false;
    std::memset(buffer, 0, size);
    DWORD total = GetTotalSize();
    std::memcpy(buffer, area + record_.offset, size < total ? size : total);
    return true;
}

bool CFeatureOnDevmode::WriteString(BYTE* area, const void* bytes, DWORD count)
{
    return GetDataType() == kTypeStr && WriteBytes(area, bytes, count);
}

bool CFeatureOnDevmode::ReadString(const BYTE* area, void* buffer, DWORD size) const
{
    return GetDataType() == kTypeStr && ReadBytes(area, buffer, size);
}

bool CFeatureOnDevmode::WriteSigned(BYTE* area, std::int32_t value)
{
    if (!IsSignedType() || record_.count != 1) return false;
    BYTE bytes[4];
    win::StoreLe32(bytes, 0, static_cast<std::uint32_t>(value));  // the low bytes first
    return WriteBytes(area, bytes, record_.elementSize);
}

bool CFeatureOnDevmode::ReadSigned(const BYTE* area, std::int32_t& value) const
{
    if (!area || !IsSignedType() || record_.count != 1) return false;
    const BYTE* p = area + record_.offset;
    switch (record_.elementSize) {
    case 1: value = static_cast<std::int8_t>(p[0]); return true;
    case 2: value = static_cast<std::int16_t>(win::LoadLe16({p, 2})); return true;
    case 4: value = static_cast<std::int32_t>(win::LoadLe32({p, 4})); return true;
    default: return false;
    }
}

bool CFeatureOnDevmode::WriteUnsigned(BYTE* area, std::uint32_t value)
{
    if (!IsUnsignedType() || record_.count != 1) return false;
    BYTE bytes[4];
    win::StoreLe32(bytes, 0, value);
    return WriteBytes(area, bytes, record_.elementSize);
}

bool CFeatureOnDevmode::ReadUnsigned(const BYTE* area, std::uint32_t& value) const
{
    if (!area || !IsUnsignedType() || record_.count != 1 || record_.elementSize > 4) return false;
    std::uint32_t v = 0;
    std::memcpy(&v, area + record_.offset, record_.elementSize);
    value = v;
    return true;
}

bool CFeatureOnDevmode::WriteReal(BYTE* area, double value)
{
    if (record_.count != 1) return false;
    if (GetDataType() == kTypeFloat) {
        float f = static_cast<float>(value);
        return WriteBytes(area, &f, sizeof f);
    }
    if (GetDataType() == kTypeDouble) return WriteBytes(area, &value, sizeof value);
    return false;
}

bool CFeatureOnDevmode::ReadReal(const BYTE* area, double& value) const
{
    if (!area || record_.count != 1) return false;
    if (GetDataType() == kTypeFloat && record_.elementSize == 4) {
        float f;
        std::memcpy(&f, area + record_.offset, sizeof f);
        value = f;
        return true;
    }
    if (GetDataType() == kTypeDouble && record_.elementSize == 8) {
        std::memcpy(&value, area + record_.offset, sizeof value);
        return true;
    }
    return false;
}

bool CFeatureOnDevmode::GetTypeRange(std::int64_t& lowest, std::int64_t& highest) const
{
    if (IsPickOne() || record_.count != 1) return false;
    switch (GetDataType()) {
    case kTypeShort: SetTypeRange<std::int16_t>(lowest, highest); return true;
    case kTypeLong: SetTypeRange<std::int32_t>(lowest, highest); return true;
    case kTypeByte: SetTypeRange<std::uint8_t>(lowest, highest); return true;
    case kTypeWord: SetTypeRange<std::uint16_t>(lowest, highest); return true;
    case kTypeDword: SetTypeRange<std::uint32_t>(lowest, highest); return true;
    default: return false;
    }
}

bool CFeatureOnDevmode::GetNumberRange(std::int64_t& lowest, std::int64_t& highest) const
{
    if (!GetTypeRange(lowest, highest)) return false;
    if (description_ == nullptr) return true;
    const DxdNodeHandle feature{record_.nodeIndex, 0};
    const auto bound = [&](const char* key, std::int32_t& number) {
        DxdNodeHandle node;
        const char* text = description_->FindChildByKey(&feature, &node, key, 0) == S_OK
                               ? description_->GetValueText(&node)
                               : nullptr;
        return text != nullptr && ParseWholeNumber(text, number);
    };
    std::int32_t number = 0;
    if (bound("*MinValue:", number)) lowest = std::max<std::int64_t>(lowest, number);
    if (bound("*MaxValue:", number)) highest = std::min<std::int64_t>(highest, number);
    return true;
}

bool CFeatureOnDevmode::ParseNumber(const char* text, std::int64_t& value) const
{
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    if (text == nullptr || !GetTypeRange(lowest, highest)) return false;
    std::int64_t number = 0;
    if (*text == '-') {
        std::int32_t negative = 0;
        if (!ParseWholeNumber(text, negative)) return false;
        number = negative;
    } else {
        std::uint32_t positive = 0;
        if (!ParseWholeNumber(text, positive)) return false;
        number = positive;
    }
    if (number < lowest || number > highest) return false;
    value = number;
    return true;
}

bool CFeatureOnDevmode::TakesTime(const char* text) const
{
    const char* keyword = description_ != nullptr ? description_->GetValueByIndex(record_.nodeIndex) : nullptr;
    return keyword == nullptr || FeatureTakesTimeText(keyword, text);
}

const std::string& CFeatureOnDevmode::GetText()
{
    if (text_.empty() && description_) {
        // A default that follows the user's locale is the one the feature
        // answers, not the description's.
        if (const char* local = LocaleDefaultOption(description_->GetValueByIndex(record_.nodeIndex))) {
            text_ = local;
            return text_;
        }
        DxdNodeHandle node{record_.nodeIndex, 0};
        std::uint64_t first = description_->GetFirstChildIndex(&node);
        if (first != 0) {
            const char* value = description_->GetValueByIndex(first + record_.defaultPosition);
            if (value) text_ = value;
        }
    }
    return text_;
}

// --- PickOne.

void CFeatureOnDevmode_pickOne::BuildOptionMap()
{
    if (mapBuilt_ || !description_) return;
    mapBuilt_ = true;
    DxdNodeHandle feature{record_.nodeIndex, 0};
    std::vector<DxdNodeHandle> options;
    description_->FindNode(&feature, "*Option:", options);
    std::int64_t number = 1;
    for (const auto& option : options) {
        const char* keyword = description_->GetValueText(&option);
        if (!keyword) continue;
        DxdNodeHandle valueNode;
        if (SUCCEEDED(description_->FindChildByKey(&option, &valueNode, "*Value:", 0))) {
            std::int32_t value = 0;
            const char* text = description_->GetValueText(&valueNode);
            // An empty value, or a lone '-', is 0.
            const bool zero = text && (text[0] == '\0' || std::string_view(text) == "-");
            if (text && (zero || ParseWholeNumber(text, value))) number = value;
        }
        numberToKeyword_.emplace(number, keyword);
        keywordToNumber_.emplace(keyword, number);
        ++number;
    }
}

bool CFeatureOnDevmode_pickOne::SetValueText(BYTE* area, const char* text)
{
    if (!area || !text) return false;
    BuildOptionMap();
    auto found = keywordToNumber_.find(std::string_view(text));
    if (found == keywordToNumber_.end()) return false;
    if (IsSignedType()) return WriteSigned(area, static_cast<std::int32_t>(found->second));
    if (IsUnsignedType()) return WriteUnsigned(area, static_cast<std::uint32_t>(found->second));
    return false;
}

bool CFeatureOnDevmode_pickOne::GetValueText(const BYTE* area, const char** text)
{
    if (!area || !text) return false;
    std::int64_t number;
    if (IsSignedType()) {
        std::int32_t value;
        if (!ReadSigned(area, value)) return false;
        number = value;
    } else if (IsUnsignedType()) {
        std::uint32_t value;
        if (!ReadUnsigned(area, value)) return false;
        number = value;
    } else {
        return false;
    }
    BuildOptionMap();
    auto found = numberToKeyword_.find(number);
    // A signed option number may have been read back unsigned (or the other
    // way round) when it was cut to the value's bytes: look for both.
    if (found == numberToKeyword_.end()) return false;
    *text = found->second;
    return true;
}

// --- Any other type.

bool CFeatureOnDevmode_any::SetValueText(BYTE* area, const char* text)
{
    if (!area || !text) return false;
    const WORD count = record_.count;
    switch (GetDataType()) {
    case kTypeChar: {
        if (count == 0 || count > kMaxCharCount) return false;
        char work[kMaxCharCount + 1] = {};
        std::size_t length = std::strlen(text);
        if (length > static_cast<std::size_t>(count - 1)) length = count - 1;
        std::memcpy(work, text, length);
        work[length] = '\0';
        return WriteBytes(area, work, static_cast<DWORD>(length + 1));
    }
    case kTypeShort:
    case kTypeLong: {
        std::int64_t value = 0;
        return ParseNumber(text, value) && TakesTime(text) && WriteSigned(area, static_cast<std::int32_t>(value));
    }
    case kTypeFloat:
    case kTypeDouble: {
        double value;
        return ParseReal(text, value) && WriteReal(area, value);
    }
    case kTypeBool: return WriteUnsigned(area, std::strcmp(text, "False") == 0 ? 0u : 1u);
    case kTypeByte:
        if (count > 1) {
            std::vector<BYTE> bytes(GetTotalSize(), 0);
            DWORD capacity = static_cast<DWORD>(bytes.size());
            if (ParseHexBytes(text, bytes.data(), capacity) != S_OK) return false;
            return WriteBytes(area, bytes.data(), static_cast<DWORD>(bytes.size()));
        }
        [[fallthrough]];
    case kTypeWord:
    case kTypeDword: {
        std::int64_t value = 0;
        return ParseNumber(text, value) && TakesTime(text) && WriteUnsigned(area, static_cast<std::uint32_t>(value));
    }
    case kTypeStr: {
        if (count == 0) return false;
        std::u16string wide = Utf8ToWide(text);
        if (wide.size() > static_cast<std::size_t>(count - 1)) wide.resize(count - 1);
        return WriteString(area, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)));
    }
    default: return false;  // BIT holds no bytes
    }
}

bool CFeatureOnDevmode_any::GetValueText(const BYTE* area, const char** text)
{
    if (!area || !text) return false;
    const WORD count = record_.count;
    switch (GetDataType()) {
    case kTypeChar: {
        if (count == 0 || count > kMaxCharCount) return false;
        char work[kMaxCharCount + 1] = {};
        if (!ReadBytes(area, work, count)) return false;
        work[count - 1] = '\0';
        *text = Keep(work);
        return true;
    }
    case kTypeShort:
    case kTypeLong: {
        std::int32_t value;
        if (!ReadSigned(area, value)) return false;
        *text = Keep(std::to_string(value));
        return true;
    }
    case kTypeFloat:
    case kTypeDouble: {
        double value;
        if (!ReadReal(area, value)) return false;
        *text = Keep(FormatReal(value));
        return true;
    }
    case kTypeBool: {
        std::uint32_t value;
        if (!ReadUnsigned(area, value)) return false;
        *text = Keep(value != 0 ? "True" : "False");
        return true;
    }
    case kTypeByte:
        if (count > 1) {
            std::vector<BYTE> bytes(GetTotalSize(), 0);
            if (!ReadBytes(area, bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
            hexText_ = BytesToHexString(bytes.data(), bytes.size());
            *text = hexText_.c_str();
            return true;
        }
        [[fallthrough]];
    case kTypeWord:
    case kTypeDword: {
        std::uint32_t value;
        if (!ReadUnsigned(area, value)) return false;
        *text = Keep(std::to_string(value));
        return true;
    }
    case kTypeStr: {
        if (count == 0) return false;
        std::u16string wide(count, u'\0');
        if (!ReadString(area, wide.data(), static_cast<DWORD>(wide.size() * sizeof(char16_t)))) return false;
        wide.resize(std::char_traits<char16_t>::length(wide.c_str()) < wide.size()
                        ? std::char_traits<char16_t>::length(wide.c_str())
                        : wide.size());
        *text = Keep(WideToUtf8(wide));
        return true;
    }
    default: return false;
    }
}

// --- Devmode order.

const char* CompareFeatureOnDevmode::OrderText(const FeatureLayoutRecord& record) const
{
    if (!description_ || record.dmOrderPosition == 0) return "";
    DxdNodeHandle node{record.nodeIndex, 0};
    std::uint64_t first = description_->GetFirstChildIndex(&node);
    if (first == 0) return "";
    const char* text = description_->GetValueByIndex(first + record.dmOrderPosition);
    return text ? text : "";
}

bool CompareFeatureOnDevmode::operator()(const FeatureLayoutRecord& a, const FeatureLayoutRecord& b) const
{
    return std::strcmp(OrderText(a), OrderText(b)) < 0;  // strcmp compares unsigned bytes
}

}  // namespace Kvpf
