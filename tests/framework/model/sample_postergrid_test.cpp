// The sample printer's poster sizes carry their grid in "*DdmMap:": tiles
// across in bits 8 to 15, tiles down in bits 0 to 7, so that readers of the
// number and readers of the keyword ("AxB") agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_printer_fixture.h"

namespace Kvpf {
namespace {

using papertest::SamplePrinterTest;

TEST_F(SamplePrinterTest, EveryPosterSizeMapsToTheGridItsKeywordNames)
{
    Start();
    const std::vector<std::string> options = Options("PosterMode", 0);
    ASSERT_FALSE(options.empty());
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        std::vector<std::string> values;
        ASSERT_EQ(Manager().GetOptionAttributeList("PosterMode", option, "*DdmMap:", values), S_OK);
        ASSERT_FALSE(values.empty());
        const long n = std::stol(values.front());
        const std::string grid = std::to_string((n / 256) % 256) + "x" + std::to_string(n % 256);
        EXPECT_EQ(grid, option);
    }
}

}  // namespace
}  // namespace Kvpf
