/*
 * Shows pictures named by a feature's attributes in a subclassed child window; the clickable kinds
 * turn a mouse press into an option change or a dialog. Refresh hooks the window procedure and
 * invalidates the picture when something changed; the paint message then rebuilds the layer list
 * and composes it in a memory bitmap over a copy of the background. A plain picture is one layer
 * scaled to the screen resolution, after which the window grows to fit; a mixed one draws its
 * layers at their offsets, unscaled. Magenta marks transparent pixels, so code that recolours a
 * picture must leave it alone.
 */
#include "controls/bitmapctrl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/guardedcall.h"
#include "controls/dspinfo.h"
#include "controls/palettepicture.h"
#include "cstmessage.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr COLORREF kBitmapTransparentColour = RGB(255, 0, 255);
constexpr int kBitmapDesignDpi = 96;
// A colour whose parts lie further apart than this is ink; nearer, a grey
// (the paper's edge, the steel of a staple) that a picture keeps.
constexpr int kInkSpread = 24;

// The picture control's own procedure: the object is in the window's user
// data.
LRESULT CALLBACK BitmapCtrlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null before SubclassWindow stores the object and after the destructor clears it; a message
    // arriving then gets the default handling.
    auto* control = reinterpret_cast<CBitmapCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, control->GetDialogWindow());
    return GuardedCall<LRESULT>("BitmapCtrlWndProc", 0, [&] { return control->OnMessage(msg); });
}

// The screen's resolution along one axis relative to 96 dpi: 144 dpi gives 1.5. Without a screen
// context or a usable value pictures keep their own size.
double BitmapScreenScale(int index)
{
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return 1.0;
    const int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<double>(dpi) / kBitmapDesignDpi : 1.0;
}

}  // namespace

CBitmapCtrl::CBitmapCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind)
    : CCtrlBase(owner, dataMgr, dialog, name, textKind),
      scaleX_(BitmapScreenScale(LOGPIXELSX)),
      scaleY_(BitmapScreenScale(LOGPIXELSY))
{
}

CBitmapCtrl::~CBitmapCtrl()
{
    // The window can be gone before the object, hence the IsWindow test. The old procedure returns
    // before the user data is cleared, the reverse of the order in SubclassWindow, so
    // BitmapCtrlWndProc stays in place only while the pointer is set.
    if (savedProc_ != nullptr && IsWindow(ctrlWindow_)) {
        SetWindowLongPtrW(ctrlWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedProc_));
        SetWindowLongPtrW(ctrlWindow_, GWLP_USERDATA, 0);
    }
    DropBackground();
}

int CBitmapCtrl::EndUpdate()
{
    BeforeRefresh();
    return Refresh();
}

// Compares what is shown with what should be: the display state, the option's value and whether
// the picture is drawn in grey. The grey test stands apart because a switch to or from grey alters
// the picture while the value stays the same; drawnGrey_ remembers the last answer.
int CBitmapCtrl::Refresh()
{
    const int bits = GetDisplayState();
    const bool valueChanged = dspInfo_ != nullptr && dspInfo_->UpdateValue();
    SubclassWindow();
    Update();
    const bool grey = DrawsInGrey();
    const bool greyChanged = grey != drawnGrey_;
    drawnGrey_ = grey;
    if (NeedsRedraw(bits != 0, valueChanged) || greyChanged) Redraw();
    return 0;
}

