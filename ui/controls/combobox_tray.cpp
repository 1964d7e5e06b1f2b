/*
 * Works out which paper trays the list can describe and paints the paper loaded in each one beside
 * its name. Initialize writes the visible trays to the setting "ValidTray" and reads them back
 * into validTrays_, which the drawing relies on. For an item being drawn, GetTrayPosition turns
 * the option into a position, GetTrayPaperNumber turns that into a tray number, and TraySetting
 * reads the settings whose names end in that number. The paper texts are read again at each
 * drawing, so a repaint is enough to show changed settings, and Refresh forces one.
 */
#include "controls/combobox_tray.h"

#include <algorithm>
#include <cstdlib>
#include <list>

#include "controls/menu_paperindevice.h"
#include "cstrecords.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/gdi.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {
namespace {

// The constraint code by which StoreValidTrays drops a tray; trays constrained with another code
// stay in the list.
constexpr std::int32_t kHiddenKind = 9;
constexpr DWORD kSizeBracketsId = 35091;
constexpr DWORD kTypeBracketsId = 35092;
// The feed directions in the device's usual convention.
constexpr DWORD kLongEdgeFeedText = 35089;
constexpr DWORD kShortEdgeFeedText = 35090;
constexpr WORD kIconLongEdgeFeed = 22720;
constexpr WORD kIconShortEdgeFeed = 22721;
// Column positions in dialog units (A also 14 pixels to the right).
constexpr int kColumnA = 71;
constexpr int kColumnB = 123;
constexpr int kColumnC = 164;
constexpr int kColumnAPixels = 14;

// "STR(32)" holds 31 characters and its terminator.
std::size_t TextCapacity(IDataMgr& data, const std::string& feature)
{
    // A type that is not of the form "STR(n)" gives npos, a limit JoinValidTrays cannot reach, so
    // the list is then not cut.
    std::vector<std::string> type;
    if (FAILED(data.GetFeatureAttributeList(feature, "*DataType:", type)) || type.empty()) return std::string::npos;
    const std::string& text = type.front();
    std::int32_t size = 0;
    // The prefix test comes first, so back() is not called on an empty text, and "STR(" alone
    // fails on its last character before substr is reached.
    if (text.rfind("STR(", 0) != 0 || text.back() != ')' ||
        !ParseWholeNumber(std::string_view(text).substr(4, text.size() - 5), size))
        return std::string::npos;
    // With n of 1 or less there is no room beside the terminator, and a capacity of 0 keeps every
    // tray out.
    return size > 1 ? static_cast<std::size_t>(size - 1) : 0;
}

// Turns a horizontal distance in dialog units into pixels for this dialog's font, so the columns
// scale with the dialog.
int DialogX(HWND dialog, int units)
{
    RECT rect{units, 0, units, 0};
    MapDialogRect(dialog, &rect);
    return rect.left;
}

}  // namespace

std::string JoinValidTrays(const std::vector<std::string>& trays, std::size_t capacity)
{
    std::string joined;
    for (const std::string& tray : trays) {
        // The 1 is for the "#". With a capacity of 31 and names like "Tray1" an entry takes 6
        // characters: five entries make 30, a sixth would need 36, and the loop ends there.
        if (joined.size() + tray.size() + 1 > capacity) break;
        joined += tray + "#";
    }
    return joined;
}

bool CComboBox_InputBinAndPaperInfo::Initialize(CToolTip* toolTip)
{
    const bool known = CComboBox::Initialize(toolTip);
    // Stored before loaded: the list is read back from the setting, so validTrays_ matches what
    // the setting kept after a cut.
    StoreValidTrays();
    LoadValidTrays();
    return known;
}

