// Linked and derived features.
#include "featurelinked.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "currentuserregaccess.h"
#include "featurefactory.h"
#include "optionreads.h"
#include "papergeometry.h"
#include "routines/publicfields.h"
#include "routines/queryroutines.h"
#include "spooler/printerid.h"
#include "support/convert.h"
#include "target.h"
#include "win/devmode.h"
#include "win/littleendian.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/shell.h"

namespace Kvpf {

namespace {

// A text the feature stores as a font: empty or only '0's.
bool IsBlankText(const char* text)
{
    // A null text counts as blank too, so storing a null font option ends in the default font.
    // "0000" is blank, "0048" is not, since its third character ends the loop.
    if (text == nullptr) return true;
    for (; *text != '\0'; ++text)
        if (*text != '0') return false;
    return true;
}

// A zero length is blank as well, because all_of holds on an empty range. The LogFont methods test
// for a null buffer themselves before they act on this answer.
bool IsBlankBlock(const BYTE* bytes, DWORD length)
{
    return bytes == nullptr || std::all_of(bytes, bytes + length, [](BYTE b) { return b == 0; });
}

// A setting of the current settings (devmode null) or of the devmode.
bool ReadSetting(IDeviceModelMgr* manager, const DEVMODEW* devmode, DWORD size, const char* feature,
                 std::string& option)
{
    if (devmode == nullptr) return SUCCEEDED(manager->GetOptionA(feature, option));
    const char* text = nullptr;
    if (FAILED(manager->GetOptionFromDevmode(devmode, size, feature, &text)) || text == nullptr) return false;
    // The text is copied at once, so later questions to the manager cannot change the option under
    // the caller.
    option = text;
    return true;
}

// The zoom the job's pages are scaled by goes into the public devmode's
// dmScale, which the core driver scales them by: the percent while the
// application's zoom is on, 100 (the pages as they are) while the output
// paper size scales them. The devmode is the one given, else the one the
// manager is bound to; a percent that is no number of the field is not
// written.
void LinkZoomToPublicDevmode(IDeviceModelMgr* manager, DEVMODEW* devmode, DWORD size)
{
    if (manager == nullptr) return;
    DEVMODEW* target = devmode != nullptr ? devmode : manager->GetPublicDevmode();
    // dmSize tells how many bytes the public part of this devmode has. A shorter structure ends
    // before dmScale, and a write there would land in what follows the public part, the driver's
    // private data.
    if (target == nullptr || target->dmSize < offsetof(DEVMODEW, dmScale) + sizeof target->dmScale) return;
    std::string applicationZoom;
    std::int32_t percent = 100;
    // An unreadable switch leaves dmScale and dmFields as they were; the 100 above is written once
    // the switch is known to be "Off".
    if (!ReadSetting(manager, devmode, size, "ApplicationZoom", applicationZoom)) return;
    if (applicationZoom != "Off") {
        std::string stored;
        if (!ReadSetting(manager, devmode, size, "SpecifyZoomValue", stored)) return;
        // The range is checked before the narrowing cast, as dmScale is a signed 16-bit field.
        // "150" is written as 150; "0" and "40000" change nothing.
        if (!ParseWholeNumber(stored, percent) || percent < 1 || percent > 32767) return;
    }
    target->dmScale = static_cast<short>(percent);
    // Without this bit a reader of the devmode takes dmScale as not set, whatever number it holds.
    target->dmFields |= DM_SCALE;
}

// The collation the plug-in keeps goes into the public devmode's dmCollate,
// which the core driver collates the copies by, and the field counts. The
// devmode is the one given, else the one the manager is bound to.
void LinkCollateToPublicDevmode(IDeviceModelMgr* manager, DEVMODEW* devmode, DWORD size)
{
    if (manager == nullptr) return;
    DEVMODEW* target = devmode != nullptr ? devmode : manager->GetPublicDevmode();
    if (target == nullptr || target->dmSize < offsetof(DEVMODEW, dmCollate) + sizeof target->dmCollate) return;
    std::string collate;
    if (!ReadSetting(manager, devmode, size, "Collate", collate)) return;
    // The table of public fields must have a "Collate" entry, as the result is used without a
    // test. The option text becomes the field's number through that entry's list, and a text
    // outside the list is not written.
    const PublicFieldOption* option = FindFieldOption(FindPublicField("Collate")->options, collate);
    if (option == nullptr) return;
    target->dmCollate = static_cast<short>(option->value);
    target->dmFields |= DM_COLLATE;
}

// Stores an option of a linked feature through `store`; a change of it goes
// on to the public devmode (`link`, the zoom's by default).
template <typename Store>
HRESULT StoreLinkedSetting(CFeature_PlugIn& feature, IDeviceModelMgr* manager, DEVMODEW* devmode, DWORD size,
                           const char* option, Store store,
                           void (*link)(IDeviceModelMgr*, DEVMODEW*, DWORD) = LinkZoomToPublicDevmode)
{
    // The qualified calls pass over the feature's own overrides. SpecifyZoomValue's would answer
    // the computed percent while "ApplicationZoom" is "Off", but the comparison has to be with the
    // stored option.
    const char* before = nullptr;
    const HRESULT read = devmode != nullptr ? feature.CFeature_PlugIn::QueryOptionFromDevmode(devmode, size, &before)
                                            : feature.CFeature_PlugIn::QueryOption(&before);
    // Compared before the store runs, since the store replaces the option that `before` was read
    // from. A failed read or a null on either side counts as a change, so in doubt the link runs.
    const bool changed = FAILED(read) || before == nullptr || option == nullptr || std::strcmp(before, option) != 0;
    // The link comes after the store because it reads the new option back through the manager. It
    // returns nothing, so the caller gets the store's own result.
    const HRESULT hr = store();
    if (SUCCEEDED(hr) && changed) link(manager, devmode, size);
    return hr;
}

// The linked features compare just this pair with the stored option; further pairs reach the base
// class unexamined.
const char* FirstOption(const PRINT_FEATURE_OPTION* pairs, DWORD count)
{
    return pairs != nullptr && count > 0 ? pairs[0].pszOption : nullptr;
}

}  // namespace

// --- InputBin and InputSlot.

CFeature_InputBin::CFeature_InputBin(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                                     const DxdNodeHandle& featureNode, bool paperFlag, const PasswordKey& passwordKey)
    : CFeature_PlugIn(manager, container, keyword, featureNode, paperFlag, passwordKey)
{
    TakeOptionMap(container);
}

// While this is false the overrides hand back the base class's result untouched. When it is true
// the manager is not null, which Reconcile and both writing methods rely on without a test of
// their own.
bool CFeature_InputBin::IsLinked() { return Container() != nullptr && !Container()->IsUniDriver() && Manager(); }

// Stores the bin first and moves InputSlot only when that succeeded. The slot comes from the
// keyword map; a null option or a bin absent from the map leaves the slot alone. In the linked
// case any success code becomes S_OK.
HRESULT CFeature_InputBin::StoreOption(const char* option, DWORD* status)
{
    const HRESULT hr = CFeature_PlugIn::StoreOption(option, status);
    if (!IsLinked() || FAILED(hr)) return hr;
    std::string slot;
    if (option != nullptr && FindKeywordMapEntry(option, slot)) Manager()->SetOptionA("InputSlot", slot);
    return S_OK;
}

// Does for a devmode what StoreOption does for the current settings: the slot goes into the same
// devmode as the bin, so the two stay in step there. The bin is taken from the first pair alone.
HRESULT CFeature_InputBin::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* status)
{
    const HRESULT hr = CFeature_PlugIn::ApplyOptions(devmode, size, resolveConflicts, pairs, count, written, status);
    if (!IsLinked() || FAILED(hr)) return hr;
    std::string slot;
    if (pairs != nullptr && count > 0 && pairs[0].pszOption != nullptr && FindKeywordMapEntry(pairs[0].pszOption, slot))
        Manager()->SetOptionInDevmode(devmode, size, "InputSlot", slot.c_str());
    return S_OK;
}

