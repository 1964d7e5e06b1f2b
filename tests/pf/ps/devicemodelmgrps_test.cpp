// The settings accessor at print time over the sample printer and the
// PostScript core: its maps, the settings it passes on to the core's
// features, and the job data that sets protected values.
#include "devicemodelmgrps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "cstrecords.h"
#include "documentinfo.h"
#include "framework/model/sample_printer_fixture.h"
#include "jobdatablock.h"

namespace Kvpf {
namespace {

// Builds the accessor over the devmode and core of the sample printer. Setting reads a value from
// the accessor and CoreOption reads it from the core, so a test can tell whether a change reached
// both.
class DeviceModelMgrPSTest : public papertest::SamplePrinterTest {
protected:
    void SetUp() override
    {
        SamplePrinterTest::SetUp();
        Start();
        const WORD coreSize = machine::CoreDevmodeSize(ps_.get());
        // The buffer holds the public DEVMODEW first, then coreSize bytes of the core's private
        // data, then this block. The pointer leads into devmode_, which must not be resized while
        // the accessor is alive.
        auto* block = reinterpret_cast<OemPrivateDevmode*>(devmode_.data() + sizeof(DEVMODEW) + coreSize);
        accessor_ = std::make_unique<CDeviceModelMgrPS>(Printer(), ps_.get(), Devmode(), block);
    }
    void TearDown() override
    {
        // The accessor was given plain pointers to the core and the devmode, so it goes before the
        // base fixture takes those down.
        accessor_.reset();
        SamplePrinterTest::TearDown();
    }
    // The core driver's current option of a feature (the devmode it holds).
    std::string CoreOption(const char* feature)
    {
        const char* option = nullptr;
        // A failed call and a null option give the same marker, which also keeps a null pointer
        // from being turned into a string.
        if (FAILED(ps_->GetOption(nullptr, 0, feature, &option)) ||
            option == nullptr)
            return "<failed>";
        return option;
    }
    std::string Setting(const char* feature)
    {
        std::string option;
        if (FAILED(accessor_->GetOptionA(feature, option))) return "<failed>";
        return option;
    }

