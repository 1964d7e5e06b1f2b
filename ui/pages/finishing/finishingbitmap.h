// The composed finishing picture: how a job comes out with the current
// settings (the sheet, the page images, colour, the reverse side, staples,
// punch holes, the poster or booklet arrangement) with a column of icons for
// orientation, collation, covers and inserts, watermark/header/footer/overlay,
// mixed paper sizes and folding. The picture is composed of part bitmaps of
// the picture library, each drawn at its own size at a fixed position, chosen
// from a settings snapshot (finishingstate.h); magenta parts of the picture
// show the library's background pattern 24257.
//
// Error style: integers 1/0 for the part builders (0: a code outside a
// table, nothing added), Booleans elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/bitmapctrl.h"
#include "pages/finishing/finishingstate.h"
#include "pages/finishing/mixedsizestate.h"
#include "win/scoped.h"

namespace Kvpf {

class CFinishingBitmapTT;

// The control's private query (sent to the picture window): wParam the size
// of the buffer in characters, lParam the buffer (char16_t) or 0; answers
// the length of the text, which is the part list in drawing order
// ("parts: ID@X,Y ...") followed, one a line, by the icons' tooltips
// ("tip ID: TEXT"); the text is cut to the buffer, always terminated.
inline constexpr UINT kFinishingPictureQuery = WM_APP + 0x2E1;

// Answers the query with `text` (see above).
LRESULT AnswerPictureQuery(const CMsgInfo& msg, const std::u16string& text);

class CFinishingBitmap : public CBitmapCtrl {
public:
    CFinishingBitmap(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);
    ~CFinishingBitmap() override;

    bool Initialize(CToolTip* toolTip) override;
    int EndUpdate() override;
    int Refresh() override;
    virtual void SetFrameStyle();
    void LoadOffsetBitmaps() override;
    bool PrepareBackground(HDC dc, int width, int height) override;
    bool IsImageMixed() override { return true; }
    bool DrawScaled(HDC target, HDC source, int width, int height, bool mixed) override;
    bool ComposeLayers(HDC dc, const LayerList& layers) override;
    bool LoadLayer(HMODULE module, int id, LoadedBitmapLayer& layer) override;
    LRESULT OnMessage(CMsgInfo& msg) override;

    // Fills the solid magenta background; false without a brush.
    virtual bool FillBackground(HDC dc, int width, int height);

    // The snapshot (finishingstate.cpp).
    virtual int ReadSettings(finishing::FinishingState* state);
    virtual bool IsColourOutput();

    // The part list of the snapshot: the layout's layers, then the six
    // icons unless the layout's layers reported 0 (finishinglayers.cpp,
    // finishinglayouts.cpp).
    virtual int BuildPartList();
    int BuildLayers();
    int BuildPosterLayers();
    int BuildBookletLayers();
    int AddOrientationIcon();
    int AddCollateIcon();
    int AddCoversIcon();
    int AddWatermarkIcon();
    int AddMixedSizeIcon();
    int AddFoldIcon();

    const finishing::FinishingState* Snapshot() const { return state_.get(); }
    const std::string& PdlKind() const { return pdlKind_; }
    CFinishingBitmapTT* ToolTips() { return toolTips_.get(); }
    // Parts whose bitmap was missing or not of 24 or 32 bits, over all
    // paints.
    int SkippedParts() const { return skippedParts_; }
    // The text of the private query.
    std::u16string DescribeParts();

protected:
    // Adds one table row as a part of the class; an empty row adds nothing.
    void AddPart(int id, int x, int y, int partClass);
    // Moves the last part of the list.
    void MoveLastPart(int dx, int dy);
    bool IsPlw() const { return pdlKind_ == "PLW"; }

    // The nine layers of the normal layout.
    int AddSheetPart();
    int AddPagesPart();
    int AddColourPart();
    int AddPages32Part();
    int AddBackSidePart();
    int AddBackSideColourPart();
    int AddDuplexMarkPart();
    int AddStaplePart();
    int AddPunchPart();
    // The booklet steps.
    int AddSubsetBackPart();
    int AddSubsetBackPagesPart();
    int AddSubsetBackColourPart();
    int AddSubsetFoldStaplePart();
    int AddBookletSheetPart();
    int AddBookletPagesPart();
    int AddBookletColourPart();
    int AddBookletNupPart();
    int AddFoldStaplePart();

private:
    // Selects an object into a context for the holder's lifetime.
    class FinishingSelection {
    public:
        FinishingSelection(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc != nullptr ? SelectObject(dc, object) : nullptr)
        {
        }
        ~FinishingSelection()
        {
            if (dc_ != nullptr && old_ != nullptr) SelectObject(dc_, old_);
        }
        FinishingSelection(const FinishingSelection&) = delete;
        FinishingSelection& operator=(const FinishingSelection&) = delete;

