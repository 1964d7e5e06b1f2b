// The compiled image: layout, golden bytes, loader checks and merge back.
#include "dxd/dxdimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxd/dxdtree.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "tree_dump.h"
#include "win/littleendian.h"

namespace {

using Kvpf::CDxdImage;
using Kvpf::CDxdTree;

// Exercises the text features that must leave no trace of their own in the image: the comment
// line, the macro that turns PS into PaperSize, and the include. As the include stands before the
// feature, the nodes of common.dxd come first in the root group.
const char kImageModel[] =
    "*% Model description\r\n"
    "#DEFINE PS PaperSize\r\n"
    "*INCLUDE: common.dxd\r\n"
    "*Feature: PS\r\n"
    "{\r\n"
    "    *DefaultOption: A4\r\n"
    "    *Option: A4\r\n"
    "    {\r\n"
    "        *Name: \"A4 (210 x 297 mm)\"\r\n"
    "    }\r\n"
    "}\r\n";
// The inner block opens and closes on one line, so the value must end before the brace: the image
// holds "res.dll" and nothing more.
const char kCommon[] =
    "*DefaultStringDLL: Default\r\n"
    "*Feature: RESDLL\r\n"
    "{\r\n"
    "    *Option: Default { *Name: res.dll }\r\n"
    "}\r\n";

// Little-endian byte writer for expected images.
struct Bytes {
    // Fields are appended one by one instead of copying a struct, so the expected bytes do not
    // depend on the padding or layout of the types under test.
    std::string data;
    void U16(unsigned value) { win::AppendLe16(data, static_cast<std::uint16_t>(value)); }
    void U32(unsigned value) { win::AppendLe32(data, value); }
};

// The node hash written out independently: h = h * 137 + signed byte.
unsigned Hash16(const std::string& text)
{
    int hash = 0;
    // Masking at each step keeps the value within 0 to 65535, so the next product stays below nine
    // million and cannot overflow an int. A negative sum is folded to its low 16 bits, as -128
    // becomes 0xFF80.
    for (char ch : text) hash = (hash * 137 + static_cast<signed char>(ch)) & 0xFFFF;
    return static_cast<unsigned>(hash);
}

// Gives the tests one folder for text files and images, so an include by bare name finds its
// neighbour and a compiled image can be written back and loaded by path.
class DxdImageTest : public testsupport::MachineTest {
protected:
    std::u16string Write(const std::u16string& name, const std::string& bytes)
    {
        const std::u16string path = u"C:\\drv\\" + name;
        WriteHostFile(Host(path), bytes);
        return path;
    }

    // Returns a copy of the bytes, because the image that owns them ends with this function.
    std::string Compile(const std::u16string& path)
    {
        const CDxdTree tree(path);
        const CDxdImage image(tree);
        return std::string(reinterpret_cast<const char*>(image.Data()), image.Size());
    }

