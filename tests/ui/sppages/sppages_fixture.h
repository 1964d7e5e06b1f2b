// The world of the special-pages model in tests: the controls' settings
// model in maps, plus the stored "SpecialPagesSummary" bytes, the special
// papers' option ids ("*Value:") and display names, the resource strings of
// the list texts and the constraint engine's per-option codes.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sppages/spdisplayinfo.h"
#include "support/sp_records.h"
#include "ui/fixtures/controls_fixture.h"

namespace sptest {

// Keeps the settings the special-pages model reads and writes in memory. The data manager serves
// the stored summary bytes, wide options and constraint answers, and leaves other requests to its
// base. The fixture's SetUp fills model_ and data_ with option ids, names and strings, and the
// functions at the end build record bytes that a test can place in summary as if stored earlier.
class SpecialPagesDataMgr : public controlstest::ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;

    // Empty means nothing is stored, and reading then fails.
    std::vector<BYTE> summary;
    // Counts each accepted write, even of equal bytes, so a test can tell a repeated write from
    // none.
    int summaryWrites = 0;

    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override
    {
        if (feature != Kvpf::kSpecialPagesSummary || summary.empty()) return E_FAIL;
        // Copies no more than the caller's buffer holds, but reports the full length. With 100
        // bytes stored and room for 40, it copies 40 and sets the size to 100.
        const DWORD length = std::min<DWORD>(*size, static_cast<DWORD>(summary.size()));
        std::memcpy(buffer, summary.data(), length);
        *size = static_cast<DWORD>(summary.size());
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) override
    {
        if (feature != Kvpf::kSpecialPagesSummary) return E_FAIL;
        // Replaces the whole stored value, so a shorter one leaves no old bytes behind.
        summary.assign(bytes, bytes + length);
        ++summaryWrites;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override
    {
        // An entry in wideOptions wins over the base's answer for the same feature.
        auto found = wideOptions.find(feature);
        if (found != wideOptions.end()) {
            option = found->second;
            return S_OK;
        }
        return ControlsDataMgr::GetOptionW(feature, option);
    }
    bool CollectConstrainedOptions(void*, DWORD, const std::string& feature, Kvpf::CCstOptionsInfo& options) override
    {
        // The first two arguments are ignored; the answer depends on the feature alone.
        return constraints.CollectConstrainedOptions(feature, options);
    }
    std::map<std::string, std::u16string> wideOptions;
};

class SpecialPagesTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The first set and its "2nd" twins share their ids.
        AddIds("CoverOptions", {{"None", 0}, {"FrontOnly", 1}, {"BackOnly", 2}, {"Both", 3}, {"BothDifferent", 4}});
        // Ids are not list positions: SRA3 is fourth in the list but has id 300, which also does
        // not fit in one byte.
        for (const char* feature : {"SPPaperSize", "SPPaperSize2nd"})
            AddIds(feature, {{"A3", 0}, {"A4", 1}, {"SpecifySize", 8}, {"SRA3", 300}});
        for (const char* feature : {"SPPaperColor", "SPPaperColor2nd"}) AddIds(feature, {{"White", 0}, {"Yellow", 1}});
        for (const char* feature : {"SPPaperType", "SPPaperType2nd"})
            AddIds(feature, {{"Plain", 0}, {"Recycled", 1}, {"Tab1", 9}, {"CustomType1", 11}});
        AddIds("CoverPrintingOptions", {{"Blank", 0}, {"PrintOutside", 1}});
        AddIds("BackCoverPrintingOptions", {{"Blank", 0}, {"PrintOutside", 1}});
        AddIds("InsertOptions", {{"After", 0}, {"Before", 1}});
        AddIds("ExceptionDuplex", {{"None", 0}, {"DuplexLongEdge", 1}});
        for (const char* feature : {"SPTray8Inserter", "SPTray8Inserter2nd"}) AddIds(feature, {{"Off", 0}, {"On", 1}});
        AddIds("Units", {{"Millimeter", 0}, {"Inches", 1}, {"Point", 2}});
        // Names are registered under the first set's features only, not under the "2nd" ones.
        for (const auto& [feature, option, text] :
             std::vector<std::tuple<std::string, std::string, std::u16string>>{
                 {"SPPaperSize", "A4", u"A4"}, {"SPPaperSize", "SRA3", u"SRA3"}, {"SPPaperColor", "White", u"White"},
                 {"SPPaperColor", "Yellow", u"Yellow"}, {"SPPaperType", "Plain", u"Plain"},
                 {"SPPaperType", "Recycled", u"Recycled"}, {"SPPaperType", "Tab1", u"Tab Stock"},
                 {"SPPaperType", "CustomType1", u"Heavy"}, {"CoverPrintingOptions", "PrintOutside", u"Outside"},
                 {"CoverPrintingOptions", "Blank", u"Blank"}, {"InsertOptions", "Before", u"Before page 1"},
                 {"ExceptionDuplex", "DuplexLongEdge", u"Long Edge"}})
            data_.optionNames[{feature, option}] = text;
        data_.featureNames["SPTray8Inserter"] = u"Inserter";
        data_.featureNames["Parentheses_Left"] = u"(";
        data_.featureNames["Parentheses_Right"] = u")";
        // The trailing spaces in "Sheets: " and "Custom " belong to the texts and show up in any
        // line built from them.
        for (const auto& [id, text] : std::vector<std::pair<DWORD, std::u16string>>{
                 {54432, u"Page"}, {54435, u"Front"}, {54436, u"Back"}, {54437, u"Cover"}, {54438, u"Sheets: "},
                 {54439, u"Insert"}, {54440, u"Exception"}, {54445, u"Custom "}})
            data_.strings[id] = text;
        // Reaches the code through the GetOptionW override above, not through model_.options.
        data_.wideOptions["DecimalComma"] = u".";
        model_.options["NumberInSequence"] = "1";
    }

    // The list keeps the order of the pairs, and each id is stored as text. A second call for the
    // same feature would append to its list, not replace it.
    void AddIds(const std::string& feature, const std::vector<std::pair<std::string, int>>& ids)
    {
        std::vector<std::string>& list = model_.optionLists[{feature, 0}];
        for (const auto& [option, id] : ids) {
            list.push_back(option);
            model_.optionAttributes[{feature, option, "*Value:"}] = {std::to_string(id)};
        }
    }

    // Holds a pointer to the base class's model_, which is constructed earlier, so settings
    // changed there later are seen here too.
    SpecialPagesDataMgr data_{&model_};
};

