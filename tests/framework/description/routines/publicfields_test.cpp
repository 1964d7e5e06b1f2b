/*
 * Turns what CoreFeatureOf and CoreOptionsOf answer for a described public field into one line of
 * text and compares it with an expected line. Pairs takes the keyword map of the wanted core from
 * a description, or an empty map when there is none. The tests feed it the installed sample
 * driver's description and a small compiled one. The texts fix the order of the options as well as
 * their names and numbers.
 */
#include "routines/publicfields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dxd/devicedescriptionbin.h"
#include "routines/keywordmap.h"
#include "spooler/printercontext.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

// "feature option>core=value" per core option, in the table's order.
std::string Pairs(CDeviceDescription_PlugIn* description, const DescribedPublicField& field, bool postScript)
{
    const CKeywordMap none;
    const CoreKind kind = postScript ? CoreKind::PostScript : CoreKind::Unidrv;
    const CKeywordMap& map = description != nullptr ? description->KeywordMap(kind) : none;
    // The core feature comes first and a space precedes each option, so an unmapped feature with
    // mapped options gives a text that starts with a space.
    std::string text = CoreFeatureOf(map, field);
    for (const CoreFieldOption& known : CoreOptionsOf(map, field))
        text += " " + known.option + ">" + known.coreOption + "=" + std::to_string(known.value);
    return text;
}

struct SampleCase {
    const char* name;
    const DescribedPublicField* field;
    bool postScript;
    const char* expected;
};

const SampleCase kSampleCases[] = {
    {"DuplexUnderThePostScriptCore", &kDescribedDuplex, true,
     "Duplex None>None=1 DuplexLongEdge>DuplexNoTumble=2 DuplexShortEdge>DuplexTumble=3"},
    {"ColourUnderThePostScriptCore", &kDescribedColour, true,
     "ColorModel Auto>Auto=2 Gray>Gray=1 Color>CMYK=2"},
    // The description maps nothing for the Unidrv core: duplex takes the
    // Unidrv core's own names, colour has none.
    {"DuplexUnderTheUnidrvCore", &kDescribedDuplex, false,
     "Duplex None>NONE=1 DuplexLongEdge>VERTICAL=2 DuplexShortEdge>HORIZONTAL=3"},
    {"ColourUnderTheUnidrvCore", &kDescribedColour, false, "OutputColor"},
};

class PublicFieldsTest : public testsupport::MachineTest {};

TEST_F(PublicFieldsTest, CoreOptionsAreTheSampleDescriptionsKeywordMap)
{
    const win::ScopedPrinter printer = testsupport::AddPrinter(u"Sample Printer", testsupport::InstallSampleDriver());
    const std::unique_ptr<CPrinterContext> context = CPrinterContext::Bind(printer.get());
    // Without a description Pairs would fall back to the empty map and the rows would fail for a
    // misleading reason, so the test stops here.
    ASSERT_TRUE(context && context->Description() != nullptr);
    for (const SampleCase& row : kSampleCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Pairs(context->Description(), *row.field, row.postScript), row.expected);
    }
}

// A feature with no map of its own, whose options map only in part.
constexpr const char* kPartlyMapped = R"dxd(*Feature: Duplex
{
    *DefaultOption: None
    *Option: None
    {
        *PPDKeywordMap: None
    }
    *Option: DuplexLongEdge
    *Option: DuplexShortEdge
    {
        *PPDKeywordMap: DuplexTumble
        *GPDKeywordMap: SHORT
    }
}
)dxd";

TEST_F(PublicFieldsTest, AnUnmappedFeatureHasNoCoreKeywordAndUnmappedOptionsAreLeftOut)
{
    const auto dxd = testsupport::CompileDescription(u"C:\\drv\\model.dxd", kPartlyMapped);
    EXPECT_EQ(Pairs(dxd.get(), kDescribedDuplex, true), " None>None=1 DuplexShortEdge>DuplexTumble=3");
    // Names of the Unidrv core fill the gaps here: the feature and two options take Duplex, NONE
    // and VERTICAL, while the described SHORT stands in place of HORIZONTAL.
    EXPECT_EQ(Pairs(dxd.get(), kDescribedDuplex, false),
              "Duplex None>NONE=1 DuplexLongEdge>VERTICAL=2 DuplexShortEdge>SHORT=3");
    EXPECT_EQ(Pairs(dxd.get(), kDescribedColour, true), "");
    // With no description the PostScript side has no names to fall back on, so even the feature is
    // empty.
    EXPECT_EQ(Pairs(nullptr, kDescribedDuplex, true), "");
}

}  // namespace
