// The folding, offset-stacking, margin-edge and page-layout item adapters.
#include "ddm/ddmlayout.h"

#include <cstring>
#include <string>

#include "ddm/ddmadapters.h"
#include "idevicemodelmgr.h"

namespace Kvpf {

namespace {

// Translates numbered items into printer features and back for folding, offset stacking, the
// margin edge, page composition and page arrangement. A get reads one or two features, or another
// item, and folds them into a small integer. A set checks the value and then writes the feature or
// item it stands for. The two-item adapters consult the partner item first, because a single
// feature holds both answers. The margin edge has no storage of its own and lives in item 267, so
// its read switch and its code table must stay inverse to each other.
constexpr WORD kFoldBookletItem = 465;
constexpr std::int32_t kMultipleBiFold = 5;

constexpr WORD kMarginEdgeItem = 325;
constexpr WORD kBindingItem = 267;
// The orientation (1 portrait, 2 landscape), the public devmode's field of
// that number; the pages a sheet holds turn the page for class B.
constexpr WORD kOrientationItem = 7;
constexpr WORD kSheetItem = 295;
// Codes of item 267 per item-325 edge (1 to 4), for item 7 = 1 with sheet
// class A and B, then item 7 = 2 with class A and B: a page turned by the
// sheet's class takes the edge codes of the other orientation.
constexpr std::int32_t kBindingCodes[4][4] = {{6, 5, 5, 6}, {8, 4, 4, 8}, {1, 3, 3, 1}, {2, 7, 7, 2}};

// 'A' for the sheet values 1, 4, 9, 16; 'B' for 2, 8, 32; 0 otherwise.
char SheetClass(std::int32_t sheet)
{
    // The two classes pick the column of the binding code table. The 0 for other values is what
    // lets the margin edge set refuse a sheet it has no code for.
    switch (sheet) {
    case 1: case 4: case 9: case 16: return 'A';
    case 2: case 8: case 32: return 'B';
    default: return 0;
    }
}

constexpr WORD kPageComposeItem = 321;
constexpr WORD kNupItem = 264;
constexpr std::int32_t kLastNupType = 6;

}  // namespace

// --- CDdmAdpt_FoldingType.

HRESULT CDdmAdpt_FoldingType::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    // The row of a single-sheet fold kind moved down by the side (0 inside,
    // 1 outside), kept within the rows of that kind.
    auto writeSide = [&](std::int32_t kind, std::int32_t side) -> HRESULT {
        // The side is added to a row index below, so anything but 0 or 1 is turned away before it
        // can reach a row of another fold.
        if (side != 0 && side != 1) return RefuseValue(items_->id2, side, items_->feature);
        for (std::size_t i = 0; i < rowCount_; ++i)
            if (rows_[i].value1 == kind) {
                // The first row of a kind is its inside fold and the row after it the outside one.
                // If kind 3 starts at row 4, side 0 writes row 4 and side 1 row 5. This holds as
                // long as the rows of one kind stay adjacent and in that order in the table.
                const std::size_t target = i + static_cast<std::size_t>(side);
                // A kind with a single row has no outside fold: the next row then belongs to
                // another kind or lies past the end, and writing it would select a different fold.
                if (target >= rowCount_ || rows_[target].value1 != kind)
                    return Refuse(SettingName(items_->feature) + " has no other side of that fold");
                return WriteFeature(devmode, size, items_->feature, rows_[target].option);
            }
        return RefuseValue(items_->id1, kind, items_->feature);
    };
    // The kind and the side share one feature, so a new kind has to carry over the side now in
    // force, or setting the kind would lose it. The side starts at 0 (inside) and is refused only
    // when its read gives E_FAIL.
    if (id == items_->id1) {
        std::int32_t side = 0;
        if (GetItem(devmode, size, items_->id2, side) == E_FAIL) return RefuseUnreadFeature(items_->feature);
        if (value == 0) return WriteFeature(devmode, size, items_->feature, "Off");
        if (value >= 2 && value <= 4) return writeSide(value, side);
        // Two options answer to this kind, and the booklet item decides between them: 2 picks the
        // one with stapling, any other value the plain one.
        if (value == kMultipleBiFold) {
            std::int32_t booklet = 0;
            if (GetItem(devmode, size, kFoldBookletItem, booklet) == E_FAIL) return RefuseUnreadItem(kFoldBookletItem);
            return WriteFeature(devmode, size, items_->feature,
                                booklet == 2 ? "BiFoldAndStapleMultiple" : "BiFoldMutiple");
        }
        return SetByTable(devmode, size, id, value);
    }
    // A side means something only together with a fold of kind 2 to 4. Under any other kind a side
    // of 0 or 1 succeeds and writes nothing, while a value outside 0 and 1 is refused whatever the
    // kind.
    if (id == items_->id2) {
        std::int32_t kind = 0;
        if (GetItem(devmode, size, items_->id1, kind) == E_FAIL) return RefuseUnreadFeature(items_->feature);
        if (value != 0 && value != 1) return RefuseValue(id, value, items_->feature);
        return kind >= 2 && kind <= 4 ? writeSide(kind, value) : S_OK;
    }
    return S_OK;
}

