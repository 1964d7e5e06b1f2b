/*
 * Stands between callers and the device-model manager, the constraint handler and the core
 * driver's settings interface. Most calls are handed straight on, but three kinds get work of
 * their own. A change of the pseudo-feature UsedPSMemory goes to the core driver as a packed list.
 * A change under constraints runs an action and then lets the output tray follow. Picture
 * attributes are split into name and reference, with macro references resolved through the
 * constraint handler. The plain setters run neither the constraint action nor the tray rule.
 */
#include "datamgr.h"

#include <array>
#include <cstring>

#include "constraintaction.h"
#include "cstlockcheck.h"
#include "cstmessage.h"
#include "cstmessages.h"
#include "icsthandler.h"
#include "routines/queryroutines.h"
#include "settingsrules.h"
#include "support/convert.h"
#include "win/printcore.h"

namespace Kvpf {
namespace {

// The pseudo-feature that stands for the PostScript core driver's memory.
constexpr const char* kUsedPSMemory = "UsedPSMemory";
constexpr char kCoreMemoryFeature[] = "%PSMemory";
// The list handed to the core driver: "%PSMemory", the value and the two
// terminating zeros, in 64 bytes.
constexpr std::size_t kMemoryListSize = 64;
// sizeof counts the terminating zero, so the value starts right behind it, at offset 10.
constexpr std::size_t kValueOffset = sizeof kCoreMemoryFeature;
// Room for the value once the name and both closing zeros are taken off: 64 - 10 - 2 = 52
// characters.
constexpr std::size_t kMaxMemoryValue = kMemoryListSize - kValueOffset - 2;

// The comparison is exact and case-sensitive; a null name is simply another feature and takes the
// manager's road.
bool IsUsedPSMemory(const char* feature) { return feature != nullptr && std::strcmp(feature, kUsedPSMemory) == 0; }

}  // namespace

// --- Changes -------------------------------------------------------------------

HRESULT CDataMgr::SetUsedPSMemory(const std::string& value, DWORD* status)
{
    // Checked before anything is copied: a longer value would run over the fixed list or leave no
    // room for the closing zeros.
    if (value.size() > kMaxMemoryValue) return E_INVALIDARG;
    if (coreUI_ == nullptr) return E_FAIL;
    // Zero-filled, so the two zeros that must end the list are already there after the value is
    // copied in without its own.
    std::array<char, kMemoryListSize> list{};
    std::memcpy(list.data(), kCoreMemoryFeature, sizeof kCoreMemoryFeature);
    std::memcpy(list.data() + kValueOffset, value.data(), value.size());
    DWORD ignored = 0;
    // Only the used part is announced: for "4096" that is 4 + 10 + 2 = 16 bytes. The core driver
    // always gets a place for its status, even if the caller passed null.
    return coreUI_->SetOptions(coreObject_, SETOPTIONS_FLAG_KEEP_CONFLICT, list.data(),
                               static_cast<DWORD>(value.size() + kValueOffset + 2),
                               status != nullptr ? status : &ignored);
}

// The first pair alone chooses the road. If it names UsedPSMemory, that value goes to the core
// driver and the devmode, the conflict flag and further pairs are not looked at, so a caller sends
// this setting in a call of its own.
HRESULT CDataMgr::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                             DWORD count, DWORD* written, DWORD* status)
{
    if (pairs == nullptr || count == 0) return E_INVALIDARG;
    if (!IsUsedPSMemory(pairs[0].pszFeature))
        return manager_->SetOptions(devmode, size, resolveConflicts, pairs, count, written, status);
    const HRESULT hr = SetUsedPSMemory(pairs[0].pszOption != nullptr ? pairs[0].pszOption : "", status);
    // Anything but S_OK counts as nothing written, including other success codes.
    if (written != nullptr) *written = hr == S_OK ? 1 : 0;
    return hr;
}

HRESULT CDataMgr::SetOptionA(const std::string& feature, const std::string& option)
{
    // This form has no status parameter, so the status of the core driver is dropped and the
    // HRESULT is all the caller learns.
    if (feature != kUsedPSMemory) return manager_->SetOptionA(feature, option);
    DWORD status = 0;
    return SetUsedPSMemory(option, &status);
}

HRESULT CDataMgr::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status)
{
    // A null pair is not judged here; it goes on to the manager, whose answer is returned.
    if (pair != nullptr && IsUsedPSMemory(pair->pszFeature))
        return SetUsedPSMemory(pair->pszOption != nullptr ? pair->pszOption : "", status);
    return manager_->SetOptionPair(pair, status);
}

