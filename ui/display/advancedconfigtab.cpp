/*
 * Fills and runs a tree page whose rows come from the layout, with one extra row for each TrueType
 * font. Initialize prepares the unit texts and the font substitution table first, because the base
 * class builds the rows through the overrides here and these read both. Setting rows pass their
 * changes to the base class at once. Font rows carry no record, so their choice waits in
 * OPTITEM::Sel until OnApplyNow writes it to the table. deviceFonts_ ties these steps together:
 * its order fills the drop-down lists and turns Sel back into a font name.
 */
#include "display/advancedconfigtab.h"

#include <algorithm>

#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "profile/dmeprofile.h"
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"
#include "spooler/driverinfo.h"
#include "win/user.h"
#include "win/window.h"

namespace Kvpf {
namespace {

constexpr const char* kFontTable = "ND_T008_TrueTypeFontTable";
constexpr std::size_t kTitleLimit = 256;

struct UnitRow {
    DWORD string;
    const char* features[2];
};
// The unit texts of the number fields, by text-library string.
constexpr UnitRow kUnitRows[] = {
    {35230, {"UsedPSMemory", nullptr}},
    {35231, {"JobTimeOut", "WaitTimeOut"}},
    {35232, {"MinFontSizeAsOutline", "MaxFontSizeAsBitmap"}},
};

// A font row is told by two marks: the item id and an empty UserData, since AddFontItems passes no
// record to MakeItem.
bool IsFontItem(const OPTITEM& item) { return item.UserItemID == kFontItemId && item.UserData == 0; }

}  // namespace

// The search runs over the format only, so a "%s" inside the printer's name stays as it is. With
// the format "%s setup", the name "P1" and limit 5, "P1 setup" is cut to the four characters "P1
// s"; limit 0 turns the cut off.
std::u16string FormatTreeTitle(const std::u16string& format, const std::u16string& printerName, std::size_t limit)
{
    std::u16string title = format;
    const std::size_t field = title.find(u"%s");
    if (field != std::u16string::npos) title.replace(field, 2, printerName);
    if (limit > 0 && title.size() > limit - 1) title.resize(limit - 1);
    return title;
}

LRESULT CAdvancedConfigurationTabSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU) {
        ShowTabContextMenu(lParam);
        return 0;
    }
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

CDspAdvancedConfiguration::~CDspAdvancedConfiguration() = default;

bool CDspAdvancedConfiguration::Initialize()
{
    unitTexts_.clear();
    deviceFonts_.clear();
    trueTypeFonts_.clear();

    const std::u16string cfg = FindDependentFile(dataMgr_->GetPrinterHandle(), u".cfg");
    ScopedDmeProfile profile(cfg.empty() ? nullptr : LoadDmeProfile(cfg.c_str(), 1));
    // Without a .cfg file or a loadable profile the option is still written, as "False", so no
    // earlier value survives.
    dataMgr_->SetOptionA("DevmodeEmulationDisplaySwitch", profile && profile->enabled == 1 ? "True" : "False");

    std::u16string unit;
    for (const UnitRow& row : kUnitRows) {
        // A string that cannot be loaded keeps the text of the last load.
        std::u16string loaded;
        if (dataMgr_->LoadDescriptionString(row.string, loaded)) unit = loaded;
        for (const char* feature : row.features)
            if (feature != nullptr) unitTexts_[feature] = unit;
    }

    // Create may yield no table; the other methods test for that, and the tab then works without
    // font rows.
    fontSubstitute_ = CFontSubstitute::Create(dataMgr_, owner_ != nullptr ? owner_->GetPrinter() : nullptr);
    if (fontSubstitute_) fontSubstitute_->Load();

    // The base class builds the items in here and calls the overrides of this class, so unit texts
    // and font table must be ready before this call.
    CDspTreeTab::Initialize();

    if (!treeName_.empty() && owner_ != nullptr)
        SetItemsName(FormatTreeTitle(LayoutNameText(treeName_), owner_->GetPrinterName(), kTitleLimit));
    return true;
}

OPTTYPE* CDspAdvancedConfiguration::CreateRangeOptType(const std::string& feature)
{
    OPTTYPE* type = CDspTreeTab::CreateRangeOptType(feature);
    auto unit = unitTexts_.find(feature);
    // For a number field the first parameter's pData is the text shown after the number.
    if (unit != unitTexts_.end()) type->pOptParam[0].pData = KeepText(unit->second);
    return type;
}

bool CDspAdvancedConfiguration::AddLayoutItem(const std::string& name, bool everyKind)
{
    const bool added = CDspTreeTab::AddLayoutItem(name, everyKind);
    if (name == kFontTable) {
        // The flag must go on before AddFontItems: items_.back() is then still the item the base
        // class added, and afterwards it would be the last font. The long font list thus starts
        // folded.
        if (!items_.empty()) items_.back().Flags |= OPTIF_COLLAPSE;
        AddFontItems();
    }
    return added;
}

void CDspAdvancedConfiguration::AddFontItems()
{
    if (!fontSubstitute_) return;
    // The system's fonts are read once after each Initialize; a later build of the items reuses
    // the list.
    if (trueTypeFonts_.empty()) fontSubstitute_->GetTrueTypeFonts(trueTypeFonts_);
    const int level = dataMgr_->GetLayoutLevel(kFontTable) - 1;
    for (const std::u16string& font : trueTypeFonts_) {
        OPTITEM item = MakeItem(level, nullptr);
        item.UserItemID = kFontItemId;
        item.pName = KeepText(font);
        item.pOptType = CreateFontOptType();
        item.Sel = SubstituteIndex(font);
        AddItem(item);
    }
}

