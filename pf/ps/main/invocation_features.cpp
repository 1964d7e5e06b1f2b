// The feature objects that call the printer's resident procedure set: image
// shift, signature shift and auto fit, toner density, image adjustment and
// colour balance, RGB image type, the expert's image adjustment, stapling
// for the A finisher, separator pages, the form overlay, and the watermark
// texts the UI plug-in sent.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ddihook.h"
#include "idevicemodelmgr.h"
#include "invocation.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

std::string Format(const char* format, auto... values)
{
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// A page number of the separator list: decimal digits only, not zero. The
// list goes into the job as PostScript, so nothing else may pass.
bool IsPageNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9) return false;
    bool nonZero = false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

}  // namespace

void CImageShift::OnEndSetup(std::string& text)
{
    std::string position;
    if (!GetOption("MarginShiftPosition", position) || position == "NoShift") return;
    int first = 0, second = 0;
    if (position == "Portrait_Top" || position == "Landscape_Top") {
        first = 1, second = 2;
    } else if (position == "Portrait_Bottom" || position == "Landscape_Bottom") {
        first = 2, second = 1;
    } else if (position == "Portrait_Left" || position == "Landscape_Left") {
        first = 3, second = 4;
    } else if (position == "Portrait_Right" || position == "Landscape_Right") {
        first = 4, second = 3;
    }
    std::int32_t side1 = 0, side2 = 0;
    GetOptionInt("MarginShiftSide1", side1);
    GetOptionInt("MarginShiftSide2", side2);
    const std::string operands = Format("%d %.3f %d %.3f", first, side1 / 10.0, second, side2 / 10.0);
    text += MakeProcSetCall("ImageShift", "setimageshift", operands);
}

void CSetImageShiftmmper10::OnBeginSheet(std::string& text)
{
    if (!IsOptionOtherThan("PrintPosition", "NotAdjust")) return;
    std::int32_t upDown = 0, leftRight = 0;
    GetOptionInt("UpDownShift", upDown);
    GetOptionInt("LeftRightShift", leftRight);
    const int tb = upDown > 0 ? 1 : upDown < 0 ? 2 : 0;
    const int lrs = leftRight > 0 ? 2 : leftRight < 0 ? 1 : 0;
    const std::int64_t ud = std::llabs(upDown), lr = std::llabs(leftRight);
    const std::string dictionary =
        Format("5 dict begin \r\n/TBSelectFront %d def\r\n/TBShiftFront %" PRId64 " def\r\n/LRSelectFront %d def\r\n"
               "/LRShiftFront %" PRId64 " def\r\n/TBSelectBack %d def\r\n/TBShiftBack %" PRId64
               " def\r\n/LRSelectBack %d def\r\n/LRShiftBack %" PRId64 " def\r\n/Symmetric false def\r\ncurrentdict end ",
               tb, ud, lrs, lr, tb, ud, lrs, lr);
    const std::string value = Format("%d %" PRId64 " %d %" PRId64, tb, ud, lrs, lr);
    text += MakeGuardedProcSetCall("setimageshiftmmper10", value, dictionary);
}

void CSignatureImageShift::OnEndSetup(std::string& text)
{
    if (!IsOptionOtherThan("CenterMargin", "Off")) return;
    std::int32_t width = 0;
    GetOptionInt("CenterMarginWidth", width);
    text += MakeProcSetCall("SignatureImageShift", "setsignatureimageshift", Format("%.3f", width / 10.0 * 2));
}

void CSignatureAutoFit::WriteProcSet(std::string&)
{
    // Only the name: it makes the server define OEMPluginDict, which the
    // setup text stores the primary matrix in.
    if (IsOption("BookletLayout", "On") && IsOptionOtherThan("CenterMargin", "Off"))
        MakeProcSetResource("OEMSignatureAutoFit", "");
}

void CSignatureAutoFit::OnEndSetup(std::string& text)
{
    if (IsOptionOtherThan("BookletLayout", "On")) return;
    constexpr const char* kBody =
        "/Custom/ProcSet findresource/setsignatureautoscale 2 copy known\r\n{get %s exch exec}{pop pop} ifelse";
    std::string margin;
    GetOption("CenterMargin", margin);
    if (margin == "Auto") {
        text += MakeNonPPDFeature("SignatureAutoFit", "true", Format(kBody, "true")) +
                "OEMPluginDict/PrimaryMatrix matrix currentmatrix put\r\n";
    } else if (margin == "On") {
        text += MakeNonPPDFeature("SignatureAutoFit", "false", Format(kBody, "false"));
    }
}

