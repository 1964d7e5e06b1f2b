// The file wrapper, the directory-search helpers and the running hash.
#include "support/kvfile.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "support/myhash.h"

namespace {

using Kvpf::CKvFile;

// Every test starts with a three-byte file "abc" at path_, written after the base class has set up
// the machine.
class KvFileTest : public testsupport::MachineTest {
protected:
    const std::u16string path_ = u"C:\\data\\file.bin";
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        WriteHostFile(Host(path_), "abc");
    }
};

TEST_F(KvFileTest, ReadsByteByByteUntilTheEnd)
{
    CKvFile file;
    ASSERT_TRUE(file.Open(path_, CKvFile::kRead));

    EXPECT_EQ(file.GetSize(), 3u);
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_EQ(file.ReadByte(), 'a');
    EXPECT_EQ(file.ReadByte(), 'b');
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_EQ(file.ReadByte(), 'c');
    // The end shows as soon as the last byte is taken, before a read has failed. GetSize still
    // gives 3 afterwards: it is the size of the file, not what remains.
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_EQ(file.ReadByte(), -1);
    EXPECT_EQ(file.GetSize(), 3u);
}

TEST_F(KvFileTest, BlockReadContinuesAfterSingleBytes)
{
    // The length is passed explicitly so that the string holds exactly these five bytes, whatever
    // their values.
    WriteHostFile(Host(path_), std::string("\xFF\x01xyz", 5));
    CKvFile file;
    ASSERT_TRUE(file.Open(path_, CKvFile::kRead));

    // The byte 0xFF must come back as 255. As a signed char it would be -1 and look like the end
    // of the file.
    EXPECT_EQ(file.ReadByte(), 0xFF);
    char rest[8] = {};
    // The buffer is larger than what is left, so the count tells how much of it is valid: 5 bytes
    // less the one already read.
    EXPECT_EQ(file.Read(rest, sizeof rest), 4u);
    EXPECT_EQ(std::string(rest, 4), std::string("\x01xyz"));
    EXPECT_TRUE(file.IsEndOfFile());
}

TEST_F(KvFileTest, WriteModeCreatesOrTruncates)
{
    CKvFile file;
    ASSERT_TRUE(file.Open(path_, CKvFile::kWrite));
    EXPECT_EQ(file.Write("hello", 5), 5u);
    EXPECT_EQ(file.ReadByte(), -1);  // a write handle reads nothing
    file.Close();

    EXPECT_EQ(ReadHostFile(Host(path_)), "hello");
    ASSERT_TRUE(file.Open(u"C:\\data\\new.bin", CKvFile::kWrite));
    file.Close();
    EXPECT_TRUE(Kvpf::FileExists(u"C:\\data\\new.bin"));
}