void CBitmapCtrl::MoveCtrl(const RECT& rect)
{
    if (ctrlWindow_ == nullptr) return;
    const RECT now = GetCtrlRectUngrown();
    // PaintPicture ends in a move, so an unchanged rectangle has to stop here. Once the window has
    // grown to the picture, the next paint finds both equal and sets off no further move.
    if (now.left == rect.left && now.top == rect.top && now.right == rect.right && now.bottom == rect.bottom) return;
    MoveWindow(ctrlWindow_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

LRESULT CBitmapCtrl::OnMessage(CMsgInfo& msg)
{
    if (msg.message != WM_PAINT) return WindowProc(msg);
    PaintPicture();
    return 0;
}

// Rebuilds the layers on each paint, so the attributes are read afresh. For a plain picture the
// move must follow OnPaint: composing sets lastSize_, from which GetCtrlRect takes the size to
// grow to.
void CBitmapCtrl::PaintPicture()
{
    ClearLayers();
    if (IsImageMixed()) {
        LoadOffsetBitmaps();
        OnPaint(layers_);
    } else {
        AddLayer(GetPictureID(), 0, 0);
        OnPaint(layers_);
        MoveCtrl(GetCtrlRect());
    }
    Update();
}

RECT CBitmapCtrl::GetCtrlRectUngrown()
{
    RECT rect{};
    if (ctrlWindow_ == nullptr || !GetWindowRect(ctrlWindow_, &rect)) return rect;
    // Maps from screen to dialog client coordinates, the ones MoveWindow and RedrawWindow expect
    // here. The count of 2 converts both corners as one rectangle.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The window's rectangle enlarged to the last plain picture drawn, with the top left corner fixed.
// It never shrinks: a 100x40 window whose last picture was 120x30 gives 120x40.
RECT CBitmapCtrl::GetCtrlRect()
{
    RECT rect = GetCtrlRectUngrown();
    rect.right = rect.left + std::max<LONG>(rect.right - rect.left, lastSize_.cx);
    rect.bottom = rect.top + std::max<LONG>(rect.bottom - rect.top, lastSize_.cy);
    return rect;
}

// Invalidates the area in the dialog rather than in the control alone, so the dialog's background
// behind the picture is erased too. Nothing is painted here; that comes with the paint message.
void CBitmapCtrl::Redraw()
{
    RECT rect = GetCtrlRectUngrown();
    RedrawWindow(dialog_, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// The caller owns the bitmap and has to delete it. Grey drawing tries the palette first, where
// changing the ink entries recolours the picture without a pass over its pixels, and otherwise
// turns the loaded pixels grey.
HBITMAP CBitmapCtrl::LoadBitmapHandle(HMODULE module, int id)
{
    if (module == nullptr) return nullptr;
    const bool grey = DrawsInGrey();
    if (grey && InkInPalette()) {
        PaletteBitmapKind kind = PaletteBitmapKind::Broken;
        HBITMAP recoloured = LoadRecolouredPicture(
            module, id, ctrlWindow_ != nullptr ? ctrlWindow_ : dialog_,
            [](PaletteEntryBgr* table) {
                for (int i = kFirstInkEntry; i <= kLastInkEntry; ++i) {
                    PaletteEntryBgr& entry = table[i];
                    entry.red = entry.green = entry.blue = PrintedGrey(entry.red, entry.green, entry.blue);
                }
            },
            &kind);
        // Only a picture without a palette goes on to the pixel route. Any other outcome is final,
        // a null handle included.
        if (kind != PaletteBitmapKind::NotPalette) return recoloured;
    }
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    if (bitmap != nullptr && grey) GreyInk(bitmap);
    return bitmap;
}

std::uint8_t PrintedGrey(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // The weights add up to 100 and the 50 rounds to nearest, so white stays 255 and grey values
    // keep their level. Pure red gives (7650 + 50) / 100 = 77.
    return static_cast<std::uint8_t>((red * 30 + green * 59 + blue * 11 + 50) / 100);
}

// Rewrites the bitmap in place through a 32-bit copy of its pixels. The bitmap must not be
// selected into a device context meanwhile, as GetDIBits and SetDIBits require. On false the
// caller still has a bitmap to show, in its colours if the pixels were never written.
bool GreyInk(HBITMAP bitmap)
{
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    const auto lines = static_cast<UINT>(info.bmHeight);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * lines);
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return false;
    bool done = GetDIBits(dc, bitmap, 0, lines, pixels.data(), &format, DIB_RGB_COLORS) == static_cast<int>(lines);
    if (done) {
        for (std::uint32_t& pixel : pixels) {
            // 0x00RRGGBB in a 32-bit DIB.
            const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
                      b = static_cast<int>(pixel & 0xFF);
            // Magenta has the widest spread there is and would count as ink; turned into grey 105
            // it would no longer match the transparent colour in BuildMaskedLayer, and the
            // background would show as a grey block.
            if (r == 255 && g == 0 && b == 255) continue;
            // With 200, 180, 176 the spread is 24 and the pixel stays; with 200, 180, 175 it is 25
            // and the pixel becomes grey 185.
            if (std::max({r, g, b}) - std::min({r, g, b}) <= kInkSpread) continue;
            const std::uint32_t grey =
                PrintedGrey(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
            pixel = (pixel & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
        }
        done = SetDIBits(dc, bitmap, 0, lines, pixels.data(), &format, DIB_RGB_COLORS) == static_cast<int>(lines);
    }
    DeleteDC(dc);
    return done;
}

bool CBitmapCtrl::LoadLayer(HMODULE module, int id, LoadedBitmapLayer& layer)
{
    layer = LoadedBitmapLayer{};
    return BuildMaskedLayer(LoadBitmapHandle(module, id), layer);
}

void CBitmapCtrl::FreeLayer(LoadedBitmapLayer& layer)
{
    FreeMaskedLayer(layer);
}

// The largest centred rectangle with the picture's aspect, rounded to whole pixels; empty when a
// size is zero or negative. The products are formed in 64 bits so large sizes do not overflow.
RECT FittedPictureRect(int width, int height, int clientWidth, int clientHeight)
{
    if (width <= 0 || height <= 0 || clientWidth <= 0 || clientHeight <= 0) return RECT{0, 0, 0, 0};
    // The side that limits the picture fills the area; the other keeps the
    // aspect.
    LONG w = clientWidth;
    // Full width is tried first. A 200x100 picture in 50x50 gives h = 25 and the rectangle 0, 12,
    // 50, 37. A 100x200 picture gives h = 100, too tall, so h becomes 50 and w 25: 12, 0, 37, 50.
    auto h = static_cast<LONG>((static_cast<long long>(height) * clientWidth + width / 2) / width);
    if (h > clientHeight) {
        h = clientHeight;
        w = static_cast<LONG>((static_cast<long long>(width) * clientHeight + height / 2) / height);
    }
    const LONG left = (clientWidth - w) / 2;
    const LONG top = (clientHeight - h) / 2;
    return RECT{left, top, left + w, top + h};
}

// Takes over image in every case: a failure after this point deletes it, and success leaves it to
// the layer, which the caller releases with FreeMaskedLayer. The result is a pair, mask and image,
// prepared for the two blits of DrawMaskedLayer.
bool BuildMaskedLayer(HBITMAP image, LoadedBitmapLayer& layer)
{
    layer = LoadedBitmapLayer{};
    layer.image = image;
    if (layer.image == nullptr) return false;
    BITMAP info{};
    GetObjectW(layer.image, sizeof info, &info);
    layer.width = info.bmWidth;
    layer.height = info.bmHeight;
    layer.imageDc = CreateCompatibleDC(nullptr);
    layer.maskDc = CreateCompatibleDC(nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(layer.width, layer.height, 1, 1, nullptr);
    HDC screen = GetDC(nullptr);
    // Made from the screen's context because a bitmap compatible with a fresh memory context would
    // be monochrome, and the mask has to match colour pixels.
    layer.mask = CreateCompatibleBitmap(screen, layer.width, layer.height);
    ReleaseDC(nullptr, screen);
    if (layer.imageDc == nullptr || layer.maskDc == nullptr || monoDc == nullptr || mono == nullptr ||
        layer.mask == nullptr) {
        if (monoDc != nullptr) DeleteDC(monoDc);
        if (mono != nullptr) DeleteObject(mono);
        FreeMaskedLayer(layer);
        return false;
    }
    // The previous objects are kept because a bitmap cannot be deleted while a context holds it;
    // FreeMaskedLayer puts them back first.
    layer.oldImage = SelectObject(layer.imageDc, layer.image);
    layer.oldMask = SelectObject(layer.maskDc, layer.mask);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    // Magenta pixels become 1 in the monochrome mask, all others 0.
    const COLORREF oldBack = SetBkColor(layer.imageDc, kBitmapTransparentColour);
    BitBlt(monoDc, 0, 0, layer.width, layer.height, layer.imageDc, 0, 0, SRCCOPY);
    SetBkColor(layer.imageDc, oldBack);
    // The colour mask: black where the picture is transparent, white
    // elsewhere; merged into the image it turns the magenta pixels white.
    BitBlt(layer.maskDc, 0, 0, layer.width, layer.height, monoDc, 0, 0, NOTSRCCOPY);
    BitBlt(layer.imageDc, 0, 0, layer.width, layer.height, layer.maskDc, 0, 0, MERGEPAINT);
    SelectObject(monoDc, oldMono);
    DeleteDC(monoDc);
    DeleteObject(mono);
    return true;
}

// The OR with the mask whitens the target under the picture and leaves it alone where the mask is
// black. The AND then puts the image into the white area, while the image's own white keeps the
// background elsewhere. The order matters: swapped, the OR would wipe out the picture.
void DrawMaskedLayer(HDC target, int x, int y, const LoadedBitmapLayer& layer)
{
    BitBlt(target, x, y, layer.width, layer.height, layer.maskDc, 0, 0, SRCPAINT);
    BitBlt(target, x, y, layer.width, layer.height, layer.imageDc, 0, 0, SRCAND);
}

// Copes with a partly built layer, which BuildMaskedLayer hands over on failure. The final reset
// clears the handles, so a second call finds nothing to delete.
void FreeMaskedLayer(LoadedBitmapLayer& layer)
{
    if (layer.imageDc != nullptr) {
        if (layer.oldImage != nullptr) SelectObject(layer.imageDc, layer.oldImage);
        DeleteDC(layer.imageDc);
    }
    if (layer.maskDc != nullptr) {
        if (layer.oldMask != nullptr) SelectObject(layer.maskDc, layer.oldMask);
        DeleteDC(layer.maskDc);
    }
    if (layer.image != nullptr) DeleteObject(layer.image);
    if (layer.mask != nullptr) DeleteObject(layer.mask);
    layer = LoadedBitmapLayer{};
}

bool CBitmapCtrl::SubclassWindow()
{
    if (savedProc_ != nullptr || ctrlWindow_ == nullptr) return savedProc_ != nullptr;
    // The object goes into the user data before the procedure is replaced, so the first message
    // through BitmapCtrlWndProc already finds it. savedProc_ being set marks the work as done,
    // which lets each Refresh call this.
    SetWindowLongPtrW(ctrlWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    savedProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(ctrlWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BitmapCtrlWndProc)));
    return savedProc_ != nullptr;
}

LRESULT CBitmapCtrl::WindowProc(CMsgInfo& msg)
{
    if (savedProc_ == nullptr) return E_FAIL;
    // CallWindowProcW is needed because the saved value may be a handle for a procedure of the
    // other character set rather than a plain address.
    return CallWindowProcW(savedProc_, ctrlWindow_, msg.message, msg.wParam, msg.lParam);
}

bool CBitmapCtrl::OnPaint(const LayerList& layers)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(ctrlWindow_, &paint);
    if (dc == nullptr) return false;
    // The erase the window system asks of the control (WM_ERASEBKGND): the
    // background its dialog gives static items.
    if (paint.fErase) FillRect(dc, &paint.rcPaint, BackgroundBrush(dc));
    // Runs after the erase because TakeBackground copies the window's pixels: unerased, they could
    // put leftovers into the cached background.
    const bool result = ComposeLayers(dc, layers);
    EndPaint(ctrlWindow_, &paint);
    return result;
}

void CBitmapCtrl::AddLayer(int id, int x, int y)
{
    auto layer = std::make_unique<BitmapLayer>();
    layer->id = id;
    layer->x = x;
    layer->y = y;
    layers_.push_back(std::move(layer));
}

// A mixed picture fills the client area, since its layers sit at offsets within it. A plain one
// has the unscaled size of its first layer, or 0x0 when there is none or it cannot be loaded, and
// ComposeLayers then draws nothing.
SIZE CBitmapCtrl::CompositionSize(const LayerList& layers, bool mixed)
{
    if (mixed) {
        RECT client{};
        GetClientRect(ctrlWindow_, &client);
        return SIZE{client.right - client.left, client.bottom - client.top};
    }
    return layers.empty() ? SIZE{0, 0} : GetBitmapSize(layers.front()->id);
}

bool CBitmapCtrl::ComposeLayers(HDC dc, const LayerList& layers)
{
    const bool mixed = IsImageMixed();
    const SIZE size = CompositionSize(layers, mixed);
    if (size.cx <= 0 || size.cy <= 0) return true;
    HDC work = CreateCompatibleDC(dc);
    HBITMAP surface = CreateCompatibleBitmap(dc, size.cx, size.cy);
    if (work == nullptr || surface == nullptr) {
        if (work != nullptr) DeleteDC(work);
        if (surface != nullptr) DeleteObject(surface);
        return false;
    }
    HGDIOBJ old = SelectObject(work, surface);
    // Set before TakeBackground, which reads it to decide whether the cache may stay.
    composingMixed_ = mixed;
    const int backWidth = mixed ? size.cx : ScaleX(size.cx);
    const int backHeight = mixed ? size.cy : ScaleY(size.cy);
    // At a scale of 1.25 a 40 pixel wide picture covers 50 pixels of the window, so 50 are taken
    // as background, squeezed into the 40 of the work surface below, and stretched to 50 again by
    // DrawScaled.
    bool result = TakeBackground(dc, backWidth, backHeight) && PrepareBackground(work, backWidth, backHeight);
    // The background was taken at the size shown; the work surface holds
    // the picture's own size.
    if (result && (backWidth != size.cx || backHeight != size.cy))
        StretchBlt(work, 0, 0, size.cx, size.cy, cacheDc_, 0, 0, backWidth, backHeight, SRCCOPY);
    for (const auto& layer : layers) {
        LoadedBitmapLayer loaded;
        // A picture that cannot be loaded is left out and the remaining layers are still drawn.
        if (!LoadLayer(GetPictureModule(layer->id), layer->id, loaded)) continue;
        DrawMaskedLayer(work, layer->x, layer->y, loaded);
        if (!mixed) lastSize_ = SIZE{ScaleX(loaded.width), ScaleY(loaded.height)};
        FreeLayer(loaded);
    }
    if (result) result = DrawScaled(dc, work, size.cx, size.cy, mixed);
    SelectObject(work, old);
    DeleteObject(surface);
    DeleteDC(work);
    return result;
}

// Keeps a copy of the window's area as it was before the picture was drawn. Later paints start
// from this copy; taking it anew each time would pick up the previous picture and show it through
// the transparent parts.
bool CBitmapCtrl::TakeBackground(HDC windowDc, int width, int height)
{
    if (width <= 0 || height <= 0) return true;
    if (cacheDc_ != nullptr) {
        if (composingMixed_) return true;
        // Kept while the control's rectangle (and the cache) hold the
        // requested size; else taken again at the larger of the two.
        const RECT rect = GetCtrlRect();
        if (rect.right - rect.left >= width && rect.bottom - rect.top >= height && cacheSize_.cx >= width &&
            cacheSize_.cy >= height)
            return true;
        // For a 100x40 window with a 100x40 cache, a request for 120x30 drops the cache and takes
        // 120x40, so the new one covers both.
        width = std::max<int>(width, rect.right - rect.left);
        height = std::max<int>(height, rect.bottom - rect.top);
        DropBackground();
    }
    cacheDc_ = CreateCompatibleDC(windowDc);
    cacheBitmap_ = CreateCompatibleBitmap(windowDc, width, height);
    if (cacheDc_ == nullptr || cacheBitmap_ == nullptr) {
        DropBackground();
        return false;
    }
    oldCacheBitmap_ = SelectObject(cacheDc_, cacheBitmap_);
    cacheSize_ = SIZE{width, height};
    // Where the cache reaches past the window it holds the background the
    // window would show there.
    const RECT whole{0, 0, width, height};
    FillRect(cacheDc_, &whole, BackgroundBrush(windowDc));
    return BitBlt(cacheDc_, 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != FALSE;
}

// Asks the dialog as a static control would, so the picture's surroundings match the dialog's. The
// brush is borrowed, from the dialog or the system, and must not be deleted here.
HBRUSH CBitmapCtrl::BackgroundBrush(HDC dc)
{
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(dialog_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctrlWindow_)));
    return brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

// Also clears up after a half-made cache. The old bitmap goes back into the context first, as the
// cached one cannot be deleted while selected.
void CBitmapCtrl::DropBackground()
{
    if (cacheDc_ != nullptr) {
        if (oldCacheBitmap_ != nullptr) SelectObject(cacheDc_, oldCacheBitmap_);
        DeleteDC(cacheDc_);
    }
    if (cacheBitmap_ != nullptr) DeleteObject(cacheBitmap_);
    cacheDc_ = nullptr;
    cacheBitmap_ = nullptr;
    oldCacheBitmap_ = nullptr;
    cacheSize_ = SIZE{0, 0};
}

// Needs a successful TakeBackground before it; without a cache it fails, and ComposeLayers then
// leaves the window as it is.
bool CBitmapCtrl::PrepareBackground(HDC dc, int width, int height)
{
    if (width <= 0 || height <= 0) return true;
    if (cacheDc_ == nullptr) return false;
    return BitBlt(dc, 0, 0, width, height, cacheDc_, 0, 0, SRCCOPY) != FALSE;
}

// Text that is no whole number counts as 0, so a faulty attribute gives picture 0 or offset 0
// rather than an error.
int CBitmapCtrl::WholeNumber(const std::string& text)
{
    std::int32_t value = 0;
    return ParseWholeNumber(text, value) ? value : 0;
}

// Reads the current option's "*Bitmap:" when the feature has options, else the feature's own.
int CBitmapCtrl::GetPictureID()
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr) return 0;
    std::vector<std::string> values;
    const std::string feature = GetFeatureName();
    HRESULT hr = E_FAIL;
    if (dspInfo_->GetOptionCount() > 0)
        hr = dataMgr_->GetOptionAttributeList(feature, dspInfo_->GetOption(dspInfo_->GetCurrentIndex()), "*Bitmap:",
                                              values);
    else
        hr = dataMgr_->GetFeatureAttributeList(feature, "*Bitmap:", values);
    // The attribute must have exactly two values, the second being the number: a second value of
    // "12" gives 12, and a single value gives 0.
    return hr == S_OK && values.size() == 2 ? WholeNumber(values[1]) : 0;
}

void CBitmapCtrl::LoadOffsetBitmaps()
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr) return;
    const std::string feature = GetFeatureName();
    for (DWORD i = 0; i < dspInfo_->GetOptionCount(); ++i) {
        if (dspInfo_->GetOptionState(i) != kCtrlStateHidden) continue;
        const std::string& option = dspInfo_->GetOption(i);
        std::vector<std::string> values;
        int id = 0;
        if (dataMgr_->GetOptionAttributeList(feature, option, "*Bitmap:", values) == S_OK && values.size() == 2)
            id = WholeNumber(values[1]);
        // Both start at 0, so a missing attribute leaves the layer at that edge: "*XOffset:" 12
        // without "*YOffset:" places it at 12, 0.
        int offset[2] = {0, 0};
        const char* keys[2] = {"*XOffset:", "*YOffset:"};
        for (int k = 0; k < 2; ++k) {
            values.clear();
            if (dataMgr_->GetOptionAttributeList(feature, option, keys[k], values) == S_OK && !values.empty())
                offset[k] = WholeNumber(values.front());
        }
        // Layers are drawn in the order they are added, so where two overlap the later option
        // covers the earlier.
        AddLayer(id, offset[0], offset[1]);
    }
}

// Looks for the picture in the library the feature's "*Bitmap:" names first, then in the one named
// by the "Layout" string. A null result makes LoadBitmapHandle return null.
HMODULE CBitmapCtrl::GetPictureModule(int id)
{
    if (dataMgr_ == nullptr) return nullptr;
    std::vector<std::string> values;
    const std::string feature = GetFeatureName();
    if (!feature.empty() && dataMgr_->GetFeatureAttributeList(feature, "*Bitmap:", values) == S_OK && !values.empty()) {
        // Widens the name character by character without any code page, so library names have to
        // be ASCII.
        const std::u16string library(values.front().begin(), values.front().end());
        if (HMODULE module = dataMgr_->LoadResource(library, static_cast<DWORD>(id), RT_BITMAP)) return module;
    }
    std::u16string layout;
    if (!dataMgr_->LoadStringResource("Layout", layout)) return nullptr;
    return dataMgr_->LoadResource(layout, static_cast<DWORD>(id), RT_BITMAP);
}

// Only the exact spelling "True" counts; a missing attribute or any other text means a plain
// picture.
bool CBitmapCtrl::IsImageMixed()
{
    std::vector<std::string> values;
    const std::string feature = GetFeatureName();
    return dataMgr_ != nullptr && !feature.empty() &&
           dataMgr_->GetFeatureAttributeList(feature, "*ImageMixed:", values) == S_OK && !values.empty() &&
           values.front() == "True";
}

int CBitmapCtrl::ScaleX(int value)
{
    // Adding 0.5 before the cut rounds a positive size to nearest: 33 at 1.5 is 49.5 and becomes
    // 50, at 1.25 it is 41.25 and becomes 41.
    return static_cast<int>(value * scaleX_ + 0.5);
}

int CBitmapCtrl::ScaleY(int value)
{
    return static_cast<int>(value * scaleY_ + 0.5);
}

// Loads the whole bitmap just to measure it and deletes it again, so ComposeLayers loads the same
// picture a second time to draw it.
SIZE CBitmapCtrl::GetBitmapSize(int id)
{
    HBITMAP bitmap = LoadBitmapHandle(GetPictureModule(id), id);
    if (bitmap == nullptr) return SIZE{0, 0};
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    return SIZE{info.bmWidth, info.bmHeight};
}

bool CBitmapCtrl::DrawScaled(HDC target, HDC source, int width, int height, bool mixed)
{
    if (mixed) return BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY) != FALSE;
    return StretchBlt(target, 0, 0, ScaleX(width), ScaleY(height), source, 0, 0, width, height, SRCCOPY) != FALSE;
}