// --- CDdmAdpt_OffsetCatch.

HRESULT CDdmAdpt_OffsetCatch::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    // Stays null for a value or an item with no option of its own; the set then reports success
    // and leaves the feature as it is.
    const char* option = nullptr;
    if (id == items_->id1) {
        option = value == 0 ? "None" : value == 1 ? "OffsetPerJob" : value == 2 ? "OffsetPerSet" : nullptr;
    } else if (id == items_->id2) {
        // Both items write the same feature, so the second one counts only while the first reads
        // 0. With the first at 1 (OffsetPerJob), a set of the second changes nothing. The start
        // value of -1 keeps an unread item from passing for 0.
        std::int32_t perSet = -1;
        if (SUCCEEDED(GetItem(devmode, size, items_->id1, perSet)) && perSet == 0)
            option = value == 0 ? "None" : value == 1 ? "OffsetPerPage" : value == 2 ? "OffsetPerCollate" : nullptr;
    }
    return option != nullptr ? WriteFeature(devmode, size, items_->feature, option) : S_OK;
}

// --- CDdmAdpt_MarginEdge.

void CDdmAdpt_MarginEdge::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kMarginEdgeItem); }

// Undoes the code table without looking at orientation or sheet: each edge's row uses two codes,
// and no code occurs in two rows, so the code alone names the edge. Codes 4 and 8, for instance,
// both give edge 2. A code outside 0 to 8 fails.
HRESULT CDdmAdpt_MarginEdge::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::int32_t code = 0;
    if (value == nullptr || FAILED(GetItem(devmode, size, kBindingItem, code))) return E_FAIL;
    switch (code) {
    case 0: *value = 0; break;
    case 1: case 3: *value = 3; break;
    case 2: case 7: *value = 4; break;
    case 4: case 8: *value = 2; break;
    case 5: case 6: *value = 1; break;
    default: return E_FAIL;
    }
    return S_OK;
}

// Finds the binding code from edge, orientation and sheet class. Edge 2 with orientation 2 and
// sheet 2 (class B) takes column (2 - 1) * 2 + 1 = 3 of row 1, which is code 8, and the get turns
// 8 back into edge 2.
HRESULT CDdmAdpt_MarginEdge::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    std::int32_t sheet = 1;
    std::int32_t orientation = 1;
    std::int32_t binding = 0;
    // An item that cannot be read counts as one page per sheet, and the orientation likewise as 1,
    // so a missing item does not block the set. The value is assigned again in case the failed
    // read changed it.
    if (FAILED(GetItem(devmode, size, kSheetItem, sheet))) sheet = 1;
    if (FAILED(GetItem(devmode, size, kOrientationItem, orientation))) orientation = 1;
    if (FAILED(GetItem(devmode, size, kBindingItem, binding))) binding = 0;
    // The low 16 bits alone are compared, here and for the orientation.
    sheet &= 0xFFFF;
    orientation &= 0xFFFF;
    // No edge has the same code under every orientation and sheet, so it is written before those
    // two are checked and works even when they hold unknown values.
    if (value == 0) return SetItem(devmode, size, kBindingItem, 0);
    // Keeps value - 1 inside the four rows of the table.
    if (value < 1 || value > 4) return RefuseValue(kMarginEdgeItem, value, nullptr, "the margin edge");
    const char sheetClass = SheetClass(sheet);
    // The edge's code follows items 7 and 295, which must be values the code
    // table has.
    if (orientation != 1 && orientation != 2)
        return Refuse("an edge's code follows " + ItemText(kOrientationItem) + ", which is " +
                      std::to_string(orientation) + ": the code is known for 1 and 2");
    if (sheetClass == 0)
        return Refuse("an edge's code follows " + ItemText(kSheetItem) + ", which is " + std::to_string(sheet) +
                      ": the code is known for 1, 2, 4, 8, 9, 16 and 32");
    const int column = (orientation - 1) * 2 + (sheetClass == 'A' ? 0 : 1);
    return SetItem(devmode, size, kBindingItem, kBindingCodes[value - 1][column]);
}

