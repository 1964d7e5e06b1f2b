// Device-information retrieval: the object, the device handle, the three
// modes and the application of the answers (see adcinfo.h). Installed
// options are decoded in adcoptions.cpp, tray papers in adctrays.cpp.
#include "devinfo/adcinfo.h"

#include <cstdlib>
#include <vector>

#include "cstmessages.h"
#include "cstrecords.h"
#include "idatamgr.h"
#include "routines/customization.h"
#include "routines/queryroutines.h"
#include "spooler/spoolerblock.h"
#include "win/spooler.h"

namespace Kvpf {
namespace {

// The narrow text of an "A" record's field, empty for null.
std::string FieldText(const char* text) { return text ? std::string(text) : std::string(); }

// The drive and folder of a Windows path, with the trailing separator.
std::string FolderOfPath(const std::string& path)
{
    // "C:\drv\a.dll" gives "C:\drv\", "C:a.dll" gives "C:", and a bare "a.dll" gives an empty
    // string, which LoadAdcSettings treats as no folder.
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos) return path.substr(0, slash + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return std::string();
}

}  // namespace

// The protected-process option overrules the rest: when it is "True", communication counts as off
// whatever the bidi feature says. A missing feature name or option also means off.
bool IsDeviceCommunicationOn(IDataMgr& data)
{
    std::string value;
    if (SUCCEEDED(data.GetOptionA("IsIEProtectedProcess", value)) && value == "True") return false;
    std::string feature;
    return SUCCEEDED(GetBidiFeatureName(data, feature)) && SUCCEEDED(data.GetOptionA(feature, value)) &&
           value == "On";
}

CADCInfomationControl::CADCInfomationControl(HWND owner, IDataMgr* data) : data_(data), owner_(owner) {}

std::int32_t CADCInfomationControl::Execute(std::uint16_t mode, std::string& address)
{
    mode_ = mode;
    std::int32_t code = kAdcFailure;
    if (data_ && LoadAdcSettings()) code = OpenDevice();
    // A silent run goes on even after a failure and skips the network settings, so its address is
    // the one stored in the options. The other modes need ReadNetworkSettings to succeed, or the
    // caller's address stays unchanged.
    const bool goOn = mode_ == kAdcModeSilent || (data_ && ReadNetworkSettings(code));
    if (goOn) {
        address = networkAddress_;
        // Only a full success applies the device's answers; a warning does not. A refused
        // application turns the success into a failure.
        if (code == kAdcSuccess && mode_ != kAdcModeAddressOnly && !ApplyDeviceInformation()) code = kAdcFailure;
    }
    CloseDevice();
    return code;
}

void CADCInfomationControl::CloseDevice()
{
    // Clearing the handle makes a second call harmless. That matters because a failed step in
    // OpenDevice closes the device and Execute closes it again at the end.
    if (!device_) return;
    AdcCloseDevice(device_);
    device_ = nullptr;
}

bool CADCInfomationControl::LoadAdcSettings()
{
    std::u16string strings;
    if (!data_->LoadStringResource("String", strings)) return false;
    networkAddress_.clear();
    data_->GetOptionA("NetworkAddress", networkAddress_);

    std::u16string langText;
    langId_ = 0;
    if (data_->LoadString(strings, 8308, langText)) {
        std::uint32_t value = 0;
        for (char16_t c : langText) {
            if (c < u'0' || c > u'9') break;
            // Reads leading digits only: "1033" gives 1033 and text without digits gives 0, which
            // OpenDevice takes as no language. The mask at each digit keeps the 16-bit remainder,
            // so "65537" gives 1 and the sum cannot overflow.
            value = (value * 10 + static_cast<std::uint32_t>(c - u'0')) & 0xFFFFu;
        }
        langId_ = static_cast<std::uint16_t>(value);
    }
    if (!ReadPrinterNames()) return false;

    // The library lies in the driver's folder: the folder of the first
    // dependent file, and the plain file name the description gives.
    libraryPath_.clear();
    std::string library;
    // The name is checked before it is joined to the driver's folder, since the joined path is the
    // one the library is loaded from.
    if (FAILED(data_->GetGlobalAttributeString("*DriverADCDLL:", library)) || !IsPlainLibraryName(library))
        return false;
    HANDLE printer = data_->GetPrinterHandle();
    const SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterDriverA(printer, nullptr, 3, buffer, capacity, needed);
    });
    if (const auto* info = block.As<DRIVER_INFO_3A>()) {
        // The dependent files are a run of zero-terminated names, so reading the field as one
        // string yields just the first.
        const std::string first = FieldText(info->pDependentFiles);
        const std::string folder = FolderOfPath(first);
        if (!first.empty() && !folder.empty()) libraryPath_ = folder + library;
    }
    // There is no fallback folder: without a full path the settings count as not loaded and no
    // device is opened.
    if (libraryPath_.empty()) return false;

    // These texts are optional and their results are ignored. Clearing them first keeps values of
    // an earlier run from remaining.
    addResoDll_.clear();
    deviceDll_.clear();
    sysObjectId_.clear();
    data_->GetGlobalAttributeString("*AddResoDLL:", addResoDll_);
    data_->GetGlobalAttributeString("*DeviceDLL:", deviceDll_);
    data_->GetGlobalAttributeString("*SysObjectID:", sysObjectId_);
    communityName_.clear();
    data_->GetOptionA("CommunityName", communityName_);
    return true;
}

