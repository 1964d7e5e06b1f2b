/*
 * Turns a layout name into a newly made control of the matching class. CreateSpecialPagesControl
 * compares the separator box by its full name, and strips the prefix and the tab or dialog part
 * from the others. What is left is looked up in two tables that pair a suffix with a factory
 * function, one for the list and buttons and one for the pictures. The factories share one
 * signature, so a new control needs only a row, plus a factory if its constructor differs.
 */
#include "specialpages/spcreator.h"

#include <string_view>

#include "specialpages/separators.h"
#include "specialpages/spbuttons.h"
#include "specialpages/spsummarylist.h"

namespace Kvpf {

namespace {

// Holds the two names by reference, so it must not outlive the call that fills it.
struct SPControlArgs {
    CSystemUIInfo* owner;
    IDataMgr* dataMgr;
    HWND window;
    const std::string& name;
    const std::string& pageName;
};

template <typename Button>
CCtrlBase* MakeSPButton(const SPControlArgs& a)
{
    return new Button(a.owner, a.dataMgr, a.window, a.name, a.pageName);
}

// The direction is a template argument because the table stores plain function pointers, which
// cannot carry an extra value.
template <int Direction>
CCtrlBase* MakeSPMove(const SPControlArgs& a)
{
    return new CButton_SP_Move(a.owner, a.dataMgr, a.window, a.name, a.pageName, Direction);
}

template <typename Picture>
CCtrlBase* MakeSPPicture(const SPControlArgs& a)
{
    return new Picture(a.owner, a.dataMgr, a.window, a.name, kTextKindTitle);
}

CCtrlBase* MakeSPSummaryList(const SPControlArgs& a)
{
    return new CListView_SP_Summary(a.owner, a.dataMgr, a.window, a.name);
}

CCtrlBase* MakeSeparatorLocations(const SPControlArgs& a)
{
    return new CEditBox_SeparatorLocations(a.owner, a.dataMgr, a.window, a.name);
}

// The item names after their tab or dialog part ("LST_T010_" / "LST_D045_").
struct SPControlRow {
    std::string_view suffix;
    CCtrlBase* (*make)(const SPControlArgs&);
};

constexpr SPControlRow kSPControlRows[] = {
    {"SpecialPagesSummary", MakeSPSummaryList},
    {"SpecialPagesEdit", MakeSPButton<CButton_SP_Edit>},
    {"SpecialPagesDelete", MakeSPButton<CButton_SP_Delete>},
    {"SpecialPagesDeleteAll", MakeSPButton<CButton_SP_DeleteAll>},
    {"IncreasePageOrder", MakeSPMove<0>},
    {"DecreasePageOrder", MakeSPMove<1>},
    {"SpecialPagesUndo", MakeSPButton<CButton_SP_Undo>},
    {"AddCovers", MakeSPButton<CButton_SP_AddCovers>},
    {"AddInserts", MakeSPButton<CButton_SP_AddInserts>},
    {"AddExceptions", MakeSPButton<CButton_SP_AddExceptions>},
    {"SpecialPagesHelp", MakeSPButton<CButton_SP_Help>},
};

// These suffixes also occur among the buttons, so the pictures need a table of their own.
constexpr SPControlRow kSPPictureRows[] = {
    {"AddCovers", MakeSPPicture<CActionBitmap_Covers>},
    {"AddInserts", MakeSPPicture<CActionBitmap_Inserts>},
    {"AddExceptions", MakeSPPicture<CActionBitmap_Exceptions>},
};

// The part of the name after "<prefix>T010_" or "<prefix>D045_"; empty when
// the name has neither.
std::string_view SPSuffix(std::string_view name, std::string_view prefix)
{
    // With the prefix "BTN_", "BTN_T010_AddCovers" gives "AddCovers". The result is a view into
    // the caller's name, not a copy.
    if (name.substr(0, prefix.size()) != prefix) return {};
    name.remove_prefix(prefix.size());
    for (std::string_view part : {"T010_", "D045_"})
        if (name.substr(0, part.size()) == part) return name.substr(part.size());
    return {};
}

}  // namespace

CCtrlBase* CreateSpecialPagesControl(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, HWND window,
                                     const std::string& pageName)
{
    const SPControlArgs args{owner, dataMgr, window, name, pageName};
    if (name == "EDT_D008_SeparatorLocations") return MakeSeparatorLocations(args);
    // At most one of the three is filled, as a name has one prefix. The empty ones match nothing,
    // because no row has an empty suffix.
    const std::string_view list = SPSuffix(name, "LST_");
    const std::string_view button = SPSuffix(name, "BTN_");
    const std::string_view picture = SPSuffix(name, "BMP_");
    // The summary row answers only to "LST_" and the other rows only to "BTN_", so
    // "BTN_T010_SpecialPagesSummary" finds no control.
    for (const SPControlRow& row : kSPControlRows)
        if ((row.suffix == list && row.make == MakeSPSummaryList) ||
            (row.suffix == button && row.make != MakeSPSummaryList))
            return row.make(args);
    for (const SPControlRow& row : kSPPictureRows)
        if (row.suffix == picture) return row.make(args);
    return nullptr;
}

}  // namespace Kvpf
