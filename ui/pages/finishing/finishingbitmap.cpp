// The composed finishing picture control: see finishingbitmap.h.
#include "pages/finishing/finishingbitmap.h"

#include <algorithm>

#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "pages/finishing/finishingtooltips.h"
#include "support/convert.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/scoped.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// The key colour that joins the drawing steps: FillBackground floods the work surface with it, the
// parts are drawn over it, and DrawScaled then masks out the pixels still of exactly this colour
// to let the pattern through. A near shade counts as picture, so the fill and the mask must share
// this one constant.
constexpr COLORREF kFinishingMagenta = RGB(255, 0, 255);
constexpr int kFinishingPatternId = 24257;

}  // namespace

CFinishingBitmap::CFinishingBitmap(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                   int textKind)
    : CBitmapCtrl(owner, dataMgr, dialog, name, textKind)
{
    // On failure the kind is emptied, so IsPlw() answers false.
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA("PDLKind", pdlKind_) != S_OK) pdlKind_.clear();
}

CFinishingBitmap::~CFinishingBitmap()
{
    for (auto& [id, part] : keptParts_) FreeLayer(part.layer);
}

bool CFinishingBitmap::Initialize(CToolTip* toolTip)
{
    // A repeated call stops here with true, without asking again whether the feature is available,
    // and keeps the tooltips already made.
    if (HasDspInfo()) return true;
    std::string feature;
    if (dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature)) feature.clear();
    SetDspInfo(CDspInfo::CreateDspInfo(dataMgr_, feature, nullptr));
    // The picture window itself is no tool: only the icons have tips.
    if (toolTip != nullptr) toolTips_ = std::make_unique<CFinishingBitmapTT>(toolTip, dataMgr_, this);
    if (!IsFeatureAvailable()) {
        Update();
        return false;
    }
    return true;
}

int CFinishingBitmap::EndUpdate()
{
    // The tools are set up before Refresh, which ends by updating them.
    if (toolTips_ != nullptr) toolTips_->InitTools();
    SetFrameStyle();
    return Refresh();
}

int CFinishingBitmap::Refresh()
{
    GetDisplayState();
    // Only the first refresh fills the snapshot here; later ones keep the old one so that it can
    // be compared below.
    if (state_ == nullptr) {
        state_ = std::make_unique<finishing::FinishingState>();
        ReadSettings(state_.get());
    }
    SubclassWindow();
    Update();
    finishing::FinishingState fresh;
    ReadSettings(&fresh);
    // A repaint is asked for only when a setting in the snapshot changed. The snapshot is replaced
    // even without a window, so a later paint builds its parts from the new values.
    if (!(fresh == *state_)) {
        *state_ = fresh;
        if (ctrlWindow_ != nullptr)
            RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
    }
    if (toolTips_ != nullptr) toolTips_->UpdateTools(dialog_, ctrlId_);
    return 1;
}