bool CDdmAdpt_MarginEdge::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    values.insert(values.end(), {0, 1, 2, 3, 4});
    return true;
}

// --- CDdmAdpt_PageComposeType.

void CDdmAdpt_PageComposeType::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kPageComposeItem); }

// Any layout other than Booklet or Poster reads as 0, so an unfamiliar option is reported as a
// normal page and not as an error.
HRESULT CDdmAdpt_PageComposeType::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string layout;
    if (value == nullptr || FAILED(ReadFeature(devmode, size, "PageLayout", layout))) return E_FAIL;
    *value = layout == "Booklet" ? 2 : layout == "Poster" ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_PageComposeType::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    // A poster needs the printer language to be known, so an unreadable PDLKind refuses it before
    // anything has been written.
    if (value == 1) {
        std::string pdl;
        if (FAILED(manager_->GetOptionA("PDLKind", pdl))) return RefuseUnreadFeature("PDLKind");
        if (pdl == "PS") return Refuse("a PostScript printer makes no poster: " + SettingName("PageLayout") + " takes 0 or 2");
        WriteFeature(devmode, size, "BookletLayout", "Off");
        return WriteFeature(devmode, size, "PageLayout", "Poster");
    }
    // BookletLayout and PageLayout are moved together so that they agree on whether a booklet is
    // made. The result handed back is that of the PageLayout write. Any value other than 1 and 2
    // ends up as None here.
    WriteFeature(devmode, size, "BookletLayout", value == 2 ? "On" : "Off");
    return WriteFeature(devmode, size, "PageLayout", value == 2 ? "Booklet" : "None");
}

bool CDdmAdpt_PageComposeType::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    values.insert(values.end(), {0, 2});
    std::string pdl;
    // The poster is offered only when PDLKind reads as PLW; if it cannot be read, the list stays
    // at 0 and 2.
    if (SUCCEEDED(manager_->GetOptionA("PDLKind", pdl)) && pdl == "PLW") values.push_back(1);
    return true;
}

// --- CDdmAdpt_NupType.

void CDdmAdpt_NupType::GetItemIDs(std::vector<WORD>& ids)
{
    std::string pdl;
    // Without a known language the item is not listed at all. OSType is asked for only when the
    // language is PS.
    if (FAILED(manager_->GetOptionA("PDLKind", pdl))) return;
    std::string os;
    if (pdl != "PS" || (SUCCEEDED(manager_->GetOptionA("OSType", os)) && os == "WindowsVista")) ids.push_back(kNupItem);
}

HRESULT CDdmAdpt_NupType::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string pages;
    std::string order;
    if (value == nullptr || FAILED(ReadFeature(devmode, size, "MultipleUp", pages)) ||
        FAILED(ReadFeature(devmode, size, "ImageOrder", order)))
        return E_FAIL;
    // The pages per sheet choose the group, 1 and 2 for 2Up and 3 to 6 for larger counts, and the
    // order picks within it. Converse_Horz is thus 2 with 2Up but 5 with more pages.
    if (pages == "None")
        *value = 0;
    else if (pages == "2Up")
        *value = order == "Converse_Horz" ? 2 : 1;
    else
        *value = order == "Regular_Horz" ? 3 : order == "Regular_Vert" ? 4 : order == "Converse_Horz" ? 5 : 6;
    return S_OK;
}

// Writes the order and, for 1 to 6, leaves the pages per sheet alone. What reads back therefore
// depends on MultipleUp: 2 writes Converse_Horz, which reads as 2 under 2Up and as 5 under a
// larger count.
HRESULT CDdmAdpt_NupType::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    if (value < 0 || value > kLastNupType) return RefuseValue(kNupItem, value, "ImageOrder");
    // Values that share an order share an option: 2 and 5 are the same direction for two pages and
    // for more, and 0, 1 and 3 fall to Regular_Horz.
    const char* order = value == 2 || value == 5 ? "Converse_Horz"
                        : value == 4             ? "Regular_Vert"
                        : value == 6             ? "Converse_Vert"
                                                 : "Regular_Horz";
    if (FAILED(WriteFeature(devmode, size, "ImageOrder", order))) return E_FAIL;
    // 0 reads back as no arrangement only when the pages per sheet say so.
    if (value == 0) return WriteFeature(devmode, size, "MultipleUp", "None");
    return S_OK;
}

bool CDdmAdpt_NupType::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    for (std::int32_t v = 0; v <= kLastNupType; ++v) values.push_back(v);
    return true;
}

}  // namespace Kvpf
