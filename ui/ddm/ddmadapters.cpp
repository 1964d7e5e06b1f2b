// The two-item option tables and the small computed adapters.
#include "ddm/ddmadapters.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "idevicemodelmgr.h"
#include "routines/publicfields.h"
#include "win/devmode.h"

namespace Kvpf {

namespace {

// Translates between the numeric values of items and the named options of features. The
// CDdmAdpt_MultiIDs base does this with constant tables: GetInteger finds the row of the option
// held in the devmode and returns the column of the asked item, and SetByTable searches that
// column for a value and writes the row's option. Three derived adapters here first read the
// current value, so that a set that changes nothing does not fall onto another option sharing the
// value. The other two adapters use no table: one answers from a constant and the "PDLKind"
// option, the other reads and writes the paper size fields of a DEVMODE.
constexpr DdmMultiItems kOffsetCatchItems{"OffsetStacking", 331, 474, 0};
constexpr DdmMultiRow kOffsetCatchRows[] = {
    {"None", 0, 0, 0},         {"OffsetPerSet", 2, 0, 0},  {"OffsetPerJob", 1, 0, 0},
    {"OffsetPerPage", 0, 1, 0}, {"OffsetPerCollate", 0, 2, 0},
};
constexpr DdmMultiItems kWatermarkOptionsItems{"WatermarkOptions", 1287, 1338, 0};
constexpr DdmMultiRow kWatermarkOptionsRows[] = {
    {"Foreground", 0, 0, 0}, {"Transparency", 1, 0, 0}, {"Background", 0, 1, 0}};
constexpr DdmMultiItems kEnableJBAItems{"AccountingSystem", 5203, 5186, 0};
constexpr DdmMultiRow kEnableJBARows[] = {{"None", 0, 0, 0}, {"Standard", 1, 0, 0}, {"UseTool", 1, 1, 0}};
constexpr DdmMultiItems kFoldingTypeItems{"FoldingType", 448, 450, 0};
// Row order decides what SetByTable writes. "BiFoldMutiple" and "BiFoldAndStapleMultiple" both
// read as 5 and 0, so a table search for 5 in item 448 ends at the first of them and cannot reach
// the second.
constexpr DdmMultiRow kFoldingTypeRows[] = {
    {"Off", 0, 0, 0},
    {"BiFoldSingleInside", 4, 0, 0},
    {"BiFoldSingleOutside", 4, 1, 0},
    {"BiFoldMutiple", 5, 0, 0},
    {"BiFoldAndStapleMultiple", 5, 0, 0},
    {"CTriFoldSingleInside", 3, 0, 0},
    {"CTriFoldSingleOutside", 3, 1, 0},
    {"ZTriFoldSingleInside", 2, 0, 0},
    {"ZTriFoldSingleOutside", 2, 1, 0},
};
constexpr DdmMultiItems kProfileInputImageItems{"ProfileInputImage", 1304, 1305, 0};
// "Monitor" and "FileName" share the value 1 in item 1304 and differ only in item 1305. A table
// search for 1 in item 1304 gives "Monitor" because its row comes first.
constexpr DdmMultiRow kProfileInputImageRows[] = {{"None", 0, 0, 0}, {"Monitor", 1, 1, 0}, {"FileName", 1, 0, 0}};
constexpr DdmMultiItems kSeparatorOptionsItems{"SeparatorOptions", 1313, 441, 0};
constexpr DdmMultiRow kSeparatorOptionsRows[] = {{"None", 0, 0, 0}, {"Blank", 1, 0, 0}, {"Printed", 1, 1, 0}};
constexpr DdmMultiItems kCenterMarginItems{"CenterMargin", 1291, 1292, 0};
constexpr DdmMultiRow kCenterMarginRows[] = {{"Off", 0, 0, 0}, {"On", 1, 0, 0}, {"Auto", 1, 1, 0}};

constexpr WORD kFewColorMode = 5153;
constexpr WORD kFewColorCount = 5126;
constexpr std::int32_t kFewColorCountValue = 516;
constexpr WORD kPaperWidthItem = 10;
constexpr WORD kPaperLengthItem = 9;

// Every column other than 0 and 1 yields value3, the -1 of Column included, so callers must turn
// away a negative column first.
std::int32_t ColumnValue(const DdmMultiRow& row, int column)
{
    return column == 0 ? row.value1 : column == 1 ? row.value2 : row.value3;
}

}  // namespace

// --- CDdmAdpt_MultiIDs.

CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs(IDeviceModelMgr* manager, const DdmMultiItems* items, const DdmMultiRow* rows,
                                     std::size_t count)
    : CDdmAdapter(manager, 0, 0), items_(items), rows_(rows), rowCount_(count)
{
}

int CDdmAdpt_MultiIDs::Column(WORD id) const
{
    // ID 0 is refused before the comparisons because a two-item table stores 0 as id3; without
    // this test, 0 would match as column 2.
    if (items_ == nullptr || id == 0) return -1;
    if (id == items_->id1) return 0;
    if (id == items_->id2) return 1;
    if (id == items_->id3) return 2;
    return -1;
}

void CDdmAdpt_MultiIDs::GetItemIDs(std::vector<WORD>& ids)
{
    if (items_ == nullptr) return;
    ids.push_back(items_->id1);
    if (items_->id2 != 0) ids.push_back(items_->id2);
    if (items_->id3 != 0) ids.push_back(items_->id3);
}

// On failure *value is left untouched. That covers an ID outside the table, an option that cannot
// be read and an option with no row. Example: "OffsetPerCollate" gives 0 for item 331 and 2 for
// item 474.
HRESULT CDdmAdpt_MultiIDs::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    const int column = Column(id);
    if (rows_ == nullptr || column < 0 || value == nullptr) return E_FAIL;
    const char* option = nullptr;
    if (FAILED(manager_->GetOptionFromDevmode(devmode, size, items_->feature, &option)) || option == nullptr)
        return E_FAIL;
    for (std::size_t i = 0; i < rowCount_; ++i)
        if (std::strcmp(rows_[i].option, option) == 0) {
            *value = ColumnValue(rows_[i], column);
            return S_OK;
        }
    return E_FAIL;
}