bool CADCInfomationControl::ReadPrinterNames()
{
    HANDLE printer = data_->GetPrinterHandle();
    const SpoolerBlock block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterA(printer, 2, buffer, capacity, needed); });
    const auto* info = block.As<PRINTER_INFO_2A>();
    if (info == nullptr) return false;
    // The fields point into the spooler block, so they are copied before it goes out of scope.
    driverName_ = FieldText(info->pDriverName);
    portName_ = FieldText(info->pPortName);
    return true;
}

std::int32_t CADCInfomationControl::OpenDevice()
{
    device_ = nullptr;
    // The library path must be set before the device is opened.
    if (!AdcSetLibraryPath(libraryPath_.c_str())) return kAdcFailure;
    device_ = AdcOpenDevice(addResoDll_.c_str(), deviceDll_.c_str(), 0);
    if (!device_) return kAdcFailure;

    std::int32_t code = kAdcSuccess;
    // Records each result and lets success and warning pass. A failure closes the device, and the
    // caller returns that code at once.
    auto step = [&](std::int32_t result) {
        code = result;
        if (AdcSucceeded(result)) return true;
        CloseDevice();
        return false;
    };
    if (langId_ != 0 && !step(AdcSetAttribute(device_, "_VADAVO_LangId", &langId_))) return code;
    if (!step(AdcSetAttribute(device_, "_VADAVO_Mode", &mode_))) return code;
    // The known address is offered as a first try only in the modes other than the interactive
    // one.
    if (mode_ != kAdcModeInteractive && !networkAddress_.empty() &&
        !step(AdcSetAttribute(device_, "_VADAVO_EWSTryAddress", networkAddress_.c_str())))
        return code;
    if (!step(AdcSetAttribute(device_, "_VADAVO_CommunityName", communityName_.c_str()))) return code;
    if (!step(AdcSelectDevice(device_, owner_, portName_.c_str(), driverName_.c_str(), sysObjectId_.c_str())))
        return code;
    // This is the code of the device selection, because each step overwrites the last; a warning
    // from an earlier attribute is not kept.
    return code;
}

