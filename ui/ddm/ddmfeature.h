// The items of the device data model that the device description declares:
// a top-level "*Feature:" with a "*DdmMap:" number is an item whose integer
// value is the "*DdmMap:" number of its current option ("FormID" for
// "PaperSize"). CDdmFeature reads these marks once per device model and
// answers, per internal item ID, the feature, the kind ("*InputType:"), the
// value's byte size ("*DataType:") and the values the item may take.
//
// Kinds: 0 "PickOne" (also without the key), 1 "Integer", 2 "Text", 3
// "Logfont"; filter 4 of GetItemIDs lists every kind.
//
// Error style: Booleans; nothing throws.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;

// Item kinds of the feature table.
inline constexpr std::int32_t kDdmKindPickOne = 0;
inline constexpr std::int32_t kDdmKindInteger = 1;
inline constexpr std::int32_t kDdmKindText = 2;
inline constexpr std::int32_t kDdmKindLogfont = 3;
inline constexpr std::int32_t kDdmKindAll = 4;

class CDdmFeature {
public:
    struct Item {
        std::string feature;
        std::int32_t kind = 0;
        DWORD byteSize = 0;
    };

    // Reads the page-description language ("PDLKind") at once.
    explicit CDdmFeature(IDeviceModelMgr* manager);
    virtual ~CDdmFeature() = default;
    CDdmFeature(const CDdmFeature&) = delete;
    CDdmFeature& operator=(const CDdmFeature&) = delete;

    // Appends the IDs of the items of the kind (every item for filter 4),
    // ascending.
    virtual void GetItemIDs(std::vector<WORD>& ids, std::int32_t kind);
    // Empties the list, then: kind 0 the values of the options that have
    // one, in option order; kind 1 "*MinValue:" then "*MaxValue:".
    virtual bool GetValueList(WORD id, std::vector<std::int32_t>& values);
    virtual bool GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize);
    // The first option, in option order, whose item value is `value`.
    virtual bool SetValue(WORD id, std::int32_t value, std::string& option);
    // The item value of an option of a kind-0 item.
    virtual bool GetValue(WORD id, const std::string& option, std::int32_t* value);

    const std::string& PageDescriptionLanguage() const { return pdl_; }

private:
    // Fills the table from the description while it is empty.
    void BuildTable();
    const Item* Find(WORD id);
    // The item value of an option of the feature; false when it has none.
    bool OptionValue(const std::string& feature, const std::string& option, std::int32_t& value);

    std::map<WORD, Item> items_;
    IDeviceModelMgr* manager_;
    std::string pdl_;
};

}  // namespace Kvpf
