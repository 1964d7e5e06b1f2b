/*
 * Draws a small page with its watermark and, in the dialog, lets the user drag the watermark to
 * set its offsets. A normal paint runs PreparePage, BuildDragImage, PaintWatermark and
 * ComposePreview, which work in off-screen surfaces, then copies client_ to the window. While
 * dragging_ is set, painting only copies client_, which DragMove composed from the canvas_ left by
 * the last full paint. DragMove also turns the cursor position into offsets, using the extent_
 * stored by PaintWatermark. EndUpdate creates the brushes, so it must run with a window before the
 * first paint.
 */
#include "support/convert.h"
#include "watermark/wmpreview.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/msginfo.h"
#include "idatamgr.h"
#include "watermark/minigdi/minigdi.h"
#include "watermark/watermarkinfo.h"
#include "watermark/wmeditctrls.h"
#include "watermark/wmpainter.h"
#include "win/gdi.h"
#include "win/scoped.h"
#include "win/user.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// The one control name that marks the preview without dragging and guides; see IsDialogPreview.
constexpr const char* kTabPreview = "BMP_T014_wmPreviewBitmap";
constexpr float kInchPerMm = 0.03937008f;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGuide = RGB(255, 0, 255);
// Dialog items for the two offsets, which DragMove rewrites while the mouse moves.
constexpr int kHorizontalText = 41038;
constexpr int kVerticalText = 41040;
constexpr UINT kPreviewRedraw = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME;

// Micrometres to page pixels: single-precision scaling, rounded in double.
std::int32_t MicronsToPixels(LONG microns, std::int32_t dpi)
{
    // A width of 210000 micrometres at 96 dpi is 793.7 pixels and becomes 794.
    const float inches = static_cast<float>(microns) * kInchPerMm * static_cast<float>(dpi) / 1000.0f;
    return static_cast<std::int32_t>(static_cast<double>(inches) + 0.5);
}

// A whole number that fits a LONG, blanks before it allowed ("PAIR(1, 2)");
// false for anything else.
bool WholeNumberOf(const std::string& text, LONG& number)
{
    const std::size_t start = text.find_first_not_of(" \t");
    return start != std::string::npos && ParseWholeNumber(std::string_view(text).substr(start), number);
}

// Exchanges the axes, which turns a portrait rectangle into its landscape counterpart and back.
void Transpose(RECT& r)
{
    std::swap(r.left, r.top);
    std::swap(r.right, r.bottom);
}

void FillWith(HDC dc, int w, int h, HBRUSH brush)
{
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
}

}  // namespace

// --- CPreviewSurface

bool CPreviewSurface::Make(HDC like, int w, int h)
{
    // The old pair is released first, so a surface can be remade at another size. After a failure
    // it is empty and not half built, because the members are set only once both objects exist.
    Free();
    HDC dc = CreateCompatibleDC(like);
    if (dc == nullptr) return false;
    // The bitmap is made compatible with the given DC and not with the new memory DC, which starts
    // with a monochrome bitmap and would yield a monochrome surface.
    HBITMAP bitmap = CreateCompatibleBitmap(like, w, h);
    if (bitmap == nullptr) {
        DeleteDC(dc);
        return false;
    }
    dc_ = dc;
    bitmap_ = bitmap;
    // The previous bitmap is kept because Free must select it back before the surface's own bitmap
    // can be deleted.
    old_ = SelectObject(dc_, bitmap_);
    return true;
}