HRESULT CDataMgr::SetOption(const char* feature, const char* option, DWORD* status)
{
    // A null option becomes an empty value, which is still sent to the core driver.
    if (IsUsedPSMemory(feature)) return SetUsedPSMemory(option != nullptr ? option : "", status);
    return manager_->SetOption(feature, option, status);
}

// --- Changes under the constraints ---------------------------------------------

bool CDataMgr::ChangeOptionWithConstraints(const std::string& feature, const std::string& option,
                                           ICstHandler* handler, CCstMessageCreator* creator)
{
    // Handed to CreateActionFor first and then to Execute, so both steps work on the same object.
    CWhyCstInfo reasons;
    std::unique_ptr<CConstraintAction> action = handler->CreateActionFor(feature, option, reasons);
    if (!action) return false;
    // When the action does not go through, the tray is left alone, as the rule below must see only
    // settings that took effect.
    if (!action->Execute(feature, option, manager_, reasons, handler, creator)) return false;
    // The output tray follows the finishing settings as soon as they change,
    // as it does at OK and when a job starts: the tray the page shows is the
    // one kept and printed. A move is told as any change a selection makes;
    // a tray the person chose that the settings overrule, with why. The
    // printer's own sheet keeps no document settings: no tray to move.
    if (cstHandler_ == nullptr || manager_ == nullptr || manager_->GetPublicDevmode() == nullptr) return true;
    // Runs after the action, so that it works from the new selection. From here on the result is
    // true whatever the tray does: a moved tray does not undo the change.
    CSettingsRules rules(*this);
    rules.Apply(kRuleOutputBin);
    // A null creator means a silent change: the tray still moves, but nothing is shown. The last
    // argument tells the message whether the person was changing the tray itself.
    if (creator != nullptr && IsWarningDisplayEnabled(*manager_))
        for (const RuleChange& move : rules.Changes()) ShowOutputBinMove(*creator, move, feature == "OutputBin");
    return true;
}

// Takes the same action as a real change would but runs its message-free form, and leaves out the
// tray rule. The reasons are needed to create the action and are then dropped.
bool CDataMgr::TestOptionChange(const std::string& feature, const std::string& option, ICstHandler* handler)
{
    CWhyCstInfo reasons;
    std::unique_ptr<CConstraintAction> action = handler->CreateActionFor(feature, option, reasons);
    if (!action) return false;
    return action->ExecuteWithoutMessages(feature, option, manager_, handler);
}

bool CDataMgr::ChangeOptionWithMessages(const std::string& feature, const std::string& option, ICstHandler* handler,
                                        HWND owner)
{
    // The messages take their texts from the text library the layout names.
    std::u16string library;
    // A failed lookup clears the name, so the message creator gets an empty one and not something
    // left half-filled.
    if (layout_ == nullptr || !layout_->GetResourceDllName("String", library)) library.clear();
    CCstMessageCreator creator(*this, library, owner);
    return ChangeOptionWithConstraints(feature, option, handler, &creator);
}

bool CDataMgr::ChangeOptionIntWithConstraints(const std::string& feature, std::int32_t value, ICstHandler* handler,
                                              CCstMessageCreator* creator)
{
    // The option is compared and stored as text, so the number is turned into its text form and
    // takes the same road as any option name.
    return ChangeOptionWithConstraints(feature, IntToString(value), handler, creator);
}

bool CDataMgr::ChangeOptionIntWithMessages(const std::string& feature, std::int32_t value, ICstHandler* handler,
                                           HWND owner)
{
    return ChangeOptionWithMessages(feature, IntToString(value), handler, owner);
}

// --- Constraints ------------------------------------------------------------------

bool CDataMgr::CollectConstrainedFeatures(void*, DWORD, CCstFeaturesInfo& features)
{
    // The unnamed pointer and size are ignored in this group of calls; the handler gets just the
    // names and the result object. It is used without a test, so it must be set before any of them
    // is called.
    return cstHandler_->CollectConstrainedFeatures(features);
}

bool CDataMgr::CollectConstrainedOptions(void*, DWORD, const std::string& feature, CCstOptionsInfo& options)
{
    return cstHandler_->CollectConstrainedOptions(feature, options);
}

bool CDataMgr::CheckSelectionFlagged(void*, DWORD, const std::string& feature, const std::string& option,
                                     CWhyCstInfo& result)
{
    return cstHandler_->CheckSelectionFlagged(feature, option, result);
}

