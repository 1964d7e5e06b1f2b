// The mixed-size preview of the "PLW" interface: reading its settings, its
// state and its eight layers. See finishingbitmap.h.
#include <string>
#include <string_view>

#include "base/processobjects.h"
#include "idatamgr.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/mixedsize.h"
#include "pages/pagesettings.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// The number of the setting's keyword, or `fallback` when the keyword is
// not in the map or cannot be read.
std::int32_t MixNumberOf(IDataMgr* dataMgr, const char* feature, std::int32_t fallback)
{
    std::int32_t number = fallback;
    const std::string option = CurrentSettingOrEmpty(dataMgr, feature);
    return finishing::MixSettingNumber(option.c_str(), number) ? number : fallback;
}

// The size's short name in the part keys; empty for any size outside the
// mixed-size pairs.
std::string_view MixSizeAbbreviation(const std::string& paper)
{
    struct Row {
        std::string_view paper;
        std::string_view abbreviation;
    };
    // The plain and _GCO variants of a size share one short name and so lead to the same keyed
    // parts.
    static constexpr Row kRows[] = {
        {"A3", "A3"},        {"A4", "A4"},         {"B4", "B4"},       {"B5", "B5"},
        {"Tabloid", "L11"},  {"Letter", "LT"},     {"8KAI", "8K"},     {"8KAI_GCO", "8K"},
        {"16KAI", "16K"},    {"16KAI_GCO", "16K"},
    };
    for (const Row& row : kRows)
        if (row.paper == paper) return row.abbreviation;
    return {};
}

}  // namespace

using finishing::MixPartRecord;
using finishing::MixPictureSettings;
using finishing::MixPictureState;
using finishing::MixTable;

CBitmapCtrl_MixBitmap_PLW::CBitmapCtrl_MixBitmap_PLW(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name, int textKind)
    : CFinishingBitmap(owner, dataMgr, dialog, name, textKind)
{
    // Stores the fixed part list by key, for the lookups BuildPartList makes through
    // FindKeyedPart.
    for (const MixBitmapPart& part : MixBitmapParts())
        keyedParts_.emplace(std::string(part.key), MixPartRecord{part.pictureId, part.x, part.y, part.kind});
}

CBitmapCtrl_MixBitmap_PLW::~CBitmapCtrl_MixBitmap_PLW() = default;

int CBitmapCtrl_MixBitmap_PLW::Refresh()
{
    GetDisplayState();
    // The first refresh needs a state before the window is subclassed and updated. If none can be
    // built, the method gives up with the window untouched.
    if (pictureState_ == nullptr) {
        auto state = std::make_unique<MixPictureState>();
        if (!BuildPictureState(*state)) return 0;
        pictureState_ = std::move(state);
    }
    SubclassWindow();
    Update();
    MixPictureState fresh;
    const bool grey = DrawsInGrey();
    // The picture state holds no colour setting, so a change between grey and colour is tracked on
    // its own; comparing the states would miss it.
    const bool greyChanged = grey != drawnGrey_;
    drawnGrey_ = grey;
    // The window is redrawn only when the state or the grey flag differs from the last refresh,
    // which spares needless repainting when unrelated settings change.
    if (BuildPictureState(fresh) && (!(fresh == *pictureState_) || greyChanged)) {
        *pictureState_ = fresh;
        if (ctrlWindow_ != nullptr)
            RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
    }
    return 1;
}

bool CBitmapCtrl_MixBitmap_PLW::DrawsInGrey() { return !PrintsInColour(dataMgr_); }

