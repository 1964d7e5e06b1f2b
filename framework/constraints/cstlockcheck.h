// The resolution of a selection checked against the customization locks: an
// administrator's customized build may lock features at their customized
// default ("*CustomizeFlag: NotChange"), and a resolution that would change
// such a feature as a consequence of another change is refused. The refusal
// carries the flags that make the actions warn (lock warning, and the
// installable-option warning when a locked feature is an installable
// option); a refused paper size gets a replacement that the constraints
// accept, put in the final solutions with the replacement flag.
//
// Error style: Booleans. Free functions over a constraint handler; they read
// the settings through the handler's what-if model and leave its tentative
// layer empty when they return.
#pragma once

#include <string>
#include <vector>

#include "cstrecords.h"

namespace Kvpf {

class ICstHandler;

// The feature whose options name the features that are installable options.
inline constexpr const char* kInstallableOptionList = "InstallableOptionList";

// The handler's resolution of feature=option into the final solutions;
// for a customized driver the result must also pass CheckCustomizationLocks.
bool ResolveAndCheckLocks(ICstHandler& handler, const std::string& feature, const std::string& option,
                          CFinalSolutionsInfo& solutions);

// True when the final solutions change no locked feature, or only in a way
// the locks allow (a margin shift that follows the orientation, a locked
// page order left out of a consistent N-up change). Otherwise sets the
// warning flags, puts a replacement paper size in place when the requested
// feature is the paper size, and returns false.
bool CheckCustomizationLocks(ICstHandler& handler, const std::string& requestedFeature,
                             CFinalSolutionsInfo& solutions);

// Moves every entry that would move a locked feature off its fixed option out
// of the list and appends its feature to `locked`, in order; true when at
// least one entry moved. An entry that sets a locked feature to the option
// it is fixed at stays: it changes nothing.
bool SplitLockedSolutions(ICstHandler& handler, CstEntryList& entries, std::vector<std::string>& locked);

// The entries, set together, stay acceptable, and no locked feature at its
// present value asks for another value of one of them.
bool CheckLockedConsistency(ICstHandler& handler, const std::vector<std::string>& locked,
                            const CstEntryList& entries);

// The option is allowed, and so is the value of every cause its check meets.
bool IsSelectionAcceptable(ICstHandler& handler, const std::string& feature, const std::string& option, bool clear);

// The option carries no blocking code (5, 8, 9) among the feature's
// constrained options.
bool IsOptionAllowed(ICstHandler& handler, const std::string& feature, const std::string& option);

// A paper size to use instead of the committed one when that is not
// acceptable: the default paper size, else the first acceptable one. False
// (option empty) when the committed one is acceptable or none is found.
bool FindReplacementPaperSize(ICstHandler& handler, std::string& option);
bool FindFirstAcceptablePaperSize(ICstHandler& handler, std::string& option);

// Sets the lock warning, and the installable-option warning when one of the
// locked features is an option of "InstallableOptionList".
void SetLockWarningFlags(ICstHandler& handler, CFinalSolutionsInfo& solutions, const std::vector<std::string>& locked);

}  // namespace Kvpf
