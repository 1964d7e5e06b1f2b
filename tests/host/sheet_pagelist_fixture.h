// drvhost sheet on the sample's Special Pages tab: a devmode of the test's
// own, the stored list set and read back through the host program, and the
// rows and control lines of a sheet's listing.
#pragma once

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace hosttest {

class SheetSpecialPagesTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        devmode_ = io_ + "/special.dm";
    }

    void Store(const std::string& summary)
    {
        ASSERT_EQ(Run({"set-value", kSamplePrinter, "SpecialPagesSummary", summary, "--devmode", devmode_}).exitCode, 0);
    }

    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet("page Special Pages\n" + script, {.devmode = devmode_});
    }

    // The stored list in hex, as "values" shows its start.
    std::string Stored()
    {
        const std::string out = Output({"values", kSamplePrinter, "--devmode", devmode_});
        const std::size_t at = out.find("SpecialPagesSummary:");
        const std::size_t start = out.find("value \"", at) + 7;
        return out.substr(start, out.find('"', start) - start);
    }

    // The rows of the list's last listing.
    static std::vector<std::string> LastRows(const std::string& out)
    {
        const std::size_t list = out.rfind("LST_T010_SpecialPagesSummary\n");
        std::vector<std::string> rows;
        std::size_t at = out.find('\n', list) + 1;
        while (out.compare(at, 9, "    row #") == 0) {
            const std::size_t end = out.find('\n', at);
            rows.push_back(out.substr(at + 4, end - at - 4));
            at = end + 1;
        }
        return rows;
    }

    static std::string LastLineOf(const std::string& out, const std::string& entry)
    {
        const std::size_t at = out.rfind(" " + entry + "\n");
        if (at == std::string::npos) return {};
        const std::size_t start = out.find_first_not_of(' ', out.rfind('\n', at) + 1);
        return out.substr(start, at - start + entry.size() + 1);
    }

    std::string devmode_;
};

}  // namespace hosttest