bool CDataMgr::EvaluateSwitchMap(void*, DWORD, const std::string& feature, const std::string& option,
                                 CWhyCstInfo& result)
{
    return cstHandler_->EvaluateSwitchMap(feature, option, result);
}

bool CDataMgr::CheckSelectionWithConstraints(void*, DWORD, const std::string& feature, const std::string& option,
                                             CFinalSolutionsInfo& solutions)
{
    // Unlike its neighbours this goes through a helper that works on the handler, instead of
    // calling one of the handler's own methods.
    return ResolveAndCheckLocks(*cstHandler_, feature, option, solutions);
}

bool CDataMgr::RefreshConstrainedFeatures() { return cstHandler_->RefreshConstrainedFeatures(); }

// Returns the number the handler keeps as the feature's constraint; no list of solutions is handed
// back.
std::int32_t CDataMgr::CollectSolutions(const std::string& feature) { return cstHandler_->GetFeatureConstraint(feature); }

bool CDataMgr::EvaluateMacro(const std::string& macro, const std::string& option, std::list<std::string>& options)
{
    return cstHandler_->EvaluateMacro(macro, option, options);
}

// --- Pictures -----------------------------------------------------------------------

HRESULT CDataMgr::GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                          std::vector<std::string>& values)
{
    // Only this keyword is diverted for a feature. It yields two entries, the name and the
    // resolved reference; other keywords come back as the manager gives them.
    if (attribute == "*Bitmap:") return ResolveFeatureImage(feature, values);
    return manager_->GetFeatureAttributeList(feature, attribute, values);
}

HRESULT CDataMgr::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                         const std::string& attribute, std::vector<std::string>& values)
{
    // For an option both keywords share one path, and the keyword is passed along so that the
    // right attribute is read.
    if (attribute == "*Bitmap:" || attribute == "*Icon:") return ResolveOptionImage(feature, option, attribute, values);
    return manager_->GetOptionAttributeList(feature, option, attribute, values);
}

// A reference starting with '@' names a macro and is replaced by the first option the macro
// yields. If the evaluation fails or yields nothing, the text stays as it was, '@' included, and
// the caller still gets it.
void CDataMgr::ResolveImageReference(std::string& reference)
{
    if (reference.empty() || reference[0] != '@') return;
    std::list<std::string> options;
    if (cstHandler_->EvaluateMacro(reference, std::string(), options) && !options.empty())
        reference = options.front();
}

// Reads into a list of its own and appends to the caller's only at the end, so a failure leaves
// that list unchanged. Entries already in it are kept.
HRESULT CDataMgr::ResolveFeatureImage(const std::string& feature, std::vector<std::string>& values)
{
    std::vector<std::string> picture;
    const HRESULT hr = manager_->GetFeatureAttributeList(feature, "*Bitmap:", picture);
    if (FAILED(hr)) return hr;
    // A keyword that only the core driver answers gives a single text: no
    // reference, so nothing is appended.
    if (picture.size() < 2) return E_FAIL;
    // Only the second entry can be a macro reference; the first is passed on as read, and entries
    // after the second are dropped.
    ResolveImageReference(picture[1]);
    values.push_back(picture[0]);
    values.push_back(picture[1]);
    return S_OK;
}

// Here name and reference arrive as one text, "name=reference", where a feature has them as
// separate entries. The caller gets the same two-entry form from both.
HRESULT CDataMgr::ResolveOptionImage(const std::string& feature, const std::string& option,
                                     const std::string& attribute, std::vector<std::string>& values)
{
    std::vector<std::string> picture;
    const HRESULT hr = manager_->GetOptionAttributeList(feature, option, attribute, picture);
    if (FAILED(hr)) return hr;
    // Exactly one text is expected; none or several cannot be read as a single picture.
    if (picture.size() != 1) return E_FAIL;
    const std::string& text = picture.front();
    const std::size_t equals = text.find('=');
    // The first '=' divides: "a=b=c" gives "a" and "b=c". Without one, the whole text serves as
    // both name and reference, so a bare "@x" keeps "@x" as its name while the reference is
    // resolved.
    std::string name = equals == std::string::npos ? text : text.substr(0, equals);
    std::string reference = equals == std::string::npos ? text : text.substr(equals + 1);
    ResolveImageReference(reference);
    values.push_back(std::move(name));
    values.push_back(std::move(reference));
    return S_OK;
}

}  // namespace Kvpf
