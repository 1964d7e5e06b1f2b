// The feature objects that change page geometry and imposition: fit to page,
// the print margins' clip, vertical rotation, N-up rotation, paper
// orientation, N-up frames, booklet frames, spreadsheet line correction and
// the interposer.
#include <cinttypes>
#include <cstdio>

#include "idevicemodelmgr.h"
#include "invocation.h"
#include "routines/queryroutines.h"
#include "win/littleendian.h"
#include "win/printcore.h"

namespace Kvpf {

namespace {

constexpr const char* kFitToPageProcSet =
    "/FitToPageInit\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/MgBY 4 -1 roll put\r\n"
    "            dup/MgTY 4 -1 roll put\r\n"
    "            dup/MgRX 4 -1 roll put\r\n"
    "            dup/MgLX 4 -1 roll put\r\n"
    "            dup/NewY 4 -1 roll put\r\n"
    "            dup/NewX 4 -1 roll put\r\n"
    "            dup/OrigY 4 -1 roll put\r\n"
    "            dup/OrigX 4 -1 roll put\r\n"
    "            dup/ChangeSize true put\r\n"
    "               /setPrimaryMatrix true put\r\n"
    "      }bind def\r\n"
    "userdict/setpagedevice\r\n"
    "      {dup/PageSize known exch\r\n"
    "       dup/ImagingBBox known 3 -1 roll and OEMPluginDict/ChangeSize 2 copy known { get }{ pop pop false } ifelse "
    "and\r\n"
    "             {dup/PageSize OEMPluginDict/NewX get OEMPluginDict/NewY get 2 array astore put}if\r\n"
    "      OEMPluginDict/setPrimaryMatrix 2 copy known { get }{ pop pop false } ifelse\r\n"
    "             {OEMPluginDict/PrimaryMatrix matrix currentmatrix put}if\r\n"
    "      systemdict/setpagedevice get exec\r\n"
    "      }bind put\r\n"
    "/FitToPageSet\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/OrigY 4 -1 roll put\r\n"
    "            /OrigX 3 -1 roll put\r\n"
    "      }bind def\r\n"
    "/FitToPage\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/setPrimaryMatrix false put\r\n"
    "            dup/PrimaryMatrix get matrix currentmatrix exch matrix invertmatrix matrix concatmatrix/TransformMatrix "
    "exch def\r\n"
    "            dup/PrimaryMatrix get setmatrix\r\n"
    "            dup/OrigX get exch\r\n"
    "            dup/MgLX get exch\r\n"
    "            dup/MgRX get exch 4 2 roll sub 3 -1 roll sub/ImageOrigX exch def\r\n"
    "            dup/OrigY get exch\r\n"
    "            dup/MgTY get exch\r\n"
    "            dup/MgBY get exch 4 2 roll sub 3 -1 roll sub/ImageOrigY exch def\r\n"
    "            dup/NewX get exch\r\n"
    "            dup/MgLX get exch\r\n"
    "            dup/MgRX get exch 4 2 roll sub 3 -1 roll sub/ImageNewX exch def\r\n"
    "            dup/NewY get exch\r\n"
    "            dup/MgTY get exch\r\n"
    "            dup/MgBY get exch 4 2 roll sub 3 -1 roll sub/ImageNewY exch def\r\n"
    "            /ScaleX ImageNewX ImageOrigX div def\r\n"
    "            /ScaleY ImageNewY ImageOrigY div def\r\n"
    "            ScaleX ScaleY lt/Scale exch{ScaleX}{ScaleY}ifelse def\r\n"
    "            dup/NewX get 2 div exch\r\n"
    "            dup/NewY get 2 div 3 -1 roll exch translate\r\n"
    "            Scale dup scale\r\n"
    "            dup/OrigX get 2 div neg exch/OrigY get 2 div neg translate\r\n"
    "            TransformMatrix concat\r\n"
    "      }bind def";

// Turns the page half round within its printable area: the operands are
// the device point (pixels) that the area's origin corner goes to, its far
// corner. The turn is made in the page's device space, on top of whatever
// place the page's setup matrix gives it on the sheet, so that a page of
// an N-up sheet turns within its own cell.
constexpr const char* kVerticalRotationProcSet = "/VerticalRotation{translate 180 rotate}bind def";

// The device's resolution when the devmode gives none, as the core driver
// takes it.
constexpr int kDefaultResolution = 600;

constexpr const char* kNupRotation =
    "grestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\n"
    "startpage\r\ngsave mysetup concat colspRefresh\r\n";
constexpr const char* kNupRotationPortability =
    "userdict pagesave restore\r\ngrestore\r\ngrestore\r\n180 rotate\r\n"
    "clippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\n"
    "startpage\r\ngsave userdict begin /pagesave save def end mysetup concat colspRefresh\r\n";

constexpr const char* kExcelRotate =
    "featurebegin {\r\n userdict /Pscript_WinNT_Incr known {\r\n  userdict /Pscript_WinNT_Incr get dup /OrgMx known "
    "{\r\n   begin\r\n   /OrgMx matrix currentmatrix d\r\n   end\r\n  }{\r\n   pop\r\n  }ifelse\r\n } if\r\n} "
    "featurecleanup\r\n";

// A paper-size attribute of the given data type, copied out of the answer.
bool ReadPaperAttribute(IDeviceModelMgr* settings, const std::string& paper, const char* attribute, DWORD wantedType,
                        std::size_t count, std::int32_t* values)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (settings == nullptr ||
        settings->GetOptionAttribute("PaperSize", paper.c_str(), attribute, &type, &data, &size) != S_OK ||
        data == nullptr || type != wantedType || size < count * sizeof(std::int32_t))
        return false;
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::int32_t>(win::LoadLe32({data, size}, i * 4));
    return true;
}

// A length in units of `perInch` with five decimals: micrometres x perInch /
// 25,400 in 1/100,000 unit. 64-bit, as a paper length times 100,000 times a
// resolution leaves the 32-bit range.
std::string FivePlaces(LONG micrometres, std::int64_t perInch)
{
    const std::int64_t scaled = static_cast<std::int64_t>(micrometres) * perInch * 100000 / 25400;
    const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
    char text[48];
    std::snprintf(text, sizeof text, "%s%" PRId64 ".%05" PRId64, scaled < 0 ? "-" : "", magnitude / 100000,
                  magnitude % 100000);
    return text;
}

}  // namespace

