// The tray menu ("MI_PaperInDevice"): one item per tray of the device with
// the paper the device reports in it ("PaperSize_TrayN", "PaperColor_TrayN",
// "PaperType_TrayN"); choosing a tray sets the job's paper size, type and
// colour to that paper. It lists nothing unless the device's tray
// information is switched on and the process may use it.
//
// Error style: Booleans; a tray whose paper cannot be read is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/menu.h"
#include "idatamgr.h"

namespace Kvpf {

// The paper one tray holds, as its settings give it.
struct TrayPaperRecord {
    std::string size;   // "SpecifySize" for a custom size
    std::string color;
    std::string type;
    std::u16string text;
    std::int32_t width = 0;   // micrometres, custom size only
    std::int32_t length = 0;  // micrometres, custom size only
};

class CMenuItems_PaperInDevice : public CMenuItems {
public:
    using CMenuItems::CMenuItems;

    void Build() override;
    bool OnSelect(UINT id) override;
    void CreateOwnItems() override;

    virtual void SetFeatureNames();
    virtual void CollectTrays();
    // The options of the feature whose constraint kind is `kind` (9 hidden,
    // 8 disabled).
    virtual void CollectConstrainedOptions(const std::string& feature, std::vector<std::string>& options,
                                           std::int32_t kind);
    virtual bool IsInLists(const TrayPaperRecord& record, const std::vector<std::string>& sizes,
                           const std::vector<std::string>& types, const std::vector<std::string>& colors);
    static bool ListContains(const std::string& text, const std::vector<std::string>& list);
    virtual bool IsCurrentSelection(const TrayPaperRecord& record);
    virtual bool ApplyTrayPaper(const TrayPaperRecord& record);
    virtual bool SetOptionQuietly(const std::string& feature, const std::string& option);
    virtual bool GetTrayPaperInfo(int tray, TrayPaperRecord& record);
    static void MakeTrayKey(std::string& key, const char* prefix, int tray);
    virtual bool GetSizeText(const TrayPaperRecord& record, std::u16string& text);
    virtual bool GetTypeText(const std::string& option, std::u16string& text);
    virtual bool GetColorText(const std::string& option, std::u16string& text);
    static bool IsDefined(const TrayPaperRecord& record);

    const std::vector<TrayPaperRecord>& Trays() const { return trays_; }

protected:
    std::string sizeFeature_;
    std::string colorFeature_;
    std::string typeFeature_;
    std::vector<TrayPaperRecord> trays_;
};

// Removes from the text its last part enclosed in the two bracket
// characters the resource text begins with (and one blank before it).
void StripBracketedPart(std::u16string& text, const std::u16string& brackets);

// A custom size written as "*Size:" width "," length (micrometres).
bool ParseTraySizeText(const std::string& text, std::int32_t& width, std::int32_t& length);

// The display name of the option with the last bracketed part (the brackets
// the resource string `bracketsId` begins with; 0: none) removed; false
// for none or "unknown".
bool PaperOptionText(IDataMgr& data, const std::string& feature, const std::string& option, DWORD bracketsId,
                     std::u16string& text);
// A custom size (micrometres) in the description's default unit:
// "210x297mm", or "8.2x11.6" and the inch sign.
std::u16string CustomSizeText(IDataMgr& data, std::int32_t width, std::int32_t length);
// The "PaperSize" option a tray's paper-size setting ("PaperSize_TrayN")
// holds: a custom size that is a paper of the printer (PaperSizeOfDimensions)
// is that paper, so that the tray's paper is named, chosen and checked as
// the sheet's paper of that size; any other value is itself.
std::string TrayPaperSizeOption(IDataMgr& data, const std::string& value);
// The text of a tray's paper-size setting: the size's display name without
// its bracketed part (TrayPaperSizeOption), else the custom size.
bool TraySizeText(IDataMgr& data, const std::string& value, std::u16string& text);

}  // namespace Kvpf