    // common.dxd has to be on disk before the model is compiled, since the include is resolved
    // while the text is read.
    std::string WorkedExampleImage()
    {
        Write(u"common.dxd", kCommon);
        return Compile(Write(u"model.dxd", kImageModel));
    }
};

TEST_F(DxdImageTest, WorkedExampleCompilesToTheDocumentedBytes)
{
    // Sorted bytewise: '*' sorts before the letters, capitals before small letters, and "A4"
    // before the longer string it begins. A string's id is its place here plus one, as id 0 is
    // reserved.
    const char* strings[] = {"*DefaultOption:", "*DefaultStringDLL:", "*Feature:", "*Name:", "*Option:", "A4",
                             "A4 (210 x 297 mm)", "Default", "PaperSize", "RESDLL", "res.dll"};
    // Each offset is the previous one plus that string's length and its terminating zero:
    // "*DefaultOption:" has 15 characters, so the second string starts at 16. The last starts at
    // 107 and takes 8 bytes, which gives the pool size of 115.
    const unsigned offsets[] = {0, 16, 35, 45, 52, 61, 64, 82, 90, 100, 107};
    struct Entry {
        // Key and value are string ids and child is the index of the first entry of the child
        // group, or 0 for none.
        unsigned key, value, child;
    };
    // Groups are stored level by level, each closed by an entry of zeros. Entries 1 to 3 are the
    // root group and 4 its end; entry 3 is *Feature: PaperSize, whose children start at 7, and the
    // option at 8 leads on to its *Name: at 12. Entry 0 is no node: its child field repeats the
    // number of entries, 14.
    const Entry entries[] = {{0, 0, 14}, {2, 8, 0},  {3, 10, 5}, {3, 9, 7}, {0, 0, 0}, {5, 8, 10}, {0, 0, 0},
                             {1, 6, 0},  {5, 6, 12}, {0, 0, 0},  {4, 11, 0}, {0, 0, 0}, {4, 7, 0}, {0, 0, 0}};
    Bytes expected;
    expected.U16(0);
    expected.U16(0);
    expected.data += "BDXD";
    expected.U32(0);
    expected.U16(1);
    expected.U16(44);
    // Header 44, 14 entries of 12 bytes up to 212, 12 table words up to 260 and 115 pool bytes
    // make 375. The same sums give the three table offsets written below.
    expected.U32(375);
    expected.U32(14);
    expected.U16(12);
    expected.U16(0);
    expected.U32(115);
    expected.U32(44);
    expected.U32(212);
    expected.U32(260);
    for (const Entry& entry : entries) {
        expected.U16(entry.key);
        expected.U16(entry.value);
        // Ids start at 1, hence the minus one. Entry 0 and the end entries have key 0, which must
        // not be looked up, and carry zero hashes.
        expected.U16(entry.key != 0 ? Hash16(strings[entry.key - 1]) : 0);
        expected.U16(entry.key != 0 ? Hash16(strings[entry.value - 1]) : 0);
        expected.U32(entry.child);
    }
    // The first word of the string table is the count including the reserved id 0, so 11 strings
    // give 12. The words after it are the pool offsets of ids 1 to 11.
    expected.U32(12);
    for (unsigned offset : offsets) expected.U32(offset);
    for (const char* text : strings) expected.data += std::string(text) + '\0';
    ASSERT_EQ(expected.data.size(), 375u);

    EXPECT_EQ(WorkedExampleImage(), expected.data);
}

// Even without nodes there are entry 0 and one end entry, and the string table still has its count
// word: 44 + 2 * 12 + 4 = 72. The pool is empty, so its offset equals the total size.
TEST_F(DxdImageTest, TreeWithoutNodesCompilesToThe72ByteImage)
{
    Bytes expected;
    expected.U16(0);
    expected.U16(0);
    expected.data += "BDXD";
    for (unsigned value : {0u}) expected.U32(value);
    expected.U16(1);
    expected.U16(44);
    for (unsigned value : {72u, 2u}) expected.U32(value);
    expected.U16(1);
    expected.U16(0);
    for (unsigned value : {0u, 44u, 68u, 72u}) expected.U32(value);
    for (unsigned value : {0u, 0u, 2u, 0u, 0u, 0u}) expected.U32(value);  // entry 0, end entry
    expected.U32(1);                                                     // string table entry 0

    EXPECT_EQ(Compile(Write(u"empty.dxd", "")), expected.data);
}

// Bytes from 0x80 up are taken as signed: 0x80 is -128, stored as 0xFF80. For "\xFF\x01" the steps
// are -1 and then -1 * 137 + 1 = -136, which is 0xFF78. Reading them as unsigned would give other
// hashes than those stored in images.
TEST_F(DxdImageTest, NodeHashCountsHighBytesAsNegative)
{
    EXPECT_EQ(Kvpf::DxdNodeHash("*Feature:"), 0x0C58);
    EXPECT_EQ(Kvpf::DxdNodeHash("PaperSize"), 0x91BB);
    EXPECT_EQ(Kvpf::DxdNodeHash(""), 0);
    EXPECT_EQ(Kvpf::DxdNodeHash("\x80"), 0xFF80);
    EXPECT_EQ(Kvpf::DxdNodeHash("\xFF\x01"), 0xFF78);
}

TEST_F(DxdImageTest, NodeHashFollowsTheByteRuleAtEveryLength)
{
    // The hash taken several bytes at a time must equal h = h * 137 + s byte
    // by byte, whatever length is left over and with high bytes anywhere.
    std::string text;
    for (int length = 0; length <= 13; ++length) {
        unsigned expected = 0;
        // The unsigned product may wrap, but the wrap is a multiple of 65536 and does not touch
        // the 16 bits kept.
        for (char ch : text) expected = (expected * 137u + static_cast<unsigned>(static_cast<signed char>(ch))) & 0xFFFFu;
        EXPECT_EQ(Kvpf::DxdNodeHash(text), expected) << "length " << length;
        // Grows the text after the check, so the first round hashes the empty string. Every third
        // byte is a high one, from 0xE9 at position 0 down to 0xDD at 12, which puts negative
        // values in different places of a multi-byte step.
        text += static_cast<char>(length % 3 == 0 ? 0xE9 - length : 'A' + length);
    }
}
TEST_F(DxdImageTest, ImageFileLoadsBackAndMergesLikeTheText)
{
    const std::string bytes = WorkedExampleImage();
    const auto cache = Write(u"model.dxdc", bytes);

    const CDxdImage image(cache);
    const CDxdTree fromImage(cache);

    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Data()), image.Size()), bytes);
    EXPECT_EQ(image.NodeCount(), 14u);
    EXPECT_EQ(image.StringCount(), 12);
    // Valid ids run from 1 to StringCount() - 1, here 11. Id 0 and id 12 give an empty string
    // instead of reading outside the table.
    EXPECT_EQ(image.String(9), "PaperSize");
    EXPECT_EQ(image.String(0), "");
    EXPECT_EQ(image.String(12), "");
    // The unmeasured text is the same string; none where there is none.
    for (WORD id = 1; id < image.StringCount(); ++id) {
        ASSERT_NE(image.Text(id), nullptr) << "id " << id;
        // Compares the two addresses, not the characters: both calls must point at the same bytes
        // in the pool.
        EXPECT_EQ(image.Text(id), image.String(id).data()) << "id " << id;
    }
    EXPECT_EQ(image.Text(0), nullptr);
    EXPECT_EQ(image.Text(12), nullptr);
    EXPECT_EQ(image.Nodes()[3].firstChild, 7u);
    const CDxdTree fromText(u"C:\\drv\\model.dxd");
    EXPECT_EQ(testsupport::DumpTree(fromImage.GetRoot()), testsupport::DumpTree(fromText.GetRoot()));
}

