// The device-data-model manager over settings kept in maps: the real
// manager's registration and item routing, with the settings reads and
// writes (DEVMODE or not), option lists and attributes answered from maps.
// A read of a feature the maps do not hold fails as the real model fails
// for an unknown keyword. The DEVMODE of the requests is a member, which
// also serves as the public DEVMODE. For the tests and fuzz targets that
// link the user-interface plug-in.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ddm/devicemodelmgrddm.h"
#include "win/devmode.h"

namespace ddmtest {

class DdmItemModel : public Kvpf::CDeviceModelMgrDdm {
public:
    std::map<std::string, std::string> options;
    std::map<std::string, std::vector<std::string>> optionLists;
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>> optionAttributes;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureAttributes;
    std::map<std::string, std::string> globalAttributes;
    DEVMODEW devmode{};
    HANDLE printer = nullptr;
    // Features whose writes the settings refuse, as they refuse an option
    // they do not offer.
    std::set<std::string> refusedWrites;

    // Builds the adapters of the language and model.
    DdmItemModel(const char* pdl, const char* modelId = "0x07A2")
    {
        options["PDLKind"] = pdl;
        globalAttributes["*ModelID:"] = modelId;
    }
    void Build() { InitDdm(); }

    // An option of the feature carrying a "*DdmMap:" number.
    void AddNumberedOption(const std::string& feature, const std::string& option, const char* number)
    {
        optionLists[feature].push_back(option);
        optionAttributes[{feature, option, "*DdmMap:"}] = {number};
    }

    std::int32_t Read(WORD id, HRESULT* result = nullptr)
    {
        std::int32_t value = -12345;
        const HRESULT hr = GetItemInteger(&devmode, sizeof devmode, id, &value);
        if (result != nullptr) *result = hr;
        return value;
    }
    HRESULT Write(WORD id, std::int32_t value) { return SetItemInteger(&devmode, sizeof devmode, id, value); }
    std::u16string ReadText(WORD id, HRESULT* result = nullptr)
    {
        const WCHAR* text = nullptr;
        const HRESULT hr = GetItemStringPtr(&devmode, sizeof devmode, id, &text);
        if (result != nullptr) *result = hr;
        return text != nullptr && SUCCEEDED(hr) ? std::u16string(text) : u"<none>";
    }
    HRESULT WriteText(WORD id, const std::string& text)
    {
        return SetItemString(&devmode, sizeof devmode, id, text.c_str(), static_cast<DWORD>(text.size()));
    }

    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override
    {
        return GetOption(feature, option);
    }
    HRESULT GetOption(const char* feature, const char** option) override
    {
        auto found = feature != nullptr ? options.find(feature) : options.end();
        if (found == options.end() || option == nullptr) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
    HRESULT GetOptionA(const std::string& feature, std::string& option) override
    {
        auto found = options.find(feature);
        if (found == options.end()) return E_FAIL;
        option = found->second;
        return S_OK;
    }
    HRESULT SetOptionInDevmode(DEVMODEW*, DWORD, const char* feature, const char* option) override
    {
        if (feature == nullptr || option == nullptr || refusedWrites.count(feature) != 0) return E_FAIL;
        options[feature] = option;
        return S_OK;
    }
    HRESULT EnumOptionsToVector(const std::string& feature, std::vector<std::string>& list, DWORD) override
    {
        auto found = optionLists.find(feature);
        if (found == optionLists.end()) return E_FAIL;
        list.insert(list.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override
    {
        auto found = optionAttributes.find({feature, option, attribute});
        if (found == optionAttributes.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override
    {
        auto found = featureAttributes.find({feature, attribute});
        if (found == featureAttributes.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        auto found = globalAttributes.find(attribute);
        if (found == globalAttributes.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
    DEVMODEW* GetPublicDevmode() override { return &devmode; }
    HANDLE GetPrinterHandle() override { return printer; }
    Kvpf::CDeviceDescription_PlugIn* GetDeviceDescription() override { return nullptr; }
};

}  // namespace ddmtest