void CFinishingBitmap::SetFrameStyle()
{
    if (ctrlWindow_ == nullptr) return;
    const LONG_PTR style = GetWindowLongPtrW(ctrlWindow_, GWL_EXSTYLE);
    SetWindowLongPtrW(ctrlWindow_, GWL_EXSTYLE, style | WS_EX_CLIENTEDGE);
    // Windows applies a changed frame style only after SWP_FRAMECHANGED; the zero position and
    // size are ignored because of the other flags.
    SetWindowPos(ctrlWindow_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    UpdateWindow(ctrlWindow_);
}

// The snapshot is read at most once here and then kept, so the part builders of one list all see
// the same settings; a changed setting reaches them only through Refresh.
const finishing::FinishingState& CFinishingBitmap::State()
{
    if (state_ == nullptr) {
        state_ = std::make_unique<finishing::FinishingState>();
        ReadSettings(state_.get());
    }
    return *state_;
}

void CFinishingBitmap::AddPart(int id, int x, int y, int partClass)
{
    // Id 0 marks an empty table row. Nothing is appended, and the flag below must not be set on
    // the part before it.
    if (id == 0) return;
    AddLayer(id, x, y);
    layers_.back()->flag = partClass;
}

void CFinishingBitmap::MoveLastPart(int dx, int dy)
{
    // Moves whatever was appended last: after an AddPart with id 0 that is the part before it, so
    // a caller must know that its own part was added.
    if (layers_.empty()) return;
    layers_.back()->x += dx;
    layers_.back()->y += dy;
}

// The layout's result decides whether icons follow. BuildLayers returns only what its last step,
// AddPunchPart, reports: with punchPosition 0 that is 1 and the icons are added even if the sheet
// failed, while punchPosition 6 gives 0 and no icons. Parts already appended stay in the list
// either way, and past that point the result is that of the fold icon alone.
int CFinishingBitmap::BuildPartList()
{
    const finishing::FinishingState& s = State();
    const int layout = s.pageLayout == 0   ? BuildLayers()
                       : s.pageLayout == 1 ? BuildPosterLayers()
                                           : BuildBookletLayers();
    if (layout == 0) return 0;
    // Each icon runs whatever the one before reported.
    AddOrientationIcon();
    AddCollateIcon();
    AddCoversIcon();
    AddWatermarkIcon();
    AddMixedSizeIcon();
    return AddFoldIcon();
}

void CFinishingBitmap::LoadOffsetBitmaps() { BuildPartList(); }

bool CFinishingBitmap::PrepareBackground(HDC dc, int width, int height) { return FillBackground(dc, width, height); }

bool CFinishingBitmap::FillBackground(HDC dc, int width, int height)
{
    win::ScopedGdiObject brush(CreateSolidBrush(kFinishingMagenta));
    if (!brush) return false;
    const RECT whole{0, 0, width, height};
    FillRect(dc, &whole, static_cast<HBRUSH>(brush.get()));
    return true;
}

bool CFinishingBitmap::LoadLayer(HMODULE module, int id, LoadedBitmapLayer& layer)
{
    layer = LoadedBitmapLayer{};
    // Loaded as it is stored, so that its depth can be checked: only true
    // colour parts can carry the magenta of the transparent pixels.
    HBITMAP image = module != nullptr ? static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP,
                                                                          0, 0, LR_CREATEDIBSECTION))
                                      : nullptr;
    BITMAP info{};
    // An 8-bit bitmap, for example, is deleted and refused here; Part then remembers the id as
    // unusable.
    if (image == nullptr || GetObjectW(image, sizeof info, &info) == 0 ||
        (info.bmBitsPixel != 24 && info.bmBitsPixel != 32)) {
        if (image != nullptr) DeleteObject(image);
        return false;
    }
    // The ink is greyed before the mask is built, so the kept layer holds grey pixels. That is why
    // ComposeLayers must drop the kept parts when DrawsInGrey changes.
    if (DrawsInGrey()) GreyInk(image);
    return BuildMaskedLayer(image, layer);
}

const CFinishingBitmap::KeptPart& CFinishingBitmap::Part(int id)
{
    auto found = keptParts_.find(id);
    if (found != keptParts_.end()) return found->second;
    // The entry is made before loading, so a failure is remembered too and not tried again until
    // the map is cleared. References into a std::map stay valid when other parts are added.
    KeptPart& part = keptParts_[id];
    part.usable = LoadLayer(GetPictureModule(id), id, part.layer);
    return part;
}

CFinishingBitmap::KeptPicture* CFinishingBitmap::ComposePicture(HDC dc, const LayerList& layers, int width,
                                                                int height, int depth)
{
    // The entry is built in place at the front of the list, because its selection can be neither
    // copied nor moved. Each failure below must therefore take it off again with pop_front.
    KeptPicture& picture = keptPictures_.emplace_front();
    picture.width = width;
    picture.height = height;
    picture.depth = depth;
    // Unusable parts are recorded as well, so that the comparison in ComposeLayers sees the whole
    // list.
    for (const auto& part : layers) picture.parts.push_back({part->id, part->x, part->y});
    picture.dc.reset(CreateCompatibleDC(dc));
    // Made compatible with the target and not with the new memory context, which holds a one-pixel
    // monochrome bitmap until something is selected and would give a monochrome surface.
    picture.bitmap.reset(CreateCompatibleBitmap(dc, width, height));
    if (!picture.dc || !picture.bitmap) {
        keptPictures_.pop_front();
        return nullptr;
    }
    picture.selected.emplace(picture.dc.get(), picture.bitmap.get());
    bool result = false;
    {
        // The parts are drawn on a scratch surface because DrawScaled alters its source; only the
        // finished result goes into the kept picture.
        win::ScopedDc work(CreateCompatibleDC(dc));
        win::ScopedGdiObject surface(CreateCompatibleBitmap(dc, width, height));
        if (work && surface) {
            FinishingSelection selected(work.get(), surface.get());
            if (FillBackground(work.get(), width, height)) {
                for (const auto& part : layers) {
                    const KeptPart& kept = Part(part->id);
                    if (!kept.usable) {
                        ++picture.skipped;
                        continue;
                    }
                    DrawMaskedLayer(work.get(), part->x, part->y, kept.layer);
                }
                result = DrawScaled(picture.dc.get(), work.get(), width, height, true);
            }
        }
    }
    if (!result) {
        keptPictures_.pop_front();
        return nullptr;
    }
    // A handful of pictures: those an option turned on and off shows.
    constexpr std::size_t kKeptPictures = 4;
    // The new picture is at the front, so dropping the last one leaves the returned pointer valid.
    if (keptPictures_.size() > kKeptPictures) keptPictures_.pop_back();
    return &picture;
}

