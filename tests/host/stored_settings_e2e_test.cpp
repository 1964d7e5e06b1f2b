// One machine through a driver update: a stored default and a document's
// devmode exist, a broken update is refused without touching anything, and a
// working update (installed for a second printer of the same driver) changes
// the description under both; the stored default is rebuilt and the
// document keeps its values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace {

namespace fs = std::filesystem;
using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class StoredSettingsTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const char* name) const { return io_ + "/" + name; }

    // A copy of the sample's folder with `from` replaced by `to` in one file
    // (in the file's own line ends).
    std::string UpdatedSample(const char* folderName, const char* file, std::string from, std::string to)
    {
        const std::string folder = io_ + "/" + folderName;
        fs::create_directories(folder);
        hosttest::CopyFolderLinkingLargeFiles(testsupport::SamplePrinterFolder(), folder);
        std::string text = ReadHostFile(folder + "/" + file);
        if (text.find("\r\n") != std::string::npos)
            for (std::string* s : {&from, &to})
                for (std::size_t at = s->find('\n'); at != std::string::npos; at = s->find('\n', at + 2))
                    s->replace(at, 1, "\r\n");
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        WriteHostFile(folder + "/" + file, text);
        return folder;
    }
};

TEST_F(StoredSettingsTest, ADriverUpdateKeepsTheDocumentsValuesAndABrokenOneChangesNothing)
{
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", File("default.dm")}).exitCode, 0);
    for (const auto& [feature, value] : {std::pair{"ImageQuality", "HighQuality"}, std::pair{"OutputPaperSize", "A3"}})
        ASSERT_EQ(Run({"set-value", kSamplePrinter, feature, value, "--devmode", File("doc.dm")}).exitCode, 0);

    // A broken update: refused, and the stored default is still served.
    const std::string broken = UpdatedSample("broken", "kv5500.dxd", "\n", "\n*Feature: Open\n{\n");
    ProcessResult refused = Run({"install", broken, "Second Printer"});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find("/broken/"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(": lack of close brace"), std::string::npos) << refused.err;
    EXPECT_EQ(Run({"describe", kSamplePrinter}).exitCode, 0);
    EXPECT_NE(Output({"devmode", kSamplePrinter, "default", File("again.dm")}).find("the stored default"),
              std::string::npos);

    // A working update of the shared driver moves OutputPaperSize behind
    // ImageQuality; the installed ".dxdm" is the shipped one again.
    const std::string update =
        UpdatedSample("update", "kv5500_paper.dxi", "*DMOrder: 0110", "*DMOrder: 0415");
    ProcessResult installed = Run({"install", update, "Second Printer"});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;

    const std::string rebuilt = Output({"devmode", kSamplePrinter, "default", File("new-default.dm")});
    EXPECT_NE(rebuilt.find("a new default from the description"), std::string::npos) << rebuilt;
    const std::string values = Output({"values", kSamplePrinter, "--devmode", File("doc.dm")});
    EXPECT_NE(values.find("values carried over by keyword"), std::string::npos) << values;
    EXPECT_NE(values.find("\n  ImageQuality: CHAR PickOne"), std::string::npos);
    for (const auto& [feature, value] : {std::pair{"ImageQuality", "HighQuality"}, std::pair{"OutputPaperSize", "A3"}}) {
        const std::size_t at = values.find(std::string("\n  ") + feature + ": ");
        ASSERT_NE(at, std::string::npos) << feature;
        const std::string line = values.substr(at, values.find('\n', at + 1) - at);
        EXPECT_NE(line.find(std::string("value \"") + value + "\""), std::string::npos) << line;
    }
}

}  // namespace
