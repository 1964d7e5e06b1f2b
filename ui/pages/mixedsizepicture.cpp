// The mixed-size preview of the interfaces other than "PLW": eight settings
// make a bit key, and a map from key to picture id gives the one picture
// shown.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "controls/dlgclasses/bitmaps.h"
#include "controls/msginfo.h"
#include "idatamgr.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/pagesettings.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr int kMixPictureFirst = 55800;

// The settings of the key, in the order they are read (and their index in
// the control's last-read keywords).
constexpr std::array<const char*, 8> kMixKeySettings = {
    "PunchHoleInMenu", "ZFoldHalfSheet", "ZFoldHalfSheetOrientation", "MixPageOrientation",
    "Orientation",     "ImageRotation",  "StapleInMenu",              "PaperSize",
};

struct MixKeyBitRow {
    std::string_view feature;
    std::string_view option;
    unsigned value;
    unsigned shift;
};

constexpr MixKeyBitRow kMixKeyBits[] = {
    {"PunchHoleInMenu", "None", 0, 0},
    {"PunchHoleInMenu", "2Hole", 1, 0},
    {"PunchHoleInMenu", "3Hole", 1, 0},
    {"PunchHoleInMenu", "4Hole", 1, 0},
    {"ZFoldHalfSheet", "Off", 0, 2},
    {"ZFoldHalfSheet", "On", 1, 2},
    {"ZFoldHalfSheetOrientation", "LeftBind", 0, 3},
    {"ZFoldHalfSheetOrientation", "RightBind", 1, 3},
    {"MixPageOrientation", "Portrait", 0, 4},
    {"MixPageOrientation", "Landscape", 1, 4},
    {"Orientation", "Portrait", 0, 5},
    {"Orientation", "Landscape", 1, 5},
    {"ImageRotation", "Off", 0, 6},
    {"ImageRotation", "Portrait", 1, 6},
    {"ImageRotation", "Landscape", 2, 6},
    {"ImageRotation", "All", 3, 6},
    {"StapleInMenu", "Off", 0, 8},
    {"StapleInMenu", "Staple1", 1, 8},
    {"StapleInMenu", "Staple2", 2, 8},
    {"StapleInMenu", "Staple4", 2, 8},
    {"PaperSize", "A4", 1, 10},
    {"PaperSize", "B5", 1, 10},
    {"PaperSize", "Letter", 1, 10},
    {"PaperSize", "16KAI", 1, 10},
    {"PaperSize", "16KAI_GCO", 1, 10},
    {"PaperSize", "A3", 1, 11},
    {"PaperSize", "B4", 1, 11},
    {"PaperSize", "Tabloid", 1, 11},
    {"PaperSize", "8KAI", 1, 11},
    {"PaperSize", "8KAI_GCO", 1, 11},
};

// The picture of a key the settings can make. The pictures are ordered by
// staple and punch, then paper class, rotation, Z-fold and the three
// orientation bits; without staple and punch a Z-folded sheet orders its
// orientations by how the fold lies on the sheet.
int MixPictureOfKey(unsigned key)
{
    constexpr std::array<unsigned, 8> kSmallZFoldOrder = {0, 2, 5, 7, 1, 3, 4, 6};
    constexpr std::array<unsigned, 8> kBigZFoldOrder = {1, 3, 4, 6, 0, 2, 5, 7};
    // Rotation key value (Off, Portrait, Landscape, All) to its rank.
    constexpr std::array<unsigned, 4> kRotationRank = {0, 2, 1, 3};
    const unsigned punch = key & 1u;
    const unsigned z = (key >> 2) & 1u;
    const unsigned q = ((key >> 3) & 1u) + 2 * ((key >> 4) & 1u) + 4 * ((key >> 5) & 1u);
    const unsigned rotation = kRotationRank[(key >> 6) & 3u];
    const unsigned staple = (key >> 8) & 3u;
    const unsigned big = (key >> 11) & 1u;
    unsigned p = q;
    if (staple == 0 && punch == 0 && z == 1) {
        const std::array<unsigned, 8>& order = big != 0 ? kBigZFoldOrder : kSmallZFoldOrder;
        for (unsigned i = 0; i < order.size(); ++i)
            if (order[i] == q) p = i;
    }
    return static_cast<int>(kMixPictureFirst + 128 * (2 * staple + punch) + 64 * big + 16 * rotation + 8 * z + p);
}

}  // namespace

