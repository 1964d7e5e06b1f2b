#include "constraintaction.h"

#include "idevicemodelmgr.h"

namespace Kvpf {

std::unique_ptr<CConstraintAction> CConstraintAction::Create(std::int32_t code)
{
    switch (code) {
    case kCstActionNone: return std::make_unique<CConstraintAction_Normal>(code);
    case kCstActionSilentChange: return std::make_unique<CConstraintAction_SilentChange>(code);
    case kCstActionChange: return std::make_unique<CConstraintAction_Change>(code);
    case kCstActionSelectionChange: return std::make_unique<CConstraintAction_SelectionChange>(code);
    case kCstActionSelection: return std::make_unique<CConstraintAction_Selection>(code);
    case kCstActionNotAllowed: return std::make_unique<CConstraintAction_NotAllow>(code);
    default: return std::make_unique<CConstraintAction_NoSolution>(code);
    }
}

bool CConstraintAction::ExecuteWithoutMessages(const std::string&, const std::string&, IDeviceModelMgr*,
                                               ICstHandler*)
{
    return false;
}

bool CConstraintAction::ApplySolutionPairs(IDeviceModelMgr* manager, const CstEntryList& items)
{
    if (!manager) return false;
    for (const CstEntry& item : items) manager->SetOptionA(item.feature, item.option);
    return true;
}

#define KVPF_REFUSING_EXECUTE(Name)                                                                        \
    bool Name::Execute(const std::string&, const std::string&, IDeviceModelMgr*, CWhyCstInfo&, ICstHandler*, \
                       CCstMessageCreator*)                                                                \
    {                                                                                                      \
        return false;                                                                                      \
    }
KVPF_REFUSING_EXECUTE(CConstraintAction_Normal)
KVPF_REFUSING_EXECUTE(CConstraintAction_SilentChange)
KVPF_REFUSING_EXECUTE(CConstraintAction_Change)
KVPF_REFUSING_EXECUTE(CConstraintAction_SelectionChange)
KVPF_REFUSING_EXECUTE(CConstraintAction_Selection)
KVPF_REFUSING_EXECUTE(CConstraintAction_NotAllow)
KVPF_REFUSING_EXECUTE(CConstraintAction_NoSolution)
#undef KVPF_REFUSING_EXECUTE

}  // namespace Kvpf
