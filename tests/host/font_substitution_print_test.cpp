// A font substitution made on the printer-properties sheet reaches the job:
// after OK, a document that needs the substituted TrueType face, printed
// with device fonts in place of TrueType fonts, gets the printer's device
// font in its place, and Ghostscript draws its text in that font; printed
// with its TrueType fonts downloaded, it keeps its face.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// What the core writes for a needed font the table replaces with Courier.
constexpr const char* kCourierInPlace =
    "%%IncludeResource: font Courier\r\n/DejaVuSans-Bold/Courier findfont dup length dict begin";

class FontSubstitutionPrintTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (scripts/setup.sh)";
    }

    // The bytes of the job printed from the document that sets ten "i" in
    // DejaVu Sans Bold.
    std::string PrintTrueTypeText(const std::string& name)
    {
        const ProcessResult r = Run({"print", kSamplePrinter,
                                     std::string(KVPF_SOURCE_DIR) + "/tests/host/fixtures/truetype_text.ps",
                                     File(name)});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return ReadHostFile(File(name));
    }

    // The width of what Ghostscript marks on the job's page.
    double DrawnWidth(const std::string& job)
    {
        const std::size_t start = job.find("%!PS");
        if (start == std::string::npos) {
            ADD_FAILURE() << "no PostScript in the job";
            return 0;
        }
        const std::size_t end = job.find("\x1B%-12345X", start);
        const std::string file = File("job.ps"), log = File("gs.log");
        WriteHostFile(file, job.substr(start, end == std::string::npos ? end : end - start));
        const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + std::string(KVPF_SOURCE_DIR) +
                                    "/samples/printer/gs/resident.ps " + file + " > " + log + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadHostFile(log);
        const std::string drawn = ReadHostFile(log);
        const std::size_t at = drawn.find("%%HiResBoundingBox:");
        double left = 0, bottom = 0, right = 0, top = 0;
        if (at == std::string::npos ||
            std::sscanf(drawn.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &left, &bottom, &right, &top) != 4) {
            ADD_FAILURE() << drawn;
            return 0;
        }
        return right - left;
    }

    ProcessResult DeviceSheet(const std::string& script) { return Sheet(script, {.kind = "device"}); }
};

TEST_F(FontSubstitutionPrintTest, SubstitutionMadeOnThePrinterSheetPrintsTheDeviceFontInPlaceOfTheTrueTypeFace)
{
    const std::string before = PrintTrueTypeText("before.prn");
    EXPECT_EQ(before.find("/DejaVuSans-Bold/"), std::string::npos) << "no table, no substitute";

    const ProcessResult set = DeviceSheet("page Advanced Configuration\nitem DejaVu Sans\nselect 12291 Courier\nok\n");
    ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
    // The document's TrueType choice decides whether the table is used:
    // downloading the face (the sample's default) substitutes nothing.
    const std::string downloaded = PrintTrueTypeText("download.prn");
    EXPECT_EQ(downloaded.find("/DejaVuSans-Bold/"), std::string::npos) << "downloaded, no substitute";
    EXPECT_LT(DrawnWidth(downloaded), 110.0);

    const ProcessResult substitute = Run({"set", kSamplePrinter, "TTOption", "SubDev"});
    ASSERT_EQ(substitute.exitCode, 0) << substitute.out << substitute.err;
    const std::string after = PrintTrueTypeText("after.prn");
    EXPECT_NE(after.find(kCourierInPlace), std::string::npos) << "the substitute in the job's setup";
    // Ten "i" of 20 points: Courier's fixed pitch gives each 12 points, far
    // wider than the proportional face's narrow "i".
    EXPECT_GT(DrawnWidth(after), 110.0);

    // Back to downloading the face: the job needs no substitute any more.
    const ProcessResult reset = DeviceSheet("page Advanced Configuration\nitem DejaVu Sans\nselect 12291 #0\nok\n");
    ASSERT_EQ(reset.exitCode, 0) << reset.out << reset.err;
    EXPECT_EQ(PrintTrueTypeText("reset.prn").find("/DejaVuSans-Bold/"), std::string::npos);
}

}  // namespace
