/*
 * Answers and changes printer settings by finding, keyword by keyword, who holds the setting. A
 * keyword with a feature object in objects_ is answered by that object; for others, single
 * settings go to the core driver's model where FallbackModel allows it, and attributes ask that
 * model directly. Helpers, devmodes and the printer handle are stored by their setters and reach
 * the models when Initialize or Reinitialize runs, so they have to be set first. A change made
 * through SetOptionPair is carried on to linked page settings, after which the features drop their
 * filtered option lists.
 */
#include "devicemodelmgr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "csthandler_outputbin.h"
#include "devicemodelpublic.h"
#include "dxd/ddattribute.h"
#include "dxd/devicedescription.h"
#include "feature.h"
#include "featureplugin.h"
#include "privatedevmode.h"
#include "glbinfo.h"
#include "routines/customization.h"
#include "spooler/driverinfo.h"
#include "support/convert.h"
#include "target.h"

namespace Kvpf {
namespace {

// The narrow text of an attribute answer, up to its first zero.
std::string AnswerText(const BYTE* data, DWORD size)
{
    if (data == nullptr) return {};
    const char* text = reinterpret_cast<const char*>(data);
    // The search is bounded by size because the answer need not end with a zero: the bytes 'A',
    // '4', 0, 0 with size 4 and the bytes 'A', '4' with size 2 both give "A4".
    const void* end = std::memchr(text, 0, size);
    return std::string(text, end != nullptr ? static_cast<const char*>(end) - text : size);
}

bool IsCodeRangeAttribute(const std::string& attribute)
{
    // These keywords are looked up inside the "*CodeRange:" attribute, not as attributes of their
    // own. The comparison is exact, with the star and the colon.
    return attribute == "*MinMaxSb:" || attribute == "*MinMaxDb:" || attribute == "*InhibitCharsSb:" ||
           attribute == "*InhibitCharsDb:" || attribute == "*ErrMsgID:";
}

// These two actions bring a target with them, so the list methods read further values for them;
// another action is a single value.
bool IsOpeningAction(const std::string& value) { return value == "OpenMenu" || value == "OpenDialog"; }

// Appends copies of the keywords an enumeration hands out; E_FAIL when it fails.
template <class Container, class Enumerate>
HRESULT AppendKeywords(Container& out, Enumerate&& enumerate)
{
    // Inserting at the end is all that is asked of the container, so vectors and lists both fit.
    // What the container already holds stays, and a null list with S_OK adds nothing. The test is
    // against S_OK itself, so another success code counts as a failure too.
    const char* const* list = nullptr;
    DWORD count = 0;
    if (enumerate(&list, &count) != S_OK) return E_FAIL;
    if (list != nullptr) out.insert(out.end(), list, list + count);
    return S_OK;
}

}  // namespace

CDeviceModelMgr::CDeviceModelMgr() = default;

// Features die before the handler, the security-marking settings, the DME
// profile and the models they refer to.
CDeviceModelMgr::~CDeviceModelMgr()
{
    objects_.features.Clear();
    cstHandler_.reset();
    glbInfo_.reset();
    dmeProfile_.reset();
}

// --- Binding -----------------------------------------------------------------

// With both helpers the PostScript one decides the kind, as it decides the
// core model Initialize creates.
void CDeviceModelMgr::SetCoreHelperPS(IPrintCoreHelperPS* helper)
{
    helperPS_ = helper;
    // Null clears the stored helper but leaves the context's kind as it was.
    if (helper != nullptr) context_->SetCore(CoreKind::PostScript);
}

void CDeviceModelMgr::SetCoreHelperUni(IPrintCoreHelperUni* helper)
{
    helperUni_ = helper;
    // The test on helperPS_ makes the order of the two setters irrelevant: a Unidrv helper set
    // second does not change the kind, and a PostScript helper set second replaces it.
    if (helper != nullptr && helperPS_ == nullptr) context_->SetCore(CoreKind::Unidrv);
}

// A manager handed a description alone answers from a context of its own.
void CDeviceModelMgr::SetDeviceDescription(CDeviceDescription_PlugIn* description)
{
    if (description == context_->Description()) return;
    // The kind is read from the old context before the assignment, which may destroy that very
    // context. From here until context_ and the container are moved, neither may be used to reach
    // it.
    ownContext_ = CPrinterContext::OfDescription(description, context_->Core());
    context_ = ownContext_.get();
    container_.ContextMoved(context_);
}

void CDeviceModelMgr::SetPrinterContext(CPrinterContext* context)
{
    // Null is ignored, so the manager keeps the context it has.
    if (context == nullptr || context == context_) return;
    // A context that already knows its core keeps that kind; an unknown one takes over the kind
    // found so far.
    if (context->Core() == CoreKind::Unknown) context->SetCore(context_->Core());
    context_ = context;
    container_.ContextMoved(context_);
    // Released last, because context_ and the container may have pointed to it until the lines
    // above moved them.
    ownContext_.reset();
}

void CDeviceModelMgr::SetPublicDevmode(DEVMODEW* devmode) { publicDevmode_ = devmode; }
void CDeviceModelMgr::SetOemDevmode(OemPrivateDevmode* devmode) { privateDevmode_ = devmode; }

void CDeviceModelMgr::SetPrinterHandle(HANDLE printer)
{
    if (printer != printer_) printer_ = printer;
}

void CDeviceModelMgr::RebindModels()
{
    // Points the existing models at the current helpers and devmodes while the feature objects
    // stay. A null helper is not passed on, so the models keep the one they have; the devmode
    // pointers are passed on even when null.
    if (helperPS_ != nullptr) container_.SetCoreHelperPS(helperPS_);
    if (helperUni_ != nullptr) container_.SetCoreHelperUni(helperUni_);
    container_.SetPublicDevmode(publicDevmode_, helperUni_ != nullptr);
    container_.SetOemDevmode(privateDevmode_);
    // A public devmode bound after the features were made (a default block
    // built before any sheet) brings the public fields' features with it.
    AddPublicDevmodeFeatures();
    initialized_ = true;
}

HRESULT CDeviceModelMgr::Initialize(BYTE mode)
{
    // Stays false until the end, so FallbackModel gives no core model during the build, nor after
    // a build that failed.
    initialized_ = false;
    initializeMode_ = mode;
    // Keywords are present once feature objects have been made. A later call then only rebinds the
    // models, which keeps the features and the pointers to them.
    if (!objects_.keywords.empty()) {
        RebindModels();
        return S_OK;
    }
    // The full build starts from an empty container, so no model from an earlier attempt remains
    // beside the new ones.
    container_.Clear();
    if (publicDevmode_ != nullptr) container_.CreatePublicModel(publicDevmode_, helperUni_ != nullptr);
    // With both helpers the PostScript model is created first and kept, so
    // the kind stays the PostScript one.
    if (helperPS_ != nullptr) {
        container_.CreatePpdModel(helperPS_);
        context_->SetCore(CoreKind::PostScript);
    } else if (helperUni_ != nullptr) {
        container_.CreateGpdModel(helperUni_);
        context_->SetCore(CoreKind::Unidrv);
    }
    // The plug-in model is made from the description; without one this build creates just the
    // public and core models that apply.
    if (context_->Description() != nullptr)
        container_.CreatePlugInModel(*context_, privateDevmode_, printer_, passwordKey_);
    CDriverCustomizeInfo customization(this, printer_);
    customizedDriver_ = customization.IsCustomizedDriver();
    if (!CreateFeatureObjects()) return E_FAIL;
    // This object and the profile below are made once and kept if the build runs again.
    if (!glbInfo_) glbInfo_ = std::make_unique<CGlbInfo>(this);
    if (!dmeProfile_) {
        // No file found means an empty name, which is passed on as null. The holder is created in
        // either case, so whoever reads the profile has to test the holder and then the profile
        // inside it.
        const std::u16string cfg = FindDependentFile(GetPrinterHandle(), u".cfg");
        dmeProfile_ = std::make_unique<ScopedDmeProfile>(LoadDmeProfile(cfg.empty() ? nullptr : cfg.c_str(), 1));
    }
    initialized_ = true;
    return S_OK;
}

HRESULT CDeviceModelMgr::Reinitialize(BYTE mode)
{
    initialized_ = false;
    initializeMode_ = mode;
    // Unlike Initialize this never builds. Without features from an earlier build it fails and
    // leaves initialized_ false; otherwise RebindModels sets it again.
    if (objects_.keywords.empty()) return E_FAIL;
    RebindModels();
    return S_OK;
}

bool CDeviceModelMgr::CreateFeatureObjects()
{
    CSystemFeatureFactory factory(this, &container_, context_->Description(), passwordKey_);
    // The factory's features come first because AddPublicDevmodeFeatures skips keywords that
    // already have one: where both know a keyword, the factory's object stays. The system features
    // are added last, and a failure here ends the work before either later step.
    if (!factory.CreateFeatureObjects(objects_)) return false;
    AddPublicDevmodeFeatures();
    factory.CreateSystemFeatures(objects_);
    return true;
}

void CDeviceModelMgr::AddPublicDevmodeFeatures()
{
    CDeviceModel* model = container_.GetModel(kPublicModel);
    const char* const* keywords = nullptr;
    DWORD count = 0;
    // No public devmode bound means no public model, and then there is nothing to add.
    if (model == nullptr || model->EnumFeatures(&keywords, &count) != S_OK || keywords == nullptr) return;
    const auto add = [this](const char* keyword) {
        // Leaves an existing feature in place, which also lets RebindModels run this again without
        // making a second object for a keyword. Only the feature collection grows;
        // objects_.keywords, the list EnumFeatures hands out, is not changed here.
        if (objects_.features.Find(keyword) == nullptr)
            objects_.features.Insert(
                std::make_unique<CFeature>(this, &container_, keyword, kPublicModel, false, passwordKey_));
    };
    for (DWORD i = 0; i < count; ++i) add(keywords[i]);
    // Added apart from the enumerated keywords; if the model lists it as well, the lookup in add
    // skips it.
    add(CDeviceModel_public::kPaperSourceName);
}

CFeature* CDeviceModelMgr::FindFeature(const char* keyword) const
{
    // Null finds nothing, so callers can pass on the keyword of a pair without testing it.
    return keyword != nullptr ? objects_.features.Find(keyword) : nullptr;
}

CDeviceModel* CDeviceModelMgr::FallbackModel()
{
    // Settings without a feature object reach the core driver through here, and are refused under
    // Unidrv and before initialization is complete. The attribute and font methods take the core
    // model from the container instead, so these two conditions do not bind them.
    if (container_.IsUniDriver() || !initialized_) return nullptr;
    return container_.GetModel(kCoreDriverModel);
}

void CDeviceModelMgr::SettingsChanged()
{
    // Each feature is told, not just the changed one, because this method is not given the keyword
    // that changed. A list filtered under the old settings is thus not used again.
    for (const auto& feature : objects_.features.InOrder()) feature->DropFilteredOptionList();
}

// --- Current options -----------------------------------------------------------

HRESULT CDeviceModelMgr::GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size)
{
    CFeature* found = FindFeature(feature.c_str());
    // Feature objects alone are asked here; the core driver's model is not tried.
    return found != nullptr ? found->GetOptionString(buffer, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionW(const std::string& feature, std::u16string& option)
{
    const char* text = nullptr;
    // On failure the caller's text stays as it was. An empty text is a failure here, whereas
    // GetOptionA accepts an empty option and clears its output when it fails.
    if (GetOption(feature.c_str(), &text) != S_OK || text == nullptr) return E_FAIL;
    std::u16string wide = Utf8ToWide(text);
    if (wide.empty()) return E_FAIL;
    option = std::move(wide);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionInt(const std::string& feature, std::int32_t& value)
{
    const char* text = nullptr;
    if (GetOption(feature.c_str(), &text) != S_OK || text == nullptr) {
        // The output is set on failure too, so a caller that ignores the result reads 0 and not an
        // old number.
        value = 0;
        return E_FAIL;
    }
    // The option's leading digits are its number, as atoi reads them: option
    // keywords such as "600dpi" answer their number too.
    value = LeadingDecimal(text);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionA(const std::string& feature, std::string& option)
{
    const char* text = nullptr;
    if (GetOption(feature.c_str(), &text) != S_OK || text == nullptr) {
        option.clear();
        return E_FAIL;
    }
    // Copied, so the caller's text no longer depends on the pointer that GetOption gave out.
    option = text;
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOption(const char* feature, const char** option)
{
    if (feature == nullptr || option == nullptr) return E_FAIL;
    // The feature object has the last word: when it exists and fails, its code is returned and the
    // core driver is not asked.
    if (CFeature* found = FindFeature(feature)) return found->GetOption(option);
    if (CDeviceModel* core = FallbackModel()) return core->GetOption(feature, option);
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                              const char** option)
{
    if (feature == nullptr || option == nullptr) return E_FAIL;
    // Chooses between feature object and core model exactly as GetOption does, but reads from the
    // block passed in.
    if (CFeature* found = FindFeature(feature)) return found->GetOptionFromDevmode(devmode, size, option);
    if (CDeviceModel* core = FallbackModel()) return core->GetOptionFromDevmode(devmode, size, feature, option);
    return E_FAIL;
}

// --- Changes -------------------------------------------------------------------

HRESULT CDeviceModelMgr::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                    const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* status)
{
    if (pairs == nullptr || count == 0) return E_INVALIDARG;
    // The first pair's feature picks the object that receives the whole array; the pairs are not
    // split up by feature. There is no way on to the core model here, so an unknown first keyword
    // fails.
    CFeature* found = FindFeature(pairs[0].pszFeature);
    if (found == nullptr) return E_FAIL;
    const HRESULT hr = found->SetOptions(devmode, size, resolveConflicts, pairs, count, written, status);
    // Just the filtered lists are dropped. The linked page settings are followed in SetOptionPair,
    // not on this path.
    if (hr == S_OK) SettingsChanged();
    return hr;
}

HRESULT CDeviceModelMgr::SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length)
{
    CFeature* found = FindFeature(feature.c_str());
    if (found == nullptr) return E_FAIL;
    const HRESULT hr = found->SetOptionString(bytes, length);
    if (hr == S_OK) SettingsChanged();
    return hr;
}

HRESULT CDeviceModelMgr::SetOptionW(const std::string& feature, const std::u16string& option)
{
    // The empty text is a value of its own (it clears a text setting); only
    // a text that does not convert is refused.
    const std::string text = WideToUtf8(option);
    if (text.empty() && !option.empty()) return E_FAIL;
    DWORD status = 0;
    return SetOption(feature.c_str(), text.c_str(), &status);
}

HRESULT CDeviceModelMgr::SetOptionInt(const std::string& feature, std::int32_t value)
{
    DWORD status = 0;
    // The temporary string lives until the full call has returned, so the pointer into it holds
    // long enough.
    return SetOption(feature.c_str(), IntToString(value).c_str(), &status);
}

HRESULT CDeviceModelMgr::SetOptionA(const std::string& feature, const std::string& option)
{
    DWORD status = 0;
    // Each code other than S_OK becomes E_FAIL here; SetOptionW and SetOptionInt pass the code
    // through.
    return SetOption(feature.c_str(), option.c_str(), &status) == S_OK ? S_OK : E_FAIL;
}

HRESULT CDeviceModelMgr::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status)
{
    if (pair == nullptr) return E_FAIL;
    HRESULT hr = E_FAIL;
    // A keyword that has a feature object is set there and the core model is not tried afterwards,
    // even if the object refuses the option.
    if (CFeature* found = FindFeature(pair->pszFeature))
        hr = found->SetOption(pair->pszOption, status);
    else if (CDeviceModel* core = FallbackModel())
        hr = core->SetOptionPair(pair, status);
    // The linked settings follow only once the change itself has succeeded. Their own results are
    // dropped, so hr still tells about the setting the caller asked for. SettingsChanged comes
    // last so that the lists are dropped after the linked writes as well.
    if (hr == S_OK) {
        FollowPagesPerSheet(pair->pszFeature, pair->pszOption);
        FollowPagesOnSheetOrder(pair->pszFeature, pair->pszOption);
        SettingsChanged();
    }
    return hr;
}

// Keeps the plug-in's "MultipleUp", "BookletLayout" and "PageLayout" in step with the core's
// "%PagePerSheet". A change of one of the first two is worked out as a core value in pages and
// written at the end; a change of the core keyword is written to the plug-in's features and
// returns early. Any other feature leaves pages empty, which ends the method without a write.
void CDeviceModelMgr::FollowPagesPerSheet(const char* feature, const char* option)
{
    static constexpr const char* kNup = "MultipleUp";
    static constexpr const char* kBooklet = "BookletLayout";
    static constexpr const char* kPagesPerSheet = "%PagePerSheet";
    static constexpr const char* kCoreBooklet = "Booklet";
    static constexpr const char* kLayout = "PageLayout";
    if (feature == nullptr || option == nullptr) return;
    const std::string_view set(feature), chosen(option);
    CDeviceModel* core = FallbackModel();
    // Without a core model to follow, as under Unidrv, there is no second side to keep in step.
    if (core == nullptr) return;
    DWORD status = 0;
    // A missing feature, a failed read and a null text all give the empty text, so comparisons
    // such as with "On" simply fail.
    const auto current = [&](const char* keyword) -> std::string {
        CFeature* linked = FindFeature(keyword);
        const char* text = nullptr;
        return linked != nullptr && linked->GetOption(&text) == S_OK && text != nullptr ? text : "";
    };
    // Writes only where the feature exists and its option differs, which spares a write when both
    // sides already agree.
    const auto setPlugIn = [&](const char* keyword, const std::string& wanted) {
        if (CFeature* linked = FindFeature(keyword); linked != nullptr && current(keyword) != wanted)
            linked->SetOption(wanted.c_str(), &status);
    };
    // "None" is one page a sheet, "4Up" four.
    const auto pagesOf = [](std::string_view nup) -> std::string {
        if (nup == "None" || nup == "1") return "1";
        // At least one character has to stand before "Up": "16Up" gives "16", while "Up" alone
        // falls through to the empty text and so changes nothing.
        if (nup.size() > 2 && nup.ends_with("Up")) return std::string(nup.substr(0, nup.size() - 2));
        return {};
    };
    std::string pages;
    if (set == kNup) {
        // The booklet keeps the core's sheet while it is on.
        if (current(kBooklet) == "On") return;
        pages = pagesOf(chosen);
    } else if (set == kBooklet) {
        // Turning the booklet on writes "Booklet" to the core; any other choice goes back to what
        // "MultipleUp" says, so "2Up" gives "2". If that cannot be read, pages is empty and the
        // core stays as it is.
        pages = chosen == "On" ? kCoreBooklet : pagesOf(current(kNup));
    } else if (set == kPagesPerSheet) {
        // The booklet binding and the booklet page layout are one setting
        // too (the job's header reads the layout, its pages the binding).
        if (chosen == kCoreBooklet) {
            // "MultipleUp" is left alone here, because its value is the one the core returns to
            // when the booklet is turned off.
            setPlugIn(kBooklet, "On");
            setPlugIn(kLayout, kCoreBooklet);
            return;
        }
        // Just plain digits can be turned into an "Up" option; another core choice leaves the
        // plug-in's features unchanged.
        if (chosen.empty() || chosen.find_first_not_of("0123456789") != std::string_view::npos) return;
        // With the booklet on, core choice "4" turns the binding off, takes the layout from
        // "Booklet" to "None" and sets "4Up". Choice "1" ends as "None", since one page a sheet is
        // not written "1Up".
        if (current(kBooklet) == "On") setPlugIn(kBooklet, "Off");
        if (current(kLayout) == kCoreBooklet) setPlugIn(kLayout, "None");
        setPlugIn(kNup, chosen == "1" ? "None" : std::string(chosen) + "Up");
        return;
    }
    const char* now = nullptr;
    // The core is written only when its present value can be read and differs: "4Up" gives "4",
    // and a core already at "4" is left alone.
    if (pages.empty() || core->GetOption(kPagesPerSheet, &now) != S_OK || now == nullptr || pages == now) return;
    // The pair borrows the pointer from pages, which has to stay unchanged until the call returns.
    const PRINT_FEATURE_OPTION pair{kPagesPerSheet, pages.c_str()};
    core->SetOptionPair(&pair, &status);
}

void CDeviceModelMgr::FollowPagesOnSheetOrder(const char* feature, const char* option)
{
    static constexpr const char* kPlugIn = "ImageOrder";
    static constexpr const char* kCore = "%PagesOnSheetOrder";
    // The plug-in's page order and the core's, option by option.
    static constexpr std::pair<std::string_view, std::string_view> kOrders[] = {
        {"Regular_Horz", "RightThenDown"},
        {"Converse_Horz", "LeftThenDown"},
        {"Regular_Vert", "DownThenRight"},
        {"Converse_Vert", "DownThenLeft"},
    };
    if (feature == nullptr || option == nullptr) return;
    const std::string_view set(feature), chosen(option);
    if (set != kPlugIn && set != kCore) return;
    // The changed side decides which column is searched, so one table serves both directions:
    // "Converse_Horz" finds the row with "LeftThenDown", and "LeftThenDown" from the core finds
    // the same row. An option without a row changes nothing on the other side.
    const auto pair = std::find_if(std::begin(kOrders), std::end(kOrders),
                                   [&](const auto& p) { return (set == kPlugIn ? p.first : p.second) == chosen; });
    CDeviceModel* core = FallbackModel();
    if (pair == std::end(kOrders) || core == nullptr) return;
    DWORD status = 0;
    if (set == kCore) {
        CFeature* plugIn = FindFeature(kPlugIn);
        const char* now = nullptr;
        // An option that cannot be read counts as different, so the plug-in's feature is written
        // then too. In the other direction, below, an unreadable core value ends the method
        // without a write.
        if (plugIn != nullptr && (plugIn->GetOption(&now) != S_OK || now == nullptr || pair->first != now))
            plugIn->SetOption(std::string(pair->first).c_str(), &status);
        return;
    }
    const char* now = nullptr;
    if (core->GetOption(kCore, &now) != S_OK || now == nullptr || pair->second == now) return;
    // The driver needs a text that ends with a zero, which a string_view does not promise, so a
    // named copy is kept for the length of the call.
    const std::string wanted(pair->second);
    const PRINT_FEATURE_OPTION corePair{kCore, wanted.c_str()};
    core->SetOptionPair(&corePair, &status);
}

HRESULT CDeviceModelMgr::SetOption(const char* feature, const char* option, DWORD* status)
{
    const PRINT_FEATURE_OPTION pair{feature, option};
    // Going through SetOptionPair gives the text and number setters the core fallback and the
    // linked page settings as well.
    return SetOptionPair(&pair, status);
}

HRESULT CDeviceModelMgr::SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const char* feature, const char* option)
{
    const PRINT_FEATURE_OPTION pair{feature, option};
    DWORD written = 0, status = 0;
    // Conflict resolution is off, and as SetOptions does the work, the keyword must have a feature
    // object.
    return SetOptions(devmode, size, FALSE, &pair, 1, &written, &status);
}

// --- Features and options --------------------------------------------------------

HRESULT CDeviceModelMgr::EnumFeaturesToVector(std::vector<std::string>& features)
{
    return AppendKeywords(features, [&](const char* const** list, DWORD* count) { return EnumFeatures(list, count); });
}

HRESULT CDeviceModelMgr::EnumFeaturesToList(std::list<std::string>& features)
{
    return AppendKeywords(features, [&](const char* const** list, DWORD* count) { return EnumFeatures(list, count); });
}

HRESULT CDeviceModelMgr::EnumFeatures(const char* const** features, DWORD* count)
{
    // The caller gets a pointer to the manager's own array, not a copy: it frees nothing and must
    // not use the list after objects_.keywords has changed. The vector and list variants above
    // copy the texts.
    if (features == nullptr || count == nullptr) return E_INVALIDARG;
    *features = objects_.keywords.data();
    *count = static_cast<DWORD>(objects_.keywords.size());
    return S_OK;
}

HRESULT CDeviceModelMgr::EnumCoreOnlyFeatures(std::vector<std::string>& features)
{
    features.clear();
    // Only the keywords FallbackModel hands to the core reach it.
    CDeviceModel* core = FallbackModel();
    // Having no core model to ask is not an error; the list is just empty.
    if (core == nullptr) return S_OK;
    const char* const* list = nullptr;
    DWORD count = 0;
    // A null list is accepted only together with a count of 0, as the loop below reads list[i] for
    // each counted entry.
    if (FAILED(core->EnumFeatures(&list, &count)) || (list == nullptr && count != 0)) return E_FAIL;
    // A core feature that one of the plug-in's features names in its keyword
    // map follows that feature and is answered through it.
    const CKeywordMap& map = container_.KeywordMap();
    for (DWORD i = 0; i < count; ++i)
        if (list[i] != nullptr && FindFeature(list[i]) == nullptr && !map.IsMappedCoreFeature(list[i]))
            features.emplace_back(list[i]);
    return S_OK;
}

HRESULT CDeviceModelMgr::EnumOptionsToVector(const std::string& feature, std::vector<std::string>& options, DWORD flag)
{
    return AppendKeywords(options, [&](const char* const** list, DWORD* count) {
        return EnumOptions(feature.c_str(), list, count, flag);
    });
}

HRESULT CDeviceModelMgr::EnumOptionsToList(const std::string& feature, std::list<std::string>& options, DWORD flag)
{
    return AppendKeywords(options, [&](const char* const** list, DWORD* count) {
        return EnumOptions(feature.c_str(), list, count, flag);
    });
}

HRESULT CDeviceModelMgr::EnumOptions(const char* feature, const char* const** options, DWORD* count, DWORD flag)
{
    if (feature == nullptr || options == nullptr || count == nullptr) return E_INVALIDARG;
    CFeature* found = FindFeature(feature);
    // Options come from feature objects alone; flag is handed to the feature unchanged.
    return found != nullptr ? found->EnumOptions(options, count, flag) : E_FAIL;
}

// --- Attributes -------------------------------------------------------------------

HRESULT CDeviceModelMgr::GetGlobalAttributeString(const std::string& attribute, std::string& value)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    const HRESULT hr = GetGlobalAttribute(attribute.c_str(), &type, &data, &size);
    if (FAILED(hr)) return hr;
    // Only narrow text can go into a string here, so an answer of another type is refused and
    // value stays as it was.
    if (type != kADT_ASCII) return E_INVALIDARG;
    value = AnswerText(data, size);
    // A text starting with "@" is replaced by the outcome of its expression. The result is not
    // checked, so a failed evaluation does not fail the call.
    EvaluateConstraintExpression(value);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    HRESULT hr = E_FAIL;
    // The plug-in's answer hides the core driver's, which hides the public model's. The first S_OK
    // ends the search; if there is none, the code of the last model asked is returned, or E_FAIL
    // when no model exists.
    for (std::int32_t index : {kPlugInModel, kCoreDriverModel, kPublicModel}) {
        CDeviceModel* model = container_.GetModel(index);
        if (model == nullptr) continue;
        hr = model->GetGlobalAttribute(attribute, type, data, size);
        if (hr == S_OK) break;
    }
    return hr;
}