    std::unique_ptr<CDeviceModelMgrPS> accessor_;
};

TEST_F(DeviceModelMgrPSTest, MapsComeFromTheDescription)
{
    const auto& features = accessor_->PrintFeatureMap();
    // The counts are asserted first because at() throws for a missing key.
    ASSERT_EQ(features.count("Duplex"), 1u);
    EXPECT_EQ(features.at("Duplex"), "dxdDuplex");
    ASSERT_EQ(features.count("PaperSize"), 1u);
    EXPECT_EQ(features.at("PaperSize"), "PageSize");
    EXPECT_EQ(features.count("OutputBin"), 0u) << "a feature without the attribute is not mapped";

    const auto& papers = accessor_->PpdKeywordMap();
    ASSERT_EQ(papers.count("A4"), 1u);
    EXPECT_EQ(papers.at("A4"), "A4");
    EXPECT_EQ(accessor_->GetPrinterHandle(), Printer());
}

TEST_F(DeviceModelMgrPSTest, MappedSettingReachesTheCoreUnderItsKeyword)
{
    // The two sides use different words for the same choice: the accessor keeps "DuplexLongEdge"
    // while the core receives "DuplexNoTumble".
    ASSERT_EQ(accessor_->SetOptionMapped("Duplex", "DuplexLongEdge"), S_OK);
    EXPECT_EQ(Setting("Duplex"), "DuplexLongEdge");
    EXPECT_EQ(CoreOption("Duplex"), "DuplexNoTumble");

    // Here the feature name changes instead of the option: "PaperSize" becomes the core's
    // "PageSize", and A3 stays A3.
    ASSERT_EQ(accessor_->SetOptionMapped("PaperSize", "A3"), S_OK);
    EXPECT_EQ(CoreOption("PageSize"), "A3");
}

TEST_F(DeviceModelMgrPSTest, SettingsListGoesOutUnderPrefixedNamesButThePaperOnes)
{
    CFinalSolutionsInfo solutions;
    // The entry is named "Duplex", but its effect is read back from "dxdDuplex", with the option
    // translated to "DuplexTumble".
    solutions.AddSolution("Duplex", "DuplexShortEdge");
    solutions.AddSolution("Resolution", "1200dpi");
    EXPECT_TRUE(accessor_->ApplySettingsList(solutions));
    EXPECT_EQ(Setting("dxdDuplex"), "DuplexTumble") << "the mapped feature follows";
    EXPECT_EQ(CoreOption("Resolution"), "1200dpi");
}

TEST_F(DeviceModelMgrPSTest, ValidationPushesEveryMappedSettingToTheCore)
{
    // The qualified call runs the base class version even if the method is overridden, so handing
    // the values to the core is left to ValidateSettings.
    ASSERT_EQ(accessor_->CDeviceModelMgr::SetOptionA("Duplex", "DuplexShortEdge"), S_OK);
    ASSERT_EQ(accessor_->CDeviceModelMgr::SetOptionA("PaperSize", "A5"), S_OK);
    EXPECT_EQ(accessor_->ValidateSettings(), S_OK);
    EXPECT_EQ(CoreOption("Duplex"), "DuplexTumble");
    EXPECT_EQ(CoreOption("PageSize"), "A5");
    EXPECT_EQ(Setting("PaperSize"), "A5");
}

TEST_F(DeviceModelMgrPSTest, JobDataSetsPairsAndUnscramblesProtectedValues)
{
    DocumentInfoPS document;
    // Scrambled with the accessor's own key, since the parser has to get "4711" back through the
    // same accessor.
    const std::string stored = EncodeScrambled("4711", accessor_->GetPasswordKey());
    ASSERT_FALSE(stored.empty());
    std::string pairs = "Duplex";
    // The terminators are added one by one because appending a literal would stop at its first
    // null character. The block is name, null, value, null for each pair, with one more null to
    // end the list.
    pairs += '\0';
    pairs += "DuplexLongEdge";
    pairs += '\0';
    pairs += "SecurePrintPasscode";
    pairs += '\0';
    pairs += stored;
    pairs += '\0';
    pairs += '\0';
    JobDataBlockWriter writer;
    writer.AddRecord(kJobDataTagOemData, pairs);
    const std::vector<BYTE> block = writer.Finish();
    // A return value equal to the block size means that the whole block was consumed.
    ASSERT_EQ(document.ParseJobData(accessor_.get(), static_cast<DWORD>(block.size()), block.data(), nullptr),
              static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(Setting("Duplex"), "DuplexLongEdge");
    EXPECT_EQ(Setting("SecurePrintPasscode"), "4711");
    // Built from iterators, so the embedded nulls are compared as well.
    EXPECT_EQ(std::string(document.jobSettings.oemData.begin(), document.jobSettings.oemData.end()), pairs)
        << "the block is kept as it came, scrambled";
}

TEST_F(DeviceModelMgrPSTest, JobDataSetsOnlyJobSettings)
{
    struct Case {
        const char* feature;
        const char* before;  // the value the printer has
        const char* sent;
        bool taken;
    };
    // The kind of setting decides whether job data may change it: the first two are taken, the
    // other three keep the value they had.
    const Case cases[] = {
        {"Duplex", "None", "DuplexLongEdge", true},                  // devmode setting
        {"AutoConfiguration", "Off", "On", true},                    // installed device option
        {"GetTrayInfomation", "Off", "On", false},                   // device communication
        {"BiDirectionalCommunication", "Off", "On", false},          // printer property
        {"ShareCustomForm", "On", "Off", false},                     // session-only setting
    };
    std::string pairs;
    for (const Case& c : cases) {
        // Each feature first gets a value that differs from the one sent, so a refused setting
        // cannot be mistaken for an accepted one.
        ASSERT_EQ(accessor_->CDeviceModelMgr::SetOptionA(c.feature, c.before), S_OK) << c.feature;
        pairs.append(c.feature).append(1, '\0').append(c.sent).append(1, '\0');
    }
    pairs += '\0';
    DocumentInfoPS document;
    JobDataBlockWriter writer;
    writer.AddRecord(kJobDataTagOemData, pairs);
    const std::vector<BYTE> block = writer.Finish();
    // Refused settings are skipped without failing the parse, which still reports the full block
    // size.
    ASSERT_EQ(document.ParseJobData(accessor_.get(), static_cast<DWORD>(block.size()), block.data(), nullptr),
              static_cast<std::int32_t>(block.size()));
    for (const Case& c : cases) EXPECT_EQ(Setting(c.feature), c.taken ? c.sent : c.before) << c.feature;
}

TEST(MakeFeatureOptionTextTest, WritesBothTextsAndTwoTerminators)
{
    DWORD length = 0;
    // With a null buffer only the length is returned. It counts the two texts without terminators:
    // 11 for "KVSignature" plus 2 for "On" gives 13.
    ASSERT_EQ(MakeFeatureOptionText("KVSignature", nullptr, &length, "On"), S_OK);
    EXPECT_EQ(length, 13u);
    char buffer[20];
    std::memset(buffer, 'x', sizeof(buffer));
    ASSERT_EQ(MakeFeatureOptionText("KVSignature", buffer, &length, "On"), S_OK);
    // Sixteen bytes are written: 11 and a null, 2 and a null, then the closing null. A caller
    // therefore has to reserve three bytes more than the reported length, and the 'x' after them
    // must survive.
    EXPECT_EQ(std::string(buffer, 16), std::string("KVSignature\0On\0\0", 16));
    EXPECT_EQ(buffer[16], 'x');
    EXPECT_EQ(MakeFeatureOptionText(nullptr, buffer, &length, "On"), E_INVALIDARG);
}

}  // namespace
}  // namespace Kvpf
