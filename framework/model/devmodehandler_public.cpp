// The rules a merged devmode pushes into the public devmode: the initial
// settings of a fresh default, a customized driver's settings, the fixed
// conversion rules and the devmode emulation of the ".cfg" profile.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "coreguard.h"
#include "devicemodelplugin.h"
#include "devmodehandler.h"
#include "modifydevmode.h"
#include "profile/preconfiginfo.h"
#include "routines/keywordmap.h"
#include "routines/publicfields.h"
#include "routines/customization.h"
#include "support/convert.h"
#include "win/nls.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

// Walked by ApplyCustomizePass only while the block's initial defaults are pending; a feature here
// takes effect when the customization gives it a default of its own.
constexpr std::array<const char*, 13> kPendingList = {
    "PaperSize", "PaperType", "Resolution", "Duplex", "Collate",  "Orientation", "ColorMode",
    "InputBin",  "AppZoomValue", "TTOption", "Copies", "ICMMethod", "ICMIntent"};
// The part of the pending list that is applied again on later merges, and then only for features
// the customization locks, so a user's other choices survive a merge.
constexpr std::array<const char*, 4> kLockedList = {"InputBin", "ColorMode", "TTOption", "PaperType"};
// Walked under the PostScript core in both states, after the pending or locked list. These entries
// have no second route: when the core refuses one, ApplyCustomizedOption reports failure.
constexpr std::array<const char*, 11> kPostScriptList = {
    "MetafileSpool", "MirroringImage", "NegativeImage", "Orientation", "OutputPSFormat", "OutputPSLevel",
    "PageOrder",     "MultipleUp",     "PSErrorHandler", "TTDownloadFormat", "ImageOrder"};
// Used by ApplyCustomizedDefaults alone, which writes them through the manager and not through the
// core's options.
constexpr std::array<const char*, 12> kPostScriptDefaultsList = {
    "AddEuro",         "SendCtrlDAfter", "SendCtrlDBefore", "ConvertGraphicsTrueGray",
    "InstalledMemory", "JobTimeOut",     "MaxFontSizeAsBitmap", "MinFontSizeAsOutline",
    "OutputProtocol",  "UsedPSMemory",   "ConvertTextTrueGray", "WaitTimeOut"};

// The user's country code; -1 when the locale cannot be read.
int UserCountryCode()
{
    WCHAR text[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return -1;
    std::int32_t code = -1;
    // Text that is not wholly a number also gives -1, which matches none of the countries
    // ApplyPclTrueTypeDefault tests, so the caller falls to its general choice.
    return ParseWholeNumber(WideToUtf8(text), code) ? code : -1;
}

// The core's option for the profile's pre-configured option of a field the
// description stands for: the colour mode's enforced option, else its
// default; the two-sided printing's default other than one-sided.
std::string PreConfiguredCoreOption(const CPreConfigInfo& preConfig, const CKeywordMap& map,
                                    const DescribedPublicField& field)
{
    // An enforced colour mode is the one the user starts from as well; the
    // two-sided printing is only ever a default.
    std::string option;
    const bool colour = std::string_view(field.feature) == kDescribedColour.feature;
    // For colour the enforced option is tried first and the default only when there is none;
    // two-sided printing goes straight to the default. With neither configured the result is
    // empty.
    if (!(colour && preConfig.GetEnforcedOption(field.feature, option)) &&
        !preConfig.GetDefaultOption(field.feature, option))
        return {};
    // One-sided printing is the core's own default: nothing to set.
    const PublicFieldOption* described = FindFieldOption(field.options, option);
    // An option the field's table does not know is dropped. The one-sided test must stay off the
    // colour field: DMDUP_SIMPLEX is 1, the same number as DMCOLOR_MONOCHROME.
    if (described == nullptr || (!colour && described->value == DMDUP_SIMPLEX)) return {};
    for (const CoreFieldOption& core : CoreOptionsOf(map, field))
        if (core.option == option) return core.coreOption;
    // The core has no counterpart for the option; the empty string tells
    // ApplyPreConfiguredCoreOptions to skip the field.
    return {};
}

}  // namespace