bool CFinishingBitmap::ComposeLayers(HDC dc, const LayerList& layers)
{
    RECT client{};
    if (ctrlWindow_ == nullptr || !GetClientRect(ctrlWindow_, &client)) return false;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // An empty client area has nothing to draw and counts as success.
    if (width <= 0 || height <= 0) return true;
    const int depth = GetDeviceCaps(dc, BITSPIXEL);
    // Parts and pictures kept in colour are not those of a print in black
    // and white, nor the other way round.
    if (const bool grey = DrawsInGrey(); grey != keptGrey_) {
        for (auto& [id, part] : keptParts_) FreeLayer(part.layer);
        keptParts_.clear();
        keptPictures_.clear();
        keptGrey_ = grey;
    }
    // The picture of the same parts at the same size is the one composed
    // before: it is drawn again as it was.
    auto same = [&](const KeptPicture& kept) {
        if (kept.width != width || kept.height != height || kept.depth != depth ||
            kept.parts.size() != layers.size())
            return false;
        // The order is compared too, since later parts cover earlier ones. The equal sizes checked
        // above keep the index in range.
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (kept.parts[i] != std::array<int, 3>{layers[i]->id, layers[i]->x, layers[i]->y}) return false;
        return true;
    };
    auto found = std::find_if(keptPictures_.begin(), keptPictures_.end(), same);
    KeptPicture* picture = nullptr;
    if (found != keptPictures_.end()) {
        // Splicing relinks the entry without copying it, so its surface stays selected. With A, B,
        // C, D kept, showing D again gives D, A, B, C, and a new picture then drops C.
        keptPictures_.splice(keptPictures_.begin(), keptPictures_, found);
        picture = &keptPictures_.front();
    } else {
        picture = ComposePicture(dc, layers, width, height, depth);
        if (picture == nullptr) return false;
    }
    // Each paint counts the parts it could not draw.
    skippedParts_ += picture->skipped;
    return BitBlt(dc, 0, 0, width, height, picture->dc.get(), 0, 0, SRCCOPY) != FALSE;
}

HBITMAP CFinishingBitmap::LoadPattern()
{
    // Always from the layout's picture libraries, whatever "*Bitmap:" the
    // control's feature names.
    std::u16string libraries;
    // The caller owns the returned bitmap; DrawScaled deletes it through its holder.
    if (dataMgr_ == nullptr || !dataMgr_->LoadStringResource("Layout", libraries)) return nullptr;
    HMODULE module = dataMgr_->LoadResource(libraries, kFinishingPatternId, RT_BITMAP);
    return LoadBitmapHandle(module, kFinishingPatternId);
}

