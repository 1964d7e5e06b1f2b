// The tooltips of the finishing picture's icons: see finishingtooltips.h.
#include "pages/finishing/finishingtooltips.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "controls/tooltip.h"
#include "idatamgr.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/pagesettings.h"
#include "support/accesskeys.h"
#include "support/convert.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// Fills six fixed-size tip entries from the current settings and hands them to a tooltip control.
// InitTools has to run first: it allocates the entries and registers the tools that UpdateTools
// later moves and rewrites. UpdateTools runs the builders through BuildTexts; a builder clears its
// entry, gathers lines in a local Working and copies them over in Finish, so leaving early keeps
// the entry empty and hidden. The limit of 255 leaves the last of an entry's 256 characters for
// the terminator.
constexpr std::size_t kTipTextMax = 255;

}  // namespace

CFinishingBitmapTT::CFinishingBitmapTT(CToolTip* toolTip, IDataMgr* dataMgr, CFinishingBitmap* picture)
    : toolTip_(toolTip), dataMgr_(dataMgr), picture_(picture)
{
}

CFinishingBitmapTT::~CFinishingBitmapTT() = default;

bool CFinishingBitmapTT::InitTools()
{
    // A repeated call keeps the existing array. The trailing parentheses zero the new entries, so
    // all of them start hidden and with empty text.
    if (entries_ == nullptr) {
        entries_.reset(new (std::nothrow) Entry[kFinishingToolCount]());
        if (entries_ == nullptr) return false;
    }
    // Without a tooltip control the entries still exist, so the texts can be built and read
    // through Describe.
    if (toolTip_ == nullptr) return true;
    for (int i = 0; i < kFinishingToolCount; ++i)
        toolTip_->AddToolRect(kFinishingFirstTool + static_cast<UINT_PTR>(i), RECT{0, 0, 0, 0},
                              std::u16string(entries_[i].text));
    return true;
}

bool CFinishingBitmapTT::UpdateTools(HWND dialog, int pictureId)
{
    if (dialog == nullptr || entries_ == nullptr) return false;
    BuildTexts();
    RECT picture{};
    HWND item = GetDlgItem(dialog, pictureId);
    // GetWindowRect gives screen coordinates, while the tool rectangles are laid out in the
    // dialog's client area. The RECT is mapped as two points, its top left and bottom right
    // corners.
    if (item != nullptr && GetWindowRect(item, &picture))
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&picture), 2);
    if (toolTip_ == nullptr) return true;
    for (int i = 0; i < kFinishingToolCount; ++i) {
        const UINT_PTR id = kFinishingFirstTool + static_cast<UINT_PTR>(i);
        // Stays empty for a hidden entry, which takes away the area an earlier refresh may have
        // given the tool.
        RECT rect{0, 0, 0, 0};
        if (entries_[i].shown == 1) {
            // The icons run down columns of four. Entry 5 is in column 1, row 1: its left edge is
            // 34 * 1 + 2 = 36 and its top 32 * 1 = 32 from the picture's corner, and it measures
            // 32 by 32.
            rect.left = picture.left + 34 * (i / 4) + 2;
            rect.top = picture.top + 32 * (i % 4);
            rect.right = rect.left + 32;
            rect.bottom = rect.top + 32;
        }
        toolTip_->NewToolRect(id, rect);
        toolTip_->UpdateTipText(id, std::u16string(entries_[i].text));
    }
    return true;
}

bool CFinishingBitmapTT::BuildTexts()
{
    // BuildFinishing and BuildFolding use dataMgr_ without testing it, so they depend on this
    // check.
    if (entries_ == nullptr || dataMgr_ == nullptr) return false;
    for (int i = 0; i < kFinishingToolCount; ++i) {
        if (RunBuilder(i) != 0) continue;
        // The tips of the builders not run would describe earlier settings:
        // they are cleared rather than kept.
        for (int later = i + 1; later < kFinishingToolCount; ++later) ClearEntry(later);
        break;
    }
    // A builder that stopped the run still counts as success here; false means only that the
    // entries or the data manager are missing.
    return true;
}

int CFinishingBitmapTT::RunBuilder(int entry)
{
    // Each case number must match the entry index its builder clears and fills. Any number outside
    // 0 to 4 ends in BuildFolding, so a further tool needs a case of its own.
    switch (entry) {
    case 0: return BuildOrientation();
    case 1: return BuildCollate();
    case 2: return BuildCovers();
    case 3: return BuildWatermark();
    case 4: return BuildFinishing();
    default: return BuildFolding();
    }
}

