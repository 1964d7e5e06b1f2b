/*
 * Chooses the one preview picture for the current page layout, N-up, booklet or poster settings.
 * The settings are read into one structure, turned into a short letter code, and the code is
 * looked up in maps that are built once and shared. The code is spelled in two places, by the
 * functions that fill the maps and by those that make a code from settings, and the two must agree
 * letter for letter or the lookup gives 0. Booklets with several pages per side skip the codes and
 * index a table instead. The control asks for the picture anew each time, so it follows the
 * settings without a cache.
 */
#include "pages/nupbooklet.h"

#include <initializer_list>
#include <utility>

#include "controls/dlgclasses/bitmaps.h"
#include "controls/msginfo.h"
#include "idatamgr.h"
#include "pages/pagesettings.h"
#include "settingread.h"
#include "win/gdi.h"
#include "win/user.h"

namespace Kvpf {
namespace nupbooklet {

namespace {

// Pages-per-sheet letters of the N-up code, in the order they are tested.
constexpr std::pair<const char*, char> kNupCountLetters[] = {
    {"None", '1'}, {"2Up", '2'}, {"4Up", '4'}, {"6Up", '6'}, {"8Up", '8'}, {"9Up", '9'}, {"16Up", 'A'}, {"32Up", 'C'},
};

// Poster tile letters and their offsets in an orientation's block of
// twenty ids; the single-strip posters of three and four tiles have no
// crop-mark variant.
struct NupBookletPosterTiles {
    const char* mode;
    // One or two characters, which makes poster codes six or seven letters long.
    const char* letters;
    std::uint32_t offset;
    // False leaves the row two ids, for the rotation alone, instead of four.
    bool cropMarks;
};
// The rows fill the twenty ids without a gap: four rows of four ids take 0 to 15, and the two
// strips take 16 to 17 and 18 to 19. The row with an empty mode is the one MakePosterCode falls
// back to.
constexpr NupBookletPosterTiles kNupBookletPosterTiles[] = {
    {"2x2", "2", 0, true},    {"3x3", "3", 4, true},    {"", "4", 8, true},
    {"1x2", "12", 12, true},  {"1x3", "13", 16, false}, {"1x4", "14", 18, false},
};

// 'R' means that the rotation setting covers the current orientation: "Portrait" on a portrait
// page, or "All". Rotation "Landscape" on a portrait page gives 'N'.
char NupBookletRotationLetter(const LayoutPictureSettings& s)
{
    return s.imageRotation == s.orientation || s.imageRotation == "All" ? 'R' : 'N';
}

char NupBookletColourLetter(const LayoutPictureSettings& s) { return s.colour ? 'C' : 'M'; }

char NupBookletOrientationLetter(const LayoutPictureSettings& s) { return s.orientation == "Portrait" ? 'P' : 'L'; }

// The index of the value in the list; 0 when it is not there.
std::size_t NupBookletIndexOf(const std::string& value, std::initializer_list<const char*> list)
{
    std::size_t index = 0;
    for (const char* item : list) {
        if (value == item) return index;
        ++index;
    }
    // An unknown value thus acts as the first item, so each caller's list must begin with the
    // value wanted as the default.
    return 0;
}

// Ids are handed out by counting, so the nesting and order of the loops are part of the mapping;
// reordering them would shift the pictures. The sequence starts "C1PNNN", "C1PNNR", "C1LNNN",
// "C1LNNR", "C2PNNN". Each colour takes 212 ids: 4 for one page, 16 for two pages and 32 for each
// of the six larger counts.
void AddNupCodes(PictureMap& map)
{
    std::uint32_t id = kFirstNupPicture;
    for (char colour : {'C', 'M'})
        for (const auto& count : kNupCountLetters)
            for (char orientation : {'P', 'L'}) {
                const std::string head{colour, count.second, orientation};
                if (count.second == '1') {
                    for (char rotation : {'N', 'R'}) {
                        std::string code = head;
                        code.append("NN").push_back(rotation);
                        map.emplace(std::move(code), id++);
                    }
                    continue;
                }
                // Two pages have only two distinct arrangements, so their block is half as long as
                // that of the larger counts.
                const std::string_view orders = count.second == '2' ? "NR" : "NCRQ";
                for (char order : orders)
                    for (char outline : {'N', 'B'})
                        for (char rotation : {'N', 'R'}) {
                            std::string code = head;
                            code.push_back(order);
                            code.push_back(outline);
                            code.push_back(rotation);
                            map.emplace(std::move(code), id++);
                        }
            }
}

// The id is the first booklet picture plus the bit pattern, while the letters follow the order in
// MakeBookletCode, where weight 32 comes before 64. Pattern 164 (128 + 32 + 4) becomes "MHPLCHN".
// The codes have seven or eight letters and cannot collide with the six-letter N-up codes in the
// same map.
void AddBookletCodes(PictureMap& map)
{
    for (std::uint32_t bits = 0; bits < kBookletCodeCount; ++bits) {
        const auto bit = [bits](int weight) { return (bits & static_cast<std::uint32_t>(weight)) != 0; };
        std::string code;
        code += bit(128) ? 'M' : 'C';
        code += bit(32) ? 'H' : 'B';
        code += bit(64) ? 'L' : 'P';
        code += bit(16) ? 'R' : 'L';
        code += bit(8) ? 'S' : 'C';
        code += bit(4) ? 'H' : 'N';
        code += bit(2) ? 'R' : 'N';
        // The outline letter is added only when set, with no 'N' in its place, just as
        // MakeBookletCode does.
        if (bit(1)) code += 'B';
        map.emplace(std::move(code), kFirstBookletPicture + bits);
    }
}

// Here the id is computed from the parts, not counted, so the loop order does not matter.
// "MBL13NR" has colour 1, orientation 1, offset 16, no crop marks and rotation 1, which gives 40 +
// 20 + 16 + 0 + 1 = 77 past the first poster picture.
void AddPosterCodes(PictureMap& map)
{
    for (std::uint32_t colour = 0; colour < 2; ++colour)
        for (std::uint32_t orientation = 0; orientation < 2; ++orientation)
            for (const auto& tiles : kNupBookletPosterTiles)
                for (std::uint32_t crop = 0; crop < (tiles.cropMarks ? 2u : 1u); ++crop)
                    for (std::uint32_t rotation = 0; rotation < 2; ++rotation) {
                        // The second letter changes with the colour as well; MakePosterCode uses
                        // the same two prefixes.
                        std::string code = colour == 0 ? "CP" : "MB";
                        code += orientation == 0 ? 'P' : 'L';
                        code += tiles.letters;
                        code += crop == 0 ? 'N' : 'C';
                        code += rotation == 0 ? 'N' : 'R';
                        map.emplace(std::move(code), kFirstPosterPicture + 40 * colour + 20 * orientation +
                                                         tiles.offset + 2 * crop + rotation);
                    }
}

}  // namespace

PictureMaps BuildPictureMaps()
{
    PictureMaps maps;
    AddBookletCodes(maps.layout);
    AddNupCodes(maps.layout);
    AddPosterCodes(maps.poster);
    return maps;
}

const PictureMaps& GetPictureMaps()
{
    // A local static is initialised once, on the first call, and later calls return the same
    // object.
    static const PictureMaps maps = BuildPictureMaps();
    return maps;
}

// 0 is the answer for a code that the map does not hold.
std::uint32_t FindPicture(const PictureMap& map, std::string_view code)
{
    const auto found = map.find(code);
    return found != map.end() ? found->second : 0;
}

// Gathers the settings in one place, so the code makers and selectors below work on plain values
// and need no data manager.
LayoutPictureSettings ReadLayoutPictureSettings(IDataMgr& dataMgr)
{
    const auto read = [&dataMgr](const char* feature) { return CurrentSettingOrEmpty(&dataMgr, feature); };
    LayoutPictureSettings s;
    s.pageLayout = read("PageLayout");
    s.multipleUp = read("MultipleUp");
    s.imageOrder = read("ImageOrder");
    s.colour = PrintsInColour(&dataMgr);
    s.orientation = read("Orientation");
    s.imageRotation = read("ImageRotation");
    s.drawOutlines = read("DrawOutlines");
    s.bookletFinishing = read("BookletFinishing");
    s.bindEdge = read("BindEdge");
    s.divide = read("Divide");
    s.bookletLayout = read("BookletLayout");
    s.posterMode = read("PosterMode");
    s.posterCropMarks = read("PosterCropMarks");
    s.isOpenBookletCreationDialog = read("IsOpenBookletCreationDialog");
    return s;
}

std::string MakeNupCode(const LayoutPictureSettings& s)
{
    std::string code(1, NupBookletColourLetter(s));
    // A count outside the table adds no letter. The code is then one letter short, matches nothing
    // in the map and gives picture 0.
    for (const auto& count : kNupCountLetters)
        if (s.multipleUp == count.first) {
            code += count.second;
            break;
        }
    code += NupBookletOrientationLetter(s);
    if (s.multipleUp == "None") {
        // The map holds single-page codes only with these two letters, so page order and outlines
        // must not enter the code here.
        code += "NN";
    } else {
        char order = 'N';
        if (s.multipleUp == "2Up") {
            // Two pages side by side fill their row alike across or
            // down: "Top to Bottom, then Left" is placed right to left.
            if (s.imageOrder == "Converse_Horz" || s.imageOrder == "Converse_Vert") order = 'R';
        } else {
            constexpr char kOrders[] = {'N', 'C', 'R', 'Q'};
            // The letters and the list run in parallel, so "Regular_Vert" at index 1 gives 'C'. An
            // unknown order takes index 0 and gives 'N'.
            order = kOrders[NupBookletIndexOf(
                s.imageOrder, {"Regular_Horz", "Regular_Vert", "Converse_Horz", "Converse_Vert"})];
        }
        code += order;
        code += s.drawOutlines == "On" ? 'B' : 'N';
    }
    code += NupBookletRotationLetter(s);
    return code;
}

// A colour portrait booklet bound at "LeftTop", with "NoSubsets", "FoldAndStaple", rotation "Off"
// and outlines "On" gives "CHPLCHNB". In AddBookletCodes that is pattern 32 + 4 + 1 = 37.
std::string MakeBookletCode(const LayoutPictureSettings& s)
{
    std::string code(1, NupBookletColourLetter(s));
    // "Fold" and "FoldAndStaple" share the 'H' here; the sixth letter tells them apart.
    code += s.bookletFinishing == "Off" ? 'B' : 'H';
    code += NupBookletOrientationLetter(s);
    code += s.bindEdge == "LeftTop" ? 'L' : 'R';
    code += s.divide == "NoSubsets" ? 'C' : 'S';
    code += s.bookletFinishing == "FoldAndStaple" ? 'H' : 'N';
    code += NupBookletRotationLetter(s);
    if (s.drawOutlines == "On") code += 'B';
    return code;
}

std::string MakePosterCode(const LayoutPictureSettings& s)
{
    std::string code = s.colour ? "CP" : "MB";
    code += NupBookletOrientationLetter(s);
    // Kept for a poster mode that no row names. The row with the empty mode is skipped in the
    // search, so an empty setting reaches this default too.
    const char* tiles = "4";
    for (const auto& entry : kNupBookletPosterTiles)
        if (entry.mode[0] != '\0' && s.posterMode == entry.mode) {
            tiles = entry.letters;
            break;
        }
    code += tiles;
    code += s.posterCropMarks == "On" ? 'C' : 'N';
    code += NupBookletRotationLetter(s);
    return code;
}

std::uint32_t SelectNupPicture(const PictureMaps& maps, const LayoutPictureSettings& s)
{
    // While the booklet creation dialog is open with its layout off, the two folding choices show
    // fixed pictures. Another finishing value goes on to the ordinary N-up picture.
    if (s.isOpenBookletCreationDialog == "True" && s.bookletLayout == "Off") {
        if (s.bookletFinishing == "Fold") return kFoldPicture;
        if (s.bookletFinishing == "FoldAndStaple") return kFoldAndStaplePicture;
    }
    return FindPicture(maps.layout, MakeNupCode(s));
}

std::uint32_t SelectBookletPicture(const PictureMaps& maps, const LayoutPictureSettings& s)
{
    return FindPicture(maps.layout, MakeBookletCode(s));
}

std::uint32_t SelectBookletNupPicture(const LayoutPictureSettings& s)
{
    const std::size_t count = NupBookletIndexOf(s.multipleUp, {"2Up", "4Up", "6Up", "8Up"});
    const std::size_t order =
        NupBookletIndexOf(s.imageOrder, {"Regular_Horz", "Regular_Vert", "Converse_Horz", "Converse_Vert"});
    const std::size_t orientation = NupBookletIndexOf(s.orientation, {"Portrait", "Landscape"});
    const std::size_t finishing = NupBookletIndexOf(s.bookletFinishing, {"Off", "FoldAndStaple", "Fold"});
    const std::size_t outline = NupBookletIndexOf(s.drawOutlines, {"Off", "On"});
    // The five indexes form one mixed-base number with 4, 4, 2, 3 and 2 choices, so the table
    // needs 192 entries in this order. "4Up", "Regular_Vert", "Landscape", "Fold" and "On" give 1,
    // 1, 1, 2 and 1: 5, then 11, then 35, then index 71. Unknown values become 0 and stay in
    // range.
    return kBookletNupTable[((((count * 4 + order) * 2 + orientation) * 3 + finishing) * 2) + outline];
}

std::uint32_t SelectPosterPicture(const PictureMaps& maps, const LayoutPictureSettings& s)
{
    return FindPicture(maps.poster, MakePosterCode(s));
}

// A layout other than "None" or "Booklet", an empty one included, is treated as a poster. A
// booklet whose count is not one of the four listed, such as "None" or "9Up", uses the plain
// booklet picture.
std::uint32_t SelectPicture(const PictureMaps& maps, const LayoutPictureSettings& s)
{
    if (s.pageLayout == "None") return SelectNupPicture(maps, s);
    if (s.pageLayout != "Booklet") return SelectPosterPicture(maps, s);
    for (const char* count : {"2Up", "4Up", "6Up", "8Up"})
        if (s.multipleUp == count) return SelectBookletNupPicture(s);
    return SelectBookletPicture(maps, s);
}

}  // namespace nupbooklet

// --- The control

CBitmapCtrl_NupBooklet::CBitmapCtrl_NupBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name, int textKind)
    : CBitmapCtrl(owner, dataMgr, dialog, name, textKind), maps_(nupbooklet::GetPictureMaps())
{
}

