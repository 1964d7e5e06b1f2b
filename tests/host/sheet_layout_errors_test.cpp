// drvhost sheet over a description whose layout names a tab it does not
// define: the plug-in's sheet entry reports the failure to the core driver
// instead of letting it run through the caller, the sheet ends without the
// plug-in's pages, and the program ends normally (the libraries it loaded
// are freed while the process can still run their clean-up).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "sample_install.h"

namespace {

namespace fs = std::filesystem;
using hosttest::ProcessResult;

constexpr const char* kBrokenPrinter = "Broken Layout Printer";

class SheetLayoutErrorsTest : public hosttest::SamplePrinterHostTest {
protected:
    // A copy of the sample whose sheet of the kind names an undefined tab.
    void InstallWithUndefinedTab(const std::string& hierarchy)
    {
        const fs::path folder = fs::path(io_) / "broken";
        hosttest::CopyFolderLinkingLargeFiles(testsupport::SamplePrinterFolder(), folder);
        const fs::path layout = folder / "kv5500.dxdt";
        std::ifstream in(layout, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string dxdt = text.str();
        const std::string head = "*LayoutHierarchy: " + hierarchy;
        const std::size_t at = dxdt.find(head);
        ASSERT_NE(at, std::string::npos);
        const std::size_t brace = dxdt.find('{', at);
        ASSERT_NE(brace, std::string::npos);
        dxdt.insert(brace + 1, "\r\n    *Tab: TAB_T099_NotDefined");
        fs::remove(layout);
        std::ofstream(layout, std::ios::binary) << dxdt;
        const ProcessResult installed = Run({"install", folder.string(), kBrokenPrinter});
        ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    }
};

TEST_F(SheetLayoutErrorsTest, AnUndefinedTabFailsTheSheetCallAndTheProgramEndsNormally)
{
    const struct {
        const char* kind;
        const char* hierarchy;
    } cases[] = {{"device", "DEVPROP"}, {"document", "DOCPROP"}};
    for (const auto& c : cases) {
        InstallWithUndefinedTab(c.hierarchy);
        WriteHostFile(io_ + "/ok.txt", "ok\n");
        const ProcessResult r = Run({"sheet", kBrokenPrinter, c.kind, "--script", io_ + "/ok.txt"});
        EXPECT_EQ(r.signal, 0) << c.kind << ": " << r.out << r.err;
        EXPECT_EQ(r.exitCode, 1) << c.kind << ": " << r.out << r.err;
        EXPECT_NE(r.err.find("the sheet could not be made"), std::string::npos) << c.kind << ": " << r.err;
        ASSERT_EQ(Run({"remove", kBrokenPrinter}).exitCode, 0);
        fs::remove_all(fs::path(io_) / "broken");
    }
}

}  // namespace
