// The ".dxdc" cache file: the compiled image with the cache's stamps and its
// checksum.
#include "dxd/dxdcachefile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dxd/dxdtree.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

const char kModel[] =
    "*Feature: PaperSize\r\n{\r\n    *DefaultOption: A4\r\n    *Option: A4\r\n    {\r\n"
    "        *Name: \"A4 (210 x 297 mm)\"\r\n    }\r\n}\r\n";

class DxdCacheFileTest : public testsupport::MachineTest {
protected:
    std::unique_ptr<CDxdImage> Compile(const std::string& text)
    {
        WriteHostFile(Host(u"C:\\drv\\model.dxd"), text);
        return std::make_unique<CDxdImage>(CDxdTree(u"C:\\drv\\model.dxd"));
    }
    static std::string Bytes(const CDxdImage& image)
    {
        return std::string(reinterpret_cast<const char*>(image.Data()), image.Size());
    }
    const std::u16string path_ = u"C:\\drv\\model.dxdc";
};

TEST_F(DxdCacheFileTest, CacheFileIsTheImageWithItsStampsAndTheChecksumInTheReservedWords)
{
    std::unique_ptr<CDxdImage> image = Compile("");
    const std::string compiled = Bytes(*image);

    ASSERT_TRUE(WriteDxdCacheFile(*image, 0x12345678, path_));

    // The 72-byte image of an empty tree, stamped, of cache format 2; its
    // XXH3-64 (with the two reserved words as zero) is 0x5544999D51BEDB64,
    // worked out by a separate tool, and the file keeps its low 32 bits.
    std::string expected = compiled;
    expected.replace(4, 8, std::string("CDXD\x78\x56\x34\x12", 8));
    expected.replace(12, 2, std::string("\x02\x00", 2));
    expected.replace(2, 2, std::string("\x64\xDB", 2));
    expected.replace(26, 2, std::string("\xBE\x51", 2));
    EXPECT_EQ(ReadHostFile(Host(path_)), expected);
    // In memory only the stamps change, as readers of the header expect.
    EXPECT_EQ(Bytes(*image).substr(12), compiled.substr(12));
    EXPECT_EQ(Bytes(*image).substr(0, 4), compiled.substr(0, 4));
}

struct ReadCase {
    const char* name;
    std::function<void(std::string& fileBytes)> change;
    std::uint32_t askedHash;
    bool found;
};

class DxdCacheFileReadTest : public DxdCacheFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DxdCacheFileReadTest, ReadBackTakesOnlyAnIntactFileOfTheSameStamp)
{
    std::unique_ptr<CDxdImage> image = Compile(kModel);
    ASSERT_TRUE(WriteDxdCacheFile(*image, 0xCAFE, path_));
    std::string bytes = ReadHostFile(Host(path_));
    GetParam().change(bytes);
    WriteHostFile(Host(path_), bytes);

    std::unique_ptr<CDxdImage> read = ReadDxdCacheFile(path_, GetParam().askedHash);

    ASSERT_EQ(read != nullptr, GetParam().found);
    if (read) {
        EXPECT_EQ(Bytes(*read), Bytes(*image));  // reserved words zero again
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DxdCacheFileReadTest,
    ::testing::Values(
        ReadCase{"Intact", [](std::string&) {}, 0xCAFE, true},
        ReadCase{"OtherSourceHash", [](std::string&) {}, 0xBEEF, false},
        ReadCase{"LetterChangedInThePool", [](std::string& b) { b[b.size() - 3] ^= 0x20; }, 0xCAFE, false},
        ReadCase{"NodeHashByteFlipped", [](std::string& b) { b[44 + 12 + 4] ^= 0x01; }, 0xCAFE, false},
        ReadCase{"ChecksumWordChanged", [](std::string& b) { b[27] ^= 0x40; }, 0xCAFE, false},
        ReadCase{"WrittenWithoutChecksum", [](std::string& b) { b[2] = b[3] = b[26] = b[27] = 0; }, 0xCAFE, false},
        ReadCase{"Truncated", [](std::string& b) { b.resize(b.size() - 1); }, 0xCAFE, false}),
    testsupport::CaseName());

TEST_F(DxdCacheFileTest, HeldImageOutlivesARewriteOfItsFile)
{
    std::unique_ptr<CDxdImage> image = Compile(kModel);
    ASSERT_TRUE(WriteDxdCacheFile(*image, 0xCAFE, path_));
    std::unique_ptr<CDxdImage> held = ReadDxdCacheFile(path_, 0xCAFE);
    ASSERT_NE(held, nullptr);

    // Another writer of the cache (another process) replaces the file while
    // the image is held: the held image keeps the bytes it read, and the
    // next reader takes the new file.
    std::unique_ptr<CDxdImage> other = Compile("*Feature: Other\r\n");
    ASSERT_TRUE(WriteDxdCacheFile(*other, 0xBEEF, path_));
    EXPECT_EQ(Bytes(*held), Bytes(*image));
    std::unique_ptr<CDxdImage> next = ReadDxdCacheFile(path_, 0xBEEF);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Bytes(*next), Bytes(*other));
}

TEST_F(DxdCacheFileTest, MissingFileIsNoImage)
{
    EXPECT_EQ(ReadDxdCacheFile(u"C:\\drv\\none.dxdc", 0), nullptr);
}

}  // namespace