// A question that can write: when bin and slot disagree, Reconcile repairs the stored settings and
// may replace the answer in *option.
HRESULT CFeature_InputBin::QueryOption(const char** option)
{
    const HRESULT hr = CFeature_PlugIn::QueryOption(option);
    if (!IsLinked() || FAILED(hr)) return hr;
    Reconcile(nullptr, 0, option);
    return S_OK;
}

HRESULT CFeature_InputBin::QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    const HRESULT hr = CFeature_PlugIn::QueryOptionFromDevmode(devmode, size, option);
    if (!IsLinked() || FAILED(hr)) return hr;
    // Re-deriving writes the repaired pair into the very devmode asked about.
    Reconcile(const_cast<DEVMODEW*>(devmode), size, option);
    return S_OK;
}

// Compares the bin's mapped slot with the slot in force and lets the slot win where it can. Say
// the map ties Bin1 to Slot1 and Bin2 to Slot2: with Bin1 and Slot2 in force, Bin2 becomes the
// answer and is stored. If Bin2 is blocked, Bin1 stays and InputSlot is set to Slot1.
void CFeature_InputBin::Reconcile(DEVMODEW* devmode, DWORD size, const char** option)
{
    if (option == nullptr || *option == nullptr) return;
    IDeviceModelMgr* manager = Manager();
    std::string slot;
    if (devmode != nullptr) {
        const char* text = nullptr;
        if (FAILED(manager->GetOptionFromDevmode(devmode, size, "InputSlot", &text)) || text == nullptr) return;
        slot = text;
    } else if (FAILED(manager->GetOptionA("InputSlot", slot))) {
        return;
    }
    std::string mapped;
    // A bin without a map entry has no slot to compare with, so both options stay as they are.
    if (!FindKeywordMapEntry(*option, mapped) || mapped == slot) return;

    std::vector<std::string> blocked;
    // The macro names the bins that cannot be chosen at the moment. If it cannot be evaluated the
    // list is emptied, so that a partial result blocks no bin.
    if (!EvaluateCstExpression(manager->GetDeviceDescription(), manager, kInputBinBlockedMacro, GetKeyword(),
                               blocked))
        blocked.clear();
    const std::string* chosen = nullptr;
    // More than one bin may map to the same slot; the first unblocked one in the map's own order
    // is taken.
    for (const auto& [bin, binSlot] : KeywordMap()) {
        if (binSlot == slot && std::find(blocked.begin(), blocked.end(), bin) == blocked.end()) {
            chosen = &bin;
            break;
        }
    }
    if (chosen != nullptr) {
        // The map's key stays valid as long as the feature.
        *option = chosen->c_str();
        DWORD status = 0;
        // This goes through the class's own StoreOption, which writes InputSlot again with the
        // slot it already has. The pair is then in step, and the next query finds nothing to
        // repair.
        if (devmode == nullptr) {
            StoreOption(*option, &status);
        } else {
            // The devmode's repair takes the same road through ApplyOptions, with conflict
            // resolution off because it runs inside a query.
            const PRINT_FEATURE_OPTION pair{GetKeyword(), *option};
            DWORD written = 0;
            ApplyOptions(devmode, size, FALSE, &pair, 1, &written, &status);
        }
        return;
    }
    // No bin of the slot can be chosen: the slot follows the bin instead.
    if (devmode == nullptr)
        manager->SetOptionA("InputSlot", mapped);
    else
        manager->SetOptionInDevmode(devmode, size, "InputSlot", mapped.c_str());
}