// One item's value seldom fixes the whole option. With "OffsetPerJob" set, writing 0 to item 474
// finds "None" as the first row with 0 in that column and so also changes item 331 from 1 to 0.
// Overrides of SetInteger that must keep the other item have to decide before they come here.
HRESULT CDdmAdpt_MultiIDs::SetByTable(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    const int column = Column(id);
    if (rows_ == nullptr || column < 0) return Refuse("the item is none of " + SettingName(items_->feature));
    for (std::size_t i = 0; i < rowCount_; ++i)
        if (ColumnValue(rows_[i], column) == value) return WriteFeature(devmode, size, items_->feature, rows_[i].option);
    return RefuseValue(id, value, items_->feature);
}

HRESULT CDdmAdpt_MultiIDs::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    return SetByTable(devmode, size, id, value);
}

bool CDdmAdpt_MultiIDs::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    const int column = Column(id);
    if (rows_ == nullptr || column < 0) return false;
    bool appended = false;
    for (std::size_t i = 0; i < rowCount_; ++i) {
        const std::int32_t value = ColumnValue(rows_[i], column);
        // Several rows may share a value, so each is listed once: item 331 gives 0, 2, 1 from its
        // five rows. The list is not emptied first, so a value the caller already had is skipped
        // too, and the result is false when nothing new was added.
        if (std::find(values.begin(), values.end(), value) != values.end()) continue;
        values.push_back(value);
        appended = true;
    }
    return appended;
}

// The base keeps the table pointers without copying the rows, which works because the tables are
// constants with static lifetime. Taking the count from std::size keeps it right when a row is
// added.
CDdmAdpt_OffsetCatch::CDdmAdpt_OffsetCatch(IDeviceModelMgr* manager)
    : CDdmAdpt_MultiIDs(manager, &kOffsetCatchItems, kOffsetCatchRows, std::size(kOffsetCatchRows))
{
}

CDdmAdpt_WatermarkOptions::CDdmAdpt_WatermarkOptions(IDeviceModelMgr* manager)
    : CDdmAdpt_MultiIDs(manager, &kWatermarkOptionsItems, kWatermarkOptionsRows, std::size(kWatermarkOptionsRows))
{
}

CDdmAdpt_EnableJBA::CDdmAdpt_EnableJBA(IDeviceModelMgr* manager)
    : CDdmAdpt_MultiIDs(manager, &kEnableJBAItems, kEnableJBARows, std::size(kEnableJBARows))
{
}

CDdmAdpt_FoldingType::CDdmAdpt_FoldingType(IDeviceModelMgr* manager)
    : CDdmAdpt_MultiIDs(manager, &kFoldingTypeItems, kFoldingTypeRows, std::size(kFoldingTypeRows))
{
}

CDdmAdpt_ProfileInputImage::CDdmAdpt_ProfileInputImage(IDeviceModelMgr* manager)
    : CDdmAdpt_MultiIDs(manager, &kProfileInputImageItems, kProfileInputImageRows, std::size(kProfileInputImageRows))
{
}

CDdmAdpt_SeparatorOptions::CDdmAdpt_SeparatorOptions(IDeviceModelMgr* manager)
    : CDdmAdpt_MultiIDs(manager, &kSeparatorOptionsItems, kSeparatorOptionsRows, std::size(kSeparatorOptionsRows))
{
}

CDdmAdpt_CenterMargin::CDdmAdpt_CenterMargin(IDeviceModelMgr* manager)
    : CDdmAdpt_MultiIDs(manager, &kCenterMarginItems, kCenterMarginRows, std::size(kCenterMarginRows))
{
}