void CComboBox_InputBinAndPaperInfo::StoreValidTrays()
{
    if (dataMgr_ == nullptr) return;
    CCstOptionsInfo constrained;
    std::vector<std::string> hidden;
    if (dataMgr_->CollectConstrainedOptions(nullptr, 0, "InputBin", constrained))
        for (const CCstOptionsInfo::Item& item : constrained.GetItems())
            if (item.code == kHiddenKind) hidden.push_back(item.option);
    // The macro gives the order of the trays, and dropping the hidden ones must not change it,
    // since places in this order become positions in GetTrayPosition. An empty sequence stores an
    // empty text, and no option then has a position.
    std::list<std::string> sequence;
    dataMgr_->EvaluateMacro("@CM_InputBin_ADCSequence", "InputBin", sequence);
    std::vector<std::string> valid;
    for (const std::string& tray : sequence)
        if (std::find(hidden.begin(), hidden.end(), tray) == hidden.end()) valid.push_back(tray);
    // The setting holds what its data type declares: the list ends at the
    // last tray that fits whole.
    dataMgr_->SetOptionA("ValidTray", JoinValidTrays(valid, TextCapacity(*dataMgr_, "ValidTray")));
}

void CComboBox_InputBinAndPaperInfo::LoadValidTrays()
{
    // Cleared first, so a setting that cannot be read leaves no trays from an earlier load.
    validTrays_.clear();
    std::string stored;
    if (dataMgr_ == nullptr || FAILED(dataMgr_->GetOptionA("ValidTray", stored))) return;
    std::size_t start = 0;
    for (std::size_t end = stored.find('#'); end != std::string::npos; end = stored.find('#', start)) {
        // A name counts only when a "#" closes it, and empty names are skipped: "Tray1##Tray2#"
        // gives two trays.
        if (end > start) validTrays_.push_back(stored.substr(start, end - start));
        start = end + 1;
    }
}

int CComboBox_InputBinAndPaperInfo::Refresh()
{
    // The base looks at this control's own feature, while the rows also show settings such as
    // "PaperSize_Tray1"; hence the repaint below, whatever the base finds.
    const int result = CCtrlBase::Refresh();
    // The tray texts follow other settings.
    InvalidateRect(ctrlWindow_, nullptr, TRUE);
    UpdateWindow(ctrlWindow_);
    return result;
}

int CComboBox_InputBinAndPaperInfo::GetTrayPosition(DWORD option)
{
    if (dspInfo_ == nullptr) return -1;
    int bypass = -1;
    int counted = 0;
    // Counts the visible options in front of "Bypass", leaving out the automatic ones, to learn
    // which position the bypass takes.
    for (DWORD i = 0; i < dspInfo_->GetOptionCount(); ++i) {
        const std::string& name = dspInfo_->GetOption(i);
        if (name == "Bypass" && dspInfo_->GetOptionState(i) != kCtrlStateHidden) {
            bypass = counted + 1;
            break;
        }
        if (name != "Auto" && name != "Auto_Type_Color" && dspInfo_->GetOptionState(i) != kCtrlStateHidden) ++counted;
    }
    const std::string& name = dspInfo_->GetOption(option);
    const auto found = std::find(validTrays_.begin(), validTrays_.end(), name);
    if (found == validTrays_.end()) return -1;
    const int place = static_cast<int>(found - validTrays_.begin()) + 1;
    // Places at or behind the bypass move up by one. With the options Auto, Tray1, Bypass, Tray2
    // and the valid trays Tray1, Tray2 the bypass is at 2: Tray1 stays at 1 and Tray2 goes from 2
    // to 3. Without a visible bypass each place moves up, as if the bypass stood first.
    return bypass < 0 || place >= bypass ? place + 1 : place;
}

std::string CComboBox_InputBinAndPaperInfo::TraySetting(const char* prefix, int tray)
{
    std::string value;
    if (FAILED(dataMgr_->GetOptionA(prefix + std::to_string(tray), value))) value.clear();
    return value;
}

