// Feeds any bytes as a stored "SpecialPagesSummary" to the special-pages
// model: it must parse them (within the setting's size, without a hang),
// describe every element in the list's three texts and serialise the list;
// the serialised list must read back to the same bytes. A memory fault, a
// hang or a mismatch is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "specialpages/spdisplayinfo.h"
#include "support/map_settings_model.h"

namespace {

// The sample's special papers with their ids, one paper size above a byte.
class SpecialPagesFuzzData : public testsupport::NamedMapDataMgr {
public:
    explicit SpecialPagesFuzzData(testsupport::MapDeviceModelMgr* model) : NamedMapDataMgr(model)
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
                model->optionLists[{row.feature, 0}].push_back(option);
                model->optionAttributes[{row.feature, option, "*Value:"}] = {std::to_string(id)};
                optionNames[{row.feature, option}] = std::u16string(u"name of ") + char16_t(option[0]);
            }
        model->options["NumberInSequence"] = "12";
    }
    bool LoadDescriptionString(DWORD, std::u16string& text) override
    {
        text = u"text";
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testsupport::MapDeviceModelMgr model;
    static SpecialPagesFuzzData dataMgr(&model);
    Kvpf::CSP_ListViewDisplayInfo list;
    auto stored = std::make_unique<BYTE[]>(size == 0 ? 1 : size);
    if (size != 0) std::memcpy(stored.get(), data, size);
    list.Parse(&dataMgr, std::move(stored), static_cast<DWORD>(size));
    for (const auto& element : list.Elements()) {
        (void)element->GetPageText(&dataMgr);
        (void)element->GetKindText(&dataMgr);
        (void)element->GetSettingsText(&dataMgr);
    }
    DWORD length = 0;
    const BYTE* bytes = list.Serialize(&length);
    // A list read from at most the setting's size always fits it again.
    if (bytes == nullptr || length != Kvpf::kSummarySize) std::abort();
    const std::vector<BYTE> first(bytes, bytes + length);

    Kvpf::CSP_ListViewDisplayInfo again;
    auto copy = std::make_unique<BYTE[]>(length);
    std::memcpy(copy.get(), first.data(), length);
    again.Parse(&dataMgr, std::move(copy), length);
    DWORD secondLength = 0;
    const BYTE* second = again.Serialize(&secondLength);
    if (second == nullptr || secondLength != length || std::memcmp(second, first.data(), length) != 0) std::abort();
    return 0;
}