// ----- Clickable pictures ----------------------------------------------------

int CClickBitmap::EndUpdate()
{
    // Each click is an action of its own: without the class style a quick
    // second click comes as a click, not as a double click the picture
    // would ignore. The style belongs to the class, so every picture of the
    // class shares the change.
    if (ctrlWindow_ != nullptr) {
        const ULONG_PTR style = GetClassLongPtrW(ctrlWindow_, GCL_STYLE);
        if ((style & CS_DBLCLKS) != 0)
            SetClassLongPtrW(ctrlWindow_, GCL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<ULONG_PTR>(CS_DBLCLKS)));
    }
    return CBitmapCtrl::EndUpdate();
}

LRESULT CClickBitmap::OnMessage(CMsgInfo& msg)
{
    if (msg.message == WM_SETCURSOR) return OnSetCursor(msg);
    // A press that OnClickAction handles ends here and does not reach the control's former
    // procedure.
    if (msg.message == WM_LBUTTONDOWN && OnClickAction(msg)) return 1;
    return CBitmapCtrl::OnMessage(msg);
}

LRESULT CClickBitmap::OnSetCursor(CMsgInfo&)
{
    if (IsWindowEnabled(ctrlWindow_) && IsWindowVisible(ctrlWindow_)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    // Returning 1 tells the window system the cursor is settled; otherwise default processing
    // could replace the hand.
    return 1;
}

bool CClickBitmap::OnClickAction(CMsgInfo&)
{
    return true;
}

// Ends the request a click left in clicked_. Until then NeedsRedraw answers true, so the next
// Refresh redraws after a click even if it sees no change of state or value.
void CSelectOptionBitmap::Redraw()
{
    clicked_ = false;
    CClickBitmap::Redraw();
}

bool CSelectOptionBitmap::NeedsRedraw(bool stateChanged, bool valueChanged)
{
    return clicked_ || CClickBitmap::NeedsRedraw(stateChanged, valueChanged);
}

// Moves on to the next option in state 0 or 1, wrapping after the last. The current index must be
// below the option count, since coming back to it is what ends the search when nothing else can be
// chosen.
bool CSelectOptionBitmap::OnClickAction(CMsgInfo& msg)
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr || dspInfo_->GetOptionCount() == 0) return true;
    auto messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
    const DWORD count = dspInfo_->GetOptionCount();
    const DWORD current = dspInfo_->GetCurrentIndex();
    DWORD next = current;
    do {
        // With three options and the third current, 2 becomes (2 + 1) % 3 = 0, and the search goes
        // on from the first.
        next = (next + 1) % count;
        const DWORD state = dspInfo_->GetOptionState(next);
        if (state == 0 || state == 1) break;
    } while (next != current);
    if (next == current) return true;
    // SelectOption is given the number CountEnabledOptions returns for the option, not its raw
    // index. Only a successful selection asks for the redraw and posts the update.
    if (dspInfo_->SelectOption(messages.get(), dspInfo_->CountEnabledOptions(next))) {
        clicked_ = true;
        msg.PostUpdateMessage();
    }
    return true;
}

bool CActionBitmap::OnClickAction(CMsgInfo& msg)
{
    std::vector<std::string> values;
    const std::string feature = GetFeatureName();
    if (dataMgr_ == nullptr || feature.empty() ||
        dataMgr_->GetFeatureAttributeList(feature, "*Action:", values) != S_OK)
        return true;
    // The first value names the action and the second the dialog. With any other action no dialog
    // opens, but the update message is still posted.
    if (values.size() >= 2 && values.front() == "OpenDialog") OpenActionDialog(values[1]);
    msg.PostUpdateMessage();
    return true;
}

}  // namespace Kvpf