std::u16string CFinishingBitmapTT::Describe() const
{
    std::u16string text;
    if (entries_ == nullptr) return text;
    for (int i = 0; i < kFinishingToolCount; ++i) {
        if (entries_[i].shown != 1) continue;
        std::u16string tip(entries_[i].text);
        // One listing line a tip: line breaks shown as " / ".
        for (std::size_t at = 0; (at = tip.find_first_of(u"\r\n", at)) != std::u16string::npos;) {
            // Takes in the whole run of break characters, so that "A\r\nB" becomes "A / B" with
            // one separator. The search then goes on 3 characters later, behind the inserted text.
            std::size_t end = at;
            while (end < tip.size() && (tip[end] == u'\r' || tip[end] == u'\n')) ++end;
            tip.replace(at, end - at, u" / ");
            at += 3;
        }
        text += u"\ntip " + Utf8ToWide(std::to_string(kFinishingFirstTool + static_cast<UINT_PTR>(i))) + u": " + tip;
    }
    return text;
}

void CFinishingBitmapTT::AppendText(Working& working, const std::u16string& text)
{
    std::u16string own;
    if (picture_ != nullptr)
        picture_->ExtractCtrlText(own, text);
    else
        own = text;
    own = StripAccessKeys(own);
    // The inner min keeps the unsigned subtraction from wrapping. With 250 characters present the
    // room is 5, and a text of 10 loses its last 5 without any error.
    const std::size_t room = kTipTextMax - std::min(kTipTextMax, working.text.size());
    working.text.append(own, 0, std::min(room, own.size()));
}

void CFinishingBitmapTT::AppendResourceText(Working& working, DWORD id)
{
    std::u16string text;
    if (dataMgr_ != nullptr && dataMgr_->LoadDescriptionString(id, text)) AppendText(working, text);
}

bool CFinishingBitmapTT::AppendSetting(Working& working, const std::string& feature, const std::string& option)
{
    std::u16string name;
    if (dataMgr_ == nullptr || !dataMgr_->GetFeatureDisplayNameW(feature, name)) return false;
    AppendText(working, name);
    AppendResourceText(working, kFinishingNameValueText);
    std::u16string value;
    // The feature name and separator are already in the working text when this fails, so a caller
    // that gets false must drop that text and not pass it to Finish.
    if (!dataMgr_->GetOptionDisplayNameW(feature, option, value)) return false;
    AppendText(working, value);
    return true;
}

void CFinishingBitmapTT::NewLine(Working& working)
{
    if (working.lines > 0) AppendResourceText(working, kFinishingLineText);
    // Finish goes by this count and not by the text when it decides whether the entry shows.
    ++working.lines;
}

bool CFinishingBitmapTT::SettingLine(Working& working, const std::string& feature)
{
    const std::string option = CurrentSettingOrEmpty(dataMgr_, feature);
    NewLine(working);
    return AppendSetting(working, feature, option);
}

void CFinishingBitmapTT::ClearEntry(int entry)
{
    // Zeroing the bytes is valid only while Entry holds plain data; a member such as
    // std::u16string would break it.
    std::memset(&entries_[entry], 0, sizeof(Entry));
}

void CFinishingBitmapTT::Finish(int entry, const Working& working)
{
    // With no line the entry stays as the builder's ClearEntry left it, hidden and empty.
    if (working.lines == 0) return;
    const std::size_t length = std::min(working.text.size(), kTipTextMax);
    std::copy_n(working.text.begin(), length, entries_[entry].text);
    entries_[entry].text[length] = u'\0';
    entries_[entry].shown = 1;
}

bool CFinishingBitmapTT::Is(const std::string& feature, const std::string& option)
{
    return IsSettingValue(dataMgr_, feature, option);
}

int CFinishingBitmapTT::BuildOrientation()
{
    ClearEntry(0);
    Working working;
    if (!SettingLine(working, "Orientation")) return 0;
    std::string rotation;
    // A rotation that is off or cannot be read just has no line. One that is set but has no
    // display name fails the builder, which loses the orientation line too and stops the later
    // builders.
    if (dataMgr_->GetOptionA("ImageRotation", rotation) == S_OK && rotation != "Off" &&
        !SettingLine(working, "ImageRotation"))
        return 0;
    Finish(0, working);
    return 1;
}