// --- DefaultSource.

HRESULT CFeature_DefaultSource::QueryOption(const char** option)
{
    // The public devmode is looked at before the base class is asked. DMBIN_FORMSOURCE means that
    // the form decides the source, not a chosen bin, so a fixed text is the answer. It lives in a
    // member and stays valid as long as the feature.
    const DEVMODEW* devmode = Manager() != nullptr ? Manager()->GetPublicDevmode() : nullptr;
    if (devmode != nullptr && devmode->dmDefaultSource == DMBIN_FORMSOURCE && option != nullptr) {
        *option = formSource_.data();
        return S_OK;
    }
    return CFeature_PlugIn::QueryOption(option);
}

HRESULT CFeature_DefaultSource::QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    const DEVMODEW* tested = devmode;
    // A null devmode stands for the manager's own. It is kept in a separate variable so that the
    // base class still receives the null it would have been called with.
    if (tested == nullptr && Manager() != nullptr) tested = Manager()->GetPublicDevmode();
    if (tested != nullptr && tested->dmDefaultSource == DMBIN_FORMSOURCE && option != nullptr) {
        *option = formSource_.data();
        return S_OK;
    }
    return CFeature_PlugIn::QueryOptionFromDevmode(devmode, size, option);
}

// --- WarningDisplaying.

