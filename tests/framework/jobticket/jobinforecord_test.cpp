/*
 * Exercises the job information record: setting and reading its fields, turning it into bytes and
 * back, and filling it from the print settings and the machine. The byte form is a 16-byte header
 * followed by records of index, type, length and data, and the helpers build such bytes by hand to
 * feed the reader damaged input. Damage to the overall structure must reject the input as a whole,
 * while a single record that does not suit its field is passed over. The later tests change the
 * settings model or the machine's user first and then call the function that copies them into the
 * record.
 */
#include "jobinforecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "pjlattr_fixture.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

using Bytes = std::vector<BYTE>;

class JobInfoRecordTest : public JobInfoFixture {
protected:
    // The buffer is first made as large as the announced size and then cut to the count really
    // written, so a failed serialisation shows up as an empty vector.
    static Bytes Serialize(const JobInfoRecord& r)
    {
        Bytes bytes(JobInfoSerializedSize(r));
        bytes.resize(JobInfoSerialize(r, bytes.data(), bytes.size()));
        return bytes;
    }

    // Adds one record and keeps the header in step: the record count at offset 8 and the payload
    // length, without the 16 header bytes, at offset 12. For "doc" with its terminator the bytes
    // grow from 16 to 32 and the payload length becomes 16. Just the low byte of the count is read
    // back, which is enough for fewer than 256 records.
    static void AppendRecord(Bytes& bytes, std::uint32_t index, std::uint32_t type, const std::string& data)
    {
        const std::size_t at = bytes.size();
        bytes.resize(at + 12 + data.size());
        win::StoreLe32(bytes, at, index);
        win::StoreLe32(bytes, at + 4, type);
        win::StoreLe32(bytes, at + 8, static_cast<std::uint32_t>(data.size()));
        std::memcpy(bytes.data() + at + 12, data.data(), data.size());
        win::StoreLe32(bytes, 8, bytes[8] + 1u);
        win::StoreLe32(bytes, 12, static_cast<std::uint32_t>(bytes.size() - 16));
    }

    // A valid header for an empty payload: count and length stay zero until AppendRecord raises
    // them.
    static Bytes Header()
    {
        Bytes bytes(16, 0);
        win::StoreLe32(bytes, 0, kJobInfoMagic);
        win::StoreLe32(bytes, 4, kJobInfoVersion);
        return bytes;
    }
};

TEST_F(JobInfoRecordTest, NewRecordSerialisesUserHostAndEmptyAccountBlock)
{
    const Bytes bytes = Serialize(record);
    // Three records with 12 bytes of heading each: "user1" and "PC1" with their terminators take 6
    // and 4 bytes, the account block 536. Unset fields, such as the port name, add nothing.
    ASSERT_EQ(bytes.size(), 16u + 3 * 12 + 6 + 4 + 536);
    // Covers the magic number, the version and the count of 3, but not the payload length that
    // follows.
    const Bytes header = {0x49, 0x4A, 0x76, 0x4B, 1, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoUserName), "user1");
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoHostName), "PC1");
    EXPECT_EQ(JobInfoGetFieldSize(record, kJobInfoAccountBlock), 536u);
    EXPECT_EQ(JobInfoGetFieldSize(record, kJobInfoPortName), 0u);
}

TEST_F(JobInfoRecordTest, SerialisedRecordReadsBackIntoAnotherRecord)
{
    JobInfoSetDoubleWord(record, kJobInfoJobId, 77);
    JobInfoSetString(record, kJobInfoDocumentName, "Report.text");
    JobInfoSetWord(record, kJobInfoPagesPerSheet, 4);
    const Bytes bytes = Serialize(record);

    JobInfoRecord copy;
    JobInfoCreate(copy);
    ASSERT_TRUE(JobInfoDeserialize(copy, bytes.data(), bytes.size()));
    // Comparing the bytes covers all serialised fields at once, also those this test does not set.
    EXPECT_EQ(Serialize(copy), bytes);
    std::uint16_t pages = 0;
    EXPECT_TRUE(JobInfoGetWord(copy, kJobInfoPagesPerSheet, pages));
    EXPECT_EQ(pages, 4);
}

TEST_F(JobInfoRecordTest, SerialiseIntoShortBufferWritesNothing)
{
    // The fill value reveals a write to the first byte, even though the buffer is just one byte
    // too small.
    Bytes bytes(JobInfoSerializedSize(record), 0xAA);
    EXPECT_EQ(JobInfoSerialize(record, bytes.data(), bytes.size() - 1), 0u);
    EXPECT_EQ(bytes.front(), 0xAA);
}