void CColorBalance::OnBeginSetup(std::string& text)
{
    // The one-job toner density (the slider of the same name) scales the
    // ink of every colour; the device's standard, the description's
    // default, asks for nothing.
    std::int32_t toner = 0;
    std::vector<std::string> standard;
    if (GetOptionInt("TonerDensity", toner) &&
        (settings_->GetFeatureAttributeList("TonerDensity", "*DefaultOption:", standard) != S_OK ||
         standard.empty() || standard.front() != std::to_string(toner)))
        text += MakeProcSetCall("TonerDensity", "settonerdensity", Format("%d", toner));
    WriteImageAdjustment(text);
    if (!IsOption("AdjustColorBalance", "On")) return;
    for (const char* colour : {"Cyan", "Magenta", "Yellow", "Black"}) {
        for (const char* level : {"High", "Middle", "Low"}) {
            std::int32_t density = 0;
            if (!GetOptionInt(Format("%sDensity_%s", level, colour).c_str(), density)) continue;
            text += MakeProcSetCall("ColorDensity", "setcolorbalance", Format("/%s/%s %d", colour, level, density));
        }
    }
}

void CColorBalance::WriteImageAdjustment(std::string& text)
{
    // The whole page's values, or those of the photo, text and graphics
    // areas apart; an area left at the standard (all three 0) asks for
    // nothing.
    std::string mode;
    std::vector<const char*> areas = {"All"};
    if (GetOption("ElementSettingsMode", mode) && mode != "All") areas = {"Image", "Text", "Graph"};
    for (const char* area : areas) {
        std::int32_t values[3] = {};
        bool changed = false;
        for (int i = 0; i < 3; ++i) {
            const char* setting = i == 0 ? "Lightness" : i == 1 ? "Contrast" : "Saturation";
            GetOptionInt(Format("%s%s", setting, area).c_str(), values[i]);
            changed = changed || values[i] != 0;
        }
        if (changed)
            text += MakeProcSetCall("ImageAdjustment", "setimageadjustment",
                                    Format("/%s %d %d %d", area, values[0], values[1], values[2]));
    }
}

void CRGBImageType::OnEndSetup(std::string& text)
{
    std::string imageType;
    if (IsOption("GraphicsMode", "General") && IsOptionReadable("RGBColorCorrection") &&
        GetOption("KVRGBImageType", imageType))
        text += MakeFeatureInvocation("KVRGBImageType", imageType);
}

void CExpertImageAdjustment::OnEndSetup(std::string& text)
{
    std::string adjustment;
    if (IsOption("GraphicsMode", "Expert") && GetOption("ImageAdjustmentMode", adjustment))
        text += MakeFeatureInvocation("ImageAdjustmentMode", adjustment);
}

void CStapleForAFinisher::OnEndSetup(std::string& text)
{
    if (!IsOption("EnableMixSizePrint", "True") || !IsOption("Finisher", "AFinisher")) return;
    std::string paper, orientation;
    GetOption("PaperSize", paper);
    GetOption("%Orientation", orientation);
    const bool large =
        paper == "A3" || paper == "B4" || paper == "Tabloid" || paper == "KV8-KAI" || paper == "KV8-KAI-GCO";
    if ((large && orientation == "Portrait") || (!large && orientation == "Landscape"))
        text += MakeFeatureInvocation("KVStaple", "None");
}

void CSeparatorLocations::OnEndSetup(std::string& text)
{
    std::string sheet;
    if (!GetOption("KVIntSheet", sheet) || sheet == "None") return;
    std::string pages;
    for (int i = 1; i <= 20; ++i) {
        std::string location;
        std::uint32_t page = 0;
        if (!GetOption(Format("SeparatorLocation%02d", i).c_str(), location) || !IsPageNumber(location) ||
            !ParseWholeNumber(location, page))
            continue;
        if (!pages.empty()) pages += ' ';
        pages += std::to_string(page);
    }
    text += MakeNonPPDFeature("IntSheet", sheet,
                              "1 dict dup/SeparatorPages[" + pages +
                                  "]put\r\n/Custom/ProcSet findresource/setcoverseparator get exec");
}

void CFormOverlay::OnEndSetup(std::string& text)
{
    // The device keeps forms by name; without a name there is nothing to
    // print under the pages.
    std::string name;
    if (!IsOption("FormOverlay", "On") || !GetOption("FormOverlayName", name) || name.empty()) return;
    // The name goes into a PostScript string: only the printable characters
    // the name's feature allows, the string's own delimiters escaped.
    std::string literal;
    for (const char c : name) {
        if (c < 0x20 || c > 0x7E) return;
        if (c == '(' || c == ')' || c == '\\') literal += '\\';
        literal += c;
    }
    text += MakeNonPPDFeature("FormOverlay", literal, "<</KVFormOverlay (" + literal + ")>> setpagedevice");
}

void CWaterMark::OnEndSetup(std::string& text)
{
    if (page_.device != nullptr) text += page_.device->endSetupText_;
}

void CWaterMark::OnEndPageSetup(std::string& text)
{
    if (page_.device != nullptr) text += page_.device->endPageSetupText_;
}

void CWaterMark::OnShowPage(std::string& text)
{
    if (page_.device != nullptr) text += page_.device->showPageText_;
}

}  // namespace Kvpf
