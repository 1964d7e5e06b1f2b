// The print-margins dialog's table of margin entries. Entries 1 to 6 each
// bind one paper size ("MarginsEntryN_PaperSize", a "PaperSize" keyword or
// "NotDefined") to four margins ("MarginsEntryN_Left" ... "_Bottom"); entry
// 7, the other-size entry, holds the margins of every paper no entry names
// ("Margins_Left" ... "Margins_Bottom"). Margins are tenths of a millimetre.
// "MarginsEntryList" names the selected entry by its paper-size setting, or
// "MarginsEntry_OtherSize".
//
// A paper size belongs to at most one entry: the paper-size combo of the
// selected entry hides the papers the other entries hold, and choosing
// another paper resets the entry's margins to the description's defaults.
//
// Error style: Booleans; a setting that cannot be read keeps the value the
// reader left and shows no message.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/combobox.h"
#include "controls/listbox.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"
#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// Number of named entries; entry 7 is the other-size entry.
inline constexpr int kMarginsNamedEntries = 6;
inline constexpr int kMarginsOtherEntry = 7;
inline constexpr const char* kMarginsNotDefined = "NotDefined";
inline constexpr const char* kMarginsOtherSize = "MarginsEntry_OtherSize";

// "Margins" for numbers above 6, else "MarginsEntry" and the number.
std::string MarginsEntryPrefix(int entry);
// The "*DefaultOption:" values of prefix + "_Left", "_Right", "_Top" and
// "_Bottom", in this order, with the setting each belongs to. An edge whose
// feature has no default is left out, so its margin is never written from
// another edge's value.
std::vector<std::pair<std::string, std::string>> MarginsDefaultValues(IDataMgr& dataMgr, const std::string& prefix);

class CMargins {
public:
    struct Entry {
        std::string paper;
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
    };

    explicit CMargins(IDataMgr* dataMgr);
    virtual ~CMargins() = default;
    CMargins(const CMargins&) = delete;
    CMargins& operator=(const CMargins&) = delete;

    // {left, top, right, bottom} of entry 1 to 7.
    RECT GetMargins(int entry) const;
    std::string GetPaperSize(int entry) const;
    // Writes the description's default margins into the live settings of
    // the entry (numbers above 6: the other-size entry); the snapshot stays.
    void ResetEntry(int entry);

private:
    const Entry& At(int entry) const;

    IDataMgr* dataMgr_;
    std::map<std::int32_t, Entry> entries_;
};

// Keeps each paper size in one entry and resets the margins of an entry
// whose paper changes.
class CCstHandler_PrintMarginsPaperSize : public CCstHandler_Override {
public:
    CCstHandler_PrintMarginsPaperSize(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    // Papers of the other entries are hidden ("NotDefined" never is).
    bool CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options) override;
    // A new paper is a silent change.
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    // A new paper brings the entry's four default margins.
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;

private:
    bool IsNewOption(const std::string& feature, const std::string& option);

    IDataMgr* dataMgr_;
};

class CComboBox_MarginsPaperSize : public CComboBox, public COwnedCstHandler {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    // An entry that had a paper gets its default margins before the choice
    // is applied.
    void OnSelChange(CMsgInfo& msg) override;
};

class CListBox_MarginsEntry : public CListBox {
public:
    using CListBox::CListBox;
    int Refresh() override;
    void DrawItemText(const DRAWITEMSTRUCT& item, DWORD option) override;
    // The text of the entry whose option index is given: text 35407 for the
    // other-size entry, else the name of the entry's paper.
    std::u16string EntryText(DWORD option);
};

}  // namespace Kvpf
