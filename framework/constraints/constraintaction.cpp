/*
 * Carries out or refuses one setting change according to its constraint code. The resolving kinds
 * share one path: a local CFinalSolutionsInfo is filled by the resolution, handed to a message
 * where one is due, and its items are then written to the manager. Because the message comes
 * before the write, a declined question leaves the manager as it was. The actions keep nothing but
 * their code, so all state travels through the arguments and that local object.
 */
#include "constraintaction.h"

#include "cstlockcheck.h"
#include "cstmessage.h"
#include "cstmessages.h"
#include "idevicemodelmgr.h"
#include "routines/queryroutines.h"

namespace Kvpf {
namespace {

// A null manager counts as warnings switched off, so callers skip their message and leave it to
// ApplySolutionPairs to report the failure.
bool WarningsShown(IDeviceModelMgr* manager) { return manager != nullptr && IsWarningDisplayEnabled(*manager); }

}  // namespace

// The code is handed on in the default case too, so GetCode still returns the number asked for
// even when the class is the refusing one.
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

// A missing handler is treated like a refused resolution, and `solutions` then stays as the caller
// made it.
bool CConstraintAction::Resolve(const std::string& feature, const std::string& option, ICstHandler* handler,
                                CFinalSolutionsInfo& solutions)
{
    return handler != nullptr && ResolveAndCheckLocks(*handler, feature, option, solutions);
}

bool CConstraintAction::RefuseResolution(IDeviceModelMgr* manager, const CFinalSolutionsInfo& solutions,
                                         CCstMessageCreator* creator)
{
    // This write happens although the method reports false, so a caller must not take false to
    // mean that the manager is unchanged.
    if (solutions.replacement) ApplySolutionPairs(manager, solutions.GetItems());
    // The creator is null when the change runs without messages; the lock warning is then dropped
    // while the replacement above is still written.
    if (solutions.GetWarnLocked() && creator != nullptr) {
        std::unique_ptr<CCstMessage> message =
            creator->CreateByName(solutions.GetWarnInstallable() ? "WARNING_115" : "WARNING_113");
        // The answer to the warning is not used, since the change stays refused whatever the user
        // does.
        if (message) message->Show();
    }
    return false;
}

bool CConstraintAction::ResolveOrRefuse(const std::string& feature, const std::string& option,
                                        IDeviceModelMgr* manager, ICstHandler* handler, CCstMessageCreator* creator,
                                        CFinalSolutionsInfo& solutions)
{
    // The short circuit matters: RefuseResolution runs only after a failed Resolve, and as it
    // returns false the whole expression is true just when the resolution succeeded.
    return Resolve(feature, option, handler, solutions) || RefuseResolution(manager, solutions, creator);
}

bool CConstraintAction::ExecuteWithoutMessages(const std::string& feature, const std::string& option,
                                               IDeviceModelMgr* manager, ICstHandler* handler)
{
    CFinalSolutionsInfo solutions;
    // The null creator is what keeps the lock warning of a refused resolution from being shown.
    if (!ResolveOrRefuse(feature, option, manager, handler, nullptr, solutions)) return false;
    return ApplySolutionPairs(manager, solutions.GetItems());
}

bool CConstraintAction::ApplySolutionPairs(IDeviceModelMgr* manager, const CstEntryList& items)
{
    if (!manager) return false;
    // An empty list writes nothing and still counts as success. Where a feature occurs twice, the
    // later item is set last.
    for (const CstEntry& item : items) manager->SetOptionA(item.feature, item.option);
    return true;
}

// --- No line fired ---------------------------------------------------------------

bool CConstraintAction_Normal::Execute(const std::string& feature, const std::string& option,
                                       IDeviceModelMgr* manager, CWhyCstInfo&, ICstHandler* handler,
                                       CCstMessageCreator*)
{
    // The call reaches this class's own override, so the handler is passed along but no resolution
    // takes place.
    return ExecuteWithoutMessages(feature, option, manager, handler);
}

// Overrides the base version because there is nothing to resolve: the one option is written
// directly. The comparison with S_OK is deliberate, as SUCCEEDED would accept S_FALSE as well.
bool CConstraintAction_Normal::ExecuteWithoutMessages(const std::string& feature, const std::string& option,
                                                      IDeviceModelMgr* manager, ICstHandler*)
{
    // S_FALSE is a locked feature that kept its option: not committed.
    return manager != nullptr && manager->SetOptionA(feature, option) == S_OK;
}

// --- Resolving actions -------------------------------------------------------------

bool CConstraintAction_SilentChange::Execute(const std::string& feature, const std::string& option,
                                             IDeviceModelMgr* manager, CWhyCstInfo&, ICstHandler* handler,
                                             CCstMessageCreator* creator)
{
    CFinalSolutionsInfo solutions;
    // The creator serves only the lock warning here; a successful resolution is committed without
    // telling the user.
    if (!ResolveOrRefuse(feature, option, manager, handler, creator, solutions)) return false;
    return ApplySolutionPairs(manager, solutions.GetItems());
}

bool CConstraintAction_Change::Execute(const std::string& feature, const std::string& option,
                                       IDeviceModelMgr* manager, CWhyCstInfo& result, ICstHandler* handler,
                                       CCstMessageCreator* creator)
{
    CFinalSolutionsInfo solutions;
    if (!ResolveOrRefuse(feature, option, manager, handler, creator, solutions)) return false;
    // Informing is optional: without a creator, a message or enabled warnings the commit below
    // still goes ahead, and the answer to the message is not looked at.
    if (creator != nullptr && WarningsShown(manager)) {
        std::unique_ptr<CCstMessage> message = creator->CreateByType(kCstActionChange, result.GetMessageName());
        if (message) message->ShowForFeature(feature, option, solutions.GetItems());
    }
    return ApplySolutionPairs(manager, solutions.GetItems());
}

bool CConstraintAction_SelectionChange::Execute(const std::string& feature, const std::string& option,
                                                IDeviceModelMgr* manager, CWhyCstInfo& result,
                                                ICstHandler* handler, CCstMessageCreator* creator)
{
    CFinalSolutionsInfo solutions;
    if (!ResolveOrRefuse(feature, option, manager, handler, creator, solutions)) return false;
    // With warnings off the question is skipped and the change is committed as if the user had
    // agreed.
    if (WarningsShown(manager)) {
        std::unique_ptr<CCstMessage> message =
            creator != nullptr ? creator->CreateByType(kCstActionSelectionChange, result.GetMessageName()) : nullptr;
        // Warnings are on but there is nothing to ask with, so consent cannot be had and the
        // change is refused.
        if (!message) return false;
        // The question lists the causes and the other changes; a creator
        // that answers with a message of its own asks through it.
        bool consent = false;
        // The cast is needed because only this Show takes the causes; ShowForFeature is given just
        // the solution items.
        if (auto* question = dynamic_cast<CCstMessage_08*>(message.get()))
            consent = question->Show(feature, option, result.GetCauses(), solutions.GetItems());
        else
            consent = message->ShowForFeature(feature, option, solutions.GetItems());
        if (!consent) return false;
    }
    return ApplySolutionPairs(manager, solutions.GetItems());
}

bool CConstraintAction_Selection::Execute(const std::string& feature, const std::string& option,
                                          IDeviceModelMgr* manager, CWhyCstInfo& result, ICstHandler* handler,
                                          CCstMessageCreator* creator)
{
    CFinalSolutionsInfo solutions;
    if (!ResolveOrRefuse(feature, option, manager, handler, creator, solutions)) return false;
    std::unique_ptr<CCstMessage> message =
        creator != nullptr ? creator->CreateByType(kCstActionSelection, result.GetMessageName()) : nullptr;
    // Having no message and getting a refusal end alike, before the manager is touched. Unlike the
    // class above, this one does not consult the warning setting.
    if (!message || !message->ShowForFeature(feature, option, solutions.GetItems())) return false;
    return ApplySolutionPairs(manager, solutions.GetItems());
}

// --- Refusing actions ----------------------------------------------------------------

bool CConstraintAction_NotAllow::Execute(const std::string& feature, const std::string& option, IDeviceModelMgr*,
                                         CWhyCstInfo& result, ICstHandler*, CCstMessageCreator* creator)
{
    if (creator != nullptr) {
        std::unique_ptr<CCstMessage> message = creator->CreateByType(kCstActionNotAllowed, result.GetMessageName());
        // The list passed here holds the causes, not solutions, because no resolution has been run
        // for a forbidden option.
        if (message) message->ShowForFeature(feature, option, result.GetCauses());
    }
    return false;
}

// Must be overridden: the base version would resolve the change and commit it, which this code
// forbids even when no message is wanted.
bool CConstraintAction_NotAllow::ExecuteWithoutMessages(const std::string&, const std::string&, IDeviceModelMgr*,
                                                        ICstHandler*)
{
    return false;
}

bool CConstraintAction_NoSolution::Execute(const std::string&, const std::string&, IDeviceModelMgr*, CWhyCstInfo&,
                                           ICstHandler*, CCstMessageCreator*)
{
    return false;
}

// Keeps the base version from resolving and committing a change whose code has no handling of its
// own.
bool CConstraintAction_NoSolution::ExecuteWithoutMessages(const std::string&, const std::string&, IDeviceModelMgr*,
                                                          ICstHandler*)
{
    return false;
}

}  // namespace Kvpf
