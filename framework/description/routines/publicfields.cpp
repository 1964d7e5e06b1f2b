#include "routines/publicfields.h"

#include "dxd/dxdaccess.h"

namespace Kvpf {
namespace {

const char* KeywordMapKey(bool postScriptCore) { return postScriptCore ? "*PPDKeywordMap:" : "*GPDKeywordMap:"; }

}  // namespace

std::string CoreFeatureOf(CDeviceDescription_PlugIn* description, const DescribedPublicField& field,
                          bool postScriptCore)
{
    if (description == nullptr) return {};
    CDXDAccess access(description);
    DxdNodeHandle feature;
    if (!access.FindChild(nullptr, "*Feature:", field.feature, &feature)) return {};
    std::string keyword;
    if (access.GetChildValue(&feature, KeywordMapKey(postScriptCore), 0, keyword)) return keyword;
    return postScriptCore ? std::string() : std::string(field.feature);
}

std::vector<CoreFieldOption> CoreOptionsOf(CDeviceDescription_PlugIn* description, const DescribedPublicField& field,
                                           bool postScriptCore)
{
    std::vector<CoreFieldOption> options;
    if (description == nullptr) return options;
    CDXDAccess access(description);
    DxdNodeHandle feature;
    if (!access.FindChild(nullptr, "*Feature:", field.feature, &feature)) return options;
    for (const PublicFieldOption& row : field.options) {
        DxdNodeHandle option;
        if (!access.FindChild(&feature, "*Option:", row.option, &option)) continue;
        std::string core;
        if (!access.GetChildValue(&option, KeywordMapKey(postScriptCore), 0, core)) {
            // Without a map of its own, the Unidrv core takes its own name
            // of the same field value.
            const PublicFieldOption* own =
                postScriptCore ? nullptr : FindFieldValue(field.unidrvOptions, row.value);
            if (own == nullptr) continue;
            core = own->option;
        }
        options.push_back({row.option, core, row.value});
    }
    return options;
}

}  // namespace Kvpf