void CPreviewSurface::Free()
{
    if (dc_ != nullptr) {
        // A bitmap still selected into a DC cannot be deleted, hence the order: deselect, delete
        // the DC, delete the bitmap. Clearing the members makes a second call harmless.
        if (old_ != nullptr) SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    old_ = nullptr;
}

// --- CBitmapCtrl_WatermarkPreview

CBitmapCtrl_WatermarkPreview::CBitmapCtrl_WatermarkPreview(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name, int textKind)
    : CBitmapCtrl(owner, dataMgr, dialog, name, textKind), screen_(new GDIInfo)
{
    // These are what PreparePage compares against to notice a change of paper or orientation.
    lastPaper_ = ReadSetting("wmPreviewPaperSize");
    lastOrientation_ = ReadSetting("wmPreviewOrientation");
}

CBitmapCtrl_WatermarkPreview::~CBitmapCtrl_WatermarkPreview()
{
    FreePageResources();
    if (white_ != nullptr) DeleteObject(white_);
    if (shadowBrush_ != nullptr) DeleteObject(shadowBrush_);
}

bool CBitmapCtrl_WatermarkPreview::IsDialogPreview() { return GetName() != kTabPreview; }

std::string CBitmapCtrl_WatermarkPreview::ReadSetting(const char* feature)
{
    return CurrentSettingOrEmpty(dataMgr_, feature);
}

int CBitmapCtrl_WatermarkPreview::EndUpdate()
{
    // Without a window DC the surfaces and brushes stay as they are, and the base class still
    // finishes the update.
    win::ScopedWindowDc window(ctrlWindow_);
    if (window.get() != nullptr) {
        if (white_ == nullptr) white_ = CreateSolidBrush(kWhite);
        if (shadowBrush_ == nullptr)
            shadowBrush_ = CreateSolidBrush(GetSysColor(IsDialogPreview() ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW));
        RECT client{};
        GetClientRect(ctrlWindow_, &client);
        // Remade each time, so the surface follows the control's current size; PreparePage draws
        // the background into it again.
        client_.Make(window.get(), client.right, client.bottom);
    }
    return CBitmapCtrl::EndUpdate();
}

int CBitmapCtrl_WatermarkPreview::Refresh()
{
    if (GetDisplayState() != 0) SetTitleText();
    SubclassWindow();
    Update();
    // During a drag OnMessage invalidates the window itself, so no full redraw is asked for here.
    // The window check matters because RedrawWindow with a null handle addresses the desktop.
    if (!dragging_ && ctrlWindow_ != nullptr) RedrawWindow(ctrlWindow_, nullptr, nullptr, kPreviewRedraw);
    return 0;
}

// Only the three mouse messages get past the switch, and they drive dragging only in the dialog
// preview while a watermark is named. A press captures the mouse, moves with the button held
// follow it, and the release ends the drag.
LRESULT CBitmapCtrl_WatermarkPreview::OnMessage(CMsgInfo& msg)
{
    switch (msg.message) {
    case WM_PAINT:
        return OnPaintMessage(msg);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        break;
    default:
        return WindowProc(msg);
    }
    if (!IsDialogPreview() || ReadSetting("wmName").empty()) return WindowProc(msg);
    const bool repeated = ReadSetting("wmRepeatOnWholePage") != "Off";
    // Handled before the test for a repeated watermark, so the capture and dragging_ are cleared
    // in that mode as well. With dragging_ false, the next paint is a full one again.
    if (msg.message == WM_LBUTTONUP) {
        ReleaseCapture();
        dragging_ = false;
        msg.PostUpdateMessage();
        return 0;
    }
    // A repeated watermark is not placed by hand, so presses and moves are swallowed.
    if (repeated) return 0;
    // The flag swallows a single press or move and is then cleared.
    if (g_skipNextPreviewPress) {
        g_skipNextPreviewPress = false;
        return 0;
    }
    if (msg.message == WM_LBUTTONDOWN) {
        // With the capture held, moves and the release still arrive when the cursor has left the
        // control.
        SetCapture(ctrlWindow_);
        // Must be set before DragMove: PreparePage, called from there, would otherwise wipe the
        // drag image from canvas_. DragMove may clear the flag again when the press is outside the
        // page area.
        dragging_ = true;
        DragMove(true);
        RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE);
    } else if (GetKeyState(VK_LBUTTON) < 0) {
        dragging_ = true;
        DragMove(false);
        RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE);
    }
    return 0;
}

