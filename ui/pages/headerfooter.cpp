/*
 * Supplies the header/footer dialog's controls: the font list, the list of printable items, the
 * colour swatches and the bold and italic captions. The data manager holds the settings; the
 * controls read them there when they refresh or draw and write choices back to it. An item of the
 * printed list leads to two further features, named by HfItemFeature, that hold whether and where
 * it prints. A double click advances the first of them through a temporary display info and posts
 * an update message.
 */
#include "pages/headerfooter.h"

#include <memory>
#include <vector>

#include "controls/dlgclasses/checks.h"
#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/lists.h"
#include "cstmessage.h"
#include "devcaps/fontsubstitute.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "watermark/print/hfinfo.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr DWORD kHfStandardFaceString = 20540;
constexpr DWORD kHfCaptionFaceString = 20555;
constexpr int kHfCaptionPoints = 10;
constexpr int kHfCaptionWeight = 700;

struct HfPositionRow {
    const char* keyword;
    DWORD stringId;
};
constexpr HfPositionRow kHfPositions[] = {{"LeftTop", 20521},    {"Top", 20522},    {"RightTop", 20523},
                                          {"LeftBottom", 20524}, {"Bottom", 20525}, {"RightBottom", 20526}};

std::string HfItemFeature(const std::string& item, const char* what) { return "HF" + item + what; }

}  // namespace

DWORD HeaderFooterPositionStringId(const std::string& keyword)
{
    for (const HfPositionRow& row : kHfPositions)
        if (keyword == row.keyword) return row.stringId;
    return 0;
}

// --- CDspInfo_HFFont

bool CDspInfo_HFFont::Initialize(const std::string& feature)
{
    if (!CDspInfo::Initialize(feature)) return false;
    ClearOptions();
    LoadFontOptions();
    return true;
}

void CDspInfo_HFFont::LoadFontOptions()
{
    if (dataMgr_ == nullptr) return;
    std::unique_ptr<CFontSubstitute> table = CFontSubstitute::Create(dataMgr_, dataMgr_->GetPrinterHandle());
    if (!table) return;
    std::vector<std::u16string> fonts;
    // The first device font is the "no substitute" entry, no font at all.
    if (SUCCEEDED(table->GetDeviceFonts(fonts)) && !fonts.empty()) fonts.erase(fonts.begin());
    table->GetTrueTypeFonts(fonts);
    // The keyword is left empty, so a font is known by its display text alone; UpdateValue and
    // SelectOption work with that name.
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) AddOption(std::string(), *font, 0);
    // Called for its side effect: an empty feature is filled with the standard face now. The
    // returned name is not needed.
    GetCurrentFontName();
}

std::u16string CDspInfo_HFFont::GetCurrentFontName()
{
    std::u16string name;
    if (dataMgr_ == nullptr) return name;
    if (dataMgr_->GetOptionW(featureName_, name) != S_OK) name.clear();
    if (!name.empty()) return name;
    // If the string cannot be loaded, an empty name is written and returned, and the next call
    // tries again.
    if (!dataMgr_->LoadDescriptionString(kHfStandardFaceString, name)) name.clear();
    dataMgr_->SetOptionW(featureName_, name);
    return name;
}

bool CDspInfo_HFFont::UpdateValue()
{
    const std::u16string name = GetCurrentFontName();
    // Index 0 stands when no name matches; the feature keeps its unmatched name. Among equal names
    // the first wins.
    DWORD index = 0;
    for (DWORD i = 0; i < options_.size(); ++i) {
        if (options_[i].displayText == name) {
            index = i;
            break;
        }
    }
    if (index == currentIndex_) return false;
    currentIndex_ = index;
    return true;
}

bool CDspInfo_HFFont::SelectOption(CCstMessageCreator*, DWORD position)
{
    // The position counts enabled options only, while the index counts them all, so each is tested
    // against its own total.
    const DWORD index = GetEnabledOption(position);
    // A position past the listed fonts names none.
    if (index >= options_.size() || position >= CountEnabledOptions(GetOptionCount()) || index == currentIndex_)
        return false;
    currentIndex_ = index;
    if (dataMgr_ != nullptr) dataMgr_->SetOptionW(featureName_, options_[index].displayText);
    return true;
}

// --- CListBox_HFPrintedItems

void CListBox_HFPrintedItems::ItemTexts(DWORD option, std::u16string& name, std::u16string& printing,
                                        std::u16string& position)
{
    name.clear();
    printing.clear();
    position.clear();
    if (dataMgr_ == nullptr || dspInfo_ == nullptr) return;
    const std::string item = dspInfo_->GetOption(option);
    if (!dataMgr_->GetOptionDisplayNameW(GetFeatureName(), item, name)) name.clear();
    const std::string printFeature = HfItemFeature(item, "ToPrint");
    std::string printed;
    if (dataMgr_->GetOptionA(printFeature, printed) != S_OK) return;
    if (!dataMgr_->GetOptionDisplayNameW(printFeature, printed, printing)) printing.clear();
    // Compares the keyword, not the display name. An item that is not printed shows no position.
    if (printed == "Off") return;
    std::string place;
    if (dataMgr_->GetOptionA(HfItemFeature(item, "Position"), place) != S_OK) return;
    const DWORD id = HeaderFooterPositionStringId(place);
    std::u16string text;
    if (id != 0 && dataMgr_->LoadDescriptionString(id, text)) ExtractCtrlText(position, text);
}

