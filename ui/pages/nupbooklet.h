// The picture of how a job's pages are placed on the sheet: the N-up
// arrangement, the booklet imposition with its finishing, or the poster
// tiling. Up to fourteen settings make a short picture code; the code is
// looked up in two maps (the layout map of the booklet and N-up codes, the
// poster map) that are generated from the naming rules of the codes once per
// process, and gives the id of a bitmap of the layout picture library. The
// booklet with 2-, 4-, 6- or 8-up has a table of its own, indexed by five
// settings.
//
// Error style: none; a setting that cannot be read counts as empty (it
// matches no option) and a code outside its map gives 0, no picture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "win/user.h"

namespace Kvpf {

class IDataMgr;

// The layout picture's private query (sent to the picture window): lParam
// points to a DWORD that receives the id of the picture for the current
// settings (0: none); answers 1.
inline constexpr UINT kLayoutPictureQuery = WM_APP + 0x2E2;

namespace nupbooklet {

// The fold pictures the booklet-creation dialog shows for a folded job
// without booklet layout; they belong to no code.
inline constexpr std::uint32_t kFoldPicture = 40284;
inline constexpr std::uint32_t kFoldAndStaplePicture = 40285;

inline constexpr std::uint32_t kFirstBookletPicture = 40028;
inline constexpr std::uint32_t kFirstNupPicture = 40300;
inline constexpr std::uint32_t kFirstPosterPicture = 21000;
inline constexpr std::uint32_t kFirstBookletNupPicture = 14000;

inline constexpr std::size_t kBookletCodeCount = 256;
inline constexpr std::size_t kNupCodeCount = 424;
inline constexpr std::size_t kPosterCodeCount = 80;

using PictureMap = std::map<std::string, std::uint32_t, std::less<>>;

struct PictureMaps {
    PictureMap layout;  // booklet and N-up codes
    PictureMap poster;
};

// Fresh maps made from the rules (760 insertions).
PictureMaps BuildPictureMaps();
// The process-wide maps, made on first use.
const PictureMaps& GetPictureMaps();
// The code's id, 0 when the map does not hold it; never adds the code.
std::uint32_t FindPicture(const PictureMap& map, std::string_view code);

// The booklet N-up table: pages per sheet (2, 4, 6, 8-up) x page order x
// orientation x finishing (off, fold and staple, fold) x outlines.
inline constexpr std::size_t kBookletNupTableSize = 4 * 4 * 2 * 3 * 2;
using BookletNupTable = std::array<std::uint32_t, kBookletNupTableSize>;
constexpr BookletNupTable MakeBookletNupTable()
{
    BookletNupTable table{};
    for (std::uint32_t count = 0; count < 4; ++count)
        for (std::uint32_t order = 0; order < 4; ++order)
            for (std::uint32_t k = 0; k < 12; ++k) {
                std::uint32_t id = 0;
                if (count == 0) {
                    // 2-up has pictures for the horizontal orders only.
                    if (order == 0) id = kFirstBookletNupPicture + k;
                    if (order == 2) id = kFirstBookletNupPicture + 12 + k;
                } else {
                    id = kFirstBookletNupPicture + 24 + ((count - 1) * 4 + order) * 12 + k;
                }
                table[(count * 4 + order) * 12 + k] = id;
            }
    return table;
}
inline constexpr BookletNupTable kBookletNupTable = MakeBookletNupTable();
static_assert(kBookletNupTable.size() == 192);
static_assert(kBookletNupTable.back() == 14167);

// The settings the picture depends on, as read: an empty value stands for
// one that could not be read and matches no option.
struct LayoutPictureSettings {
    std::string pageLayout;
    std::string multipleUp;
    std::string imageOrder;
    // The job prints in colour (PrintsInColour): the pictures in colour,
    // else in greys.
    bool colour = true;
    std::string orientation;
    std::string imageRotation;
    std::string drawOutlines;
    std::string bookletFinishing;
    std::string bindEdge;
    std::string divide;
    std::string bookletLayout;
    std::string posterMode;
    std::string posterCropMarks;
    std::string isOpenBookletCreationDialog;
};

LayoutPictureSettings ReadLayoutPictureSettings(IDataMgr& dataMgr);

// The codes, without the lookup.
std::string MakeNupCode(const LayoutPictureSettings& s);
std::string MakeBookletCode(const LayoutPictureSettings& s);
std::string MakePosterCode(const LayoutPictureSettings& s);

// The picture for the settings ("PageLayout" "None": N-up; "Booklet":
// booklet or booklet N-up; anything else, unread included: poster).
std::uint32_t SelectPicture(const PictureMaps& maps, const LayoutPictureSettings& s);
std::uint32_t SelectNupPicture(const PictureMaps& maps, const LayoutPictureSettings& s);
std::uint32_t SelectBookletPicture(const PictureMaps& maps, const LayoutPictureSettings& s);
std::uint32_t SelectBookletNupPicture(const LayoutPictureSettings& s);
std::uint32_t SelectPosterPicture(const PictureMaps& maps, const LayoutPictureSettings& s);

}  // namespace nupbooklet
}  // namespace Kvpf
