/*
 * Message handlers that turn input in the watermark edit dialog into settings in the data manager,
 * which is the state the controls share. The chooser buttons have one click handler that calls the
 * virtual RunCommonDialog and then posts an update. The colour and font choosers start their
 * dialog from the stored value and write back what the user accepts. The Defaults button replaces
 * a whole set of settings through the watermark list, so there the names are read before the
 * selection and written after it.
 */
#include "support/convert.h"
#include "watermark/wmeditctrls.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

#include "controls/filedialog.h"
#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "watermark/minigdi/minigdi.h"
#include "watermark/wmcontrols.h"
#include "watermark/wmlist.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/files.h"

namespace Kvpf {

bool g_skipNextPreviewPress = false;

namespace {

constexpr DWORD kNewWatermarkText = 21091;
constexpr DWORD kBitmapFilterText = 41137;
constexpr DWORD kBitmapFilterPattern = 41138;
constexpr DWORD kBitmapInitialFolder = 41140;
constexpr int kCustomColours = 16;
// CF_LIMITSIZE makes the dialog honour nSizeMin and nSizeMax, and CF_INITTOLOGFONTSTRUCT makes it
// open on the font passed in; without them RunCommonDialog would fill those fields in vain.
constexpr DWORD kFontDialogFlags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_TTONLY;
constexpr int kBitmapDialogFlags = 0x229804;  // hide read-only, path and file must exist, no network, long names

// The integer value of the first item of a feature attribute.
bool FirstAttributeNumber(IDataMgr* dataMgr, const char* feature, const char* attribute, int& value)
{
    std::vector<std::string> values;
    if (dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) return false;
    std::int32_t number = 0;
    // The result goes through a local, so the caller's value stays untouched when the text is not
    // a number.
    if (!ParseWholeNumber(values.front(), number)) return false;
    value = number;
    return true;
}

bool IsAllWhiteSpace(const std::u16string& text)
{
    // An empty text also gives true here, so a caller that accepts empty text has to test for it
    // first.
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; });
}

}  // namespace

std::u16string WatermarkResourceString(IDataMgr* dataMgr, DWORD id)
{
    std::u16string library;
    std::u16string text;
    if (dataMgr == nullptr || !dataMgr->LoadStringResource("String", library) ||
        !dataMgr->LoadString(library, id, text))
        text.clear();
    return text;
}

// --- CEditBox_WmName

bool CEditBox_WmName::OnChange(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    // A change notification that brings the text already held stops here, so a box refilled from
    // its own setting posts no further update.
    if (text == dspInfo_->GetText()) return true;
    dspInfo_->SetText(text);
    if (dspInfo_->ApplyValue()) msg.PostUpdateMessage();
    SendMessageW(ctrlWindow_, EM_EMPTYUNDOBUFFER, 0, 0);
    return true;
}

// lastText_ holds the last text that passed the check on leaving. A refused text is replaced by it
// after the message, and the focus returns to the box, so the user cannot move on with the bad
// entry.
bool CEditBox_WmName::OnKillFocus(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || !CanValidate(&msg)) return false;
    std::u16string text;
    GetText(text);
    if (IsValidText(text)) {
        lastText_ = text;
        return true;
    }
    ShowInputError();
    SetText(lastText_);
    SetFocus(ctrlWindow_);
    return false;
}

bool CEditBox_WmName::IsValidText(const std::u16string& text)
{
    if (!CEditBoxMBCS::IsValidText(text)) return false;
    // Empty text is left to the length limits of the base class; the white space test applies to
    // text with at least one character.
    return text.empty() || !IsAllWhiteSpace(text);
}

void CEditBox_WmName::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    const std::string feature = GetFeatureName();
    CCstMessage_96(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show(feature);
}

// --- CRadioButtons_WmPosition

