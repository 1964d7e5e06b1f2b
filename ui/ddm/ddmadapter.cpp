// The adapter base and the generic adapter over the description's items.
#include "ddm/ddmadapter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ddm/ddmfeature.h"
#include "devicemodelmgr.h"
#include "idevicemodelmgr.h"
#include "support/convert.h"
#include "textlimit.h"

namespace Kvpf {

namespace {

constexpr DWORD kLogfontASize = sizeof(LOGFONTA);

void CopyLogfontFields(const auto& from, auto& to)
{
    to.lfHeight = from.lfHeight;
    to.lfWidth = from.lfWidth;
    to.lfEscapement = from.lfEscapement;
    to.lfOrientation = from.lfOrientation;
    to.lfWeight = from.lfWeight;
    to.lfItalic = from.lfItalic;
    to.lfUnderline = from.lfUnderline;
    to.lfStrikeOut = from.lfStrikeOut;
    to.lfCharSet = from.lfCharSet;
    to.lfOutPrecision = from.lfOutPrecision;
    to.lfClipPrecision = from.lfClipPrecision;
    to.lfQuality = from.lfQuality;
    to.lfPitchAndFamily = from.lfPitchAndFamily;
}

}  // namespace

void LogfontWToA(const LOGFONTW& wide, LOGFONTA& ansi)
{
    CopyLogfontFields(wide, ansi);
    std::u16string face(wide.lfFaceName, std::find(wide.lfFaceName, wide.lfFaceName + LF_FACESIZE, u'\0'));
    const std::string narrow = WideToAnsi(face);
    std::memset(ansi.lfFaceName, 0, sizeof ansi.lfFaceName);
    std::memcpy(ansi.lfFaceName, narrow.data(), std::min<std::size_t>(narrow.size(), LF_FACESIZE - 1));
}

void LogfontAToW(const LOGFONTA& ansi, LOGFONTW& wide)
{
    CopyLogfontFields(ansi, wide);
    const std::string face(ansi.lfFaceName, strnlen(ansi.lfFaceName, LF_FACESIZE));
    const std::u16string converted = AnsiToWide(face);
    std::fill(std::begin(wide.lfFaceName), std::end(wide.lfFaceName), u'\0');
    std::copy_n(converted.begin(), std::min<std::size_t>(converted.size(), LF_FACESIZE), wide.lfFaceName);
}

// --- CDdmAdapter.

CDdmAdapter::CDdmAdapter(IDeviceModelMgr* manager, std::int32_t kind, DWORD size) : manager_(manager), kind_(kind)
{
    switch (kind) {
    case 0:
    case 1: valueClass_ = kDdmValueInteger; valueSize_ = 4; break;
    case 2: valueClass_ = kDdmValueString; valueSize_ = size / 2; break;
    case 3: valueClass_ = kDdmValueFont; valueSize_ = kLogfontASize; break;
    case 4: break;
    default: valueSize_ = 0; break;
    }
}

CDdmAdapter::~CDdmAdapter() { stringPool_.clear(); }

bool CDdmAdapter::HasItem(WORD id)
{
    std::vector<WORD> ids;
    GetItemIDs(ids);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

HRESULT CDdmAdapter::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return E_FAIL; }
HRESULT CDdmAdapter::GetInteger(DEVMODEW*, DWORD, WORD, std::int32_t*) { return E_FAIL; }
HRESULT CDdmAdapter::SetFontW(WORD, const LOGFONTW*) { return E_FAIL; }
HRESULT CDdmAdapter::SetFontA(WORD, const LOGFONTA*) { return E_FAIL; }
HRESULT CDdmAdapter::GetFontW(WORD, LOGFONTW*) { return E_FAIL; }
HRESULT CDdmAdapter::GetFontA(WORD, LOGFONTA*) { return E_FAIL; }
bool CDdmAdapter::GetValueList(WORD, std::vector<std::int32_t>&) { return false; }
HRESULT CDdmAdapter::GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string&) { return E_FAIL; }
HRESULT CDdmAdapter::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&) { return E_FAIL; }

HRESULT CDdmAdapter::SetString(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    textRefusal_.clear();
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (!GetItemInfo(id, feature, &kind, &byteSize) || kind != 2 || text == nullptr) return E_FAIL;
    if (byteSize / 2 < length) {
        textRefusal_ = "its text has " + std::to_string(length) + " characters, and the item takes at most " +
                       std::to_string(byteSize / 2);
        return E_FAIL;
    }
    // The text ends at its NUL, and never beyond the length it was given.
    const std::string narrow(text, strnlen(text, length));
    return SetStringValue(devmode, size, id, AnsiToWide(narrow));
}

HRESULT CDdmAdapter::GetStringPtr(DEVMODEW* devmode, DWORD size, WORD id, const WCHAR** text)
{
    std::string feature;
    std::int32_t kind = -1;
    if (text == nullptr || !GetItemInfo(id, feature, &kind, nullptr) || kind != 2) return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetStringValue(devmode, size, id, value);
    if (SUCCEEDED(hr)) *text = stringPool_.insert(std::move(value)).first->c_str();
    return hr;
}

