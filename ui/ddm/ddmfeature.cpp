// The feature table of the device data model: built from the description's
// top-level "*Feature:" nodes on first use and kept (an empty table is
// looked for again at each use).
#include "ddm/ddmfeature.h"

#include "dxd/dxdaccess.h"
#include "idevicemodelmgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// IDs that a PostScript device does not offer as items.
constexpr WORD kExcludedForPostScript[] = {8210};

// The comparison is exact and case-sensitive, and kind is left alone when no name matches;
// BuildTable then drops the feature.
bool KindOfInputType(const std::string& type, std::int32_t& kind)
{
    static constexpr std::pair<const char*, std::int32_t> kKinds[] = {
        {"PickOne", kDdmKindPickOne}, {"Integer", kDdmKindInteger}, {"Text", kDdmKindText}, {"Logfont", kDdmKindLogfont}};
    for (const auto& [name, value] : kKinds)
        if (type == name) {
            kind = value;
            return true;
        }
    return false;
}

}  // namespace

// The language is read once and not refreshed. With a null manager the table stays empty, so Find
// returns null and the other methods stop before they use manager_.
CDdmFeature::CDdmFeature(IDeviceModelMgr* manager) : manager_(manager)
{
    if (manager_ != nullptr) manager_->GetOptionA("PDLKind", pdl_);
}

void CDdmFeature::BuildTable()
{
    // Every lookup passes through here, and this test makes all calls after the first successful
    // build cheap.
    if (!items_.empty() || manager_ == nullptr) return;
    CDeviceDescription_PlugIn* description = manager_->GetDeviceDescription();
    if (description == nullptr) return;
    CDXDAccess access(description);
    std::vector<DxdNodeHandle> nodes;
    access.FindChildNodes(nullptr, "*Feature:", nodes);
    for (const DxdNodeHandle& node : nodes) {
        std::string mapText;
        // A feature without a readable "*DdmMap:" number is not an item and is passed over; one
        // bad entry does not stop the build.
        if (!access.GetChildValue(&node, "*DdmMap:", 0, mapText)) continue;
        std::int64_t number = 0;
        if (!ParseWholeNumber(mapText, number, kBaseHexPrefixed)) continue;
        // Only the low 16 bits form the ID. A map number of 0x12012 becomes 0x2012, which is 8210,
        // and is then left out for "PS" just as a plain 8210 is.
        const WORD id = static_cast<WORD>(number & 0xFFFF);
        bool excluded = false;
        if (pdl_ == "PS")
            for (WORD skip : kExcludedForPostScript) excluded = excluded || skip == id;
        if (excluded) continue;
        Item item;
        std::string inputType;
        if (access.GetChildValue(&node, "*InputType:", 0, inputType)) {
            // A missing "*InputType:" means "PickOne", but one that is present with an unknown
            // name drops the feature instead of guessing a kind.
            if (!KindOfInputType(inputType, item.kind)) continue;
        } else {
            item.kind = kDdmKindPickOne;
        }
        // A protected setting (a password) never travels as plain text: its
        // own adapter hands it out scrambled, the generic map not at all.
        std::string security;
        if (access.GetChildValue(&node, "*Security:", 0, security) && security == "Encrypt") continue;
        std::string dataType;
        // Without a "*DataType:" the size is 4 bytes, that of the 32-bit integers used for item
        // values.
        item.byteSize = access.GetChildValue(&node, "*DataType:", 0, dataType) ? GetDataTypeSize(dataType.c_str()) : 4;
        if (!access.GetValueString(&node, item.feature)) continue;
        items_.emplace(id, std::move(item));  // the first feature with an ID keeps it
    }
}

// The pointer stays valid for the life of this object: std::map does not move its nodes, and
// BuildTable adds nothing once the table has an entry.
const CDdmFeature::Item* CDdmFeature::Find(WORD id)
{
    BuildTable();
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : &found->second;
}

// The number comes from the first entry of the attribute list; later entries are ignored. It is
// parsed as 64 bits and then narrowed, so only its low 32 bits count. On failure value is
// unchanged.
bool CDdmFeature::OptionValue(const std::string& feature, const std::string& option, std::int32_t& value)
{
    std::vector<std::string> values;
    const char* key = feature == "PaperSize" ? "FormID" : "*DdmMap:";
    if (FAILED(manager_->GetOptionAttributeList(feature, option, key, values)) || values.empty()) return false;
    std::int64_t number = 0;
    if (!ParseWholeNumber(values.front(), number, kBaseHexPrefixed)) return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

void CDdmFeature::GetItemIDs(std::vector<WORD>& ids, std::int32_t kind)
{
    BuildTable();
    // Ascending order comes from the map's key, not from the description's order.
    for (const auto& [id, item] : items_)
        if (kind == kDdmKindAll || item.kind == kind) ids.push_back(id);
}

bool CDdmFeature::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    values.clear();
    const Item* item = Find(id);
    if (item == nullptr) return false;
    if (item->kind == kDdmKindPickOne) {
        std::vector<std::string> options;
        if (FAILED(manager_->EnumOptionsToVector(item->feature, options, 0))) return false;
        for (const std::string& option : options) {
            std::int32_t value = 0;
            // Options without a number are left out, so a position in this list need not match the
            // option's index. The result is still true when no option has a number.
            if (OptionValue(item->feature, option, value)) values.push_back(value);
        }
        return true;
    }
    // An integer item yields exactly two entries, the bounds of a range and not a list of choices,
    // so the caller has to check the kind through GetItemInfo before reading them. Either bound
    // missing or unreadable fails the call with the list empty.
    if (item->kind == kDdmKindInteger) {
        std::vector<std::string> minimum, maximum;
        if (FAILED(manager_->GetFeatureAttributeList(item->feature, "*MinValue:", minimum)) || minimum.empty() ||
            FAILED(manager_->GetFeatureAttributeList(item->feature, "*MaxValue:", maximum)) || maximum.empty())
            return false;
        std::int32_t low = 0, high = 0;
        if (!ParseWholeNumber(minimum.front(), low) || !ParseWholeNumber(maximum.front(), high)) return false;
        values.push_back(low);
        values.push_back(high);
        return true;
    }
    return false;
}

bool CDdmFeature::GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize)
{
    const Item* item = Find(id);
    if (item == nullptr) return false;
    feature = item->feature;
    // Both pointers are optional; on an unknown ID none of the outputs is touched.
    if (kind != nullptr) *kind = item->kind;
    if (byteSize != nullptr) *byteSize = item->byteSize;
    return true;
}

// Nothing is written to a devmode here: the value is turned into an option name, which the caller
// must apply itself. When two options share a number the earlier one wins, so GetValue followed by
// SetValue may return a different option name.
bool CDdmFeature::SetValue(WORD id, std::int32_t value, std::string& option)
{
    const Item* item = Find(id);
    if (item == nullptr) return false;
    std::vector<std::string> options;
    if (FAILED(manager_->EnumOptionsToVector(item->feature, options, 0))) return false;
    for (const std::string& candidate : options) {
        std::int32_t candidateValue = 0;
        if (OptionValue(item->feature, candidate, candidateValue) && candidateValue == value) {
            option = candidate;
            return true;
        }
    }
    return false;
}

bool CDdmFeature::GetValue(WORD id, const std::string& option, std::int32_t* value)
{
    const Item* item = Find(id);
    // Other kinds have no numbered options, so they are refused instead of looked up.
    if (item == nullptr || item->kind != kDdmKindPickOne || value == nullptr) return false;
    return OptionValue(item->feature, option, *value);
}

}  // namespace Kvpf