LRESULT CRadioButtons_WmPosition::OnCommand(CMsgInfo& msg)
{
    if (dspInfo_ != nullptr && dataMgr_ != nullptr) {
        std::size_t checked = radios_.size();
        for (std::size_t n = 0; n < radios_.size(); ++n) {
            if (radios_[n].id != 0 && IsDlgButtonChecked(dialog_, radios_[n].id) == BST_CHECKED) {
                checked = n;
                break;
            }
        }
        // This has to run before the base handler, while the option still holds the previous
        // anchor. With index 4 current, a click on button 0 clears both offsets, and a second
        // click on button 4 keeps them. When no button is found checked, the offsets are cleared
        // too.
        if (checked == radios_.size() || checked != dspInfo_->GetCurrentIndex()) {
            dataMgr_->SetOptionInt("wmHorizontal", 0);
            dataMgr_->SetOptionInt("wmVertical", 0);
        }
    }
    return CRadioButtons::OnCommand(msg);
}

// --- The chooser buttons

LRESULT CButton_WatermarkChooser::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    RunCommonDialog();
    // Posted after a cancelled dialog as well; the refresh then finds the settings unchanged.
    msg.PostUpdateMessage();
    return 1;
}

const std::u16string& CButton_WatermarkChooser::GetValueText()
{
    SetTextKind(kTextKindButton);
    return CCtrlBase::GetValueText();
}

void CButton_OpenStampColor::RunCommonDialog()
{
    std::int32_t colour = 0;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionInt("wmColor", colour) != S_OK) return;
    COLORREF custom[kCustomColours];
    std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
    // The dialog needs an array of 16 custom colours. It is local, so colours the user mixes are
    // gone after the call; the current colour takes the first slot and the others start white.
    custom[0] = static_cast<COLORREF>(colour);
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog_;
    choose.rgbResult = static_cast<COLORREF>(colour);
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT;
    if (ChooseColorW(&choose) == 1) dataMgr_->SetOptionInt("wmColor", static_cast<std::int32_t>(choose.rgbResult));
}

CButton_OpenStampFont::CButton_OpenStampFont(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& pageName)
    : CButton_WatermarkChooser(owner, dataMgr, dialog, name, pageName), screen_(new GDIInfo)
{
}

// Defined here because the header only forward declares GDIInfo, and unique_ptr needs the complete
// type to delete it.
CButton_OpenStampFont::~CButton_OpenStampFont() = default;

bool CButton_OpenStampFont::ReadLogFont(LOGFONTW& font)
{
    // The setting is stored as the raw bytes of the structure, so a different layout would misread
    // stored fonts.
    static_assert(sizeof(LOGFONTW) == 92);
    DWORD size = sizeof font;
    font = LOGFONTW{};
    if (dataMgr_ == nullptr ||
        dataMgr_->GetOptionString("wmLogfont", reinterpret_cast<BYTE*>(&font), &size) != S_OK)
        return false;
    // Points become pixels, negated because a negative lfHeight means character height, not cell
    // height. At 96 dpi, 12 points give -MulDiv(12, 96, 72) = -16.
    font.lfHeight = -MulDiv(font.lfHeight, screen_->dpiY, 72);
    font.lfWidth = -MulDiv(font.lfWidth, screen_->dpiX, 72);
    return true;
}

// Needs a non-null dataMgr_, which RunCommonDialog has ensured through ReadLogFont. The font comes
// by value, so the conversion leaves the caller's copy in pixels. At 96 dpi, -16 becomes
// -MulDiv(-16, 72, 96) = 12 points again.
bool CButton_OpenStampFont::StoreLogFont(LOGFONTW font)
{
    font.lfHeight = -MulDiv(font.lfHeight, 72, screen_->dpiY);
    font.lfWidth = -MulDiv(font.lfWidth, 72, screen_->dpiX);
    return dataMgr_->SetOptionString("wmLogfont", reinterpret_cast<const BYTE*>(&font), sizeof font) == S_OK;
}

