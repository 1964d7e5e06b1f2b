/*
 * Walks the profile's default map and tries each option on the manager, listing a default only
 * when the feature reads back as exactly that option afterwards.
 */
#include "preconfigdefaults.h"

#include "profile/preconfiginfo.h"

namespace Kvpf {

std::vector<std::string> ApplyPreConfiguredDefaults(IDeviceModelMgr& manager, HANDLE printer)
{
    std::vector<std::string> applied;
    const CPreConfigInfo info(printer);
    for (const auto& [feature, option] : info.DefaultMap()) {
        std::string current;
        if (manager.GetOptionA(feature, current) != S_OK) continue;
        // A feature already at the option is not set again but is still listed.
        if (current != option && manager.SetOptionA(feature, option) != S_OK) continue;
        if (manager.GetOptionA(feature, current) == S_OK && current == option)
            applied.push_back(feature + "=" + option);
    }
    return applied;
}

}  // namespace Kvpf