// Loading text on top of an image merges into the existing feature and does not add a second
// PaperSize. The later *DefaultOption: replaces A4 in its old place, while *Option: A3 is a
// further option and goes behind A4.
TEST_F(DxdImageTest, ImagesAndTextFilesCombineInOneDescription)
{
    const auto cache = Write(u"model.dxdc", WorkedExampleImage());
    const auto extra = Write(u"extra.dxd", "*Feature: PaperSize\r\n{\r\n*Option: A3\r\n*DefaultOption: A3\r\n}\r\n");

    CDxdTree tree(cache);
    tree.Load(extra);

    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()),
              "()\n*DefaultStringDLL: Default\n*Feature: RESDLL\n  ()\n  *Option: Default\n    ()\n"
              "    *Name: res.dll\n*Feature: PaperSize\n  ()\n  *DefaultOption: A3\n  *Option: A4\n    ()\n"
              "    *Name: A4 (210 x 297 mm)\n  *Option: A3\n");
}

// An empty block must stay different from no block. Entry 1 is the tab and 2 ends the root group,
// so the tab points at entry 3, an end entry of its own; a child index of 0 would mean no block,
// and the "()" would be missing after the merge.
TEST_F(DxdImageTest, EmptyBlockPointsAtALoneEndEntryAndMergesBack)
{
    const std::string bytes = Compile(Write(u"tab.dxd", "*Tab: T\r\n{\r\n}\r\n"));
    const auto cache = Write(u"tab.dxdc", bytes);

    const CDxdImage image(cache);
    const CDxdTree tree(cache);

    ASSERT_EQ(image.NodeCount(), 4u);
    EXPECT_EQ(image.Nodes()[1].firstChild, 3u);
    EXPECT_EQ(image.Nodes()[3].keyId, 0);
    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n*Tab: T\n  ()\n");
}

// A block with no line above it has no entry that could point to it. Neither its nodes nor its
// strings reach the image: three entries are entry 0, *B: and the end entry, and the string count
// of 3 covers id 0 and two strings.
TEST_F(DxdImageTest, BlockUnderTheRootIsLeftOut)
{
    const CDxdTree tree(Write(u"root.dxd", "{\r\n*A: a\r\n}\r\n*B: b\r\n"));

    const CDxdImage image(tree);

    EXPECT_EQ(image.NodeCount(), 3u);
    EXPECT_EQ(image.StringCount(), 3);
    EXPECT_EQ(image.String(1), "*B:");
    EXPECT_EQ(image.String(2), "b");
}