TEST_F(JobInfoRecordTest, CorruptBytesLeaveTheRecordUnchanged)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Each input starts from a valid form and gets one defect, so a refusal can be traced to a
    // single check.
    Bytes version = Header();
    win::StoreLe32(version, 4, 2);
    Bytes countPastEnd = Header();
    AppendRecord(countPastEnd, kJobInfoDocumentName, 4, std::string("doc\0", 4));
    win::StoreLe32(countPastEnd, 8, 2);
    Bytes lengthPastEnd = Header();
    AppendRecord(lengthPastEnd, kJobInfoDocumentName, 4, std::string("doc\0", 4));
    // Offset 24 is the length field of the first record. It now claims 5 bytes where 4 are left.
    win::StoreLe32(lengthPastEnd, 16 + 8, 5);
    Bytes payloadPastCount = Header();
    AppendRecord(payloadPastCount, kJobInfoDocumentName, 4, std::string("doc\0", 4));
    win::StoreLe32(payloadPastCount, 12, 1000);
    Bytes cutHeader = Header();
    cutHeader.resize(15);
    const Case cases[] = {
        {"version 2", version},
        {"more records counted than the payload holds", countPastEnd},
        {"a record running past the payload", lengthPastEnd},
        {"a payload length beyond the bytes received", payloadPastCount},
        {"a header cut short", cutHeader},
    };
    // Taken once, before the loop: since no case may alter the record, the same bytes must hold
    // after each of them.
    const Bytes before = Serialize(record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(JobInfoDeserialize(record, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(Serialize(record), before);
    }
}

TEST_F(JobInfoRecordTest, RecordsThatDoNotFitTheirFieldAreSkipped)
{
    Bytes bytes = Header();
    AppendRecord(bytes, 25, 4, std::string("x\0", 2));
    // With its terminator this text takes 18 bytes. The host name field takes 15 characters and a
    // terminator at most, as the test for wide text shows, so the earlier "PC1" stays.
    AppendRecord(bytes, kJobInfoHostName, 4, std::string(17, 'h') + '\0');
    AppendRecord(bytes, kJobInfoDocumentName, 4, "no terminator");
    // A good record placed last shows that reading goes on after the three that were skipped.
    AppendRecord(bytes, kJobInfoPrinterName, 4, std::string("Office-1\0", 9));
    ASSERT_TRUE(JobInfoDeserialize(record, bytes.data(), bytes.size()));
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoHostName), "PC1");
    EXPECT_EQ(JobInfoGetFieldSize(record, kJobInfoDocumentName), 0u);
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoPrinterName), "Office-1");
}

TEST_F(JobInfoRecordTest, WideTextThatDoesNotFitIsRefusedAndTheFieldKept)
{
    // 16 characters leave no room for the terminator, whereas the 15 characters set below just
    // fit.
    EXPECT_FALSE(JobInfoSetWideString(record, kJobInfoHostName, u"ABCDEFGHIJKLMNOP"));
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoHostName), "PC1");
    EXPECT_TRUE(JobInfoSetWideString(record, kJobInfoHostName, u"ABCDEFGHIJKLMNO"));
    // The pages field holds a number, so text is refused there whatever its length.
    EXPECT_FALSE(JobInfoSetWideString(record, kJobInfoPagesPerSheet, u"1"));

    // Sizes are given in bytes: the 15 characters and their terminator need 32, and this buffer
    // has 30.
    WCHAR small[15];
    EXPECT_FALSE(JobInfoGetWideString(record, kJobInfoHostName, small, sizeof(small)));
    WCHAR enough[16];
    EXPECT_TRUE(JobInfoGetWideString(record, kJobInfoHostName, enough, sizeof(enough)));
    EXPECT_EQ(std::u16string(enough), u"ABCDEFGHIJKLMNO");
}

TEST_F(JobInfoRecordTest, PasswordsAreStoredScrambledNeverAsTyped)
{
    settings.options = {{"SecurePrintPasscode", "1234"}, {"JobOwnerNamePassword_Admin", "9876"}};
    JobInfoSetJobTypeFields(record);
    // The expected text is made with the record's own key, because the stored form depends on it.
    EXPECT_EQ(std::string(JobInfoGetString(record, kJobInfoSecurePasscode)),
              EncodeScrambled("1234", record.passwordKey));
    EXPECT_EQ(std::string(JobInfoGetString(record, kJobInfoJobOwnerPassword)),
              EncodeScrambled("9876", record.passwordKey));
    const Bytes bytes = Serialize(record);
    const std::string serialised(bytes.begin(), bytes.end());
    EXPECT_EQ(serialised.find("1234"), std::string::npos);
    EXPECT_EQ(serialised.find("9876"), std::string::npos);
}

TEST_F(JobInfoRecordTest, JobTypeFieldsFallBackToEmptyTextsAndNormalPrint)
{
    JobInfoSetJobTypeFields(record);
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoJobType), "NormalPrint");
    // Size 1 is an empty text with its terminator, which differs from size 0, a field that was
    // never set.
    for (std::uint32_t field : {kJobInfoJobOwnerSetting, kJobInfoSecureUserId, kJobInfoSecurePasscode})
        EXPECT_EQ(JobInfoGetFieldSize(record, field), 1u) << "field " << field;
    EXPECT_EQ(JobInfoGetFieldSize(record, kJobInfoMailAddress), 0u) << "no mail notice";

    // A job type already in the record wins over the setting, so the call fills this field only
    // when it is missing.
    JobInfoSetString(record, kJobInfoJobType, "Form");
    settings.options["JobType"] = "SecurePrint";
    JobInfoSetJobTypeFields(record);
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoJobType), "Form");
}

