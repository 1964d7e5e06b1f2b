// Devmodes across an update of the installed description: the stored default
// and the documents' private blocks were written under the old layout of the
// feature values; after the update each surviving value reads right or at
// its default, never as another feature's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// A devmode feature in front of every other one, larger than the one lost.
constexpr const char* kGainedFeature = R"(*Feature: GainedTray
{
    *Name: "Gained tray"
    *OEMDataType: OEMDM_MUST
    *DataType: STR(16)
    *InputType: Text
    *DMOrder: 0001
    *DefaultOption: Second
}

*Feature: OutputPaperSize
)";

class DevmodeLayoutTest : public hosttest::SamplePrinterHostTest {
protected:
    // Replaces `from` by `to` in an installed file, in the file's own line
    // ends.
    void EditInstalled(const std::u16string& file, std::string from, std::string to)
    {
        const std::string path = Host(testsupport::DriverFolder() + file);
        std::string text = ReadHostFile(path);
        if (text.find("\r\n") != std::string::npos) {
            for (std::string* s : {&from, &to})
                for (std::size_t at = s->find('\n'); at != std::string::npos; at = s->find('\n', at + 2))
                    s->replace(at, 1, "\r\n");
        }
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteHostFile(path, text);
    }

    // The installed description gains GainedTray in front, GraphicsMode
    // leaves the devmode and OutputPaperSize moves behind ImageQuality.
    void UpdateDescription()
    {
        EditInstalled(u"kv5500_paper.dxi", "*Feature: OutputPaperSize\n", kGainedFeature);
        EditInstalled(u"kv5500_paper.dxi", "*DMOrder: 0110", "*DMOrder: 0415");
        EditInstalled(u"kv5500_job.dxi", "*Name: \"Graphics Mode\"\n    *OEMDataType: OEMDM_MUST",
                      "*Name: \"Graphics Mode\"\n    *OEMDataType: TEMPORARY");
    }

    static std::string Line(const std::string& out, const std::string& feature)
    {
        const std::size_t at = out.find("\n  " + feature + ": ");
        if (at == std::string::npos) return "(no line for " + feature + ")";
        return out.substr(at + 3, out.find('\n', at + 1) - at - 3);
    }

    static std::uint32_t BlockSize(const std::string& sizeOutput)
    {
        return static_cast<std::uint32_t>(std::stoul(sizeOutput.substr(sizeOutput.find(": ") + 2)));
    }
};

TEST_F(DevmodeLayoutTest, OldBlocksReadEachSurvivingValueRightOrAtItsDefault)
{
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", File("default.dm")}).exitCode, 0);
    const std::uint32_t oldSize = BlockSize(Output({"devmode", kSamplePrinter, "size"}));
    for (const auto& [feature, value] : {std::pair{"ImageQuality", "HighQuality"}, std::pair{"OutputPaperSize", "A3"},
                                         std::pair{"GraphicsMode", "Raster"}}) {
        ProcessResult set = Run({"set-value", kSamplePrinter, feature, value, "--devmode", File("doc.dm")});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }
    // A block naming a layout no store kept.
    std::string unknown = ReadHostFile(File("doc.dm"));
    std::uint16_t offset = 0;
    std::memcpy(&offset, unknown.data() + 220 + 114, 2);
    unknown[220 + offset + 26] = '\x5A';
    unknown[220 + offset + 27] = '\x5A';
    WriteHostFile(File("unknown.dm"), unknown);

    UpdateDescription();

    // The stored default is of the old layout: it is rebuilt at the new size.
    const std::uint32_t newSize = BlockSize(Output({"devmode", kSamplePrinter, "size"}));
    EXPECT_NE(newSize, oldSize);
    const std::string rebuilt = Output({"devmode", kSamplePrinter, "default", File("new-default.dm")});
    EXPECT_NE(rebuilt.find("a new default from the description (" + std::to_string(newSize) + " bytes)"),
              std::string::npos)
        << rebuilt;
    EXPECT_NE(Output({"devmode", kSamplePrinter, "default", File("again.dm")}).find("the stored default"),
              std::string::npos);

    // The core driver's conversion of the document's block.
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "convert", File("doc.dm"), File("converted.dm")}).exitCode, 0);
    const std::string shown = Output({"show-devmode", kSamplePrinter, File("converted.dm")});
    EXPECT_NE(shown.find("\nImageQuality             =  HighQuality\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nOutputPaperSize          =  A3\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nGainedTray               =  Second\n"), std::string::npos) << shown;

    // The settings commands read the untouched old file the same way.
    const std::string values = Output({"values", kSamplePrinter, "--devmode", File("doc.dm")});
    EXPECT_NE(values.find("values carried over by keyword"), std::string::npos) << values;
    EXPECT_NE(Line(values, "ImageQuality").find("value \"HighQuality\""), std::string::npos) << values;
    EXPECT_NE(Line(values, "OutputPaperSize").find("value \"A3\""), std::string::npos) << values;
    EXPECT_NE(Line(values, "GainedTray").find("value \"Second\""), std::string::npos) << values;

    // A block of a layout nobody kept takes the defaults, and says so.
    const std::string dropped = Output({"values", kSamplePrinter, "--devmode", File("unknown.dm")});
    EXPECT_NE(dropped.find("its values are the defaults"), std::string::npos) << dropped;
    EXPECT_NE(Line(dropped, "ImageQuality").find("value \"Standard\""), std::string::npos) << dropped;
    EXPECT_NE(Line(dropped, "OutputPaperSize").find("value \"SameAsPaperSize\""), std::string::npos) << dropped;
}

TEST_F(DevmodeLayoutTest, AnUnchangedDescriptionKeepsTheStoredDefaultAndTheDocumentsValues)
{
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", File("default.dm")}).exitCode, 0);
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "ImageQuality", "HighQuality", "--devmode", File("doc.dm")}).exitCode, 0);
    EXPECT_NE(Output({"devmode", kSamplePrinter, "default", File("again.dm")}).find("the stored default"),
              std::string::npos);
    // Blocks written before they named their layout (identity 0) read as
    // they always did.
    std::string legacy = ReadHostFile(File("doc.dm"));
    std::uint16_t offset = 0;
    std::memcpy(&offset, legacy.data() + 220 + 114, 2);
    legacy[220 + offset + 26] = 0;
    legacy[220 + offset + 27] = 0;
    WriteHostFile(File("legacy.dm"), legacy);
    for (const char* file : {"doc.dm", "legacy.dm"}) {
        const std::string values = Output({"values", kSamplePrinter, "--devmode", File(file)});
        EXPECT_EQ(values.find("carried over"), std::string::npos) << values;
        EXPECT_NE(Line(values, "ImageQuality").find("value \"HighQuality\""), std::string::npos) << values;
    }
}

}  // namespace