HRESULT CDdmAdapter::GetString(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (length == nullptr || !GetItemInfo(id, feature, &kind, &byteSize) || kind != 2) return E_FAIL;
    const DWORD needed = byteSize / 2;
    if (*length < needed) {
        *length = needed;
        return E_FAIL;
    }
    if (buffer == nullptr || *length == 0) return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetStringValue(devmode, size, id, value);
    const std::string narrow = SUCCEEDED(hr) ? WideToAnsi(value) : std::string();
    const std::size_t copied = std::min<std::size_t>(narrow.size(), *length - 1);
    std::memcpy(buffer, narrow.data(), copied);
    buffer[copied] = '\0';
    return hr;
}

DWORD CDdmAdapter::GetValueSize(WORD, std::int32_t* valueClass)
{
    if (valueClass != nullptr) *valueClass = valueClass_;
    return valueSize_;
}

bool CDdmAdapter::GetItemInfo(WORD, std::string& feature, std::int32_t* kind, DWORD* byteSize)
{
    feature.clear();
    if (kind != nullptr) *kind = kind_;
    if (byteSize != nullptr) *byteSize = kind_ == 2 ? valueSize_ * 2 : valueSize_;
    return true;
}

HRESULT CDdmAdapter::ReadFeature(DEVMODEW* devmode, DWORD size, const char* feature, std::string& option)
{
    const char* text = nullptr;
    const HRESULT hr = manager_->GetOptionFromDevmode(devmode, size, feature, &text);
    if (FAILED(hr)) return hr;
    if (text == nullptr) return E_FAIL;
    option = text;
    return hr;
}

bool CDdmAdapter::RefusesText(const char* feature, const std::string& text)
{
    const std::string excess = TextLengthExcess(*manager_, feature, Utf8ToWide(text));
    if (!excess.empty()) textRefusal_ = "the " + std::string(feature) + " it gives " + excess;
    return !excess.empty();
}

HRESULT CDdmAdapter::WriteFeature(DEVMODEW* devmode, DWORD size, const char* feature, const std::string& option)
{
    // A text is refused whole where it is longer than its feature takes,
    // never cut by its store, by the rule of every other road.
    if (RefusesText(feature, option)) return E_FAIL;
    return manager_->SetOptionInDevmode(devmode, size, feature, option.c_str());
}

HRESULT CDdmAdapter::GetItem(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t& value)
{
    auto* items = dynamic_cast<CDeviceModelMgr*>(manager_);
    return items != nullptr ? items->GetItemInteger(devmode, size, id, &value) : E_FAIL;
}

HRESULT CDdmAdapter::SetItem(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    auto* items = dynamic_cast<CDeviceModelMgr*>(manager_);
    return items != nullptr ? items->SetItemInteger(devmode, size, id, value) : E_FAIL;
}

HRESULT CDdmAdapter::OptionList(const char* feature, std::vector<std::string>& options)
{
    options.clear();
    return manager_->EnumOptionsToVector(feature, options, 0);
}

HRESULT CDdmAdapter::OptionMapNumber(const char* feature, const std::string& option, std::int32_t& number)
{
    std::vector<std::string> values;
    const HRESULT hr = manager_->GetOptionAttributeList(feature, option, "*DdmMap:", values);
    if (FAILED(hr)) return hr;
    if (values.empty()) return E_FAIL;
    // Lenient: a "*DdmMap:" number.
    number = StringToInt(values.front());
    return hr;
}

DEVMODEW* CDdmAdapter::TargetDevmode(DEVMODEW* devmode)
{
    return devmode != nullptr ? devmode : manager_->GetPublicDevmode();
}

std::u16string CDdmAdapter::FieldText(const WCHAR* field, std::size_t characters)
{
    return std::u16string(field, std::find(field, field + characters, u'\0'));
}

// --- CDdmPositionAdapter.

void CDdmPositionAdapter::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(item_); }

HRESULT CDdmPositionAdapter::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    *value = 0;
    std::string current;
    std::vector<std::string> options;
    if (FAILED(ReadFeature(devmode, size, feature_, current)) || FAILED(OptionList(feature_, options))) return E_FAIL;
    const auto found = std::find(options.begin(), options.end(), current);
    if (found == options.end()) return E_FAIL;
    *value = static_cast<std::int32_t>(found - options.begin());
    return S_OK;
}

HRESULT CDdmPositionAdapter::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t position)
{
    std::vector<std::string> options;
    if (FAILED(OptionList(feature_, options))) return E_FAIL;
    if (position < 0 || static_cast<std::size_t>(position) >= options.size()) return E_FAIL;
    return WriteFeature(devmode, size, feature_, options[static_cast<std::size_t>(position)]);
}

bool CDdmPositionAdapter::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    std::vector<std::string> options;
    if (FAILED(OptionList(feature_, options))) return false;
    for (std::size_t i = 0; i < options.size(); ++i) values.push_back(static_cast<std::int32_t>(i));
    return true;
}

