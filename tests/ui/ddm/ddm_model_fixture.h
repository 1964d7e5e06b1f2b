// A settings model in maps for the item features and adapters: the map
// model of tests/support, whose DEVMODE reads and writes go to the same maps
// (the adapters' DEVMODE is the model's own) and whose raw values keep bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/map_settings_model.h"

namespace ddmtest {

class DdmMapModel : public testsupport::MapDeviceModelMgr {
public:
    std::map<std::string, std::vector<BYTE>> rawValues;

    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override
    {
        return GetOption(feature, option);
    }
    HRESULT SetOptionInDevmode(DEVMODEW*, DWORD, const char* feature, const char* option) override
    {
        return feature != nullptr && option != nullptr ? SetOptionA(feature, option) : E_FAIL;
    }
    HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) override
    {
        rawValues[feature].assign(bytes, bytes + length);
        return S_OK;
    }
    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override
    {
        auto found = rawValues.find(feature);
        if (found == rawValues.end() || size == nullptr || *size < found->second.size()) return E_FAIL;
        std::copy(found->second.begin(), found->second.end(), buffer);
        *size = static_cast<DWORD>(found->second.size());
        return S_OK;
    }
};

}  // namespace ddmtest
