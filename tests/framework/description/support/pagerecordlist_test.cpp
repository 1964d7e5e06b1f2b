// Parser of the stored special-pages record list.
#include "support/pagerecordlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace Kvpf {
namespace {

using Block = std::vector<std::uint8_t>;

// A block: the element-count header, the records, then whatever `tail` adds.
Block MakeBlock(const std::vector<Block>& records, const Block& tail = {0})
{
    // The header says 3 whatever records follow. Blocks with one or two records still parse to
    // their real count, so the count comes from walking the records and not from here.
    Block block = {0x03, 0x00, 0x00, 0x00};
    for (const Block& r : records) block.insert(block.end(), r.begin(), r.end());
    // The default tail is the single end byte. An empty tail leaves it out, which the failure
    // cases rely on.
    block.insert(block.end(), tail.begin(), tail.end());
    return block;
}

// A front cover whose length byte says `length`, padded to that length when longer.
Block FrontCover(std::uint8_t length = 14)
{
    // Two-byte numbers are stored low byte first: 0x34, 0x12 is read as 0x1234, and the final
    // 0xFF, 0x00 as 0x00FF.
    const std::uint8_t head[14] = {1, length, 2, 0x34, 0x12, 3, 4, 5, 6, 7, 0x01, 0x01, 0xFF, 0x00};
    // A length below 14 still yields 14 bytes, so that only the length byte is wrong. The padding
    // is non-zero so that it cannot pass for an end byte.
    Block r(length < 14 ? 14 : length, 0xAA);
    std::copy(std::begin(head), std::end(head), r.begin());
    return r;
}
// A front cover of 14 bytes whose length byte claims more.
Block OverclaimingCover(std::uint8_t length)
{
    Block r = FrontCover();
    r[1] = length;
    return r;
}
// An insert takes 17 bytes: nine up to the units index, then four two-byte numbers, the insert
// pair before the common pair.
Block Insert()
{
    return {3, 17, 9, 0x02, 0x00, 1, 2, 3, 4, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x00};
}
// An exception takes 16 bytes. It has no options byte, so the paper size starts directly after the
// length, at offset 2.
Block Exception()
{
    return {4, 16, 0x05, 0x00, 6, 7, 1, 2, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00};
}

std::int32_t Parse(SpecialPagesRecordList& list, const Block& block)
{
    return ParseListViewDisplayInfo(list, block.data(), block.size());
}

TEST(ParseListViewDisplayInfo, ReadsTheFieldsOfEveryKind)
{
    SpecialPagesRecordList list;
    // The result counts the real records only, while the list also keeps the end record, hence 3
    // and 4.
    ASSERT_EQ(Parse(list, MakeBlock({FrontCover(), Insert(), Exception()})), 3);
    ASSERT_EQ(list.records.size(), 4u);
    EXPECT_EQ(list.cursor, 0u);

    // The expected records name only the fields their kind carries. The others stay at their
    // defaults.
    SpecialPagesRecord cover;
    cover.kind = kSpecialPagesFrontCover;
    cover.coverOptionsIndex = 2;
    cover.paperSizeIndex = 0x1234;
    cover.paperColorIndex = 3;
    cover.paperTypeIndex = 4;
    cover.printingOptionsIndex = 5;
    cover.inserterTrayIndex = 6;
    cover.unitsIndex = 7;
    cover.firstCommonNumber = 0x0101;
    cover.secondCommonNumber = 0x00FF;
    EXPECT_EQ(list.records[0], cover);

    SpecialPagesRecord insert;
    insert.kind = kSpecialPagesInsert;
    insert.insertOptionsIndex = 9;
    insert.paperSizeIndex = 2;
    insert.paperColorIndex = 1;
    insert.paperTypeIndex = 2;
    insert.inserterTrayIndex = 3;
    insert.unitsIndex = 4;
    insert.firstInsertNumber = 0x0A;
    insert.secondInsertNumber = 0x0B;
    insert.firstCommonNumber = 0x0C;
    insert.secondCommonNumber = 0x0D;
    EXPECT_EQ(list.records[1], insert);

    SpecialPagesRecord exception;
    exception.kind = kSpecialPagesException;
    exception.paperSizeIndex = 5;
    exception.paperColorIndex = 6;
    exception.paperTypeIndex = 7;
    exception.exceptionDuplexIndex = 1;
    exception.unitsIndex = 2;
    exception.firstPage = 0x10;
    exception.lastPage = 0x20;
    exception.firstCommonNumber = 0x30;
    exception.secondCommonNumber = 0x40;
    EXPECT_EQ(list.records[2], exception);
    // The end record equals a default-constructed one.
    EXPECT_EQ(list.records[3], SpecialPagesRecord{});
}

// The count alone cannot tell an empty list from a failure, since both give 0. An empty list still
// holds its end record, and a failed parse holds none.
struct BlockCase {
    const char* name;
    Block block;
    std::int32_t count;  // 0 with no records: failure
    std::size_t records;
};

TEST(ParseListViewDisplayInfo, AcceptsOnlyWellFormedBlocks)
{
    // The rest of the buffer is filled with zeros, so parsing must stop at the first of them and
    // add one end record, not one for each zero.
    Block full = MakeBlock({FrontCover(), Exception()});
    full.resize(kSpecialPagesBlockSize, 0);
    Block truncatedInsert = MakeBlock({Insert()}, {});
    // Leaves 16 bytes of a record whose length byte still says 17.
    truncatedInsert.resize(truncatedInsert.size() - 1);

    // A record's length byte must cover at least the fields of its kind and stay inside the block.
    // A larger one is allowed: a cover of length 20 has 6 extra bytes, and the insert is then
    // found directly behind them.
    const std::vector<BlockCase> cases = {
        {"end byte only", MakeBlock({}), 0, 1},
        {"one cover and the end", MakeBlock({FrontCover()}), 1, 2},
        {"end byte missing", MakeBlock({FrontCover()}, {}), 0, 0},
        {"kind 5", MakeBlock({FrontCover(), Block{5, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}), 0, 0},
        {"record cut short", truncatedInsert, 0, 0},
        {"length byte past the block", MakeBlock({OverclaimingCover(40)}), 0, 0},
        {"last record without end byte", MakeBlock({FrontCover(40)}, {}), 0, 0},
        {"longer record skips its extra bytes", MakeBlock({FrontCover(20), Insert()}), 2, 3},
        {"length byte zero", MakeBlock({FrontCover(0)}), 0, 0},
        {"length byte shorter than the record", MakeBlock({FrontCover(2)}), 0, 0},
        {"full buffer ends at the first end byte", full, 2, 3},
        {"header only", Block{1, 0, 0, 0}, 0, 0},
    };
    for (const BlockCase& c : cases) {
        SpecialPagesRecordList list;
        list.records.resize(5);  // whatever was there before is replaced
        EXPECT_EQ(Parse(list, c.block), c.count) << c.name;
        EXPECT_EQ(list.records.size(), c.records) << c.name;
        if (c.records == 0) {
            // On failure the list is empty, so the cursor must be 0 as well.
            EXPECT_EQ(list.cursor, list.records.size()) << c.name;
        } else {
            EXPECT_EQ(list.records.back().kind, kSpecialPagesEnd) << c.name;
        }
    }
}

TEST(InitListViewDisplayInfo, EmptiesTheList)
{
    SpecialPagesRecordList list;
    // Parses a cover first, so that there are two records to clear.
    ASSERT_EQ(Parse(list, MakeBlock({FrontCover()})), 1);
    InitListViewDisplayInfo(list);
    EXPECT_TRUE(list.records.empty());
    EXPECT_EQ(list.cursor, 0u);
}

}  // namespace
}  // namespace Kvpf
