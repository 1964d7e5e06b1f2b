// The pictures of the image-quality settings: the image-type preview, which
// picks one sample picture from the colour, image-type and quality settings;
// the image-settings preview, a 256-colour sample whose palette areas are
// recoloured by the lightness, contrast and saturation settings before it is
// drawn; and the scale pictures stretched to their control's width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "controls/bitmapctrl.h"
#include "controls/palettepicture.h"

namespace Kvpf {

// The colour matrix: per output channel (red, green, blue) three
// coefficients (red, green, blue input) and an offset, fixed point with 16
// fraction bits.
struct ColourMatrix {
    std::array<std::array<std::int32_t, 3>, 3> coefficients{};
    std::array<std::int32_t, 3> offsets{};
};

// The settings of one area of the sample and the palette entries it owns.
struct ImageAdjustmentRecord {
    const char* element;
    const char* lightness;
    const char* contrast;
    const char* saturation;
    int first;
    int last;
};

// The records All, Image, Text and Graph, in this order.
extern const std::array<ImageAdjustmentRecord, 4> kImageAdjustmentRecords;

// Lightness, contrast and saturation, each limited to -100..100.
ColourMatrix ComputeColourMatrix(int lightness, int contrast, int saturation);
void ApplyColourMatrix(const ColourMatrix& matrix, PaletteEntryBgr& entry);
// Recolours entries first..last (inclusive, within the table) of a 256-entry
// table; monochrome output turns them grey afterwards.
void AdjustPaletteRange(PaletteEntryBgr* table, int first, int last, int lightness, int contrast, int saturation,
                        bool monochrome);

class IDataMgr;
// Recolours the table as the settings ask: the record All under
// "ElementSettingsMode" "All", else Image, Text and Graph in turn.
void AdjustPalette(IDataMgr& data, PaletteEntryBgr* table);

// The sample picture of the colour, image-type and quality settings.
class CBitmapCtrl_ImageTypePreview : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;

    // Fill the maps once, right after construction; the picture ids follow
    // the "PDLKind" of that moment.
    virtual void InitPictureMap();
    virtual void InitOptionCodeMap();
    // The picture to draw now (0: none).
    virtual unsigned LoadNamedBitmap();
    int GetPictureID() override { return static_cast<int>(LoadNamedBitmap()); }
    // Other controls' settings choose the picture: drawn anew on every
    // refresh.
    bool NeedsRedraw(bool, bool) override { return true; }
    // Answers the picture query (kLayoutPictureQuery) with the id drawn now.
    LRESULT OnMessage(CMsgInfo& msg) override;

    const std::map<int, unsigned>& Pictures() const { return pictures_; }

private:
    // The code of the feature's current keyword (0 without an entry).
    int Code(const std::string& feature);

    std::map<int, unsigned> pictures_;
    std::map<std::string, int> optionCodes_;
};

// The adjustment sample: its palette follows the settings.
class CBitmapCtrl_ImageSettingsPreview : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;

    // A 256-colour picture is rebuilt with the recoloured palette; any other
    // picture loads unchanged.
    virtual HBITMAP LoadPicture(HMODULE module, int id);
    HBITMAP LoadBitmapHandle(HMODULE module, int id) override { return LoadPicture(module, id); }
    // The lightness, contrast and saturation controls change the colours.
    bool NeedsRedraw(bool, bool) override { return true; }
};

// A scale picture: stretched to the full width of its control.
class CBitmapCtrl_Lightness : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;

    int ScaleX(int value) override;
};

}  // namespace Kvpf