TEST_F(DxdImageTest, StringIdsFollowUnsignedBytewiseOrderWithPrefixesFirst)
{
    // Empty value, high bytes, prefixes shorter and longer than twelve bytes,
    // strings that first differ beyond their twelfth byte.
    const CDxdTree tree(Write(u"order.dxd",
                              "*Zeta: \xE9\r\n*Alpha: abc\r\n*Beta: ab\r\n*Empty:\r\n"
                              "*LongKeyNameSharedPrefixB: LongKeyNameSharedPrefix\r\n"
                              "*LongKeyNameSharedPrefixA: LongKeyNameShared\r\n"
                              "*Twelve: abcdefghijkl\r\n*Thirteen: abcdefghijklm\r\n"
                              "*High: abcdefghijkl\xE9\r\n*Low: abcdefghijklz\r\n"));

    const CDxdImage image(tree);

    // std::set orders std::string bytewise as unsigned characters.
    const std::set<std::string> expected = {
        "*Zeta:", "\xE9", "*Alpha:", "abc", "*Beta:", "ab", "*Empty:", "",
        "*LongKeyNameSharedPrefixB:", "LongKeyNameSharedPrefix", "*LongKeyNameSharedPrefixA:",
        "LongKeyNameShared", "*Twelve:", "abcdefghijkl", "*Thirteen:", "abcdefghijklm", "*High:",
        "abcdefghijkl\xE9", "*Low:", "abcdefghijklz"};
    // The set holds each string once and does not know the reserved id 0, which accounts for the
    // extra one.
    ASSERT_EQ(image.StringCount(), expected.size() + 1);
    WORD id = 1;
    DWORD offset = 0;
    for (const std::string& text : expected) {
        EXPECT_EQ(image.String(id), text) << "id " << id;
        EXPECT_EQ(image.StringTable()[id], offset) << "id " << id;
        // The pool is packed in id order with one zero after each string, so the running sum must
        // match each offset and, at the end, the pool size.
        offset += static_cast<DWORD>(text.size() + 1);
        ++id;
    }
    EXPECT_EQ(image.PoolSize(), offset);
    // The empty value is a real string with id 1 at offset 0. It is not the same as id 0, which
    // means that there is no string.
    EXPECT_EQ(image.String(1), "");
}

TEST_F(DxdImageTest, StringIdsFollowBytewiseOrderPastLongSharedPrefixes)
{
    // Values that agree on their first 8, 16, 24 and several hundred bytes
    // and differ or end just after, written in a scrambled order.
    const std::string shared(300, 'p');
    std::vector<std::string> values;
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 have no common factor, so n takes each value from 0 to 39 once, but out of
        // order: 0, 17, 34, 11 and so on.
        const int n = (i * 17) % 40;
        values.push_back("Feature number " + std::to_string(n) + " (setting group " + std::to_string(n % 7) + ")");
        values.push_back("12345678abcdefgh" + std::to_string(n));
        // Some of these values repeat: n = 0 and n = 18 both give the shared part followed by "0".
        // Equal strings must share one id, as they do in the expected set.
        values.push_back(shared + std::to_string(n % 9) + (n % 2 == 0 ? "" : "\xE9"));
    }
    values.push_back("12345678abcdefgh");
    values.push_back("12345678");
    values.push_back(shared);
    std::string text;
    std::set<std::string> expected;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each value gets a key of its own. The keys test the order too: "*K10:" comes before
        // "*K1:", because '0' is a lower byte than ':'.
        const std::string key = "*K" + std::to_string(i) + ":";
        text.append(key).append(" \"").append(values[i]).append("\"\r\n");
        expected.insert(key);
        expected.insert(values[i]);
    }

    const CDxdImage image(CDxdTree(Write(u"prefixes.dxd", text)));

    ASSERT_EQ(image.StringCount(), expected.size() + 1);
    WORD id = 1;
    for (const std::string& string : expected) {
        EXPECT_EQ(image.String(id), string) << "id " << id;
        ++id;
    }
}

// MergeImage takes the index of a group's first entry and adds that group, with the blocks below
// it, to the tree's current group. Starting at 7 brings in the default option and the A4 option
// without their feature; starting at an end entry adds nothing.
TEST_F(DxdImageTest, MergingOneGroupAddsItToTheCurrentGroup)
{
    Write(u"common.dxd", kCommon);
    const CDxdTree source(Write(u"model.dxd", kImageModel));
    const CDxdImage image(source);
    CDxdTree tree(Write(u"x.dxd", "*X: x\r\n"));

    tree.MergeImage(image, 7);  // the children of *Feature: PaperSize
    tree.MergeImage(image, 4);  // an end entry: an empty group

    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()),
              "()\n*X: x\n*DefaultOption: A4\n*Option: A4\n  ()\n  *Name: A4 (210 x 297 mm)\n");
}