OPTTYPE* CDspAdvancedConfiguration::CreateFontOptType()
{
    // The first font row loads the list and the rows after it share it, though each row gets its
    // own OPTTYPE.
    if (deviceFonts_.empty() && fontSubstitute_) fontSubstitute_->GetDeviceFonts(deviceFonts_);
    OPTTYPE* type = NewOptType(TVOT_COMBOBOX, deviceFonts_.size());
    for (std::size_t i = 0; i < deviceFonts_.size(); ++i) type->pOptParam[i].pData = KeepText(deviceFonts_[i]);
    return type;
}

// The result becomes Sel of a row whose choices come from deviceFonts_, so the list fetched here
// has to have the same order. A substitute found at position 3 gives Sel 3.
LONG CDspAdvancedConfiguration::SubstituteIndex(const std::u16string& trueTypeFont)
{
    std::u16string substitute;
    if (!fontSubstitute_ || fontSubstitute_->GetSubstitute(trueTypeFont, substitute) != 0 || substitute.empty())
        return 0;
    std::vector<std::u16string> fonts;
    fontSubstitute_->GetDeviceFonts(fonts);
    auto found = std::find(fonts.begin(), fonts.end(), substitute);
    return found == fonts.end() ? 0 : static_cast<LONG>(found - fonts.begin());
}

bool CDspAdvancedConfiguration::OnSelChanged(CPSUICBPARAM& param)
{
    OPTITEM* item = param.pCurItem;
    // A font's choice stays in its item until the page is applied.
    if (item == nullptr || item->UserData == 0) return false;
    const TreeItemRecord* record = RecordOf(*item);
    if (record->feature == "UsedPSMemory") dataMgr_->SetOptionA("UsedPSMemory", std::to_string(item->Sel));
    return CDspTreeTab::OnSelChanged(param);
}

LONG CDspAdvancedConfiguration::OnApplyNow(CPSUICBPARAM& param)
{
    if (fontSubstitute_) {
        for (const OPTITEM& item : items_) {
            // OPTIF_CHANGEONCE marks items the user has changed, so untouched fonts are not
            // written to the table.
            if (!IsFontItem(item) || (item.Flags & OPTIF_CHANGEONCE) == 0 || item.pName == nullptr) continue;
            // Sel is signed and comes from the control; with 10 device fonts only 0 to 9 may index
            // the list.
            if (item.Sel < 0 || static_cast<std::size_t>(item.Sel) >= deviceFonts_.size()) continue;
            fontSubstitute_->SetSubstitute(item.pName, deviceFonts_[static_cast<std::size_t>(item.Sel)]);
        }
        fontSubstitute_->Save();
    }
    return CDspTreeTab::OnApplyNow(param);
}

bool CDspAdvancedConfiguration::RestoreDefaults()
{
    if (fontSubstitute_) {
        fontSubstitute_->LoadDefaults();
        fontSubstitute_->Load();
        for (OPTITEM& item : items_) {
            if (!IsFontItem(item) || item.pName == nullptr) continue;
            item.Sel = SubstituteIndex(item.pName);
            // OPTIF_CHANGED makes the property sheet redraw the row with its new Sel.
            item.Flags |= OPTIF_CHANGED;
        }
    }
    CDspTreeTab::RestoreDefaults();
    return true;
}

DWORD CDspAdvancedConfiguration::GetReadOnlyFlags(const std::string& feature, std::int32_t code, BYTE type)
{
    // A feature stored per user gets no read-only flags, whatever the base class would decide.
    // Codes from 6 up and items without a feature name still follow the base rule.
    if (code < 6 && !feature.empty() && dataMgr_->Context().Storage(feature).PerUser()) return 0;
    return CDspTreeTab::GetReadOnlyFlags(feature, code, type);
}

LONG CDspAdvancedConfiguration::OnItemFocus(CPSUICBPARAM& param)
{
    buttonSubClass_.ClearLabel();
    const OPTITEM* item = param.pCurItem;
    if (item != nullptr && item->pOptType != nullptr && item->pOptType->Type == TVOT_PUSHBUTTON) {
        const TreeItemRecord* record = RecordOf(*item);
        std::u16string label;
        if (record != nullptr && record->feature == "OpenCustomPaperSize")
            dataMgr_->GetFeatureDisplayNameW("ActSetup", label);
        else if (item->pName != nullptr)
            label = item->pName;
        buttonSubClass_.SetLabel(label);
        // EnumChildWindows runs the callback before it returns, so the label has to be set first.
        // The callback receives a CDspTreeTab pointer and must cast the LPARAM back to exactly
        // that type.
        EnumChildWindows(param.hDlg, &SubclassPageButtons, reinterpret_cast<LPARAM>(static_cast<CDspTreeTab*>(this)));
    }
    return CDspTreeTab::OnItemFocus(param);
}

void CDspAdvancedConfiguration::CreateTabSubClass(HWND page)
{
    auto subClass = std::make_unique<CAdvancedConfigurationTabSubClass>(owner_, dataMgr_, name_, page);
    subClass->Subclass(page);
    SetTabSubClass(std::move(subClass));
}

}  // namespace Kvpf