// A paint outside a drag rebuilds everything off screen first; a paint during a drag finds client_
// already composed by DragMove.
LRESULT CBitmapCtrl_WatermarkPreview::OnPaintMessage(CMsgInfo&)
{
    if (!dragging_) {
        if (!PreparePage()) {
            // Nothing is painted, but the update region is validated, or the
            // window would ask to be painted again at once, for ever.
            PAINTSTRUCT paint{};
            if (BeginPaint(ctrlWindow_, &paint) != nullptr) EndPaint(ctrlWindow_, &paint);
            return 0;
        }
        if (!ReadSetting("wmName").empty() && page_.right > 0 && page_.bottom > 0) {
            // This comes before PaintWatermark because it uses the page surface as scratch space
            // and whitens it again when done.
            BuildDragImage();
            PaintWatermark();
        }
        ComposePreview();
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(ctrlWindow_, &paint);
    if (dc != nullptr) {
        RECT client{};
        GetClientRect(ctrlWindow_, &client);
        if (client_.ready()) BitBlt(dc, 0, 0, client.right, client.bottom, client_.dc(), 0, 0, SRCCOPY);
        EndPaint(ctrlWindow_, &paint);
    }
    Update();
    return 1;
}

// Draws the real watermark at page size. The painter and the graphics object must both live until
// the guides are drawn, as those ask the painter for its bounds.
void CBitmapCtrl_WatermarkPreview::PaintWatermark()
{
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    CPaintDC dc(page_dc_.dc(), manager);
    CGraphics graphics(dc);
    CWatermarkPainter painter(&graphics, page_dc_.dc(), page_.right, page_.bottom, imageable_, margins_);
    painter.colour = ReadSetting("wmPreviewInColor") == "On";
    painter.hatch = false;
    painter.scale = 1.0f;
    // When the page surface had to be made at a tenth of its size, the font shrinks by the same
    // factor.
    painter.fontScale = reduction_;
    // Reset first, so a record that cannot be read leaves no stale size for DragMove.
    extent_ = RECT{0, 0, 0, 0};
    if (CWatermarkInfo(manager).GetRecord(painter.record)) {
        const bool text = painter.record.wmType == kWatermarkText || painter.record.wmType == kWatermarkTimeStamp;
        text ? painter.DrawTextWatermark() : painter.DrawBitmapWatermark();
        if (!painter.GetExtentRect(&extent_)) extent_ = RECT{0, 0, 0, 0};
    }
    DrawMarginsAndGuides(painter);
}

// Both outputs are in micrometres. They are meaningful only when this returns true, since the
// width may already be written when the length fails to parse.
bool CBitmapCtrl_WatermarkPreview::ReadPaperDimension(const std::string& paper, LONG& width, LONG& length)
{
    std::vector<std::string> values;
    return dataMgr_->GetOptionAttributeList("PaperSize", paper, "PaperDimension", values) == S_OK &&
           values.size() >= 2 && WholeNumberOf(values[0], width) && WholeNumberOf(values[1], length);
}

// Brings surfaces, sizes and margins up to date and whitens the page, for both painting and
// dragging. On false nothing may be drawn; if the page surfaces were freed on the way, the next
// call tries to build them again.
bool CBitmapCtrl_WatermarkPreview::PreparePage()
{
    if (dataMgr_ == nullptr || ctrlWindow_ == nullptr) return false;
    const std::string paper = ReadSetting("wmPreviewPaperSize");
    const std::string orientation = ReadSetting("wmPreviewOrientation");
    const bool landscape = orientation == "Landscape";
    win::ScopedWindowDc window(ctrlWindow_);
    if (window.get() == nullptr) return false;
    RECT client{};
    GetClientRect(ctrlWindow_, &client);
    if (!client_.ready() && !client_.Make(window.get(), client.right, client.bottom)) return false;
    // The window's own pixels are copied once, before the preview has been painted over them, and
    // later serve as the backdrop around the page.
    if (!backgroundTaken_) {
        if (!background_.Make(window.get(), client.right, client.bottom)) return false;
        BitBlt(background_.dc(), 0, 0, client.right, client.bottom, window.get(), 0, 0, SRCCOPY);
        backgroundTaken_ = true;
    }
    BitBlt(client_.dc(), 0, 0, client.right, client.bottom, background_.dc(), 0, 0, SRCCOPY);

    const bool repeated = ReadSetting("wmRepeatOnWholePage") == "On";
    if (repeated) {
        margins_ = RECT{0, 0, 0, 0};
    } else {
        GetMargins(margins_);
    }
    // The surfaces are kept while paper and orientation stay the same; a missing page surface also
    // leads here, which is how an earlier failure is retried.
    if (rebuild_ || paper != lastPaper_ || orientation != lastOrientation_ || repeated || !page_dc_.ready()) {
        rebuild_ = false;
        FreePageResources();
        lastPaper_ = paper;
        lastOrientation_ = orientation;
        LONG u = 0, v = 0;
        if (!ReadPaperDimension(paper, u, v)) return false;
        RECT area{0, 0, u, v};
        if (!GetImageableArea(paper, area)) area = RECT{0, 0, u, v};
        // From here m is the long side and l the short one, and the area is turned to match.
        // Orientation is applied later, so a paper described as wider than long behaves like any
        // other.
        LONG m = v, l = u;
        if (m < l) {
            std::swap(m, l);
            Transpose(area);
        }
        // A paper of no size shows an empty page rather than dividing by 0.
        if (landscape) {
            pictureX_ = 5;
            pictureW_ = client.right - 10;
            // The long side fills the control less five pixels at each end, and the other follows
            // in proportion: with a control 200 wide, 297000 by 210000 gives 190 by 134.
            pictureH_ = m > 0 ? static_cast<std::int32_t>(pictureW_ * l / m) : 0;
            pictureY_ = (client.bottom - pictureH_) / 2;
        } else {
            pictureY_ = 5;
            pictureH_ = client.bottom - 10;
            pictureW_ = m > 0 ? static_cast<std::int32_t>(pictureH_ * l / m) : 0;
            pictureX_ = (client.right - pictureW_) / 2;
        }
        pictureW_ = std::max(pictureW_, 0);
        pictureH_ = std::max(pictureH_, 0);
        imageable_ = RECT{MicronsToPixels(area.left, screen_->dpiX), MicronsToPixels(area.top, screen_->dpiY),
                          MicronsToPixels(area.right, screen_->dpiX), MicronsToPixels(area.bottom, screen_->dpiY)};
        const std::int32_t longSide = MicronsToPixels(m, screen_->dpiY);
        const std::int32_t shortSide = MicronsToPixels(l, screen_->dpiX);
        page_ = RECT{0, 0, shortSide, longSide};
        if (landscape) {
            page_ = RECT{0, 0, longSide, shortSide};
            Transpose(imageable_);
        }
        // Only the left and top borders are kept; ComposePreview and CursorToPage subtract each of
        // them twice, taking opposite borders as equal.
        reducedImageableLeft_ =
            page_.right > 0 ? static_cast<std::int32_t>(static_cast<double>(pictureW_) / page_.right * imageable_.left) : 0;
        reducedImageableTop_ =
            page_.bottom > 0 ? static_cast<std::int32_t>(static_cast<double>(pictureH_) / page_.bottom * imageable_.top) : 0;
        reduction_ = 1.0f;
        if (!page_dc_.Make(window.get(), page_.right, page_.bottom)) {
            // The screen cannot hold the whole page: a tenth of it.
            reduction_ = 0.1f;
            auto tenth = [](LONG& value) { value = static_cast<LONG>(value * 0.1 + 0.5); };
            for (LONG* value : {&page_.right, &page_.bottom, &imageable_.left, &imageable_.top, &imageable_.right,
                                &imageable_.bottom})
                tenth(*value);
            // The result is tested just below through ready(), together with the other surfaces.
            page_dc_.Make(window.get(), page_.right, page_.bottom);
        }
        // The canvas is three pictures wide and high, so the sample in it can be shifted either
        // way without reading past its edge. All four surfaces are needed; if one cannot be made,
        // the rest are released too.
        if (!page_dc_.ready() || !shadow_.Make(window.get(), pictureW_, pictureH_) ||
            !face_.Make(window.get(), pictureW_, pictureH_) ||
            !canvas_.Make(window.get(), 3 * pictureW_, 3 * pictureH_)) {
            FreePageResources();
            return false;
        }
        FillWith(canvas_.dc(), 3 * pictureW_, 3 * pictureH_, white_);
    }
    // Scales a margin from page to picture pixels, dropping the fraction: 38 on a page 794 wide is
    // 6 in a picture 134 wide. A page without size gives 0.
    auto reduce = [](LONG margin, std::int32_t picture, LONG page) {
        return page > 0 ? static_cast<LONG>(static_cast<double>(margin) * picture / page) : 0;
    };
    reducedMargins_ = RECT{reduce(margins_.left, pictureW_, page_.right), reduce(margins_.top, pictureH_, page_.bottom),
                           reduce(margins_.right, pictureW_, page_.right),
                           reduce(margins_.bottom, pictureH_, page_.bottom)};
    // The canvas holds the sample being dragged, so it is wiped only outside a drag.
    if (!dragging_) FillWith(canvas_.dc(), 3 * pictureW_, 3 * pictureH_, white_);
    FillWith(page_dc_.dc(), page_.right, page_.bottom, white_);
    FillWith(shadow_.dc(), pictureW_, pictureH_, shadowBrush_);
    FillWith(face_.dc(), pictureW_, pictureH_, white_);
    return true;
}

// Gives the printable rectangle in micrometres from the paper's corner. For "PS" it is read
// directly; otherwise it is the paper size less the same origin on opposite sides.
bool CBitmapCtrl_WatermarkPreview::GetImageableArea(const std::string& paper, RECT& area)
{
    std::vector<std::string> values;
    if (ReadSetting("PDLKind") == "PS") {
        LONG v[4] = {};
        if (dataMgr_->GetOptionAttributeList("PaperSize", paper, "ImageableArea", values) != S_OK ||
            values.size() < 4)
            return false;
        for (int i = 0; i < 4; ++i)
            if (!WholeNumberOf(values[static_cast<std::size_t>(i)], v[i])) return false;
        // The attribute lists its numbers as bottom, top, right, left, so they are reordered for
        // the RECT.
        area = RECT{v[3], v[1], v[2], v[0]};
        return true;
    }
    POINT origin{0, 0};
    // Papers with these prefixes take their origin from the attributes of "SpecifySize", not from
    // their own option.
    if (paper.rfind("KVC_", 0) == 0 || paper.rfind("KVL_", 0) == 0) {
        if (!GetCustomOrigin("*CustPrintableOriginX:", origin.x) || !GetCustomOrigin("*CustPrintableOriginY:", origin.y))
            return false;
    } else if (!GetPrintableOrigin(paper, origin)) {
        return false;
    }
    LONG w = 0, h = 0;
    if (!ReadPaperDimension(paper, w, h)) return false;
    area = RECT{origin.x, origin.y, w - origin.x, h - origin.y};
    return true;
}

bool CBitmapCtrl_WatermarkPreview::GetPrintableOrigin(const std::string& paper, POINT& origin)
{
    std::vector<std::string> values;
    if (dataMgr_->GetOptionAttributeList("PaperSize", paper, "*PrintableOrigin:", values) != S_OK || values.empty())
        return false;
    POINT pair{0, 0};
    LONG x = 0, y = 0;
    // The manager lists a pair as its two numbers, or keeps its text.
    if (values.size() >= 2 && WholeNumberOf(values[0], x) && WholeNumberOf(values[1], y)) {
        pair = POINT{x, y};
    } else if (!ParseOriginPair(values[0], pair)) {
        return false;
    }
    // Gives micrometres, the unit of the paper size it is later subtracted from. Multiplying first
    // keeps precision: 100 becomes 2116, whereas dividing 254 by 12 first would give 2100.
    origin = POINT{pair.x * 254 / 12, pair.y * 254 / 12};
    return true;
}

bool CBitmapCtrl_WatermarkPreview::GetCustomOrigin(const char* attribute, LONG& value)
{
    std::vector<std::string> values;
    LONG number = 0;
    if (dataMgr_->GetOptionAttributeList("PaperSize", "SpecifySize", attribute, values) != S_OK || values.empty() ||
        !WholeNumberOf(values[0], number))
        return false;
    value = number * 254 / 12;
    return true;
}

// Takes the two numbers between the parentheses: in "PAIR(1, 2)" the pieces are "1" and " 2". Each
// search starts at the mark found before it, or at 0 when that one is missing, and the check below
// rejects the text if any is absent. The pair is left alone on failure.
bool CBitmapCtrl_WatermarkPreview::ParseOriginPair(const std::string& text, POINT& pair)
{
    const std::size_t open = text.find('(');
    const std::size_t comma = text.find(',', open == std::string::npos ? 0 : open);
    const std::size_t close = text.find(')', comma == std::string::npos ? 0 : comma);
    if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return false;
    LONG x = 0, y = 0;
    if (!WholeNumberOf(text.substr(open + 1, comma - open - 1), x) ||
        !WholeNumberOf(text.substr(comma + 1, close - comma - 1), y))
        return false;
    pair = POINT{x, y};
    return true;
}

// Works out the margins in screen pixels, measured from the printable area and not from the
// paper's edge. They are all zero unless "SpecifyMargins" is "On".
bool CBitmapCtrl_WatermarkPreview::GetMargins(RECT& margins)
{
    margins = RECT{0, 0, 0, 0};
    if (ReadSetting("SpecifyMargins") != "On") return true;
    std::map<std::string, RECT> byPaper;
    auto number = [this](const std::string& feature) {
        std::int32_t value = 0;
        return dataMgr_->GetOptionInt(feature, value) == S_OK ? value : 0;
    };
    std::vector<std::string> entries;
    if (dataMgr_->EnumOptionsToVector("MarginsEntryList", entries, 0) != S_OK) entries.clear();
    // Runs to one less than the number of options in the list: four options mean entries 1 to 3.
    // If two entries name the same paper, the later one replaces the earlier.
    for (std::size_t n = 1; n + 1 <= entries.size(); ++n) {
        const std::string entry = "MarginsEntry" + std::to_string(n);
        const std::string key = ReadSetting((entry + "_PaperSize").c_str());
        if (key == "NotDefined") continue;
        byPaper[key] = RECT{number(entry + "_Left"), number(entry + "_Top"), number(entry + "_Right"),
                            number(entry + "_Bottom")};
    }
    // Stored after the loop, so the general margins hold this key whatever the entries contain.
    byPaper["OtherSize"] =
        RECT{number("Margins_Left"), number("Margins_Top"), number("Margins_Right"), number("Margins_Bottom")};
    const std::string paper = ReadSetting("wmPreviewPaperSize");
    RECT chosen = byPaper["OtherSize"];
    if (ReadSetting("SpecifyMarginsPaperSize") != "Off") {
        const auto found = byPaper.find(paper);
        if (found != byPaper.end()) chosen = found->second;
    }
    RECT area{0, 0, 0, 0};
    // Without a known printable area the margins simply count from the paper's edge.
    if (!GetImageableArea(paper, area)) area = RECT{0, 0, 0, 0};
    auto pixels = [](LONG microns, std::int32_t dpi) {
        return static_cast<LONG>(static_cast<double>(microns) / 1000.0 * 0.03937007859349251 * dpi + 0.5);
    };
    // Settings are in tenths of a millimetre, hence the factor 100 to micrometres. A left margin
    // of 100 with a border of 4233 leaves 5767, which is 22 pixels at 96 dpi. A margin narrower
    // than the border comes out negative, and DrawMarginsAndGuides then draws no strip for it.
    margins = RECT{pixels(chosen.left * 100 - area.left, screen_->dpiX), pixels(chosen.top * 100 - area.top, screen_->dpiY),
                   pixels(chosen.right * 100 - area.left, screen_->dpiX),
                   pixels(chosen.bottom * 100 - area.top, screen_->dpiY)};
    return true;
}

void CBitmapCtrl_WatermarkPreview::DrawMarginsAndGuides(CWatermarkPainter& painter)
{
    HDC dc = page_dc_.dc();
    const LONG pw = page_.right, ph = page_.bottom;
    const RECT& ia = imageable_;
    const RECT& m = margins_;
    // White strips just inside the printable area, in the order left, top, right, bottom. They are
    // painted after the watermark, so whatever of it reaches into a margin disappears.
    const RECT strips[4] = {{ia.left, 0, ia.left + m.left, ph},
                            {0, ia.top, pw, ia.top + m.top},
                            {ia.right - m.right, 0, ia.right, ph},
                            {0, ph - ia.top - m.bottom, pw, ph}};
    const LONG widths[4] = {m.left, m.top, m.right, m.bottom};
    for (int i = 0; i < 4; ++i)
        if (widths[i] > 0) FillRect(dc, &strips[i], white_);
    RECT bounds{};
    if (!IsDialogPreview() || !painter.GetBoundsOnPage(&bounds)) return;
    win::ScopedGdiObject pen(CreatePen(PS_DASH, 1, kGuide));
    win::ScopedGdiObject brush(CreateSolidBrush(kGuide));
    if (pen.get() == nullptr || brush.get() == nullptr) return;
    // The old objects are kept and selected back at the end, because the scoped pen and brush
    // cannot be deleted while the DC still uses them.
    HGDIOBJ oldPen = SelectObject(dc, pen.get());
    HGDIOBJ oldBrush = SelectObject(dc, brush.get());
    MoveToEx(dc, bounds.left, bounds.top, nullptr);
    LineTo(dc, bounds.right, bounds.top);
    LineTo(dc, bounds.right, bounds.bottom);
    LineTo(dc, bounds.left, bounds.bottom);
    LineTo(dc, bounds.left, bounds.top);
    const std::string position = ReadSetting("wmPosition");
    // A centred watermark gets the dashed box alone; the other positions also get two dots and a
    // line from the anchor to the matching point of the box.
    if (position != "Center") {
        // The dot radius follows the page scale: 15 at full size, 2 at a tenth.
        const int r = static_cast<int>(reduction_ * 15 + 0.5);
        const LONG x0 = bounds.left, y0 = bounds.top, x1 = bounds.right, y1 = bounds.bottom;
        const LONG il = ia.left, it = ia.top;
        const LONG midX = pw / 2 + m.left - m.right, midY = ph / 2 + m.top - m.bottom;
        const LONG left = il + m.left + 1, top = it + m.top + 1, right = pw - il - m.right - 1,
                   bottom = ph - it - m.bottom - 1;
        // Starts with the values for the lower right corner, which therefore also serve a position
        // not named below.
        POINT box{x1 - 1, y1 - 1}, anchor{right, bottom};
        if (position == "LeftTop") {
            box = {x0 + 1, y0 + 1}, anchor = {left, top};
        } else if (position == "Top") {
            box = {x0 + (x1 - x0) / 2, y0 + 1}, anchor = {midX, top};
        } else if (position == "RightTop") {
            box = {x1 - 1, y0 + 1}, anchor = {right, top};
        } else if (position == "Left") {
            box = {x0 + 1, y0 + (y1 - y0) / 2}, anchor = {left, midY};
        } else if (position == "Right") {
            box = {x1 - 1, y0 + (y1 - y0) / 2}, anchor = {right, midY};
        } else if (position == "LeftBottom") {
            box = {x0 + 1, y1 - 1}, anchor = {left, bottom};
        } else if (position == "Bottom") {
            box = {x0 + (x1 - x0) / 2, y1 - 1}, anchor = {midX, bottom};
        }
        for (const POINT& p : {box, anchor}) Ellipse(dc, p.x - r, p.y - r, p.x + r, p.y + r);
        MoveToEx(dc, anchor.x, anchor.y, nullptr);
        LineTo(dc, box.x, box.y);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// Layers the picture from back to front in client_: shadow, white face, then the shrunken page.
// Only the printable part of the page is copied, so the face shows through as the unprintable
// border.
void CBitmapCtrl_WatermarkPreview::ComposePreview()
{
    if (!client_.ready() || !page_dc_.ready()) return;
    HDC dc = client_.dc();
    const int offset = IsDialogPreview() ? 5 : 3;
    BitBlt(dc, pictureX_ + offset, pictureY_ + offset, pictureW_, pictureH_, shadow_.dc(), 0, 0, SRCCOPY);
    BitBlt(dc, pictureX_, pictureY_, pictureW_, pictureH_, face_.dc(), 0, 0, SRCCOPY);
    SetStretchBltMode(dc, HALFTONE);
    // GDI asks for the brush origin to be set again after HALFTONE is chosen, or the pattern may
    // be misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, pictureX_ + reducedImageableLeft_, pictureY_ + reducedImageableTop_,
               pictureW_ - 2 * reducedImageableLeft_, pictureH_ - 2 * reducedImageableTop_, page_dc_.dc(),
               imageable_.left, imageable_.top, imageable_.right - imageable_.left,
               imageable_.bottom - imageable_.top, SRCCOPY);
    if (!IsDialogPreview()) DrawFrame();
}

void CBitmapCtrl_WatermarkPreview::DrawFrame()
{
    HDC dc = client_.dc();
    win::ScopedGdiObject pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW)));
    if (pen.get() == nullptr) return;
    HGDIOBJ old = SelectObject(dc, pen.get());
    MoveToEx(dc, pictureX_, pictureY_, nullptr);
    LineTo(dc, pictureX_ + pictureW_, pictureY_);
    LineTo(dc, pictureX_ + pictureW_, pictureY_ + pictureH_);
    LineTo(dc, pictureX_, pictureY_ + pictureH_);
    LineTo(dc, pictureX_, pictureY_);
    SelectObject(dc, old);
}