// The size handed over covers the public part and the driver-extra area, for example 220 + 1000 =
// 1220 bytes, so both fields must be right before the call. TRUE lets the core resolve conflicts,
// so setting one pair may change other settings too. The pair only points into the two strings,
// which must outlive the call.
HRESULT CDevmodeHandler::SetCoreOption(IPrintCoreHelper* core, DEVMODEW* devmode, const std::string& feature,
                                       const std::string& option)
{
    // A missing core is an ordinary failure here, so callers pass theirs on untested;
    // ApplyCustomizedOption then takes its route through the lite accessor.
    if (core == nullptr || devmode == nullptr) return E_FAIL;
    const PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
    DWORD written = 0, status = 0;
    return GuardedCoreCall([&] {
        return core->SetOptions(devmode, DWORD{devmode->dmSize} + devmode->dmDriverExtra, TRUE, &pair, 1, &written,
                                &status);
    });
}

// The order decides who wins: the initial settings come first, a customized driver's settings
// overwrite them, and the conversion rules work on the result. Results of the single steps are not
// passed on; a setting that fails does not stop the ones after it.
void CDevmodeHandler::ConvertPublicDevmode(DEVMODEW* devmode, OemPrivateDevmode* block, IPrintCoreHelper* core)
{
    if (devmode == nullptr || block == nullptr || !EnsureDescription()) return;
    // Must precede the helpers below, which read and write both devmode parts through lite_ and
    // not through parameters.
    BindLiteAccess(devmode, block, 0, core);
    const std::int32_t kind = Core();
    // Read once, so that every step sees the same state; the flag in the block is cleared only at
    // the end.
    const bool pending = block->initialDefaultsPending != 0;
    if (pending) {
        // Measure 1 gives "Letter", any other value "A4". The two cores name the feature
        // differently, hence the two calls below; an unknown core gets neither.
        const std::string paper = block->usMeasure == 1 ? "Letter" : "A4";
        if (kind == kCorePostScript) SetCoreOption(core, devmode, "PageSize", paper);
        if (kind == kCoreUnidrv) SetCoreOption(core, devmode, "PaperSize", paper);
        // Has to run before the customize pass, whose pending list also holds "Duplex" and
        // "ColorMode" and must have the last word on them.
        ApplyPreConfiguredCoreOptions(devmode, core);
        ApplyPclTrueTypeDefault(pending);
        if (kind == kCorePostScript)
            SetCoreOption(core, devmode, "%MetafileSpooling", "False");
        else
            devmode->dmICMIntent = DMICM_SATURATE;
    }
    if (lite_->IsCustomizedDriver()) {
        // The pass may mark fields as it sets them. Its values stay, but the marks return to what
        // they were before it; otherwise ApplyPlugInTrueTypeChoice below could take a mark made by
        // the pass for a choice of the application.
        const DWORD fields = devmode->dmFields;
        ApplyCustomizePass(core, pending);
        if (kind == kCoreUnidrv) ApplyCustomizedTraySelection(devmode, core, pending);
        devmode->dmFields = fields;
    }
    CModifyDevmode modify(lite_.get());
    if (kind == kCoreUnidrv) {
        modify.ApplyIcmMethod();
        modify.ApplyZoomToApplication();
    } else if (kind == kCorePostScript) {
        IPrintCoreHelperPS* postScript = nullptr;
        if (core != nullptr)
            core->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&postScript));
        // Takes over the reference QueryInterface handed out and releases it at the end of the
        // branch. Without a core or without this interface it holds null, and ApplyCollate is
        // called with that.
        win::ScopedInterface<IPrintCoreHelperPS> held(postScript);
        modify.ApplyCollate(held.get());
        ApplyPlugInTrueTypeChoice(pending);
    }
    // Makes the initial settings a one-time matter: the next merge of this block takes the locked
    // list instead of the pending one. The early return above leaves the flag set, so the settings
    // are then still due.
    block->initialDefaultsPending = 0;
}

