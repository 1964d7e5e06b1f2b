// The operations of the device-model manager that act on many features at
// once: snapshots, save and load by kind with the resets that follow a load,
// customized defaults, the manager's own constraint handler and the print
// preparation.
#include <algorithm>
#include <array>
#include <cstring>

#include "csthandler.h"
#include "currentuserregaccess.h"
#include "datamgr.h"
#include "favoriteregistry.h"
#include "support/convert.h"
#include "csthandler_outputbin.h"
#include "devicemodelmgr.h"
#include "dxd/dxdsingleton.h"
#include "feature.h"
#include "routines/customization.h"
#include "routines/featurestorage.h"
#include "settingsrules.h"
#include "spooler/printercontext.h"

namespace Kvpf {
namespace {

// Features that a load of kind 7 or 8 puts back to their defaults, with the
// store that a load of kind 8 asks whether it holds them.
struct ResetEntry {
    const char* feature;
    int store;
};
constexpr std::array<ResetEntry, 5> kResetList = {{
    {"AccountingSystem", 1},
    {"wmLogfont", 5},
    {"FormFolder", 5},
    {"RegionalPaperSetting", 7},
    {"SwitchPaperSize", 7},
}};

// The papers of the previews, which a load of settings of a document starts
// from their defaults.
constexpr std::array<const char*, 4> kPaperPreviewResetList = {"SPPaperSize", "SPPaperSize2nd", "wmPreviewPaperSize",
                                                               "Units"};

// The settings kind of a named setting (a favorite): the plug-in's own
// features are kept in the favorite's subkey under their keywords, the one
// layout every favorite has (the settings stores' named-setting store).
constexpr DWORD kNamedSettingKind = 5;
// The kind of the print-time load.
constexpr DWORD kPrintTimeKind = 4;

}  // namespace

bool IsPreviewPaperFeature(const std::string& feature)
{
    // "Units" goes back with them but is a setting of its own.
    return feature != "Units" &&
           std::find(kPaperPreviewResetList.begin(), kPaperPreviewResetList.end(), feature) != kPaperPreviewResetList.end();
}

std::unique_ptr<SettingsSnapshot> CDeviceModelMgr::CreateSettingsSnapshot()
{
    auto snapshot = std::make_unique<SettingsSnapshot>();
    for (const char* keyword : objects_.keywords) {
        const char* option = nullptr;
        if (GetOption(keyword, &option) == S_OK && option != nullptr) (*snapshot)[keyword] = option;
    }
    return snapshot;
}

void CDeviceModelMgr::ApplySettingsSnapshot(const SettingsSnapshot& snapshot)
{
    for (const auto& [keyword, option] : snapshot) {
        std::string current;
        if (GetOptionA(keyword, current) != S_OK || current != option) SetOptionA(keyword, option);
    }
}

HRESULT CDeviceModelMgr::SaveSettings(HANDLE printer, DWORD kind)
{
    CDeviceModel* plugIn = container_.GetModel(kPlugInModel);
    const HRESULT saved = plugIn != nullptr ? plugIn->SaveSettings(printer, kind) : E_FAIL;
    if (kind == kNamedSettingKind) RemoveSecretsFromFavorite(printer);
    return saved;
}

// Features marked "*Security: Encrypt" (passcodes, passwords) stay out of
// every favorite; a favorite saved before they were left out loses them at
// its next save.
void CDeviceModelMgr::RemoveSecretsFromFavorite(HANDLE printer)
{
    std::u16string name;
    if (printer == nullptr || GetOptionW("SettingName", name) != S_OK || name.empty()) return;
    const std::u16string subKey = MakeFavoriteSubKey(name);
    for (const char* keyword : objects_.keywords) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (GetFeatureAttribute(keyword, "*Security:", &type, &data, &size) != S_OK || data == nullptr) continue;
        const std::string security(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
        if (security == "Encrypt") CCurrentUserRegAccess::DeletePrinterValue(printer, subKey, Utf8ToWide(keyword));
    }
}

HRESULT CDeviceModelMgr::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool force)
{
    if (CDeviceModel* plugIn = container_.GetModel(kPlugInModel)) plugIn->LoadSettings(printer, kind);
    SettingsChanged();
    HandleSettingsEvent(kind, force);
    if (markLoaded) loadedFromSettings_ = true;
    SetContextKind(static_cast<std::int32_t>(kind));
    return S_OK;
}

void CDeviceModelMgr::HandleSettingsEvent(DWORD kind, bool force)
{
    ResetFeaturesForEvent(kind, force);
    if (!IsCustomizedDriver()) return;
    if (kind == 7 || kind == 8)
        ApplyCustomizedDefaults();
    else
        ResetTemporaryFeatures();
}

