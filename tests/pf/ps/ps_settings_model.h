// The settings of a PostScript job kept in maps, with the paper attributes
// the fit-to-page feature asks for in their binary form (PaperDimension as a
// size, ImageableArea as a rectangle, micrometres).
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/map_settings_model.h"
#include "win/printcore.h"

namespace testsupport {

class PsSettingsModel : public MapDeviceModelMgr {
public:
    struct Binary {
        DWORD type = 0;
        std::vector<std::int32_t> values;
    };
    // (paper, attribute) of feature "PaperSize".
    std::map<std::pair<std::string, std::string>, Binary> paperAttributes;

    void AddPaper(const std::string& paper, std::int32_t width, std::int32_t length, std::int32_t left,
                  std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        paperAttributes[{paper, "PaperDimension"}] = {kADT_SIZE, {width, length}};
        paperAttributes[{paper, "ImageableArea"}] = {kADT_RECT, {left, top, right, bottom}};
    }

    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override
    {
        if (std::strcmp(feature, "PaperSize") != 0) return E_FAIL;
        auto found = paperAttributes.find({option, attribute});
        if (found == paperAttributes.end()) return E_FAIL;
        *type = found->second.type;
        *data = reinterpret_cast<const BYTE*>(found->second.values.data());
        *size = static_cast<DWORD>(found->second.values.size() * sizeof(std::int32_t));
        return S_OK;
    }
};

}  // namespace testsupport