// Stored records, byte by byte.
inline std::vector<BYTE> InsertRecord(unsigned page, BYTE paperType = 0, unsigned quantity = 1)
{
    return sprecords::Insert(page, paperType, quantity);
}

inline std::vector<BYTE> CoverRecord(BYTE kind, BYTE coverOption) { return sprecords::Cover(kind, coverOption); }

inline std::vector<BYTE> ExceptionRecord(unsigned first, unsigned last)
{
    // The second byte is the length of the whole record: 2 + 2 + 4 bytes and four 16-bit values
    // make 16. It must change with any field added. Pages are stored low byte first, so page 300
    // is 44, 1.
    std::vector<BYTE> r = {4, 16};
    win::AppendLe16(r, 1);
    r.insert(r.end(), {0, 0, 0, 0});
    win::AppendLe16(r, first);
    win::AppendLe16(r, last);
    win::AppendLe16(r, 0);
    win::AppendLe16(r, 0);
    return r;
}

// A stored value of the records: count, records, end byte, padded to the
// setting's size.
inline std::vector<BYTE> SummaryOf(const std::vector<std::vector<BYTE>>& records)
{
    // The count is cast to one byte, so it holds for at most 255 records.
    std::vector<BYTE> bytes = {static_cast<BYTE>(records.size()), 0, 0, 0};
    for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    // The zero fill also supplies the end byte. Records longer than the setting's size would be
    // cut off here, so a test must keep them within it.
    bytes.resize(Kvpf::kSummarySize, 0);
    return bytes;
}

}  // namespace sptest