void CDevmodeHandler::ApplyPreConfiguredCoreOptions(DEVMODEW* devmode, IPrintCoreHelper* core)
{
    const std::int32_t kind = Core();
    // The names to set come from the keyword map of a known core, so an unknown kind has nothing
    // to look up.
    if (kind == kCoreUnknown || !EnsureDescription()) return;
    const CKeywordMap& map = context_->KeywordMap();
    const CPreConfigInfo preConfig(printer_);
    for (const DescribedPublicField* field : {&kDescribedDuplex, &kDescribedColour}) {
        const std::string option = PreConfiguredCoreOption(preConfig, map, *field);
        if (!option.empty()) SetCoreOption(core, devmode, CoreFeatureOf(map, *field), option);
    }
}

// A last resort: it writes "TTOption" only for a PCL description, and only when neither the
// customization nor the profile, by default or enforced option, has decided "TrueTypeFont".
void CDevmodeHandler::ApplyPclTrueTypeDefault(bool pending)
{
    std::string pdl;
    if (lite_->GetOptionValue("PDLKind", pdl) != S_OK || pdl != "PCL") return;
    if (lite_->IsCustomizedDriver() && IsCustomizedFeature("TrueTypeFont", pending)) return;
    const CPreConfigInfo preConfig(printer_);
    std::string configured;
    if (preConfig.GetDefaultOption("TrueTypeFont", configured) || preConfig.GetEnforcedOption("TrueTypeFont", configured))
        return;
    const int country = UserCountryCode();
    // Country 7, 30 or 359 gives "Bitmap"; any other, such as 49, or the -1 of an unreadable
    // locale, gives "SubDev".
    lite_->SetOptionValue("TTOption", country == 7 || country == 30 || country == 359 ? "Bitmap" : "SubDev");
}

// The TrueType choice the job takes: a dmTTOption the public devmode marks
// with a choice the description's "TTOption" offers stands, as every marked
// public field does (an application's choice, or the plug-in's own written
// with it); any other field takes the plug-in's choice
// (CModifyDevmode::ApplyTrueTypeChoice), and so does a fresh devmode, whose
// defaults are the plug-in's. A description without the feature leaves the
// public field alone.
void CDevmodeHandler::ApplyPlugInTrueTypeChoice(bool freshDefaults)
{
    const DEVMODEW* devmode = lite_->GetPublicDevmode();
    if (!freshDefaults && devmode != nullptr && (devmode->dmFields & DM_TTOPTION) != 0) {
        // A value missing from the field's table leaves this null, and the plug-in's choice is
        // taken as if the field were not marked. The lookup relies on the public field table
        // having a "TTOption" entry.
        const PublicFieldOption* marked = FindFieldValue(FindPublicField("TTOption")->options, devmode->dmTTOption);
        std::vector<std::string> offered;
        if (marked != nullptr && lite_->EnumOptions("TTOption", offered) == S_OK &&
            std::find(offered.begin(), offered.end(), marked->option) != offered.end())
            return;
    }
    CModifyDevmode(lite_.get()).ApplyTrueTypeChoice();
}

// The one test that separates the two kinds of pass: a fresh default takes each customized
// default, a later merge only what the user may not change.
bool CDevmodeHandler::IsCustomizedFeature(const std::string& feature, bool pending)
{
    CCustomizeInfo info(*lite_);
    return pending ? info.HasCustomizedDefault(feature) : info.IsNotChangeable(feature);
}

// The call stands before "&& ok" throughout, so a failure is remembered but the remaining features
// are still applied. Swapping the operands would end the work at the first failure.
bool CDevmodeHandler::ApplyCustomizePass(IPrintCoreHelper* core, bool pending)
{
    bool ok = true;
    if (pending) {
        for (const char* feature : kPendingList) ok = ApplyCustomizedOption(feature, core, pending, false) && ok;
    } else {
        for (const char* feature : kLockedList) ok = ApplyCustomizedOption(feature, core, pending, false) && ok;
    }
    if (Core() == kCoreUnidrv) {
        ok = ApplyCustomizedResolution(pending) && ok;
        // The customization speaks of "TrueTypeFont" while the public field is "TTOption"; the two
        // are brought into step only when the former is customized.
        if (IsCustomizedFeature("TrueTypeFont", pending))
            ok = CModifyDevmode(lite_.get()).SyncTrueTypeFont("TTOption") && ok;
    } else if (Core() == kCorePostScript) {
        for (const char* feature : kPostScriptList) ok = ApplyCustomizedOption(feature, core, pending, true) && ok;
        ok = ApplyCustomizedResolution(pending) && ok;
    }
    return ok;
}