// Lays the picture over the pattern at its own size, since source and target extents are equal.
// The source is changed on the way: its magenta is black afterwards.
bool CFinishingBitmap::DrawScaled(HDC target, HDC source, int width, int height, bool)
{
    win::ScopedDc patternDc(CreateCompatibleDC(target));
    win::ScopedGdiObject patternSurface(CreateCompatibleBitmap(target, width, height));
    if (!patternDc || !patternSurface) return false;
    FinishingSelection patternSelected(patternDc.get(), patternSurface.get());
    {
        win::ScopedGdiObject tile(LoadPattern());
        win::ScopedGdiObject brush(tile ? CreatePatternBrush(static_cast<HBITMAP>(tile.get())) : nullptr);
        // Without a tile or brush the fill is left out and the picture is still composed.
        if (brush) {
            const RECT whole{0, 0, width, height};
            FillRect(patternDc.get(), &whole, static_cast<HBRUSH>(brush.get()));
        }
    }
    win::ScopedDc maskDc(CreateCompatibleDC(target));
    win::ScopedGdiObject mask(CreateBitmap(width, height, 1, 1, nullptr));
    if (!maskDc || !mask) return false;
    FinishingSelection maskSelected(maskDc.get(), mask.get());
    // The mask is 1 where the picture is magenta.
    const COLORREF sourceBack = SetBkColor(source, kFinishingMagenta);
    // A blit from colour to monochrome sets a bit to 1 where the pixel equals the source's
    // background colour and to 0 elsewhere, hence the magenta set just before.
    BitBlt(maskDc.get(), 0, 0, width, height, source, 0, 0, SRCCOPY);
    // The magenta of the picture becomes black.
    SetBkColor(source, RGB(0, 0, 0));
    const COLORREF sourceText = SetTextColor(source, RGB(255, 255, 255));
    // Going back to colour, 0 bits take the text colour and 1 bits the background colour. Magenta
    // is ANDed with black and becomes 0; other pixels are ANDed with white and stay as they are.
    BitBlt(source, 0, 0, width, height, maskDc.get(), 0, 0, SRCAND);
    SetBkColor(source, sourceBack);
    SetTextColor(source, sourceText);
    // The pattern stays where the picture was magenta; the picture over it.
    SetBkColor(patternDc.get(), RGB(255, 255, 255));
    SetTextColor(patternDc.get(), RGB(0, 0, 0));
    // Here the colours are the other way round: white keeps the pattern under the magenta, black
    // clears it under the picture.
    StretchBlt(patternDc.get(), 0, 0, width, height, maskDc.get(), 0, 0, width, height, SRCAND);
    // At each pixel one of the two sides is now black, so OR simply takes the other.
    StretchBlt(patternDc.get(), 0, 0, width, height, source, 0, 0, width, height, SRCPAINT);
    return BitBlt(target, 0, 0, width, height, patternDc.get(), 0, 0, SRCCOPY) != FALSE;
}

LRESULT CFinishingBitmap::OnMessage(CMsgInfo& msg)
{
    if (msg.message != kFinishingPictureQuery) return CBitmapCtrl::OnMessage(msg);
    return AnswerPictureQuery(msg, DescribeParts());
}

LRESULT AnswerPictureQuery(const CMsgInfo& msg, const std::u16string& text)
{
    auto* buffer = reinterpret_cast<char16_t*>(msg.lParam);
    const std::size_t size = static_cast<std::size_t>(msg.wParam);
    if (buffer != nullptr && size > 0) {
        // One place is kept for the terminator, and the size check above stops size - 1 from
        // wrapping at 0. A text of 10 characters in a buffer of 4 gives 3 characters and the
        // terminator.
        const std::size_t copied = std::min(size - 1, text.size());
        std::copy_n(text.begin(), copied, buffer);
        buffer[copied] = u'\0';
    }
    // The full length is returned even when the text was cut, so a caller can ask with a null
    // buffer first and then provide that length plus one.
    return static_cast<LRESULT>(text.size());
}

std::u16string CFinishingBitmap::DescribeParts()
{
    // The list a paint would draw now; it does not outlive the answer.
    ClearLayers();
    // The builders append to layers_, so the list has to be empty beforehand or parts would appear
    // twice. They work from the kept snapshot, not from newly read settings.
    BuildPartList();
    std::string text = "parts:";
    for (const auto& part : layers_) {
        // A portrait sheet, for example, adds " 23301@95,15".
        text.append(" ").append(std::to_string(part->id)).append("@").append(std::to_string(part->x));
        text.append(",").append(std::to_string(part->y));
    }
    ClearLayers();
    std::u16string answer = Utf8ToWide(text);
    if (toolTips_ != nullptr) answer += toolTips_->Describe();
    return answer;
}

}  // namespace Kvpf
