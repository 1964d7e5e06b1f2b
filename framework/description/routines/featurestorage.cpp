#include "routines/featurestorage.h"

#include <vector>

#include "dxd/devicedescription.h"

namespace Kvpf {

namespace {

// The first of the attribute's texts through either settings interface.
template <class Settings>
FeatureStorage ReadThroughSettings(Settings& settings, const std::string& feature)
{
    return FeatureStorage::Read([&](const char* key, std::string& text) {
        std::vector<std::string> values;
        if (settings.GetFeatureAttributeList(feature, key, values) != S_OK || values.empty()) return false;
        text = values.front();
        return true;
    });
}

}  // namespace

FeatureStorage FeatureStorage::Read(const std::function<bool(const char* key, std::string& text)>& firstText)
{
    std::string type, subtype, subtype2;
    if (!firstText(kTypeKey, type)) type.clear();
    // Which store a feature's value goes to is asked of every kind, which
    // device store only of the per-user device settings: the other kinds
    // need not read it.
    if (!firstText(kSubtypeKey, subtype)) subtype.clear();
    if (type == kUserPrinterData && !firstText(kSubtype2Key, subtype2)) subtype2.clear();
    return FeatureStorage(std::move(type), std::move(subtype), std::move(subtype2));
}

const std::string& FeatureStorage::SubtypeOrDefault() const
{
    static const std::string kDefault = kDocumentProperty;
    return subtype_.empty() ? kDefault : subtype_;
}

const std::string& FeatureStorage::Subtype2OrDefault() const
{
    static const std::string kDefault = kDeviceOptions;
    return subtype2_.empty() ? kDefault : subtype2_;
}

bool FeatureStorage::IsOfKind(const char* type, const char* subtype, const char* subtype2) const
{
    if (type == nullptr || type_ != type) return false;
    if (subtype != nullptr && SubtypeOrDefault() != subtype) return false;
    return subtype2 == nullptr || Subtype2OrDefault() == subtype2;
}

FeatureStorage ReadFeatureStorage(IDeviceModelMgr& manager, const std::string& feature)
{
    return ReadThroughSettings(manager, feature);
}

FeatureStorage ReadFeatureStorage(IDataMgr& data, const std::string& feature)
{
    return ReadThroughSettings(data, feature);
}

FeatureStorage ReadFeatureStorage(CDeviceDescription_PlugIn& description, const DxdNodeHandle& feature)
{
    return FeatureStorage::Read([&](const char* key, std::string& text) {
        DxdNodeHandle child;
        if (description.FindChildByKey(&feature, &child, key, 0) != S_OK) return false;
        const char* value = description.GetValueText(&child);
        if (value == nullptr) return false;
        text = value;
        return true;
    });
}

bool IsKeptSetting(IDataMgr& data, const std::string& feature)
{
    return data.IsCoreMappedFeature(feature) || ReadFeatureStorage(data, feature).IsKept();
}

bool IsKeptSetting(IDataMgr& data, const std::string& feature, const FeatureStorage& storage)
{
    return data.IsCoreMappedFeature(feature) || storage.IsKept();
}

}  // namespace Kvpf