    private:
        HDC dc_;
        HGDIOBJ old_;
    };
    // A part loaded and masked at its first paint and kept for the
    // control's life: the picture library does not change under an open
    // sheet. `usable` is false for a part that is missing or not of 24 or
    // 32 bits.
    struct KeptPart {
        bool usable = false;
        LoadedBitmapLayer layer;
    };
    // A composed picture, kept with what it was composed of: the parts in
    // drawing order, the client size and the depth of the surface painted.
    // It owns its surface and stays where it was made: the selection goes
    // first, then the bitmap, then the context.
    struct KeptPicture {
        std::vector<std::array<int, 3>> parts;
        int width = 0;
        int height = 0;
        int depth = 0;
        // Parts of the list that could not be drawn.
        int skipped = 0;
        win::ScopedDc dc;
        win::ScopedGdiObject bitmap;
        std::optional<FinishingSelection> selected;
    };

    // The snapshot the parts are built from (read now when absent).
    const finishing::FinishingState& State();
    HBITMAP LoadPattern();
    // The kept part of `id`, loaded at the first call.
    const KeptPart& Part(int id);
    // Composes the parts into a new kept picture of the given size and
    // depth (compatible with `dc`), the first of the kept ones; null (none
    // added) when a surface cannot be made.
    KeptPicture* ComposePicture(HDC dc, const LayerList& layers, int width, int height, int depth);

    std::map<int, KeptPart> keptParts_;
    // DrawsInGrey when the kept parts and pictures were made.
    bool keptGrey_ = false;
    // The pictures composed last, the most recent first: a click that
    // turns an option on and off again shows a picture already composed.
    std::list<KeptPicture> keptPictures_;
    std::unique_ptr<finishing::FinishingState> state_;
    std::unique_ptr<CFinishingBitmapTT> toolTips_;
    std::string pdlKind_;
    int skippedParts_ = 0;
};

// The mixed-size preview of the "PLW" interface (mixedsizeparts.cpp): the
// same picture frame as the finishing picture over its own state
// (mixedsizestate.h) and up to eight parts, one a layer: the current size's
// sheet (A), the paired size's page (B), the paired size's sheet (C), the
// small partner of a big sheet (D), the current size's page (E), the Z-fold
// mark (H or keyed), staples (G) and punch holes (F). A Z-folded job without
// staple and punch takes the parts of layers 0, 1, 2 and 4 from the keyed
// part table where it has the key. Without mixed sizes the picture is the
// orientation picture, 56568 portrait or 56569 landscape, at (0, 0).
// Under black and white every part's colours of ink are drawn grey
// (GreyInk), as the job prints them.
class CBitmapCtrl_MixBitmap_PLW : public CFinishingBitmap {
public:
    static constexpr int kPortraitPicture = 56568;
    static constexpr int kLandscapePicture = 56569;

    CBitmapCtrl_MixBitmap_PLW(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              int textKind);
    ~CBitmapCtrl_MixBitmap_PLW() override;

    // Keeps the state, redrawing only when a fresh one differs or the job's
    // colour changed; 0 when the first state cannot be built.
    int Refresh() override;
    // The sheets' print is grey while the job prints in black and white.
    bool DrawsInGrey() override;
    // The eight layers (or the orientation picture) of the kept state, built
    // when absent: 1 when every layer appended a part.
    int BuildPartList() override;

    bool BuildPictureState(finishing::MixPictureState& state);
    int ReadPictureSettings(finishing::MixPictureSettings& settings);
    bool IsCurrentPaperInGroup(const char* macro);
    bool AddOrientationPicture();
    bool AddTablePart(std::int32_t index, finishing::MixTable table);
    using CFinishingBitmap::AddPart;
    bool AddPart(const finishing::MixPartRecord& part);
    bool FindKeyedPart(const std::string& key, finishing::MixPartRecord& part) const;

    // The kept state; null before the first refresh or part list.
    const finishing::MixPictureState* PictureState() const { return pictureState_.get(); }

private:
    // A keyed layer: the part of `key` when the table has it, else the
    // fixed table's row.
    bool AddKeyedOrTablePart(const std::string& key, std::int32_t index, finishing::MixTable table);

    std::unique_ptr<finishing::MixPictureState> pictureState_;
    std::map<std::string, finishing::MixPartRecord> keyedParts_;
};

}  // namespace Kvpf