namespace {

constexpr const char* kShow = "Show";
constexpr const char* kNotShow = "NotShow";
// The store has two values for a printer: one named by its id, whose presence means "NotShow", and
// one with this suffix. The second tells a recorded "Show" from a printer that has no answer yet;
// without it a missing id value could mean either.
constexpr char16_t kInitializedSuffix[] = u"IsInitialized";

// A text value of the user's store of suppressed dialogs.
bool ReadDontShowValue(const std::u16string& name, std::u16string& value)
{
    // Room for 63 characters and the terminating zero; a longer value makes RegGetValueW fail and
    // so counts as missing. RegGetValueW terminates the strings it returns, so the buffer can be
    // assigned as it is.
    WCHAR buffer[64] = {};
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer,
                     &bytes) != ERROR_SUCCESS)
        return false;
    value = buffer;
    return true;
}

void WriteDontShowValue(HKEY key, const std::u16string& name, const std::u16string& value)
{
    // The size of a REG_SZ value is given in bytes and includes the terminating zero: "On" takes 3
    // characters, 6 bytes.
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

}  // namespace

HRESULT CFeature_WarningDisplaying::QueryOption(const char** option)
{
    if (option == nullptr) return E_INVALIDARG;
    std::u16string id;
    if (Manager() == nullptr || !EnsurePrinterId(Manager()->GetPrinterHandle(), &id)) return E_FAIL;
    std::u16string value;
    // Presence is all that counts: the text read into `value` is not looked at, neither for the
    // flag nor for the id value below.
    if (ReadDontShowValue(id + kInitializedSuffix, value)) {
        const char* stored = ReadDontShowValue(id, value) ? kNotShow : kShow;
        DWORD status = 0;
        // CFeature's version is named explicitly, so the answer reaches the feature without this
        // class's StoreOption, which would write the registry from within a query.
        CFeature::StoreOption(stored, &status);
        *option = stored;
        return S_OK;
    }
    DWORD type = 0;
    DWORD size = 0;
    const BYTE* data = nullptr;
    // No answer is recorded yet, so the description's default is given and nothing is stored. The
    // text is copied into a member because the caller keeps a pointer to it. S_OK comes back
    // without a default too, and *option then holds what the caller put there.
    if (SUCCEEDED(GetFeatureAttribute("DefaultOption", &type, &data, &size)) && data != nullptr) {
        defaultAnswer_ = AttributeText(data, size);
        *option = defaultAnswer_.c_str();
    }
    return S_OK;
}

// The devmode plays no part: the answer belongs to the user and the printer, not to a document.
HRESULT CFeature_WarningDisplaying::QueryOptionFromDevmode(const DEVMODEW*, DWORD, const char** option)
{
    return QueryOption(option);
}

HRESULT CFeature_WarningDisplaying::ApplyOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs,
                                                 DWORD count, DWORD*, DWORD* status)
{
    // StoreOption gets a status to pass on even when the caller gave none. The devmode and the
    // written count are left untouched, and pairs after the first are ignored.
    DWORD ignored = 0;
    return StoreOption(pairs != nullptr && count > 0 ? pairs[0].pszOption : nullptr, status ? status : &ignored);
}

