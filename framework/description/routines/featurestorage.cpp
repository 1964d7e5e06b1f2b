/*
 * Takes a feature's three storage texts from a caller's callback and compares them with the kind a
 * store asks for. Texts not given stay empty in the object; defaults stand in only during a
 * comparison, so the getters still show what was given. A setting is kept when the core driver
 * maps it or when its storage says so.
 */
#include "routines/featurestorage.h"

#include <vector>

#include "dxd/devicedescription.h"
#include "spooler/printercontext.h"

namespace Kvpf {

FeatureStorage FeatureStorage::Read(const std::function<bool(const char* key, std::string& text)>& firstText)
{
    std::string type, subtype, subtype2;
    // False from the callback wins over whatever it wrote to the text, because empty is the one
    // sign of not given.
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
    // With type "PRINTERDATA" and an empty subtype, asking for "DOC_PROPERTY" matches and
    // "PRINTER_PROPERTY" does not. A null type matches nothing.
    if (type == nullptr || type_ != type) return false;
    if (subtype != nullptr && SubtypeOrDefault() != subtype) return false;
    return subtype2 == nullptr || Subtype2OrDefault() == subtype2;
}

bool IsKeptSetting(IDataMgr& data, const std::string& feature)
{
    return data.IsCoreMappedFeature(feature) || data.Context().Storage(feature).IsKept();
}

bool IsKeptSetting(IDataMgr& data, const std::string& feature, const FeatureStorage& storage)
{
    return data.IsCoreMappedFeature(feature) || storage.IsKept();
}

}  // namespace Kvpf