HRESULT CDeviceModelMgr::OpenGlobalAttribute(const char* key, CDDAttribute& accessor)
{
    CDeviceModel* model = container_.GetModel(kPlugInModel);
    return model != nullptr ? model->OpenGlobalAttribute(key, accessor) : E_FAIL;
}

// Entries are added to what values already holds, and their number depends on the attribute: two
// or three for an action that opens something, two for "*Bitmap:", one for a plain attribute.
HRESULT CDeviceModelMgr::GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                                 std::vector<std::string>& values)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    CFeature* found = FindFeature(feature.c_str());
    // A keyword without a feature object is put to the core model. Its text is passed on as it
    // stands, without evaluating a leading "@".
    if (found == nullptr) {
        CDeviceModel* core = container_.GetModel(kCoreDriverModel);
        if (core == nullptr) return E_FAIL;
        const HRESULT hr = core->GetFeatureAttribute(feature.c_str(), attribute.c_str(), &type, &data, &size);
        if (FAILED(hr)) return hr;
        values.push_back(AnswerText(data, size));
        return S_OK;
    }
    if (IsCodeRangeAttribute(attribute)) {
        CDDAttribute range;
        // If "*CodeRange:" cannot be opened, the keyword is tried as an ordinary attribute below.
        if (found->OpenAttribute("*CodeRange:", range) == S_OK) {
            range.GetValueList(attribute.c_str(), values);
            return S_OK;
        }
    }
    HRESULT hr = found->GetFeatureAttribute(attribute.c_str(), &type, &data, &size);
    if (FAILED(hr)) return hr;
    std::string value = AnswerText(data, size);
    if (attribute == "*Action:") {
        if (!IsOpeningAction(value)) {
            values.push_back(value);
            return S_OK;
        }
        CDDAttribute action;
        hr = found->OpenAttribute("*Action:", action);
        if (FAILED(hr)) return hr;
        std::string target, page;
        action.GetValue("*Target:", target);
        action.GetValue("*ActivePage:", page);
        EvaluateConstraintExpression(target);
        EvaluateConstraintExpression(page);
        values.push_back(value);
        // The target takes the second place even when it is empty, so a third entry is always the
        // page.
        values.push_back(target);
        if (!page.empty()) values.push_back(page);
        return S_OK;
    }
    if (attribute == "*Bitmap:") {
        // Splits at the first "=": "left=right" gives "left" and "right". Without one the whole
        // value is pushed twice, so readers find two entries either way.
        const std::size_t equals = value.find('=');
        values.push_back(equals == std::string::npos ? value : value.substr(0, equals));
        values.push_back(equals == std::string::npos ? value : value.substr(equals + 1));
        return S_OK;
    }
    // A default of data type "BYTE" is raw data that may contain zeros. For the bytes 41 00 42
    // AnswerText would stop after "A", so value is rebuilt from all size bytes as hex. The data
    // type is read into variables of its own because data and size still describe the default.
    if (attribute == "DefaultOption") {
        DWORD dataTypeType = 0, dataTypeSize = 0;
        const BYTE* dataType = nullptr;
        std::vector<std::string> parts;
        CDeviceDescription_PlugIn* description = context_->Description();
        if (SUCCEEDED(GetFeatureAttribute(feature.c_str(), "*DataType:", &dataTypeType, &dataType, &dataTypeSize)) &&
            description != nullptr && description->SplitValueList(AnswerText(dataType, dataTypeSize).c_str(), parts) &&
            parts.size() >= 2 && parts[0] == "BYTE")
            value = BytesToHexString(data, size);
    }
    EvaluateConstraintExpression(value);
    values.push_back(value);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                             const BYTE** data, DWORD* size)
{
    if (CFeature* found = FindFeature(feature)) return found->GetFeatureAttribute(attribute, type, data, size);
    CDeviceModel* core = container_.GetModel(kCoreDriverModel);
    return core != nullptr ? core->GetFeatureAttribute(feature, attribute, type, data, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                                const std::string& attribute, std::vector<std::string>& values)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // Both attributes are arrays of 32-bit numbers: a dimension has two (8 bytes), an area four
    // (16 bytes).
    if (attribute == "PaperDimension" || attribute == "ImageableArea") {
        if (GetOptionAttribute(feature.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size) != S_OK ||
            data == nullptr)
            return E_FAIL;
        const bool rectangle = attribute == "ImageableArea";
        // A shorter answer is refused before the copy, which would otherwise read past its end.
        if (size < (rectangle ? 16u : 8u)) return E_FAIL;
        // Copied out with memcpy because a byte pointer need not be aligned for 32-bit reads. An
        // area of 10, 20, 300, 400 is pushed as 20, 400, 300, 10.
        std::int32_t numbers[4] = {};
        std::memcpy(numbers, data, rectangle ? 16 : 8);
        if (!rectangle) {
            values.push_back(IntToString(numbers[0]));
            values.push_back(IntToString(numbers[1]));
        } else {
            // Readers take the rectangle in the order top, bottom, right, left.
            for (int index : {1, 3, 2, 0}) values.push_back(IntToString(numbers[index]));
        }
        return S_OK;
    }
    CFeature* found = FindFeature(feature.c_str());
    if (attribute == "*Action:") {
        // Without a feature object the call succeeds and adds nothing, so S_OK alone does not mean
        // there is a value. The code range branch below does the same.
        if (found == nullptr) return S_OK;
        HRESULT hr = found->GetOptionAttribute(option.c_str(), "*Action:", &type, &data, &size);
        if (FAILED(hr)) return hr;
        const std::string value = AnswerText(data, size);
        if (!IsOpeningAction(value)) {
            values.push_back(value);
            return S_OK;
        }
        CDDAttribute action;
        hr = found->OpenOptionAttribute(option.c_str(), "*Action:", action);
        std::string target;
        // The target is read only if the action opened, and a failure of either step returns
        // before anything is pushed. The feature variant differs: it goes on without a target and
        // adds a page.
        if (SUCCEEDED(hr)) hr = action.GetValue("*Target:", target);
        if (FAILED(hr)) return hr;
        EvaluateConstraintExpression(target);
        values.push_back(value);
        values.push_back(target);
        return S_OK;
    }
    if (IsCodeRangeAttribute(attribute)) {
        if (found == nullptr) return S_OK;
        CDDAttribute range;
        const HRESULT hr = found->OpenOptionAttribute(option.c_str(), "*CodeRange:", range);
        if (SUCCEEDED(hr)) range.GetValueList(attribute.c_str(), values);
        // A code range that cannot be opened is reported as it is; options have no second try as
        // an ordinary attribute, unlike features.
        return hr;
    }
    if (GetOptionAttribute(feature.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size) != S_OK)
        return E_FAIL;
    std::string value;
    // Numbers are written unsigned, so the bytes FF FF FF FF give "4294967295" and not "-1". The
    // size test protects the four-byte copy; an answer that fails it is read as text.
    if (type == kADT_DWORD && data != nullptr && size >= 4) {
        std::int32_t number = 0;
        std::memcpy(&number, data, 4);
        value = std::to_string(static_cast<std::uint32_t>(number));
    } else {
        value = AnswerText(data, size);
    }
    EvaluateConstraintExpression(value);
    values.push_back(value);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                            DWORD* type, const BYTE** data, DWORD* size)
{
    if (CFeature* found = FindFeature(feature)) return found->GetOptionAttribute(option, attribute, type, data, size);
    CDeviceModel* core = container_.GetModel(kCoreDriverModel);
    return core != nullptr ? core->GetOptionAttribute(feature, option, attribute, type, data, size) : E_FAIL;
}