HRESULT CDdmAdpt_SeparatorOptions::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    std::int32_t current = 0;
    const HRESULT hr = GetInteger(devmode, size, id, &current);
    if (hr == E_FAIL) return RefuseUnreadFeature(items_->feature);
    // Item 1313 is 1 for both "Blank" and "Printed". Writing 1 while "Printed" is set returns
    // here; the table search would end at "Blank" and lose the printing. In the same way, 0
    // written to item 441 keeps "Blank" instead of falling to "None".
    if ((value == 0 || value == 1) && value == current) return S_OK;
    return SetByTable(devmode, size, id, value);
}

HRESULT CDdmAdpt_WatermarkOptions::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    std::int32_t current = 0;
    const HRESULT hr = GetInteger(devmode, size, id, &current);
    if (hr == E_FAIL) return RefuseUnreadFeature(items_->feature);
    // Zero is the ambiguous value here: writing 0 to item 1287 while "Background" is set must not
    // turn it into "Foreground", the first row with 0. The value 1 stands in a single row of each
    // column, so it can go through the table.
    if (value == 0 && current == 0) return S_OK;
    return SetByTable(devmode, size, id, value);
}

HRESULT CDdmAdpt_CenterMargin::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    std::int32_t current = 0;
    const HRESULT hr = GetInteger(devmode, size, id, &current);
    if (hr == E_FAIL) return RefuseUnreadFeature(items_->feature);
    // Only zero against nonzero is compared. Writing 1 to item 1291 while "Auto" is set keeps
    // "Auto", where the table would give "On". When both are nonzero, nothing is written even if
    // the numbers differ.
    if ((value == 0) == (current == 0)) return S_OK;
    return SetByTable(devmode, size, id, value);
}

// --- CDdmAdpt_FewColorPrint.

void CDdmAdpt_FewColorPrint::GetItemIDs(std::vector<WORD>& ids)
{
    ids.push_back(kFewColorMode);
    ids.push_back(kFewColorCount);
}

HRESULT CDdmAdpt_FewColorPrint::GetInteger(DEVMODEW*, DWORD, WORD id, std::int32_t* value)
{
    // The answer is S_OK in every case; a null pointer or an ID other than the two items leaves
    // nothing written.
    if (value == nullptr) return S_OK;
    if (id == kFewColorCount) {
        *value = kFewColorCountValue;
    } else if (id == kFewColorMode) {
        // Only the exact text "PCL" gives 0, so an empty result reads as 1.
        std::string pdl;
        manager_->GetOptionA("PDLKind", pdl);
        *value = pdl == "PCL" ? 0 : 1;
    }
    return S_OK;
}

// A set is accepted and dropped, so a caller that writes these items sees success and no change.
HRESULT CDdmAdpt_FewColorPrint::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

// --- CDdmAdpt_PaperWidthLength.

void CDdmAdpt_PaperWidthLength::GetItemIDs(std::vector<WORD>& ids)
{
    ids.push_back(kPaperWidthItem);
    ids.push_back(kPaperLengthItem);
}

HRESULT CDdmAdpt_PaperWidthLength::GetInteger(DEVMODEW* devmode, DWORD, WORD id, std::int32_t* value)
{
    DEVMODEW* target = devmode != nullptr ? devmode : manager_->GetPublicDevmode();
    if (target == nullptr || value == nullptr || (id != kPaperWidthItem && id != kPaperLengthItem)) return E_FAIL;
    // The field is a signed short; going through an unsigned 16-bit value stops a negative one
    // from spreading its sign into the upper half. That upper half is kept from what *value held
    // on entry, so the caller must initialise it. A width of 2100 gives 2100 when *value was 0,
    // but 67636 when it was 0x10000.
    const std::uint16_t field = static_cast<std::uint16_t>(id == kPaperWidthItem ? target->dmPaperWidth
                                                                                 : target->dmPaperLength);
    *value = static_cast<std::int32_t>((static_cast<std::uint32_t>(*value) & 0xFFFF0000u) | field);
    return S_OK;
}

HRESULT CDdmAdpt_PaperWidthLength::SetInteger(DEVMODEW* devmode, DWORD, WORD id, std::int32_t value)
{
    DEVMODEW* target = devmode != nullptr ? devmode : manager_->GetPublicDevmode();
    // Any ID but 10 counts as the length here, unlike in GetInteger, so id has to be one of the
    // two listed items.
    const char* feature = id == kPaperWidthItem ? "PaperWidth" : "PaperLength";
    if (target == nullptr) return Refuse("the session holds no devmode");
    // A size the field cannot hold is refused, not cut to its 16 bits.
    const PublicField* range = FindPublicField(feature);
    if (range == nullptr) return Refuse("the item is no paper size field");
    if (value < range->lowest || value > range->highest)
        return RefuseRange(value, feature, range->lowest, range->highest, "tenths of a millimetre");
    const auto field = static_cast<short>(value);
    if (id == kPaperWidthItem)
        target->dmPaperWidth = field;
    else
        target->dmPaperLength = field;
    return S_OK;
}

}  // namespace Kvpf
