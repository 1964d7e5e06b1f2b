// The favorites on the tabs: see favcombo.h.
#include "favorites/favcombo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "cstmessages.h"
#include "cstrecords.h"
#include "controls/msginfo.h"
#include "controls/tooltip.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "pages/pagesettings.h"
#include "routines/queryroutines.h"
#include "settingsrules.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/images.h"
#include "win/nls.h"
#include "win/user.h"

namespace Kvpf {
namespace {

// Lists the stored favorites in an owner-drawn combo box, applies the chosen one to the settings
// and marks it once the settings drift from it. The chosen name lives in the settings under the
// first of these keys, so the list, the changed flag and the defaults button share it there
// instead of through pointers to one another. A choice runs from OnSelChange through
// ApplyFavoriteSelection, which applies values before rules and messages, and the name is stored
// after that. Refresh later settles the current name before comparing, because the flag is
// computed for that name and then read when the box is drawn.
constexpr char kCurrentName[] = "FavoriteCurrentSelName";
constexpr char kChangedFlag[] = "IsFavoriteChanged";
constexpr char kPresetList[] = "FavoriteDefaultList";

// Settings never compared when deciding whether the chosen favorite still
// matches: names, bins and forms that follow the job rather than the
// favorite, and the core's own rendering choices.
constexpr std::array<std::string_view, 18> kUncomparedSettings = {
    "FavoriteCurrentSelName", "OutputBin",     "PJLOutputBin",           "DocPropFileName",
    "SelectedOutputFormCRC",  "SelectedFormName", "SelectedFormType",    "ICMMethod",
    "PrinterPreference",      "MixPageSize_RM", "ResConversionThreshold", "FontThreshold",
    "DefaultSource",          "SelectedLocalFormWidth", "SelectedLocalFormLength", "Resolution",
    "TTOption",               "ColorMode",
};

// Separate from the list above because it answers another question: which rule changes count as
// changes to the favorite. "OutputBin" stands only in the list above, so a differing tray never
// marks the favorite as changed, yet an opening rule that changes it can still lead to message 59
// or 60.
constexpr std::array<std::string_view, 4> kNeverFavoriteSettings = {"DocProp", "PrintPositionBitmap", "PJLOutputBin",
                                                                    "OpenAdvancedPaperSelection"};

// A null manager and a failed read both give an empty name, so callers cannot tell them from no
// favorite being chosen.
std::u16string CurrentFavoriteName(IDataMgr* dataMgr)
{
    std::u16string name;
    if (dataMgr == nullptr || dataMgr->GetOptionW(kCurrentName, name) != S_OK) name.clear();
    return name;
}

std::u16string FavoriteText(IDataMgr* dataMgr, DWORD id)
{
    std::u16string text;
    if (dataMgr == nullptr || !dataMgr->LoadString(StringLibraryOf(dataMgr), id, text)) text.clear();
    return text;
}

// Needs a non-null dataMgr, unlike the two helpers above; its caller has checked it.
std::u16string CurrentValueW(IDataMgr* dataMgr, const std::string& feature)
{
    std::u16string value;
    if (dataMgr->GetOptionW(feature, value) != S_OK) value.clear();
    return value;
}

// The favorites area follows the tab's no-finisher layout: the control's
// own window moves, then the control base makes it (hidden when its feature
// is not available).
template <class Control>
bool InitializeFavoritesPart(Control& control, IDataMgr* dataMgr, CToolTip* toolTip)
{
    // Display information already present means the control was set up before; stopping here keeps
    // the offset from being applied to the window twice.
    if (control.HasDspInfo()) return true;
    ApplyNoFinisherOffset(control, dataMgr, false);
    // The qualified call bypasses virtual dispatch. The favorites controls override Initialize
    // with a call to this template, so a plain control.Initialize would come straight back here
    // without end.
    return control.CCtrlBase::Initialize(toolTip);
}

}  // namespace

bool IsFavoriteTargetSetting(const std::string& feature)
{
    return std::find(kNeverFavoriteSettings.begin(), kNeverFavoriteSettings.end(), feature) ==
           kNeverFavoriteSettings.end();
}

void UpdateFavoriteChangedFlag(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    // The flag starts as "False" and turns "True" at the first difference, which also ends the
    // search. A favorite that matches throughout therefore needs no further write.
    dataMgr->SetOptionA(kChangedFlag, "False");
    const std::u16string name = CurrentFavoriteName(dataMgr);
    CUICmd_Favorite store(dataMgr);
    const bool pcl = IsSettingValue(dataMgr, "PDLKind", "PCL");
    for (const std::string& feature : store.GetFavoriteFeatureList()) {
        if (std::find(kUncomparedSettings.begin(), kUncomparedSettings.end(), feature) != kUncomparedSettings.end())
            continue;
        // On PCL this setting is left out of the comparison; on the other interfaces a difference
        // in it marks the favorite like any other.
        if (pcl && feature == "WarningDisplaying") continue;
        const std::u16string current = CurrentValueW(dataMgr, feature);
        // A value the favorite does not record reads as the store gives it
        // (the feature's default).
        std::u16string stored;
        bool isDefault = false;
        store.GetFavoriteValue(name, feature, stored, isDefault);
        if (current == stored) continue;
        // A favorite without a header/footer font stands for the default one.
        if (feature == "HFFont" && stored.empty() &&
            current == FavoriteText(dataMgr, kDefaultHeaderFooterFontText))
            continue;
        dataMgr->SetOptionA(kChangedFlag, "True");
        return;
    }
}

void ApplyFavoriteSelection(IDataMgr* dataMgr, HWND dialog, const std::string& listFeature,
                            const std::u16string& name)
{
    if (dataMgr == nullptr) return;
    CUICmd_Favorite store(dataMgr);
    // Checked before anything is written, so an unknown name leaves the settings and the record
    // untouched.
    if (!store.ExistsUserFavorite(name)) return;
    bool invalidValue = false;
    store.ApplyFavorite(name, invalidValue);
    store.ShowMissingForm(dialog);
    CFavoriteFromReg favorite(name, dataMgr);
    // The settings then meet the rules of a sheet opening over them, and the
    // output tray follows the finishing settings: a tray the favorite keeps
    // that they overrule is told as one chosen on the page, any other move
    // as a change the choice made (the printer's own sheet keeps no tray).
    CFinalSolutionsInfo record;
    // Becomes true for an opening change only when the setting is one a favorite can hold. A
    // change to "DocProp" alone is recorded but does not by itself bring up message 59 or 60.
    bool changed = false;
    IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
    const bool document = manager != nullptr && manager->GetPublicDevmode() != nullptr;
    CSettingsRules rules(*dataMgr);
    rules.Apply(document ? kRulesOfOpening : kRuleOpening);
    for (const CstEntry& item : rules.OpeningChanges()) {
        record.AddSolution(item.feature, item.option);
        if (IsFavoriteTargetSetting(item.feature)) changed = true;
    }
    // This loop only informs the user: a tray move adds nothing to the record and leaves `changed`
    // alone, so it is neither listed nor a reason to ask about storing.
    for (const RuleChange& move : rules.Changes()) {
        if (move.rule != kRuleOutputBin || manager == nullptr || !IsWarningDisplayEnabled(*manager)) continue;
        // The favorite's tray is the one chosen where it was taken.
        std::u16string kept;
        CCstMessageCreator creator(*dataMgr, StringLibraryOf(dataMgr), dialog);
        ShowOutputBinMove(creator, move, favorite.GetValue("OutputBin", kept) && WideToUtf8(kept) == move.before);
    }
    // A copy taken before the header and footer step adds its items. With PaperSize recorded by
    // the rules and HFFont added afterwards, the loop below writes only HFFont to the settings,
    // and the store loop at the end writes only PaperSize to the favorite.
    const CstEntryList resolved = record.GetItems();
    FeatureList toDelete;
    store.CollectHeaderFooterChanges(favorite, record, toDelete, changed);
    // The header and footer values the favorite's own settings need (the
    // rules' changes are made).
    for (const CstEntry& item : record.GetItems())
        if (std::find(resolved.begin(), resolved.end(), item) == resolved.end())
            dataMgr->SetOptionA(item.feature, item.option);
    if (!invalidValue && !changed) return;
    const std::u16string library = StringLibraryOf(dataMgr);
    // An invalid value takes precedence: after message 112 the function returns, so the stored
    // favorite is not rewritten even if rules changed settings too.
    if (invalidValue) {
        CCstMessage_112(*dataMgr, library, dialog).Show();
        return;
    }
    // A preset is reported on but never written back; the resolved values stay in the settings
    // only.
    if (store.IsPresetFavorite(name)) {
        CCstMessage_60(*dataMgr, library, dialog, listFeature, name).ShowForList(record.GetItems());
        return;
    }
    // Declining leaves the stored favorite as it was, but the resolved values already made in the
    // settings are not undone.
    if (!CCstMessage_59(*dataMgr, library, dialog, listFeature, name).ShowForList(record.GetItems())) return;
    for (const std::string& value : toDelete) favorite.RemoveValue(value);
    for (const CstEntry& item : resolved) {
        const std::u16string value = Utf8ToWide(item.option);
        if (item.feature == "PaperSize") store.StorePaperSettings(name, "PaperSize", value);
        store.SetFavoriteValue(name, item.feature, value);
    }
}

void TruncateToMaxLength(IDataMgr* dataMgr, std::u16string& text)
{
    std::vector<std::string> limits;
    if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(kCurrentName, "*MaxLength:", limits) != S_OK ||
        limits.empty())
        return;
    std::uint32_t limit = 0;
    if (!ParseWholeNumber(limits.front(), limit)) return;
    // The limit counts bytes in the ANSI code page, not characters: with a limit of 5, three
    // double-byte characters (6 bytes) are cut to two.
    TruncateToByteLength(text, CP_ACP, limit);
}