void CListBox_HFPrintedItems::DrawItemText(const DRAWITEMSTRUCT& item, DWORD option)
{
    std::u16string texts[3];
    ItemTexts(option, texts[0], texts[1], texts[2]);
    const LONG right = item.rcItem.right;
    // Column edges at a half and two thirds of the row: a right edge of 300 gives 0, 150, 200 and
    // 300. The row is taken to start at 0; rcItem.left is not used.
    const LONG edges[4] = {0, right / 2, 2 * right / 3, right};
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    for (int column = 0; column < 3; ++column) {
        RECT box{edges[column] + 1, item.rcItem.top, edges[column + 1], item.rcItem.bottom};
        DrawTextW(item.hDC, texts[column].c_str(), static_cast<int>(texts[column].size()), &box,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    SetBkMode(item.hDC, oldMode);
}

int CListBox_HFPrintedItems::Refresh()
{
    const int result = CCtrlBase::Refresh();
    // The row texts come from the items' ToPrint and Position features, which can change while the
    // list's own value does not, so the rows are redrawn each time.
    if (ctrlWindow_ != nullptr) InvalidateRect(ctrlWindow_, nullptr, TRUE);
    return result;
}

LRESULT CListBox_HFPrintedItems::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) == LBN_DBLCLK) return OnDoubleClick(msg) ? 1 : 0;
    return CListBox::OnCommand(msg);
}

bool CListBox_HFPrintedItems::OnDoubleClick(CMsgInfo& msg)
{
    if (owner_ != nullptr && owner_->GetPermission() == 0) return true;
    if (dataMgr_ == nullptr || dspInfo_ == nullptr) return false;
    const std::string printFeature = HfItemFeature(dspInfo_->GetOption(dspInfo_->GetCurrentIndex()), "ToPrint");
    std::unique_ptr<CDspInfo> printing(CDspInfo::CreateDspInfo(dataMgr_, printFeature, nullptr));
    if (!printing) return false;
    printing->Refresh(printFeature);
    printing->UpdateValue();
    if (printing->GetState() == kCtrlStateDisabled) return false;
    // SelectOption takes a position among the enabled options, not an index, so the next index is
    // turned into the count of enabled options before it. With options 0, 1 and 2 and 1 disabled,
    // the step from 0 goes to index 2, which is position 1.
    const DWORD position = printing->CountEnabledOptions(printing->GetNextEnabledIndex());
    auto messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
    if (!printing->SelectOption(messages.get(), position)) return false;
    msg.PostUpdateMessage();
    if (ctrlWindow_ != nullptr) InvalidateRect(ctrlWindow_, nullptr, TRUE);
    return true;
}

// --- CComboBox_HFFont

bool CComboBox_HFFont::Initialize(CToolTip* toolTip)
{
    if (dspInfo_ != nullptr) return true;
    SetDspInfo(new CDspInfo_HFFont(dataMgr_, nullptr));
    SetToolTip(toolTip);
    if (!IsFeatureAvailable()) {
        Update();
        return false;
    }
    return true;
}

// --- CComboBox_HFFontColor

void CComboBox_HFFontColor::DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option)
{
    if (dspInfo_ == nullptr) return;
    COLORREF colour = 0;
    if (!HeaderFooterColour(dspInfo_->GetOption(option), colour)) colour = 0;
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(item.hDC, &metrics)) return;
    const int side = metrics.tmHeight;
    const int left = item.rcItem.left;
    // Centres the square in the row: a row 20 high with text 16 high starts it 2 pixels down.
    const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(item.hDC, pen);
    HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
    Rectangle(item.hDC, left, top, left + side, top + side);
    // GDI objects must not be deleted while selected into a device context, so the old brush and
    // pen go back first.
    SelectObject(item.hDC, oldBrush);
    SelectObject(item.hDC, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// --- CCheckBox_HFFontBoldItalic

int CCheckBox_HFFontBoldItalic::EndUpdate()
{
    // The font is made once; if creation fails, the next call tries again.
    if (GetCaptionFont() == nullptr) {
        if (HDC dc = GetDC(dialog_)) {
            // Ten points at the screen's resolution: at 96 dpi, 96 * 10 / 72 gives 13. The minus
            // sign asks for that character height instead of a cell height.
            const int height = -MulDiv(GetDeviceCaps(dc, LOGPIXELSY), kHfCaptionPoints, 72);
            ReleaseDC(dialog_, dc);
            std::string feature;
            const bool italic = dataMgr_ != nullptr && dataMgr_->GetLayoutFeature(name_, feature) &&
                                feature == "HFFontItalic";
            std::u16string face;
            if (dataMgr_ == nullptr || !dataMgr_->LoadDescriptionString(kHfCaptionFaceString, face)) face.clear();
            HFONT font = CreateFontW(height, 0, 0, 0, kHfCaptionWeight, italic ? TRUE : FALSE, 0, 0, 0, 0, 0, 0, 0,
                                     face.c_str());
            if (font != nullptr) {
                SetCaptionFont(font);
                if (ctrlWindow_ != nullptr) SendMessageW(ctrlWindow_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            }
        }
    }
    return Refresh();
}

}  // namespace Kvpf