std::uint32_t CBitmapCtrl_NupBooklet::LoadNamedBitmap()
{
    if (dataMgr_ == nullptr) return 0;
    return nupbooklet::SelectPicture(maps_, nupbooklet::ReadLayoutPictureSettings(*dataMgr_));
}

int CBitmapCtrl_NupBooklet::GetPictureID() { return static_cast<int>(LoadNamedBitmap()); }

// The letter codes already select a separate picture for monochrome, but the booklet N-up table
// has no colour index, so its pictures are greyed when drawn. The range test relies on the table's
// first entry being its lowest id and its last entry the highest.
bool CBitmapCtrl_NupBooklet::DrawsInGrey()
{
    if (dataMgr_ == nullptr || PrintsInColour(dataMgr_)) return false;
    const std::uint32_t picture = LoadNamedBitmap();
    return picture >= nupbooklet::kBookletNupTable.front() && picture <= nupbooklet::kBookletNupTable.back();
}

bool CBitmapCtrl_NupBooklet::DrawScaled(HDC target, HDC source, int width, int height, bool mixed)
{
    RECT client{};
    // The base class draws whenever there is no usable target area: a mixed picture, no window, no
    // client rectangle or an empty fitted one.
    if (mixed || ctrlWindow_ == nullptr || !GetClientRect(ctrlWindow_, &client))
        return CBitmapCtrl::DrawScaled(target, source, width, height, mixed);
    const RECT to = FittedPictureRect(width, height, client.right - client.left, client.bottom - client.top);
    if (to.right <= to.left || to.bottom <= to.top) return CBitmapCtrl::DrawScaled(target, source, width, height, mixed);
    const int oldMode = SetStretchBltMode(target, HALFTONE);
    const bool drawn = StretchBlt(target, to.left, to.top, to.right - to.left, to.bottom - to.top, source, 0, 0, width,
                                  height, SRCCOPY) != FALSE;
    // The device context belongs to the caller, so its stretch mode is put back. A zero means that
    // setting the mode failed and there is nothing to restore.
    if (oldMode != 0) SetStretchBltMode(target, oldMode);
    return drawn;
}

LRESULT CBitmapCtrl_NupBooklet::OnMessage(CMsgInfo& msg)
{
    if (msg.message != kLayoutPictureQuery) return CBitmapCtrl::OnMessage(msg);
    // The query passes the address of a DWORD that receives the picture id. The return value 1
    // says that it was written, even when the id itself is 0.
    if (msg.lParam == 0) return 0;
    *reinterpret_cast<DWORD*>(msg.lParam) = LoadNamedBitmap();
    return 1;
}

}  // namespace Kvpf