// --- The list's display information

bool CDspInfo_SelectFavoriteName::LoadOptionList(std::vector<DspOption>& options)
{
    if (dataMgr_ == nullptr) return false;
    std::vector<std::u16string> names;
    CUICmd_Favorite(dataMgr_).GetUserFavoriteNames(names);
    options.clear();
    // The keyword is empty for each option, so an option can be told apart only by its display
    // text; UpdateValue looks it up that way. An empty store still succeeds, with no options.
    for (const std::u16string& name : names) options.push_back({std::string(), name, 0});
    return true;
}

void CDspInfo_SelectFavoriteName::ReloadFavoriteNames()
{
    // Cleared first, so a failed load leaves an empty list rather than outdated names.
    ClearOptions();
    std::vector<DspOption> options;
    if (LoadOptionList(options)) options_ = std::move(options);
}

bool CDspInfo_SelectFavoriteName::UpdateOptionStates() { return ReloadOptions(); }

bool CDspInfo_SelectFavoriteName::UpdateValue()
{
    if (dataMgr_ == nullptr) return false;
    std::u16string current = CurrentFavoriteName(dataMgr_);
    std::vector<std::string> defaults;
    // The default's display name, not its keyword, is stored, because the options are matched by
    // display text.
    if (current.empty() && dataMgr_->GetFeatureAttributeList(kPresetList, "DefaultOption", defaults) == S_OK &&
        !defaults.empty() && dataMgr_->GetOptionDisplayNameW(kPresetList, defaults.front(), current))
        dataMgr_->SetOptionW(kCurrentName, current);
    // A name that matches no option falls back to the first one. The stored name is not corrected
    // to it.
    DWORD index = 0;
    for (DWORD i = 0; i < options_.size(); ++i) {
        if (options_[i].displayText == current) {
            index = i;
            break;
        }
    }
    if (index == currentIndex_) return false;
    currentIndex_ = index;
    return true;
}

