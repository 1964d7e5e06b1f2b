// The paper-size family over the sample printer: the option list made of
// the core's sizes, the custom forms and the custom size; selections that
// write the public devmode's paper fields; the custom size handed to the
// PostScript core; sizes read from the description under Unidrv; the
// derived output, margins-entry and preview paper sizes.
#include "featurepaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "featurepaperderived.h"
#include "machine/machine.h"
#include "routines/queryroutines.h"
#include "sample_printer_fixture.h"
#include "support/convert.h"
#include "support/oshelpers.h"

namespace Kvpf {
namespace {

using papertest::SamplePrinterTest;

// The order counts, because the tests compare whole lists. SRA3 is not among them: it shows up
// once the spooler has a form for it.
const std::vector<std::string> kFixedSizes = {"A3",        "A4",       "A5",  "B4",         "B5",    "Letter",
                                              "Legal",     "Tabloid",  "Statement", "Executive", "Postcard",
                                              "Env10",     "EnvMonarch", "EnvDL", "EnvC5"};

class PaperSizeTest : public SamplePrinterTest {
protected:
    // Reloads the forms first, so that a form added since the last read is found. The kind
    // separates common from local forms, and an unknown name gives a placeholder instead of a
    // keyword.
    std::string KeywordOf(const std::u16string& name, std::int32_t kind)
    {
        FormRecord record;
        CForm* forms = CForm::GetInstance(&Manager());
        forms->ReloadForms();
        return forms->FindFormByName(name, kind, record) ? record.keyword : "<none>";
    }
    HRESULT Select(const char* option)
    {
        DWORD status = 0;
        return Manager().SetOption("PaperSize", option, &status);
    }
    // Takes the first list by value, so calls can be nested and kFixedSizes itself stays
    // unchanged.
    std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(PaperSizeTest, OptionsListFixedSizesFormsInRangeAndTheCustomSize)
{
    ASSERT_TRUE(AddSpoolerForm(u"Card", 120000, 180000));
    // The core's custom widths end at 907 points, 319.9 mm in whole tenths.
    // (The sample keeps two local forms.)
    AddRegistryForm(u"Widest", 319900, 300000);
    // One millimetre wider than the form before it: 320.9 mm exceeds 907 points (907 * 25.4 / 72 =
    // 319.97 mm), so this form must be missing from the lists below.
    AddRegistryForm(u"Too wide", 320900, 300000);
    Start();
    const std::string card = KeywordOf(u"Card", kFormCommon);
    std::vector<std::string> local;
    for (const FormRecord& r : [&] {
             std::vector<FormRecord> records;
             CForm::GetInstance(&Manager())->GetForms(records, kFormsLocal, false);
             return records;
         }())
        if (r.formName != u"Too wide") local.push_back(r.keyword);
    ASSERT_EQ(local.size(), 1u);

    struct Case {
        const char* displayUserSize;
        DWORD flags;
        std::vector<std::string> expected;
    };
    // Flags 0 follows the printer's display setting: with Off the common form Card is left out
    // while the local one stays. Other flags ask by kind, and the kinds come in a fixed order:
    // fixed sizes, common forms, local forms, the custom size.
    const Case cases[] = {
        {"Off", 0, Joined(Joined(kFixedSizes, local), {"SpecifySize"})},
        {"On", 0x0F, Joined(Joined(Joined(kFixedSizes, {card}), local), {"SpecifySize"})},
        {"On", kPaperCommonForms | kPaperLocalForms, Joined({card}, local)},
        {"On", kPaperSpecifySize, {"SpecifySize"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Manager().SetOptionA("pfsst_DisplayUserSize", c.displayUserSize), S_OK);
        EXPECT_EQ(Options("PaperSize", c.flags), c.expected) << c.displayUserSize << " flags " << c.flags;
    }
    // The sample emulates a devmode, so the spooler's other forms in range
    // follow, unless a fixed size already stands for them.
    ASSERT_TRUE(Manager().IsDevmodeEmulationEnabled());
    const std::vector<std::string> others = Options("PaperSize", kPaperOtherForms);
    EXPECT_NE(std::find(others.begin(), others.end(), "KVC_2"), others.end()) << "Letter Small, built in";
    EXPECT_EQ(std::find(others.begin(), others.end(), "KVC_9"), others.end()) << "A4 is the fixed size A4";
    // Card is a spooler form in range too, but it counts as a common form, so the other forms
    // leave it out.
    EXPECT_EQ(std::find(others.begin(), others.end(), card), others.end());
}

TEST_F(PaperSizeTest, HiddenOversizedPapersFollowTheMacroAndTheHideMacroCanBeSkipped)
{
    ASSERT_TRUE(AddSpoolerForm(u"SRA3", 320000, 450000, FORM_PRINTER));
    Start();
    std::vector<std::string> all = Options("PaperSize", kPaperFixed);
    EXPECT_NE(std::find(all.begin(), all.end(), "SRA3"), all.end()) << "a core size with a spooler form is offered";
    // The spooler form stays in place; the setting alone takes SRA3 out of the list.
    ASSERT_EQ(Manager().SetOptionA("DisplayOversizedPaper", "Off"), S_OK);
    std::vector<std::string> shown = Options("PaperSize", kPaperFixed);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "SRA3"), shown.end());
}

// The paper in force stays in the list a person is offered (flags 0) in its
// kind's place while the printer shows no paper of its kind, and only while
// it is in force; a list asked for by kinds leaves it out as before.
TEST_F(PaperSizeTest, ThePaperInForceIsOfferedWhereItsKindIsNotShown)
{
    ASSERT_TRUE(AddSpoolerForm(u"Card", 120000, 180000));
    ASSERT_TRUE(AddSpoolerForm(u"SRA3", 320000, 450000, FORM_PRINTER));
    Start();
    const std::string card = KeywordOf(u"Card", kFormCommon);
    std::vector<std::string> fixedWithSra3 = kFixedSizes;
    // SRA3 has its own place among the fixed sizes, just before Postcard, and is not appended at
    // their end.
    fixedWithSra3.insert(std::find(fixedWithSra3.begin(), fixedWithSra3.end(), "Postcard"), "SRA3");
    struct Case {
        std::string paper;
        const char* setting;  // the printer's setting that shows the paper's kind: "On", or hides it: "Off"
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {card, "pfsst_DisplayUserSize", Joined(Joined(kFixedSizes, {card}), {"SpecifySize"})},
        {"SRA3", "DisplayOversizedPaper", Joined(fixedWithSra3, {"SpecifySize"})},
    };
    for (const Case& c : cases) {
        // Both settings are on for the selection, which also undoes the Off values of the previous
        // case, and both are off after it. So what keeps the paper in the list is that it is in
        // force, and the other case's paper must be absent.
        ASSERT_EQ(Manager().SetOptionA("pfsst_DisplayUserSize", "On"), S_OK);
        ASSERT_EQ(Manager().SetOptionA("DisplayOversizedPaper", "On"), S_OK);
        ASSERT_EQ(Select(c.paper.c_str()), S_OK) << c.paper;
        ASSERT_EQ(Manager().SetOptionA("pfsst_DisplayUserSize", "Off"), S_OK);
        ASSERT_EQ(Manager().SetOptionA("DisplayOversizedPaper", "Off"), S_OK);
        EXPECT_EQ(Current("PaperSize"), c.paper);
        EXPECT_EQ(Options("PaperSize", 0), c.offered) << c.paper << " in force";
        // Asks by kinds, so being in force gives no exemption from the Off settings.
        const std::vector<std::string> byKinds = Options("PaperSize", 0x1F);
        EXPECT_EQ(std::find(byKinds.begin(), byKinds.end(), c.paper), byKinds.end()) << c.paper << " by kinds";
        ASSERT_EQ(Select("A4"), S_OK);
        const std::vector<std::string> after = Options("PaperSize", 0);
        EXPECT_EQ(std::find(after.begin(), after.end(), c.paper), after.end()) << c.paper << " no longer in force";
    }
}

TEST_F(PaperSizeTest, SelectingALocalFormWritesAUserSizeAndReadsBackByItsName)
{
    AddRegistryForm(u"Photo", 100000, 150000);
    AddRegistryForm(u"Photo twin", 100000, 150000);
    Start();
    const std::string photo = KeywordOf(u"Photo", kFormLocal);
    const std::string twin = KeywordOf(u"Photo twin", kFormLocal);
    // Set beforehand so that the check below can see the selection clear it.
    Devmode()->dmFields |= DM_FORMNAME;

    // Both forms write 1000 by 1500 tenths of a millimetre (100000 micrometres is 1000), so a
    // lookup by size alone would give the same keyword in both passes and fail one of them.
    for (const std::string& keyword : {twin, photo}) {
        ASSERT_EQ(Select(keyword.c_str()), S_OK) << keyword;
        // 256 is DMPAPER_USER, the number for a size given by the width and length fields.
        EXPECT_EQ(Devmode()->dmPaperSize, 256);
        EXPECT_EQ(Devmode()->dmPaperWidth, 1000);
        EXPECT_EQ(Devmode()->dmPaperLength, 1500);
        EXPECT_EQ(Devmode()->dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH),
                  DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
        EXPECT_EQ(Devmode()->dmFields & DM_FORMNAME, 0u);
        EXPECT_EQ(Current("SelectedFormType"), "Local");
        EXPECT_EQ(Current("PaperSize"), keyword) << "two forms of one size are told apart by the recorded name";
    }
    EXPECT_EQ(Current("SelectedFormName"), "Photo");
}

// Read as the settings commands and the job read a devmode, a size of the
// user's own that is a local form's is that form, as the sheet reads it,
// unless the custom size was chosen at that size.
TEST_F(PaperSizeTest, AUserSizeOfALocalFormsSizeIsThatFormUnlessTheCustomSizeWasChosen)
{
    AddRegistryForm(u"Photo", 100000, 150000);
    Start();
    const std::string photo = KeywordOf(u"Photo", kFormLocal);
    Manager().LoadSettings(Printer(), kInvokedPrinterProperties, false, false);
    struct Case {
        const char* kind;  // "SelectedFormType" as the devmode's block holds it
        short width;       // the devmode's user size, tenths of a millimetre
        bool photo;        // the paper is the local form (else the core's)
    };
    // Photo measures 100.0 by 150.0 mm. The second case has that size too, but the recorded kind
    // Custom keeps it from being read as the form; the third is a tenth of a millimetre wider, and
    // that is enough to miss the form.
    const Case cases[] = {{"Fixed", 1000, true}, {"Custom", 1000, false}, {"Fixed", 1001, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(Manager().SetOptionA("SelectedFormType", c.kind), S_OK);
        // Written into the public fields directly, not through SetOption, so the kind stored just
        // before stays as it was set.
        Devmode()->dmPaperSize = DMPAPER_USER;
        Devmode()->dmPaperWidth = c.width;
        Devmode()->dmPaperLength = 1500;
        Devmode()->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        EXPECT_EQ(Current("PaperSize") == photo, c.photo) << c.kind << " " << c.width;
    }
}

TEST_F(PaperSizeTest, SelectingACommonFormWritesItsPositionAndClearsTheSizeFields)
{
    // With two built-in forms Card becomes the spooler's third, which is why its keyword is KVC_3
    // and dmPaperSize becomes 3.
    ASSERT_TRUE(machine::SetSetting("builtin_forms", "2"));
    ASSERT_TRUE(AddSpoolerForm(u"Card", 120000, 180000));
    Start();
    ASSERT_EQ(Manager().SetOptionA("pfsst_DisplayUserSize", "On"), S_OK);
    // Sets the three bits first so that their clearing can be observed; a width or length left
    // valid would compete with the form number in dmPaperSize.
    Devmode()->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
    ASSERT_EQ(Select("KVC_3"), S_OK);
    EXPECT_EQ(Devmode()->dmPaperSize, 3);
    EXPECT_EQ(Devmode()->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME), 0u);
    EXPECT_EQ(Current("SelectedFormName"), "Card");
    EXPECT_EQ(Current("SelectedFormType"), "Common");
    EXPECT_EQ(Select("KVC_99"), E_FAIL) << "no such entry";
}

TEST_F(PaperSizeTest, PostScriptCustomSizeGoesToTheCoreInPoints)
{
    Start();
    // The custom size is entered in tenths of a millimetre and reaches the core in whole points:
    // 1000 is 100 mm or 283.46 points, so 283, and 1480 is 148 mm or 419.53 points, so 420.
    ASSERT_EQ(Manager().SetOptionInt("CustomPageWidth", 1000), S_OK);
    ASSERT_EQ(Manager().SetOptionInt("CustomPageLength", 1480), S_OK);
    // Forgets the calls made by the set-up and the two settings, so the one found below comes from
    // Select.
    machine::ClearCoreCalls(ps_.get());
    ASSERT_EQ(Select("SpecifySize"), S_OK);
    const std::vector<std::string> calls = machine::CoreCalls(ps_.get());
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "SetOptions PageSize=CustomPageSize %CustomPageSize=283 420 0 0 ShortEdge"),
              calls.end());
    EXPECT_EQ(Current("SelectedFormType"), "Custom");
}