// These fields do not decide whether an image loads, so a caller that cares about the magic, the
// source hash or the format has to compare them itself. The string count word is read by its low
// half: 0x0001000C still counts as 12.
TEST_F(DxdImageTest, LoaderIgnoresMagicFormatStampAndTheHighHalfOfTheStringCountEntry)
{
    std::string bytes = WorkedExampleImage();
    bytes.replace(4, 4, "XXXX");
    win::StoreLe32(bytes, 8, 5);
    win::StoreLe16(bytes, 12, 7);
    win::StoreLe32(bytes, 212, 0x0001000C);  // string-table entry 0: only its low 16 bits count
    const auto cache = Write(u"odd.dxdc", bytes);

    const CDxdImage image(cache);

    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.Header().sourceHash, 5u);
    EXPECT_EQ(image.StringCount(), 12);
    EXPECT_EQ(image.String(11), "res.dll");
}

// The header is part of the bytes that Data() returns, so stamps set through Header() are written
// with the image and come back on loading, without being checked or reset.
TEST_F(DxdImageTest, HeaderStampAndMagicTravelWithTheFile)
{
    Write(u"common.dxd", kCommon);
    const CDxdTree tree(Write(u"model.dxd", kImageModel));
    CDxdImage compiled(tree);
    compiled.Header().sourceHash = 0x12345678;
    std::memcpy(compiled.Header().magic, "CDXD", 4);
    const auto cache = Write(u"stamped.dxdc",
                             std::string(reinterpret_cast<const char*>(compiled.Data()), compiled.Size()));

    const CDxdImage loaded(cache);

    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Header().sourceHash, 0x12345678u);
    EXPECT_EQ(std::string(loaded.Header().magic, 4), "CDXD");
}

// The empty image is a bare 44-byte header with a source hash of 0xFFFFFFFF. Lookups on it still
// answer, with an empty string or a null pointer, so the caller need not test IsEmpty() first.
TEST_F(DxdImageTest, MissingFileLoadsAsTheEmptyImage)
{
    const CDxdImage image(u"C:\\drv\\none.dxdc");

    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.Header().sourceHash, 0xFFFFFFFFu);
    EXPECT_EQ(image.Size(), 44u);
    EXPECT_EQ(image.NodeCount(), 0u);
    EXPECT_EQ(image.String(1), "");
    EXPECT_EQ(image.Text(1), nullptr);
}

// Each case damages a good image (the worked example: node table at 44,
// string table at 212, pool at 260, 375 bytes).
struct CorruptCase {
    const char* name;
    // Edits the file bytes in place before they are written, and may change their length.
    std::function<void(std::string&)> damage;
};

// Byte position of a field in an entry of the worked example: 0 is the key id, 2 the value id, 4
// and 6 their hashes, 8 the child index. The child index of entry 3, for instance, lies at 44 + 36
// + 8 = 88.
std::size_t NodeField(unsigned entry, unsigned field) { return 44 + entry * 12 + field; }

class CorruptImages : public DxdImageTest, public ::testing::WithParamInterface<CorruptCase> {};

// Any damage must give the whole empty image, never a partly loaded one, and a tree built from the
// file must stay without nodes.
TEST_P(CorruptImages, LoadAsTheEmptyImageAndAddNothing)
{
    std::string bytes = WorkedExampleImage();
    GetParam().damage(bytes);
    const auto cache = Write(u"bad.dxdc", bytes);

    const CDxdImage image(cache);

    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.Header().sourceHash, 0xFFFFFFFFu);
    EXPECT_EQ(image.Size(), 44u);
    // The cases cut to 44 bytes or fewer are checked as images only.
    if (bytes.size() > 44) {
        const CDxdTree tree(cache);
        EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n");
    }
}