// --- Fit to page.

bool CFitToPage::IsActive() const
{
    if (IsOption("BookletLayout", "On")) return IsOption("MultipleUp", "None");
    return IsOption("FitToNewPage", "On");
}

void CFitToPage::WriteProcSet(std::string& text)
{
    if (IsActive()) text += MakeProcSetResource("OEMFitToPage 2.2 0", kFitToPageProcSet);
}

bool CFitToPage::MakeInitOperands(std::string& text) const
{
    std::string outputPaper;
    if (IsOption("BookletLayout", "On")) {
        std::string paper, booklet;
        if (!GetOption("BookletOutputPaperSize", booklet) || !GetOption("PaperSize", paper)) return false;
        if (settings_ == nullptr || !GetBookletSheetSize(*settings_, paper, booklet, outputPaper)) return false;
    } else {
        GetOption("OutputPaperSize", outputPaper);
    }
    std::int32_t dimension[2] = {};
    std::int32_t area[4] = {};
    if (!ReadPaperAttribute(settings_, outputPaper, "PaperDimension", kADT_SIZE, 2, dimension) ||
        !ReadPaperAttribute(settings_, outputPaper, "ImageableArea", kADT_RECT, 4, area))
        return false;
    const std::int32_t cx = dimension[0], cy = dimension[1];
    const std::int32_t left = area[0], top = area[1], right = area[2], bottom = area[3];
    const std::int32_t numbers[8] = {page_.paperWidth * 100, page_.paperLength * 100, cx, cy, cy - top, bottom, left,
                                     cx - right};
    for (std::int32_t number : numbers) text += MicrometresToPoints(number) + " ";
    text += "OEMPluginDict /FitToPageInit get exec\r\n";
    return true;
}

void CFitToPage::OnBeginSetup(std::string& text)
{
    if (!IsActive()) return;
    initWritten_ = MakeInitOperands(text);
}

void CFitToPage::OnBeginPageSetup(std::string& text)
{
    if (!initWritten_ || !IsActive()) return;
    text += MicrometresToPoints(page_.paperWidth * 100) + " " + MicrometresToPoints(page_.paperLength * 100) +
            " OEMPluginDict /FitToPageSet get exec\r\n";
}

void CFitToPage::OnEndPageSetup(std::string& text)
{
    if (!initWritten_ || !IsActive()) return;
    text += "OEMPluginDict /FitToPage get exec\r\n";
}

// --- Print margins.