void CBitmapCtrl_MixBitmap::LoadPictureTable()
{
    pictures_.clear();
    for (unsigned paper : {1u << 10, 1u << 11})
        for (unsigned staple = 0; staple < 3; ++staple)
            for (unsigned rest = 0; rest < 32; ++rest) {
                // Punching (bit 0; all three hole counts set it, bit 1 stays
                // clear), then Z-fold and the three orientations (bits 2-5).
                const unsigned low = (rest & 1u) | ((rest >> 1) << 2);
                for (unsigned rotation = 0; rotation < 4; ++rotation) {
                    const unsigned key = paper | (staple << 8) | (rotation << 6) | low;
                    pictures_[key] = MixPictureOfKey(key);
                }
            }
    pictures_[4096] = kPortraitPicture;
    pictures_[4097] = kLandscapePicture;
}

int CBitmapCtrl_MixBitmap::OrientationPicture()
{
    return IsSettingValue(dataMgr_, "Orientation", "Portrait") ? kPortraitPicture : kLandscapePicture;
}

int CBitmapCtrl_MixBitmap::SelectPicture()
{
    if (pictures_.empty()) return OrientationPicture();
    unsigned key = 0;
    for (std::size_t i = 0; i < kMixKeySettings.size(); ++i) {
        std::string option;
        if (dataMgr_ != nullptr && dataMgr_->GetOptionA(kMixKeySettings[i], option) == S_OK) lastRead_[i] = option;
        bool found = false;
        for (const MixKeyBitRow& row : kMixKeyBits)
            if (row.feature == kMixKeySettings[i] && row.option == lastRead_[i]) {
                key += row.value << row.shift;
                found = true;
                break;
            }
        if (!found) return kPortraitPicture;
    }
    const auto picture = pictures_.find(key);
    return picture != pictures_.end() ? picture->second : OrientationPicture();
}

int CBitmapCtrl_MixBitmap::GetPictureID()
{
    std::u16string library;
    DWORD id = 0;
    bool ticked = false;
    // A dialog laid out without the mixed-size check box shows the
    // orientation picture; the layout refuses a name it does not hold, and
    // that must not leave the paint.
    try {
        ticked = dataMgr_ != nullptr &&
                 dataMgr_->GetLayoutResource("CHK_D010_EnableMixSizePrint", "Resource", library, id) &&
                 IsDlgButtonChecked(dialog_, static_cast<int>(id)) == BST_CHECKED;
    } catch (const std::invalid_argument&) {
        ticked = false;
    }
    return ticked ? SelectPicture() : OrientationPicture();
}

int CBitmapCtrl_MixBitmap::Refresh()
{
    SubclassWindow();
    Update();
    if (ctrlWindow_ != nullptr)
        RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
    return 1;
}

bool CBitmapCtrl_MixBitmap::DrawsInGrey() { return !PrintsInColour(dataMgr_); }

LRESULT CBitmapCtrl_MixBitmap::OnMessage(CMsgInfo& msg)
{
    if (msg.message != kFinishingPictureQuery) return CBitmapCtrl::OnMessage(msg);
    std::u16string text = u"parts: ";
    for (char c : std::to_string(GetPictureID())) text.push_back(static_cast<char16_t>(c));
    text += u"@0,0";
    return AnswerPictureQuery(msg, text);
}

}  // namespace Kvpf
