#include "routines/keywordmap.h"

#include <gtest/gtest.h>

#include <string>

#include "dxd/devicedescriptionbin.h"
#include "spooler/printercontext.h"
#include "support/description_compile.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

// Two-sided printing mapped onto both cores in part; a paper source whose
// two options map onto one core option, declared out of name order; a
// feature only the Unidrv core knows; one no core knows; two whose map lines
// stand before, between or after their options (an option's own map is read
// from the option, never from the feature's lines around it).
constexpr const char* kMapped = R"dxd(*Feature: Duplex
{
    *PPDKeywordMap: Duplex
    *Option: None
    {
        *PPDKeywordMap: None
        *GPDKeywordMap: NONE
    }
    *Option: DuplexLongEdge
    {
        *PPDKeywordMap: DuplexNoTumble
    }
}
*Feature: InputBin
{
    *PPDKeywordMap: InputSlot
    *Option: Tray2
    {
        *PPDKeywordMap: Upper
    }
    *Option: Tray1
    {
        *PPDKeywordMap: Upper
    }
}
*Feature: Halftone
{
    *GPDKeywordMap: Halftone
}
*Feature: Watermark
{
    *Option: Off
}
*Feature: Resolution
{
    *Option: 300dpi
    {
        *PPDKeywordMap: 300
    }
    *PPDKeywordMap: Res
    *Option: 600dpi
    {
        *GPDKeywordMap: 600
    }
    *GPDKeywordMap: ResU
}
*Feature: Tray
{
    *Option: A
    *GPDKeywordMap: TrayU
    *Option: B
}
)dxd";

// "-" for no answer.
std::string Text(const std::string* answer) { return answer != nullptr ? *answer : "-"; }

class KeywordMapTest : public testsupport::MachineTest {};

TEST_F(KeywordMapTest, TheCoresKindChoosesTheMapAndEachSideFindsTheOther)
{
    const auto dxd = testsupport::CompileDescription(u"C:\\drv\\model.dxd", kMapped);
    const CKeywordMap& postScript = dxd->KeywordMap(CoreKind::PostScript);
    const CKeywordMap& unidrv = dxd->KeywordMap(CoreKind::Unidrv);

    struct Case {
        const char* feature;
        const char* option;
        const char* coreOption;
        bool unidrv;
        const char* expectedCoreFeature;
        const char* expectedCoreOption;
        const char* expectedOption;
    };
    const Case cases[] = {
        {"Duplex", "DuplexLongEdge", "DuplexNoTumble", false, "Duplex", "DuplexNoTumble", "DuplexLongEdge"},
        {"Duplex", "DuplexLongEdge", "DuplexNoTumble", true, "-", "-", "-"},
        {"Duplex", "None", "NONE", true, "-", "NONE", "None"},
        // Two options of one core option: back to the first by name.
        {"InputBin", "Tray1", "Upper", false, "InputSlot", "Upper", "Tray1"},
        {"InputBin", "Tray2", "Lower", false, "InputSlot", "Upper", "-"},
        {"Halftone", "Any", "Any", true, "Halftone", "-", "-"},
        {"Halftone", "Any", "Any", false, "-", "-", "-"},
        {"Watermark", "Off", "Off", false, "-", "-", "-"},
        {"Missing", "Off", "Off", false, "-", "-", "-"},
        {"Resolution", "300dpi", "300", false, "Res", "300", "300dpi"},
        {"Resolution", "600dpi", "600", false, "Res", "-", "-"},
        {"Resolution", "300dpi", "300", true, "ResU", "-", "-"},
        {"Resolution", "600dpi", "600", true, "ResU", "600", "600dpi"},
        {"Tray", "A", "A", false, "-", "-", "-"},
        {"Tray", "A", "A", true, "TrayU", "-", "-"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.feature) + (row.unidrv ? " under Unidrv" : " under PostScript"));
        const CKeywordMap& map = row.unidrv ? unidrv : postScript;
        EXPECT_EQ(Text(map.FindCoreFeature(row.feature)), row.expectedCoreFeature);
        EXPECT_EQ(Text(map.FindCoreOption(row.feature, row.option)), row.expectedCoreOption);
        EXPECT_EQ(Text(map.FindOption(row.feature, row.coreOption)), row.expectedOption);
    }

    EXPECT_TRUE(postScript.IsMappedCoreFeature("InputSlot"));
    EXPECT_FALSE(postScript.IsMappedCoreFeature("Halftone"));
    EXPECT_TRUE(unidrv.IsMappedCoreFeature("Halftone"));
    EXPECT_EQ(Text(postScript.FindFeature("InputSlot")), "InputBin");
    EXPECT_EQ(Text(postScript.FindFeature("Halftone")), "-");
    EXPECT_EQ(Text(unidrv.FindFeature("Halftone")), "Halftone");
    // Kept by a core whichever core the printer runs.
    for (const CKeywordMap* map : {&postScript, &unidrv}) {
        EXPECT_TRUE(map->MapsOntoEitherCore("Halftone"));
        EXPECT_TRUE(map->MapsOntoEitherCore("Duplex"));
        EXPECT_FALSE(map->MapsOntoEitherCore("Watermark"));
        EXPECT_TRUE(map->HasOption("Watermark", "Off"));
        EXPECT_FALSE(map->HasFeature("Missing"));
        EXPECT_TRUE(map->MapsOntoEitherCore("Resolution"));
        EXPECT_TRUE(map->MapsOntoEitherCore("Tray"));
        for (const char* option : {"300dpi", "600dpi"}) EXPECT_TRUE(map->HasOption("Resolution", option));
        EXPECT_TRUE(map->HasOption("Tray", "A"));
        EXPECT_TRUE(map->HasOption("Tray", "B"));
        EXPECT_FALSE(map->HasOption("Tray", "C"));
    }
    EXPECT_FALSE(postScript.IsMappedCoreFeature("TrayU"));
    EXPECT_FALSE(unidrv.IsMappedCoreFeature("Res"));
    EXPECT_EQ(Text(postScript.FindFeature("Res")), "Resolution");
    EXPECT_EQ(Text(unidrv.FindFeature("TrayU")), "Tray");
    // Read once per core: every question gets the same map.
    EXPECT_EQ(&dxd->KeywordMap(CoreKind::PostScript), &postScript);
    EXPECT_EQ(&dxd->KeywordMap(CoreKind::Unidrv), &unidrv);
}

