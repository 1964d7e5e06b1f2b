// The custom paper form dialog through drvhost sheet, as a user meets it
// from the Paper Output tab's custom size button: a form saved in the local table is
// listed in the dialog, by drvhost forms and among the paper sizes, and OK
// selects it; a width above the length is swapped after message 87; full
// tables refuse or redirect a new form; names that would break the form's
// registry key are refused. The size boxes' arrows step the shown size by
// one digit within the printer's limits, and the stepped size is what OK
// and Save keep; a size left outside the range after a refused entry takes
// the nearer limit with message 86. Under PLW a replaced form narrower than
// its print margins is refused with message 51, and OK checks the poster
// against the new custom size. The preview takes the largest form's
// shape and draws the form's outline in proportion inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "geometry_listing.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/convert.h"
#include "win/registry.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

// The dialog opened from its button, sizes typed in millimetres.
constexpr const char* kOpenInMillimetres =
    "page Paper Output\nclick BTN_T003_CustomSize\nclick RB_D052_Millimeter\n";

class SheetCustomFormTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = io_ + "/form.dm"});
    }
    // The number the sheet's devmode holds for a feature.
    std::string Number(const std::string& feature)
    {
        const std::string out = Output({"options", kSamplePrinter, feature, "--devmode", io_ + "/form.dm"});
        const std::size_t at = out.find("(number): ");
        return at == std::string::npos ? out : out.substr(at + 10, out.find('\n', at) - at - 10);
    }
    // The printer speaks PLW; the user's settings exist first.
    void UsePlw()
    {
        ASSERT_EQ(Sheet("cancel\n").exitCode, 0);
        ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PLW"}).exitCode, 0);
    }
};

TEST_F(SheetCustomFormTest, ThePreviewDrawsTheFormsShapeFillingItsBox)
{
    // The dialog opens on an A4 form; the sample's largest form is 320 x
    // 1200 mm, whose shape the box does not take: an A4 sheet drawn in it
    // would be a small corner of a strip.
    const std::string pictures = io_ + "/pictures";
    const ProcessResult r = PicturedSheet(std::string(kOpenInMillimetres) + "list\ncancel\ncancel\n", pictures);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_THAT(r.out, HasSubstr("1522 Edit enabled \"210.0\" SPN_D052_CustomFormWidth"));
    ASSERT_THAT(r.out, HasSubstr("1523 Edit enabled \"297.0\" SPN_D052_CustomFormLength"));
    const std::optional<hosttest::Box> area = hosttest::DialogAreaOf(r.out, "Custom Paper Forms");
    const std::optional<hosttest::Box> preview = hosttest::GeometryOf(r.out, 2533);
    ASSERT_TRUE(area && preview) << r.out;
    // The box keeps the template's size (60 x 60 dialog units).
    EXPECT_GT(preview->w, 80) << preview->w << "x" << preview->h;
    EXPECT_GT(preview->h, 80) << preview->w << "x" << preview->h;
    // The sheet's black outline spans the box's height, less its margin
    // and shadow, and has the form's shape, centred across.
    hosttest::DialogPicture picture;
    ASSERT_TRUE(picture.Read(pictures + "/03-Custom_Paper_Forms.png", *area));
    int left = preview->w, top = preview->h, right = -1, bottom = -1;
    for (int row = 0; row < preview->h; ++row)
        for (int column = 0; column < preview->w; ++column)
            if (picture.At(preview->x + column, preview->y + row) == 0) {
                left = std::min(left, column);
                top = std::min(top, row);
                right = std::max(right, column);
                bottom = std::max(bottom, row);
            }
    ASSERT_GE(right, left) << "no outline drawn";
    const int height = bottom - top + 1, width = right - left + 1;
    EXPECT_GE(height, preview->h - 4);
    EXPECT_NEAR(width, height * 210 / 297, 1);
    EXPECT_NEAR(left, preview->w - 1 - right - 2, 2);
    // The sheet is white inside its outline.
    EXPECT_EQ(picture.At(preview->x + (left + right) / 2, preview->y + (top + bottom) / 2), 0xFFFFFFu);
}