// Records the answer in the registry where that is possible, then hands the option to CFeature
// whether or not the registry took it; the result returned is CFeature's. Without a printer id
// nothing is written and the call fails.
HRESULT CFeature_WarningDisplaying::StoreOption(const char* option, DWORD* status)
{
    std::u16string id;
    HANDLE printer = Manager() != nullptr ? Manager()->GetPrinterHandle() : nullptr;
    if (!EnsurePrinterId(printer, &id)) return E_FAIL;
    // A refresh that follows asks the store again.
    ForgetWarningDisplay();
    std::u16string printerKeyPath;
    HKEY opened = nullptr;
    // The user's own store is kept only once the user has settings of this
    // printer.
    if (CCurrentUserRegAccess::GetPrinterKeyPath(printer, printerKeyPath) &&
        RegOpenKeyExW(HKEY_CURRENT_USER, printerKeyPath.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
        win::ScopedKey printerKey(opened);
        HKEY created = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                            nullptr) == ERROR_SUCCESS) {
            win::ScopedKey store(created);
            // "Show" is recorded by the absence of the id value and any other option by its
            // presence, which is what QueryOption tests. Deleting a value that is not there
            // changes nothing.
            if (SameText(option, kShow))
                RegDeleteValueW(store.get(), id.c_str());
            else
                WriteDontShowValue(store.get(), id, u"no");
            // The flag is written after the id value, so a reader that finds it for the first time
            // finds the answer as well. Once it is "On" it is not written again.
            std::u16string initialized;
            if (!ReadDontShowValue(id + kInitializedSuffix, initialized) || initialized != u"On")
                WriteDontShowValue(store.get(), id + kInitializedSuffix, u"On");
        }
    }
    return CFeature::StoreOption(option, status);
}

// --- FunctionSettings.

HRESULT CFeature_FunctionSettings::QueryOption(const char** option)
{
    if (option == nullptr) return E_INVALIDARG;
    IDeviceModelMgr* manager = Manager();
    // A setting that reads and is not its "nothing" option.
    auto inUse = [&](const char* feature, const char* nothing) {
        // A missing manager or a setting that cannot be read counts as not in use, so a device
        // without that setting falls through to the later branches.
        std::string current;
        return manager != nullptr && SUCCEEDED(manager->GetOptionA(feature, current)) && current != nothing;
    };
    auto is = [&](const char* feature, const char* value) { return IsCurrentOptionText(manager, feature, value); };
    // The folding is read once for all the branches below. They list different texts, so no more
    // than one folding branch can hold.
    const std::string folding = CurrentOptionText(manager, "FoldingType");
    auto folded = [&](std::initializer_list<const char*> kinds) {
        return std::any_of(kinds.begin(), kinds.end(), [&](const char* kind) { return folding == kind; });
    };

    // The first branch that holds wins, so the order is the priority. With OffsetStacking,
    // PunchHoleInMenu and StapleInMenu all in use the answer is "FS_Punch_Offset"; the staple
    // shows up when stacker, offset and punching are all out of use. The answers are literals, so
    // the pointer stays valid after the call.
    if (inUse("Stacker", "False"))
        *option = "FS_HCStacker";
    else if (inUse("OffsetStacking", "None"))
        *option = inUse("PunchHoleInMenu", "None") ? "FS_Punch_Offset" : "FS_Offset";
    else if (inUse("PunchHoleInMenu", "None"))
        *option = "FS_Punch";
    else if (inUse("StapleInMenu", "Off"))
        *option = "FS_Staple";
    else if (folded({"BiFoldAndStapleMultiple"}))
        *option = "FS_SaddleStaple";
    else if (folded({"BiFoldSingleInside", "BiFoldSingleOutside", "BiFoldMutiple"}))
        *option = "FS_BiFold";
    else if (folded({"CTriFoldSingleInside", "CTriFoldSingleOutside"}))
        *option = "FS_CFold";
    else if (folded({"ZTriFoldSingleInside", "ZTriFoldSingleOutside"}))
        *option = "FS_ZFold";
    else if ((is("AddFrontCover", "On") && is("FrontCoverTray", "Interposer")) ||
             (is("AddBackCover", "On") && is("BackCoverTray", "Interposer")) ||
             (is("InsertSeparators", "True") && is("SeparatorTray", "Interposer")))
        *option = "FS_Interposer";
    else
        *option = "FS_Default";
    return S_OK;
}