void CButton_OpenStampFont::RunCommonDialog()
{
    LOGFONTW font{};
    if (!ReadLogFont(font)) return;
    int maximum = 0, minimum = 0;
    // The limits come from the attributes of the setting, in points as the dialog expects. If one
    // is unreadable or the range is empty, no dialog opens.
    if (!FirstAttributeNumber(dataMgr_, "wmLogfont", "*MaxValue:", maximum) ||
        !FirstAttributeNumber(dataMgr_, "wmLogfont", "*MinValue:", minimum) || minimum >= maximum)
        return;
    std::int32_t colour = 0;
    if (dataMgr_->GetOptionInt("wmColor", colour) != S_OK) colour = 0;
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog_;
    choose.lpLogFont = &font;
    choose.rgbColors = static_cast<COLORREF>(colour);
    choose.Flags = kFontDialogFlags;
    choose.nSizeMin = minimum;
    choose.nSizeMax = maximum;
    if (ChooseFontW(&choose) != 0) StoreLogFont(font);
}

LRESULT CButton_OpenSelectBitmap::OnCommand(CMsgInfo& msg)
{
    const LRESULT result = CButton_WatermarkChooser::OnCommand(msg);
    // Set after the base handler returns, when the file dialog has closed, and also when the user
    // cancelled it.
    if (HIWORD(msg.wParam) == BN_CLICKED) g_skipNextPreviewPress = true;
    return result;
}

void CButton_OpenSelectBitmap::RunCommonDialog()
{
    if (dataMgr_ == nullptr) return;
    CCommOpenFileDlg dialog(dialog_, dataMgr_);
    dialog.AddFilter(WatermarkResourceString(dataMgr_, kBitmapFilterText),
                     WatermarkResourceString(dataMgr_, kBitmapFilterPattern));
    WCHAR current[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    // The call returns 0 on failure and the needed size when the buffer is too small, so both
    // cases fall back to the folder from the resources.
    dialog.SetInitialDir(length > 0 && length < MAX_PATH ? std::u16string(current, length)
                                                          : WatermarkResourceString(dataMgr_, kBitmapInitialFolder));
    dialog.SetFlags(kBitmapDialogFlags);
    std::u16string folder, file;
    if (!dialog.Show(folder, file)) return;
    // The parts are joined as they come, so the separator must already be in what Show returns.
    dataMgr_->SetOptionW("wmBitmap", folder + file);
}

// --- CButton_DefaultWatermark

CButton_DefaultWatermark::CButton_DefaultWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                   const std::string& name, const std::string& pageName)
    : CButton(owner, dataMgr, dialog, name, pageName), list_(CWaterMarkList::GetInstance(dataMgr))
{
}

void CButton_DefaultWatermark::ExecuteDefaultCommand()
{
    if (dataMgr_ == nullptr || list_ == nullptr) return;
    std::u16string name, oldName;
    std::string isNew;
    if (dataMgr_->GetOptionW("wmName", name) != S_OK) name.clear();
    if (dataMgr_->GetOptionW("wmOldName", oldName) != S_OK) oldName.clear();
    if (dataMgr_->GetOptionA("IsNewWatermark", isNew) != S_OK) isNew.clear();
    // Reloading needs both a predefined old name and exactly "False". An unreadable flag was
    // cleared above and therefore counts as a new watermark.
    if (!list_->ExistsPredefined(oldName) || isNew != "False") {
        list_->Select(dataMgr_, std::u16string());
        name = WatermarkResourceString(dataMgr_, kNewWatermarkText);
        // The placeholder text serves as both the watermark's text and, below, its name.
        dataMgr_->SetOptionW("wmText", name);
    } else {
        list_->Select(dataMgr_, oldName);
    }
    // Written after Select, so a reloaded watermark keeps the name the dialog had before, even if
    // Select changes the setting.
    dataMgr_->SetOptionW("wmName", name);
    std::string value;
    // The preview goes back to the current paper; a value that cannot be read leaves its preview
    // setting as it was.
    if (dataMgr_->GetOptionA("PaperSize", value) == S_OK) dataMgr_->SetOptionA("wmPreviewPaperSize", value);
    if (dataMgr_->GetOptionA("Orientation", value) == S_OK) dataMgr_->SetOptionA("wmPreviewOrientation", value);
}

}  // namespace Kvpf
