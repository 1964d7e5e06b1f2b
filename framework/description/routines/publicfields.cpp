/*
 * Joins the fixed tables of public fields with the description's keyword map to name the core
 * driver's feature and options for a field. The map's own entry goes first; only the Unidrv core
 * has a fallback.
 */
#include "routines/publicfields.h"

#include "routines/keywordmap.h"

namespace Kvpf {

std::string CoreFeatureOf(const CKeywordMap& map, const DescribedPublicField& field)
{
    if (!map.HasFeature(field.feature)) return {};
    if (const std::string* keyword = map.FindCoreFeature(field.feature)) return *keyword;
    return map.IsUnidrvCore() ? std::string(field.feature) : std::string();
}

std::vector<CoreFieldOption> CoreOptionsOf(const CKeywordMap& map, const DescribedPublicField& field)
{
    std::vector<CoreFieldOption> options;
    for (const PublicFieldOption& row : field.options) {
        if (!map.HasOption(field.feature, row.option)) continue;
        std::string core;
        // Under the Unidrv core an unmapped "DuplexLongEdge" becomes "VERTICAL" from its row,
        // while an unmapped "Gray" is left out because its row names no Unidrv option.
        if (const std::string* mapped = map.FindCoreOption(field.feature, row.option)) {
            core = *mapped;
        } else {
            // Without a map of its own, the Unidrv core takes its own name
            // of the field value.
            if (!map.IsUnidrvCore() || row.unidrvOption == nullptr) continue;
            core = row.unidrvOption;
        }
        options.push_back({row.option, core, row.value});
    }
    return options;
}

}  // namespace Kvpf
