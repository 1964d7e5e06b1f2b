/*
 * Runs a handler's resolution and then tests the proposed items against the customization locks.
 * Items that would move a locked feature are split off; if there are none the resolution stands,
 * otherwise it is refused with warning flags, apart from two exceptions for orientation and N-up.
 * The N-up exception tries the remaining items in the handler's what-if model, which the functions
 * here share through the handler, so it is reset before and after use. A refused paper size leads
 * to a search for another size, judged by the same acceptance test.
 */
#include "cstlockcheck.h"

#include <algorithm>

#include "cstdmm.h"
#include "icsthandler.h"
#include "routines/customization.h"

namespace Kvpf {
namespace {

IDeviceModelMgr* ManagerOf(ICstHandler& handler)
{
    CCstDMM* model = handler.GetDataModel();
    return model != nullptr ? model->GetDeviceModelMgr() : nullptr;
}

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// `entries` must not be the list inside `solutions`, since Clear would empty it before the copy;
// callers pass a working copy or a temporary. Only feature and option are carried over.
void ReplaceItems(CFinalSolutionsInfo& solutions, const CstEntryList& entries)
{
    solutions.Clear();
    for (const CstEntry& entry : entries) solutions.AddSolution(entry.feature, entry.option);
}

}  // namespace

bool ResolveAndCheckLocks(ICstHandler& handler, const std::string& feature, const std::string& option,
                          CFinalSolutionsInfo& solutions)
{
    // A resolution that fails is returned as it is, with no lock flags set, so a false result
    // alone does not tell a lock refusal from a failed resolution.
    if (!handler.ApplySolutions(feature, option, solutions)) return false;
    IDeviceModelMgr* manager = ManagerOf(handler);
    if (manager == nullptr || !manager->IsCustomizedDriver()) return true;
    return CheckCustomizationLocks(handler, feature, solutions);
}

bool CheckCustomizationLocks(ICstHandler& handler, const std::string& requestedFeature,
                             CFinalSolutionsInfo& solutions)
{
    const CstEntryList& items = solutions.GetItems();
    // A margin shift that follows a change of orientation is always allowed.
    if (requestedFeature == "Orientation" &&
        std::any_of(items.begin(), items.end(),
                    [](const CstEntry& item) { return item.feature == "MarginShiftPosition"; }))
        return true;

    // A copy is split, so the proposed items stay whole in `solutions` when the change is refused
    // without a replacement.
    CstEntryList working = items;
    std::vector<std::string> locked;
    if (!SplitLockedSolutions(handler, working, locked)) return true;

    // With MultipleUp=a and ImageOrder=b proposed and ImageOrder fixed at c, `working` keeps only
    // MultipleUp=a. If that agrees with ImageOrder staying at c, it becomes the whole solution and
    // the change is accepted. Any other locked feature that was split off must pass the same test.
    if (requestedFeature == "MultipleUp" && Contains(locked, "ImageOrder") &&
        CheckLockedConsistency(handler, locked, working)) {
        ReplaceItems(solutions, working);
        return true;
    }

    SetLockWarningFlags(handler, solutions, locked);
    if (requestedFeature == "PaperSize") {
        std::string replacement;
        // Nothing is replaced when the committed size is itself acceptable: the search then
        // returns false and the refused items remain.
        if (FindReplacementPaperSize(handler, replacement) && !replacement.empty()) {
            ReplaceItems(solutions, {{"PaperSize", replacement, 0}});
            solutions.replacement = true;
        }
    } else {
        solutions.replacement = false;
    }
    // Still a refusal when a replacement was found; the caller learns of the substitute from the
    // `replacement` flag.
    return false;
}

// For A fixed at x, the entries {A=x, B=y} stay whole and the result is false; {A=z, B=y} becomes
// {B=y} with A in `locked`, and the result is true. Without a manager nothing is split, which the
// caller takes as no lock being touched.
bool SplitLockedSolutions(ICstHandler& handler, CstEntryList& entries, std::vector<std::string>& locked)
{
    IDeviceModelMgr* manager = ManagerOf(handler);
    if (manager == nullptr) return false;
    CCustomizeInfo customization(manager);
    bool moved = false;
    CstEntryList kept;
    for (CstEntry& entry : entries) {
        // A locked feature set to the option it is fixed at changes nothing.
        if (customization.IsNotChangeable(entry.feature) && !customization.IsFixedToOption(entry.feature, entry.option)) {
            locked.push_back(entry.feature);
            moved = true;
        } else {
            kept.push_back(std::move(entry));
        }
    }
    entries = std::move(kept);
    return moved;
}

bool CheckLockedConsistency(ICstHandler& handler, const std::vector<std::string>& locked,
                            const CstEntryList& entries)
{
    CCstDMM* model = handler.GetDataModel();
    if (model == nullptr) return false;
    // Clears earlier tentative values, then sets every entry before the first check, so that each
    // is judged with the others in place rather than against the committed settings.
    model->ResetAll();
    for (const CstEntry& entry : entries) model->SetOption(entry.feature, entry.option);

    bool consistent = std::all_of(entries.begin(), entries.end(), [&](const CstEntry& entry) {
        return IsSelectionAcceptable(handler, entry.feature, entry.option, false);
    });
    for (auto feature = locked.begin(); consistent && feature != locked.end(); ++feature) {
        std::string value;
        model->GetOption(*feature, value);
        CWhyCstInfo why;
        handler.CheckSelection(*feature, value, why, false);
        // Only a contradiction counts: a solution for a feature outside `entries` is ignored, as
        // is one that asks for the option already set there. With MultipleUp=a among the entries,
        // a solution MultipleUp=d makes the set inconsistent.
        for (const CstEntry& solution : why.GetSolutions()) {
            const bool asksOther = std::any_of(entries.begin(), entries.end(), [&](const CstEntry& entry) {
                return entry.feature == solution.feature && entry.option != solution.option;
            });
            if (asksOther) consistent = false;
        }
        if (consistent && !IsSelectionAcceptable(handler, *feature, value, false)) consistent = false;
    }
    // Both outcomes must reach this reset, which is why the loops above record a failure in
    // `consistent` instead of returning; an early return would leave the tentative values in the
    // shared model.
    model->ResetAll();
    return consistent;
}

bool IsSelectionAcceptable(ICstHandler& handler, const std::string& feature, const std::string& option, bool clear)
{
    if (!IsOptionAllowed(handler, feature, option)) return false;
    CWhyCstInfo why;
    // The returned Boolean is not used: the causes decide, and a check that reports none accepts
    // the option.
    handler.CheckSelection(feature, option, why, clear);
    const CstEntryList& causes = why.GetCauses();
    return std::all_of(causes.begin(), causes.end(),
                       [&](const CstEntry& cause) { return IsOptionAllowed(handler, cause.feature, cause.option); });
}

bool IsOptionAllowed(ICstHandler& handler, const std::string& feature, const std::string& option)
{
    CCstOptionsInfo options;
    handler.CollectConstrainedOptions(feature, options);
    // The first item for the option settles it, and an option missing from the list counts as
    // allowed, so an empty list allows everything.
    for (const CCstOptionsInfo::Item& item : options.GetItems())
        if (item.option == option) return handler.IsSelectableAction(item.code);
    return true;
}

bool FindReplacementPaperSize(ICstHandler& handler, std::string& option)
{
    option.clear();
    IDeviceModelMgr* manager = ManagerOf(handler);
    CCstDMM* model = handler.GetDataModel();
    if (manager == nullptr || model == nullptr) return false;
    std::string committed;
    manager->GetOptionA("PaperSize", committed);
    if (IsSelectionAcceptable(handler, "PaperSize", committed, true)) return false;

    std::vector<std::string> defaults;
    // A failed attribute read ends the search, whereas a successful read with no default goes on
    // to the listed sizes.
    if (FAILED(model->GetFeatureAttribute("PaperSize", "DefaultOption", defaults))) return false;
    if (!defaults.empty() && IsSelectionAcceptable(handler, "PaperSize", defaults.front(), true))
        option = defaults.front();
    else
        FindFirstAcceptablePaperSize(handler, option);
    return !option.empty();
}

bool FindFirstAcceptablePaperSize(ICstHandler& handler, std::string& option)
{
    option.clear();
    IDeviceModelMgr* manager = ManagerOf(handler);
    if (manager == nullptr) return false;
    std::vector<std::string> sizes;
    manager->EnumOptionsToVector("PaperSize", sizes, 0);
    // Sizes are tried in the order the manager lists them, so that order decides which of several
    // acceptable sizes is taken.
    for (const std::string& size : sizes) {
        if (IsSelectionAcceptable(handler, "PaperSize", size, true)) {
            option = size;
            return true;
        }
    }
    return false;
}

void SetLockWarningFlags(ICstHandler& handler, CFinalSolutionsInfo& solutions, const std::vector<std::string>& locked)
{
    // Set before the model is looked up, so the lock warning is given even when the installable
    // options cannot be listed.
    solutions.SetWarnLocked(true);
    CCstDMM* model = handler.GetDataModel();
    if (model == nullptr) return;
    for (const std::string& feature : locked) {
        std::vector<std::string> installable;
        model->EnumOptions(kInstallableOptionList, installable, 0);
        if (Contains(installable, feature)) {
            solutions.SetWarnInstallable(true);
            return;
        }
    }
}

}  // namespace Kvpf