// Tries the core first and the lite accessor second. True also covers a feature that is not
// customized, where nothing is done; false means that a customized option could not be read or
// set.
bool CDevmodeHandler::ApplyCustomizedOption(const std::string& asked, IPrintCoreHelper* core, bool pending,
                                            bool postScriptList)
{
    const std::int32_t kind = Core();
    // The renaming comes before the customization test, so under Unidrv the flag, the default and
    // the keyword map are all looked up as "DefaultSource".
    const std::string feature = kind == kCoreUnidrv && asked == "InputBin" ? "DefaultSource" : asked;
    if (!IsCustomizedFeature(feature, pending)) return true;
    CCustomizeInfo info(*lite_);
    std::string option;
    if (!info.GetDefaultOption(feature, option)) return false;
    const CKeywordMap& map = context_->KeywordMap();
    // A public field the PostScript core keeps as a feature of its own (the
    // paper source) is set there, whatever the description maps it onto.
    const PublicField* field = FindPublicField(feature);
    const char* fieldFeature = field != nullptr ? field->postScriptFeature : nullptr;
    std::vector<std::string> values;
    std::string coreFeature, coreOption;
    // A name without a mapping stays empty. The PostScript branch below then fills in the option's
    // own name, but a feature gets a replacement only from "%PagePerSheet" or the public field's
    // table.
    if (const std::string* mapped = map.FindCoreFeature(feature)) coreFeature = *mapped;
    if (const std::string* mapped = map.FindCoreOption(feature, option)) coreOption = *mapped;
    if (kind == kCorePostScript) {
        // The core's feature takes a plain number of pages, so the description's mapping number
        // replaces the option name: a "*DdmMap:" of 4 is sent as "4".
        if (feature == "MultipleUp") {
            coreFeature = "%PagePerSheet";
            values.clear();
            // Lenient: a "*DdmMap:" number.
            if (lite_->GetOptionAttribute(feature, option, "*DdmMap:", values) == S_OK && !values.empty())
                coreOption = IntToString(StringToInt(values.front()));
        }
        if (fieldFeature != nullptr) coreFeature = fieldFeature;
        if (coreOption.empty()) coreOption = option;
    }
    if (SUCCEEDED(SetCoreOption(core, lite_->GetPublicDevmode(), coreFeature, coreOption))) return true;
    // Prepares the second route for a paper source: the accessor is given the source's number
    // instead of its name. With a "*DdmMap:" of 260, "DefaultSource" is set to "260" under Unidrv.
    if (coreFeature == "InputBin") {
        values.clear();
        // Lenient: a "*DdmMap:" number.
        if (lite_->GetOptionAttribute(feature, coreOption, "*DdmMap:", values) == S_OK && !values.empty())
            option = IntToString(StringToInt(values.front()));
    }
    // Cases where the core's refusal is final: the paper type, a field set under the PostScript
    // core's own feature name, and the PostScript list.
    if (feature == "PaperType" || (fieldFeature != nullptr && coreFeature == fieldFeature) || postScriptList)
        return false;
    return lite_->SetOptionValue(feature, option) == S_OK;
}

// Works from the value the accessor holds now, not from the customized default; under the
// PostScript core the pending list has already handled "Resolution" by then. "dpi600" becomes 600
// in both "PrintQuality" and "YResolution".
bool CDevmodeHandler::ApplyCustomizedResolution(bool pending)
{
    const bool unidrv = Core() == kCoreUnidrv;
    const std::string feature = unidrv ? "DriverResolution" : "Resolution";
    std::string option;
    if (!IsCustomizedFeature(feature, pending) || lite_->GetOptionValue(feature, option) != S_OK) return true;
    std::int32_t dpi = 0;
    if (unidrv) {
        // An automatic resolution has no number to write, so the public fields stay as they are
        // and this counts as success.
        if (option == "Auto") return true;
        if (option == "dpi200") dpi = 200;
        if (option == "dpi300") dpi = 300;
        if (option == "dpi600") dpi = 600;
        if (option == "dpi1200") dpi = 1200;
    } else {
        if (option == "DPI600") dpi = 600;
        if (option == "DPI1200") dpi = 1200;
    }
    // The name was none of those listed for this core; nothing has been written yet.
    if (dpi == 0) return false;
    // Both results are taken before they are combined, so the second field is written even when
    // the first fails.
    const bool quality = lite_->SetFeatureValueNumber("PrintQuality", dpi) == S_OK;
    const bool vertical = lite_->SetFeatureValueNumber("YResolution", dpi) == S_OK;
    return quality && vertical;
}