TEST_F(SheetCustomFormTest, ASavedLocalFormIsListedOfferedAndSelected)
{
    Output({"setting", "measure", "0"});
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                  "click CHK_D052_ShareCustomForm\n"
                                  "type EDT_D052_CustomFormName Label\n"
                                  "type SPN_D052_CustomFormWidth 100\ntype SPN_D052_CustomFormLength 150\n"
                                  "click BTN_D052_SaveCustomForm\nlist\nok\npage Basic\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("    row #0 \"\" \"Label\" \"100 x 150 mm\" [selected]\n"));
    // Saved, the form is no new form any more and its size text shows.
    EXPECT_THAT(r.out, HasSubstr("  1527 Button enabled \"New Form\" CHK_D052_AddCustomForm\n"));
    EXPECT_THAT(r.out, HasSubstr("  2529 Static enabled \"Label (100 x 150 mm)\" TXT_D052_CustomFormSizeInfo\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Custom Paper Forms\" IDOK\n"));
    EXPECT_THAT(r.out, HasSubstr("  1021 ComboBox enabled \"Label (100 x 150 mm)\" CMB_T013_PaperSize\n"));

    EXPECT_THAT(Output({"forms", kSamplePrinter}), HasSubstr("Local forms (1):\n  KVL_1  \"Label\"  100 x 150 mm"));
    EXPECT_THAT(Output({"options", kSamplePrinter, "PaperSize"}), HasSubstr("    KVL_1 \"Label (100 x 150 mm)\"\n"));
}

// A devmode that names its paper by the name would get the printer's paper:
// no form, local or shared, takes a name the printer shows for a paper (a
// paper size's keyword or form, the name a list shows, a page size of the
// core only the booklet list offers) or that of a spooler form.
TEST_F(SheetCustomFormTest, AFormNamedAsAPaperOfThePrinterIsRefused)
{
    const struct {
        const char* name;
        bool shared;
    } cases[] = {{"Letter", false}, {"SRA3", false}, {"Legal (8.5 x 14 in)", true}, {"12x18", true}};
    for (const auto& c : cases) {
        const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                      (c.shared ? "" : "click CHK_D052_ShareCustomForm\n") +
                                      "type EDT_D052_CustomFormName " + c.name +
                                      "\ntype SPN_D052_CustomFormWidth 100\ntype SPN_D052_CustomFormLength 150\n"
                                      "answer ok\nclick BTN_D052_SaveCustomForm\ncancel\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr(std::string("message \"Custom Form\": The name \"") + c.name +
                                     "\" is already used by another form."));
        EXPECT_THAT(Output({"forms", kSamplePrinter}), HasSubstr("Common forms (0):\nLocal forms (0):"))
            << c.name << ": nothing saved";
    }
}

TEST_F(SheetCustomFormTest, AWidthAboveTheLengthIsRefusedAndSwapped)
{
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                  "type SPN_D052_CustomFormWidth 250\ntype SPN_D052_CustomFormLength 200\n"
                                  "answer ok\nclick BTN_D052_SaveCustomForm\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("message \"Custom Form\": The width is larger than the length."));
    EXPECT_THAT(r.out, HasSubstr("  1522 Edit enabled \"200.0\" SPN_D052_CustomFormWidth\n"));
    EXPECT_THAT(r.out, HasSubstr("  1523 Edit enabled \"250.0\" SPN_D052_CustomFormLength\n"));
    EXPECT_THAT(Output({"forms", kSamplePrinter}), HasSubstr("Common forms (0):\nLocal forms (0):")) << "nothing saved";
}

TEST_F(SheetCustomFormTest, FullTablesRefuseOrRedirectANewForm)
{
    // The sample keeps 2 local and 3 common forms.
    for (const char* name : {"L1", "L2"}) Output({"forms", kSamplePrinter, "add", name, "100", "150", "local"});
    // The box starts ticked while the common table has room. Local table
    // full, sharing off: ticking it again shows message 100 and the box
    // stays clear.
    ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                            "click CHK_D052_ShareCustomForm\nclick CHK_D052_AddCustomForm\nanswer ok\n"
                            "click CHK_D052_AddCustomForm\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("message \"Custom Forms\": No more than 2 custom forms can be saved."));
    EXPECT_THAT(r.out, HasSubstr("  1527 Button enabled \"New Form\" CHK_D052_AddCustomForm\n"));

    Output({"forms", kSamplePrinter, "delete", "L2"});
    for (const char* name : {"C1", "C2", "C3"}) Output({"forms", kSamplePrinter, "add", name, "100", "150", "common"});
    // Common table full, local room, sharing on: message 99 proposes the
    // local table.
    r = Sheet(std::string(kOpenInMillimetres) + "answer ok\nclick CHK_D052_AddCustomForm\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("message \"Shared Custom Forms\": Up to 3 custom forms can be shared"));
    EXPECT_THAT(r.out, HasSubstr("  1527 Button enabled,checked \"New Form\" CHK_D052_AddCustomForm\n"));
    EXPECT_THAT(r.out, HasSubstr("  1528 Button disabled \"Share with All Users\" CHK_D052_ShareCustomForm\n"));
}