TEST_F(PaperSizeTest, PostScriptSizesAndAreasComeFromTheCore)
{
    Start();
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    ASSERT_EQ(Manager().GetOptionAttribute("PaperSize", "A4", "PaperDimension", &type, &data, &size), S_OK);
    std::int32_t dimension[2] = {};
    // Copied out because the attribute arrives as raw bytes and the next call sets data again.
    std::memcpy(dimension, data, 8);
    EXPECT_EQ(type, static_cast<DWORD>(kADT_SIZE));
    // The tolerance of 10 micrometres is narrower than rounding to whole points would allow: 595
    // points would give 209903, so the size must keep its fraction of a point.
    EXPECT_NEAR(dimension[0], 210000, 10);
    EXPECT_NEAR(dimension[1], 297000, 10);
    ASSERT_EQ(Manager().GetOptionAttribute("PaperSize", "A4", "FormID", &type, &data, &size), S_OK);
    EXPECT_EQ(*reinterpret_cast<const std::int32_t*>(data), 9) << "A4 is the spooler's ninth form";
    ASSERT_EQ(Manager().GetOptionAttribute("PaperSize", "A4", "ImageableArea", &type, &data, &size), S_OK);
    std::int32_t area[4] = {};
    std::memcpy(area, data, 16);
    EXPECT_NEAR(area[0], 4233, 2) << "12 points";
    EXPECT_GT(area[1], area[3]) << "the top is counted up from the lower edge";
}

