// The PostScript feature objects: settings in, text out, one hook at a time.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ddihook.h"
#include "documentinfo.h"
#include "invocation.h"
#include "ps_settings_model.h"
#include "ps_test_server.h"
#include "support/case_name.h"

namespace Kvpf {
namespace {

using Hook = void (CInvocation::*)(std::string&);
using Options = std::map<std::string, std::string>;
using OptionAttributes = std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>>;

// Expected text of a feature the PPD does not know. The value appears only in the comment line of
// the frame, while the body is the PostScript that runs.
std::string Frame(const std::string& name, const std::string& value, const std::string& body)
{
    return "featurebegin{\r\n%%BeginNonPPDFeature: OEMPlugin" + name + " " + value + "\r\n" + body +
           "\r\n%%EndNonPPDFeature\r\n}featurecleanup\r\n";
}
// The operands serve twice, as the value in the comment line and as what the operator finds on the
// stack. For TonerDensity with 70 the body is "70/Custom/ProcSet findresource/settonerdensity get
// exec".
std::string Call(const std::string& name, const std::string& op, const std::string& operands)
{
    return Frame(name, operands, operands + "/Custom/ProcSet findresource/" + op + " get exec");
}
// Expected text of a feature that the PPD does know: the comment line carries the option's keyword
// with its asterisk, and the code is the option's own invocation string, unchanged.
std::string Invocation(const std::string& feature, const std::string& option, const std::string& code)
{
    return "featurebegin{\r\n%%BeginFeature: *" + feature + " " + option + "\r\n" + code +
           "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

struct FeatureCase {
    const char* name;
    // A factory and not an object, so that each test makes its own feature when it runs and no
    // state passes between cases.
    std::function<std::unique_ptr<CInvocation>()> make;
    // A pointer to a virtual member still dispatches by the object's real type, so naming the hook
    // of CInvocation runs the override of the feature under test.
    Hook hook;
    // A setting left out cannot be read, which differs from being Off. Without a position the
    // image shift writes nothing, but without a second side it writes 0.000 for it, and N-up
    // frames are switched off when DrawOutlines is missing.
    Options options;
    // Compared character by character, line ends included. Separator pages show how values are
    // filtered: "0", "00", "-4", an empty string and "3]put erasepage[" are left out, and "007" is
    // written as 7, so no setting can add PostScript of its own to the array.
    std::string expected;
    // Needed by the features that send an invocation string from the printer's description. Where
    // the string is missing the feature writes nothing, not even an empty frame, as the booklet
    // outline shows.
    OptionAttributes attributes = {};
    // Sets facts of the page that are not settings, such as rotatedNup. Null leaves the page
    // context as the feature created it.
    std::function<void(InvocationPageContext&)> page = nullptr;
};

// Gives every feature type the same factory signature: the pointer to T converts to one to
// CInvocation when the lambda returns.
template <class T>
std::function<std::unique_ptr<CInvocation>()> Make()
{
    return [] { return std::make_unique<T>(); };
}

// The key is feature, option and attribute keyword, and the keyword includes its colon. All staple
// cases get this entry, also those expecting no text, so their silence comes from the settings and
// not from a missing string.
const OptionAttributes kStapleInvocation = {{{"KVStaple", "None", "*Invocation:"}, {"/KVStaple 0 def"}}};
const std::string kStapleText = Invocation("KVStaple", "None", "/KVStaple 0 def");
// The dictionary for an UpDownShift of -30 and a LeftRightShift of 0. The sign picks the edge,
// here 2, and the shift itself is written as the magnitude 30. A shift of 0 gives 0 for both.
// Front and back get equal values.
const std::string kShiftDictionary =
    "5 dict begin \r\n/TBSelectFront 2 def\r\n/TBShiftFront 30 def\r\n/LRSelectFront 0 def\r\n/LRShiftFront 0 "
    "def\r\n/TBSelectBack 2 def\r\n/TBShiftBack 30 def\r\n/LRSelectBack 0 def\r\n/LRShiftBack 0 def\r\n"
    "/Symmetric false def\r\ncurrentdict end ";
// Turns the page about the middle of its clip area. After the rotation pathbbox leaves the corners
// llx lly urx ury, and the stack operations make llx+urx and lly+ury of them for translate. A page
// of 595 x 842 then has the box -595 -842 0 0, so the origin moves by -595 -842, which is the
// opposite corner, and the turned page covers the same area.
const std::string kNupTurn =
    "grestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\n"
    "startpage\r\n";

class FeatureTextTest : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureTextTest, WritesTheTextItsSettingsCallFor)
{
    const FeatureCase& c = GetParam();
    testsupport::PsSettingsModel settings;
    settings.options = c.options;
    settings.optionAttributes = c.attributes;
    std::vector<std::string> names;
    std::unique_ptr<CInvocation> feature = c.make();
    // The feature keeps pointers to the settings and the list of names, so both are declared
    // before it and outlive it. The page is filled in afterwards through PageContext.
    feature->SetContext(&settings, &names);
    if (c.page) c.page(feature->PageContext());