// The indexes refer to the worked example, where the groups start at 1, 5, 7, 10 and 12. Child
// index 8 thus falls inside the group at 7, and pointing entry 3 at 5 gives two parents to one
// group and none to the other. Pool offset 115 is the first one outside the pool, and byte 374 is
// the zero that ends the last string.
INSTANTIATE_TEST_SUITE_P(
    Damage, CorruptImages,
    ::testing::Values(
        CorruptCase{"Truncated", [](std::string& b) { b.resize(374); }},
        CorruptCase{"HeaderOnly", [](std::string& b) { b.resize(44); }},
        CorruptCase{"ShorterThanHeader", [](std::string& b) { b.resize(20); }},
        CorruptCase{"EmptyFile", [](std::string& b) { b.clear(); }},
        CorruptCase{"TrailingBytes", [](std::string& b) { b += '\0'; }},
        CorruptCase{"TotalSizeField", [](std::string& b) { win::StoreLe32(b, 16, 376); }},
        CorruptCase{"NodeCountDisagreesWithEntryZero", [](std::string& b) { win::StoreLe32(b, NodeField(0, 8), 13); }},
        CorruptCase{"NodeCountField", [](std::string& b) { win::StoreLe32(b, 20, 13); }},
        CorruptCase{"StringCountDisagreesWithTable", [](std::string& b) { win::StoreLe32(b, 212, 11); }},
        CorruptCase{"NodeTableOffset", [](std::string& b) { win::StoreLe32(b, 32, 48); }},
        CorruptCase{"HeaderSize", [](std::string& b) { win::StoreLe16(b, 14, 40); }},
        CorruptCase{"NodeCountWrapsOffsetArithmetic",
                    [](std::string& b) {
                        // 0x4000000E entries of 12 bytes make 0x3000000A8, whose low 32 bits are
                        // 168, just as for 14 entries. In 32-bit arithmetic the string table would
                        // still seem to start at 212, so the count must be checked without
                        // wrapping. Entry 0 is changed as well, so that the two counts agree and
                        // cannot give the damage away.
                        win::StoreLe32(b, 20, 0x4000000E);
                        win::StoreLe32(b, NodeField(0, 8), 0x4000000E);
                    }},
        CorruptCase{"EntryZeroNotEmpty", [](std::string& b) { win::StoreLe16(b, NodeField(0, 0), 1); }},
        CorruptCase{"ChildIndexOutsideTable", [](std::string& b) { win::StoreLe32(b, NodeField(2, 8), 1000); }},
        CorruptCase{"ChildIndexIntoMiddleOfGroup", [](std::string& b) { win::StoreLe32(b, NodeField(3, 8), 8); }},
        CorruptCase{"ChildIndexBackwardsMakesCycle", [](std::string& b) { win::StoreLe32(b, NodeField(5, 8), 1); }},
        CorruptCase{"ChildGroupShared", [](std::string& b) { win::StoreLe32(b, NodeField(3, 8), 5); }},
        CorruptCase{"ChildGroupUnreferenced", [](std::string& b) { win::StoreLe32(b, NodeField(8, 8), 0); }},
        CorruptCase{"EndEntryWithChild", [](std::string& b) { win::StoreLe32(b, NodeField(4, 8), 5); }},
        CorruptCase{"ChildGroupsNamedOutOfOrder",
                    [](std::string& b) {
                        // Each group still has exactly one parent, but the links no longer rise
                        // through the table: entry 2 names 7 and entry 3 names 5.
                        win::StoreLe32(b, NodeField(2, 8), 7);
                        win::StoreLe32(b, NodeField(3, 8), 5);
                    }},
        CorruptCase{"ChildIndexJustPastTable", [](std::string& b) { win::StoreLe32(b, NodeField(8, 8), 14); }},
        CorruptCase{"TableNotEndedByEndEntry",
                    [](std::string& b) {
                        // Both ids are valid, so what is wrong is only that the last group runs to
                        // the end of the table without an end entry.
                        win::StoreLe16(b, NodeField(13, 0), 1);
                        win::StoreLe16(b, NodeField(13, 2), 1);
                    }},
        CorruptCase{"KeyIdOutsideStringTable", [](std::string& b) { win::StoreLe16(b, NodeField(1, 0), 12); }},
        CorruptCase{"ValueIdZero", [](std::string& b) { win::StoreLe16(b, NodeField(1, 2), 0); }},
        CorruptCase{"ValueIdOutsideStringTable", [](std::string& b) { win::StoreLe16(b, NodeField(7, 2), 0xFFFF); }},
        CorruptCase{"PoolOffsetOutsidePool", [](std::string& b) { win::StoreLe32(b, 212 + 11 * 4, 115); }},
        CorruptCase{"PoolOffsetFarOutside", [](std::string& b) { win::StoreLe32(b, 212 + 4, 0xFFFFFFF0); }},
        CorruptCase{"PoolStringNotTerminatedInsidePool", [](std::string& b) { b[374] = 'x'; }}),
    testsupport::CaseName());

// A description of `pairs` lines with distinct keys and values, plus one line
// whose value repeats a key (one more string) when `plusOne` is set.
std::string ManyStrings(int pairs, bool plusOne)
{
    std::string text;
    // The longest line, "*K32766: v32766" with its newline, takes 16 bytes, so the numbered lines
    // fit without the string growing.
    text.reserve(static_cast<std::size_t>(pairs) * 16);
    for (int i = 0; i < pairs; ++i) text += "*K" + std::to_string(i) + ": v" + std::to_string(i) + "\n";
    // The value is the text of the first key and already has an id, so only "*Z:" is new.
    if (plusOne) text += "*Z: *K0:\n";
    return text;
}