// --- SpecifyZoomValue.

HRESULT CFeature_SpecifyZoomValue::ComputedZoom(const char** option)
{
    if (option == nullptr) return E_INVALIDARG;
    std::string paper, output;
    if (Manager() == nullptr || FAILED(Manager()->GetOptionA("PaperSize", paper)) ||
        FAILED(Manager()->GetOptionA("OutputPaperSize", output)))
        return E_FAIL;
    // The text goes into a member, so the next computed answer overwrites the one an earlier
    // caller may still point at.
    const std::int32_t percent = CPaperInfo::GetScalePercent(Manager(), paper, output);
    // At most four characters.
    std::snprintf(zoom_.data(), 5, "%d", static_cast<int>(percent));
    *option = zoom_.data();
    return S_OK;
}

HRESULT CFeature_SpecifyZoomValue::QueryOption(const char** option)
{
    // While the application's zoom is off the stored percent is not in force, so the answer is
    // worked out from the two paper sizes instead.
    if (IsCurrentOptionText(Manager(), "ApplicationZoom", "Off")) return ComputedZoom(option);
    return CFeature_PlugIn::QueryOption(option);
}

HRESULT CFeature_SpecifyZoomValue::QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    // The switch is the manager's current one here too, and ComputedZoom reads the current paper
    // sizes; the devmode given is read for the stored percent.
    if (IsCurrentOptionText(Manager(), "ApplicationZoom", "Off")) return ComputedZoom(option);
    return CFeature_PlugIn::QueryOptionFromDevmode(devmode, size, option);
}

HRESULT CFeature_SpecifyZoomValue::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                DWORD* status)
{
    // The first pair is compared with the percent stored in the devmode. If it differs, dmScale of
    // that same devmode follows; with a null devmode it is the manager's.
    return StoreLinkedSetting(*this, Manager(), devmode, size, FirstOption(pairs, count), [&] {
        return CFeature_PlugIn::ApplyOptions(devmode, size, resolveConflicts, pairs, count, written, status);
    });
}

HRESULT CFeature_SpecifyZoomValue::StoreOption(const char* option, DWORD* status)
{
    // The null devmode directs both the comparison and the link to the current settings and the
    // manager's public devmode.
    return StoreLinkedSetting(*this, Manager(), nullptr, 0, option,
                            [&] { return CFeature_PlugIn::StoreOption(option, status); });
}

// --- ApplicationZoom and Collate.

template <PublicFieldLink kLink>
HRESULT CFeature_LinkedToPublicField<kLink>::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                          const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                          DWORD* written, DWORD* status)
{
    // kLink is a compile-time constant, so each instantiation has one fixed link. For Zoom, a
    // change to "Off" writes 100 into dmScale, and a change to another option writes the percent
    // of "SpecifyZoomValue".
    return StoreLinkedSetting(
        *this, Manager(), devmode, size, FirstOption(pairs, count),
        [&] { return CFeature_PlugIn::ApplyOptions(devmode, size, resolveConflicts, pairs, count, written, status); },
        kLink == PublicFieldLink::Zoom ? LinkZoomToPublicDevmode : LinkCollateToPublicDevmode);
}

template <PublicFieldLink kLink>
HRESULT CFeature_LinkedToPublicField<kLink>::StoreOption(const char* option, DWORD* status)
{
    return StoreLinkedSetting(
        *this, Manager(), nullptr, 0, option, [&] { return CFeature_PlugIn::StoreOption(option, status); },
        kLink == PublicFieldLink::Zoom ? LinkZoomToPublicDevmode : LinkCollateToPublicDevmode);
}

