// The security-marking link on the sample printer, as a person reaches it
// through drvhost: the product's stand-in (samples/outside/glbproduct.cpp)
// installed with "outside-install security-marking", the watermark tab's
// button, its dialog, the conflict check of the apply step, and the marking
// blocks of a PCL job under the Unidrv core.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kGlbButtonEntry[] = "BTN_T014_OpenGlimsureSettings";

class GlbE2eTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (HasFatalFailure()) return;
        // The page-description language of the printer (its printer data,
        // which jobs read) and of the sheet's devmode.
        Output({"set", kSamplePrinter, "PDLKind", "PCL", "--kind", "7"});
        Output({"set", kSamplePrinter, "PDLKind", "PCL", "--devmode", io_ + "/job.dm"});
        Output({"set", kSamplePrinter, "PaperSize", "A4", "--devmode", io_ + "/job.dm"});
        // The devmode file as the sheet writes it, with the printer's
        // settings taken over.
        const ProcessResult r = Sheet("ok\n");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    void Install(const std::string& variant)
    {
        const ProcessResult r = Run({"outside-install", "security-marking", variant});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    void Setting(const std::string& name, const std::string& value) { Output({"setting", name, value}); }
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = io_ + "/job.dm"});
    }
    // The state word of the button in the sheet's listing of the watermark page.
    static std::string ButtonState(const std::string& out)
    {
        const std::size_t entry = out.find(kGlbButtonEntry);
        if (entry == std::string::npos) return "<not listed>";
        const std::size_t line = out.rfind('\n', entry) + 1;
        // "  1318 Button STATE ..."
        const std::size_t first = out.find(' ', out.find("Button", line));
        return out.substr(first + 1, out.find(' ', first + 1) - first - 1);
    }
    ProcessResult Print(const std::vector<std::string>& sets)
    {
        std::vector<std::string> args{"print", kSamplePrinter, "--core", "unidrv", "--set", "PDLKind=PCL",
                                      "--set", "PaperSize=A4"};
        for (const std::string& set : sets) {
            args.push_back("--set");
            args.push_back(set);
        }
        args.push_back(std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps");
        args.push_back(io_ + "/job.prn");
        return Run(args);
    }
    std::string Job() { return ReadHostFile(io_ + "/job.prn"); }
    std::string ProductLog() { return ReadHostFile(Root() + "/drive_c/ProgramData/KvpfOutside/glb.log"); }
    // The job devmode's "Glimsure".
    std::string Marking()
    {
        const std::string values = Output({"values", kSamplePrinter, "--devmode", io_ + "/job.dm"});
        const std::size_t line = values.find("Glimsure:");
        if (line == std::string::npos) return "<missing>";
        const std::size_t value = values.find("value \"", line);
        return values.substr(value + 7, values.find('"', value + 7) - value - 7);
    }
};

TEST_F(GlbE2eTest, InstalledProductTakesTheDialogsSettingsChecksTheApplyAndMarksThePclJob)
{
    Install("full");

    // The button is shown; the accepted dialog turns the marking on.
    ProcessResult r = Sheet("page Watermark\nclick " + std::string(kGlbButtonEntry) + "\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ButtonState(r.out), "enabled") << r.out;
    EXPECT_THAT(r.out, HasSubstr("result ok"));
    EXPECT_EQ(Marking(), "On") << r.out;
    std::string log = ProductLog();
    EXPECT_THAT(log, HasSubstr("create printer=" + std::string(kSamplePrinter)));
    EXPECT_THAT(log, HasSubstr("pdl=PCLXL model=1033"));
    // A4's paper number for item 8; PCL without fitting to a new page: 267.
    EXPECT_THAT(log, HasSubstr(" 8=9 262=267\n"));
    EXPECT_THAT(log, HasSubstr("owner=yes size=16 -> 1"));

    // With settings to check, a conflict the product reports keeps the page.
    Setting("glb_conflict", "0");
    r = Sheet("page Watermark\nclick " + std::string(kGlbButtonEntry) + "\napply\n");
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out + r.err, HasSubstr("Apply stopped"));
    EXPECT_THAT(ProductLog(), HasSubstr("-> 0\n"));
    Setting("glb_conflict", "1");
    r = Sheet("page Watermark\nclick " + std::string(kGlbButtonEntry) + "\napply\nok\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    // The job carries the marking settings, the renderer's data and the
    // number of outputs the product reported.
    Setting("glb_outputs", "3");
    r = Print({"Glimsure=On"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string job = Job();
    const std::size_t settings = job.find("  record 0x2005 ");
    const std::size_t renderer = job.find("  record 0x2006 8 bytes");
    const std::size_t counts = job.find("  record 0x2007 8 bytes");
    ASSERT_NE(settings, std::string::npos) << job;
    EXPECT_LT(job.find("  record 0x2004 768 bytes"), settings) << job;
    EXPECT_LT(settings, renderer) << job;
    EXPECT_LT(renderer, counts) << job;
    EXPECT_LT(counts, job.find("  record 0x2008 12 bytes")) << job;
    log = ProductLog();
    // The renderer's own data ("marks-v1") goes to the product as the second block.
    EXPECT_THAT(log, HasSubstr(" 6d61726b732d7631 -> 1"));
    EXPECT_THAT(log, HasSubstr("-> 3\n"));
}

TEST_F(GlbE2eTest, DialogAnswersOtherThanAcceptChangeNothing)
{
    Install("full");
    struct Case {
        const char* dialog;
        bool message;
    };
    const Case cases[] = {{"cancel", false}, {"fail", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        Setting("glb_dialog", c.dialog);
        const ProcessResult r = Sheet("page Watermark\nanswer ok\nclick " + std::string(kGlbButtonEntry) + "\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(::testing::Value(r.out, HasSubstr("An unexpected error occurred.")), c.message) << r.out;
        EXPECT_EQ(Marking(), "Off");
    }
}

TEST_F(GlbE2eTest, UnregisteredDriverHidesTheButtonAndPrintsUnmarkedOnlyWithoutMarkingAsked)
{
    Install("unregistered");
    ProcessResult r = Sheet("page Watermark\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ButtonState(r.out), "hidden") << r.out;

    r = Print({"Glimsure=Off"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(Job(), Not(HasSubstr("record 0x2005")));

    r = Print({"Glimsure=On"});
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out + r.err, HasSubstr("cannot be printed with its security marking"));
    EXPECT_EQ(ProductLog(), "") << "the product is never asked for an unregistered driver";
}

TEST_F(GlbE2eTest, WithoutTheProductTheButtonIsHidden)
{
    const ProcessResult r = Sheet("page Watermark\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ButtonState(r.out), "hidden") << r.out;
}

}  // namespace
