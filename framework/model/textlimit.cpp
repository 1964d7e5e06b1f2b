/*
 * Works out how long a feature's text may be and tests texts against it. Two helpers each read one
 * limit from the feature's attributes, TextLengthLimit joins them, and the check and the message
 * both start from that result, so they agree on which texts are too long. Nothing is kept between
 * calls.
 */
#include "textlimit.h"

#include <algorithm>
#include <vector>

#include "dxd/devicedescription.h"
#include "support/wholenumber.h"

namespace Kvpf {

namespace {

// The first number of the feature's attribute; false when it has none.
bool FirstNumber(IDeviceModelMgr& manager, const std::string& feature, const char* attribute, std::size_t& number)
{
    std::vector<std::string> values;
    std::uint32_t parsed = 0;
    // The empty test must come before front(), which needs at least one value.
    if (manager.GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty() ||
        !ParseWholeNumber(values.front(), parsed))
        return false;
    number = parsed;
    return true;
}

// The characters a "*DataType:" STR(N) keeps: N less the closing zero;
// false for any other type.
bool StoreRoom(IDeviceModelMgr& manager, const std::string& feature, std::size_t& room)
{
    std::vector<std::string> type;
    std::vector<std::string> parts;
    CDeviceDescription_PlugIn* description = manager.GetDeviceDescription();
    std::uint32_t size = 0;
    // The conditions run in order: the null test guards the later call, and the count of parts
    // guards parts[0] and parts[1]. Refusing size 0 keeps the unsigned subtraction below from
    // wrapping.
    if (description == nullptr || manager.GetFeatureAttributeList(feature, "*DataType:", type) != S_OK ||
        type.empty() || !description->SplitValueList(type.front().c_str(), parts) || parts.size() < 2 ||
        parts[0] != "STR" || !ParseWholeNumber(parts[1], size) || size == 0)
        return false;
    room = size - 1;
    return true;
}

}  // namespace

std::optional<std::size_t> TextLengthLimit(IDeviceModelMgr& manager, const std::string& feature)
{
    std::size_t most = 0;
    std::size_t room = 0;
    const bool limited = FirstNumber(manager, feature, "*MaxLength:", most);
    const bool stored = StoreRoom(manager, feature, room);
    // A maximum of 40 with STR(32) gives 31, the smaller of 40 and 31.
    if (limited && stored) return std::min(most, room);
    if (limited) return most;
    if (stored) return room;
    return std::nullopt;
}

bool IsTextTooLong(IDeviceModelMgr& manager, const std::string& feature, const std::u16string& text)
{
    const std::optional<std::size_t> most = TextLengthLimit(manager, feature);
    return most && text.size() > *most;
}

std::string TextLengthExcess(IDeviceModelMgr& manager, const std::string& feature, const std::u16string& text)
{
    const std::optional<std::size_t> most = TextLengthLimit(manager, feature);
    if (!most || text.size() <= *most) return {};
    return "has " + std::to_string(text.size()) + " characters, and " + feature + " takes at most " +
           std::to_string(*most);
}

}  // namespace Kvpf
