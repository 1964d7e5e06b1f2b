/*
 * Keeps several image-quality controls in step with other settings and draws the image-type rows.
 * The toner-save controls pass their state to a separate title text before updating themselves,
 * and one test for the General graphics mode drives both the handler that hides features and the
 * combo box that is disabled instead. The image-type list gives its row height, icon and text
 * positions at 96 dots per inch and scales them by the device context, so these sizes have to be
 * changed together.
 */
#include "pages/qualitycontrols.h"

#include <cstdlib>
#include <vector>

#include "controls/tooltip.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {
namespace {

constexpr const char* kTonerSaveTitleEntry = "TXT_T005_TonerSave";
constexpr int kImageTypeDefaultIcon = 22142;

// Applies the toner-save control's state to the title text when the
// description binds that text to the control's title feature.
void FollowTonerSaveTitle(CCtrlBase& control, IDataMgr* dataMgr, const char* titleFeature)
{
    const DWORD state = control.GetCtrlState();
    std::string feature;
    // Two controls can claim the one title, each with its own feature name; only the control whose
    // feature the layout entry names goes on, so the other cannot overwrite the title's state.
    if (dataMgr == nullptr || !dataMgr->GetLayoutFeature(kTonerSaveTitleEntry, feature) || feature != titleFeature)
        return;
    std::u16string library;
    DWORD id = 0;
    if (!dataMgr->GetLayoutResource(kTonerSaveTitleEntry, "Resource", library, id)) return;
    if (HWND title = GetDlgItem(control.GetDialogWindow(), static_cast<int>(id))) control.SetCtrlState(state, title);
}

// Turns a length measured at 96 dots per inch into device pixels, rounded to the nearest: 36
// becomes 45 at 120 dots per inch.
int ScaleFor(HDC dc, int value, int axis) { return MulDiv(value, GetDeviceCaps(dc, axis), 96); }

}  // namespace

bool IsGeneralGraphicsMode(IDataMgr* dataMgr)
{
    std::string mode;
    return dataMgr != nullptr && dataMgr->GetOptionA("GraphicsMode", mode) == S_OK && mode == "General";
}

void CCheckBox_TonerSave::Update()
{
    FollowTonerSaveTitle(*this, dataMgr_, "TonerSaveTitle");
    UpdateCtrlState(nullptr);
}

void CComboBox_TonerSave::Update()
{
    FollowTonerSaveTitle(*this, dataMgr_, "TonerSaveTitleComboBox");
    UpdateCtrlState(nullptr);
}

std::int32_t CCstHandler_GraphicsMode::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    return IsGeneralGraphicsMode(dataMgr_) ? 9 : code;
}

bool CListBox_GraphicsMode::Initialize(CToolTip* toolTip)
{
    // A list that already has its option data returns early, so a repeated call does not create a
    // second handler.
    if (HasDspInfo()) return true;
    if (dataMgr_ == nullptr) return false;
    return InitializeWithOwnedHandler(
        *this, dataMgr_, std::make_unique<CCstHandler_GraphicsMode>(dataMgr_->GetCstHandler(), dataMgr_), toolTip);
}

void CComboBox_RGBColorCorrection::Update()
{
    if (!IsGeneralGraphicsMode(dataMgr_)) {
        // Setting the ordinary state again is what lifts the disabling once the mode leaves
        // General.
        SetCtrlState(GetDspState(), nullptr);
        return;
    }
    SetCtrlState(kCtrlStateDisabled, nullptr);
}

int CListBox_ImageType::IconId(DWORD option)
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr || dspInfo_->GetOptionCount() == 0) return kImageTypeDefaultIcon;
    std::vector<std::string> values;
    if (dataMgr_->GetOptionAttributeList(GetFeatureName(), dspInfo_->GetOption(option), "*Icon:", values) != S_OK ||
        values.empty())
        return kImageTypeDefaultIcon;
    std::int32_t icon = 0;
    return ParseWholeNumber(values.front(), icon) ? icon : kImageTypeDefaultIcon;
}

void CListBox_ImageType::DrawItemIcon(const DRAWITEMSTRUCT& item, DWORD option)
{
    if (dataMgr_ == nullptr) return;
    const int id = IconId(option);
    std::u16string layout;
    if (!dataMgr_->LoadStringResource("Layout", layout)) return;
    HMODULE module = dataMgr_->LoadResource(layout, static_cast<DWORD>(id), RT_GROUP_ICON);
    if (module == nullptr) return;
    auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
    if (icon == nullptr) return;
    // From the list's own left edge, not the item's.
    DrawIconEx(item.hDC, ScaleFor(item.hDC, 18, LOGPIXELSX), item.rcItem.top, icon, ScaleFor(item.hDC, 36, LOGPIXELSX),
               ScaleFor(item.hDC, 36, LOGPIXELSY), 0, nullptr, DI_NORMAL);
    // Loaded without LR_SHARED, the icon belongs to this call and would leak on each repaint if it
    // were not destroyed.
    DestroyIcon(icon);
}

void CListBox_ImageType::DrawItemText(const DRAWITEMSTRUCT& item, DWORD option)
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr) return;
    std::u16string text;
    if (!dataMgr_->GetOptionDisplayNameW(GetFeatureName(), dspInfo_->GetOption(option), text)) text.clear();
    RECT box = item.rcItem;
    // The icon ends at 18 + 36 = 54, so starting at 57 leaves a gap of 3 before the text.
    box.left = ScaleFor(item.hDC, 57, LOGPIXELSX);
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER);
    SetBkMode(item.hDC, oldMode);
}

void CListBox_ImageType::SetItemHeight()
{
    HDC dc = GetDC(ctrlWindow_);
    // Without a device context the height stays at the unscaled 38, two more than the icon needs.
    const int height = dc != nullptr ? ScaleFor(dc, 38, LOGPIXELSY) : 38;
    if (dc != nullptr) ReleaseDC(ctrlWindow_, dc);
    SendMessageW(ctrlWindow_, LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(ctrlWindow_, LB_SETITEMHEIGHT, 0, height);
}

}  // namespace Kvpf