TEST_F(JobInfoRecordTest, AccountBlockFlagsFollowTheSettingsAndKeepThePromptBit)
{
    // The block starts with flag bits already set and a prompt name from an earlier job. The exact
    // comparison after the call shows both what was kept and what was cleared.
    AccountBlock block{};
    block[0] = 0x03;
    block[3] = 0x80;
    WriteAccountSlot(block, kAccountPromptJobOwnerName, u"earlier");
    JobInfoSetBytes(record, kJobInfoAccountBlock, block.data(), block.size());

    settings.options = {{"AccountMode", "User"},
                        {"JobOwnerName_User", "owner"},
                        {"BillingIDPassword_User", "55"},
                        {"SpecifyJobOwnerName_User", "EnterName"}};
    JobInfoSetJobTypeFields(record);
    JobInfoCopyAccountBlock(record, block.data());
    EXPECT_EQ(AccountFlags(block), kAccountFromPrompt | kAccountOwnerEntered);
    EXPECT_EQ(ReadAccountSlot(block, kAccountJobOwnerName), u"owner");
    // The scrambled password is plain bytes, but slots hold wide characters, so each byte is
    // widened before comparing.
    const std::string stored = EncodeScrambled("55", record.passwordKey);
    EXPECT_EQ(ReadAccountSlot(block, kAccountBillingPassword), std::u16string(stored.begin(), stored.end()));
    EXPECT_EQ(ReadAccountSlot(block, kAccountPromptJobOwnerName), u"") << "no prompt data of an earlier job";

    // The prompted name is taken over once AccountSpecify is set to JobOwner; in the call before,
    // without it, the slot was emptied.
    settings.options["AccountSpecify"] = "JobOwner";
    settings.options["JobOwnerName_Popup"] = "prompted";
    JobInfoSetJobTypeFields(record);
    JobInfoCopyAccountBlock(record, block.data());
    EXPECT_EQ(ReadAccountSlot(block, kAccountPromptJobOwnerName), u"prompted");
}

TEST_F(JobInfoRecordTest, AccountSlotsStayTerminatedWhateverTheTextLength)
{
    AccountBlock block{};
    // Filling with 0xFF leaves no zero bytes to end the text by chance, so the terminator that
    // stops the read at 16 characters must come from the write.
    block.fill(0xFF);
    WriteAccountSlot(block, kAccountJobOwnerPassword, std::u16string(40, u'A'));
    EXPECT_EQ(ReadAccountSlot(block, kAccountJobOwnerPassword), std::u16string(16, u'A'));
    EXPECT_EQ(block[kAccountBillingId.offset], 0xFF) << "nothing written past the slot";
}

TEST_F(JobInfoRecordTest, CollectCountsPagesPerSheetFromTheLayoutSettings)
{
    struct Case {
        const char* multipleUp;
        const char* layout;
        std::uint16_t pages;
    };
    // A booklet doubles the pages: 4 become 8 and 32 become 64. An unknown value such as "7Up" and
    // an unreadable one both count as 1, which the booklet turns into 2 in the last case.
    const Case cases[] = {{"4Up", "Booklet", 8}, {"32Up", "Booklet", 64}, {"16Up", "Normal", 16},
                          {"7Up", "Normal", 1},  {nullptr, "Booklet", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multipleUp ? c.multipleUp : "unreadable");
        settings.options.clear();
        if (c.multipleUp) settings.options["MultipleUp"] = c.multipleUp;
        settings.options["PageLayout"] = c.layout;
        EXPECT_TRUE(JobInfoCollect(record, nullptr));
        std::uint16_t pages = 0;
        EXPECT_TRUE(JobInfoGetWord(record, kJobInfoPagesPerSheet, pages));
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(JobInfoRecordTest, CollectReplacesTheSystemUserAndBlankNames)
{
    struct Case {
        const char* user;
        const char* expected;
    };
    // The system account is recognised in any mix of case. The second name consists of two
    // ideographic spaces (U+3000) in UTF-8, which count as blank although they are not ASCII
    // spaces.
    const Case cases[] = {{"sYsTeM", "UnknownUser"}, {"\xE3\x80\x80\xE3\x80\x80", "UnknownUser"}, {"alice", "alice"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(machine::SetSetting("user", c.user));
        JobInfoCollect(record, nullptr);
        EXPECT_STREQ(JobInfoGetString(record, kJobInfoUserName), c.expected);
    }
}

}  // namespace
}  // namespace Kvpf