TEST_F(PaperSizeTest, UnidrvSizesComeFromTheDescriptionInMasterUnits)
{
    Start(true);
    // The cast also checks the class: it gives null unless the paper feature is the Unidrv
    // variant.
    auto* paper = dynamic_cast<CFeature_PaperSize_Uni*>(Manager().FindFeature("PaperSize"));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->GetMasterUnits(), 1200u) << "the sample names no master units";
    struct Case {
        const char* option;
        std::int32_t width, length;
    };
    // At 1200 units to the inch, Letter's width of 215900 micrometres is 8.5 inches or 10200
    // units, and Statement's 139700 is 5.5 inches or 6600 units.
    const Case cases[] = {{"Letter", 215900, 279400}, {"Statement", 139700, 215900}};
    for (const Case& c : cases) {
        std::int32_t width = 0, length = 0;
        ASSERT_EQ(paper->GetPaperDimensionOfOption(c.option, width, length), S_OK) << c.option;
        EXPECT_EQ(width, c.width) << c.option;
        EXPECT_EQ(length, c.length) << c.option;
    }
    std::int32_t width = 0, length = 0;
    // The custom size has no fixed dimension to look up, so the call fails instead of succeeding
    // with zeros.
    EXPECT_EQ(paper->GetPaperDimensionOfOption("SpecifySize", width, length), E_FAIL);
}

