// Staple and punch positions of PCL XL and PLW jobs. The settings name a
// position on the page as the user sees it ("P_" the portrait position,
// "_L_" the landscape one); the lines name it on the sheet. A landscape page
// lies on the sheet turned a quarter turn anticlockwise, so both halves of an
// option name the same sheet position, except "P_TL_L_TL": the page's top
// left corner in both orientations, which is another sheet corner in each.
#include "pjlattrs.h"

namespace Kvpf {
namespace {

bool IsMixedSizePrint(CPjlAttr& generator)
{
    return generator.Is("EnableMixSizePrint", "True");
}

bool IsLargeMixedSize(const std::string& size)
{
    for (const char* large : {"A3", "B4", "Tabloid", "8KAI", "8KAI_GCO"})
        if (size == large) return true;
    return false;
}

// Mixed sizes: the large size is stapled on its left edge; the others at the
// top of a portrait page or the bottom of a landscape one.
void WriteMixedSizeStaples(CPjlAttrStaple& generator, std::string& out, const char* left, const char* top,
                           const char* bottom)
{
    if (generator.PjlAttrIsLargeMixedSize()) {
        generator.PjlAttrWritePjlSet(out, "STAPLE", left, false);
        return;
    }
    std::string orientation;
    if (generator.Read("Orientation", orientation))
        generator.PjlAttrWritePjlSet(out, "STAPLE", orientation == "Portrait" ? top : bottom, false);
}

// The edge of "2Staple" per column: two staples, four staples, punch.
constexpr const char* kEdges[][4] = {
    {"P_L_L_T", "LEFTDUAL", "LEFTQUAD", "LEFT"},
    {"P_T_L_R", "TOPDUAL", "TOPQUAD", "TOP"},
    {"P_B_L_L", "BOTTOMDUAL", "BOTTOMQUAD", "BOTTOM"},
    {"P_R_L_B", "RIGHTDUAL", "RIGHTQUAD", "RIGHT"},
};

void WriteEdge(CPjlAttr& generator, std::string& out, const char* key, int column)
{
    std::string edge;
    if (!generator.Read("2Staple", edge)) return;
    for (const auto& row : kEdges)
        if (edge == row[0]) generator.PjlAttrWritePjlSet(out, key, row[column], false);
}

}  // namespace

void CPjlAttrStaple::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (Is("FoldingType", "BiFoldAndStapleMultiple")) {
        PjlAttrWritePjlSet(out, "STAPLE", "SADDLE", false);
        return;
    }
    std::string staple;
    if (!Read("StapleInMenu", staple)) return;
    if (staple == "Off") {
        PjlAttrWritePjlSet(out, "STAPLE", "NONE", false);
        return;
    }
    // The steps are called through the object's table, so that a generator
    // may replace any of them.
    using Step = void (CPjlAttrStaple::*)(std::string&);
    static constexpr struct {
        const char* option;
        Step mixedSizes;
        Step oneSize;
    } kSteps[] = {
        {"Staple1", &CPjlAttrStaple::PjlAttrWriteStapleSingle, &CPjlAttrStaple::PjlAttrWriteStaplePosition1},
        {"Staple2", &CPjlAttrStaple::PjlAttrWriteStapleDual, &CPjlAttrStaple::PjlAttrWriteStaplePosition2},
        {"Staple4", &CPjlAttrStaple::PjlAttrWriteStapleQuad, &CPjlAttrStaple::PjlAttrWriteStaplePosition2Quad},
    };
    const bool mixed = IsMixedSizePrint(*this);
    for (const auto& step : kSteps)
        if (staple == step.option) (this->*(mixed ? step.mixedSizes : step.oneSize))(out);
}

