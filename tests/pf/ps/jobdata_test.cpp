// The job-data block parser: what each record does to the document state,
// and the walk that stays inside the block and needs its end record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "documentinfo.h"
#include "jobdatablock.h"
#include "jobinforecord.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// The size is asked for first, because the record is written into a buffer the caller has to
// provide.
std::vector<BYTE> SerializedRecord(const char* documentName)
{
    JobInfoRecord record;
    JobInfoCreate(record);
    JobInfoSetString(record, kJobInfoDocumentName, documentName);
    std::vector<BYTE> bytes(JobInfoSerializedSize(record));
    JobInfoSerialize(record, bytes.data(), bytes.size());
    return bytes;
}

// The answer is the size of the block when the walk reaches the end record and each record was
// taken, and -1 otherwise.
std::int32_t Parse(DocumentInfoPS& document, const std::vector<BYTE>& block)
{
    return document.ParseJobData(nullptr, static_cast<DWORD>(block.size()), block.data(), nullptr);
}

// The settings record is created before each test, so that a job-info record has an initialized
// one to land in.
class JobDataTest : public ::testing::Test {
protected:
    void SetUp() override { JobInfoCreate(document_.jobSettings.record); }
    DocumentInfoPS document_;
};

// Each case spoils a fresh copy of a valid empty block in one place, so a refusal can be put down
// to that one change.
TEST_F(JobDataTest, MalformedBlocksAreRefused)
{
    JobDataBlockWriter empty;
    const std::vector<BYTE> good = empty.Finish();
    struct Case {
        const char* name;
        std::size_t offset;  // where the fault is written (or the cut, for size changes)
        // Ignored when the case cuts the block.
        std::uint32_t value;
        bool cut;
    };
    // The offsets follow the 20-byte header: magic at 0, header size at 4, version at 8, record
    // count at 12. 0x80000000 is negative once read as a signed 32-bit number. Cutting at 15
    // leaves part of a header; cutting at 20 leaves a whole one with no end record behind it.
    const Case cases[] = {
        {"another magic", 0, 0xFFFFFFFD, false},
        {"header size below 12", 4, 8, false},
        {"version 0xFFFF", 8, 0xFFFF, false},
        {"negative record count", 12, 0x80000000, false},
        {"header size past the block", 4, 0x7FFFFFF0, false},
        {"shorter than a header", 15, 0, true},
        {"no end record", 20, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> block = good;
        if (c.cut)
            block.resize(c.offset);
        else
            win::StoreLe32(block, c.offset, c.value);
        EXPECT_EQ(Parse(document_, block), -1);
    }
    // 28 is the size of a valid empty block, so it is the null pointer that gets refused here, not
    // the length.
    EXPECT_EQ(document_.ParseJobData(nullptr, 28, nullptr, nullptr), -1);
}

TEST_F(JobDataTest, EmptyBlockIsTakenAndChangesNothing)
{
    JobDataBlockWriter writer;
    const std::vector<BYTE> block = writer.Finish();
    // 20 bytes of header and 8 for the end record.
    ASSERT_EQ(block.size(), 28u);
    EXPECT_EQ(Parse(document_, block), 28);
    EXPECT_FALSE(document_.hasJobSettings);
    EXPECT_TRUE(document_.jobSettings.faxCoverSheet.empty());
}

TEST_F(JobDataTest, RecordsRunningPastTheBlockEndTheWalk)
{
    JobDataBlockWriter writer;
    writer.AddRecord(kJobDataTagBlock2005, "first");
    writer.AddRecord(kJobDataTagBlock2006, "second");
    std::vector<BYTE> block = writer.Finish();
    // The second record claims more bytes than the block holds.
    const std::size_t second = 20 + 8 + 8;
    // The second record starts at 36: the header's 20, a record head of 8, and "first" padded from
    // 5 bytes to 8. Its length field is 4 bytes in. Added up in 32 bits, 44 + 0xFFFFFFF0 wraps to
    // 28, which looks like a place inside the block, so the length has to be held against the
    // bytes that remain.
    win::StoreLe32(block, second + 4, 0xFFFFFFF0);
    EXPECT_EQ(Parse(document_, block), -1);
    EXPECT_EQ(std::string(document_.jobSettings.block2005.begin(), document_.jobSettings.block2005.end()), "first")
        << "records before the fault stay applied";
    EXPECT_TRUE(document_.jobSettings.block2006.empty());
}

// Bad content differs from a bad length: the record's size is still right, so the walk can step
// over it and apply the cover sheet behind it. The failure is remembered and turns the final
// answer into -1.
TEST_F(JobDataTest, FailedRecordMakesTheAnswerFailButLaterRecordsApply)
{
    std::vector<BYTE> wrongMagic = SerializedRecord("Report");
    // Flipping the first byte spoils the magic and leaves the size as it was.
    wrongMagic[0] ^= 0xFF;
    const std::vector<BYTE> cover = MakeCoverSheetRecord("%%cover sheet");
    JobDataBlockWriter writer;
    writer.AddRecord(kJobDataTagJobInfo, wrongMagic.data(), static_cast<std::uint32_t>(wrongMagic.size()));
    writer.AddRecord(kJobDataTagCoverSheet, cover.data(), static_cast<std::uint32_t>(cover.size()));
    EXPECT_EQ(Parse(document_, writer.Finish()), -1);
    EXPECT_FALSE(document_.hasJobSettings);
    EXPECT_EQ(document_.jobSettings.faxCoverSheet, cover);
}

TEST_F(JobDataTest, EachTagReachesItsPlace)
{
    const std::vector<BYTE> record = SerializedRecord("Minutes");
    // The length is given because the text holds zeros: 7 + 1 + 4 + 1 for the pair, and one more
    // zero to close the list.
    const std::string pairs("Collate\0True\0\0", 14);
    const DWORD values[2] = {7, 9};
    JobDataBlockWriter writer;
    writer.AddRecord(kJobDataTagIgnored, "x");
    writer.AddRecord(kJobDataTagJobInfo, record.data(), static_cast<std::uint32_t>(record.size()));
    writer.AddRecord(kJobDataTagOemData, pairs);
    writer.AddRecord(kJobDataTagAccepted, "y");
    writer.AddRecord(kJobDataTagBlock2005, "five");
    writer.AddRecord(kJobDataTagBlock2006, "six");
    writer.AddRecord(kJobDataTagValues2007, values, sizeof(values));
    writer.AddRecord(kJobDataTagRawBlock, "raw");
    // A tag the parser doesn't know is passed over without failing the block, as the full size
    // returned below shows.
    writer.AddRecord(0x7777, "unknown");
    const std::vector<BYTE> block = writer.Finish();
    ASSERT_EQ(Parse(document_, block), static_cast<std::int32_t>(block.size()));

    const JobSettings& settings = document_.jobSettings;
    EXPECT_TRUE(document_.hasJobSettings);
    EXPECT_STREQ(JobInfoGetString(settings.record, kJobInfoDocumentName), "Minutes");
    EXPECT_EQ(std::string(settings.oemData.begin(), settings.oemData.end()), pairs);
    EXPECT_EQ(std::string(settings.block2005.begin(), settings.block2005.end()), "five");
    EXPECT_EQ(std::string(settings.block2006.begin(), settings.block2006.end()), "six");
    EXPECT_EQ(settings.values2007[0], 7u);
    EXPECT_EQ(settings.values2007[1], 9u);
    // The raw block carries a flag and a type beside its bytes, and the three must be set
    // together.
    EXPECT_TRUE(document_.hasRawBlock);
    EXPECT_EQ(document_.rawBlockType, kRawBlockType);
    EXPECT_EQ(std::string(document_.rawBlock.begin(), document_.rawBlock.end()), "raw");
}

// The longer second block shows a true replacement: 40 bytes must remain, neither 52 from
// appending nor 12 from keeping the old size.
TEST_F(JobDataTest, StoredBlocksAreReplacedWholeAndEmptiedByNoBytes)
{
    const std::string twelve(12, 'a');
    const std::string forty(40, 'b');
    JobDataBlockWriter writer;
    writer.AddRecord(kJobDataTagRawBlock, twelve);
    writer.AddRecord(kJobDataTagRawBlock, forty);
    writer.AddRecord(kJobDataTagBlock2005, "kept?");
    writer.AddRecord(kJobDataTagBlock2005, "");
    ASSERT_GT(Parse(document_, writer.Finish()), 0);
    EXPECT_EQ(std::string(document_.rawBlock.begin(), document_.rawBlock.end()), forty);
    EXPECT_TRUE(document_.jobSettings.block2005.empty()) << "a record of no bytes empties the block";
}

TEST_F(JobDataTest, CoverSheetTextMustEndInsideItsRecord)
{
    struct Case {
        const char* name;
        std::uint32_t textLength;
        bool terminated;
        // Just the sign counts: a positive value stands for the size of the whole block.
        std::int32_t answer;
    };
    const Case cases[] = {
        {"text as long as the record", 64, true, -1},
        {"length far past the record", 0xFFFFFFF0, true, -1},
        {"no terminator", 5, false, -1},
        {"text with its terminator", 5, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is shared by the cases, so a sheet stored by one must not be mistaken for
        // the next one's result.
        document_.jobSettings.faxCoverSheet.clear();
        // An 8-byte head and 16 bytes of text, filled with a letter so that no zero ends the text
        // by chance.
        std::vector<BYTE> cover(8 + 16, 'p');
        win::StoreLe32(cover, 0, c.textLength);
        win::StoreLe32(cover, 4, 12);
        // For a length of 5 the terminator goes to byte 13. The limit of 16 keeps the write inside
        // the 24 bytes, so the two oversized cases get no terminator although they ask for one.
        if (c.terminated && c.textLength < 16) cover[8 + c.textLength] = 0;
        JobDataBlockWriter writer;
        writer.AddRecord(kJobDataTagCoverSheet, cover.data(), static_cast<std::uint32_t>(cover.size()));
        const std::vector<BYTE> block = writer.Finish();
        const std::int32_t answer = Parse(document_, block);
        if (c.answer < 0) {
            EXPECT_EQ(answer, -1);
            EXPECT_TRUE(document_.jobSettings.faxCoverSheet.empty());
        } else {
            EXPECT_EQ(answer, static_cast<std::int32_t>(block.size()));
            // The record is stored whole, with the bytes behind the terminator.
            EXPECT_EQ(document_.jobSettings.faxCoverSheet, cover);
        }
    }
}

TEST_F(JobDataTest, OemDataPairsStopAtAnUnterminatedText)
{
    // The bytes are kept as sent; a pair cut off at the end is not set (the
    // walk reads nothing past the record).
    const std::string pairs("Collate\0True\0Staple", 19);
    // The handler is called directly, without a block around the data, and a cut-off pair doesn't
    // make it fail.
    EXPECT_TRUE(document_.OnOemData(nullptr, reinterpret_cast<const BYTE*>(pairs.data()),
                                    static_cast<DWORD>(pairs.size())));
    EXPECT_EQ(document_.jobSettings.oemData.size(), 19u);
}

}  // namespace
}  // namespace Kvpf