int CFinishingBitmapTT::BuildCollate()
{
    ClearEntry(1);
    Working working;
    if (!SettingLine(working, "Collate")) return 0;
    Finish(1, working);
    return 1;
}

int CFinishingBitmapTT::BuildCovers()
{
    ClearEntry(2);
    Working working;
    static constexpr struct {
        const char* feature;
        const char* option;
    } kLines[] = {{"OHPInsertEnabled", "On"},
                  {"AddFrontCover", "On"},
                  {"AddBackCover", "On"},
                  {"InsertSeparators", "On"},
                  {"BannerSheet", "StartPage"}};
    // The table's order is the order of the lines in the tip. One unreadable name drops the whole
    // tip, because Finish is not reached; no matching row at all still returns 1, so the later
    // builders run.
    for (const auto& line : kLines)
        if (Is(line.feature, line.option) && !SettingLine(working, line.feature)) return 0;
    Finish(2, working);
    return 1;
}

int CFinishingBitmapTT::BuildWatermark()
{
    ClearEntry(3);
    Working working;
    std::u16string watermark;
    // The value shown is the text of wmName itself, not an option's display name, so the line is
    // put together here and not by SettingLine.
    if (dataMgr_ != nullptr && dataMgr_->GetOptionW("wmName", watermark) == S_OK && !watermark.empty()) {
        NewLine(working);
        std::u16string name;
        if (dataMgr_->GetFeatureDisplayNameW("Watermark", name)) AppendText(working, name);
        AppendResourceText(working, kFinishingNameValueText);
        AppendText(working, watermark);
    }
    std::vector<std::string> items;
    if (dataMgr_ != nullptr && dataMgr_->EnumOptionsToVector("HFPrintedItems", items, 0) == S_OK) {
        for (const std::string& item : items) {
            // The item's name becomes part of a setting's name: an item "X" is looked up as
            // "HFXToPrint". The first item that is on adds the line and ends the loop, so several
            // items still give one line.
            if (!Is("HF" + item + "ToPrint", "On")) continue;
            std::u16string title;
            if (!dataMgr_->LoadDescriptionString(kFinishingHeaderFooterText, title)) {
                ClearEntry(3);
                return 0;
            }
            NewLine(working);
            AppendText(working, title);
            AppendResourceText(working, kFinishingNameValueText);
            AppendResourceText(working, kFinishingSwitchedOnText);
            break;
        }
    }
    if (Is("FormOverlay", "On") && !SettingLine(working, "FormOverlay")) {
        ClearEntry(3);
        return 0;
    }
    Finish(3, working);
    return 1;
}

int CFinishingBitmapTT::BuildFinishing()
{
    ClearEntry(4);
    Working working;
    std::string staple;
    // The staple and punch lines are gathered before the mixed-size test below. An unreadable name
    // therefore returns 0, and keeps BuildFolding from running, even when this entry would have
    // had no tip.
    if (dataMgr_->GetOptionA("StapleInMenu", staple) == S_OK && staple != "Off" &&
        !SettingLine(working, "StapleInMenu"))
        return 0;
    std::string punch;
    if (dataMgr_->GetOptionA("PunchHoleInMenu", punch) == S_OK && punch != "None" &&
        !SettingLine(working, "PunchHoleInMenu"))
        return 0;
    // The entry lies over the mixed-size icon: without mixed sizes it has
    // no tip at all.
    if (!Is("EnableMixSizePrint", "True")) return 1;
    std::u16string name;
    if (!dataMgr_->GetFeatureDisplayNameW("EnableMixSizePrint", name)) return 0;
    NewLine(working);
    AppendText(working, name);
    AppendResourceText(working, kFinishingNameValueText);
    AppendResourceText(working, kFinishingSwitchedOnText);
    Finish(4, working);
    return 1;
}

int CFinishingBitmapTT::BuildFolding()
{
    ClearEntry(5);
    Working working;
    std::string folding;
    // FoldingType takes precedence: the Z-fold setting is looked at only when the folding type is
    // off or cannot be read.
    const bool folds = dataMgr_->GetOptionA("FoldingType", folding) == S_OK && folding != "Off";
    if (folds) {
        if (!SettingLine(working, "FoldingType")) return 0;
    } else if (Is("ZFoldHalfSheet", "On") && !SettingLine(working, "ZFoldHalfSheet")) {
        return 0;
    }
    Finish(5, working);
    return 1;
}

}  // namespace Kvpf
