// The action object that carries out a user's change of one setting by the
// highest constraint code the change meets. The handler's CreateActionFor
// chooses the class from the code; the data manager runs it (Execute with
// messages, ExecuteWithoutMessages without) and deletes it.
//
// A resolving action (codes 1 to 4) resolves the change with the
// customization-lock check, asks or informs through a message of the
// creator where its code calls for it, and commits the final solutions to
// the device-model manager. A refused resolution commits nothing, except a
// replacement paper size that the lock check proposed, and shows the lock
// warning when the locks were the reason.
//
// Error style: Booleans (true when the change has been committed). Without
// a creator no message can be shown: informing is skipped, and a change that
// needs the user's consent is refused.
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
    // The object of the class for the code; codes 6 to 9 and unknown codes
    // refuse.
    static std::unique_ptr<CConstraintAction> Create(std::int32_t code);

    CConstraintAction(const CConstraintAction&) = delete;
    CConstraintAction& operator=(const CConstraintAction&) = delete;
    virtual ~CConstraintAction() = default;

    // `result` is the check that chose this action: its message name picks
    // the message, its causes are listed by the refusing and asking ones.
    virtual bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                         CWhyCstInfo& result, ICstHandler* handler, CCstMessageCreator* creator) = 0;
    // Resolves and commits without any message.
    virtual bool ExecuteWithoutMessages(const std::string& feature, const std::string& option,
                                        IDeviceModelMgr* manager, ICstHandler* handler);
    // Sets every item's feature to its option, in order; the result of a
    // single set is not looked at.
    virtual bool ApplySolutionPairs(IDeviceModelMgr* manager, const CstEntryList& items);

    std::int32_t GetCode() const { return code_; }

protected:
    explicit CConstraintAction(std::int32_t code) : code_(code) {}

    // The resolution with the customization-lock check into `solutions`.
    static bool Resolve(const std::string& feature, const std::string& option, ICstHandler* handler,
                        CFinalSolutionsInfo& solutions);
    // After a refused resolution: commits a replacement paper size and shows
    // the lock warning the lock check asked for. Always false.
    bool RefuseResolution(IDeviceModelMgr* manager, const CFinalSolutionsInfo& solutions,
                          CCstMessageCreator* creator);
    // Resolve, and RefuseResolution when the resolution is refused; true
    // when the final solutions may be committed.
    bool ResolveOrRefuse(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                         ICstHandler* handler, CCstMessageCreator* creator, CFinalSolutionsInfo& solutions);

private:
    std::int32_t code_;
};

// One class per kind of handling; each keeps the code it was created for.
// The resolving classes run their own Execute over the base's
// ExecuteWithoutMessages; the others answer both themselves.
#define KVPF_CONSTRAINT_ACTION(Name)                                                                      \
    class Name : public CConstraintAction {                                                               \
    public:                                                                                               \
        explicit Name(std::int32_t code) : CConstraintAction(code) {}                                     \
        bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,     \
                     CWhyCstInfo& result, ICstHandler* handler, CCstMessageCreator* creator) override;    \
    };
#define KVPF_NONRESOLVING_CONSTRAINT_ACTION(Name)                                                         \
    class Name : public CConstraintAction {                                                               \
    public:                                                                                               \
        explicit Name(std::int32_t code) : CConstraintAction(code) {}                                     \
        bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,     \
                     CWhyCstInfo& result, ICstHandler* handler, CCstMessageCreator* creator) override;    \
        bool ExecuteWithoutMessages(const std::string& feature, const std::string& option,                \
                                    IDeviceModelMgr* manager, ICstHandler* handler) override;             \
    };
// No line fired: the option is set as it is.
KVPF_NONRESOLVING_CONSTRAINT_ACTION(CConstraintAction_Normal)
// Resolves and commits without a message.
KVPF_CONSTRAINT_ACTION(CConstraintAction_SilentChange)
// Resolves, tells the user what else changes (when warnings are shown) and
// commits.
KVPF_CONSTRAINT_ACTION(CConstraintAction_Change)
// Resolves, asks the user (when warnings are shown) and commits on consent;
// actions of pages derive from it with their own code.
KVPF_CONSTRAINT_ACTION(CConstraintAction_SelectionChange)
// Resolves, confirms through the message whatever the warning setting, and
// commits on consent.
KVPF_CONSTRAINT_ACTION(CConstraintAction_Selection)
// Tells the user why the option cannot be chosen; refuses.
KVPF_NONRESOLVING_CONSTRAINT_ACTION(CConstraintAction_NotAllow)
// Refuses without a message.
KVPF_NONRESOLVING_CONSTRAINT_ACTION(CConstraintAction_NoSolution)
#undef KVPF_CONSTRAINT_ACTION
#undef KVPF_NONRESOLVING_CONSTRAINT_ACTION

}  // namespace Kvpf
