/*
 * Decides which features a device-model manager gets and builds their objects.
 * CreateFeatureObjects takes the description's nodes from one model and the core driver's keywords
 * from another, drops or claims entries through the container's keyword map, then creates both
 * groups in a shared FeatureObjects. CreateSystemFeatures adds the undeclared ones afterwards. The
 * registry chooses the class, and the feature map keeps the first object of a keyword, so the
 * order of creation decides who wins a duplicate.
 */
#include "featurefactory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "featurepaper.h"
#include "featureplugin.h"
#include "featuresystem.h"

namespace Kvpf {

// --- The feature map.

bool CFeatureMap::Insert(std::unique_ptr<CFeature> feature)
{
    if (!feature || feature->GetKeyword() == nullptr) return false;
    // The view refers to the feature's own keyword text, not to the pointer variable, so it stays
    // usable after the move below.
    const std::string_view keyword = feature->GetKeyword();
    if (index_.contains(keyword)) return false;
    index_.emplace(keyword, feature.get());
    features_.push_back(std::move(feature));
    return true;
}

CFeature* CFeatureMap::Find(std::string_view keyword) const
{
    auto found = index_.find(keyword);
    return found != index_.end() ? found->second : nullptr;
}

void CFeatureMap::Clear()
{
    // The index goes first because its views and raw pointers refer to what the features own.
    index_.clear();
    features_.clear();
}

// --- The registry.

void CFeatureRegistry::Register(const std::string& keyword, FeatureMaker maker)
{
    // A second registration of a keyword replaces the first, unlike system features, where both
    // entries stay.
    makers_.insert_or_assign(keyword, std::move(maker));
}

void CFeatureRegistry::RegisterSystemFeature(const std::string& keyword, FeatureMaker maker)
{
    // Features made from an entry point into its string. Growing the vector can move short
    // strings, so registration has to be finished before any feature is made.
    systemFeatures_.emplace_back(keyword, std::move(maker));
}

std::unique_ptr<CFeature> CFeatureRegistry::CreateDescriptionFeature(const FeatureArgs& args) const
{
    if (args.keyword == nullptr) return nullptr;
    auto found = makers_.find(std::string_view(args.keyword));
    // An empty maker, or one that answers null, falls through to the default class, so a non-null
    // keyword still gets a feature.
    if (found != makers_.end() && found->second) {
        if (std::unique_ptr<CFeature> feature = found->second(args)) return feature;
    }
    return std::make_unique<CFeature_PlugIn>(args.manager, args.container, args.keyword, args.node, false,
                                             args.passwordKey);
}

namespace {

// A feature that cannot be allocated is left out; the others are built.
template <class Create>
void InsertCreated(CFeatureMap& features, Create create)
{
    // Only a failed allocation is swallowed; any other exception ends the whole build. A null
    // result from the maker is refused by Insert.
    try {
        features.Insert(create());
    } catch (const std::bad_alloc&) {
    }
}


CFeatureRegistry BuildFeatureRegistry()
{
    CFeatureRegistry registry;
    registry.Register("MarginShiftPosition", MakePlugInFeature<CFeature_MarginShiftPosition>(false));
    RegisterPaperFeatures(registry);
    RegisterSystemFeatures(registry);
    return registry;
}

}  // namespace

const CFeatureRegistry& GetFeatureRegistry()
{
    // Built on the first call and kept until the program ends, which keeps the keyword texts of
    // system features alive.
    static const CFeatureRegistry registry = BuildFeatureRegistry();
    return registry;
}

// --- The factory.

CSystemFeatureFactory::CSystemFeatureFactory(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                             CDeviceDescription_PlugIn* description, const PasswordKey& passwordKey,
                                             const CFeatureRegistry& registry)
    : manager_(manager), container_(container), description_(description), passwordKey_(passwordKey),
      registry_(registry)
{
}

const char* CSystemFeatureFactory::NodeKeyword(const DxdNodeHandle& node) const
{
    if (description_ == nullptr) return nullptr;
    const char* text = nullptr;
    DWORD size = 0;
    // The size is dropped: callers use the text as a zero-terminated string.
    if (FAILED(description_->GetNodeValue(&node, &text, &size))) return nullptr;
    return text;
}

bool CSystemFeatureFactory::CreateFeatureObjects(FeatureObjects& objects)
{
    if (container_ == nullptr) return false;
    CDeviceModel* plugInModel = container_->GetModel(kPlugInModel);
    CDeviceModel* coreModel = container_->GetModel(kCoreDriverModel);
    if (plugInModel == nullptr || coreModel == nullptr) return false;

    std::vector<DxdNodeHandle> nodes;
    if (FAILED(plugInModel->EnumFeatureNodes(nodes))) return false;
    const char* const* coreKeywords = nullptr;
    DWORD coreCount = 0;
    if (FAILED(coreModel->EnumFeatures(&coreKeywords, &coreCount))) return false;
    // With a count of zero the loops and searches below do not touch the null array.
    if (coreKeywords == nullptr) coreCount = 0;

    // The steps append to the keyword array without clearing it, so the objects must come in
    // empty. Example: the core driver lists B and C, and description feature A stands for B. B is
    // claimed, the array becomes A, C, and plugInCount is 1.
    std::vector<const char*> claimed;
    CollectPlugInFeatures(nodes, claimed, coreKeywords, coreCount, objects);
    CollectCoreFeatures(claimed, coreKeywords, coreCount, objects);
    CreatePlugInFeatures(nodes, objects);
    CreateCoreFeatures(objects);
    return true;
}

bool CSystemFeatureFactory::CollectPlugInFeatures(std::vector<DxdNodeHandle>& nodes,
                                                  std::vector<const char*>& claimed, const char* const* coreKeywords,
                                                  DWORD coreCount, FeatureObjects& objects)
{
    claimed.clear();
    const CKeywordMap& map = container_->KeywordMap();
    std::vector<DxdNodeHandle> kept;
    for (const DxdNodeHandle& node : nodes) {
        const char* keyword = NodeKeyword(node);
        if (keyword == nullptr) continue;
        if (const std::string* coreKeyword = map.FindCoreFeature(keyword)) {
            const char* const* match = std::find_if(coreKeywords, coreKeywords + coreCount, [&](const char* core) {
                return core != nullptr && *coreKeyword == core;
            });
            // A feature that stands for a keyword the core driver lacks takes
            // no part.
            if (match == coreKeywords + coreCount) continue;
            // Stores the core array's own pointer, because CollectCoreFeatures compares addresses,
            // not text.
            claimed.push_back(*match);
        }
        // Keyword and node are kept together, so a skipped node leaves no entry in the array. Two
        // nodes with one keyword give two entries but one feature in the map.
        objects.keywords.push_back(keyword);
        kept.push_back(node);
    }
    nodes = std::move(kept);
    return true;
}

bool CSystemFeatureFactory::CollectCoreFeatures(const std::vector<const char*>& claimed,
                                                const char* const* coreKeywords, DWORD coreCount,
                                                FeatureObjects& objects)
{
    // Must be read before core keywords are appended, since it marks where they start.
    objects.plugInCount = objects.keywords.size();
    objects.coreKeywords.clear();
    for (DWORD i = 0; i < coreCount; ++i) {
        const char* keyword = coreKeywords[i];
        if (keyword == nullptr) continue;
        // The very entry of the core driver's array, as claimed.
        if (std::find(claimed.begin(), claimed.end(), keyword) != claimed.end()) continue;
        if (std::strcmp(keyword, "RESDLL") == 0 || keyword[0] == '%') continue;
        objects.coreKeywords.emplace_back(keyword);
    }
    // Filled completely first: the array points into the store.
    for (const std::string& keyword : objects.coreKeywords) objects.keywords.push_back(keyword.c_str());
    return true;
}

bool CSystemFeatureFactory::CreatePlugInFeatures(const std::vector<DxdNodeHandle>& nodes, FeatureObjects& objects)
{
    for (const DxdNodeHandle& node : nodes) {
        FeatureArgs args;
        args.manager = manager_;
        args.container = container_;
        args.keyword = NodeKeyword(node);
        args.node = node;
        args.passwordKey = passwordKey_;
        if (args.keyword == nullptr) continue;
        InsertCreated(objects.features, [&] { return registry_.CreateDescriptionFeature(args); });
    }
    return true;
}

bool CSystemFeatureFactory::CreateCoreFeatures(FeatureObjects& objects)
{
    for (std::size_t i = 0; i < objects.coreKeywords.size(); ++i) {
        // Core keyword i sits behind the description entries: with plugInCount 3, the first is
        // keywords[3]. The pointer leads into the coreKeywords store, not the core driver's array.
        const char* keyword = objects.keywords[objects.plugInCount + i];
        InsertCreated(objects.features,
                      [&] { return std::make_unique<CFeature_GpdPpd>(manager_, container_, keyword); });
    }
    return true;
}

void CSystemFeatureFactory::CreateSystemFeatures(FeatureObjects& objects)
{
    // The node stays at its default, as these features have none. A maker that answers null adds
    // nothing here; there is no default class to fall back on.
    for (const auto& entry : registry_.SystemFeatures()) {
        const FeatureMaker& maker = entry.second;
        if (!maker) continue;
        FeatureArgs args;
        args.manager = manager_;
        args.container = container_;
        args.keyword = entry.first.c_str();
        args.passwordKey = passwordKey_;
        InsertCreated(objects.features, [&] { return maker(args); });
    }
}

}  // namespace Kvpf
