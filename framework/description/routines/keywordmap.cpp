/*
 * Builds lookup tables between the description's names and the core driver's in one pass of the
 * constructor, then answers every question from those tables without going back to the
 * description. Features are keyed by name, each holding its core feature, its option names and its
 * option map; a second table leads from a core feature back to a feature. Where names repeat, the
 * first one read wins throughout, so the order in which the description lists its nodes decides
 * the result.
 */
#include "routines/keywordmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dxd/devicedescription.h"

namespace Kvpf {
namespace {

// The value of the node's first child with the key; false when it has none.
bool ReadChildValue(CDeviceDescription_PlugIn& description, const DxdNodeHandle& node, const char* key,
                    std::string& value)
{
    DxdNodeHandle child;
    const char* text = nullptr;
    DWORD size = 0;
    if (description.FindChildByKey(&node, &child, key, 0) != S_OK ||
        description.GetNodeValue(&child, &text, &size) != S_OK || text == nullptr)
        return false;
    // Copied only after both calls succeeded, so a failure leaves the caller's string as it was.
    value = text;
    return true;
}

// The node's value; false when it has none.
bool ReadNodeValue(CDeviceDescription_PlugIn& description, const DxdNodeHandle& node, std::string& value)
{
    const char* text = nullptr;
    DWORD size = 0;
    if (description.GetNodeValue(&node, &text, &size) != S_OK || text == nullptr) return false;
    value = text;
    return true;
}

std::string NodeName(CDeviceDescription_PlugIn& description, const DxdNodeHandle& node)
{
    const char* text = nullptr;
    DWORD size = 0;
    if (description.GetNodeValue(&node, &text, &size) != S_OK || text == nullptr) return {};
    return text;
}

}  // namespace

CKeywordMap::CKeywordMap(CDeviceDescription_PlugIn* description, CoreKind core)
    : unidrvCore_(core == CoreKind::Unidrv)
{
    // The tables stay empty, so lookups answer null or false, while Key() still follows the core
    // asked for.
    if (description == nullptr) return;
    const char* const key = Key();
    const char* const otherKey = KeyOf(!unidrvCore_);
    std::vector<DxdNodeHandle> features;
    description->FindNode(nullptr, "*Feature:", features);
    // A feature's lines are read in one pass: its keyword maps (the first
    // line of each key counts) and its options, in order.
    std::vector<DxdChild> lines;
    std::vector<DxdNodeHandle> options;
    for (const DxdNodeHandle& featureNode : features) {
        std::string name = NodeName(*description, featureNode);
        if (name.empty()) continue;
        const auto [entry, added] = features_.try_emplace(std::move(name));
        // A later feature of the same name is skipped whole: its options and maps are not merged
        // into the first.
        if (!added) continue;
        MappedFeature& feature = entry->second;
        lines.clear();
        options.clear();
        description->ListChildren(&featureNode, lines);
        // These point into the reused list of lines, so they must be read before the next feature
        // clears it.
        const DxdNodeHandle* keyLine = nullptr;
        const DxdNodeHandle* otherKeyLine = nullptr;
        for (const DxdChild& line : lines) {
            if (line.key == nullptr) continue;
            if (std::strcmp(line.key, "*Option:") == 0) {
                options.push_back(line.node);
            } else if (keyLine == nullptr && std::strcmp(line.key, key) == 0) {
                keyLine = &line.node;
            } else if (otherKeyLine == nullptr && std::strcmp(line.key, otherKey) == 0) {
                otherKeyLine = &line.node;
            }
        }
        // Only the first line of the key is tried. If its value cannot be read the feature counts
        // as unmapped, even when a later line has the same key.
        feature.hasCoreFeature = keyLine != nullptr && ReadNodeValue(*description, *keyLine, feature.coreFeature);
        std::string other;
        // The other core's text is read only to learn that it exists; its value is dropped and
        // never enters the reverse table.
        feature.eitherCore = feature.hasCoreFeature ||
                             (otherKeyLine != nullptr && ReadNodeValue(*description, *otherKeyLine, other));
        // An existing entry is not replaced: if features A and B both name core feature X,
        // FindFeature(X) gives A, while FindCoreFeature gives X for both.
        if (feature.hasCoreFeature) featureOfCore_.emplace(feature.coreFeature, entry->first);

        for (const DxdNodeHandle& optionNode : options) {
            std::string option = NodeName(*description, optionNode);
            // Tested before the option's map is read, so a repeated option cannot supply a core
            // option that the first one lacked.
            if (std::find(feature.options.begin(), feature.options.end(), option) != feature.options.end()) continue;
            feature.options.push_back(option);
            std::string coreOption;
            if (ReadChildValue(*description, optionNode, key, coreOption))
                feature.coreOptions.emplace(std::move(option), std::move(coreOption));
        }
    }
}

const CKeywordMap::MappedFeature* CKeywordMap::Find(std::string_view feature) const
{
    // No method changes the tables after construction, so the pointers the lookups hand out stay
    // good for as long as this object lives and is not assigned to.
    const auto found = features_.find(feature);
    return found != features_.end() ? &found->second : nullptr;
}

bool CKeywordMap::HasFeature(std::string_view feature) const { return Find(feature) != nullptr; }

bool CKeywordMap::HasOption(std::string_view feature, std::string_view option) const
{
    const MappedFeature* found = Find(feature);
    // True also for an option without a core option, since the name list holds mapped and unmapped
    // options alike.
    return found != nullptr && std::find(found->options.begin(), found->options.end(), option) != found->options.end();
}

const std::string* CKeywordMap::FindCoreFeature(std::string_view feature) const
{
    const MappedFeature* found = Find(feature);
    return found != nullptr && found->hasCoreFeature ? &found->coreFeature : nullptr;
}

bool CKeywordMap::IsMappedCoreFeature(std::string_view coreFeature) const
{
    return featureOfCore_.find(coreFeature) != featureOfCore_.end();
}

const std::string* CKeywordMap::FindFeature(std::string_view coreFeature) const
{
    const auto found = featureOfCore_.find(coreFeature);
    return found != featureOfCore_.end() ? &found->second : nullptr;
}

bool CKeywordMap::MapsOntoEitherCore(std::string_view feature) const
{
    const MappedFeature* found = Find(feature);
    return found != nullptr && found->eitherCore;
}

const std::string* CKeywordMap::FindCoreOption(std::string_view feature, std::string_view option) const
{
    const MappedFeature* found = Find(feature);
    if (found == nullptr) return nullptr;
    const auto mapped = found->coreOptions.find(option);
    return mapped != found->coreOptions.end() ? &mapped->second : nullptr;
}

const std::string* CKeywordMap::FindOption(std::string_view feature, std::string_view coreOption) const
{
    const MappedFeature* found = Find(feature);
    if (found == nullptr) return nullptr;
    // The table is keyed by description option, so the reverse question walks it. If "Auto" and
    // "Color" both map to the same core option, "Auto" is returned, as it sorts first.
    for (const auto& [option, mapped] : found->coreOptions)
        if (mapped == coreOption) return &option;
    return nullptr;
}

const CKeywordMap::OptionMap* CKeywordMap::OptionsOf(std::string_view feature) const
{
    const MappedFeature* found = Find(feature);
    // A feature that maps none of its options gives an empty map, not null.
    return found != nullptr ? &found->coreOptions : nullptr;
}

}  // namespace Kvpf