// The kind a devmode stores or a manager hands, learned by the printer's
// context, chooses the map the context answers: the Unidrv core's for the
// Unidrv core, the PostScript core's for the PostScript core and for a core
// not yet known.
TEST_F(KeywordMapTest, TheStoredKindChoosesOneCoresMapTheUnknownCoreThePostScriptOne)
{
    const auto dxd = testsupport::CompileDescription(u"C:\\drv\\model.dxd", kMapped);
    const auto context = CPrinterContext::OfDescription(dxd.get());
    // Until the core is learned it is not known.
    EXPECT_EQ(context->Core(), CoreKind::Unknown);
    struct Case {
        std::int32_t stored;
        CoreKind kind;
        CoreKind expectedMap;
        const char* expectedKey;
        const char* expectedDuplex;  // the core feature of each side's own feature
        const char* expectedHalftone;
    };
    const Case cases[] = {
        {kCoreUnidrv, CoreKind::Unidrv, CoreKind::Unidrv, "*GPDKeywordMap:", "-", "Halftone"},
        {kCorePostScript, CoreKind::PostScript, CoreKind::PostScript, "*PPDKeywordMap:", "Duplex", "-"},
        {kCoreUnknown, CoreKind::Unknown, CoreKind::PostScript, "*PPDKeywordMap:", "Duplex", "-"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("stored kind " + std::to_string(row.stored));
        EXPECT_EQ(CoreKindOf(row.stored), row.kind);
        EXPECT_EQ(KeywordMapCore(row.kind), row.expectedMap);
        context->SetCore(CoreKindOf(row.stored));
        EXPECT_EQ(context->Core(), row.kind);
        const CKeywordMap& map = context->KeywordMap();
        EXPECT_STREQ(map.Key(), row.expectedKey);
        EXPECT_EQ(Text(map.FindCoreFeature("Duplex")), row.expectedDuplex);
        EXPECT_EQ(Text(map.FindCoreFeature("Halftone")), row.expectedHalftone);
        // One map per core: the unknown core shares the PostScript core's.
        EXPECT_EQ(&map, &dxd->KeywordMap(row.expectedMap));
    }
}

}  // namespace
