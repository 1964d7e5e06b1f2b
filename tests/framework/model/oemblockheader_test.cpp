// The plug-in block's header as a devmode carries it: the two layouts, the
// version a block counts as written by, and what the conversion carries
// over of it, read only from the bytes given.
#include "oemblockheader.h"

#include <gtest/gtest.h>

#include <vector>

#include "privatedevmode.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// A block of `bytes` bytes beginning with the header words given (size,
// signature, version, then their copies), the rest zero.
std::vector<BYTE> Block(std::size_t bytes, std::vector<DWORD> words)
{
    std::vector<BYTE> block(bytes, 0);
    for (std::size_t i = 0; i < words.size() && 4 * i + 4 <= bytes; ++i) win::StoreLe32(block, 4 * i, words[i]);
    return block;
}

TEST(OemBlockHeaderTest, TheLayoutVersionAndCarriedValuesAreReadFromTheBytesGiven)
{
    constexpr DWORD kSig = kOemDevmodeSignature;
    struct Row {
        const char* name;
        std::vector<BYTE> bytes;
        bool read;
        bool copied;
        DWORD sizeCopy;
        DWORD effective;
        DWORD headerSize;
        bool carries;
    };
    const Row rows[] = {
        {"fewer bytes than the earlier header", Block(11, {40, kSig, 0x63060000}), false, false, 0, 0, 0, false},
        {"the earlier header alone", Block(12, {40, kSig, 0x63060000}), true, false, 40, kOemOldHeaderVersion, 12,
         true},
        {"copies cut off by the devmode's end", Block(20, {40, kSig, 0x63060000, 40, kSig}), true, false, 40,
         kOemOldHeaderVersion, 12, true},
        {"the current header", Block(40, {40, kSig, 0x63060000, 36, kSig, 0x63060000}), true, true, 36, 0x63060000,
         28, true},
        {"a copy of another signature is the earlier header", Block(40, {40, kSig, 0x63060000, 36, 0x41424344, 7}),
         true, false, 40, kOemOldHeaderVersion, 12, true},
        {"the lowest version carried over", Block(40, {40, kSig, 5, 40, kSig, kOemLowestCarriedVersion}), true, true,
         40, kOemLowestCarriedVersion, 28, true},
        {"a version below it keeps only the flags", Block(40, {40, kSig, 5, 40, kSig, kOemLowestCarriedVersion - 1}),
         true, true, 40, kOemLowestCarriedVersion - 1, 28, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OemBlockHeader header;
        ASSERT_EQ(ReadOemBlockHeader(row.bytes, header), row.read);
        if (!row.read) continue;
        EXPECT_EQ(header.size, 40u);
        EXPECT_EQ(header.signature, kSig);
        EXPECT_EQ(header.copied, row.copied);
        EXPECT_EQ(header.sizeCopy, row.sizeCopy);
        EXPECT_EQ(header.effectiveVersion, row.effective);
        EXPECT_EQ(header.HeaderSize(), row.headerSize);
        EXPECT_EQ(header.CarriesValues(), row.carries);
    }
}

}  // namespace
}  // namespace Kvpf