// --- CDdmAdapter_SimpleMap.

CDdmAdapter_SimpleMap::CDdmAdapter_SimpleMap(IDeviceModelMgr* manager, CDdmFeature* features)
    : CDdmAdapter(manager, 4, 0), features_(features)
{
}

bool CDdmAdapter_SimpleMap::GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize)
{
    return features_ != nullptr && features_->GetItemInfo(id, feature, kind, byteSize);
}

void CDdmAdapter_SimpleMap::GetItemIDs(std::vector<WORD>& ids)
{
    if (features_ != nullptr) features_->GetItemIDs(ids, kDdmKindAll);
}

bool CDdmAdapter_SimpleMap::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    return features_ != nullptr && features_->GetValueList(id, values);
}

DWORD CDdmAdapter_SimpleMap::GetValueSize(WORD id, std::int32_t* valueClass)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (!GetItemInfo(id, feature, &kind, &byteSize)) return 0;
    std::int32_t itemClass = kDdmValueInteger;
    DWORD size = 0;
    switch (kind) {
    case kDdmKindPickOne:
    case kDdmKindInteger: size = 4; break;
    case kDdmKindText: itemClass = kDdmValueString; size = byteSize / 2; break;
    case kDdmKindLogfont: itemClass = kDdmValueFont; size = kLogfontASize; break;
    default: break;
    }
    if (valueClass != nullptr) *valueClass = itemClass;
    return size;
}

HRESULT CDdmAdapter_SimpleMap::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    std::string feature;
    std::int32_t kind = -1;
    if (!GetItemInfo(id, feature, &kind, nullptr)) return E_FAIL;
    std::string option;
    if (kind == kDdmKindPickOne) {
        if (!features_->SetValue(id, value, option)) return E_FAIL;
    } else if (kind == kDdmKindInteger) {
        option = std::to_string(value);
    } else {
        return E_FAIL;
    }
    return manager_->SetOptionInDevmode(devmode, size, feature.c_str(), option.c_str());
}

HRESULT CDdmAdapter_SimpleMap::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (value == nullptr || !GetItemInfo(id, feature, &kind, &byteSize) ||
        (kind != kDdmKindPickOne && kind != kDdmKindInteger) || byteSize > 4)
        return E_FAIL;
    const char* option = nullptr;
    const HRESULT hr = manager_->GetOptionFromDevmode(devmode, size, feature.c_str(), &option);
    if (FAILED(hr) || option == nullptr) return FAILED(hr) ? hr : E_FAIL;
    if (kind == kDdmKindInteger) return ParseWholeNumber(option, *value) ? hr : E_FAIL;
    return features_->GetValue(id, option, value) ? hr : E_FAIL;
}

HRESULT CDdmAdapter_SimpleMap::GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value)
{
    std::string feature;
    if (!GetItemInfo(id, feature, nullptr, nullptr)) return E_FAIL;
    const char* option = nullptr;
    const HRESULT hr = manager_->GetOptionFromDevmode(devmode, size, feature.c_str(), &option);
    if (SUCCEEDED(hr)) value = option != nullptr ? Utf8ToWide(option) : std::u16string();
    return hr;
}

HRESULT CDdmAdapter_SimpleMap::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value)
{
    std::string feature;
    if (!GetItemInfo(id, feature, nullptr, nullptr)) return E_FAIL;
    return WriteFeature(devmode, size, feature.c_str(), WideToUtf8(value));
}

HRESULT CDdmAdapter_SimpleMap::SetFontW(WORD id, const LOGFONTW* font)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (font == nullptr || !GetItemInfo(id, feature, &kind, &byteSize) || kind != kDdmKindLogfont) return E_FAIL;
    const DWORD bytes = std::min<DWORD>(byteSize, sizeof(LOGFONTW));
    return manager_->SetOptionString(feature, reinterpret_cast<const BYTE*>(font), bytes);
}

HRESULT CDdmAdapter_SimpleMap::GetFontW(WORD id, LOGFONTW* font)
{
    std::string feature;
    std::int32_t kind = -1;
    if (font == nullptr || !GetItemInfo(id, feature, &kind, nullptr) || kind != kDdmKindLogfont) return E_FAIL;
    LOGFONTW read{};
    DWORD size = sizeof read;
    const HRESULT hr = manager_->GetOptionString(feature, reinterpret_cast<BYTE*>(&read), &size);
    if (SUCCEEDED(hr)) *font = read;
    return hr;
}

HRESULT CDdmAdapter_SimpleMap::SetFontA(WORD id, const LOGFONTA* font)
{
    if (font == nullptr) return E_FAIL;
    LOGFONTW wide{};
    LogfontAToW(*font, wide);
    return SetFontW(id, &wide);
}

HRESULT CDdmAdapter_SimpleMap::GetFontA(WORD id, LOGFONTA* font)
{
    LOGFONTW wide{};
    if (font == nullptr || FAILED(GetFontW(id, &wide))) return E_FAIL;
    LogfontWToA(wide, *font);
    return S_OK;
}

}  // namespace Kvpf
