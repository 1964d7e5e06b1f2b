/*
 * Checks which screen and colour conversion numbers are written for a job's engine, colours, image
 * type, quality and mode. One table drives both generators from the same options but holds a
 * separate expectation for the two, because their rules differ: gray pages, for instance, get
 * screens without conversion. Further tests cover the fallback to default options, the job types
 * and the bare output. The last one calls the lookup behind the screens directly, with rows of its
 * own.
 */
#include <map>
#include <string>
#include <vector>

#include "pjlattr_pcl_fixture.h"

namespace Kvpf {
namespace {

// A colour job of the recommended mode on the Halcyon engine: photo, fine
// screen, standard quality without guarantee, halftone on.
const std::map<std::string, std::string> kScreensColourJob = {
    {"pfsst_ImagerType", "Halcyon"},        {"BarcodeMode", "Off"},       {"OutputColor", "Auto"},
    {"ImageAdjustmentMode", "Recommended"}, {"GraphicsMode", "General"},  {"ImageQuality", "Standard"},
    {"ImageType", "Photo"},                 {"Screen", "Fineness"},       {"LeafwisePrint", "Off"},
    {"GuaranteePrint", "Off"},              {"HalftonePrint", "On"}};

// Writes TSCR, GSCR and ISCR in the order the generator uses, which the string comparison relies
// on.
std::string Screens(int t, int g, int i)
{
    return PclAttr("TSCR=" + std::to_string(t)) + PclAttr("GSCR=" + std::to_string(g)) +
           PclAttr("ISCR=" + std::to_string(i));
}

// Short form for one number under the three keys: Screens(3) equals Screens(3, 3, 3).
std::string Screens(int all)
{
    return Screens(all, all, all);
}

// The number of values decides which keys appear, as values and keys pair by position. The three
// values {3, 3, 4} give TCPR=3, GCPR=3 and ICPR=4 without the UCR lines; six values give both
// groups, and none gives an empty string.
std::string Conversion(const std::vector<int>& values)
{
    static const char* const kKeys[] = {"TCPR", "GCPR", "ICPR", "TUCR", "GUCR", "IUCR"};
    std::string lines;
    // The loop is bounded by values alone, so a caller may pass at most the six entries that kKeys
    // has.
    for (std::size_t i = 0; i < values.size(); ++i)
        lines += PclAttr(std::string(kKeys[i]) + "=" + std::to_string(values[i]));
    return lines;
}

using ScreensTest = PclGeneratorTest;

struct Case {
    const char* name;
    std::map<std::string, std::string> changes;
    // In PLW jobs GraphicsMode matters as well: General works with the recommended adjustment,
    // while Expert needs a named one such as ICMAdjustment and writes nothing if the mode is still
    // Recommended.
    PdlKind kind;
    // Kept apart from the conversion, since either may be empty while the other is not.
    std::string screens;
    std::string conversion;
};

TEST_F(ScreensTest, ScreensAndConversionByEngineAndSettings)
{
    // What the base options give. Conversion does not depend on Screen, so the cases that vary the
    // screen of a photo reuse it.
    const std::vector<int> photo = {22, 22, 22, 22, 22, 22};
    // The automatic screen gives 5, but turns into the fine one, 3, under leafwise printing or for
    // CAD. The guarantee takes 3 to 1 at standard quality; at high quality the screens ignore it
    // and stay at 3, while the conversion finds nothing. Halftone concerns the screens alone:
    // unreadable, it silences them and leaves the conversion as it was. Switched off, it changes
    // LYNX gray pages, which get 1 at standard quality and nothing at high quality, but not
    // Halcyon gray ones.
    const Case cases[] = {
        {"fine screen on Halcyon", {}, kPdlPclXl, Screens(3), Conversion(photo)},
        {"fine screen on TSLLED", {{"pfsst_ImagerType", "TSLLED"}}, kPdlPclXl, Screens(3), Conversion(photo)},
        {"fine screen on TSLLaser", {{"pfsst_ImagerType", "TSLLaser"}}, kPdlPclXl, Screens(4), Conversion(photo)},
        {"automatic screen", {{"Screen", "Auto"}}, kPdlPclXl, Screens(5), Conversion(photo)},
        {"leafwise printing takes the automatic screen as the fine one",
         {{"Screen", "Auto"}, {"LeafwisePrint", "On"}}, kPdlPclXl, Screens(3), Conversion(photo)},
        {"gradation screen", {{"Screen", "Gradation"}}, kPdlPclXl, Screens(6), Conversion(photo)},
        {"high quality forces the screens' guarantee off, not the conversion's",
         {{"ImageQuality", "HighQuality"}, {"GuaranteePrint", "On"}}, kPdlPclXl, Screens(3), ""},
        {"guaranteed standard quality", {{"GuaranteePrint", "On"}}, kPdlPclXl, Screens(1), Conversion({1, 1, 1})},
        {"high resolution writes no under-colour removal",
         {{"ImageQuality", "HighResolution"}, {"ImageType", "Standard"}}, kPdlPclXl, Screens(11),
         Conversion({3, 3, 4})},
        {"unreadable halftone leaves the screens out", {{"HalftonePrint", ""}}, kPdlPclXl, "", Conversion(photo)},
        {"CAD takes the automatic screen as the fine one", {{"ImageType", "CAD"}, {"Screen", "Auto"}}, kPdlPclXl,
         Screens(3), Conversion({36, 36, 36, 36, 36, 36})},
        {"standard image type keeps the automatic screen", {{"ImageType", "Standard"}, {"Screen", "Auto"}},
         kPdlPclXl, Screens(5), Conversion({24, 24, 25, 24, 24, 25})},
        {"image type off gets neither", {{"ImageType", "Off"}}, kPdlPclXl, "", ""},
        {"adjusted colours", {{"ImageAdjustmentMode", "CMSAdjustment"}}, kPdlPclXl, Screens(3),
         Conversion({29, 29, 22, 29, 29, 22})},
        {"complementary colours with guarantee", {{"ImageAdjustmentMode", "ComplementaryColorConversion"},
                                                  {"GuaranteePrint", "On"}},
         kPdlPclXl, Screens(1), Conversion({7, 7, 7})},
        {"gray pages are screened, never converted", {{"OutputColor", "Gray"}}, kPdlPclXl, Screens(3), ""},
        {"gray pages of an adjusted mode get neither",
         {{"OutputColor", "Gray"}, {"ImageAdjustmentMode", "CMSAdjustment"}}, kPdlPclXl, "", ""},
        {"colour mode outside the tables", {{"OutputColor", "Color"}}, kPdlPclXl, "", ""},
        {"LYNX presentation in the automatic screen",
         {{"pfsst_ImagerType", "LYNX"}, {"ImageType", "Presentation"}, {"Screen", "Auto"}}, kPdlPclXl,
         Screens(3, 6, 5), Conversion({5, 5, 6, 5, 5, 6})},
        {"LYNX presentation in the standard screen",
         {{"pfsst_ImagerType", "LYNX"}, {"ImageType", "Presentation"}, {"Screen", "Standard"}}, kPdlPclXl,
         Screens(5), Conversion({5, 5, 6, 5, 5, 6})},
        {"LYNX gray without halftone reads the halftone",
         {{"pfsst_ImagerType", "LYNX"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"}}, kPdlPclXl, Screens(1),
         ""},
        {"LYNX gray without halftone at high quality",
         {{"pfsst_ImagerType", "LYNX"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"},
          {"ImageQuality", "HighQuality"}},
         kPdlPclXl, "", ""},
        {"Halcyon gray without halftone ignores it",
         {{"OutputColor", "Gray"}, {"HalftonePrint", "Off"}, {"ImageQuality", "HighQuality"}}, kPdlPclXl,
         Screens(3), ""},
        {"Mono gray fine screen", {{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}}, kPdlPclXl, Screens(2),
         ""},
        {"Mono gray automatic screen", {{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}, {"Screen", "Auto"}},
         kPdlPclXl, "", ""},
        {"Mono colour pages", {{"pfsst_ImagerType", "Mono"}}, kPdlPclXl, "", ""},
        {"unknown engine", {{"pfsst_ImagerType", "Other"}}, kPdlPclXl, "", ""},
        {"unreadable engine", {{"pfsst_ImagerType", ""}}, kPdlPclXl, "", ""},
        {"barcodes on any engine", {{"pfsst_ImagerType", "Other"}, {"BarcodeMode", "On"}}, kPdlPclXl, Screens(12),
         Conversion({14, 14, 14})},
        {"PLW general mode", {}, kPdlPlw, Screens(3), Conversion(photo)},
        {"PLW expert mode names the adjustment",
         {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "ICMAdjustment"}}, kPdlPlw, Screens(3),
         Conversion({29, 29, 22, 29, 29, 22})},
        {"PLW expert mode with the recommended adjustment", {{"GraphicsMode", "Expert"}}, kPdlPlw, "", ""},
        {"PostScript", {}, kPdlPostScript, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options(kScreensColourJob, c.changes);
        // Two checks instead of one joined string, so a failure tells which generator went wrong.
        EXPECT_EQ(Pcl<PjlAttrWriteScreens>(c.kind), c.screens);
        EXPECT_EQ(Pcl<PjlAttrWriteColorConversion>(c.kind), c.conversion);
    }
}

TEST_F(ScreensTest, KeySettingsFallBackToTheirDefaultButTheEngineDoesNot)
{
    Options(kScreensColourJob, {{"Screen", ""}});
    // Stands in for the unreadable Screen, so the result is 6, as if Gradation had been set.
    settings.featureAttributes[{"Screen", "DefaultOption"}] = {"Gradation"};
    EXPECT_EQ(Pcl<PjlAttrWriteScreens>(), Screens(6));

    // The engine gets no such fallback: its default names Halcyon, for which the base options
    // would give lines, yet neither generator writes one.
    Options(kScreensColourJob, {{"pfsst_ImagerType", ""}});
    settings.featureAttributes[{"pfsst_ImagerType", "DefaultOption"}] = {"Halcyon"};
    EXPECT_EQ(Pcl<PjlAttrWriteScreens>() + Pcl<PjlAttrWriteColorConversion>(), "");
}

TEST_F(ScreensTest, FaxAndFormJobsGetNoScreens)
{
    // Barcodes get numbers even on an unknown engine in a normal job, so these options would
    // produce lines if the job type did not stop them.
    Options(kScreensColourJob, {{"BarcodeMode", "On"}});
    for (const char* type : {"Fax", "Form"}) {
        JobType(type);
        EXPECT_EQ(Pcl<PjlAttrWriteScreens>() + Pcl<PjlAttrWriteColorConversion>(), "") << type;
    }
}

TEST_F(ScreensTest, BareLinesInOutputModeOne)
{
    Options(kScreensColourJob, {});
    // The screens are job attributes with no PJL SET form: bare output writes them unwrapped, and
    // the set-only mode writes nothing.
    EXPECT_EQ(Pcl<PjlAttrWriteScreens>(kPdlPclXl, kJclBareAttributes), "@TSCR=3\n@GSCR=3\n@ISCR=3\n");
    EXPECT_EQ(Pcl<PjlAttrWriteScreens>(kPdlPclXl, kJclPjlSetOnly), "");
}

TEST_F(ScreensTest, LookupTakesTheFirstRowAndLeavesZeroNumbersOut)
{
    // A row is seven masks followed by the numbers for TSCR, GSCR and ISCR. A field passes if it
    // shares a bit with its mask, so a last field of 2 passes both 2 and 255. Both rows fit the
    // first key below, and getting 7 and 9 instead of 1, 1, 1 shows that the earlier row wins.
    const ScreenRow rows[] = {
        {{255, 255, 255, 255, 255, 255, 2}, 7, 0, 9},
        {{255, 255, 255, 255, 255, 255, 255}, 1, 1, 1},
    };
    PjlAttrWriteScreens generator(settings, record);
    // The lookup is handed neither mode nor language; the generator learns them from this call and
    // formats the lines by them.
    generator.MakeStringWithLineEnd(kJclFullHeader, kPdlPclXl);
    std::string out;
    // The 0 in the middle of the row drops the GSCR line instead of writing GSCR=0.
    PjlAttrLookupScreens(generator, out, rows, 2, {1, 1, 1, 1, 1, 1, 2});
    EXPECT_EQ(out, PclAttr("TSCR=7") + PclAttr("ISCR=9"));
    out.clear();
    PjlAttrLookupScreens(generator, out, rows, 2, {1, 1, 1, 1, 1, 1, 0});
    EXPECT_EQ(out, "") << "a field of 0 fails even a mask of 255";
    // With a count of 0 the rows are not consulted, although the first one fits this key.
    PjlAttrLookupScreens(generator, out, rows, 0, {1, 1, 1, 1, 1, 1, 2});
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace Kvpf