// Concerns "InputBin" itself, where the general pass under Unidrv works on "DefaultSource", and
// only when the tray selection method is "Application". A missing setting, flag or mapping number
// means nothing to do and returns true; false comes only from a failed write of the number.
bool CDevmodeHandler::ApplyCustomizedTraySelection(DEVMODEW* devmode, IPrintCoreHelper* core, bool pending)
{
    if (Core() != kCoreUnidrv) return true;
    std::string method;
    if (lite_->GetOptionValue("PaperTraySelectionMethod", method) != S_OK || method != "Application") return true;
    CCustomizeInfo info(*lite_);
    CCustomizeState state;
    if (!info.ReadCustomizeFlag("InputBin", state)) return true;
    std::string option;
    // A lock applies in every merge, a customized default only while the initial defaults are
    // pending.
    if (!((pending && state.HasCustomizedDefault()) || state.IsLocked()) || !info.GetDefaultOption("InputBin", option))
        return true;
    if (SetCoreOption(core, devmode, "InputBin", option) == S_OK) return true;
    std::vector<std::string> values;
    if (lite_->GetOptionAttribute("InputBin", option, "*DdmMap:", values) != S_OK || values.empty()) return true;
    // Lenient: a "*DdmMap:" number.
    return lite_->SetFeatureValueNumber("InputBin", StringToInt(values.front())) == S_OK;
}

// Always runs as a later merge, so only locked features are put back, whatever the block's pending
// flag says. Unlike ConvertPublicDevmode it does not restore dmFields: marks made by the pass
// remain.
bool CDevmodeHandler::ApplyCustomizedDriverSettings(DEVMODEW* devmode, OemPrivateDevmode* block,
                                                    IPrintCoreHelper* core)
{
    bool detected = false;
    const bool customized = CDriverCustomizeInfo(nullptr, printer_).IsCustomizedDriver(&detected);
    // A definite "not customized" ends the work before the description is needed. When nothing
    // could be detected, the accessor's own test below decides.
    if (detected && !customized) return false;
    if (devmode == nullptr || block == nullptr || !EnsureDescription()) return false;
    BindLiteAccess(devmode, block, 0, core);
    if (!lite_->IsCustomizedDriver()) return false;
    const bool pass = ApplyCustomizePass(core, false);
    return Core() == kCoreUnidrv ? ApplyCustomizedTraySelection(devmode, core, false) : pass;
}

void CDevmodeHandler::ApplyTrueTypeChoiceToJob(DEVMODEW* devmode, OemPrivateDevmode* block, IPrintCoreHelper* core)
{
    if (Core() != kCorePostScript || devmode == nullptr || block == nullptr || !EnsureDescription()) return;
    BindLiteAccess(devmode, block, 0, core);
    // Passing false keeps a marked and offered choice even if the block's defaults are still
    // pending.
    ApplyPlugInTrueTypeChoice(false);
}

// There is no pending state here, so a customized default and a lock count alike. True says that
// the driver is customized under the PostScript core, not that an option was set.
bool CDevmodeHandler::ApplyCustomizedDefaults(IDeviceModelMgr* manager)
{
    if (manager == nullptr || Core() != kCorePostScript) return false;
    if (!CDriverCustomizeInfo(nullptr, printer_).IsCustomizedDriver()) return false;
    CCustomizeInfo info(manager);
    for (const char* feature : kPostScriptDefaultsList) {
        std::string option;
        if ((info.HasCustomizedDefault(feature) || info.IsNotChangeable(feature)) &&
            info.GetDefaultOption(feature, option))
            manager->SetOptionA(feature, option);
    }
    return true;
}