DWORD FavoriteIconId(IDataMgr* dataMgr, CUICmd_Favorite& store, const std::u16string& name)
{
    std::string preset;
    std::vector<std::string> bitmap;
    if (dataMgr == nullptr || !store.IsPresetFavorite(name) || !store.FindPresetFavoriteKey(name, preset) ||
        dataMgr->GetOptionAttributeList(kPresetList, preset, "*Bitmap:", bitmap) != S_OK || bitmap.size() < 2)
        return kUserFavoriteIcon;
    std::uint32_t id = 0;
    // A second value that is not a whole number, or is 0, falls back to the user icon.
    return ParseWholeNumber(bitmap[1], id) && id > 0 ? id : kUserFavoriteIcon;
}

bool DrawFavoriteIcon(IDataMgr* dataMgr, HDC dc, const RECT& row, int left, DWORD iconId)
{
    std::u16string libraries;
    if (dataMgr == nullptr || !dataMgr->LoadStringResource("Layout", libraries)) return false;
    HMODULE module = dataMgr->LoadResource(libraries, kFavoriteIconGroup, MAKEINTRESOURCEW(kIconGroupType));
    HICON icon = module != nullptr ? LoadIconW(module, MAKEINTRESOURCEW(iconId)) : nullptr;
    if (icon == nullptr) return false;
    const int height = static_cast<int>(row.bottom - row.top);
    // In a row 20 high with 16 by 16 small icons the side is 16 and the icon starts 2 below the
    // row's top; in a row 12 high it shrinks to 12 and starts at the top. The minimum of 1 matters
    // because DrawIconEx takes a zero size as the icon's own size.
    const int side = std::max(1, std::min({GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), height}));
    const int top = static_cast<int>(row.top) + (height - side) / 2;
    return DrawIconEx(dc, left, top, icon, side, side, 0, nullptr, DI_NORMAL) != FALSE;
}

// --- The list

bool CComboBox_SelectFavoriteName::Initialize(CToolTip* toolTip)
{
    if (dspInfo_ != nullptr) return true;
    SetDspInfo(new CDspInfo_SelectFavoriteName(dataMgr_, nullptr));
    SetToolTip(toolTip);
    ApplyNoFinisherOffset(*this, dataMgr_, true);
    if (!IsFeatureAvailable()) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

int CComboBox_SelectFavoriteName::Refresh()
{
    // Read before the value changes, so OnUpdate receives the state from before this refresh.
    const int bits = GetDisplayState();
    // Must precede the flag update: it may store the default favorite's name, which the comparison
    // then reads.
    const bool valueChanged = dspInfo_ != nullptr && dspInfo_->UpdateValue();
    UpdateFavoriteChangedFlag(dataMgr_);
    RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOFRAME);
    OnUpdate(bits, valueChanged);
    UpdateToolTip();
    return 0;
}