TEST_F(SheetCustomFormTest, NamesThatBreakTheRulesAreRefusedWithMessage96)
{
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"a\\b", true}, {"in middle", false}};
    for (const auto& c : cases) {
        const ProcessResult r = Sheet(std::string(kOpenInMillimetres) + "type EDT_D052_CustomFormName " + c.typed +
                                      "\nanswer ok\ntype SPN_D052_CustomFormWidth 100\nlist\ncancel\ncancel\n");
        EXPECT_EQ(::testing::Value(r.out, HasSubstr("message \"Name Not Valid\": ")), c.refused)
            << c.typed << "\n" << r.out;
        const std::string shown = c.refused ? "New Form" : c.typed;
        EXPECT_THAT(r.out, HasSubstr("  1521 Edit enabled \"" + shown + "\" EDT_D052_CustomFormName\n"));
    }
}

// --- The size boxes

// An arrow click moves the shown size by one unit of its last digit, never
// past the printer's limits (width 98.1 to 319.9 mm, length 139.7 to
// 1199.7 mm), and OK with no form selected prints on the stepped size.
struct ArrowStepCase {
    const char* name;
    const char* unitButton;
    const char* box;
    const char* typedFirst;  // empty: the size the dialog opens with
    int steps;
    bool byKey;  // the up and down keys in the box instead of the arrows
    const char* shown;
    const char* pageFeature;
    const char* kept;  // tenths of a millimetre
};

const ArrowStepCase kArrowSteps[] = {
    {"MillimetresUp", "RB_D052_Millimeter", "SPN_D052_CustomFormWidth", "", 3, false, "210.3", "CustomPageWidth",
     "2103"},
    {"LengthDown", "RB_D052_Millimeter", "SPN_D052_CustomFormLength", "", -2, false, "296.8", "CustomPageLength",
     "2968"},
    {"InchesUp", "RB_D052_Inches", "SPN_D052_CustomFormWidth", "", 2, false, "8.29", "CustomPageWidth", "2106"},
    {"UpKeyInTheBox", "RB_D052_Millimeter", "SPN_D052_CustomFormWidth", "150.0", 2, true, "150.2", "CustomPageWidth",
     "1502"},
    {"StopsAtTheUpperLimit", "RB_D052_Millimeter", "SPN_D052_CustomFormLength", "1199.6", 5, false, "1199.7",
     "CustomPageLength", "11997"},
    {"StopsAtTheLowerLimit", "RB_D052_Millimeter", "SPN_D052_CustomFormWidth", "98.2", -4, false, "98.1",
     "CustomPageWidth", "981"},
};

class ArrowStepTest : public SheetCustomFormTest, public ::testing::WithParamInterface<ArrowStepCase> {};

TEST_P(ArrowStepTest, TheStepIsShownAndOkKeepsIt)
{
    const ArrowStepCase& c = GetParam();
    std::string script = std::string("page Paper Output\nclick BTN_T003_CustomSize\nclick ") + c.unitButton + "\n";
    if (*c.typedFirst != '\0') script += std::string("type ") + c.box + " " + c.typedFirst + "\n";
    if (c.byKey) {
        for (int i = 0; i < std::abs(c.steps); ++i) script += std::string("key ") + c.box + (c.steps > 0 ? " up\n" : " down\n");
    } else {
        script += std::string("spin ") + c.box + " " + std::to_string(c.steps) + "\n";
    }
    script += "list\nanswer ok\nclick 1\nok\n";
    const ProcessResult r = Sheet(script);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr(std::string(" Edit enabled \"") + c.shown + "\" " + c.box + "\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Custom Paper Forms\" IDOK\n"));
    EXPECT_EQ(Number(c.pageFeature), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ArrowStepTest, ::testing::ValuesIn(kArrowSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetCustomFormTest, AStepReachesTheFormSavedNext)
{
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                  "type EDT_D052_CustomFormName Step\ntype SPN_D052_CustomFormWidth 99.8\n"
                                  "spin SPN_D052_CustomFormWidth 2\nanswer ok\nclick BTN_D052_SaveCustomForm\n"
                                  "cancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(Output({"forms", kSamplePrinter}), HasSubstr("\"Step\"  100 x 297 mm"));
}

