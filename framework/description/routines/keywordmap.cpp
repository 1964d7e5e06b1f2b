#include "routines/keywordmap.h"

#include <algorithm>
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
    if (description == nullptr) return;
    std::vector<DxdNodeHandle> features;
    description->FindNode(nullptr, "*Feature:", features);
    for (const DxdNodeHandle& featureNode : features) {
        std::string name = NodeName(*description, featureNode);
        if (name.empty()) continue;
        const auto [entry, added] = features_.try_emplace(std::move(name));
        if (!added) continue;
        MappedFeature& feature = entry->second;
        feature.hasCoreFeature = ReadChildValue(*description, featureNode, Key(), feature.coreFeature);
        std::string other;
        feature.eitherCore =
            feature.hasCoreFeature || ReadChildValue(*description, featureNode, KeyOf(!unidrvCore_), other);
        if (feature.hasCoreFeature) featureOfCore_.emplace(feature.coreFeature, entry->first);

        std::vector<DxdNodeHandle> options;
        description->FindNode(&featureNode, "*Option:", options);
        for (const DxdNodeHandle& optionNode : options) {
            std::string option = NodeName(*description, optionNode);
            if (std::find(feature.options.begin(), feature.options.end(), option) != feature.options.end()) continue;
            feature.options.push_back(option);
            std::string coreOption;
            if (ReadChildValue(*description, optionNode, Key(), coreOption))
                feature.coreOptions.emplace(std::move(option), std::move(coreOption));
        }
    }
}

const CKeywordMap::MappedFeature* CKeywordMap::Find(std::string_view feature) const
{
    const auto found = features_.find(feature);
    return found != features_.end() ? &found->second : nullptr;
}

bool CKeywordMap::HasFeature(std::string_view feature) const { return Find(feature) != nullptr; }

bool CKeywordMap::HasOption(std::string_view feature, std::string_view option) const
{
    const MappedFeature* found = Find(feature);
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
    for (const auto& [option, mapped] : found->coreOptions)
        if (mapped == coreOption) return &option;
    return nullptr;
}

const CKeywordMap::OptionMap* CKeywordMap::OptionsOf(std::string_view feature) const
{
    const MappedFeature* found = Find(feature);
    return found != nullptr ? &found->coreOptions : nullptr;
}

}  // namespace Kvpf