bool CDeviceModelMgr::IsPrinterPropertyA(const std::string& feature) { return IsPrinterProperty(feature.c_str()); }

bool CDeviceModelMgr::IsCoreMappedFeature(const std::string& feature)
{
    // Only a feature made from the description's node has a keyword map.
    const auto* described = dynamic_cast<const CFeature_PlugIn*>(FindFeature(feature.c_str()));
    // An unknown keyword gives null, which dynamic_cast passes through, so it answers false just
    // like a feature of another class.
    return described != nullptr && described->GetFeatureNode().index != 0 &&
           container_.KeywordMap().MapsOntoEitherCore(feature);
}

bool CDeviceModelMgr::IsPrinterProperty(const char* feature)
{
    CFeature* found = FindFeature(feature);
    return found != nullptr && found->IsPrinterProperty() == kPrinterProperty;
}

int CDeviceModelMgr::GetInputTypeA(const std::string& feature) { return GetInputType(feature.c_str()); }

int CDeviceModelMgr::GetInputType(const char* feature)
{
    CFeature* found = FindFeature(feature);
    return found != nullptr ? found->GetInputType() : kInputNone;
}

DWORD CDeviceModelMgr::GetOptionIndexA(const std::string& feature, const std::string& option)
{
    return GetOptionIndex(feature.c_str(), option.c_str());
}