TEST(PaperUnitsTest, PointsAndNumberPairs)
{
    struct Case {
        std::int32_t micrometres;
        std::int32_t points;
    };
    // Values go to the nearest point, 419.53 up to 420 and 595.28 down to 595, and a negative
    // value mirrors the positive one. The 1000 is units per millimetre, which makes the input
    // micrometres.
    const Case toPoints[] = {{100000, 283}, {148000, 420}, {210000, 595}, {297000, 842}, {-210000, -595}, {0, 0}};
    for (const Case& c : toPoints) EXPECT_EQ(CFeature_PaperSize::ToPoints(c.micrometres, 1000, true), c.points);
    EXPECT_EQ(CFeature_PaperSize::ToPoints(100000, 1000, false), 283);
    EXPECT_EQ(CFeature_PaperSize::FromPoints(72, 1000, true), 25400);
    EXPECT_EQ(CFeature_PaperSize::FromPoints(-72, 1000, true), -25400);

    struct Pair {
        const char* text;
        std::int32_t x, y;
    };
    const Pair pairs[] = {{"PAIR(10200, 13200)", 10200, 13200}, {"(5100,6600)", 5100, 6600}, {"none", 0, 0},
                          {"PAIR(7", 0, 0}};
    for (const Pair& p : pairs) {
        // Starting at -1 shows that unreadable text really writes zeros. "PAIR(7" holds one number
        // and still gives 0 and 0, not a half-read pair.
        std::int32_t x = -1, y = -1;
        ParseNumberPair(p.text, x, y);
        EXPECT_EQ(x, p.x) << p.text;
        EXPECT_EQ(y, p.y) << p.text;
    }
}