// 32767 keys and as many values are 65534 strings; with the reserved id 0 the count is 65535, the
// largest a 16-bit field holds. The entries are one per line plus entry 0 and the end entry.
TEST_F(DxdImageTest, TreeWithTheMostStringsAnImageHoldsCompiles)
{
    const CDxdTree tree(Write(u"full.dxd", ManyStrings(32767, false)));

    const CDxdImage image(tree);

    EXPECT_EQ(image.StringCount(), 65535);
    EXPECT_EQ(image.NodeCount(), 32767u + 2u);
}

// One more string would bring the count to 65536, which no longer fits 16 bits. The constructor
// must throw, because a truncated count or id would make entries name other strings.
TEST_F(DxdImageTest, TreeWithMoreStringsThanIdsIsRefused)
{
    const CDxdTree tree(Write(u"over.dxd", ManyStrings(32767, true)));

    EXPECT_THROW(CDxdImage image(tree), std::length_error);
}

// The node-table check on a larger image, where most entries go through the
// eight-at-a-time pass and the last few through its tail: each damage gives
// the same verdict both ways. Positions are found in the compiled table.
struct NodeDamage {
    const char* name;
    // The verdict expected after the change; some changes leave a table that is still valid.
    bool consistent;
    // Receives the string count as well, so a case can use the highest valid id, strings - 1, or
    // the first invalid one, strings.
    std::function<void(std::vector<Kvpf::DxdImageNode>&, DWORD strings)> damage;
};

using Nodes = std::vector<Kvpf::DxdImageNode>;

// Index of the first entry at or after `from` that has a child link.
DWORD LinkAtOrAfter(const Nodes& nodes, DWORD from)
{
    // The key test passes over end entries and also entry 0, whose child field holds the entry
    // count and is no link.
    for (DWORD i = from; i < nodes.size(); ++i)
        if (nodes[i].keyId != 0 && nodes[i].firstChild != 0) return i;
    // Throwing makes a case fail loudly if the compiled table no longer has the position it wants
    // to damage.
    throw std::logic_error("no link after the index");
}

// Index of the first end entry at or after `from`.
DWORD EndAtOrAfter(const Nodes& nodes, DWORD from)
{
    // Entry 0 has key 0 too, so callers start at 1 or later to get a real end entry.
    for (DWORD i = from; i < nodes.size(); ++i)
        if (nodes[i].keyId == 0) return i;
    throw std::logic_error("no end entry after the index");
}

// Index of the last entry with a child link.
DWORD LastLink(const Nodes& nodes)
{
    // The index is lowered after the comparison, so the loop visits the last entry first and stops
    // after entry 1, leaving out entry 0.
    for (auto i = static_cast<DWORD>(nodes.size()); i-- > 1;)
        if (nodes[i].keyId != 0 && nodes[i].firstChild != 0) return i;
    throw std::logic_error("no link");
}

class NodeTableChecks : public DxdImageTest, public ::testing::WithParamInterface<NodeDamage> {};

// Twelve features with three options, each with a name, give 1 + 13 + 48 + 72 = 134 entries:
// features from 1, option groups from 14 and name groups from 62. The cases rely on this size when
// they start their search at entries such as 30 or 50.
TEST_P(NodeTableChecks, GiveTheSameVerdictWithAndWithoutTheVectorPass)
{
    std::string text;
    for (int f = 0; f < 12; ++f) {
        text += "*Feature: F" + std::to_string(f) + "\n{\n";
        for (int o = 0; o < 3; ++o)
            text += "  *Option: O" + std::to_string(o) + "\n  {\n    *Name: \"N" + std::to_string(f * 3 + o) +
                    "\"\n  }\n";
        text += "}\n";
    }
    const CDxdTree tree(Write(u"many.dxd", text));
    const CDxdImage image(tree);
    ASSERT_GT(image.NodeCount(), 100u);
    // Works on a copy, so the damage does not touch the image.
    Nodes nodes(image.Nodes(), image.Nodes() + image.NodeCount());
    const DWORD strings = image.StringCount();

    GetParam().damage(nodes, strings);
    // Taken after the damage, since two cases shorten the table.
    const auto count = static_cast<DWORD>(nodes.size());

    // The last argument turns the eight-at-a-time pass on or off, and both ways must agree with
    // the expected verdict, not merely with each other.
    EXPECT_EQ(Kvpf::DxdNodeTableIsConsistent(nodes.data(), count, strings, true), GetParam().consistent);
    EXPECT_EQ(Kvpf::DxdNodeTableIsConsistent(nodes.data(), count, strings, false), GetParam().consistent);
}