// A form saved for all users (the dialog's default) while the printer
// offers no common forms says where it went and how to have it offered;
// once the printer's properties show common forms, the form is a paper of
// the job, and `set` takes it.
TEST_F(SheetCustomFormTest, AFormSharedWithAllUsersSaysWhereItWentAndIsOfferedOnceCommonFormsShow)
{
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                  "type EDT_D052_CustomFormName Shared\nanswer ok\nclick BTN_D052_SaveCustomForm\n"
                                  "cancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("message \"Custom Forms\": The form \"Shared\" is saved for all users of this "
                                 "printer. Forms shared with all users are offered as paper sizes while Show Common "
                                 "Forms is On, on the Advanced Configuration tab of the printer's properties."));
    const std::string forms = Output({"forms", kSamplePrinter});
    const std::size_t at = forms.find("  \"Shared\"");
    ASSERT_NE(at, std::string::npos) << forms;
    const std::string key = forms.substr(forms.rfind("KVC_", at), forms.find(' ', forms.rfind("KVC_", at)) -
                                                                      forms.rfind("KVC_", at));
    EXPECT_EQ(Run({"set", kSamplePrinter, "PaperSize", key}).exitCode, 1) << "not offered yet";

    const ProcessResult shown = SamplePrinterHostTest::Sheet(
        "page Advanced Configuration\nitem Show Common Forms\nselect 12291 On\nok\n", {.kind = "device"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err << shown.out;
    const ProcessResult set = Run({"set", kSamplePrinter, "PaperSize", key});
    EXPECT_EQ(set.exitCode, 0) << set.err << set.out;
    EXPECT_THAT(set.out, HasSubstr("selected form \"Shared\" (Common)"));
}

// A stored form beyond the printer's limits (kept by another program, or
// before such forms were refused) shows its size; a refused entry left by
// the focus puts the nearer limit in its place after message 86, and the
// form replaced next takes that limit.
struct BeyondRangeCase {
    const char* name;
    const char* width;
    const char* length;
    const char* limit;
    const char* replaced;
};

const BeyondRangeCase kBeyondRange[] = {
    {"BelowTheLowerLimit", "50", "150", "98.1", "98.1 x 150 mm"},
    {"AboveTheUpperLimit", "400", "500", "319.9", "319.9 x 500 mm"},
};

class BeyondRangeTest : public SheetCustomFormTest, public ::testing::WithParamInterface<BeyondRangeCase> {};

TEST_P(BeyondRangeTest, ARefusedEntryTakesTheNearerLimitWithMessage86)
{
    const BeyondRangeCase& c = GetParam();
    // As the user's local forms are kept: one key a form, named by the form's
    // name in four hexadecimal digits a character, its sizes in micrometres.
    const std::u16string key = u"Software\\KVPF\\Sample C5500 PS\\CustomForms\\" + Kvpf::EscapeToHex4(u"Odd");
    HKEY form = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &form, nullptr),
              ERROR_SUCCESS);
    for (const auto& [value, millimetres] : {std::pair{u"FormWidth", c.width}, std::pair{u"FormLength", c.length}}) {
        const DWORD micrometres = static_cast<DWORD>(std::atoi(millimetres)) * 1000;
        EXPECT_EQ(RegSetValueExW(form, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&micrometres),
                                 sizeof micrometres),
                  ERROR_SUCCESS);
    }
    RegCloseKey(form);
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                  "select LST_D052_CustomFormListView #0\nlist\ntype SPN_D052_CustomFormWidth 9999\n"
                                  "answer ok\ntype EDT_D052_CustomFormName Odd\nlist\nanswer yes\n"
                                  "click BTN_D052_SaveCustomForm\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr(std::string(" Edit enabled \"") + c.width + ".0\" SPN_D052_CustomFormWidth\n"));
    const std::size_t message = r.out.find("message \"Value Out of Range\": ");
    ASSERT_NE(message, std::string::npos) << r.out;
    const std::string after = r.out.substr(message);
    EXPECT_THAT(after.substr(0, after.find(" -> ")), HasSubstr(std::string("9999: ") + c.limit)) << r.out;
    EXPECT_THAT(after, HasSubstr(std::string(" Edit enabled \"") + c.limit + "\" SPN_D052_CustomFormWidth\n")) << r.out;
    EXPECT_THAT(Output({"forms", kSamplePrinter}), HasSubstr(std::string("KVL_1  \"Odd\"  ") + c.replaced));
}