// Releases what depends on the paper. client_ and background_ follow the control instead and stay;
// the empty page_dc_ makes PreparePage rebuild the rest.
void CBitmapCtrl_WatermarkPreview::FreePageResources()
{
    page_dc_.Free();
    shadow_.Free();
    face_.Free();
    canvas_.Free();
}

// --- Dragging

void CBitmapCtrl_WatermarkPreview::BuildDragImage()
{
    // Only the dialog preview can be dragged, so the other one skips this work.
    if (!IsDialogPreview() || !canvas_.ready()) return;
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    bool drawn = false;
    {
        CPaintDC dc(page_dc_.dc(), manager);
        CGraphics graphics(dc);
        CWatermarkPainter painter(&graphics, page_dc_.dc(), page_.right, page_.bottom, imageable_, margins_);
        painter.colour = ReadSetting("wmPreviewInColor") == "On";
        painter.hatch = false;
        // Drawn at a third and stretched onto a canvas three pictures wide, the sample ends up as
        // large as in the normal preview. With a page 794 wide and a picture 134 wide, 300 pixels
        // become 100, and on the canvas of 402 about 51, just as 300 * 134 / 794.
        painter.scale = 1.0f / 3.0f;
        painter.fontScale = reduction_;
        if (CWatermarkInfo(manager).GetRecord(painter.record)) drawn = painter.DrawDragSample();
    }
    if (!drawn) return;
    SetStretchBltMode(canvas_.dc(), HALFTONE);
    SetBrushOrgEx(canvas_.dc(), 0, 0, nullptr);
    StretchBlt(canvas_.dc(), 0, 0, 3 * pictureW_, 3 * pictureH_, page_dc_.dc(), 0, 0, page_.right, page_.bottom,
               SRCCOPY);
    // Gives PaintWatermark, which runs next, a blank page.
    FillWith(page_dc_.dc(), page_.right, page_.bottom, white_);
}