// "HighestKeyId" and "KeyIdPastTheTable" mark the two sides of the id limit. The rest break one
// rule each where possible, at places spread over the table, so that neither the wide pass nor the
// tail can miss a rule unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Damage, NodeTableChecks,
    ::testing::Values(
        NodeDamage{"Undamaged", true, [](Nodes&, DWORD) {}},
        NodeDamage{"HighestKeyId", true, [](Nodes& n, DWORD s) { n[2].keyId = static_cast<WORD>(s - 1); }},
        NodeDamage{"KeyIdPastTheTable", false, [](Nodes& n, DWORD s) { n[60].keyId = static_cast<WORD>(s); }},
        NodeDamage{"ValueIdZero", false, [](Nodes& n, DWORD) { n[5].valueId = 0; }},
        NodeDamage{"ValueIdPastTheTableInTheTail", false,
                   [](Nodes& n, DWORD s) { n[n.size() - 2].valueId = static_cast<WORD>(s); }},
        NodeDamage{"EndEntryWithAHash", false, [](Nodes& n, DWORD) { n[EndAtOrAfter(n, 40)].valueHash = 1; }},
        NodeDamage{"EndEntryWithAChild", false,
                   [](Nodes& n, DWORD) { n[EndAtOrAfter(n, 1)].firstChild = n[LinkAtOrAfter(n, 1)].firstChild; }},
        NodeDamage{"LinkRemoved", false, [](Nodes& n, DWORD) { n[LinkAtOrAfter(n, 30)].firstChild = 0; }},
        NodeDamage{"LinkIntoTheMiddleOfAGroup", false, [](Nodes& n, DWORD) { n[LinkAtOrAfter(n, 30)].firstChild += 1; }},
        NodeDamage{"LinkBackToItsOwnGroup", false,
                   [](Nodes& n, DWORD) {
                       const DWORD link = LinkAtOrAfter(n, 50);
                       DWORD start = link;
                       while (n[start - 1].keyId != 0) --start;
                       n[link].firstChild = start;
                   }},
        // The links still name the groups in order: only the link's place
        // shows the cycle.
        NodeDamage{"LastGroupLinksToItself", false,
                   [](Nodes& n, DWORD) {
                       // The last link is at entry 60 and names the group at 132. Moving it to
                       // entry 132 itself keeps the series of named groups unbroken, yet that
                       // group can no longer be reached from the root.
                       const DWORD link = LastLink(n);
                       const DWORD start = n[link].firstChild;
                       n[link].firstChild = 0;
                       n[start].firstChild = start;
                   }},
        NodeDamage{"LinksSwapped", false,
                   [](Nodes& n, DWORD) {
                       // These are entries 20 and 22, since 21 is an end entry. After the swap
                       // each group still has one parent, so only the order of the links, 74
                       // before 72, is wrong.
                       const DWORD a = LinkAtOrAfter(n, 20);
                       const DWORD b = LinkAtOrAfter(n, a + 1);
                       std::swap(n[a].firstChild, n[b].firstChild);
                   }},
        NodeDamage{"TwoLinksToOneGroup", false,
                   [](Nodes& n, DWORD) {
                       // Entry 22 now names the group of entry 20, so the group at 74 has no
                       // parent.
                       const DWORD a = LinkAtOrAfter(n, 20);
                       n[LinkAtOrAfter(n, a + 1)].firstChild = n[a].firstChild;
                   }},
        NodeDamage{"LastLinkPastTheTable", false,
                   [](Nodes& n, DWORD) { n[LastLink(n)].firstChild = static_cast<DWORD>(n.size()); }},
        NodeDamage{"LinkWithTheTopBitSet", false, [](Nodes& n, DWORD) { n[LinkAtOrAfter(n, 8)].firstChild = 0x80000002u; }},
        NodeDamage{"TableNotEndedByAnEndEntry", false,
                   [](Nodes& n, DWORD) {
                       // Both ids are valid, which leaves the missing end entry as the fault to
                       // find.
                       n.back().keyId = 1;
                       n.back().valueId = 1;
                   }},
        NodeDamage{"LastGroupDroppedWithItsLink", true,
                   [](Nodes& n, DWORD) {
                       // Cuts the table to 132 entries, which again ends with an end entry, and
                       // clears the link to the removed group. Entry 0 still says 134 and the
                       // verdict is still true, so this check does not compare that count.
                       const DWORD link = LastLink(n);
                       // The size is read from the link, so this has to come before the link is
                       // cleared.
                       n.resize(n[link].firstChild);
                       n[link].firstChild = 0;
                   }},
        NodeDamage{"LastGroupDroppedAndItsLinkKept", false,
                   [](Nodes& n, DWORD) { n.resize(n[LastLink(n)].firstChild); }}),
    testsupport::CaseName());

}  // namespace