void CDeviceModelMgr::ResetFeaturesForEvent(DWORD kind, bool force)
{
    if (kind == 7) {
        for (const ResetEntry& entry : kResetList) SetToDefaultOption(entry.feature);
        return;
    }
    if (kind == 8) {
        CDeviceModel* plugIn = container_.GetModel(kPlugInModel);
        for (const ResetEntry& entry : kResetList) {
            const int state = plugIn != nullptr ? plugIn->QueryStoreState(entry.store, entry.feature) : 3;
            if (state == 0 || state == 3) SetToDefaultOption(entry.feature);
        }
        return;
    }
    if (force || kind == 1 || kind == 2 || kind == 3)
        for (const char* feature : kPaperPreviewResetList) SetToDefaultOption(feature);
}

void CDeviceModelMgr::ApplyCustomizedDefaults()
{
    for (const auto& feature : objects_.features.InOrder()) ApplyCustomizedDefault(feature->GetKeyword());
}

void CDeviceModelMgr::ResetTemporaryFeatures()
{
    for (const auto& feature : objects_.features.InOrder()) {
        if (Context().Storage(feature->GetKeyword()).IsTemporary())
            ApplyCustomizedDefault(feature->GetKeyword());
    }
}

bool CDeviceModelMgr::ApplyCustomizedDefault(const std::string& feature)
{
    CCustomizeInfo customization(this);
    if (!customization.HasCustomizedDefault(feature)) return false;
    SetToDefaultOption(feature.c_str());
    return true;
}

void CDeviceModelMgr::SetToDefaultOption(const char* feature)
{
    CFeature* found = FindFeature(feature);
    if (found == nullptr) return;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (found->GetFeatureAttribute("DefaultOption", &type, &data, &size) != S_OK || data == nullptr) return;
    SetOptionA(feature, reinterpret_cast<const char*>(data));
}

// --- Constraints and printing ----------------------------------------------------

CDeviceDescription_PlugIn* CDeviceModelMgr::PrinterDescription()
{
    CDXDSingleton* cache = CDXDSingleton::GetInstance();
    return cache != nullptr ? cache->GetDxd(GetPrinterHandle()) : nullptr;
}

bool CDeviceModelMgr::MakeCstHandler()
{
    if (cstHandler_) return true;
    CDeviceDescription_PlugIn* description = PrinterDescription();
    if (description == nullptr) return false;
    cstHandler_ = CCstHandler::Create(description, this);
    return cstHandler_ != nullptr;
}

bool CDeviceModelMgr::EnsureCstHandler()
{
    if (!MakeCstHandler()) return false;
    cstHandler_->RefreshConstrainedFeatures();
    return true;
}

bool CDeviceModelMgr::IsOptionSelectable(const std::string& feature)
{
    if (!MakeCstHandler()) return true;
    return cstHandler_->EvaluateFeatureConstraint(feature) < kCstActionDimOut;
}

void CDeviceModelMgr::SetDevmodePaperSize(WORD paperSize, DWORD flag)
{
    recordedPaperSize_ = paperSize;
    recordedPaperSizeFlag_ = flag;
}

void CDeviceModelMgr::GetDevmodePaperSize(WORD& paperSize, DWORD& flag)
{
    paperSize = recordedPaperSize_;
    flag = recordedPaperSizeFlag_;
}

bool CDeviceModelMgr::PrepareForPrinting()
{
    LoadSettings(GetPrinterHandle(), kPrintTimeKind, false, false);
    if (SyncCoreFeatures() != 0) return false;
    CFinalSolutionsInfo solutions;
    if (!BeginJob(solutions)) return false;
    return ApplySettingsList(solutions);
}

std::unique_ptr<CCstHandler_OutputBin> CDeviceModelMgr::CreateOutputBinCheck()
{
    return Kvpf::CreateOutputBinCheck(cstHandler_.get(), this);
}

bool CDeviceModelMgr::BeginJob(CFinalSolutionsInfo& solutions)
{
    if (!MakeCstHandler()) return false;
    // A setting the installed options (or the other settings) no longer
    // allow is brought to what the printer can do, as the document sheet
    // would when it opens over these settings, a value the settings hide is
    // not used, the output tray follows the finishing, and the job-start
    // constraints run last (a value they hide is not used either): the job
    // prints what the sheet would show. Every change is kept with why, the
    // job-start constraints' among them.
    const std::unique_ptr<CCstHandler_OutputBin> outputBin = CreateOutputBinCheck();
    CDataMgr data;
    data.SetDeviceModelMgr(this);
    data.SetCstHandler(cstHandler_.get());
    CSettingsRules rules(data);
    rules.SetOutputBinCheck(outputBin.get());
    const bool applied = rules.Apply(kRulesOfJobStart);
    jobStartChanges_ = rules.Changes();
    if (!applied) return false;
    // The changes reach the core driver's features as the settings did
    // before the job began.
    if (!jobStartChanges_.empty() && SyncCoreFeatures() != 0) return false;
    // What the job-start constraints resolved to goes on to the caller,
    // which hands it to the core driver's features (ApplySettingsList).
    solutions = rules.JobStartSolutions();
    return true;
}

bool CDeviceModelMgr::ApplySettingsList(const CFinalSolutionsInfo& solutions)
{
    for (const CstEntry& item : solutions.GetItems()) SetOptionA(item.feature, item.option);
    return true;
}

}  // namespace Kvpf