INSTANTIATE_TEST_SUITE_P(Boxes, BeyondRangeTest, ::testing::ValuesIn(kBeyondRange),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Under PLW

TEST_F(SheetCustomFormTest, AFormNarrowerThanItsPrintMarginsIsNotReplaced)
{
    UsePlw();
    Output({"forms", kSamplePrinter, "add", "L1", "100", "150", "local"});
    // The general margins (the other-size entry) of 60 and 45 mm leave
    // nothing of a 100 mm wide form.
    const ProcessResult r = Sheet(
        "page Advanced\npush Print Margins\nclick CHK_D071_SpecifyMargins\nclick RB_D071_Millimeter\n"
        "select LST_D071_MarginsEntryList #6\ntype SPN_D071_MarginsEntry_Left 60\n"
        "type SPN_D071_MarginsEntry_Right 45\nclick 1\n" +
        std::string(kOpenInMillimetres) +
        "select LST_D052_CustomFormListView #0\ntype SPN_D052_CustomFormLength 160\nanswer yes\nanswer ok\n"
        "click BTN_D052_SaveCustomForm\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("message \"Custom Form Margins\": The margins are larger than the custom form."));
    EXPECT_THAT(Output({"forms", kSamplePrinter}), HasSubstr("KVL_1  \"L1\"  100 x 150 mm")) << "the form stays";
}

// OK on a custom size checks the poster printed on A4 sheets at 200 %.
struct PosterCase {
    const char* name;
    const char* width;
    const char* length;
    const char* message;  // empty: none
};

const PosterCase kPosterCases[] = {
    {"TooLarge", "300", "400",
     "message \"Poster Too Large\": With Paper Size set to Custom Size the zoomed page is larger than the poster "
     "sheets of these settings:\nOutput Paper Size: A4 (210 x 297 mm)\n"},
    {"Fits", "200", "280", ""},
};

class PosterOnOkTest : public SheetCustomFormTest, public ::testing::WithParamInterface<PosterCase> {};

TEST_P(PosterOnOkTest, OkChecksThePosterOnTheNewSize)
{
    const PosterCase& c = GetParam();
    UsePlw();
    for (const auto& [feature, option] : std::initializer_list<std::pair<const char*, const char*>>{
             {"PaperSize", "A4"}, {"OutputPaperSize", "A4"}, {"PageLayout", "Poster"}, {"PosterMode", "2x2"},
             {"ApplicationZoom", "On"}, {"SpecifyZoomValue", "200"}})
        ASSERT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", io_ + "/form.dm"}).exitCode, 0) << feature;
    const bool told = *c.message != '\0';
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) + "type SPN_D052_CustomFormWidth " + c.width +
                                  "\ntype SPN_D052_CustomFormLength " + c.length + "\nanswer ok\n" +
                                  (told ? "answer ok\n" : "") + "click 1\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(::testing::Value(r.out, HasSubstr("message \"Poster")), told) << r.out;
    if (told) EXPECT_THAT(r.out, HasSubstr(c.message));
    EXPECT_THAT(r.out, HasSubstr("closed \"Custom Paper Forms\" IDOK\n"));
    EXPECT_EQ(Number("CustomPageWidth"), std::string(c.width) + "0");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PosterOnOkTest, ::testing::ValuesIn(kPosterCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// One limit, one number: the custom size dialog of the paper list and the
// custom paper form dialog show the printer's custom size limits (width 278
// to 907 points, length 396 to 3401 points) alike in each unit, inside the
// printer's range (the least rounded up, the greatest down) and under one
// unit name.
TEST_F(SheetCustomFormTest, BothCustomSizeDialogsShowTheSameLimitsInsideThePrintersRange)
{
    const struct {
        const char* unit;  // the radio buttons' word
        const char* width;
        const char* length;
        const char* range;
    } cases[] = {
        {"Millimeter", "Custom &Width (98.1 to 319.9 mm)", "Custom &Length (139.7 to 1199.7 mm)",
         "Width 98.1 to 319.9 mm, length 139.7 to 1199.7 mm"},
        {"Inches", "Custom &Width (3.87 to 12.59 inch)", "Custom &Length (5.50 to 47.23 inch)",
         "Width 3.87 to 12.59 inch, length 5.50 to 47.23 inch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string unit = c.unit;
        const ProcessResult r = Sheet("select CMB_T013_PaperSize Custom Size\nclick RB_D021_" + unit +
                                      "\nlist\ncancel\npage Paper Output\nclick BTN_T003_CustomSize\nclick RB_D052_" +
                                      unit + "\nlist\ncancel\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::size_t forms = r.out.find("dialog \"Custom Paper Forms\"");
        ASSERT_NE(forms, std::string::npos) << r.out;
        const std::string size = r.out.substr(0, forms);
        EXPECT_THAT(size, HasSubstr(std::string(" Static enabled \"") + c.width + "\"\n"));
        EXPECT_THAT(size, HasSubstr(std::string(" Static enabled \"") + c.length + "\"\n"));
        EXPECT_THAT(r.out.substr(forms), HasSubstr(std::string(" Static enabled \"") + c.range +
                                                    "\" TXT_D052_CustomFormInfo\n"));
    }
}
