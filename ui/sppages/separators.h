// The separator pages of the separators-and-covers dialog: the page numbers
// before which separator sheets go, typed as a comma-separated list ("3,10,25")
// and kept, sorted, in the twenty integer settings "SeparatorLocation01" ..
// "SeparatorLocation20" (0: no page) that the rendering plug-in reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/editbox.h"
#include "controls/dspinfo.h"

namespace Kvpf {

inline constexpr std::size_t kSeparatorLocationCount = 20;
extern const std::array<const char*, kSeparatorLocationCount> SeparatorLocationNames;

// Result codes of ParseSeparatorLocations.
enum SeparatorParseResult : int {
    kSeparatorsValid = 0,         // also an empty text
    kSeparatorsOnlyCommas = 1,    // message 68
    kSeparatorsBadCharacter = 2,  // anything but 0-9 and ",": message 68
    kSeparatorsOutOfRange = 3,    // a number below 2 or above 9999: message 68
    kSeparatorsTooMany = 4,       // more than 20 numbers: message 70
};

// Appends the numbers in the order typed. Digit strings of any length are
// read without overflow (beyond the integer range they count as too large).
int ParseSeparatorLocations(const std::u16string& text, std::vector<std::int32_t>& numbers);
// The non-zero values of the named integer settings joined with ",".
std::u16string JoinPageNumbers(const std::vector<std::string>& names, IDataMgr* dataMgr);

class CEditBox_SeparatorLocations;

class CDspInfo_SeparatorLocations : public CDspInfo_Text {
public:
    CDspInfo_SeparatorLocations(IDataMgr* dataMgr, CEditBox_SeparatorLocations* owner);
    // The stored list, unless a text is being edited.
    bool UpdateValue() override;
    // Writes the sorted numbers of a valid text, 0 for the rest; false (and
    // nothing written) for an invalid text.
    bool ApplyValue() override;

private:
    std::vector<std::string> names_;
    // The edit box the display belongs to; kept with it, read by nothing yet.
    [[maybe_unused]] CEditBox_SeparatorLocations* owner_;
};

class CEditBox_SeparatorLocations : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;

    bool Initialize(CToolTip* toolTip) override;
    bool Validate() override;
    bool OnKillFocus(CMsgInfo& msg) override;
    // Message 68 for codes 1-3, 70 for 4, nothing otherwise.
    void ShowError(int code);

private:
    // Parses the text; an invalid one puts the stored list back, shows the
    // message and keeps the focus.
    bool CheckAndApply(const std::u16string& text);
};

}  // namespace Kvpf
