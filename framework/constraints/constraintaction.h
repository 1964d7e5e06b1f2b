// The action object that carries out a user's change of one setting by the
// highest constraint code the change meets. The handler's CreateActionFor
// chooses the class from the code; the caller runs and deletes it.
//
// Error style: Booleans (true when the change has been committed). Running
// an action is not built yet: Execute and ExecuteWithoutMessages refuse
// every change without touching the manager, so no caller can mistake an
// unrun action for a committed one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cstrecords.h"

namespace Kvpf {

class CCstMessageCreator;
class ICstHandler;
class IDeviceModelMgr;

class CConstraintAction {
public:
    // The object of the class for the code; codes outside 0 to 5 refuse.
    static std::unique_ptr<CConstraintAction> Create(std::int32_t code);

    CConstraintAction(const CConstraintAction&) = delete;
    CConstraintAction& operator=(const CConstraintAction&) = delete;
    virtual ~CConstraintAction() = default;

    virtual bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                         CWhyCstInfo& result, ICstHandler* handler, CCstMessageCreator* creator) = 0;
    virtual bool ExecuteWithoutMessages(const std::string& feature, const std::string& option,
                                        IDeviceModelMgr* manager, ICstHandler* handler);
    // Sets every item's feature to its option, in order.
    virtual bool ApplySolutionPairs(IDeviceModelMgr* manager, const CstEntryList& items);

    std::int32_t GetCode() const { return code_; }

protected:
    explicit CConstraintAction(std::int32_t code) : code_(code) {}

private:
    std::int32_t code_;
};

// One class per kind of handling; each keeps the code it was created for.
#define KVPF_CONSTRAINT_ACTION(Name)                                                                      \
    class Name : public CConstraintAction {                                                               \
    public:                                                                                               \
        explicit Name(std::int32_t code) : CConstraintAction(code) {}                                     \
        bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,     \
                     CWhyCstInfo& result, ICstHandler* handler, CCstMessageCreator* creator) override;    \
    };
KVPF_CONSTRAINT_ACTION(CConstraintAction_Normal)
KVPF_CONSTRAINT_ACTION(CConstraintAction_SilentChange)
KVPF_CONSTRAINT_ACTION(CConstraintAction_Change)
KVPF_CONSTRAINT_ACTION(CConstraintAction_SelectionChange)
KVPF_CONSTRAINT_ACTION(CConstraintAction_Selection)
KVPF_CONSTRAINT_ACTION(CConstraintAction_NotAllow)
KVPF_CONSTRAINT_ACTION(CConstraintAction_NoSolution)
#undef KVPF_CONSTRAINT_ACTION

}  // namespace Kvpf