TEST_F(PaperSizeTest, DevmodePaperNumbersMapBothWaysOverTheOptionLists)
{
    ASSERT_TRUE(AddSpoolerForm(u"Card", 120000, 180000));
    AddRegistryForm(u"Photo", 100000, 150000);
    Start();
    ASSERT_EQ(Manager().SetOptionA("pfsst_DisplayUserSize", "On"), S_OK);
    const std::string card = KeywordOf(u"Card", kFormCommon);
    struct Case {
        std::string option;
        std::string number;
    };
    // Fixed sizes use their devmode number, while forms get numbers from separate ranges: KVL_1
    // has 10000 in the local range and Card 20000 in the common one.
    const Case cases[] = {{"A4", "9"}, {"Letter", "1"}, {"SpecifySize", "256"}, {"KVL_1", "10000"}, {card, "20000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(MapPaperSizeToDevmode(Manager(), c.option), c.number) << c.option;
        // 256 stands for a user size in general, a local form's included, so it does not identify
        // one option and is checked one way.
        if (c.number != "256") {
            EXPECT_EQ(MapDevmodeToPaperSize(Manager(), c.number), c.option) << c.number;
        }
    }
}

// --- The derived paper sizes.

TEST_F(PaperSizeTest, OutputPaperSizeFallsBackWhenItsFormIsReplacedAtTheSamePosition)
{
    ASSERT_TRUE(machine::SetSetting("builtin_forms", "2"));
    ASSERT_TRUE(AddSpoolerForm(u"Card", 120000, 180000));
    Start();
    // KVC_3 names a position, here Card's after the two built-in forms. Selecting it also records
    // a nonzero SelectedOutputFormCRC, which ties the choice to the form itself and not just to
    // its place.
    ASSERT_EQ(Manager().SetOptionA("OutputPaperSize", "KVC_3"), S_OK);
    EXPECT_EQ(Current("OutputPaperSize"), "KVC_3");
    std::int32_t crc = 0;
    ASSERT_EQ(Manager().GetOptionInt("SelectedOutputFormCRC", crc), S_OK);
    EXPECT_NE(crc, 0);

    // A writable copy, because DeleteFormW takes a non-const string.
    std::u16string card = u"Card";
    ASSERT_TRUE(DeleteFormW(Printer(), card.data()));
    // Label has Card's size and takes its third place, so neither the keyword nor the dimensions
    // reveal the change; the form's name does.
    ASSERT_TRUE(AddSpoolerForm(u"Label", 120000, 180000));
    CForm::GetInstance(&Manager())->ReloadForms();
    Options("OutputPaperSize", 0);  // as a page showing the list does
    EXPECT_EQ(Current("OutputPaperSize"), "SameAsPaperSize") << "KVC_3 now names another form";
}

TEST_F(PaperSizeTest, MarginsEntryStoresDdmNumbersAndFormCodes)
{
    ASSERT_TRUE(AddSpoolerForm(u"Card", 120000, 180000));
    Start();
    ASSERT_EQ(Manager().SetOptionA("pfsst_DisplayUserSize", "On"), S_OK);
    const std::string card = KeywordOf(u"Card", kFormCommon);
    auto* entry = dynamic_cast<CFeature_MarginsPaperSize*>(Manager().FindFeature("MarginsEntry2_PaperSize"));
    ASSERT_NE(entry, nullptr);

    EXPECT_EQ(Current("MarginsEntry2_PaperSize"), "NotDefined");
    ASSERT_EQ(Manager().SetOptionA("MarginsEntry2_PaperSize", "A4"), S_OK);
    // A fixed size is stored as its devmode paper number, 9 for A4. A form is stored as a computed
    // code no lower than kFirstFormCode, and reading maps that code back to the keyword.
    EXPECT_EQ(entry->ToStoredValue("A4"), "9");
    EXPECT_EQ(Current("MarginsEntry2_PaperSize"), "A4");

    ASSERT_EQ(Manager().SetOptionA("MarginsEntry2_PaperSize", card), S_OK);
    const std::uint32_t code = entry->ComputeFormCode(card.c_str());
    EXPECT_GE(code, kFirstFormCode);
    EXPECT_EQ(entry->ToStoredValue(card.c_str()), std::to_string(code));
    EXPECT_EQ(Current("MarginsEntry2_PaperSize"), card);

    std::vector<std::string> options = Options("MarginsEntry2_PaperSize", 0);
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.front(), "NotDefined");
    EXPECT_NE(std::find(options.begin(), options.end(), card), options.end());
}

