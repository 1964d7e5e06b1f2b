// Customized driver builds and the features they lock.
#include "routines/customization.h"

#include <vector>

#include "spooler/printerdata.h"

namespace Kvpf {

// Prefers the description, through the manager or the lite access, over the value stored for the
// printer. The kind is reset first, so a false result leaves it at not customized.
bool CDriverCustomizeInfo::Detect()
{
    kind_ = kNotCustomized;
    if (manager_ || lite_) {
        std::string value;
        // A non-empty id wins; the flag is read only without one and counts only when it is
        // exactly "True".
        if (ReadGlobal("*PDCTID:", value) && !value.empty()) {
            kind_ = kCustomizedById;
        } else {
            value.clear();
            if (ReadGlobal("*CustomizedDriver:", value) && value == "True") kind_ = kCustomizedByFlag;
        }
        // Having a description settles the question: missing attributes mean not customized, not
        // unknown.
        return true;
    }
    // Without the description, the answer the UI plug-in stored when the
    // printer was set up; a printer without it is not known either way.
    DWORD stored = 0;
    if (!GetPrinterDataDword(printer_, u"", kCustomizedDriverValue, stored)) return false;
    kind_ = static_cast<std::int32_t>(stored);
    return true;
}

bool CDriverCustomizeInfo::ReadGlobal(const char* key, std::string& value)
{
    if (manager_) return SUCCEEDED(manager_->GetGlobalAttributeString(key, value));
    return lite_ && SUCCEEDED(lite_->GetGlobalAttribute(key, value));
}

bool CDriverCustomizeInfo::IsCustomizedDriver(bool* detected)
{
    // Only a successful detection is kept; after a failure the next call tries again. The return
    // value is false for an unknown driver too, so the out flag tells the two apart.
    if (!detected_) detected_ = Detect();
    if (detected) *detected = detected_;
    return kind_ != kNotCustomized;
}

// Stores the detected kind under the value that Detect reads when it has no description. Nothing
// is written while the kind is unknown, so a missing value is not turned into "not customized".
bool CDriverCustomizeInfo::SetCustomizedDriverFlag()
{
    if (!detected_) detected_ = Detect();
    if (!detected_) return false;
    return SetPrinterDataDword(printer_, u"", kCustomizedDriverValue, static_cast<DWORD>(kind_));
}

// Adds to the flags already set, except that "None" replaces them. "NotChange" also sets the
// default flag, and unknown text changes nothing.
void ParseCustomizeFlag(const std::string& text, std::uint16_t& flags)
{
    if (text == "DefaultOption")
        flags |= kCustomizeDefault;
    else if (text == "NotChange")
        flags |= kCustomizeDefault | kCustomizeLocked;
    else if (text == "None")
        flags = kCustomizeNone;
}

HRESULT CCustomizeInfo::GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                                std::vector<std::string>& values)
{
    if (manager_ != nullptr) return manager_->GetFeatureAttributeList(feature, attribute, values);
    if (lite_ == nullptr) return E_FAIL;
    // The lite access gets the default under its key form; other names, such as "*CustomizeFlag:",
    // pass unchanged.
    return lite_->GetFeatureAttribute(feature, attribute == "DefaultOption" ? "*DefaultOption:" : attribute, values);
}

bool CCustomizeInfo::ReadCustomizeFlag(const std::string& feature, CCustomizeState& state)
{
    std::vector<std::string> values;
    if (FAILED(GetFeatureAttributeList(feature, "*CustomizeFlag:", values))) return false;
    // Only the first value counts. An empty list is still a successful read and leaves the state
    // as it was.
    if (!values.empty()) state.ParseCustomizeFlag(values.front());
    return true;
}

bool CCustomizeInfo::IsNotChangeable(const std::string& feature)
{
    CCustomizeState state;
    return ReadCustomizeFlag(feature, state) && state.IsLocked();
}

bool CCustomizeInfo::HasCustomizedDefault(const std::string& feature)
{
    CCustomizeState state;
    return ReadCustomizeFlag(feature, state) && state.HasCustomizedDefault();
}

bool CCustomizeInfo::GetDefaultOption(const std::string& feature, std::string& option)
{
    std::vector<std::string> values;
    if (FAILED(GetFeatureAttributeList(feature, "DefaultOption", values)) || values.empty()) return false;
    option = values.front();
    return true;
}

bool CCustomizeInfo::IsFixedToOption(const std::string& feature, const std::string& option)
{
    std::string fixed;
    // For a locked feature whose default is "A4", the option "A4" gives true and "Letter" false.
    return IsNotChangeable(feature) && GetDefaultOption(feature, fixed) && fixed == option;
}

bool CCustomizeInfo::MatchesCustomizedDefault(const std::string& feature, const std::string& option)
{
    // The current option is read through the manager alone, so with only the lite access nothing
    // matches.
    if (manager_ == nullptr) return false;
    std::string current;
    if (FAILED(manager_->GetOptionA(feature, current))) current.clear();
    std::string fixed;
    return GetDefaultOption(feature, fixed) && fixed == option && current == option;
}

bool ReadCustomizeFlag(IDeviceModelMgr& manager, const std::string& feature, std::uint16_t& flags)
{
    CCustomizeState state;
    if (!CCustomizeInfo(&manager).ReadCustomizeFlag(feature, state)) return false;
    // The flags are both input and output, so the caller must initialize them: no flags read keeps
    // them, kCustomizeNone replaces them, and other flags are added.
    if (state.GetFlags() != 0) flags = state.GetFlags() == kCustomizeNone ? kCustomizeNone : flags | state.GetFlags();
    return true;
}

bool IsNotChangeable(IDeviceModelMgr& manager, const std::string& feature)
{
    return CCustomizeInfo(&manager).IsNotChangeable(feature);
}

bool GetDefaultOption(IDeviceModelMgr& manager, const std::string& feature, std::string& option)
{
    return CCustomizeInfo(&manager).GetDefaultOption(feature, option);
}

bool IsFixedToOption(IDeviceModelMgr& manager, const std::string& feature, const std::string& option)
{
    return CCustomizeInfo(&manager).IsFixedToOption(feature, option);
}

}  // namespace Kvpf
