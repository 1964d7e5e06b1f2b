// The paper-tray list: besides each tray's name it shows the paper the
// device reports in that tray (size and feed direction, type, colour), for
// "Auto" the paper the job asks for and for "Bypass" the bypass paper type.
// The valid trays come from the device's tray sequence less the hidden ones
// and are kept in the setting "ValidTray" ("Tray1#Tray2#...").
#pragma once

#include <string>
#include <vector>

#include "controls/combobox.h"

namespace Kvpf {

// The tray names, each followed by "#", cut at a tray boundary to at most
// `capacity` characters (a tray that does not fit whole is left out with
// those after it).
std::string JoinValidTrays(const std::vector<std::string>& trays, std::size_t capacity);

class CComboBox_InputBinAndPaperInfo : public CComboBox {
public:
    using CComboBox::CComboBox;

    bool Initialize(CToolTip* toolTip) override;
    int Refresh() override;
    void DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option) override;
    void DrawItemText(DRAWITEMSTRUCT& item, DWORD option) override;

    virtual void StoreValidTrays();
    virtual void LoadValidTrays();
    // The tray's position among the device's trays (1-based, bypass
    // counted), or -1 for an option without paper information.
    virtual int GetTrayPosition(DWORD option);

    const std::vector<std::string>& ValidTrays() const { return validTrays_; }

protected:
    // The setting's text of tray n ("PaperType_Tray" + n); empty when none.
    std::string TraySetting(const char* prefix, int tray);
    void DrawColumnText(HDC dc, const RECT& item, int left, int right, const std::u16string& text);
    // A paper type's text: "OHP" by the "OHPPaperTypeDisplayName" text,
    // any other option by its display name less its bracketed part.
    bool PaperTypeText(const std::string& feature, const std::string& option, DWORD bracketsId,
                       std::u16string& text);
    // The feature whose type the "Bypass" item shows; empty for none.
    std::string BypassTypeFeature();
    // The tray's feed direction in words; false for none.
    bool FeedDirectionText(int tray, std::u16string& text);
    void StripTypeBrackets(std::u16string& text);

    std::vector<std::string> validTrays_;
};

}  // namespace Kvpf