// The method bodies are in this source file, so the instantiations have to be made here. A further
// PublicFieldLink value would need its own line, or its users would fail to link.
template class CFeature_LinkedToPublicField<PublicFieldLink::Zoom>;
template class CFeature_LinkedToPublicField<PublicFieldLink::Collate>;

// --- LogFont.

CFeature_LogFont::CFeature_LogFont(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                                   const DxdNodeHandle& featureNode, bool paperFlag, const PasswordKey& passwordKey)
    : CFeature_PlugIn(manager, container, keyword, featureNode, paperFlag, passwordKey)
{
    // The text library's handler is made even without a manager or description, so ComputeDefault
    // can use resources_ without testing it.
    CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
    resources_ = std::make_unique<CResourceHandler>(description != nullptr ? description->GetDirectory()
                                                                           : std::u16string());
}

namespace {

// Offsets of the LOGFONTW fields the default sets.
constexpr std::size_t kHeightOffset = 0;
// LOGFONTW opens with five 32-bit numbers, the weight being the fifth, at 16. Eight single bytes
// follow from 20 on: the character set is the fourth, the quality the seventh. The face name
// starts right behind them at 28.
constexpr std::size_t kWeightOffset = 16;
constexpr std::size_t kCharSetOffset = 23;
constexpr std::size_t kQualityOffset = 26;
constexpr std::size_t kFaceNameOffset = 28;
constexpr std::size_t kFaceNameCharacters = 32;
// 28 + 32 * 2 = 92: the face name is the last field, so a wrong offset or block size stops the
// build.
static_assert(kFaceNameOffset + kFaceNameCharacters * 2 == CFeature_LogFont::kFontSize);

}  // namespace

void CFeature_LogFont::ComputeDefault()
{
    // The work is done once for each feature object. Pointers to the font or its text that were
    // handed out earlier stay valid, because a later call changes neither.
    if (computed_) return;
    std::u16string charSet, faceName;
    CDeviceDescription_PlugIn* description = Manager() != nullptr ? Manager()->GetDeviceDescription() : nullptr;
    if (!resources_->LookupDxdString(description, kCharSetTextId, charSet)) charSet.clear();
    if (!resources_->LookupDxdString(description, kFaceNameTextId, faceName)) faceName.clear();

    // Bytes not set below stay zero, among them the width, the italic flag and the zero that ends
    // the face name.
    defaultFont_.fill(0);
    win::StoreLe32(defaultFont_, kHeightOffset, 72);
    win::StoreLe32(defaultFont_, kWeightOffset, 400);
    // A missing text, or one that is no number, leaves the default character set.
    std::int32_t charSetNumber = 0;
    if (!ParseWholeNumber(WideToUtf8(charSet), charSetNumber)) charSetNumber = 0;
    // The field is a single byte, so the low eight bits of the number are what is kept.
    defaultFont_[kCharSetOffset] = static_cast<BYTE>(charSetNumber);
    defaultFont_[kQualityOffset] = 2;
    // The field holds 31 characters and the terminating zero.
    const std::size_t characters = std::min(faceName.size(), kFaceNameCharacters - 1);
    // The name is stored as 16-bit units, low byte first: the first character goes to offset 28,
    // the third to 32.
    for (std::size_t i = 0; i < characters; ++i) win::StoreLe16(defaultFont_, kFaceNameOffset + 2 * i, faceName[i]);
    // The text is made from the finished block, so the byte answers and the text answers describe
    // the same font.
    defaultText_ = BytesToHexString(defaultFont_.data(), defaultFont_.size());
    computed_ = true;
}

HRESULT CFeature_LogFont::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    // The default is answered as the raw font bytes, not as the description's value, and the
    // pointer leads into the feature's own array.
    if (!SameText(attribute, "DefaultOption")) return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    ComputeDefault();
    // The caller's type is left as it was.
    if (data) *data = defaultFont_.data();
    if (size) *size = fontSize_;
    return S_OK;
}

