/*
 * Checks how a list of devmode entries gets an identity, how values move from one layout to
 * another, and how layouts are stored and read back. Entry and Layout build the inputs by hand,
 * and Layout computes the identity last because it is derived from the finished entry list. The
 * carry-over test hands two layouts and two byte buffers to CarryOverValues, while the storage
 * test sends a remembered list through SerializeLayouts and ParseLayouts and damages the bytes in
 * between.
 */
#include "devmodelayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Kvpf;

DevmodeLayoutEntry Entry(const char* keyword, WORD offset, WORD count, BYTE size, bool pickOne = false)
{
    DevmodeLayoutEntry e;
    e.keyword = keyword;
    e.offset = offset;
    e.count = count;
    e.elementSize = size;
    e.type = pickOne ? 1 : 5;
    e.pickOne = pickOne;
    return e;
}

DevmodeLayout Layout(std::vector<DevmodeLayoutEntry> entries)
{
    DevmodeLayout layout;
    layout.entries = std::move(entries);
    layout.identity = LayoutIdentity(layout.entries);
    return layout;
}

TEST(DevmodeLayoutTest, TheIdentityChangesWithOrderShapeAndNamesAndIsNeverZero)
{
    const DevmodeLayout base = Layout({Entry("A", 0, 1, 1, true), Entry("B", 1, 16, 1)});
    EXPECT_NE(base.identity, 0);
    // The last case joins to the same letters as the base, "AB" plus "" against "A" plus "B", so
    // an identity taken over the names without marking where each ends would collide there.
    const std::vector<DevmodeLayout> others = {
        Layout({Entry("B", 0, 16, 1), Entry("A", 16, 1, 1, true)}),  // reordered
        Layout({Entry("A", 0, 1, 1, true), Entry("B", 1, 17, 1)}),   // grown
        Layout({Entry("A", 0, 1, 1, true), Entry("C", 1, 16, 1)}),   // renamed
        Layout({Entry("AB", 0, 1, 1, true), Entry("", 1, 16, 1)}),   // names run together
    };
    for (const DevmodeLayout& other : others) EXPECT_NE(other.identity, base.identity);
    EXPECT_NE(LayoutIdentity({}), 0);
}

TEST(DevmodeLayoutTest, ValuesAreCarriedByKeywordWhenTheirShapeIsUnchanged)
{
    const DevmodeLayout before = Layout({Entry("Method", 0, 1, 1, true), Entry("Paper", 1, 4, 1),
                                         Entry("Gone", 5, 1, 1, true), Entry("Width", 6, 2, 1)});
    const DevmodeLayout after = Layout({Entry("New", 0, 1, 1, true), Entry("Paper", 1, 4, 1),
                                        Entry("Method", 5, 1, 1, true), Entry("Width", 6, 1, 1)});
    // By the old layout these bytes are Method 7, Paper 'A' '3' 0 0, Gone 9 and Width 0x34 0x12.
    // The target holds a different number in each byte, so a value written to the wrong place
    // shows up.
    const std::vector<BYTE> old = {7, 'A', '3', 0, 0, 9, 0x34, 0x12};
    std::vector<BYTE> now = {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7};
    EXPECT_EQ(CarryOverValues(before, old.data(), old.size(), after, now.data(), now.size()), 2u);
    // New and Width (another size) keep their defaults; Paper and Method
    // move to their new places.
    EXPECT_EQ(now, (std::vector<BYTE>{0xD0, 'A', '3', 0, 0, 7, 0xD6, 0xD7}));

    // A short source carries nothing it does not hold.
    std::vector<BYTE> untouched(8, 0xEE);
    // With three source bytes Method at offset 0 still fits, but Paper needs bytes 1 to 4 and is
    // skipped whole rather than copied in part.
    EXPECT_EQ(CarryOverValues(before, old.data(), 3, after, untouched.data(), untouched.size()), 1u);
    EXPECT_EQ(untouched[5], 7);
    EXPECT_EQ(untouched[1], 0xEE);
}

TEST(DevmodeLayoutTest, KeptLayoutsReadBackAndDamagedOnesAreDropped)
{
    std::vector<DevmodeLayout> kept;
    const DevmodeLayout first = Layout({Entry("A", 0, 1, 1, true)});
    const DevmodeLayout second = Layout({Entry("A", 0, 1, 1, true), Entry("B", 1, 2, 1)});
    RememberLayout(kept, first);
    RememberLayout(kept, second);
    RememberLayout(kept, first);
    // Remembering the first layout again adds no duplicate; it moves that layout to the front.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.front().identity, first.identity);

    const std::vector<BYTE> bytes = SerializeLayouts(kept);
    const std::vector<DevmodeLayout> read = ParseLayouts(bytes.data(), bytes.size());
    ASSERT_EQ(read.size(), 2u);
    ASSERT_NE(FindLayout(read, second.identity), nullptr);
    EXPECT_EQ(FindLayout(read, second.identity)->entries.size(), 2u);

    std::string text(bytes.begin(), bytes.end());
    // Each case damages the stored text in one way and names how many layouts may survive. A cut
    // at the end costs only the second layout. The changed entry is the earliest " 0 1 1" in the
    // text, and the expected 0 means that the layout behind a damaged one is dropped with it.
    const struct {
        const char* name;
        std::string bytes;
        std::size_t layouts;
    } cases[] = {
        {"cut inside the second layout", text.substr(0, text.size() - 12), 1},
        {"an entry changed", std::string(text).replace(text.find(" 0 1 1"), 6, " 0 1 2"), 0},
        {"another format", "KVPF-LAYOUTS 2\n" + text.substr(text.find('\n') + 1), 0},
        {"nothing", "", 0},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const BYTE*>(c.bytes.data());
        EXPECT_EQ(ParseLayouts(p, c.bytes.size()).size(), c.layouts) << c.name;
    }
}

}  // namespace