void CComboBox_SelectFavoriteName::OnSelChange(CMsgInfo& msg)
{
    // CB_GETCURSEL gives -1 without a selection. The position counts only the enabled options, so
    // it is translated to an option index before use.
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (dspInfo_ == nullptr || dataMgr_ == nullptr || position < 0) return;
    const DWORD option = dspInfo_->GetEnabledOption(static_cast<DWORD>(position));
    if (option >= dspInfo_->GetOptionCount()) return;
    const std::u16string name = dspInfo_->GetOptionDisplayName(option);
    ApplyFavoriteSelection(dataMgr_, dialog_, GetFeatureName(), name);
    // A name the store does not hold is no favorite to choose.
    if (store_.ExistsUserFavorite(name)) dataMgr_->SetOptionW(kCurrentName, name);
    msg.PostUpdateMessage();
}

void CComboBox_SelectFavoriteName::DrawItemIcon(DRAWITEMSTRUCT& item, DWORD option)
{
    if (dspInfo_ == nullptr || dataMgr_ == nullptr) return;
    std::u16string name;
    ExtractCtrlText(name, dspInfo_->GetOptionDisplayName(option));
    DrawFavoriteIcon(dataMgr_, item.hDC, item.rcItem, item.rcItem.left + 1, FavoriteIconId(dataMgr_, store_, name));
}

void CComboBox_SelectFavoriteName::DrawItemText(DRAWITEMSTRUCT& item, DWORD option)
{
    std::u16string text = OptionText(option);
    // Only the closed box's own field carries the mark; the rows of the dropped list show plain
    // names. The mark counts towards the byte limit, so a long name loses characters at its end,
    // in the drawn copy only.
    if ((item.itemState & ODS_COMBOBOXEDIT) != 0 && IsSettingValue(dataMgr_, kChangedFlag, "True")) {
        text = FavoriteText(dataMgr_, kFavoriteChangedMarkText) + text;
        TruncateToMaxLength(dataMgr_, text);
    }
    RECT rect = item.rcItem;
    AdjustTextRect(rect);
    const int previous = SetBkMode(item.hDC, TRANSPARENT);
    // A name longer than the box ends in an ellipsis rather than a cut letter.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(item.hDC, previous);
}

void CComboBox_SelectFavoriteName::ReadComment()
{
    if (!store_.GetComment(CurrentFavoriteName(dataMgr_), comment_)) comment_.clear();
}

void CComboBox_SelectFavoriteName::AddToolTip()
{
    if (toolTip_ == nullptr) return;
    ReadComment();
    toolTip_->AddToolText(ctrlWindow_, comment_);
}

void CComboBox_SelectFavoriteName::UpdateToolTip()
{
    if (toolTip_ == nullptr) return;
    // Read again on each update, since the chosen favorite or its comment may have changed since
    // the tip was added.
    ReadComment();
    toolTip_->UpdateToolText(ctrlWindow_, comment_);
}

// --- The favorites area

bool CBitmapCtrl_Favorites::Initialize(CToolTip* toolTip) { return InitializeFavoritesPart(*this, dataMgr_, toolTip); }

bool CStaticText_Favorites::Initialize(CToolTip* toolTip) { return InitializeFavoritesPart(*this, dataMgr_, toolTip); }

bool CButton_OpenSaveSetting::Initialize(CToolTip* toolTip)
{
    return InitializeFavoritesPart(*this, dataMgr_, toolTip);
}

bool CButton_OpenEditSetting::Initialize(CToolTip* toolTip)
{
    return InitializeFavoritesPart(*this, dataMgr_, toolTip);
}

void CButton_DefaultPaperOutput::ExecuteDefaultCommand()
{
    // The two tests overlap on purpose of the result: PCL forgets the favorite and resets through
    // the 1646 variant, PLW forgets it and uses the base reset, PS keeps it and uses the 1646
    // variant, and other kinds get only the base reset.
    if (IsSettingValue(dataMgr_, "PDLKind", "PCL") || IsSettingValue(dataMgr_, "PDLKind", "PLW"))
        dataMgr_->SetOptionW(kCurrentName, u"");
    if (IsSettingValue(dataMgr_, "PDLKind", "PS") || IsSettingValue(dataMgr_, "PDLKind", "PCL"))
        ExecuteDefaultFuncID1646();
    else
        CButton::ExecuteDefaultCommand();
}

}  // namespace Kvpf
