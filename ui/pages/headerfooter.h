// The header/footer dialog's font choice: the display info of the font
// combo lists the printer's device fonts, last to first, then the TrueType
// fonts, last to first, all by name with an empty keyword; the "no
// substitute" entry that heads the device fonts is left out. The feature
// holds the chosen name itself; an empty value is filled with the standard
// face (description string 20540) when the list loads.
#pragma once

#include <string>

#include "controls/dspinfo.h"
#include "win/types.h"

namespace Kvpf {

class CDspInfo_HFFont : public CDspInfo_Select {
public:
    using CDspInfo_Select::CDspInfo_Select;
    ~CDspInfo_HFFont() override = default;

    // A new binding reloads the font list; true only then.
    bool Initialize(const std::string& feature) override;
    // The option whose name is the feature's value exactly, else option 0.
    bool UpdateValue() override;
    // Writes the chosen name to the feature (no constraint check).
    bool SelectOption(CCstMessageCreator* messages, DWORD position) override;
    virtual void LoadFontOptions();

    // The feature's value; an empty one becomes string 20540, written back.
    std::u16string GetCurrentFontName();
};

// The description string of a header/footer position keyword ("LeftTop"
// 20521 ... "RightBottom" 20526); 0 for any other keyword.
DWORD HeaderFooterPositionStringId(const std::string& keyword);

}  // namespace Kvpf