// Converts the cursor to picture pixels counted from the corner of the area inside the margins. A
// strict call, made on the press, records in outside_ whether it hit that area; later calls limit
// the point to the area but still return that recorded result, so a drag begun outside stays
// refused until the next press.
bool CBitmapCtrl_WatermarkPreview::CursorToPage(POINT& point, bool strict)
{
    POINT cursor{};
    RECT window{};
    if (!GetCursorPos(&cursor) || !GetWindowRect(ctrlWindow_, &window)) return false;
    const LONG x = cursor.x - pictureX_ - reducedImageableLeft_ - reducedMargins_.left - window.left;
    const LONG y = cursor.y - pictureY_ - reducedImageableTop_ - window.top - reducedMargins_.top;
    const LONG maxX = pictureW_ - 2 * reducedImageableLeft_ - reducedMargins_.right - reducedMargins_.left;
    const LONG maxY = pictureH_ - 2 * reducedImageableTop_ - reducedMargins_.bottom - reducedMargins_.top;
    if (strict) {
        outside_ = !(x >= 0 && x <= maxX && y >= 0 && y <= maxY);
        point = POINT{x, y};
        return !outside_;
    }
    // The inner maximum keeps the upper limit from falling below 0, which std::clamp does not
    // allow.
    point = POINT{std::clamp<LONG>(x, 0, std::max<LONG>(maxX, 0)), std::clamp<LONG>(y, 0, std::max<LONG>(maxY, 0))};
    return !outside_;
}