    // The hook is handed an empty string, so for a feature that does not apply the expected text
    // is simply empty.
    std::string text;
    ((*feature).*(c.hook))(text);
    EXPECT_EQ(text, c.expected);
}

// Margin shifts are divided by ten and written with three decimals: 15 becomes 1.500. The centre
// margin is doubled as well, so 25 becomes 2.5 and then 5.000. An unknown shift position still
// writes its call, with 0 for the edges, while NoShift writes nothing. In the staple cases A3
// counts as large and Letter as small: the staple is switched off for large portrait and small
// landscape sheets and kept for large landscape ones.
INSTANTIATE_TEST_SUITE_P(
    Features, FeatureTextTest,
    ::testing::Values(
        // Image shift.
        FeatureCase{"image shift portrait left in millimetres with three decimals", Make<CImageShift>(),
                    &CInvocation::OnEndSetup,
                    {{"MarginShiftPosition", "Portrait_Left"}, {"MarginShiftSide1", "15"}, {"MarginShiftSide2", "20"}},
                    Call("ImageShift", "setimageshift", "3 1.500 4 2.000")},
        FeatureCase{"image shift landscape bottom", Make<CImageShift>(), &CInvocation::OnEndSetup,
                    {{"MarginShiftPosition", "Landscape_Bottom"}, {"MarginShiftSide1", "5"}},
                    Call("ImageShift", "setimageshift", "2 0.500 1 0.000")},
        FeatureCase{"image shift unknown position has no edges", Make<CImageShift>(), &CInvocation::OnEndSetup,
                    {{"MarginShiftPosition", "Center"}, {"MarginShiftSide1", "10"}, {"MarginShiftSide2", "10"}},
                    Call("ImageShift", "setimageshift", "0 1.000 0 1.000")},
        FeatureCase{"image shift NoShift writes nothing", Make<CImageShift>(), &CInvocation::OnEndSetup,
                    {{"MarginShiftPosition", "NoShift"}, {"MarginShiftSide1", "15"}}, ""},
        FeatureCase{"image shift without a position writes nothing", Make<CImageShift>(), &CInvocation::OnEndSetup,
                    {{"MarginShiftSide1", "15"}}, ""},
        // Print position.
        FeatureCase{"print position shift up and down by its magnitude", Make<CSetImageShiftmmper10>(),
                    &CInvocation::OnBeginSheet,
                    {{"PrintPosition", "Adjust"}, {"UpDownShift", "-30"}, {"LeftRightShift", "0"}},
                    Frame("setimageshiftmmper10", "2 30 0 0",
                          "/Custom/ProcSet findresource/setimageshiftmmper10 2 copy known {\r\n" + kShiftDictionary +
                              "/Custom/ProcSet findresource/setimageshiftmmper10 get exec\r\n} if")},
        FeatureCase{"print position NotAdjust writes nothing", Make<CSetImageShiftmmper10>(), &CInvocation::OnBeginSheet,
                    {{"PrintPosition", "NotAdjust"}, {"UpDownShift", "-30"}}, ""},
        // Signature.
        FeatureCase{"centre margin width doubled in millimetres", Make<CSignatureImageShift>(),
                    &CInvocation::OnEndSetup, {{"CenterMargin", "On"}, {"CenterMarginWidth", "25"}},
                    Call("SignatureImageShift", "setsignatureimageshift", "5.000")},
        FeatureCase{"centre margin Off writes no signature shift", Make<CSignatureImageShift>(),
                    &CInvocation::OnEndSetup, {{"CenterMargin", "Off"}, {"CenterMarginWidth", "25"}}, ""},
        FeatureCase{"signature auto fit Auto keeps the primary matrix", Make<CSignatureAutoFit>(),
                    &CInvocation::OnEndSetup, {{"BookletLayout", "On"}, {"CenterMargin", "Auto"}},
                    Frame("SignatureAutoFit", "true",
                          "/Custom/ProcSet findresource/setsignatureautoscale 2 copy known\r\n{get true exch exec}"
                          "{pop pop} ifelse") +
                        "OEMPluginDict/PrimaryMatrix matrix currentmatrix put\r\n"},
        FeatureCase{"signature auto fit On", Make<CSignatureAutoFit>(), &CInvocation::OnEndSetup,
                    {{"CenterMargin", "On"}},
                    Frame("SignatureAutoFit", "false",
                          "/Custom/ProcSet findresource/setsignatureautoscale 2 copy known\r\n{get false exch exec}"
                          "{pop pop} ifelse")},
        FeatureCase{"signature auto fit with centre margin Off writes nothing", Make<CSignatureAutoFit>(),
                    &CInvocation::OnEndSetup, {{"BookletLayout", "On"}, {"CenterMargin", "Off"}}, ""},
        FeatureCase{"signature auto fit without a booklet writes nothing", Make<CSignatureAutoFit>(),
                    &CInvocation::OnEndSetup, {{"BookletLayout", "Off"}, {"CenterMargin", "Auto"}}, ""},
        // Colour.
        FeatureCase{"colour balance writes only the readable densities", Make<CColorBalance>(),
                    &CInvocation::OnBeginSetup, {{"AdjustColorBalance", "On"}, {"LowDensity_Black", "-2"}},
                    Call("ColorDensity", "setcolorbalance", "/Black/Low -2")},
        FeatureCase{"colour balance goes by colour then level", Make<CColorBalance>(), &CInvocation::OnBeginSetup,
                    {{"AdjustColorBalance", "On"}, {"LowDensity_Cyan", "1"}, {"HighDensity_Cyan", "2"},
                     {"MiddleDensity_Yellow", "3"}},
                    Call("ColorDensity", "setcolorbalance", "/Cyan/High 2") +
                        Call("ColorDensity", "setcolorbalance", "/Cyan/Low 1") +
                        Call("ColorDensity", "setcolorbalance", "/Yellow/Middle 3")},
        FeatureCase{"colour balance Off writes nothing", Make<CColorBalance>(), &CInvocation::OnBeginSetup,
                    {{"AdjustColorBalance", "Off"}, {"LowDensity_Black", "-2"}}, ""},
        FeatureCase{"toner density is written with the balance Off", Make<CColorBalance>(),
                    &CInvocation::OnBeginSetup, {{"AdjustColorBalance", "Off"}, {"TonerDensity", "70"}},
                    Call("TonerDensity", "settonerdensity", "70")},
        FeatureCase{"toner density goes before the balance", Make<CColorBalance>(), &CInvocation::OnBeginSetup,
                    {{"AdjustColorBalance", "On"}, {"TonerDensity", "30"}, {"LowDensity_Black", "-2"}},
                    Call("TonerDensity", "settonerdensity", "30") +
                        Call("ColorDensity", "setcolorbalance", "/Black/Low -2")},
        FeatureCase{"image adjustment of the whole page goes after the toner density", Make<CColorBalance>(),
                    &CInvocation::OnBeginSetup,
                    {{"TonerDensity", "30"}, {"ElementSettingsMode", "All"}, {"LightnessAll", "10"},
                     {"SaturationAll", "-100"}, {"LightnessImage", "5"}},
                    Call("TonerDensity", "settonerdensity", "30") +
                        Call("ImageAdjustment", "setimageadjustment", "/All 10 0 -100")},
        FeatureCase{"image adjustment by area writes each area that differs from the standard", Make<CColorBalance>(),
                    &CInvocation::OnBeginSetup,
                    {{"ElementSettingsMode", "Text"}, {"LightnessAll", "10"}, {"ContrastImage", "-5"},
                     {"SaturationGraph", "7"}, {"LightnessText", "0"}},
                    Call("ImageAdjustment", "setimageadjustment", "/Image 0 -5 0") +
                        Call("ImageAdjustment", "setimageadjustment", "/Graph 0 0 7")},
        FeatureCase{"image adjustment at the standard writes nothing", Make<CColorBalance>(),
                    &CInvocation::OnBeginSetup,
                    {{"ElementSettingsMode", "All"}, {"LightnessAll", "0"}, {"ContrastAll", "0"}}, ""},
        FeatureCase{"RGB image type sends its option's invocation", Make<CRGBImageType>(), &CInvocation::OnEndSetup,
                    {{"GraphicsMode", "General"}, {"RGBColorCorrection", "Vivid"}, {"KVRGBImageType", "Photo"}},
                    Invocation("KVRGBImageType", "Photo", "/Photo setimagetype"),
                    {{{"KVRGBImageType", "Photo", "*Invocation:"}, {"/Photo setimagetype"}}}},
        FeatureCase{"RGB image type outside the general graphics mode writes nothing", Make<CRGBImageType>(),
                    &CInvocation::OnEndSetup,
                    {{"GraphicsMode", "Raster"}, {"RGBColorCorrection", "Vivid"}, {"KVRGBImageType", "Photo"}}, "",
                    {{{"KVRGBImageType", "Photo", "*Invocation:"}, {"/Photo setimagetype"}}}},
        FeatureCase{"expert graphics send the image adjustment's invocation", Make<CExpertImageAdjustment>(),
                    &CInvocation::OnEndSetup, {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "CMSAdjustment"}},
                    Invocation("ImageAdjustmentMode", "CMSAdjustment", "<</KVImageAdjustment (CMS)>> setpagedevice"),
                    {{{"ImageAdjustmentMode", "CMSAdjustment", "*Invocation:"},
                      {"<</KVImageAdjustment (CMS)>> setpagedevice"}}}},
        FeatureCase{"image adjustment outside the expert graphics writes nothing", Make<CExpertImageAdjustment>(),
                    &CInvocation::OnEndSetup, {{"GraphicsMode", "Auto"}, {"ImageAdjustmentMode", "CMSAdjustment"}},
                    "",
                    {{{"ImageAdjustmentMode", "CMSAdjustment", "*Invocation:"},
                      {"<</KVImageAdjustment (CMS)>> setpagedevice"}}}},
        // Form overlay.
        FeatureCase{"form overlay names the form with the string's delimiters escaped", Make<CFormOverlay>(),
                    &CInvocation::OnEndSetup, {{"FormOverlay", "On"}, {"FormOverlayName", "Logo (a)\\b"}},
                    Frame("FormOverlay", "Logo \\(a\\)\\\\b",
                          "<</KVFormOverlay (Logo \\(a\\)\\\\b)>> setpagedevice")},
        FeatureCase{"form overlay without a form name writes nothing", Make<CFormOverlay>(), &CInvocation::OnEndSetup,
                    {{"FormOverlay", "On"}, {"FormOverlayName", ""}}, ""},
        FeatureCase{"form overlay Off writes nothing", Make<CFormOverlay>(), &CInvocation::OnEndSetup,
                    {{"FormOverlay", "Off"}, {"FormOverlayName", "Logo"}}, ""},
        FeatureCase{"form name with a line break writes nothing", Make<CFormOverlay>(), &CInvocation::OnEndSetup,
                    {{"FormOverlay", "On"}, {"FormOverlayName", "Logo\r\nshowpage"}}, ""},
        // Finishing.
        FeatureCase{"staple of a large portrait sheet is switched off", Make<CStapleForAFinisher>(),
                    &CInvocation::OnEndSetup,
                    {{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"}, {"PaperSize", "A3"},
                     {"%Orientation", "Portrait"}},
                    kStapleText, kStapleInvocation},
        FeatureCase{"staple of a small landscape sheet is switched off", Make<CStapleForAFinisher>(),
                    &CInvocation::OnEndSetup,
                    {{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"}, {"PaperSize", "Letter"},
                     {"%Orientation", "Landscape"}},
                    kStapleText, kStapleInvocation},
        FeatureCase{"staple of a large landscape sheet is kept", Make<CStapleForAFinisher>(),
                    &CInvocation::OnEndSetup,
                    {{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"}, {"PaperSize", "KV8-KAI"},
                     {"%Orientation", "Landscape"}},
                    "", kStapleInvocation},
        FeatureCase{"staple of another finisher is kept", Make<CStapleForAFinisher>(), &CInvocation::OnEndSetup,
                    {{"EnableMixSizePrint", "True"}, {"Finisher", "CFinisher"}, {"PaperSize", "A3"},
                     {"%Orientation", "Portrait"}},
                    "", kStapleInvocation},
        // Separators.
        FeatureCase{"separator pages list the readable page numbers", Make<CSeparatorLocations>(),
                    &CInvocation::OnEndSetup,
                    {{"KVIntSheet", "Tray1"}, {"SeparatorLocation01", "0"}, {"SeparatorLocation03", "5"},
                     {"SeparatorLocation07", "12"}},
                    Frame("IntSheet", "Tray1",
                          "1 dict dup/SeparatorPages[5 12]put\r\n/Custom/ProcSet findresource/setcoverseparator get "
                          "exec")},
        FeatureCase{"separator pages that are no decimal page numbers are left out", Make<CSeparatorLocations>(),
                    &CInvocation::OnEndSetup,
                    {{"KVIntSheet", "Tray1"}, {"SeparatorLocation02", "3]put erasepage["}, {"SeparatorLocation04", "-4"},
                     {"SeparatorLocation05", "00"}, {"SeparatorLocation06", ""}, {"SeparatorLocation20", "007"}},
                    Frame("IntSheet", "Tray1",
                          "1 dict dup/SeparatorPages[7]put\r\n/Custom/ProcSet findresource/setcoverseparator get "
                          "exec")},
        FeatureCase{"separator sheets None writes nothing", Make<CSeparatorLocations>(), &CInvocation::OnEndSetup,
                    {{"KVIntSheet", "None"}, {"SeparatorLocation03", "5"}}, ""},
        // Geometry.
        FeatureCase{"N-up frames are switched off when outlines are not asked for", Make<CDisableFrameNup>(),
                    &CInvocation::OnEndSetup, {{"%PagePerSheet", "4"}},
                    Frame("FrameNup", "False", "/framenup where {pop /framenup false store} if")},
        FeatureCase{"one page per sheet keeps the frames whatever the outlines", Make<CDisableFrameNup>(),
                    &CInvocation::OnEndSetup, {{"%PagePerSheet", "1"}, {"DrawOutlines", "Off"}}, ""},
        FeatureCase{"outlines On keep the N-up frames", Make<CDisableFrameNup>(), &CInvocation::OnEndSetup,
                    {{"%PagePerSheet", "2"}, {"DrawOutlines", "On"}}, ""},
        FeatureCase{"booklet outline sends the printer's invocation", Make<CDeviceBookletFrame>(),
                    &CInvocation::OnEndSetup,
                    {{"DrawOutlines", "On"}, {"BookletLayout", "On"}, {"MultipleUp", "None"}},
                    Invocation("KVSigDrawOutline", "True", "/KVSigDrawOutline true def"),
                    {{{"KVSigDrawOutline", "True", "*Invocation:"}, {"/KVSigDrawOutline true def"}}}},
        FeatureCase{"booklet outline without an invocation writes nothing", Make<CDeviceBookletFrame>(),
                    &CInvocation::OnEndSetup,
                    {{"DrawOutlines", "On"}, {"BookletLayout", "On"}, {"MultipleUp", "None"}}, ""},
        FeatureCase{"line correction keeps the original matrix", Make<CExcelRotate>(), &CInvocation::OnEndSetup,
                    {{"LineCorrection", "On"}},
                    "featurebegin {\r\n userdict /Pscript_WinNT_Incr known {\r\n  userdict /Pscript_WinNT_Incr get dup "
                    "/OrgMx known {\r\n   begin\r\n   /OrgMx matrix currentmatrix d\r\n   end\r\n  }{\r\n   pop\r\n  "
                    "}ifelse\r\n } if\r\n} featurecleanup\r\n"},
        FeatureCase{"paper orientation of a rotated two-up sheet", Make<CPaperOrientation>(),
                    &CInvocation::OnBeginSheet, {{"%PagePerSheet", "2"}},
                    Call("PaperOrientation", "setpaperorientation", "1"),
                    {}, [](InvocationPageContext& page) { page.rotatedNup = true; }},
        FeatureCase{"paper orientation of a four-up sheet follows the page", Make<CPaperOrientation>(),
                    &CInvocation::OnBeginSheet, {{"%PagePerSheet", "4"}},
                    Call("PaperOrientation", "setpaperorientation", "0"),
                    {}, [](InvocationPageContext& page) { page.rotatedNup = true; }},
        FeatureCase{"N-up rotation turns the sheet", Make<CNupRotation>(), &CInvocation::OnEndSheet,
                    {{"%OutputFormat", "Speed"}}, kNupTurn + "gsave mysetup concat colspRefresh\r\n",
                    {}, [](InvocationPageContext& page) { page.rotatedNup = true; }},
        FeatureCase{"N-up rotation for portability restores the page save", Make<CNupRotation>(),
                    &CInvocation::OnEndSheet, {{"%OutputFormat", "Portability"}},
                    "userdict pagesave restore\r\n" + kNupTurn +
                        "gsave userdict begin /pagesave save def end mysetup concat colspRefresh\r\n",
                    {}, [](InvocationPageContext& page) { page.rotatedNup = true; }},
        FeatureCase{"N-up rotation without a rotated sheet writes nothing", Make<CNupRotation>(),
                    &CInvocation::OnEndSheet, {{"%OutputFormat", "Speed"}}, ""},
        FeatureCase{"interposer writes nothing", Make<CInterposer>(), &CInvocation::OnEndSetup,
                    {{"LineCorrection", "On"}}, ""}),
    testsupport::CaseName());

// --- Vertical rotation.

struct OriginCase {
    const char* name;
    Options options;
    // Given apart from the Orientation option, because the feature reads the page's orientation
    // from its page context.
    bool landscape;
    // Dots per inch of the device. 0 stands for a page that brings no resolution, and MakeOrigin
    // then counts with 600.
    std::int16_t resolution;
    std::string expected;
};

class RotationOriginTest : public ::testing::TestWithParam<OriginCase> {};

// The origin is the size of the printable area, not the position of its corner. 4000 - 1000 = 3000
// micrometres at 600 dpi are 3000 * 600 / 25400 = 70.86614 pixels, and 8000 - 2000 = 6000 give
// 141.73228. Landscape swaps the two numbers, and mirroring changes neither.
TEST_P(RotationOriginTest, TurnsToTheFarCornerOfThePrintableAreaInDevicePixels)
{
    testsupport::PsSettingsModel settings;
    settings.options = GetParam().options;
    CVerticalRotation feature;
    // The list of names may be null here, since MakeOrigin defines no resource.
    feature.SetContext(&settings, nullptr);
    // 3 mm across and 6 mm down the portrait paper.
    feature.PageContext().imageableArea = RECTL{1000, 2000, 4000, 8000};
    feature.PageContext().landscape = GetParam().landscape;
    feature.PageContext().resolution = GetParam().resolution;
    EXPECT_EQ(feature.MakeOrigin(), GetParam().expected);
}

// The 300 dpi case gives half of each number at 600 dpi, and the case with resolution 0 has to
// match the 600 dpi text exactly.
INSTANTIATE_TEST_SUITE_P(
    Corners, RotationOriginTest,
    ::testing::Values(
        OriginCase{"portrait at 600 dpi", {{"Orientation", "Portrait"}}, false, 600, "70.86614 141.73228"},
        OriginCase{"landscape exchanges across and down", {{"Orientation", "Landscape"}}, true, 600,
                   "141.73228 70.86614"},
        OriginCase{"portrait at 300 dpi", {{"Orientation", "Portrait"}}, false, 300, "35.43307 70.86614"},
        OriginCase{"no resolution takes the core driver's 600 dpi", {}, false, 0, "70.86614 141.73228"},
        OriginCase{"mirrored keeps the far corner", {{"MirroringImage", "True"}, {"Orientation", "Portrait"}},
                   false, 600, "70.86614 141.73228"}),
    testsupport::CaseName());

struct PointsCase {
    const char* name;
    // Width of the printable area. It may be negative, and the sign is then written in front of
    // the whole number.
    LONG micrometres;
    std::string expected;
};

class RotationPointsTest : public ::testing::TestWithParam<PointsCase> {};

// The fraction is cut off and not rounded: 353 * 72 / 25400 is 1.000629..., written as 1.00062.
// Its digits have to be padded to five places, or 62 hundred-thousandths would come out as 1.62.
TEST_P(RotationPointsTest, WritesFiveDecimals)
{
    testsupport::PsSettingsModel settings;
    settings.options = {{"Orientation", "Reverse"}};
    CVerticalRotation feature;
    feature.SetContext(&settings, nullptr);
    // At 72 dpi a pixel is a point.
    feature.PageContext().resolution = 72;
    // Left and top are 0, so the right edge is the whole width. The height is 0 and adds the
    // constant second number.
    feature.PageContext().imageableArea = RECTL{0, 0, GetParam().micrometres, 0};
    EXPECT_EQ(feature.MakeOrigin(), GetParam().expected + " 0.00000");
}

// In the poster case 7,200,000 * 3,000,000 is 21,600,000,000,000, far beyond 32 bits, so the
// product has to be formed in 64 bits before it is divided by 25400.
INSTANTIATE_TEST_SUITE_P(Lengths, RotationPointsTest,
                         ::testing::Values(PointsCase{"just under twelve points", 4233, "11.99905"},
                                           PointsCase{"a quarter inch", 6350, "18.00000"},
                                           PointsCase{"fraction keeps its leading zeros", 353, "1.00062"},
                                           // 7,200,000 times a poster length leaves 32 bits.
                                           PointsCase{"a poster length", 3000000, "8503.93700"},
                                           PointsCase{"a negative margin", -6350, "-18.00000"}),
                         testsupport::CaseName());

TEST(VerticalRotationTest, RotatesOnlyPagesOfTheChosenOrientation)
{
    struct Case {
        const char* rotation;
        bool landscape;
        bool rotates;
    };
    // "All" rotates either orientation, "Portrait" and "Landscape" only pages that match, and
    // "Off" none. The Orientation option stays Portrait throughout, so the outcome follows the
    // page context and not that option.
    const Case cases[] = {{"All", false, true},        {"All", true, true},         {"Portrait", false, true},
                          {"Portrait", true, false},   {"Landscape", true, true},   {"Landscape", false, false},
                          {"Off", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rotation) + (c.landscape ? " landscape" : " portrait"));
        testsupport::PsSettingsModel settings;
        settings.options = {{"ImageRotation", c.rotation}, {"Orientation", "Portrait"}};
        std::vector<std::string> names;
        CVerticalRotation feature;
        feature.SetContext(&settings, &names);
        feature.PageContext().landscape = c.landscape;
        // A square area of 6350 micrometres, a quarter inch, at 72 dpi gives 18.00000 for both
        // numbers, so the expected text is the same for both orientations.
        feature.PageContext().imageableArea = RECTL{0, 0, 6350, 6350};
        feature.PageContext().resolution = 72;
        std::string text;
        feature.OnEndPageSetup(text);
        EXPECT_EQ(text, c.rotates ? "18.00000 18.00000 OEMPluginDict /VerticalRotation get exec\r\n" : "");
    }
}

// The pages call the procedure by name, so it has to be defined whenever any page might rotate.
// WriteProcSet therefore goes by the option alone, and no page orientation is set in this test.
TEST(VerticalRotationTest, DefinesItsProcedureOnlyWhenRotationIsOn)
{
    testsupport::PsSettingsModel settings;
    std::vector<std::string> names;
    CVerticalRotation feature;
    feature.SetContext(&settings, &names);

    std::string text;
    settings.options = {{"ImageRotation", "Off"}};
    // The same string goes to both calls. It has to be still empty after the first, so that the
    // second comparison sees the resource alone.
    feature.WriteProcSet(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(names.empty());

    settings.options = {{"ImageRotation", "Landscape"}};
    feature.WriteProcSet(text);
    EXPECT_EQ(text, "%%BeginResource: file OEMVerticalRotation 1.0 0\r\n"
                    "/VerticalRotation{translate 180 rotate}bind def\r\n%%EndResource\r\n");
    // The registered name is the one in the %%BeginResource line, version numbers included. With
    // the rotation off nothing was registered, so the list never names a resource that was not
    // written.
    EXPECT_EQ(names, std::vector<std::string>{"OEMVerticalRotation 1.0 0"});
}

// --- Frames and readers of the base.

TEST(InvocationTest, ReadersTellAnUnreadableSettingFromAnyOption)
{
    testsupport::PsSettingsModel settings;
    settings.options = {{"Duplex", "None"}, {"Copies", "7"}};
    CInvocation base;
    base.SetContext(&settings, nullptr);

    EXPECT_TRUE(base.IsOption("Duplex", "None"));
    EXPECT_FALSE(base.IsOption("Duplex", "none"));
    // Staple is not among the settings. An unreadable setting does not equal even the empty
    // string.
    EXPECT_FALSE(base.IsOption("Staple", ""));
    EXPECT_TRUE(base.IsOptionOtherThan("Duplex", "Long"));
    // This reader is not the opposite of IsOption: for an unreadable setting both answer false.
    // Code that needs to tell the cases apart has to ask IsOptionReadable.
    EXPECT_FALSE(base.IsOptionOtherThan("Staple", "Long"));
    EXPECT_FALSE(base.IsOptionReadable("Staple"));
    std::int32_t number = -1;
    EXPECT_TRUE(base.GetOptionInt("Copies", number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(base.GetOptionInt("Staple", number));
    // A failed read sets the number to 0, so the 7 read before it does not survive and a caller
    // cannot use a default stored in advance.
    EXPECT_EQ(number, 0);

    // Without SetContext there are no settings at all. The readers then treat every setting as
    // unreadable, and an invocation comes out as empty text.
    CInvocation unbound;
    EXPECT_FALSE(unbound.IsOptionReadable("Duplex"));
    EXPECT_EQ(unbound.MakeFeatureInvocation("Duplex", "None"), "");
}

TEST(InvocationTest, ResourceRegistersItsNameInOrder)
{
    std::vector<std::string> names;
    CInvocation base;
    // MakeProcSetResource reads no settings, so only the list of names is supplied.
    base.SetContext(nullptr, &names);
    EXPECT_EQ(base.MakeProcSetResource("First 1.0 0", "/a 1 def"),
              "%%BeginResource: file First 1.0 0\r\n/a 1 def\r\n%%EndResource\r\n");
    base.MakeProcSetResource("Second 1.0 0", "");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // An empty body registers its name like any other.
    EXPECT_EQ(names, (std::vector<std::string>{"First 1.0 0", "Second 1.0 0"}));
}

// --- Fit to page.

class FitToPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // BookletLayout is set to Off explicitly, so FitToNewPage alone decides whether the
        // feature is active.
        settings_.options = {{"FitToNewPage", "On"}, {"OutputPaperSize", "A4"}, {"BookletLayout", "Off"}};
        // A4 with 5 mm margins, micrometres.
        settings_.AddPaper("A4", 210000, 297000, 5000, 5000, 205000, 292000);
        // The feature holds pointers to settings_ and names_, so a test may change the settings
        // later and the next hook sees the change.
        feature_.SetContext(&settings_, &names_);
        // The job's page: Letter, 0.1 mm.
        feature_.PageContext().paperWidth = 2159;
        feature_.PageContext().paperLength = 2794;
    }
    // Starts from an empty string each time, so the result is the output of this one hook. The
    // feature itself is shared by all calls of a test and remembers what earlier hooks did.
    std::string Run(Hook hook)
    {
        std::string text;
        (feature_.*hook)(text);
        return text;
    }

    testsupport::PsSettingsModel settings_;
    std::vector<std::string> names_;
    CFitToPage feature_;
};

TEST_F(FitToPageTest, ActiveByFitToNewPageOrByABookletWithoutNup)
{
    struct Case {
        Options options;
        bool active;
    };
    // A booklet set to "On" decides by MultipleUp alone: "None" makes the feature active although
    // FitToNewPage is Off, and "2Up" makes it inactive although it is On. Any other booklet value,
    // such as "LeftBind", leaves the decision to FitToNewPage.
    const Case cases[] = {
        {{{"FitToNewPage", "On"}}, true},
        {{{"FitToNewPage", "Off"}}, false},
        {{{"BookletLayout", "On"}, {"MultipleUp", "None"}, {"FitToNewPage", "Off"}}, true},
        {{{"BookletLayout", "On"}, {"MultipleUp", "2Up"}, {"FitToNewPage", "On"}}, false},
        {{{"BookletLayout", "LeftBind"}, {"FitToNewPage", "On"}}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        // Replaces the whole map, so the settings made in SetUp do not leak into a case.
        settings_.options = c.options;
        EXPECT_EQ(feature_.IsActive(), c.active) << ::testing::PrintToString(c.options);
    }
}

TEST_F(FitToPageTest, SetupGivesThePagesAndTheOutputPaperInPoints)
{
    // The hooks run in the order of a job: the procedures are defined first, then set up once, and
    // then called for each page.
    EXPECT_EQ(Run(&CInvocation::WriteProcSet).rfind("%%BeginResource: file OEMFitToPage 2.2 0\r\n/FitToPageInit\r\n", 0),
              0u);
    EXPECT_EQ(names_, std::vector<std::string>{"OEMFitToPage 2.2 0"});
    // Letter 612 x 792 onto A4 595 x 842: MgLX = 297 - 5 mm, MgRX = 292 mm,
    // MgTY = 5 mm, MgBY = 210 - 205 mm.
    EXPECT_EQ(Run(&CInvocation::OnBeginSetup), "612 792 595 842 828 828 14 14 OEMPluginDict /FitToPageInit get exec\r\n");
    EXPECT_EQ(Run(&CInvocation::OnBeginPageSetup), "612 792 OEMPluginDict /FitToPageSet get exec\r\n");
    EXPECT_EQ(Run(&CInvocation::OnEndPageSetup), "OEMPluginDict /FitToPage get exec\r\n");
}

TEST_F(FitToPageTest, PagesGetNoCallsWhenTheSetupCallCouldNotBeWritten)
{
    // FitToPage would use the output paper FitToPageInit never stored.
    settings_.paperAttributes.erase({"A4", "ImageableArea"});
    // The page hooks have to follow this hook. They stay silent because the feature remembers that
    // no setup call was written, although FitToNewPage is still On.
    EXPECT_EQ(Run(&CInvocation::OnBeginSetup), "");
    EXPECT_EQ(Run(&CInvocation::OnBeginPageSetup), "");
    EXPECT_EQ(Run(&CInvocation::OnEndPageSetup), "");
}

TEST_F(FitToPageTest, AnAttributeOfAnotherTypeCountsAsMissing)
{
    // The value itself stays in place and only its type changes, so the type has to be checked
    // before the value is read as a paper size.
    settings_.paperAttributes[{"A4", "PaperDimension"}].type = kADT_RECT;
    EXPECT_EQ(Run(&CInvocation::OnBeginSetup), "");
}

TEST_F(FitToPageTest, InactiveWritesNothingAtAnyPoint)
{
    settings_.options["FitToNewPage"] = "Off";
    // The procedure definition is among these hooks, so an inactive feature adds neither text nor
    // a resource name to the job.
    for (Hook hook : {&CInvocation::WriteProcSet, &CInvocation::OnBeginSetup, &CInvocation::OnBeginPageSetup,
                      &CInvocation::OnEndPageSetup})
        EXPECT_EQ(Run(hook), "");
    EXPECT_TRUE(names_.empty());
}

TEST(InvocationPointsTest, LengthsInMicrometresBecomeWholePointsHalvesUp)
{
    // One point is 25400 / 72 = 352.8 micrometres. 1940 are 5.499 points and go down to 5, 2000
    // are 5.67 and go up to 6. The inch-based lengths come out exact: 215900 * 72 / 25400 is 612.
    const std::pair<std::int32_t, const char*> cases[] = {
        {215900, "612"}, {279400, "792"}, {297000, "842"}, {1940, "5"}, {2000, "6"}, {0, "0"}};
    for (const auto& [micrometres, points] : cases)
        EXPECT_EQ(CInvocation::MicrometresToPoints(micrometres), points) << micrometres;
}

// --- Watermark.

TEST(WaterMarkTest, WritesTheDeviceTextsOfItsThreePoints)
{
    // These three members are the ones that the injection text escape fills, so what arrives there
    // is what this feature writes into the job.
    COemPDEVPS device;
    device.endSetupText_ = "(setup) show\r\n";
    device.endPageSetupText_ = "(page) show\r\n";
    device.showPageText_ = "(footer) show\r\n";
    CWaterMark feature;
    std::string setup, page, show;
    // A page context without a device is allowed and gives no text.
    feature.OnEndSetup(setup);
    EXPECT_EQ(setup, "");
    feature.PageContext().device = &device;
    // The same string is used again. It was still empty, so it now holds the device's text once.
    feature.OnEndSetup(setup);
    // Each hook takes its own one of the three texts, and writes it unchanged and without a
    // feature frame around it.
    feature.OnEndPageSetup(page);
    feature.OnShowPage(show);
    EXPECT_EQ(setup, "(setup) show\r\n");
    EXPECT_EQ(page, "(page) show\r\n");
    EXPECT_EQ(show, "(footer) show\r\n");
}

}  // namespace
}  // namespace Kvpf
