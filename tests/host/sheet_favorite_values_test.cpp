// A favorite chosen on the Paper Output tab applies every value it holds,
// an empty one too: a watermark chosen before is gone after choosing a
// favorite saved without one, and the devmode saved by OK shows it.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetFavoriteValuesTest : public hosttest::SamplePrinterHostTest {
protected:
    // Runs the document sheet over the devmode FILE with the script, which
    // must end in OK.
    void SheetOk(const std::string& devmode, const std::string& script)
    {
        WriteHostFile(File("favorite.txt"), script);
        const ProcessResult r =
            Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", File("favorite.txt")});
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        ASSERT_NE(r.out.find("result ok"), std::string::npos) << r.out;
    }

    // A favorite saved from a devmode with the watermark (none for empty).
    void SaveFavoriteWithWatermark(const std::string& favorite, const std::string& watermark)
    {
        const std::string devmode = File(favorite + ".dm");
        if (!watermark.empty())
            SheetOk(devmode, "page Watermark\nselect LST_T014_Watermark " + watermark + "\nok\n");
        ASSERT_EQ(DevmodeValue(devmode, "wmName"), watermark);
        Output({"favorites", kSamplePrinter, "save", favorite, "--devmode", devmode});
    }
};

TEST_F(SheetFavoriteValuesTest, ChoosingAFavoriteReplacesTheWatermarkWithItsOwnEvenAnEmptyOne)
{
    const struct {
        const char* favorite;
        const char* watermark;  // the favorite's, and the job's after choosing it
    } cases[] = {
        {"Unmarked", ""},
        {"Secret", "CONFIDENTIAL"},
    };
    for (const auto& c : cases) SaveFavoriteWithWatermark(c.favorite, c.watermark);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.favorite);
        const std::string job = File(std::string("job-") + c.favorite + ".dm");
        SheetOk(job, "page Watermark\nselect LST_T014_Watermark DRAFT\nok\n");
        ASSERT_EQ(DevmodeValue(job, "wmName"), "DRAFT") << "the watermark chosen before";
        SheetOk(job, std::string("page Paper Output\nanswer ok\nselect CMB_T003_SelectFavoriteName ") + c.favorite +
                         "\nok\n");
        EXPECT_EQ(DevmodeValue(job, "wmName"), c.watermark);
    }
}

}  // namespace
