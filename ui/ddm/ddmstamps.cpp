// The stamp and font-size item adapters.
#include "ddm/ddmstamps.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "devicemodelmgr.h"
#include "idevicemodelmgr.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// Turns item reads and writes into reads and writes of the model's features, or of another item,
// with one adapter for each item. The scale, font size and header height adapters keep their value
// as text in a named feature and convert it on the way; they differ in factor and in what a failed
// read returns. The colour and name adapters have no feature of their own and forward to a second
// item. Nothing is kept between calls here.
constexpr WORD kStampScaleItem = 1856;
constexpr WORD kDefaultFontSizeItem = 385;
constexpr WORD kHeaderHeightItem = 359;
constexpr WORD kStampColorItem = 301;
constexpr WORD kStampColorTarget = 1855;
constexpr WORD kStampNameItem = 298;
constexpr WORD kStampNameTarget = 297;

constexpr const char* kScale = "wmScale";
constexpr const char* kFontSize = "FontSetupNotAppFontSize";
constexpr const char* kHeaderHeight = "HFFontSize";

}  // namespace

// --- CDdmAdpt_StampScale.

void CDdmAdpt_StampScale::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kStampScaleItem); }

HRESULT CDdmAdpt_StampScale::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string text;
    // The null test comes first, so a null value pointer ends the call before the feature is read.
    if (value == nullptr || FAILED(ReadFeature(devmode, size, kScale, text))) return E_FAIL;
    // A scale whose item value would not fit an integer has no item value.
    // Lenient: an option's number.
    const std::int64_t scaled = std::int64_t{StringToInt(text)} * 10;
    // The product is formed in 64 bits, so an overflow shows up here instead of wrapping. "50"
    // gives 500, while "300000000" gives 3000000000 and is refused.
    if (scaled < std::numeric_limits<std::int32_t>::min() || scaled > std::numeric_limits<std::int32_t>::max())
        return E_FAIL;
    *value = static_cast<std::int32_t>(scaled);
    return S_OK;
}

HRESULT CDdmAdpt_StampScale::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    // The item is the scale in tenths: its range is the feature's, tenfold.
    std::vector<std::string> lowest, highest;
    std::int64_t low = 0, high = 0;
    // The range is enforced only when both limits are present and parse as whole numbers;
    // otherwise the value is written unchecked. With limits 25 and 400, the value 4009 passes
    // because 4009 / 10 is 400, and 4010 is refused. That is why the upper limit reported is high
    // * 10 + 9.
    if (SUCCEEDED(manager_->GetFeatureAttributeList(kScale, "*MinValue:", lowest)) && !lowest.empty() &&
        SUCCEEDED(manager_->GetFeatureAttributeList(kScale, "*MaxValue:", highest)) && !highest.empty() &&
        ParseWholeNumber(lowest.front(), low) && ParseWholeNumber(highest.front(), high) &&
        (value / 10 < low || value / 10 > high))
        return RefuseRange(value, kScale, low * 10, high * 10 + 9, "tenths of its percent");
    // The integer division drops the last digit: 505 is stored as "50" and reads back as 500.
    return WriteFeature(devmode, size, kScale, std::to_string(value / 10));
}

// --- CDdmAdpt_DefaultFontSize.

void CDdmAdpt_DefaultFontSize::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kDefaultFontSizeItem); }

HRESULT CDdmAdpt_DefaultFontSize::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string text;
    // Unlike the scale, a failed read still returns S_OK and leaves the caller's value untouched,
    // so the caller should set it beforehand.
    if (value == nullptr || FAILED(ReadFeature(devmode, size, kFontSize, text))) return S_OK;
    // A size whose tenths do not fit an integer leaves the value as it was.
    const double tenths = std::strtod(text.c_str(), nullptr) * 10.0;
    // The limits are widened by one because the cast truncates toward zero: 2147483647.5 still
    // becomes a valid integer. The test must precede the cast, as converting a double outside the
    // integer range is undefined.
    if (std::isfinite(tenths) && tenths > std::numeric_limits<std::int32_t>::min() - 1.0 &&
        tenths < std::numeric_limits<std::int32_t>::max() + 1.0)
        *value = static_cast<std::int32_t>(tenths);
    return S_OK;
}

HRESULT CDdmAdpt_DefaultFontSize::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    char text[32];
    // One decimal is enough to hold tenths: 105 becomes "10.5", which GetInteger turns back into
    // 105.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(static_cast<float>(value) / 10.0f));
    return WriteFeature(devmode, size, kFontSize, text);
}

// --- CDdmAdpt_HeaderLFHeight.

void CDdmAdpt_HeaderLFHeight::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kHeaderHeightItem); }

HRESULT CDdmAdpt_HeaderLFHeight::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string text;
    // The number is taken as it stands, without a factor, and text that is not a whole number is
    // an error instead of a lenient zero.
    if (value == nullptr || FAILED(ReadFeature(devmode, size, kHeaderHeight, text)) || !ParseWholeNumber(text, *value))
        return E_FAIL;
    return S_OK;
}

HRESULT CDdmAdpt_HeaderLFHeight::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    return WriteFeature(devmode, size, kHeaderHeight, std::to_string(value));
}

// --- CDdmAdpt_StampColor.

void CDdmAdpt_StampColor::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kStampColorItem); }

HRESULT CDdmAdpt_StampColor::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    return value != nullptr ? GetItem(devmode, size, kStampColorTarget, *value) : E_FAIL;
}

HRESULT CDdmAdpt_StampColor::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    return SetItem(devmode, size, kStampColorTarget, value);
}

// --- CDdmAdpt_StampNameList.

void CDdmAdpt_StampNameList::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kStampNameItem); }

HRESULT CDdmAdpt_StampNameList::GetStringValue(DEVMODEW* devmode, DWORD size, WORD, std::u16string& value)
{
    // The string pointer is fetched through CDeviceModelMgr, so a manager of another type yields
    // E_FAIL and an empty value.
    auto* items = dynamic_cast<CDeviceModelMgr*>(manager_);
    const WCHAR* text = nullptr;
    const HRESULT hr = items != nullptr ? items->GetItemStringPtr(devmode, size, kStampNameTarget, &text) : E_FAIL;
    // The text is copied into the caller's string, so the result does not depend on how long the
    // pointer stays valid. A failure also clears what the string held before.
    value = SUCCEEDED(hr) && text != nullptr ? std::u16string(text) : std::u16string();
    return hr;
}

HRESULT CDdmAdpt_StampNameList::SetStringValue(DEVMODEW* devmode, DWORD size, WORD, const std::u16string& value)
{
    return SetItemText(devmode, size, kStampNameTarget, WideToAnsi(value));
}

}  // namespace Kvpf
