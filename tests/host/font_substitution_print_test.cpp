// A font substitution made on the printer-properties sheet reaches the job:
// after OK, a document that needs the substituted TrueType face, printed
// with device fonts in place of TrueType fonts, gets the printer's device
// font in its place, and Ghostscript draws its text in that font; printed
// with its TrueType fonts downloaded, it keeps its face.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "win/devmode.h"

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

    // The document printed with the devmode (none: the user's default).
    ProcessResult PrintTrueTypeTextWith(const std::string& devmode, const std::string& name)
    {
        std::vector<std::string> args = {"print", kSamplePrinter};
        if (!devmode.empty()) args.insert(args.end(), {"--devmode", devmode});
        args.insert(args.end(),
                    {std::string(KVPF_SOURCE_DIR) + "/tests/host/fixtures/truetype_text.ps", File(name)});
        return Run(args);
    }

    // The line of a listing that begins with `start`, without it.
    static std::string LineAfter(const std::string& listing, const std::string& start)
    {
        const std::size_t at = listing.find(start);
        if (at == std::string::npos) return "(not listed)";
        const std::size_t from = at + start.size();
        return listing.substr(from, listing.find_first_of(" \n", from) - from);
    }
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

// The TrueType handling is one value on every road: the public field the
// core driver reads holds the choice the sheet, `set` or an application
// made, and a field an application marks is taken as the other marked
// fields are; `options`, `core-options` and the job say the same, and the
// job substitutes the device font exactly when that value says so.
TEST_F(FontSubstitutionPrintTest, TheTrueTypeChoiceIsTheJobsOnEveryRoadAndAMarkedFieldIsTaken)
{
    const ProcessResult table = DeviceSheet("page Advanced Configuration\nitem DejaVu Sans\nselect 12291 Courier\nok\n");
    ASSERT_EQ(table.exitCode, 0) << table.out << table.err;
    // An application's devmode: one kept with the choice, its public field
    // then written and marked as the application writes it.
    const auto application = [&](const std::string& name, const char* kept, const std::string& field) {
        const std::string file = File(name);
        Output({"set", kSamplePrinter, "TTOption", kept, "--devmode", file});
        const std::string set = Output({"core-options", kSamplePrinter, "--devmode", file, "public:TTOption=" + field});
        const std::uint32_t fields = static_cast<std::uint32_t>(std::stoul(LineAfter(set, "  DMFields: ")));
        Output({"core-options", kSamplePrinter, "--devmode", file,
                "public:DMFields=" + std::to_string(fields | DM_TTOPTION)});
        return file;
    };
    struct Road {
        const char* name;
        std::function<std::string()> make;  // the devmode printed ("": the user's default)
        const char* handling;               // what every reader then says
        const char* note;                   // what the print says of the field, or null
    };
    // The Quality tab's choice made on the printing preferences, then OK.
    const auto qualityTab = [&](const std::string& choice) {
        return [&, choice] {
            const ProcessResult r = Sheet("page Quality\nselect CMB_T006_TrueType " + choice + "\nok\n");
            EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
            return std::string();
        };
    };
    const Road roads[] = {
        {"the Quality tab's choice, then OK", qualityTab("SubDev"), "SubDev", nullptr},
        {"the Quality tab's choice back, then OK", qualityTab("Download"), "Download", nullptr},
        {"an application's substitution over a kept download",
         [&] { return application("substitute.dm", "Download", "SubDev"); }, "SubDev", nullptr},
        {"an application's download over a kept substitution",
         [&] { return application("download.dm", "SubDev", "Download"); }, "Download", nullptr},
        {"an application's bitmaps, which the printer does not offer",
         [&] { return application("bitmap.dm", "SubDev", "Bitmap"); }, "SubDev",
         "dmTTOption asks TTOption Bitmap, which the settings do not take: TTOption stays SubDev"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string devmode = road.make();
        const std::vector<std::string> on =
            devmode.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--devmode", devmode};
        std::vector<std::string> options = {"options", kSamplePrinter, "TTOption"};
        options.insert(options.end(), on.begin(), on.end());
        EXPECT_EQ(LineAfter(Output(options), "(list): "), road.handling);
        const ProcessResult printed = PrintTrueTypeTextWith(devmode, "job.prn");
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        if (road.note != nullptr) EXPECT_NE(printed.err.find(road.note), std::string::npos) << printed.err;
        const std::string job = ReadHostFile(File("job.prn"));
        const bool substitutes = std::string(road.handling) == "SubDev";
        EXPECT_EQ(job.find(kCourierInPlace) != std::string::npos, substitutes);
        EXPECT_EQ(DrawnWidth(job) > 110.0, substitutes);
        // The devmode kept (the user's default) or the application's as
        // the core driver shows it: the one the sheet's OK keeps says the
        // choice; an application's says what it marked.
        std::vector<std::string> core = {"core-options", kSamplePrinter};
        core.insert(core.end(), on.begin(), on.end());
        if (devmode.empty()) EXPECT_EQ(LineAfter(Output(core), "  TTOption: "), road.handling);
    }
}

}  // namespace