HRESULT CFeature_LogFont::QueryOptionString(BYTE* buffer, DWORD* size)
{
    const HRESULT hr = CFeature_PlugIn::QueryOptionString(buffer, size);
    // A blank block is replaced in the caller's buffer; the stored setting stays blank.
    if (FAILED(hr) || buffer == nullptr || size == nullptr || !IsBlankBlock(buffer, *size)) return hr;
    ComputeDefault();
    // Never more than the font's own bytes, whatever the block's size.
    std::copy_n(defaultFont_.begin(), std::min<DWORD>(*size, kFontSize), buffer);
    return hr;
}

HRESULT CFeature_LogFont::QueryOption(const char** option)
{
    const HRESULT hr = CFeature_PlugIn::QueryOption(option);
    // A font that was not set reads as the default without being stored, so each query makes this
    // replacement anew.
    if (SUCCEEDED(hr) && option != nullptr && IsBlankText(*option)) {
        ComputeDefault();
        *option = defaultText_.c_str();
    }
    return hr;
}

HRESULT CFeature_LogFont::QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    const HRESULT hr = CFeature_PlugIn::QueryOptionFromDevmode(devmode, size, option);
    if (SUCCEEDED(hr) && option != nullptr && IsBlankText(*option)) {
        ComputeDefault();
        *option = defaultText_.c_str();
    }
    return hr;
}

HRESULT CFeature_LogFont::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                       const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* status)
{
    // A null first option counts as blank and is replaced as well; without pairs the base class
    // decides.
    if (pairs == nullptr || count == 0 || !IsBlankText(pairs[0].pszOption))
        return CFeature_PlugIn::ApplyOptions(devmode, size, resolveConflicts, pairs, count, written, status);
    ComputeDefault();
    // The caller's pairs are const, so the replacement goes into a copy. Later pairs pass
    // unchanged, and the text put in is a member that outlives the call.
    std::vector<PRINT_FEATURE_OPTION> copy(pairs, pairs + count);
    copy[0].pszOption = defaultText_.c_str();
    return CFeature_PlugIn::ApplyOptions(devmode, size, resolveConflicts, copy.data(), count, written, status);
}

HRESULT CFeature_LogFont::StoreOptionString(const BYTE* bytes, DWORD length)
{
    if (bytes == nullptr || !IsBlankBlock(bytes, length)) return CFeature_PlugIn::StoreOptionString(bytes, length);
    ComputeDefault();
    // The block keeps the caller's length: for 100 bytes the 92 of the font are followed by 8
    // zeros, for 50 the font is cut off after 50.
    std::vector<BYTE> replaced(length, 0);
    std::copy_n(defaultFont_.begin(), std::min<DWORD>(length, kFontSize), replaced.begin());
    return CFeature_PlugIn::StoreOptionString(replaced.data(), length);
}

HRESULT CFeature_LogFont::StoreOption(const char* option, DWORD* status)
{
    if (!IsBlankText(option)) return CFeature_PlugIn::StoreOption(option, status);
    ComputeDefault();
    return CFeature_PlugIn::StoreOption(defaultText_.c_str(), status);
}

// --- Registration.

void RegisterLinkedFeatures(CFeatureRegistry& registry)
{
    // The keyword decides which class the factory makes for a feature. "SpecifyZoomValue" and
    // "ApplicationZoom" belong together: dmScale is worked out from both, and a change of either
    // has to pass through its class to reach the devmode.
    registry.Register("InputBin", MakePlugInFeature<CFeature_InputBin>());
    registry.Register("DefaultSource", MakePlugInFeature<CFeature_DefaultSource>());
    registry.Register("WarningDisplaying", MakePlugInFeature<CFeature_WarningDisplaying>());
    registry.Register("FunctionSettings", MakePlugInFeature<CFeature_FunctionSettings>());
    registry.Register("SpecifyZoomValue", MakePlugInFeature<CFeature_SpecifyZoomValue>());
    registry.Register("ApplicationZoom", MakePlugInFeature<CFeature_ApplicationZoom>());
    registry.Register("Collate", MakePlugInFeature<CFeature_Collate>());
    registry.Register("wmLogfont", MakePlugInFeature<CFeature_LogFont>());
}

}  // namespace Kvpf
