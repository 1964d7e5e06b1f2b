/*
 * Checks how paper type keywords turn into the words sent to the device, once for the bypass tray
 * (MSIP) and once for the job (APSP). Both generators run together, so each comparison also fixes
 * that MSIP comes first. The tests replace the whole settings map instead of changing defaults,
 * and a setting left out counts as unreadable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pjlattr_fixture.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

// Adds no set-up, so `defaults` stays empty. ExpectLinesBySettings and ChangeSettings would start
// from an empty map here.
class PaperTypeTest : public PjlAttrFixture {
protected:
    const std::vector<GeneratorMaker> paperTypes = {Make<PjlAttrWriteBypassPaperType>, Make<PjlAttrWritePaperType>};
};

TEST_F(PaperTypeTest, KeywordsBecomeTheDevicesWords)
{
    struct Case {
        const char* keyword;
        const char* bypass;  // null: no line
        const char* job;
    };
    // Several keywords can share a word, as `Thick` and `Thick1` do. The number of a custom type
    // loses its leading zero: `Custom_PaperType05` gives USER5.
    const Case cases[] = {
        {"Plain", "NORMAL", "NORMAL"},
        {"None", "OFF", "OFF"},
        {"Thick", "THICK", "THICK"},
        {"Thick1", "THICK", "THICK"},
        {"Coated", "COATEDPAPER", "COATEDPAPER"},
        {"Coated1", "COATEDPAPER", "COATEDPAPER"},
        {"CoatedBackside", "COATEDPAPERREV", "COATEDPAPERREV"},
        {"Coated1Backside", "COATEDPAPERREV", "COATEDPAPERREV"},
        {"PlainBackside", "USED", "USED"},
        {"Thick1Backside", "THICKSIDE2", "THICKSIDE2"},
        {"Thick2", "SUPERTHICK", "SUPERTHICK"},
        {"Thick_FS", "THICK1FINISHERS", "THICK1FINISHERS"},
        {"OHP", "TRANSPARENCY", "TRANSPARENCY"},
        {"Tab1", "TABTHICK1", "TABTHICK1"},
        {"Glossy", "EXLUSTERPAPER", "EXLUSTERPAPER"},
        {"Custom_PaperType05", "USER5", "USER5"},
        {"Other", "OTHER", "OTHER"},
        // Only the bypass tray takes envelopes on their back side.
        {"EnvelopeBackside", "ENVELOPEREV", nullptr},
        {"Envelope", "ENVELOPE", "ENVELOPE"},
        // Keywords match whole and with case.
        {"plain", nullptr, nullptr},
        {"Plain ", nullptr, nullptr},
        {"Transparency", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The same keyword goes into both settings, so one row shows where the two generators
        // agree and where only one has a word.
        settings.options = {{"BypassPaperType", c.keyword}, {"PaperType", c.keyword}};
        std::string expected;
        // The null check must come before the concatenation, which may not be given a null
        // pointer.
        if (c.bypass) expected += PclAttr(std::string("MSIP=") + c.bypass);
        if (c.job) expected += PclAttr(std::string("APSP=") + c.job);
        EXPECT_EQ(RunList(paperTypes, kJclFullHeader, kPdlPclXl), expected);
    }
}

TEST_F(PaperTypeTest, LinesByJobTypeAndLanguage)
{
    settings.options = {{"BypassPaperType", "Recycled"}, {"PaperType", "Thick2A"}};
    // The stored job changes only APSP, to OFF; the bypass line still follows its setting.
    ExpectLinesByJob(paperTypes,
                     {
                         {"NormalPrint", kPdlPclXl, kJclFullHeader, PclAttr("MSIP=RECYCLE") + PclAttr("APSP=THICK2A")},
                         {"DelayedPrint", kPdlPlw, kJclBareAttributes, "@MSIP=RECYCLE\n@APSP=THICK2A\n"},
                         {"NormalPrint", kPdlPclXl, kJclPjlSetOnly, ""},
                         // A stored job takes its paper when it is printed from the box.
                         {"SaveToMailBox", kPdlPclXl, kJclFullHeader, PclAttr("MSIP=RECYCLE") + PclAttr("APSP=OFF")},
                         {"NormalPrint", kPdlPostScript, kJclFullHeader, ""},
                         {"Fax", kPdlPclXl, kJclFullHeader, ""},
                         {"Form", kPdlPlw, kJclFullHeader, ""},
                     });
}

TEST_F(PaperTypeTest, UnreadableSettingsWriteNoLine)
{
    // One setting at a time, to show that a missing one drops its own line and leaves the other.
    settings.options = {{"PaperType", "Label2"}};
    EXPECT_EQ(RunList(paperTypes, kJclFullHeader, kPdlPclXl), PclAttr("APSP=LABELPAPER2"));
    settings.options = {{"BypassPaperType", "Label3"}};
    EXPECT_EQ(RunList(paperTypes, kJclFullHeader, kPdlPclXl), PclAttr("MSIP=LABELPAPER3"));
    JobType("SaveToMailBox");
    // With no settings left, OFF can only come from the job type, so a stored job gets its APSP
    // line even without a paper type.
    settings.options.clear();
    EXPECT_EQ(RunList(paperTypes, kJclFullHeader, kPdlPclXl), PclAttr("APSP=OFF"));
}

}  // namespace
}  // namespace Kvpf
