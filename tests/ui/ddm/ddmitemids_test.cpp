// Public and internal item IDs translate through the sixteen tables.
#include <gtest/gtest.h>

#include <set>

#include "ddm/ddmitemids.h"

namespace {

using Kvpf::DdmIdTables;
using Kvpf::ToInternalItemID;
using Kvpf::ToPublicItemID;

TEST(DdmItemIds, KnownIdsTranslateBothWays)
{
    // Each pair is checked in both directions, so a table that turns 4097 into 448 but does not
    // turn 448 back into 4097 fails here.
    struct Case {
        WORD publicId;
        WORD internalId;
    };
    const Case cases[] = {
        {8, 8},         {4097, 448},    {8212, 29215},  {1556, 8212},   {290, 1833},    {463, 4129},
        {569, 1878},    {1037, 456},    {36869, 29185}, {36870, 29190}, {9473, 29201},  {1674, 8215},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToInternalItemID(c.publicId), c.internalId) << c.publicId;
        EXPECT_EQ(ToPublicItemID(c.internalId), c.publicId) << c.internalId;
    }
}

TEST(DdmItemIds, IdsWithoutARowHaveNoCounterpart)
{
    // Zero is the answer for an ID without a row, and ID 0 itself gets that same answer in both
    // directions.
    for (WORD publicId : {WORD{0}, WORD{26}, WORD{256}, WORD{570}, WORD{1282}, WORD{1296}, WORD{9485}, WORD{65535}})
        EXPECT_EQ(ToInternalItemID(publicId), 0) << publicId;
    for (WORD internalId : {WORD{0}, WORD{100}, WORD{1295}, WORD{29201 + 1000}})
        EXPECT_EQ(ToPublicItemID(internalId), 0) << internalId;
}

TEST(DdmItemIds, TablesHold1174RowsWithinDisjointRangesAndNoRepeatedId)
{
    std::set<WORD> publicIds, internalIds;
    std::size_t rows = 0;
    const auto tables = DdmIdTables();
    // An assertion rather than an expectation: with another number of tables the test ends here,
    // before the pairwise checks.
    ASSERT_EQ(tables.size(), 16u);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Starting at t + 1 compares each pair of tables once. The bounds are inclusive, so ranges
        // 1 to 5 and 5 to 9 share ID 5 and count as overlapping.
        for (std::size_t u = t + 1; u < tables.size(); ++u)
            EXPECT_TRUE(tables[t].highest < tables[u].lowest || tables[u].highest < tables[t].lowest)
                << "tables " << t + 1 << " and " << u + 1 << " overlap";
        for (const Kvpf::DdmIdRun& run : tables[t].runs) {
            EXPECT_GE(run.first, tables[t].lowest);
            EXPECT_LE(run.last, tables[t].highest);
            // A run maps consecutive IDs by their offset: with first 10, last 12 and internal 100,
            // public 12 becomes 100 + (12 - 10) = 102. The counter is an int, so a run ending at
            // 65535 would still end the loop instead of wrapping to 0.
            for (int id = run.first; id <= run.last; ++id, ++rows) {
                EXPECT_TRUE(publicIds.insert(static_cast<WORD>(id)).second) << "public " << id;
                EXPECT_TRUE(internalIds.insert(static_cast<WORD>(run.internal + (id - run.first))).second)
                    << "internal of public " << id;
            }
        }
    }
    // The counter takes in repeated IDs too, while the sets keep distinct ones.
    EXPECT_EQ(rows, 1174u);
    // Every row translates both ways.
    for (WORD id : publicIds) EXPECT_EQ(ToPublicItemID(ToInternalItemID(id)), id) << id;
}

}  // namespace