// One step of a drag: finds how far the cursor is from the picture's centre, stores the matching
// offsets, shows them in the dialog and composes client_ for the coming paint.
void CBitmapCtrl_WatermarkPreview::DragMove(bool strict)
{
    // A control too narrow to show a page has nothing to drag in.
    RECT client{};
    if (!GetClientRect(ctrlWindow_, &client) || client.right < 11) return;
    if (!PreparePage()) return;
    POINT p{};
    if (!CursorToPage(p, strict)) {
        dragging_ = false;
        return;
    }
    // Both are divisors below.
    if (pictureW_ <= 0 || pictureH_ <= 0) return;
    // Cursor distance from the picture's centre, with f growing to the right and l growing
    // upwards. g and d are the same distances in page pixels.
    const LONG f = reducedMargins_.left + reducedImageableLeft_ + p.x - pictureW_ / 2;
    const LONG l = pictureH_ / 2 - p.y - reducedMargins_.top - reducedImageableTop_;
    const LONG g = f * (imageable_.right - imageable_.left) / pictureW_;
    const LONG d = l * (imageable_.bottom - imageable_.top) / pictureH_;
    const LONG o = extent_.right / 2, t = extent_.bottom / 2;
    const LONG aw = (imageable_.right - imageable_.left) / 2, ah = (imageable_.bottom - imageable_.top) / 2;
    const LONG ml = margins_.left, mt = margins_.top, mr = margins_.right, mb = margins_.bottom;
    const std::string position = ReadSetting("wmPosition");
    const bool isLeft = position == "LeftTop" || position == "Left" || position == "LeftBottom";
    const bool isRight = position == "RightTop" || position == "Right" || position == "RightBottom";
    const bool isMiddleX = position == "Top" || position == "Center" || position == "Bottom";
    const bool isTop = position == "LeftTop" || position == "Top" || position == "RightTop";
    const bool isBottom = position == "LeftBottom" || position == "Bottom" || position == "RightBottom";
    const bool isMiddleY = position == "Left" || position == "Center" || position == "Right";
    // The watermark's centre follows the cursor, while the stored offset runs from the anchor to
    // the matching edge, so half the area, half the extent and the margin are worked in. For a
    // left position with a half area of 380, a half extent of 100, no margin and the cursor in the
    // centre, the offset is 0 + 380 - 100 = 280.
    const LONG c = isLeft ? g + aw - o - ml : isRight ? g + mr + o - aw : isMiddleX ? g + mr - ml : g;
    const LONG dv = isTop ? d + mt + t - ah : isBottom ? d + ah - mb - t : isMiddleY ? d + mt - mb : d;

    const float mmX = static_cast<float>(c) / kInchPerMm / static_cast<float>(screen_->dpiX);
    const float mmY = static_cast<float>(dv) / kInchPerMm / static_cast<float>(screen_->dpiY);
    // A cast drops the fraction, so the half is added away from zero to round both signs alike.
    auto whole = [](float value) { return static_cast<std::int32_t>(value + (value < 0 ? -0.5f : 0.5f)); };
    // The settings hold tenths of a millimetre, but dragging moves in whole millimetres: 280
    // pixels at 96 dpi are 74.08 mm and are stored as 740.
    dataMgr_->SetOptionInt("wmHorizontal", whole(mmX) * 10);
    dataMgr_->SetOptionInt("wmVertical", whole(mmY) * 10);

    const std::string units = ReadSetting("Units");
    const float scale = units == "Inches" ? kInchPerMm : 1.0f;
    const char* format = units == "Millimeter" ? "%.0f" : "%.1f";
    // The fields show the value before that rounding, in the chosen unit: the same 74.08 mm reads
    // "74" in millimetres and "2.9" in inches.
    for (const auto& [item, value] : {std::pair{kHorizontalText, mmX * scale}, std::pair{kVerticalText, mmY * scale}}) {
        char text[10];
        std::snprintf(text, sizeof text, format, static_cast<double>(value));
        const std::u16string wide(text, text + std::char_traits<char>::length(text));
        SetDlgItemTextW(dialog_, item, wide.c_str());
    }

    if (!client_.ready()) return;
    HDC dc = client_.dc();
    // The fixed shadow offset of 5 is the one ComposePreview uses for the dialog, the only preview
    // that can be dragged.
    BitBlt(dc, pictureX_ + 5, pictureY_ + 5, pictureW_, pictureH_, shadow_.dc(), 0, 0, SRCCOPY);
    BitBlt(dc, pictureX_, pictureY_, pictureW_, pictureH_, face_.dc(), 0, 0, SRCCOPY);
    const LONG areaW = pictureW_ - 2 * reducedImageableLeft_ - reducedMargins_.right - reducedMargins_.left;
    const LONG areaH = pictureH_ - 2 * reducedImageableTop_ - reducedMargins_.bottom - reducedMargins_.top;
    // The target stays in place, limited to the area inside the margins, and the source window
    // moves the opposite way. With f and l at 0 it shows the middle third of the canvas; a cursor
    // 20 to the right reads 20 further left, so the sample appears 20 further right.
    BitBlt(dc, pictureX_ + reducedMargins_.left + reducedImageableLeft_,
           pictureY_ + reducedMargins_.top + reducedImageableTop_, areaW, areaH, canvas_.dc(),
           pictureW_ + reducedMargins_.left + reducedImageableLeft_ - f,
           pictureH_ + reducedMargins_.top + reducedImageableTop_ + l, SRCCOPY);
}

}  // namespace Kvpf
