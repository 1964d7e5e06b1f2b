// A settings model in maps with the special papers of the sample printer as
// the special-pages list stores them: the option ids ("*Value:", one paper
// size above a byte), display names, the resource texts of the list and the
// stored "SpecialPagesSummary" value.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/map_settings_model.h"

namespace testsupport {

// Fills the given model with a fixed set of options when constructed, then serves string reads and
// writes from one byte buffer. For each option the constructor sets the list entry and the
// "*Value:" attribute in the model and the display name beside them, so the three agree. Bytes
// stored through SetOptionString come back from GetOptionString, while an empty buffer reads as a
// failure.
class SpecialPapersDataMgr : public NamedMapDataMgr {
public:
    explicit SpecialPapersDataMgr(MapDeviceModelMgr* model) : NamedMapDataMgr(model)
    {
        const struct {
            const char* feature;
            std::vector<std::pair<const char*, int>> ids;
        } kFeatures[] = {
            {"CoverOptions", {{"None", 0}, {"FrontOnly", 1}, {"BackOnly", 2}, {"Both", 3}}},
            {"SPPaperSize", {{"A4", 1}, {"SpecifySize", 8}, {"SRA3", 300}}},
            {"SPPaperColor", {{"White", 0}, {"Yellow", 1}}},
            {"SPPaperType", {{"Plain", 0}, {"Tab1", 9}, {"CustomType", 11}}},
            {"CoverPrintingOptions", {{"Blank", 0}, {"PrintOutside", 1}}},
            {"InsertOptions", {{"After", 0}, {"Before", 1}}},
            {"ExceptionDuplex", {{"None", 0}, {"DuplexLongEdge", 1}}},
            {"SPTray8Inserter", {{"Off", 0}, {"On", 1}}},
            {"Units", {{"Millimeter", 0}, {"Inches", 1}, {"Point", 2}}},
        };
        for (const auto& row : kFeatures)
            for (const auto& [option, id] : row.ids) {
                // This appends, so a second manager built over the same model would list the
                // options twice.
                model->optionLists[{row.feature, 0}].push_back(option);
                model->optionAttributes[{row.feature, option, "*Value:"}] = {std::to_string(id)};
                // Widens the name char by char, which is right for ASCII only: "A4" becomes
                // "Option A4".
                optionNames[{row.feature, option}] = u"Option " + std::u16string(option, option + std::strlen(option));
            }
        model->options["NumberInSequence"] = "12";
    }

    std::vector<BYTE> summary;

    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override
    {
        if (feature != "SpecialPagesSummary" || summary.empty() || size == nullptr) return E_FAIL;
        // Copies at most the caller's size but then reports the full length: with room for 4 bytes
        // and a summary of 10, 4 are copied and *size becomes 10, still with S_OK.
        std::memcpy(buffer, summary.data(), std::min<std::size_t>(*size, summary.size()));
        *size = static_cast<DWORD>(summary.size());
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) override
    {
        if (feature != "SpecialPagesSummary") return E_FAIL;
        summary.assign(bytes, bytes + length);
        return S_OK;
    }
    bool LoadDescriptionString(DWORD id, std::u16string& text) override
    {
        // Only the last decimal digit counts: id 1234 gives "Text 4", as does id 14.
        text = u"Text " + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
        return true;
    }
};

}  // namespace testsupport
