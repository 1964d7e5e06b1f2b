// Building the feature objects of a device-model manager, all at once, the
// first time the manager is initialised: which description features take
// part and which core driver's features they stand for, which core driver's
// features remain on their own, the class of each description feature (a
// registry from keyword to constructor), the features no file declares, and
// the keyword array that the manager's EnumFeatures hands out: description
// features first, in description order, then the unclaimed core driver's
// features in the core driver's order.
//
// Error style: Booleans. A feature that cannot be built is skipped; a
// keyword already in the map keeps its first object.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dxd/devicedescription.h"
#include "feature.h"
#include "profile/passwordscramble.h"

namespace Kvpf {

class IDeviceModelMgr;

// The owned features of one manager, kept in creation order and found by
// keyword (compared byte for byte). The keyword texts are the features' own
// (the description's strings, or the keyword store's), so they outlive the
// map's entries.
class CFeatureMap {
public:
    // Takes the feature unless its keyword is present already; a refused
    // feature is destroyed. False for a refused or null feature.
    bool Insert(std::unique_ptr<CFeature> feature);
    // Null when the keyword has no feature.
    CFeature* Find(std::string_view keyword) const;
    // Every feature, in the order it was inserted.
    const std::vector<std::unique_ptr<CFeature>>& InOrder() const { return features_; }
    std::size_t Size() const { return features_.size(); }
    bool Empty() const { return features_.empty(); }
    void Clear();

private:
    std::vector<std::unique_ptr<CFeature>> features_;
    std::unordered_map<std::string_view, CFeature*> index_;
};

// What the factory fills in the manager.
struct FeatureObjects {
    CFeatureMap features;
    // What EnumFeatures hands out: description features, then core keywords.
    std::vector<const char*> keywords;
    // Entries of the keyword array that belong to description features.
    std::size_t plugInCount = 0;
    // Owns the text of every unclaimed core keyword; filled completely before
    // the keyword array points into it and never changed afterwards.
    std::vector<std::string> coreKeywords;
};

// What every feature class is built from.
struct FeatureArgs {
    IDeviceModelMgr* manager = nullptr;
    CDeviceModelContainer* container = nullptr;
    const char* keyword = nullptr;
    // The "*Feature:" node of a description feature.
    DxdNodeHandle node;
    PasswordKey passwordKey;
};

// Builds one feature; null when the class does not take this feature (the
// keyword then gets the default class).
using FeatureMaker = std::function<std::unique_ptr<CFeature>(const FeatureArgs&)>;

// The maker of a description feature's class, built as CFeature_PlugIn is.
template <class Feature>
FeatureMaker MakePlugInFeature(bool paperFlag = false)
{
    return [paperFlag](const FeatureArgs& args) -> std::unique_ptr<CFeature> {
        return std::make_unique<Feature>(args.manager, args.container, args.keyword, args.node, paperFlag,
                                         args.passwordKey);
    };
}

class CFeatureRegistry {
public:
    // The class of the description feature with this keyword.
    void Register(const std::string& keyword, FeatureMaker maker);
    // A feature that no file declares, created after all others, in the
    // order registered; it is not in the keyword array. Its keyword text is
    // the registry's, so the registry outlives the features it made.
    void RegisterSystemFeature(const std::string& keyword, FeatureMaker maker);

    // The registered class of the keyword, else CFeature_PlugIn.
    std::unique_ptr<CFeature> CreateDescriptionFeature(const FeatureArgs& args) const;
    const std::vector<std::pair<std::string, FeatureMaker>>& SystemFeatures() const { return systemFeatures_; }

private:
    std::map<std::string, FeatureMaker, std::less<>> makers_;
    std::vector<std::pair<std::string, FeatureMaker>> systemFeatures_;
};

// Every feature class the settings model knows, registered once.
const CFeatureRegistry& GetFeatureRegistry();

class CSystemFeatureFactory {
public:
    // The description is the manager's; the key decodes scrambled customized
    // defaults.
    CSystemFeatureFactory(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                          CDeviceDescription_PlugIn* description, const PasswordKey& passwordKey,
                          const CFeatureRegistry& registry = GetFeatureRegistry());

    // The description features and the unclaimed core driver's features, with
    // the keyword array. False, with nothing created, when model 0 or 1 is
    // missing or either cannot enumerate its features.
    bool CreateFeatureObjects(FeatureObjects& objects);
    // The features no file declares; run after every other feature exists,
    // so a declared feature of the same keyword wins.
    void CreateSystemFeatures(FeatureObjects& objects);

    // The steps of CreateFeatureObjects, in this order.
    bool CollectPlugInFeatures(std::vector<DxdNodeHandle>& nodes,
                               std::vector<const char*>& claimed, const char* const* coreKeywords, DWORD coreCount,
                               FeatureObjects& objects);
    bool CollectCoreFeatures(const std::vector<const char*>& claimed, const char* const* coreKeywords,
                             DWORD coreCount, FeatureObjects& objects);
    bool CreatePlugInFeatures(const std::vector<DxdNodeHandle>& nodes, FeatureObjects& objects);
    bool CreateCoreFeatures(FeatureObjects& objects);

private:
    const char* NodeKeyword(const DxdNodeHandle& node) const;

    IDeviceModelMgr* manager_;
    CDeviceModelContainer* container_;
    CDeviceDescription_PlugIn* description_;
    PasswordKey passwordKey_;
    const CFeatureRegistry& registry_;
};

}  // namespace Kvpf
