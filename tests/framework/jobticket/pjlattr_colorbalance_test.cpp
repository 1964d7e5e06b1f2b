/*
 * Checks the lines that the colour and image quality generators write into a job's header.
 * Settings flow from the option map through ConstrainedModel, which can also dim a feature, into
 * the generators, and the resulting text is compared with lines built by PclSet and PclAttr. One
 * test runs all the generators together over job types, page languages and output modes; the
 * others vary the settings of one generator at a time. Because the option map and the dimmed set
 * are shared within a test, a loop over cases has to restore both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devicemodelmgr.h"
#include "pjlattr_fixture.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

// A device-model manager that reads the map model's options and whose
// constraints dim the features named in `dimmed`.
class ConstrainedModel : public CDeviceModelMgr {
public:
    // Keeps a reference, so the option map has to outlive this object. Changes a test makes to the
    // map later are seen at once.
    explicit ConstrainedModel(testsupport::MapDeviceModelMgr& options) : options_(options) {}
    HRESULT GetOptionA(const std::string& feature, std::string& option) override
    {
        return options_.GetOptionA(feature, option);
    }
    HRESULT GetOptionInt(const std::string& feature, std::int32_t& value) override
    {
        return options_.GetOptionInt(feature, value);
    }
    // A feature is selectable unless a test has dimmed it. Its option still reads as before, so a
    // generator has to ask for both.
    bool IsOptionSelectable(const std::string& feature) override { return dimmed.count(feature) == 0; }

    std::set<std::string> dimmed;

private:
    testsupport::MapDeviceModelMgr& options_;
};

// Supplies a full set of readable settings, so that a test names just the ones it changes. The
// densities range from -3 to 3 and differ within each colour, which makes a mixed-up row show in
// the expected lines.
class ColorImageQualityTest : public PjlAttrFixture {
protected:
    void SetUp() override
    {
        PjlAttrFixture::SetUp();
        // Set after the base class is ready, so that the generators ask the model with constraints
        // instead of the plain map.
        model = &constrained;
        defaults = {{"ImageEnhancement", "On"},
                    {"AdjustColorBalance", "On"},
                    {"HighDensity_Cyan", "1"},
                    {"MiddleDensity_Cyan", "0"},
                    {"LowDensity_Cyan", "-1"},
                    {"HighDensity_Magenta", "-2"},
                    {"MiddleDensity_Magenta", "2"},
                    {"LowDensity_Magenta", "-3"},
                    {"HighDensity_Yellow", "3"},
                    {"MiddleDensity_Yellow", "1"},
                    {"LowDensity_Yellow", "2"},
                    {"HighDensity_Black", "-1"},
                    {"MiddleDensity_Black", "2"},
                    {"LowDensity_Black", "-3"},
                    {"BitmapSmoothing", "On"},
                    {"Trapping", "Off"},
                    {"TextSmoothing", "On"},
                    {"LineSmoothing", "Off"},
                    {"PrintAsGray", "On"},
                    {"GrayGuaranteed", "TextOnly"},
                    {"pfsst_ImagerType", "Halcyon"},
                    {"ImageQuality", "Standard"},
                    {"GuaranteePrint", "On"},
                            {"OutputColor", "Auto"}};
        // A copy, so that the defaults stay intact for tests that start over between cases.
        settings.options = defaults;
    }

    // The settings belong to the base class and are therefore built before this member and
    // destroyed after it, as its reference requires.
    ConstrainedModel constrained{settings};
};

std::string Balance(const std::vector<std::string>& keyValues)
{
    std::string lines;
    for (const std::string& keyValue : keyValues) lines += PclAttr(keyValue);
    return lines;
}

// What the default densities give: each value is the density plus 3, so -3 becomes 0, 0 becomes
// the neutral 3 and 3 becomes 6. High cyan is 1 and gives AJCH=4. The order is cyan, magenta,
// yellow, black, and within each colour high, middle, low.
const std::vector<std::string> kBalance = {"AJCH=4", "AJCM=3", "AJCL=2", "AJMH=1", "AJMM=5", "AJML=0",
                                           "AJYH=6", "AJYM=4", "AJYL=5", "AJKH=2", "AJKM=5", "AJKL=0"};

TEST_F(ColorImageQualityTest, LinesByJobTypeLanguageAndOutputMode)
{
    const std::string quality = PclAttr("IREC=ON") + PclAttr("TRAP=OFF") + PclAttr("TGRT=ON") + PclAttr("GGRT=OFF");
    // The order of the generators is the order of the lines. RET is a SET line, so it is missing
    // when bare attributes are asked for and is the one line left when only SET lines are wanted.
    // PBLK appears for PLW and not for PCL XL, while PostScript jobs and forms get no lines from
    // this group.
    ExpectLinesByJob(
        // The generators of colour and image quality in the order of the
        // header.
        {Make<PjlAttrWriteImageEnhancement>, Make<PjlAttrWriteColorBalance>, Make<PjlAttrWriteBitmapSmoothing>,
         Make<PjlAttrWriteTrapping>, Make<PjlAttrWriteTextSmoothing>, Make<PjlAttrWriteLineSmoothing>,
         Make<PjlAttrWritePrintAsGray>, Make<PjlAttrWriteGrayGuarantee>},
        {
            {"NormalPrint", kPdlPclXl, kJclFullHeader,
             PclSet("RET=ON") + Balance(kBalance) + quality + PclAttr("GRGU=TEXT")},
            {"NormalPrint", kPdlPlw, kJclFullHeader,
             PclSet("RET=ON") + Balance(kBalance) + quality + PclAttr("PBLK=ON") + PclAttr("GRGU=TEXT")},
            {"NormalPrint", kPdlPclXl, kJclBareAttributes,
             "@AJCH=4\n@AJCM=3\n@AJCL=2\n@AJMH=1\n@AJMM=5\n@AJML=0\n@AJYH=6\n@AJYM=4\n@AJYL=5\n@AJKH=2\n@AJKM=5\n"
             "@AJKL=0\n@IREC=ON\n@TRAP=OFF\n@TGRT=ON\n@GGRT=OFF\n@GRGU=TEXT\n"},
            {"NormalPrint", kPdlPlw, kJclPjlSetOnly, PclSet("RET=ON")},
            {"NormalPrint", kPdlPostScript, kJclFullHeader, ""},
            {"Form", kPdlPclXl, kJclFullHeader, ""},
            // A fax prints in black: the colour rows stay neutral.
            {"Fax", kPdlPlw, kJclFullHeader,
             Balance({"AJCH=3", "AJCM=3", "AJCL=3", "AJMH=3", "AJMM=3", "AJML=3", "AJYH=3", "AJYM=3", "AJYL=3",
                      "AJKH=2", "AJKM=5", "AJKL=0"})},
        });
}

TEST_F(ColorImageQualityTest, ColorBalanceEndsAtTheFirstDensityOutOfRange)
{
    // An out-of-range density stops the output at its row, but the lines already written stay: a
    // bad fourth row leaves three lines, a bad first row none. An unreadable density is different:
    // it counts as 0, gives the value 3 and lets the rows after it go on.
    ExpectLinesBySettings({Make<PjlAttrWriteColorBalance>}, kPdlPclXl, {
        {"a density of 5 in the fourth row", {{"HighDensity_Magenta", "5"}}, {}, Balance({"AJCH=4", "AJCM=3", "AJCL=2"})},
        {"a density of -4 in the first row", {{"HighDensity_Cyan", "-4"}}, {}, ""},
        {"a density of 4 in the last row", {{"LowDensity_Black", "4"}},
         {}, Balance({"AJCH=4", "AJCM=3", "AJCL=2", "AJMH=1", "AJMM=5", "AJML=0", "AJYH=6", "AJYM=4", "AJYL=5",
                      "AJKH=2", "AJKM=5"})},
        {"an unreadable density is neutral", {}, {"HighDensity_Cyan", "LowDensity_Black"},
         Balance({"AJCH=3", "AJCM=3", "AJCL=2", "AJMH=1", "AJMM=5", "AJML=0", "AJYH=6", "AJYM=4", "AJYL=5", "AJKH=2",
                  "AJKM=5", "AJKL=3"})},
        {"balance off", {{"AdjustColorBalance", "Off"}}, {}, ""},
        {"balance unreadable", {}, {"AdjustColorBalance"}, ""},
    });
    // A fax never reads the colour rows, so a colour row out of range does
    // not end its balance.
    settings.options["HighDensity_Cyan"] = "9";
    // The job type is changed after the table above, so its cases still run with the job type they
    // started with.
    JobType("Fax");
    EXPECT_EQ(Run<PjlAttrWriteColorBalance>(kJclFullHeader, kPdlPclXl),
              Balance({"AJCH=3", "AJCM=3", "AJCL=3", "AJMH=3", "AJMM=3", "AJML=3", "AJYH=3", "AJYM=3", "AJYL=3",
                       "AJKH=2", "AJKM=5", "AJKL=0"}));
}

TEST_F(ColorImageQualityTest, OnOffSettingsAndTheirConstraints)
{
    struct Case {
        const char* name;
        GeneratorMaker generator;
        const char* feature;
        const char* option;  // null: unreadable
        bool dimmed;
        std::string lines;
    };
    // A dimmed feature counts as off even when its option says "On", except for text smoothing,
    // which does not ask. An unknown option gives no line, apart from bitmap smoothing, where
    // whatever is not "On" writes OFF. An unreadable option gives no line for the generators tried
    // here.
    const Case cases[] = {
        {"enhancement on", Make<PjlAttrWriteImageEnhancement>, "ImageEnhancement", "On", false, PclSet("RET=ON")},
        {"enhancement dimmed", Make<PjlAttrWriteImageEnhancement>, "ImageEnhancement", "On", true, PclSet("RET=OFF")},
        {"enhancement off", Make<PjlAttrWriteImageEnhancement>, "ImageEnhancement", "Off", false, PclSet("RET=OFF")},
        {"enhancement unknown", Make<PjlAttrWriteImageEnhancement>, "ImageEnhancement", "Auto", false, ""},
        {"enhancement unreadable", Make<PjlAttrWriteImageEnhancement>, "ImageEnhancement", nullptr, false, ""},
        {"gray dimmed", Make<PjlAttrWritePrintAsGray>, "PrintAsGray", "On", true, PclAttr("PBLK=OFF")},
        {"gray off", Make<PjlAttrWritePrintAsGray>, "PrintAsGray", "Off", false, PclAttr("PBLK=OFF")},
        {"gray unknown", Make<PjlAttrWritePrintAsGray>, "PrintAsGray", "Auto", false, ""},
        {"bitmap dimmed", Make<PjlAttrWriteBitmapSmoothing>, "BitmapSmoothing", "On", true, PclAttr("IREC=OFF")},
        {"bitmap of any other option", Make<PjlAttrWriteBitmapSmoothing>, "BitmapSmoothing", "Auto", false,
         PclAttr("IREC=OFF")},
        {"bitmap unreadable", Make<PjlAttrWriteBitmapSmoothing>, "BitmapSmoothing", nullptr, false, ""},
        {"text smoothing ignores constraints", Make<PjlAttrWriteTextSmoothing>, "TextSmoothing", "On", true,
         PclAttr("TGRT=ON")},
        {"text smoothing unknown", Make<PjlAttrWriteTextSmoothing>, "TextSmoothing", "Auto", false, ""},
        {"line smoothing on", Make<PjlAttrWriteLineSmoothing>, "LineSmoothing", "On", false, PclAttr("GGRT=ON")},
        {"line smoothing unreadable", Make<PjlAttrWriteLineSmoothing>, "LineSmoothing", nullptr, false, ""},
        {"trapping on", Make<PjlAttrWriteTrapping>, "Trapping", "On", false, PclAttr("TRAP=ON")},
        {"trapping unknown", Make<PjlAttrWriteTrapping>, "Trapping", "Strong", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Options and dimmed features would otherwise carry over from one case to the next.
        settings.options = defaults;
        constrained.dimmed.clear();
        if (c.option)
            settings.options[c.feature] = c.option;
        else
            settings.options.erase(c.feature);
        if (c.dimmed) constrained.dimmed.insert(c.feature);
        // PLW is used for all cases because the gray generator writes its line for that language;
        // the other generators here write for it too.
        EXPECT_EQ(RunList({c.generator}, kJclFullHeader, kPdlPlw), c.lines);
    }
    // The defaults turn PrintAsGray on and nothing is dimmed at this point, so the empty result
    // comes from the language alone.
    settings.options = defaults;
    EXPECT_EQ(Run<PjlAttrWritePrintAsGray>(kJclFullHeader, kPdlPclXl), "") << "only PLW jobs print as gray";
}

TEST_F(ColorImageQualityTest, GrayGuaranteeByEngine)
{
    const auto gray = [](const char* value) { return PclAttr(std::string("GRGU=") + value); };
    // Adds the LED engine to a case's own changes, which keeps the engine out of the rows that
    // differ only in quality or guarantee.
    const auto onLed = [](std::map<std::string, std::string> changes) {
        return With(std::move(changes), "pfsst_ImagerType", "TSLLED");
    };
    // The first two engines follow GrayGuaranteed directly, whatever the quality. The LED engine
    // writes OFF at high quality, even with GuaranteePrint on; at standard quality it follows the
    // setting only while GuaranteePrint is on; at another or unreadable quality it follows the
    // setting again. Gray output gives OFF, yet with GrayGuaranteed unreadable there is no line at
    // all, so that setting must be readable even where its value would not matter.
    ExpectLinesBySettings(
        {Make<PjlAttrWriteGrayGuarantee>}, kPdlPclXl,
        {
            {"first engine, text", {}, {}, gray("TEXT")},
            {"gray output guarantees nothing", {{"OutputColor", "Gray"}}, {}, gray("OFF")},
            {"second engine, graphics", {{"pfsst_ImagerType", "LYNX"}, {"GrayGuaranteed", "GraphicOnly"}}, {},
             gray("GRAPHICS")},
            {"quality matters on the led engine only",
             {{"ImageQuality", "HighQuality"}, {"GrayGuaranteed", "TextGraphic"}}, {}, gray("TEXTGRAPHICS")},
            {"led engine at high quality", onLed({{"ImageQuality", "HighQuality"}, {"GrayGuaranteed", "GraphicOnly"}}),
             {}, gray("OFF")},
            {"led engine at standard quality with the guarantee", onLed({{"GrayGuaranteed", "GraphicOnly"}}), {},
             gray("GRAPHICS")},
            {"led engine at standard quality without the guarantee", onLed({{"GuaranteePrint", "Off"}}), {},
             gray("OFF")},
            {"led engine with the quality unreadable", onLed({{"GuaranteePrint", "Off"}}), {"ImageQuality"},
             gray("TEXT")},
            {"led engine at another quality", onLed({{"ImageQuality", "Draft"}, {"GuaranteePrint", "Off"}}), {},
             gray("TEXT")},
            {"a mono engine", {{"pfsst_ImagerType", "Mono"}}, {}, ""},
            {"engine unreadable", {}, {"pfsst_ImagerType"}, ""},
            {"guarantee unreadable", {{"OutputColor", "Gray"}}, {"GrayGuaranteed"}, ""},
            {"unknown guarantee", {{"GrayGuaranteed", "Always"}}, {}, ""},
        });
}

}  // namespace
}  // namespace Kvpf