void CComboBox_InputBinAndPaperInfo::DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option)
{
    DrawItemIcon(item, option);
    const int position = GetTrayPosition(option);
    // LoadValidTrays fills validTrays_ only after checking the manager for null, so an option with
    // a position implies a usable dataMgr_.
    if (position < 0) return;
    const std::string direction = TraySetting("PaperDirection_Tray", GetTrayPaperNumber(*dataMgr_, position));
    std::string feed;
    const bool frontBack = SUCCEEDED(dataMgr_->GetOptionA("pfsst_FeedDirection", feed)) && feed == "FB";
    // Stays 0 for a direction other than "SEF" and "LEF", and no icon is drawn then.
    WORD id = 0;
    if (direction == "SEF") id = frontBack ? kIconShortEdgeFeed : kIconLongEdgeFeed;
    if (direction == "LEF") id = frontBack ? kIconLongEdgeFeed : kIconShortEdgeFeed;
    std::u16string libraries;
    if (id == 0 || !dataMgr_->LoadStringResource("Layout", libraries)) return;
    HMODULE module = dataMgr_->LoadResource(libraries, id, RT_GROUP_ICON);
    if (module == nullptr) return;
    auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED));
    if (icon == nullptr) return;
    DrawIcon(item.hDC, DialogX(dialog_, kColumnA), item.rcItem.top, icon);
    DestroyIcon(icon);
}

void CComboBox_InputBinAndPaperInfo::DrawColumnText(HDC dc, const RECT& item, int left, int right,
                                                    const std::u16string& text)
{
    if (text.empty() || right <= left) return;
    RECT rect{left, item.top, right, item.bottom};
    // Transparent, so that the item's background painted earlier, such as the selection colour,
    // shows behind the text.
    const int previous = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    SetBkMode(dc, previous);
}

bool CComboBox_InputBinAndPaperInfo::PaperTypeText(const std::string& feature, const std::string& option,
                                                   DWORD bracketsId, std::u16string& text)
{
    // Transparencies are named by a text of their own, not by the option.
    if (option == "OHP") return dataMgr_->GetFeatureDisplayNameW("OHPPaperTypeDisplayName", text) && !text.empty();
    return PaperOptionText(*dataMgr_, feature, option, bracketsId, text);
}

std::string CComboBox_InputBinAndPaperInfo::BypassTypeFeature()
{
    std::string pdl;
    // The empty name makes DrawItemText leave out the bypass type.
    if (FAILED(dataMgr_->GetOptionA("PDLKind", pdl))) return {};
    if (pdl != "PS") return "BypassPaperType";
    if (name_ == "CMB_D009_OHPPaperTray") {
        // The transparency tray list shows the paper the bypass will take:
        // the job's own type when the job feeds from the bypass, else the
        // transparencies' type.
        std::string bin;
        if (FAILED(dataMgr_->GetOptionA("InputBin", bin))) return {};
        return bin == "Bypass" ? "PaperType" : "OHPPaperType";
    }
    // On PostScript the job's own paper type is the one the bypass tray
    // feeds the job's paper from: the bypass tray's paper type is hidden
    // there and no job carries it (the paper summary names the same). The
    // covers' and separators' lists keep the bypass tray's type.
    return GetFeatureName() == "InputBin" ? "PaperType" : "BypassPaperType";
}

bool CComboBox_InputBinAndPaperInfo::FeedDirectionText(int tray, std::u16string& text)
{
    const std::string direction = TraySetting("PaperDirection_Tray", tray);
    if (direction != "LEF" && direction != "SEF") return false;
    std::string feed;
    const bool frontBack = SUCCEEDED(dataMgr_->GetOptionA("pfsst_FeedDirection", feed)) && feed == "FB";
    // "FB" swaps the two texts: "LEF" is long edge without it and short edge with it, "SEF" the
    // other way round.
    const DWORD id = (direction == "LEF") != frontBack ? kLongEdgeFeedText : kShortEdgeFeedText;
    return dataMgr_->LoadDescriptionString(id, text) && !text.empty();
}