bool CADCInfomationControl::ReadNetworkSettings(std::int32_t code)
{
    // Mode 2 reads the address after an open that succeeded, also with the
    // library's warning: the device answered, and its web page is there.
    if (mode_ == kAdcModeAddressOnly && !AdcSucceeded(code)) return false;
    std::string address;
    if (AdcSucceeded(code)) {
        if (!AdcSucceeded(AdcGetValueString(device_, "_VADAVO_NetworkAddress", 0, kAdcAddressBuffer, address)))
            return false;
        // Outside the interactive mode the address is kept in the object for Execute to return,
        // and the stored option is not touched.
        if (mode_ != kAdcModeInteractive) {
            networkAddress_ = address;
            return true;
        }
        std::string community;
        if (!AdcSucceeded(AdcGetValueString(device_, "_VADAVO_CommunityName", 0, kAdcCommunityBuffer, community)))
            return false;
        // The option is written only when the device reports a different community name.
        if (community != communityName_) {
            communityName_ = community;
            data_->SetOptionA("CommunityName", community);
        }
    }
    // After a failed interactive run the address is still empty here, so the stored one is cleared
    // as well.
    if (mode_ == kAdcModeInteractive) data_->SetOptionA("NetworkAddress", address);
    networkAddress_ = address;
    return true;
}

bool CADCInfomationControl::ApplyDeviceInformation()
{
    std::list<std::string> keywords;
    data_->EnumOptionsToList("InstallableOptionList", keywords, 0);
    pending_.clear();
    ReadInstalledOptions(keywords);

    // A device answer that contradicts a feature locked by customization
    // stops the whole run before anything is written.
    CCustomizeInfo customize(data_->GetDeviceModelMgr());
    for (const auto& [feature, option] : pending_) {
        // A locked feature passes when the device reports the very option it is locked to: locked
        // to "On", the answer "On" goes through, while "Off" shows the message and ends the run.
        if (!customize.IsNotChangeable(feature) || customize.IsFixedToOption(feature, option)) continue;
        std::u16string strings;
        if (data_->LoadStringResource("String", strings)) CCstMessage_116(*data_, strings, owner_).Show();
        pending_.clear();
        return false;
    }

    AdcSettings trays;
    // The tray answers are gathered apart and merged only if the whole read succeeded; they
    // replace pending options of the same feature.
    if (ReadTrayPapers(trays) == S_OK)
        for (const auto& [feature, option] : trays) pending_[feature] = option;
    for (const auto& [feature, option] : pending_) data_->SetOptionA(feature, option);

    if (mode_ == kAdcModeInteractive) {
        CFinalSolutionsInfo solutions;
        // Runs after the pending options are written, so the constraint check sees the new
        // configuration. The options it returns are then set too.
        data_->CheckSelectionWithConstraints(nullptr, 0, "AllProp", "OPEN", solutions);
        for (const CstEntry& item : solutions.GetItems()) data_->SetOptionA(item.feature, item.option);
    }
    return true;
}

void CADCInfomationControl::NotifyCapsChanged(std::string& address)
{
    // Maps the result to three outcomes. Success sets the four change flags, the bidi feature to
    // "On" and the success text; a warning sets the feature to "On" but keeps the failure text and
    // leaves the flags alone; anything else sets "Off" with the failure text.
    const std::int32_t code = Execute(kAdcModeInteractive, address);
    const char* state = "Off";
    DWORD text = kAdcResultFailed;
    if (code == kAdcSuccess) {
        for (const char* flag : {"CapsOtherChanged", "CapsPapersChanged", "CapsInputBinsChanged", "CapsExtentChanged"})
            data_->SetOptionA(flag, "On");
        state = "On";
        text = kAdcResultSucceeded;
    } else if (code == kAdcWarning) {
        state = "On";
    }
    std::string feature;
    if (SUCCEEDED(GetBidiFeatureName(*data_, feature))) data_->SetOptionA(feature, state);
    std::u16string result;
    if (data_->LoadDescriptionString(text, result)) data_->SetOptionW("ADCResult", result);
}

HRESULT CADCInfomationControl::GetPendingOrCurrentOption(const std::string& feature, std::string& option)
{
    auto it = pending_.find(feature);
    // A pending answer takes precedence over the stored option, so callers see the device's new
    // state before it is written. An empty pending value counts as no answer.
    if (it != pending_.end() && !it->second.empty()) {
        option = it->second;
        return S_OK;
    }
    return data_->GetOptionA(feature, option);
}

}  // namespace Kvpf