int CBitmapCtrl_MixBitmap_PLW::ReadPictureSettings(MixPictureSettings& settings)
{
    settings = MixPictureSettings{};
    // The fallbacks are numbers from the shared keyword map: 1 is "Portrait", 9 is "A4" and 0 is
    // "Off".
    settings.orient = MixNumberOf(dataMgr_, "Orientation", 1);
    settings.mixOrient = MixNumberOf(dataMgr_, "MixPageOrientation", 1);
    settings.paper = MixNumberOf(dataMgr_, "PaperSize", 9);
    settings.staple = MixNumberOf(dataMgr_, "StapleInMenu", 0);
    settings.zfold = MixNumberOf(dataMgr_, "ZFoldHalfSheet", 0);
    const std::string rotation = CurrentSettingOrEmpty(dataMgr_, "ImageRotation");
    std::int32_t rotationCode = 0;
    // Rotation needs its own map because the numbers differ: "Landscape" is 1 here but 2 in the
    // map the other settings share.
    settings.rotation = finishing::MixRotationNumber(rotation.c_str(), rotationCode) ? rotationCode : 0;
    const std::string punch = CurrentSettingOrEmpty(dataMgr_, "PunchHoleInMenu");
    std::int32_t punchCode = 0;
    // "None" and "2Hole" both map to 0, so the number alone cannot tell them apart and
    // punchPresent carries the difference. DeriveMixPictureState then turns "2Hole" into punch 1
    // and "None" into 0. An unknown keyword leaves both fields at their defaults.
    if (finishing::MixSettingNumber(punch.c_str(), punchCode)) {
        settings.punchPresent = punch != "None";
        settings.punch = punchCode;
    }
    return 1;
}

bool CBitmapCtrl_MixBitmap_PLW::IsCurrentPaperInGroup(const char* macro)
{
    return IsPaperInSizeMacro(dataMgr_, macro, CurrentSettingOrEmpty(dataMgr_, "PaperSize"));
}

bool CBitmapCtrl_MixBitmap_PLW::BuildPictureState(MixPictureState& state)
{
    if (dataMgr_ == nullptr) return false;
    MixPictureSettings settings;
    ReadPictureSettings(settings);
    // Mixed sizes count only when the setting is on and the current paper is in the small or the
    // big group; otherwise BuildPartList draws just the orientation picture.
    const bool mixed = IsSettingValue(dataMgr_, "EnableMixSizePrint", "True") &&
                       (IsCurrentPaperInGroup("@CM_PaperSize_Small") || IsCurrentPaperInGroup("@CM_PaperSize_Big"));
    // The bind side matters only with a Z-fold: the derived side is 0 without one, 1 for
    // "LeftBind" and 2 for any other value.
    state = finishing::DeriveMixPictureState(settings, mixed,
                                             IsSettingValue(dataMgr_, "ZFoldHalfSheetOrientation", "LeftBind"));
    return true;
}

bool CBitmapCtrl_MixBitmap_PLW::AddOrientationPicture()
{
    const int id = IsSettingValue(dataMgr_, "Orientation", "Portrait") ? kPortraitPicture : kLandscapePicture;
    return AddPart(MixPartRecord{id, 0, 0, 3});
}

bool CBitmapCtrl_MixBitmap_PLW::AddPart(const MixPartRecord& part)
{
    // Id 0 marks an empty table row. Returning false keeps it out of the part list and out of
    // BuildPartList's count.
    if (part.id == 0) return false;
    CFinishingBitmap::AddPart(part.id, part.x, part.y, part.kind);
    return true;
}

bool CBitmapCtrl_MixBitmap_PLW::AddTablePart(std::int32_t index, MixTable table)
{
    MixPartRecord part;
    // The index test comes first because kNoMixPart stands for "no picture" and not for a row; s4,
    // for example, has it unless a big sheet with landscape pages is Z-folded.
    if (index == finishing::kNoMixPart || !finishing::MixTableRecord(table, index, part)) return false;
    return AddPart(part);
}

bool CBitmapCtrl_MixBitmap_PLW::FindKeyedPart(const std::string& key, MixPartRecord& part) const
{
    const auto found = keyedParts_.find(key);
    if (found == keyedParts_.end()) return false;
    part = found->second;
    return true;
}

bool CBitmapCtrl_MixBitmap_PLW::AddKeyedOrTablePart(const std::string& key, std::int32_t index, MixTable table)
{
    MixPartRecord part;
    // The table is used only when the key is unknown; a keyed part that is found replaces the
    // table's row.
    return FindKeyedPart(key, part) ? AddPart(part) : AddTablePart(index, table);
}

