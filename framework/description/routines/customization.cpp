// Customized driver builds and the features they lock.
#include "routines/customization.h"

#include <vector>

#include "spooler/printerdata.h"

namespace Kvpf {

bool CDriverCustomizeInfo::Detect()
{
    kind_ = kNotCustomized;
    if (manager_) {
        std::string value;
        if (SUCCEEDED(manager_->GetGlobalAttributeString("*PDCTID:", value)) && !value.empty()) {
            kind_ = kCustomizedById;
        } else {
            value.clear();
            if (SUCCEEDED(manager_->GetGlobalAttributeString("*CustomizedDriver:", value)) && value == "True")
                kind_ = kCustomizedByFlag;
        }
        return true;
    }
    // Without the description, the answer the UI plug-in stored when the
    // printer was set up; a printer without it is not known either way.
    DWORD stored = 0;
    if (!GetPrinterDataDword(printer_, u"", kCustomizedDriverValue, stored)) return false;
    kind_ = static_cast<std::int32_t>(stored);
    return true;
}

bool CDriverCustomizeInfo::IsCustomizedDriver(bool* detected)
{
    if (!detected_) detected_ = Detect();
    if (detected) *detected = detected_;
    return kind_ != kNotCustomized;
}

void ParseCustomizeFlag(const std::string& text, std::uint16_t& flags)
{
    if (text == "DefaultOption")
        flags |= kCustomizeDefault;
    else if (text == "NotChange")
        flags |= kCustomizeDefault | kCustomizeLocked;
    else if (text == "None")
        flags = kCustomizeNone;
}

bool ReadCustomizeFlag(IDeviceModelMgr& manager, const std::string& feature, std::uint16_t& flags)
{
    std::vector<std::string> values;
    if (FAILED(manager.GetFeatureAttributeList(feature, "*CustomizeFlag:", values))) return false;
    if (!values.empty()) ParseCustomizeFlag(values.front(), flags);
    return true;
}

bool IsNotChangeable(IDeviceModelMgr& manager, const std::string& feature)
{
    std::uint16_t flags = 0;
    return ReadCustomizeFlag(manager, feature, flags) && (flags & kCustomizeLocked) != 0;
}

bool GetDefaultOption(IDeviceModelMgr& manager, const std::string& feature, std::string& option)
{
    std::vector<std::string> values;
    if (FAILED(manager.GetFeatureAttributeList(feature, "DefaultOption", values)) || values.empty()) return false;
    option = values.front();
    return true;
}

bool IsFixedToOption(IDeviceModelMgr& manager, const std::string& feature, const std::string& option)
{
    std::string fixed;
    return IsNotChangeable(manager, feature) && GetDefaultOption(manager, feature, fixed) && fixed == option;
}

}  // namespace Kvpf