TEST_F(PaperSizeTest, PreviewPaperListHasNeitherTheCustomSizeNorLongPapers)
{
    ASSERT_TRUE(AddSpoolerForm(u"SRA3", 320000, 450000, FORM_PRINTER));
    Start();
    // SRA3 has a spooler form here, so the PaperSize list would offer it; its absence comes from
    // this list's own filter.
    const std::vector<std::string> options = Options("wmPreviewPaperSize", 0);
    EXPECT_EQ(std::find(options.begin(), options.end(), "SpecifySize"), options.end());
    EXPECT_EQ(std::find(options.begin(), options.end(), "SRA3"), options.end());
    EXPECT_NE(std::find(options.begin(), options.end(), "A4"), options.end());
}

TEST_F(PaperSizeTest, CustomSizeRangeComesFromThePostScriptCore)
{
    Start();
    struct Case {
        const char* feature;
        const char* attribute;
        const char* expected;
    };
    // The data file's custom range: width 278 to 907 points, height 396 to
    // 3401, in tenths of a millimetre inside it (98.07 mm is 98.1, not 98.0).
    const Case cases[] = {{"CustomPageWidth", "*MinValue:", "981"},
                          {"CustomPageWidth", "*MaxValue:", "3199"},
                          {"CustomPageLength", "*MinValue:", "1397"},
                          {"CustomPageLength", "*MaxValue:", "11997"}};
    // Limits are rounded into the range, the minimum up and the maximum down: 278 points are 98.07
    // mm, so 981; 907 are 319.97 mm, so 3199; 396 are exactly 139.7 mm, so 1397; 3401 are 1199.80
    // mm (just under), so 11997.
    for (const Case& c : cases) {
        std::vector<std::string> values;
        ASSERT_EQ(Manager().GetFeatureAttributeList(c.feature, c.attribute, values), S_OK) << c.feature;
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.front(), c.expected) << c.feature << " " << c.attribute;
    }
}

}  // namespace
}  // namespace Kvpf