int CBitmapCtrl_MixBitmap_PLW::BuildPartList()
{
    // Builds the state here too, so the list does not depend on Refresh having run before.
    if (pictureState_ == nullptr) {
        auto state = std::make_unique<MixPictureState>();
        if (!BuildPictureState(*state)) return 0;
        pictureState_ = std::move(state);
    }
    const MixPictureState s = *pictureState_;
    if (s.mixed == 0) return AddOrientationPicture() ? 1 : 0;

    // Staple or punch holes, or no Z-fold, draw the fixed tables only; a
    // setting that cannot be read counts as set.
    const bool plain = s.side == 0 || !IsSettingValue(dataMgr_, "StapleInMenu", "Off") ||
                       !IsSettingValue(dataMgr_, "PunchHoleInMenu", "None");
    const std::string paper = CurrentSettingOrEmpty(dataMgr_, "PaperSize");
    std::string paired;
    IsMixedSizePair(paper, paired);
    // For side 0 this also gives "r", which does no harm: the keyed lookups are skipped when there
    // is no Z-fold.
    const std::string side = s.side == 1 ? "l" : "r";
    const std::string o = IsSettingValue(dataMgr_, "Orientation", "Portrait") ? "p" : "l";
    const std::string m = IsSettingValue(dataMgr_, "MixPageOrientation", "Portrait") ? "p" : "l";
    const std::string rotation = CurrentSettingOrEmpty(dataMgr_, "ImageRotation");
    // "r" when the image rotation turns the pages of the setting's
    // orientation.
    const auto turned = [&](const char* feature) -> std::string {
        // Two unreadable settings would both be empty and compare equal, so an empty rotation is
        // ruled out first. Rotation "Portrait" gives "r" only for a feature set to "Portrait",
        // while "All" gives it for either orientation.
        if (rotation.empty()) return {};
        return rotation == "All" || rotation == CurrentSettingOrEmpty(dataMgr_, feature) ? "r" : "";
    };
    const bool bigPaper = IsCurrentPaperInGroup("@CM_PaperSize_Big");

    // Each step adds at most one part and counts it; a layer without a picture is passed over and
    // the rest still follow. Example of the keys for a left-bound Z-fold on A3 paired with A4,
    // both portrait and unrotated: "lpl" for layer 0, "lA4pp" for 1, "lbp" for 2, "lA3p" for 4 and
    // "lp" for 5. With rotation "All", layers 1 and 4 become "lA4ppr" and "lA3pr".
    int found = 0;
    // 0: the current size's sheet.
    found += plain ? AddTablePart(s.s0, MixTable::A)
                   : AddKeyedOrTablePart(bigPaper ? side + o + "l" : side + "s" + o, s.s0, MixTable::A);
    // 1: the paired size's page.
    found += plain ? AddTablePart(s.s2, MixTable::B)
                   : AddKeyedOrTablePart(side + std::string(MixSizeAbbreviation(paired)) + o + m +
                                             turned("MixPageOrientation"),
                                         s.s2, MixTable::B);
    // 2: the paired size's sheet.
    found += plain ? AddTablePart(s.s0, MixTable::C)
                   : AddKeyedOrTablePart(IsCurrentPaperInGroup("@CM_PaperSize_Small") ? side + o + "u" : side + "b" + o,
                                         s.s0, MixTable::C);
    // 3: the small partner of a big sheet.
    found += AddTablePart(s.s2, MixTable::D);
    // 4: the current size's page.
    found += plain ? AddTablePart(s.s2, MixTable::E)
                   : AddKeyedOrTablePart(side + std::string(MixSizeAbbreviation(paper)) + o + turned("Orientation"),
                                         s.s2, MixTable::E);
    // 5: the Z-fold mark.
    MixPartRecord mark;
    // Unlike the layers above, the mark ignores `plain`, so a stapled or punched big sheet with a
    // Z-fold still gets its keyed mark.
    found += bigPaper && s.side != 0 && FindKeyedPart(side + o, mark) ? AddPart(mark) : AddTablePart(s.s4, MixTable::H);
    // 6 and 7: staples and punch holes.
    found += AddTablePart(s.s6, MixTable::G);
    // Rows 0, 4, 8 and 12 of table F are empty, so a sheet without holes adds nothing. Portrait A4
    // with "2Hole" gives s8 = 8 * 0 + 4 * 0 + 1 = 1, which is picture 23823 at 30, 53.
    found += AddTablePart(s.s8, MixTable::F);
    return found == 8 ? 1 : 0;
}

}  // namespace Kvpf