DWORD CDeviceModelMgr::GetOptionIndex(const char* feature, const char* option)
{
    CFeature* found = FindFeature(feature);
    const char* const* options = nullptr;
    DWORD count = 0;
    // 0 is the answer when the options cannot be listed, and also the index of the first option.
    // An option that is not in the list gives the count: with "A4" and "A5", "A5" gives 1 and "B5"
    // gives 2.
    if (found == nullptr || option == nullptr || found->EnumOptions(&options, &count, 0) != S_OK) return 0;
    for (DWORD i = 0; i < count; ++i)
        if (std::strcmp(options[i], option) == 0) return i;
    return count;
}

bool CDeviceModelMgr::GetFeatureDisplayNameW(const std::string& feature, std::u16string& name)
{
    const BYTE* data = nullptr;
    if (GetFeatureDisplayName(feature.c_str(), &data) != S_OK || data == nullptr) return false;
    // The bytes are taken as wide text ending with a zero and copied, so name does not depend on
    // the model's buffer.
    name = reinterpret_cast<const WCHAR*>(data);
    return true;
}

HRESULT CDeviceModelMgr::GetFeatureDisplayName(const char* feature, const BYTE** data)
{
    if (feature == nullptr || data == nullptr) return E_INVALIDARG;
    CFeature* found = FindFeature(feature);
    // No core model is asked for a display name here; GetFeatureAttribute is the call that goes on
    // to it.
    if (found == nullptr) return E_FAIL;
    DWORD type = 0, size = 0;
    return found->GetFeatureAttribute("DisplayName", &type, data, &size);
}

