/*
 * Checks the lines that the resolution, image processing and gradation generators write for PCL XL
 * and PLW jobs, by comparing their whole output with an expected string. The larger tests run a
 * table of cases, where a case either lays its changes over a base set of options or gives its
 * options outright. An empty expectation means that nothing may be written, and since whole
 * strings are compared, the order of the lines counts too. Checks within one test share the
 * fixture's settings and job type, so whatever one of them leaves changed must be set again before
 * the next.
 */
#include <map>
#include <string>

#include "pjlattr_pcl_fixture.h"

namespace Kvpf {
namespace {

// This combination yields 600 dpi at 8 bits with adaptation on. A case names just what it varies,
// so changing an option here shifts the expected lines of the cases that leave it alone.
const std::map<std::string, std::string> kColourJob = {
    {"pfsst_ImagerType", "Halcyon"}, {"BarcodeMode", "Off"},    {"OutputColor", "Auto"},
    {"ImageQuality", "Standard"},    {"GuaranteePrint", "Off"}, {"HalftonePrint", "On"}};

// Joins the three settings in the order the generator writes them: (600, 1, "OFF") gives
// RESOLUTION=600, BITSPERPIXEL=1, IMAGEADAPT=OFF.
std::string Resolution(int dpi, int bits, const char* adapt)
{
    return PclSet("RESOLUTION=" + std::to_string(dpi)) + PclSet("BITSPERPIXEL=" + std::to_string(bits)) +
           PclSet(std::string("IMAGEADAPT=") + adapt);
}

using ResolutionTest = PclGeneratorTest;

TEST_F(ResolutionTest, ResolutionByEngineAndSettings)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        // Empty when the settings fit no known combination; then the DRDM line is missing as well.
        std::string lines;
    };
    const std::string raster = PclAttr("DRDM=RASTER");
    // LYNX adds a second attribute after DRDM, in the barcode case too.
    const std::string lynx = raster + PclAttr("DDQM=STANDARD");
    // The guarantee takes Halcyon at standard quality from 8 bits to 1 and turns adaptation off,
    // yet adaptation stays on for TSLLaser at high quality. Halftone decides the depth of LYNX
    // gray pages, where Off takes 8 bits to 1. Barcodes override the choice with 600 dpi, 1 bit
    // and adaptation on, even for the engine "Other", but an unreadable engine still stops the
    // output.
    const Case cases[] = {
        {"Halcyon standard", {}, Resolution(600, 8, "ON") + raster},
        {"Halcyon guaranteed", {{"GuaranteePrint", "On"}}, Resolution(600, 1, "OFF") + raster},
        {"Halcyon high resolution with guarantee", {{"ImageQuality", "HighResolution"}, {"GuaranteePrint", "On"}},
         Resolution(1200, 1, "OFF") + raster},
        {"TSLLED standard", {{"pfsst_ImagerType", "TSLLED"}}, Resolution(300, 8, "ON") + PclAttr("DRDM=TSLFAST")},
        {"TSLLaser high quality adapts whatever the guarantee",
         {{"pfsst_ImagerType", "TSLLaser"}, {"ImageQuality", "HighQuality"}, {"GuaranteePrint", "On"}},
         Resolution(300, 8, "ON") + PclAttr("DRDM=TSLQUALITY")},
        {"LYNX colour", {{"pfsst_ImagerType", "LYNX"}}, Resolution(600, 8, "ON") + lynx},
        {"LYNX gray with halftone", {{"pfsst_ImagerType", "LYNX"}, {"OutputColor", "Gray"}},
         Resolution(600, 8, "ON") + lynx},
        {"LYNX gray without halftone",
         {{"pfsst_ImagerType", "LYNX"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"}},
         Resolution(600, 1, "ON") + lynx},
        {"Mono gray", {{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}, {"GuaranteePrint", "On"}},
         Resolution(600, 1, "OFF") + raster},
        {"Mono colour", {{"pfsst_ImagerType", "Mono"}}, ""},
        {"Mono high quality", {{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}, {"ImageQuality", "HighQuality"}},
         ""},
        {"unreadable halftone", {{"HalftonePrint", ""}}, ""},
        {"halftone outside the table", {{"HalftonePrint", "Auto"}}, ""},
        {"unknown engine", {{"pfsst_ImagerType", "Other"}}, ""},
        {"barcodes on LYNX", {{"pfsst_ImagerType", "LYNX"}, {"BarcodeMode", "On"}}, Resolution(600, 1, "ON") + lynx},
        {"barcodes on Mono", {{"pfsst_ImagerType", "Mono"}, {"BarcodeMode", "On"}}, Resolution(600, 1, "ON") + raster},
        {"barcodes on an unknown engine", {{"pfsst_ImagerType", "Other"}, {"BarcodeMode", "On"}},
         Resolution(600, 1, "ON") + raster},
        {"barcodes with an unreadable engine", {{"pfsst_ImagerType", ""}, {"BarcodeMode", "On"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes the whole base again, so that a case does not build on the changes of the one
        // before.
        Options(kColourJob, c.changes);
        EXPECT_EQ(Pcl<PjlAttrWriteResolution>(), c.lines);
    }
}

TEST_F(ResolutionTest, ResolutionOnlyForRenderedJobs)
{
    Options(kColourJob, {});
    EXPECT_EQ(Pcl<PjlAttrWriteResolution>(kPdlPostScript), "");
    EXPECT_EQ(Pcl<PjlAttrWriteResolution>(kPdlPlw), Resolution(600, 8, "ON") + PclAttr("DRDM=RASTER"));
    // Bare output drops the three PJL SET lines and keeps the attributes. LYNX has two of them, so
    // their order is checked as well.
    Options(kColourJob, {{"pfsst_ImagerType", "LYNX"}});
    EXPECT_EQ(Pcl<PjlAttrWriteResolution>(kPdlPclXl, kJclBareAttributes), "@DRDM=RASTER\n@DDQM=STANDARD\n");
    // The options still fit LYNX colour here, so the empty result comes from the job type alone.
    JobType("Fax");
    EXPECT_EQ(Pcl<PjlAttrWriteResolution>(), "");
}

// The single-setting generators, each by its options, its job types and its
// output mode.
TEST_F(ResolutionTest, ImageProcessingLinesBySettingAndJob)
{
    struct Case {
        const char* name;
        // Complete options, not changes to a base: a feature missing here cannot be read by its
        // generator, which then writes nothing.
        std::map<std::string, std::string> options;
        const char* jobType;
        PdlKind kind;
        std::string lines;
    };
    // TransparentProcessing maps ROP to ROP, Standard to NORMAL and Automatic to BOTH, while Auto
    // is unknown and writes nothing. The fax case sets five options and gets two lines, as
    // rendering, MTF and barcode are dropped for that job type; a form job loses transparency too.
    // Eco mode needs PLW, so LeafwisePrint=On is silent in PCL XL.
    const Case cases[] = {
        {"colour rendering", {{"OutputColor", "Auto"}}, "NormalPrint", kPdlPclXl, PclSet("RENDERMODE=COLOR")},
        {"gray rendering", {{"OutputColor", "Gray"}}, "NormalPrint", kPdlPlw, PclSet("RENDERMODE=GRAYSCALE")},
        {"rendering of another colour", {{"OutputColor", "Color"}}, "NormalPrint", kPdlPclXl, ""},
        {"MTF, barcode, transparency",
         {{"MTFCorrection", "On"}, {"BarcodeMode", "Off"}, {"TransparentProcessing", "ROP"}},
         "NormalPrint", kPdlPclXl, PclAttr("DSHP=ON") + PclAttr("AOTB=OFF") + PclAttr("FSCM=ROP")},
        {"standard and automatic transparency", {{"TransparentProcessing", "Standard"}}, "NormalPrint", kPdlPclXl,
         PclAttr("FSCM=NORMAL")},
        {"options outside the tables",
         {{"MTFCorrection", "Auto"}, {"BarcodeMode", "Auto"}, {"TransparentProcessing", "Auto"}},
         "NormalPrint", kPdlPclXl, ""},
        {"fax jobs keep transparency and eco mode",
         {{"OutputColor", "Auto"},
          {"MTFCorrection", "On"},
          {"BarcodeMode", "On"},
          {"TransparentProcessing", "Automatic"},
          {"LeafwisePrint", "On"}},
         "Fax", kPdlPlw, PclAttr("FSCM=BOTH") + PclAttr("EMOD=ON")},
        {"form jobs keep eco mode only",
         {{"OutputColor", "Auto"}, {"TransparentProcessing", "Automatic"}, {"LeafwisePrint", "Off"}}, "Form", kPdlPlw,
         PclAttr("EMOD=OFF")},
        {"eco mode only in PLW jobs", {{"LeafwisePrint", "On"}}, "NormalPrint", kPdlPclXl, ""},
        {"PostScript", {{"OutputColor", "Auto"}, {"MTFCorrection", "On"}, {"TransparentProcessing", "ROP"}},
         "NormalPrint", kPdlPostScript, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.options = c.options;
        JobType(c.jobType);
        // The five outputs are joined, so a case also proves that the generators it expects
        // nothing from stay silent.
        EXPECT_EQ(Pcl<PjlAttrWriteRenderMode>(c.kind) + Pcl<PjlAttrWriteMtfCorrection>(c.kind) +
                      Pcl<PjlAttrWriteBarcodeMode>(c.kind) + Pcl<PjlAttrWriteTransparency>(c.kind) +
                      Pcl<PjlAttrWriteEcoMode>(c.kind),
                  c.lines);
    }
    // RENDERMODE is a PJL SET line and DSHP a job attribute, so bare output keeps just the second.
    settings.options = {{"OutputColor", "Auto"}, {"MTFCorrection", "On"}};
    JobType("NormalPrint");
    EXPECT_EQ(Pcl<PjlAttrWriteRenderMode>(kPdlPclXl, kJclBareAttributes) +
                  Pcl<PjlAttrWriteMtfCorrection>(kPdlPclXl, kJclBareAttributes),
              "@DSHP=ON\n");
}

TEST_F(ResolutionTest, GradationCorrectionOnlyOnHalcyonAndWithoutGuarantee)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        std::string lines;
    };
    const std::map<std::string, std::string> base = {{"pfsst_ImagerType", "Halcyon"},
                                                     {"GuaranteePrint", "Off"},
                                                     {"ImageQuality", "Standard"},
                                                     {"GradationCorrection", "On"}};
    // The guarantee is decided before the setting is read: with it, even an unreadable
    // GradationCorrection gives GREN=OFF, while without it the same setting gives no line. A
    // readable engine other than Halcyon gets no line, but an unreadable one is treated like
    // Halcyon and gets GREN=ON.
    const Case cases[] = {
        {"corrected", {}, PclAttr("GREN=ON")},
        {"switched off", {{"GradationCorrection", "Off"}}, PclAttr("GREN=OFF")},
        {"another option counts as off", {{"GradationCorrection", "Auto"}}, PclAttr("GREN=OFF")},
        {"unreadable setting", {{"GradationCorrection", ""}}, ""},
        {"guarantee", {{"GuaranteePrint", "On"}, {"GradationCorrection", ""}}, PclAttr("GREN=OFF")},
        {"high resolution", {{"ImageQuality", "HighResolution"}}, PclAttr("GREN=OFF")},
        {"another engine", {{"pfsst_ImagerType", "TSLLED"}}, ""},
        {"an engine that cannot be told", {{"pfsst_ImagerType", ""}}, PclAttr("GREN=ON")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options(base, c.changes);
        EXPECT_EQ(Pcl<PjlAttrWriteGradationCorrection>(), c.lines);
    }
    // The last case left the engine unreadable; the base is restored before the job types are
    // varied.
    Options(base, {});
    JobType("Fax");
    EXPECT_EQ(Pcl<PjlAttrWriteGradationCorrection>(kPdlPlw), PclAttr("GREN=ON"));
    JobType("Form");
    EXPECT_EQ(Pcl<PjlAttrWriteGradationCorrection>(), "");
    // Back to a job type that is written, so that the next empty result can come from PostScript
    // alone.
    JobType("NormalPrint");
    EXPECT_EQ(Pcl<PjlAttrWriteGradationCorrection>(kPdlPostScript), "");
}

}  // namespace
}  // namespace Kvpf