// Rewrites the output devmode in place, step by step, so an E_FAIL can leave earlier changes in
// it. An emulation that is absent, disabled or not "On" is no error: the output stays as it was
// and the result is S_OK.
HRESULT CDevmodeHandler::ApplyDevmodeEmulation(OEMDMPARAM* param)
{
    if (param == nullptr) return E_FAIL;
    if (!dme_ || dme_->enabled == 0) return S_OK;
    if (!EnsureDescription() || param->pPublicDMOut == nullptr || param->pOEMDMOut == nullptr) return E_FAIL;
    CDeviceModel_PlugIn model(*context_, static_cast<OemPrivateDevmode*>(param->pOEMDMOut), printer_);
    model.LoadSettings(printer_, 0);

    std::string emulation;
    const char* current = nullptr;
    // The setting in force wins; the description's default is read only when there is none, and
    // without either the emulation does not run.
    if (model.GetOption("DevmodeEmulation", &current) == S_OK && current != nullptr) {
        emulation = current;
    } else {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (model.GetFeatureAttribute("DevmodeEmulation", "DefaultOption", &type, &data, &size) != S_OK ||
            data == nullptr)
            return S_OK;
        emulation = reinterpret_cast<const char*>(data);
    }
    if (emulation != "On") return S_OK;

    DEVMODEW* out = param->pPublicDMOut;
    // The values are mapped before the mask is worked out, because the mask starts from the
    // dmFields and dmCollate the mapping leaves behind.
    if (MapDmeDevmodeValues(dme_.get(), out) != kDmeOk) return E_FAIL;
    DWORD mask = 0;
    if (ApplyDmeFieldMask(dme_.get(), out->dmFields, out->dmCollate, mask) != kDmeOk) return E_FAIL;
    out->dmFields = mask;

    const std::int16_t colourMode = dme_->fields[kDmeColor].mode;
    // The colour comes from the input devmode, not from the output just rewritten. For a colour
    // job mode 2 gives "Auto" and any other non-zero mode "Color"; a job not marked as colour
    // gives "Gray". Mode 0 leaves "OutputColor" alone.
    if (colourMode != 0 && param->pPublicDMIn != nullptr) {
        const bool colour = param->pPublicDMIn->dmColor == DMCOLOR_COLOR;
        const char* option = colour ? (colourMode == 2 ? "Auto" : "Color") : "Gray";
        const PRINT_FEATURE_OPTION pair{"OutputColor", option};
        DWORD status = 0;
        if (model.SetOptionPair(&pair, &status) != S_OK) return E_FAIL;
    }
    // Tested on the masked fields: a media type the profile's mask has removed must not reach the
    // bypass tray.
    if ((out->dmFields & DM_MEDIATYPE) == 0) return S_OK;
    std::int16_t merge = 0;
    if (GetDmeFieldMerge(dme_.get(), kDmeMedia, merge) != kDmeOk) return E_FAIL;
    if (merge == 0) return S_OK;
    const char* const* options = nullptr;
    DWORD count = 0;
    if (model.EnumOptions("BypassPaperType", &options, &count) != S_OK) return E_FAIL;
    // Looks for the option whose mapping number plus 513 equals the output's media type: a number
    // of 5 fits dmMediaType 518. The first match is set and ends the search; options without a
    // number are passed over.
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (model.GetOptionAttribute("BypassPaperType", options[i], "*DdmMap:", &type, &data, &size) != S_OK ||
            data == nullptr)
            continue;
        // Lenient: a "*DdmMap:" number.
        if (StringToInt(reinterpret_cast<const char*>(data)) + 513 != static_cast<std::int32_t>(out->dmMediaType))
            continue;
        const PRINT_FEATURE_OPTION pair{"BypassPaperType", options[i]};
        DWORD status = 0;
        return model.SetOptionPair(&pair, &status) == S_OK ? S_OK : E_FAIL;
    }
    // No option fits the media type; "BypassPaperType" keeps its setting, and that is not a
    // failure.
    return S_OK;
}

}  // namespace Kvpf
