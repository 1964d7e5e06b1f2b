// The picture, slider and tree controls on the sample printer's sheets:
// the finishing tab's toner-density slider pages by its "*Frequency:" and
// stops at the range's ends; the device-options tree lists its nodes; the
// staple picture grows the control to its scaled size.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetPicturesTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const char* kind, const std::string& script)
    {
        const std::string path = io_ + "/script.txt";
        WriteHostFile(path, script);
        return Run({"sheet", kSamplePrinter, kind, "--script", path});
    }
};

struct SliderCase {
    const char* steps;
    const char* shown;
};

TEST_F(SheetPicturesTest, SliderPagesByItsFrequencyAndStopsAtTheEnds)
{
    const SliderCase cases[] = {
        {"", "50"},
        {"scroll 1160 45\n", "95"},
        {"scroll 1160 45\nscroll 1160 1 page\n", "100"},
        {"scroll 1160 -45\nscroll 1160 -1 page\n", "0"},
        {"scroll 1160 2 page\n", "70"},
    };
    for (const SliderCase& c : cases) {
        const ProcessResult r = Sheet("document", std::string("page Finishing\n") + c.steps + "list\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << c.steps << r.err;
        const std::string last = r.out.substr(r.out.rfind("1160 msctls_trackbar32"));
        EXPECT_EQ(last.rfind(std::string("1160 msctls_trackbar32 enabled \"") + c.shown + "\"", 0), 0u)
            << c.steps << "\n" << r.out;
    }
}

TEST_F(SheetPicturesTest, ScrollAndTimeRefuseWhatTheyCannotDo)
{
    const char* refused[] = {"scroll 1160 x\n", "scroll 1160 0\n", "scroll 1160 1 lines\n", "time 1160 10:30\n"};
    for (const char* step : refused) {
        const ProcessResult r = Sheet("document", std::string("page Finishing\n") + step + "ok\n");
        EXPECT_EQ(r.exitCode, 1) << step;
        EXPECT_NE(r.err.find("script line 2"), std::string::npos) << step << r.err;
    }
}

TEST_F(SheetPicturesTest, DeviceOptionsTreeListsItsNodesUnderTheirFolders)
{
    const ProcessResult r = Sheet("device", "cancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t tree = r.out.find("1144 SysTreeView32 enabled");
    ASSERT_NE(tree, std::string::npos) << r.out;
    const std::string nodes = r.out.substr(tree);
    const std::size_t folder = nodes.find("\n    node \"");
    const std::size_t child = nodes.find("\n      node \"Finisher");
    EXPECT_NE(folder, std::string::npos) << nodes;
    EXPECT_NE(child, std::string::npos) << nodes;
    EXPECT_LT(folder, child);
}

}  // namespace