bool CPrintMargins::MakeClip(std::string& text) const
{
    // The sheet: the output paper when the pages are fitted to it.
    std::string paper, output;
    if (IsOption("FitToNewPage", "On") && GetOption("OutputPaperSize", output) && output != "SameAsPaperSize")
        paper = output;
    else if (!GetOption("PaperSize", paper))
        return false;
    std::int32_t dimension[2] = {};
    std::int32_t area[4] = {};
    if (!ReadPaperAttribute(settings_, paper, "PaperDimension", kADT_SIZE, 2, dimension) ||
        !ReadPaperAttribute(settings_, paper, "ImageableArea", kADT_RECT, 4, area))
        return false;
    // Left, top, right, bottom; top and bottom counted from the lower edge.
    const std::int32_t left = area[0], top = area[1], right = area[2], bottom = area[3];
    if (left < 0 || bottom < 0 || right <= left || top <= bottom || right > dimension[0] || top > dimension[1])
        return false;
    text = MicrometresToPoints(left) + " " + MicrometresToPoints(bottom) + " " + MicrometresToPoints(right - left) +
           " " + MicrometresToPoints(top - bottom) + " rectclip";
    return true;
}

void CPrintMargins::OnEndPageSetup(std::string& text)
{
    std::string clip;
    if (!IsOption("SpecifyMargins", "On") || !MakeClip(clip)) return;
    // The rectangle is the sheet's, in the page device's default space; the
    // page's own matrix is kept.
    text += MakeNonPPDFeature("PrintMargins", "On", "matrix currentmatrix initmatrix " + clip + " setmatrix");
}

// --- Vertical rotation.

void CVerticalRotation::WriteProcSet(std::string& text)
{
    if (IsOptionOtherThan("ImageRotation", "Off"))
        text += MakeProcSetResource("OEMVerticalRotation 1.0 0", kVerticalRotationProcSet);
}

std::string CVerticalRotation::MakeOrigin() const
{
    // The page's device space starts at a corner of the printable area and
    // runs across it; the far corner, in device pixels, is the printable
    // area's width and height in the page's own orientation (the area is
    // given on portrait paper). A mirrored page mirrors that space, which
    // leaves the far corner where it is.
    const RECTL& area = page_.imageableArea;
    const LONG across = area.right - area.left, down = area.bottom - area.top;
    const std::int64_t dpi = page_.resolution > 0 ? page_.resolution : kDefaultResolution;
    return FivePlaces(page_.landscape ? down : across, dpi) + " " + FivePlaces(page_.landscape ? across : down, dpi);
}

void CVerticalRotation::OnEndPageSetup(std::string& text)
{
    std::string rotation;
    if (!GetOption("ImageRotation", rotation) || rotation == "Off") return;
    const bool applies = rotation == "All" || (rotation == "Portrait" && !page_.landscape) ||
                         (rotation == "Landscape" && page_.landscape);
    if (applies) text += MakeOrigin() + " OEMPluginDict /VerticalRotation get exec\r\n";
}

// --- N-up rotation, paper orientation, frames.

void CNupRotation::OnEndSheet(std::string& text)
{
    std::string format;
    if (!page_.rotatedNup || !GetOption("%OutputFormat", format)) return;
    text += format == "Portability" ? kNupRotationPortability : kNupRotation;
}

void CPaperOrientation::OnBeginSheet(std::string& text)
{
    std::int32_t pages = 0;
    GetOptionInt("%PagePerSheet", pages);
    const bool turned = pages == 2 || pages == 6 ? page_.rotatedNup : page_.landscape;
    text += MakeProcSetCall("PaperOrientation", "setpaperorientation", turned ? "1" : "0");
}

void CDisableFrameNup::OnEndSetup(std::string& text)
{
    std::int32_t pages = 0;
    if (IsOption("DrawOutlines", "On") || !GetOptionInt("%PagePerSheet", pages) || pages == 1) return;
    text += MakeNonPPDFeature("FrameNup", "False", "/framenup where {pop /framenup false store} if");
}

void CDeviceBookletFrame::OnEndSetup(std::string& text)
{
    if (IsOption("DrawOutlines", "On") && IsOptionOtherThan("BookletLayout", "Off") && IsOption("MultipleUp", "None"))
        text += MakeFeatureInvocation("KVSigDrawOutline", "True");
}

void CExcelRotate::OnEndSetup(std::string& text)
{
    if (IsOption("LineCorrection", "On")) text += kExcelRotate;
}

}  // namespace Kvpf
