/*
 * Chooses the bitmap ids of the finishing pictures from the settings as they stand at the call;
 * nothing is cached here. Settings are compared as exact text, mostly through constant tables, and
 * 0 means no picture. Picture A follows a fixed precedence of fold, half-sheet Z-fold, booklet,
 * staples and collation, and the first that applies decides even when it yields 0. The other
 * choosers make their own choice from the same settings. The last two functions apply a chosen id
 * to a window.
 */
#include "pages/finisherpic.h"

#include <algorithm>
#include <string>

#include "idatamgr.h"
#include "win/user.h"
#include "win/window.h"

namespace Kvpf {
namespace {

struct PictureRow {
    const char* option;
    unsigned id;
};

// The current option; `unreadable` when the setting cannot be read.
std::string FinisherSetting(IDataMgr* dataMgr, const char* feature, const char* unreadable = "")
{
    std::string value;
    // The fallback matters to callers that test against "Off": they pass "Off" so that an
    // unreadable switch does not count as chosen and end the search early.
    if (dataMgr == nullptr || FAILED(dataMgr->GetOptionA(feature, value))) return unreadable;
    return value;
}

template <std::size_t N>
unsigned PictureOf(const std::string& option, const PictureRow (&rows)[N])
{
    // The first matching row wins; an option without a row gives 0, so a new option value stays
    // without a picture until its table gets a row.
    for (const PictureRow& row : rows)
        if (option == row.option) return row.id;
    return 0;
}

constexpr PictureRow kFoldPictures[] = {
    {"BiFoldSingleInside", 55678},   {"BiFoldSingleOutside", 55679},   {"BiFoldMutiple", 55680},
    {"BiFoldAndStapleMultiple", 55681}, {"CTriFoldSingleInside", 55682}, {"CTriFoldSingleOutside", 55683},
    {"ZTriFoldSingleInside", 55684}, {"ZTriFoldSingleOutside", 55685},
};
// Booklet finishing has no bitmaps of its own: both ids also stand in kFoldPictures, for the two
// "Multiple" bi-folds.
constexpr PictureRow kBookletPictures[] = {{"Fold", 55680}, {"FoldAndStaple", 55681}};
constexpr PictureRow kOneStaplePictures[] = {
    {"P_TL_L_TL", 58014}, {"P_TL_L_TR", 55122}, {"P_BL_L_TL", 55120}, {"P_TR_L_BR", 55123}, {"P_BR_L_BL", 55121},
};
constexpr PictureRow kTwoStaplePictures[] = {
    {"P_L_L_T", 55151}, {"P_T_L_R", 55152}, {"P_B_L_L", 55153}, {"P_R_L_B", 55154},
};
// Keyed by the same four edges as the two-staple table, because the position of four staples is
// also read from "2Staple".
constexpr PictureRow kFourStaplePictures[] = {
    {"P_L_L_T", 58005}, {"P_T_L_R", 58007}, {"P_B_L_L", 58004}, {"P_R_L_B", 58006},
};
constexpr PictureRow kPunchEdgesP1[] = {
    {"P_L_L_T", 55189}, {"P_T_L_R", 55190}, {"P_B_L_L", 55191}, {"P_R_L_B", 55192},
};
constexpr PictureRow kPunchEdgesP2[] = {
    {"P_L_L_T", 55193}, {"P_T_L_R", 55194}, {"P_B_L_L", 55195}, {"P_R_L_B", 55196},
};

// The Finishing tab's pictures (see finisherpic.h).
constexpr PictureRow kTabOneStaple[] = {
    {"P_TL_L_TL", 5411}, {"P_TL_L_TR", 5412}, {"P_BL_L_TL", 5413}, {"P_TR_L_BR", 5414}, {"P_BR_L_BL", 5415},
};
// The ids must stay consecutive with the lowest first: FinishingTabPunchPicture uses the distance
// from the first row as an offset into the hole pictures, which therefore need the same edge
// order.
constexpr PictureRow kTabTwoStaples[] = {{"P_L_L_T", 5421}, {"P_T_L_R", 5422}, {"P_B_L_L", 5423}, {"P_R_L_B", 5424}};
// The first picture of each hole count; the binding edge adds its place in
// kTabTwoStaples.
constexpr PictureRow kTabHoles[] = {{"2Hole", 5431}, {"3Hole", 5441}, {"4Hole", 5451}};
constexpr PictureRow kTabFolds[] = {
    {"BiFoldSingleInside", 5461},   {"BiFoldSingleOutside", 5462},   {"BiFoldMutiple", 5463},
    {"BiFoldAndStapleMultiple", 5464}, {"CTriFoldSingleInside", 5465}, {"CTriFoldSingleOutside", 5466},
    {"ZTriFoldSingleInside", 5467}, {"ZTriFoldSingleOutside", 5468},
};

// A picture by binding side: `left` for "LeftBind", `right` for
// "RightBind", 0 for any other side.
unsigned BySide(const std::string& side, unsigned left, unsigned right)
{
    if (side == "LeftBind") return left;
    if (side == "RightBind") return right;
    return 0;
}

unsigned ZFoldHalfSheetPicture(IDataMgr* dataMgr, const std::string& staple)
{
    const std::string side = FinisherSetting(dataMgr, "ZFoldHalfSheetOrientation");
    // Without staples the plain Z-fold shows only when nothing is punched; otherwise picture A
    // stays empty and FinisherPictureB shows the punched Z-fold.
    if (staple == "Off")
        return FinisherSetting(dataMgr, "PunchHoleInMenu") == "None" ? BySide(side, 55252, 55239) : 0;
    if (staple == "Staple1") {
        // With mixed sizes the binding side alone decides, and the staple's corner is not read.
        if (FinisherSetting(dataMgr, "EnableMixSizePrint") == "True") return BySide(side, 55240, 55241);
        const std::string one = FinisherSetting(dataMgr, "1Staple");
        // The same corner can count on one side and not on the other: "P_TL_L_TR" gives 0 for
        // "LeftBind" but 55241 for "RightBind", while "P_TL_L_TL" has a picture on both.
        if (side == "LeftBind") {
            if (one == "P_TL_L_TL" || one == "P_BL_L_TL") return 55240;
            return one == "P_BR_L_BL" ? 55243 : 0;
        }
        if (side == "RightBind") {
            if (one == "P_TL_L_TL" || one == "P_TL_L_TR") return 55241;
            return one == "P_TR_L_BR" ? 55242 : 0;
        }
        return 0;
    }
    if (staple == "Staple2") return BySide(side, 55244, 55245);
    if (staple == "Staple4") return BySide(side, 55246, 55247);
    return 0;
}

}  // namespace

unsigned FinisherPictureA(IDataMgr* dataMgr)
{
    const std::string fold = FinisherSetting(dataMgr, "FoldingType", "Off");
    // A fold missing from the table returns 0 here; staples and collation are not tried instead.
    if (fold != "Off") return PictureOf(fold, kFoldPictures);
    const std::string staple = FinisherSetting(dataMgr, "StapleInMenu", "Off");
    // Tested before the booklet and staple branches, since a half-sheet Z-fold has pictures that
    // already include the staples.
    if (FinisherSetting(dataMgr, "ZFoldHalfSheet") == "On") return ZFoldHalfSheetPicture(dataMgr, staple);
    const std::string booklet = FinisherSetting(dataMgr, "BookletFinishing", "Off");
    if (booklet != "Off") return PictureOf(booklet, kBookletPictures);
    if (staple != "Off") {
        if (staple == "Staple1") return PictureOf(FinisherSetting(dataMgr, "1Staple"), kOneStaplePictures);
        if (staple == "Staple2") return PictureOf(FinisherSetting(dataMgr, "2Staple"), kTwoStaplePictures);
        if (staple == "Staple4") return PictureOf(FinisherSetting(dataMgr, "2Staple"), kFourStaplePictures);
        return 0;
    }
    // Collation is the last resort, shown only when there is neither stapling nor punching to
    // show.
    if (FinisherSetting(dataMgr, "PunchHoleInMenu") == "None") {
        const std::string collate = FinisherSetting(dataMgr, "Collate");
        if (collate == "On") return 10022;
        if (collate == "Off") return 10023;
    }
    return 0;
}

unsigned FinisherPictureB(IDataMgr* dataMgr)
{
    const std::string holes = FinisherSetting(dataMgr, "HolePunchingSettings");
    const std::string punch = FinisherSetting(dataMgr, "PunchHoleInMenu");
    if (FinisherSetting(dataMgr, "ZFoldHalfSheet") == "On") {
        const std::string side = FinisherSetting(dataMgr, "ZFoldHalfSheetOrientation");
        if (holes == "2_Holes" || holes == "3_Holes" || holes == "2_3_Holes")
            return punch == "None" ? 0 : BySide(side, 55248, 55249);
        if (holes == "2_4_Holes") return punch == "None" ? 0 : BySide(side, 55250, 55251);
        return 0;
    }
    // The Z-fold branch has returned by now, so from here the edge in "2Staple" places the holes
    // instead of the Z-fold's orientation.
    if (punch == "None") return 0;
    const bool coilSet = FinisherSetting(dataMgr, "pfsst_FeatureSet") == "MQ";
    const std::string edge = FinisherSetting(dataMgr, "2Staple");
    // This test must precede the plain "2_4_Holes" one, which would otherwise take the coil
    // punches too. With edge "P_T_L_R", a coil punch under "MQ" gives 55190, another punch on
    // "2_4_Holes" gives 55194.
    if (holes == "2_Holes" || holes == "3_Holes" || holes == "2_3_Holes" ||
        (coilSet && holes == "None" && FinisherSetting(dataMgr, "CoilPunch") == "True") ||
        (holes == "2_4_Holes" && coilSet && (punch == "CoilPunch" || punch == "CoilPunchTab")))
        return PictureOf(edge, kPunchEdgesP1);
    if (holes == "2_4_Holes") return PictureOf(edge, kPunchEdgesP2);
    return 0;
}

unsigned FinishingTabStaplePicture(IDataMgr* dataMgr)
{
    const std::string staple = FinisherSetting(dataMgr, "StapleInMenu");
    if (staple == "Staple1") return PictureOf(FinisherSetting(dataMgr, "1Staple"), kTabOneStaple);
    if (staple == "Staple2") return PictureOf(FinisherSetting(dataMgr, "2Staple"), kTabTwoStaples);
    // "Staple4" also ends here with 0, so the staple control falls back to its feature's option
    // picture.
    return 0;
}

unsigned FinishingTabPunchPicture(IDataMgr* dataMgr)
{
    const unsigned first = PictureOf(FinisherSetting(dataMgr, "PunchHoleInMenu"), kTabHoles);
    const unsigned edge = PictureOf(FinisherSetting(dataMgr, "2Staple"), kTabTwoStaples);
    // "3Hole" on edge "P_B_L_L" gives 5441 + (5423 - 5421) = 5443. Both lookups must succeed, as
    // an edge of 0 would wrap the unsigned subtraction.
    return first != 0 && edge != 0 ? first + (edge - kTabTwoStaples[0].id) : 0;
}

unsigned FinishingTabFoldPicture(IDataMgr* dataMgr)
{
    const std::string fold = FinisherSetting(dataMgr, "FoldingType", "Off");
    // A chosen fold without a row gives 0 even while the half-sheet Z-fold is on.
    if (fold != "Off") return PictureOf(fold, kTabFolds);
    return FinisherSetting(dataMgr, "ZFoldHalfSheet") == "On" ? 5469 : 0;
}

void HideWithoutPicture(HWND window, unsigned id)
{
    if (window != nullptr && id == 0) ShowWindow(window, SW_HIDE);
}

void NamePicture(HWND window, unsigned id)
{
    if (window == nullptr) return;
    // Digits written backwards, then "#" (no string sum: the Release
    // compiler misreads one here).
    std::u16string name;
    // For 55120 this collects 0, 2, 1, 5, 5; with the "#" added, the reversal yields "#55120". For
    // id 0 the loop does not run and the name stays empty, which clears the text of an earlier
    // picture.
    for (unsigned rest = id; rest != 0; rest /= 10) name.push_back(static_cast<char16_t>(u'0' + rest % 10));
    if (id != 0) name.push_back(u'#');
    std::reverse(name.begin(), name.end());
    SetWindowTextW(window, name.c_str());
}

}  // namespace Kvpf