bool CPjlAttrStaple::PjlAttrIsPortraitSheet()
{
    bool portrait = true;
    std::string option;
    if (Read("Orientation", option)) portrait = option == "Portrait";
    // These layouts turn the pages a quarter turn on the sheet.
    if (Read("MultipleUp", option))
        for (const char* turned : {"2Up", "6Up", "8Up", "32Up"})
            if (option == turned) portrait = !portrait;
    return portrait;
}

bool CPjlAttrStaple::PjlAttrIsLargeMixedSize()
{
    std::string size;
    return Read("MixPageSize_RM", size) && IsLargeMixedSize(size);
}

void CPjlAttrStaple::PjlAttrWriteStapleSingle(std::string& out)
{
    std::string orientation;
    if (Read("Orientation", orientation))
        PjlAttrWritePjlSet(out, "STAPLE", orientation == "Portrait" ? "TOPLEFT" : "BOTTOMLEFT", false);
}

void CPjlAttrStaple::PjlAttrWriteStapleDual(std::string& out)
{
    WriteMixedSizeStaples(*this, out, "LEFTDUAL", "TOPDUAL", "BOTTOMDUAL");
}

void CPjlAttrStaple::PjlAttrWriteStapleQuad(std::string& out)
{
    WriteMixedSizeStaples(*this, out, "LEFTQUAD", "TOPQUAD", "BOTTOMQUAD");
}

void CPjlAttrStaple::PjlAttrWriteStaplePosition1(std::string& out)
{
    std::string corner;
    if (!Read("1Staple", corner)) return;
    if (corner == "P_TL_L_TL") {
        PjlAttrWritePjlSet(out, "STAPLE", PjlAttrIsPortraitSheet() ? "TOPLEFT" : "BOTTOMLEFT", false);
        return;
    }
    static const char* const kCorners[][2] = {
        {"P_TL_L_TR", "TOPLEFT"}, {"P_BL_L_TL", "BOTTOMLEFT"}, {"P_TR_L_BR", "TOPRIGHT"}, {"P_BR_L_BL", "BOTTOMRIGHT"}};
    if (const char* value = PjlAttrLookup(kCorners, corner)) PjlAttrWritePjlSet(out, "STAPLE", value, false);
}

void CPjlAttrStaple::PjlAttrWriteStaplePosition2(std::string& out)
{
    WriteEdge(*this, out, "STAPLE", 1);
}

void CPjlAttrStaple::PjlAttrWriteStaplePosition2Quad(std::string& out)
{
    WriteEdge(*this, out, "STAPLE", 2);
}

void PjlAttrWritePunchPosition::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string punch;
    if (IsMixedSizePrint(*this) && Read("PunchHoleInMenu", punch)) {
        // Mixed sizes place the holes as they place the staples; a setting
        // this needs that cannot be read leaves the holes on the edge of
        // "2Staple".
        std::string size;
        std::string orientation;
        if (punch == "None") {
            PjlAttrWritePjlSet(out, "PUNCH", "NONE", false);
            return;
        }
        if (Read("MixPageSize_RM", size)) {
            if (IsLargeMixedSize(size)) {
                PjlAttrWritePjlSet(out, "PUNCH", "LEFT", false);
                return;
            }
            if (Read("Orientation", orientation)) {
                PjlAttrWritePjlSet(out, "PUNCH", orientation == "Portrait" ? "TOP" : "BOTTOM", false);
                return;
            }
        }
    }
    if (!Read("PunchHoleInMenu", punch)) return;
    if (punch == "None") {
        PjlAttrWritePjlSet(out, "PUNCH", "NONE", false);
        return;
    }
    WriteEdge(*this, out, "PUNCH", 3);
}

void PjlAttrWritePunchHoleCount::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    static const char* const kHoles[][2] = {{"2Hole", "TWO"}, {"3Hole", "THREE"}, {"4Hole", "FOUR"}};
    PjlAttrWriteMapped(*this, out, "PunchHoleInMenu", PjlLineKind::kJobAttr, "PNHN", kHoles);
}

}  // namespace Kvpf