// A failed Open leaves the object without a handle. The calls can still be made and give their
// failure values, and IsEndOfFile is true so that a read loop ends.
TEST_F(KvFileTest, WithoutAHandleEveryOperationReportsFailure)
{
    CKvFile file;
    char buffer[4];

    EXPECT_FALSE(file.Open(u"C:\\data\\missing.bin", CKvFile::kRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.ReadByte(), -1);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST_F(KvFileTest, ReopeningClosesTheFirstFile)
{
    WriteHostFile(Host(u"C:\\data\\other.bin"), "z");
    CKvFile file;
    ASSERT_TRUE(file.Open(path_, CKvFile::kRead));
    EXPECT_EQ(file.ReadByte(), 'a');

    // No Close before this: Open itself has to give up the first file and any read state that
    // belongs to it.
    ASSERT_TRUE(file.Open(u"C:\\data\\other.bin", CKvFile::kRead));

    // A leftover from the first file would show up here as 'b'.
    EXPECT_EQ(file.ReadByte(), 'z');
    EXPECT_EQ(file.ReadByte(), -1);
}

TEST_F(KvFileTest, FailedReadGivesMinusOne)
{
    CKvFile file;
    ASSERT_TRUE(file.Open(path_, CKvFile::kRead));
    // Without a count the fault stays on, so the byte read and the block read below both meet it.
    machine::SetFault("ReadFile", ERROR_READ_FAULT);

    EXPECT_EQ(file.ReadByte(), -1);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    // A reader waiting for the end of the file stops here.
    EXPECT_TRUE(file.HasFailed());
    EXPECT_TRUE(file.IsEndOfFile());
}

TEST_F(KvFileTest, FailedBlockReadReportsZeroAndConsumesNothing)
{
    CKvFile file;
    ASSERT_TRUE(file.Open(path_, CKvFile::kRead));
    EXPECT_EQ(file.ReadByte(), 'a');
    // With a count of 1 only the next ReadFile fails, and the same read can be tried again.
    machine::SetFault("ReadFile", ERROR_READ_FAULT, 1);
    char buffer[8] = {};

    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);

    // After the 'a', two bytes remain. Getting both shows that the failed attempt did not move the
    // position.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "bc");
}

TEST_F(KvFileTest, EveryModeButWriteOpensForReading)
{
    CKvFile file;

    // A mode other than kWrite falls back to reading, so an odd value cannot truncate the file.
    ASSERT_TRUE(file.Open(path_, 7));

    EXPECT_EQ(file.ReadByte(), 'a');
    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_EQ(ReadHostFile(Host(path_)), "abc");
}

TEST_F(KvFileTest, OpenFilesShareOnlyReading)
{
    CKvFile reader;
    ASSERT_TRUE(reader.Open(path_, CKvFile::kRead));
    CKvFile secondReader;
    CKvFile writer;

    EXPECT_TRUE(secondReader.Open(path_, CKvFile::kRead));
    EXPECT_FALSE(writer.Open(path_, CKvFile::kWrite));

    // A reader's share mode does not admit a writer that is already there.
    reader.Close();
    // Both readers must be closed first, since either one would keep the writer out.
    secondReader.Close();
    ASSERT_TRUE(writer.Open(path_, CKvFile::kWrite));
    CKvFile otherWriter;
    EXPECT_FALSE(reader.Open(path_, CKvFile::kRead));
    EXPECT_FALSE(otherWriter.Open(path_, CKvFile::kWrite));
}

TEST_F(KvFileTest, DirectorySearchGivesExistenceAndSize)
{
    WIN32_FIND_DATAW data{};

    EXPECT_TRUE(Kvpf::FileExists(path_, &data));
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(Kvpf::GetFileSizeByName(path_), 3u);
    EXPECT_FALSE(Kvpf::FileExists(u"C:\\data\\missing.bin"));
    EXPECT_EQ(Kvpf::GetFileSizeByName(u"C:\\data\\missing.bin"), 0u);
    // A pattern is no file name, even when it matches one.
    EXPECT_FALSE(Kvpf::FileExists(u"C:\\data\\*.bin"));
}

// The hash starts at 0 and each byte gives value * 137 + byte. A wide string goes in as two bytes
// per character, low byte first and without its terminator: "abc" is 61 00 62 00 63 00, which ends
// at 124925846 after wrapping to 32 bits.
TEST(MyHashTest, FeedsBytesLowestFirst)
{
    Kvpf::CMyHash text;
    text.AddWideString(u"abc");
    EXPECT_EQ(text.GetValue(), 124925846u);

    Kvpf::CMyHash words;
    words.AddWord(0x0201);
    Kvpf::CMyHash bytes;
    bytes.AddByte(0x01);
    bytes.AddByte(0x02);
    EXPECT_EQ(words.GetValue(), bytes.GetValue());

    Kvpf::CMyHash dword;
    dword.AddDword(0x04030201);
    // This object already holds 01 and 02 from the word check, so two more bytes complete the
    // sequence 01 02 03 04 of the dword.
    bytes.AddByte(0x03);
    bytes.AddByte(0x04);
    EXPECT_EQ(dword.GetValue(), bytes.GetValue());

    Kvpf::CMyHash wraps;
    // Five bytes of 0xFF already exceed 32 bits; the value wraps and does not saturate.
    for (int i = 0; i < 8; ++i) wraps.AddByte(0xFF);
    std::uint32_t expected = 0;
    for (int i = 0; i < 8; ++i) expected = expected * 137u + 0xFFu;
    EXPECT_EQ(wraps.GetValue(), expected);
    EXPECT_EQ(Kvpf::CMyHash().GetValue(), 0u);
}

}  // namespace