bool CDeviceModelMgr::GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                                            std::u16string& name)
{
    const BYTE* data = nullptr;
    if (GetOptionDisplayName(feature.c_str(), option.c_str(), &data) != S_OK || data == nullptr) return false;
    name = reinterpret_cast<const WCHAR*>(data);
    return true;
}

HRESULT CDeviceModelMgr::GetOptionDisplayName(const char* feature, const char* option, const BYTE** data)
{
    if (feature == nullptr || option == nullptr || data == nullptr) return E_INVALIDARG;
    CFeature* found = FindFeature(feature);
    if (found == nullptr) return E_FAIL;
    DWORD type = 0, size = 0;
    return found->GetOptionAttribute(option, "DisplayName", &type, data, &size);
}

// --- Fonts ----------------------------------------------------------------------

HRESULT CDeviceModelMgr::GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont)
{
    // Taken straight from the container, so fonts are answered under Unidrv as well, where
    // FallbackModel would give null.
    CDeviceModel* core = container_.GetModel(kCoreDriverModel);
    return core != nullptr ? core->GetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont)
{
    CDeviceModel* core = container_.GetModel(kCoreDriverModel);
    return core != nullptr ? core->SetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::EnumDeviceFonts(std::list<std::string>& fonts)
{
    CDeviceModel* model = container_.GetModel(kPlugInModel);
    const char* const* names = nullptr;
    DWORD count = 0;
    // Device fonts are known to the plug-in model alone. The names are copied onto the end of the
    // caller's list.
    if (model == nullptr || model->EnumDeviceFonts(&names, &count) != S_OK) return E_FAIL;
    if (names != nullptr) fonts.insert(fonts.end(), names, names + count);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetDeviceFontSubstitution(const std::string& font, std::list<std::string>& fonts)
{
    CDeviceModel* model = container_.GetModel(kPlugInModel);
    CDDAttribute substitution;
    if (model == nullptr || model->OpenDeviceFontAttribute(font.c_str(), "*SubstFont:", substitution) != S_OK)
        return E_FAIL;
    // Read into a vector first, since GetValueList fills one and the caller has a list. Whatever
    // it delivered is appended before its code is returned.
    std::vector<std::string> names;
    const HRESULT hr = substitution.GetValueList("*rcNameID:", names);
    fonts.insert(fonts.end(), names.begin(), names.end());
    return hr;
}

HRESULT CDeviceModelMgr::GetDeviceFontAttributeA(const std::string& font, const std::string& attribute,
                                                 std::vector<std::string>& values)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    const HRESULT hr = GetDeviceFontAttribute(font.c_str(), attribute.c_str(), &type, &data, &size);
    if (FAILED(hr)) return hr;
    // Added as narrow text whatever the type says, and a leading "@" is not evaluated.
    values.push_back(AnswerText(data, size));
    return hr;
}

HRESULT CDeviceModelMgr::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                                const BYTE** data, DWORD* size)
{
    CDeviceModel* model = container_.GetModel(kPlugInModel);
    return model != nullptr ? model->GetDeviceFontAttribute(font, attribute, type, data, size) : E_FAIL;
}

// --- State ----------------------------------------------------------------------

bool CDeviceModelMgr::IsDevmodeEmulationEnabled()
{
    std::string value;
    // The result can be ignored because GetOptionA clears value on failure: a setting that does
    // not exist is not "Off", and the profile then decides.
    GetOptionA("DevmodeEmulation", value);
    if (value == "Off") return false;
    // The holder is null until Initialize has made it, and the profile in it may be null as well,
    // so both are tested before formdbMode is read.
    return dmeProfile_ != nullptr && *dmeProfile_ != nullptr && (*dmeProfile_)->formdbMode == 1;
}

bool CDeviceModelMgr::EvaluateConstraintExpression(std::string& text)
{
    // A text without a leading "@" is plain, stays unchanged and counts as success.
    if (text.empty() || text[0] != '@') return true;
    std::vector<std::string> options;
    if (!EvaluateCstExpression(context_->Description(), this, text, std::string(), options)) return false;
    // An expression may yield several options, of which the first is taken; if it yields none, the
    // call still succeeds and text is not replaced here.
    if (!options.empty()) text = options.front();
    return true;
}

}  // namespace Kvpf
