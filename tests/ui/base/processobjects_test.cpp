/*
 * Checks the table of mixed-picture parts for unique keys, value ranges and a few sample rows,
 * then the process-wide locks for mutual exclusion and separate identity.
 */
#include "base/processobjects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

namespace {

TEST(MixBitmapPartsTest, HoldsEveryPartOnceWithItsKind)
{
    const auto& parts = Kvpf::MixBitmapParts();
    std::set<std::string_view> keys;
    for (const Kvpf::MixBitmapPart& part : parts) {
        // insert reports false in second when the key is already in the set, so a repeated key is
        // named here.
        EXPECT_TRUE(keys.insert(part.key).second) << "duplicate key " << part.key;
        EXPECT_EQ(part.kind, 3) << part.key;
        EXPECT_TRUE(part.x >= 0 && part.x <= 154 && part.y >= -1 && part.y <= 143) << part.key;
    }
    EXPECT_EQ(keys.size(), 105u);
    // Rows as the table gives them: first, a grouped range and the last.
    EXPECT_EQ(parts.front().key, "lbp");
    EXPECT_EQ(parts.front().pictureId, 26113);
    EXPECT_EQ(parts[4].key, "lA3lpr");
    EXPECT_EQ(parts[11].pictureId, 26121);
    EXPECT_EQ(parts.back().key, "rl");
    EXPECT_EQ(parts.back().x, 104);
}

TEST(ProcessLocksTest, DevmodeLockSerialisesThreads)
{
    int inside = 0, most = 0;
    auto work = [&] {
        for (int i = 0; i < 200; ++i) {
            Kvpf::CriticalSectionGuard guard(Kvpf::DevmodeLock());
            // Both counters are plain integers touched only under the guard. If two threads got in
            // together, inside could reach 2 and most would keep it.
            most = std::max(most, ++inside);
            --inside;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(most, 1);
    EXPECT_NE(&Kvpf::DevmodeLock(), &Kvpf::SpecialPagesLock());
    EXPECT_NE(&Kvpf::SpecialPagesLock(), &Kvpf::DocumentEventLock());
}

}  // namespace