void CComboBox_InputBinAndPaperInfo::DrawItemText(DRAWITEMSTRUCT& item, DWORD option)
{
    // The base draws the option's own text first; the paper columns are then added over the same
    // row.
    CComboBox::DrawItemText(item, option);
    if (dspInfo_ == nullptr) return;
    // The extra pixels are meant for 96 dpi and scale with the device: 14 there, 28 at 192 dpi.
    // They keep the text clear of the start of the column, where DrawItemIcons puts the feed icon.
    const int columnA = DialogX(dialog_, kColumnA) + MulDiv(kColumnAPixels, GetDeviceCaps(item.hDC, LOGPIXELSX), 96);
    const int columnB = DialogX(dialog_, kColumnB);
    const int columnC = DialogX(dialog_, kColumnC);
    const int right = item.rcItem.right;
    const std::string& name = dspInfo_->GetOption(option);
    std::u16string text;
    // Each row names a paper in the same columns: its size, its type, its
    // colour. The automatic tray and the bypass tray take the job's paper,
    // whose size leads as a tray's loaded size does.
    if (name == "Auto" || name == "Bypass") {
        std::string size;
        if (SUCCEEDED(dataMgr_->GetOptionA("PaperSize", size)) &&
            PaperOptionText(*dataMgr_, "PaperSize", size, kSizeBracketsId, text))
            DrawColumnText(item.hDC, item.rcItem, columnA, columnB, text);
    }
    if (name == "Auto") {
        std::string type, color;
        if (SUCCEEDED(dataMgr_->GetOptionA("PaperType", type)) && type != "None" &&
            PaperTypeText("PaperType", type, 0, text))
            DrawColumnText(item.hDC, item.rcItem, columnB, columnC, text);
        if (SUCCEEDED(dataMgr_->GetOptionA("PaperColor", color)) && PaperOptionText(*dataMgr_, "PaperColor", color, 0, text))
            DrawColumnText(item.hDC, item.rcItem, columnC, right, text);
        return;
    }
    if (name == "Bypass") {
        const std::string feature = BypassTypeFeature();
        std::string type;
        if (!feature.empty() && SUCCEEDED(dataMgr_->GetOptionA(feature, type)) &&
            PaperTypeText(feature, type, kTypeBracketsId, text)) {
            // PaperTypeText returns the transparencies' text whole and ignores the brackets id for
            // it, so its bracketed part is removed here.
            if (type == "OHP") StripTypeBrackets(text);
            DrawColumnText(item.hDC, item.rcItem, columnB, right, text);
        }
        return;
    }
    const int position = GetTrayPosition(option);
    if (position < 0) return;
    const int tray = GetTrayPaperNumber(*dataMgr_, position);
    std::u16string size, direction;
    const bool hasSize = TraySizeText(*dataMgr_, TraySetting("PaperSize_Tray", tray), size);
    const bool hasDirection = FeedDirectionText(tray, direction);
    // Size and direction share the first column; either one is drawn alone when the other is
    // missing.
    if (hasSize && hasDirection) size += u" " + direction;
    if (hasSize || hasDirection) DrawColumnText(item.hDC, item.rcItem, columnA, columnB, hasSize ? size : direction);
    std::u16string color;
    // The colour is looked up before the type is drawn, because the type may run on to the right
    // edge when there is no colour.
    const bool hasColor = PaperOptionText(*dataMgr_, "PaperColor", TraySetting("PaperColor_Tray", tray), 0, color);
    if (PaperTypeText("PaperType", TraySetting("PaperType_Tray", tray), kTypeBracketsId, text))
        DrawColumnText(item.hDC, item.rcItem, columnB, hasColor ? columnC : right, text);
    if (hasColor) DrawColumnText(item.hDC, item.rcItem, columnC, right, color);
}

void CComboBox_InputBinAndPaperInfo::StripTypeBrackets(std::u16string& text)
{
    // When the library or the bracket characters cannot be loaded, the text stays as it is.
    std::u16string library, brackets;
    if (dataMgr_->LoadStringResource("String", library) && dataMgr_->LoadString(library, kTypeBracketsId, brackets))
        StripBracketedPart(text, brackets);
}

}  // namespace Kvpf
