// Folding and booklet making of PCL XL and PLW jobs: the fold, the booklet's
// subsets and their size, its binding edge and the booklet type.
#include <cstdint>

#include "pjlattrs.h"

namespace Kvpf {
namespace {

// An unreadable page layout counts as a booklet.
bool IsBookletJob(CPjlAttr& generator)
{
    std::string layout;
    return !generator.Read("PageLayout", layout) || layout == "Booklet";
}

// Only a finishing setting that reads "Off" turns booklet finishing off.
bool IsBookletFinishingOff(CPjlAttr& generator)
{
    return generator.Is("BookletFinishing", "Off");
}

bool IsMultiSheetBiFold(const std::string& folding)
{
    return folding == "BiFoldMutiple" || folding == "BiFoldAndStapleMultiple";
}

}  // namespace

void PjlAttrWriteFoldType::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string zFold;
    std::string orientation;
    if (Read("ZFoldHalfSheet", zFold) && Read("ZFoldHalfSheetOrientation", orientation) && zFold == "On") {
        static const char* const kZFold[][2] = {{"LeftBind", "ZFOLDLEFT"}, {"RightBind", "ZFOLDRIGHT"}};
        if (const char* value = PjlAttrLookup(kZFold, orientation)) {
            PjlAttrWriteJobAttr(out, "FOLD", value);
            return;
        }
    }
    static const char* const kFold[][2] = {
        {"Off", "OFF"},
        {"BiFoldSingleInside", "BIFOLDINSIDE"},
        {"BiFoldSingleOutside", "BIFOLDOUTSIDE"},
        {"BiFoldMutiple", "BIFOLDMULTIOUTSIDE"},
        {"BiFoldAndStapleMultiple", "BIFOLDMULTIOUTSIDE"},
        {"CTriFoldSingleInside", "LETTERCFOLDINSIDE"},
        {"CTriFoldSingleOutside", "LETTERCFOLDOUTSIDE"},
        {"ZTriFoldSingleInside", "LETTERZFOLDINSIDE"},
        {"ZTriFoldSingleOutside", "LETTERZFOLDOUTSIDE"},
    };
    PjlAttrWriteMapped(*this, out, "FoldingType", PjlLineKind::kJobAttr, "FOLD", kFold);
}

void PjlAttrWriteBooklet::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (!IsBookletJob(*this) || IsBookletFinishingOff(*this)) {
        PjlAttrWriteJobAttr(out, "BKLT", "OFF");
        return;
    }
    static const char* const kDivide[][2] = {
        {"NoSubsets", "NONEDIVIDE"}, {"AutoSubsets", "AUTODIVIDE"}, {"CustomSubsets", "MANUALDIVIDE"}};
    PjlAttrWriteMapped(*this, out, "Divide", PjlLineKind::kJobAttr, "BKLT", kDivide);
}

void PjlAttrWriteBookletDivision::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (!IsBookletJob(*this) || IsBookletFinishingOff(*this)) return;
    std::string divide;
    if (!Read("Divide", divide)) return;
    if (divide == "AutoSubsets") {
        // The keyword ends in the largest number of sheets, after its last
        // underscore.
        std::string largest;
        if (!Read("MaxBookletNumber", largest)) return;
        const std::size_t underscore = largest.rfind('_');
        if (underscore != std::string::npos) PjlAttrWriteJobAttr(out, "BKDN", largest.substr(underscore + 1));
    } else if (divide == "CustomSubsets") {
        std::int32_t sheets = 0;
        if (Manager().GetOptionInt("SheetsPerSubsets", sheets) != S_OK) return;
        // The device reads at most two characters here; a number that needs
        // more would be read as another one, so none is sent.
        const std::string text = std::to_string(sheets);
        if (text.size() <= 2) PjlAttrWriteJobAttr(out, "BKDN", text);
    }
}

void PjlAttrWriteBookletBinding::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (IsBookletFinishingOff(*this)) return;
    static const char* const kEdge[][2] = {{"LeftTop", "LEFT"}, {"RightBottom", "RIGHT"}};
    PjlAttrWriteMapped(*this, out, "BindEdge", PjlLineKind::kJobAttr, "BKSG", kEdge);
}

void PjlAttrWriteBookletType::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (!IsBookletJob(*this) || BookletType() == nullptr) return;
    std::string option;
    if (Read("Divide", option) && option != "AutoSubsets") return;
    if (Read("FoldingType", option) && IsMultiSheetBiFold(option))
        PjlAttrWriteJobAttr(out, "BKTP", std::to_string(*BookletType()));
}

}  // namespace Kvpf
