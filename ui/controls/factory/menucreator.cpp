// The factory's menu entries: the named entries first, then the generic
// classes by layout type.
#include "controls/factory/ctrcreator.h"
#include "controls/menu.h"
#include "idatamgr.h"

namespace Kvpf {

namespace {

constexpr std::int32_t kConstraintHidden = 9;

}  // namespace

bool CCtrCreator::IsMenuFeatureHidden(const std::string& name)
{
    std::string feature;
    if (!dataMgr_->GetLayoutFeature(name, feature)) feature.clear();
    return dataMgr_->CollectSolutions(feature) == kConstraintHidden;
}

CMenuEntry* CCtrCreator::CreateMenu(HWND window, int layoutType, const std::string& name, WORD id)
{
    CMenuEntry* entry = CreateNamedMenuItem(window, layoutType, name, id);
    if (entry == nullptr) entry = CreateGenericMenuItem(window, layoutType, name, id);
    if (entry != nullptr) entry->Build();
    return entry;
}

CMenuEntry* CCtrCreator::CreateGenericMenuItem(HWND window, int layoutType, const std::string& name, WORD id)
{
    switch (layoutType) {
    case kMenuNodeType:
        return new CMenu(owner_, dataMgr_, window, name, id);
    case kMenuItemNodeType: {
        if (IsMenuFeatureHidden(name)) return nullptr;
        std::string feature;
        if (!dataMgr_->GetLayoutFeature(name, feature)) feature.clear();
        std::vector<std::string> action;
        if (SUCCEEDED(dataMgr_->GetFeatureAttributeList(feature, "*Action:", action)))
            return new CMenuAction(owner_, dataMgr_, window, name, id);
        return new CMenuItems(owner_, dataMgr_, window, name, id);
    }
    case kMenuSeparatorNodeType:
        return new CMenuSeparator(owner_, dataMgr_, window, name, id, 0);
    default:
        return nullptr;
    }
}

// The named entries belong to the paper, special-pages and watermark menus;
// until their classes exist every name falls back to the generic classes,
// except that a hidden feature makes no entry whatever the name.
CMenuEntry* CCtrCreator::CreateNamedMenuItem(HWND window, int layoutType, const std::string& name, WORD id)
{
    static_cast<void>(window);
    static_cast<void>(id);
    if (layoutType == kMenuItemNodeType && IsMenuFeatureHidden(name)) return nullptr;
    return nullptr;
}

}  // namespace Kvpf
