// The watermark settings in a map model: the "wm" settings at the sample's
// defaults, binary values (the font) kept as bytes, and a data manager over
// it whose printer has no description (the user store then lives below
// "Software\Undefined\Print Driver Data\WaterMark").
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "watermark/watermarkrecord.h"

namespace watermarktest {

class WatermarkModel : public testsupport::MapDeviceModelMgr {
public:
    std::map<std::string, std::vector<BYTE>> bytes;
    // Settings whose writes fail, as a locked or unknown setting does.
    std::vector<std::string> refused;

    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override
    {
        auto found = bytes.find(feature);
        if (found == bytes.end() || size == nullptr) return E_FAIL;
        const DWORD needed = static_cast<DWORD>(found->second.size());
        if (buffer == nullptr || *size < needed) {
            *size = needed;
            return E_FAIL;
        }
        std::memcpy(buffer, found->second.data(), needed);
        *size = needed;
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const BYTE* data, DWORD length) override
    {
        if (IsRefused(feature)) return E_FAIL;
        bytes[feature].assign(data, data + length);
        return S_OK;
    }
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override
    {
        return SetOptionA(feature, Kvpf::WideToUtf8(option));
    }
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override
    {
        if (IsRefused(feature)) return E_FAIL;
        return MapDeviceModelMgr::SetOptionA(feature, option);
    }

private:
    bool IsRefused(const std::string& feature) const
    {
        for (const std::string& name : refused)
            if (name == feature) return true;
        return false;
    }
};

// The settings of a watermark at the sample printer's defaults.
inline void SetWatermarkDefaults(WatermarkModel& model)
{
    const std::pair<const char*, const char*> defaults[] = {
        {"wmName", ""},         {"wmType", "Text"},        {"wmText", "SAMPLE"},   {"wmBitmap", ""},
        {"wmTimeFormat", "DateAndTime"}, {"wmColor", "8421504"}, {"wmAngle", "45"}, {"wmScale", "100"},
        {"wmDensity", "50"},    {"wmPosition", "Center"},  {"wmHorizontal", "0"},  {"wmVertical", "0"},
        {"wmBorder", "Off"},    {"wmRepeatOnWholePage", "Off"},
    };
    for (const auto& [feature, value] : defaults) {
        model.options[feature] = value;
        model.featureAttributes[{feature, "DefaultOption"}] = {value};
    }
    model.bytes["wmLogfont"].assign(Kvpf::kWatermarkLogfontSize, 0);
}

}  // namespace watermarktest
