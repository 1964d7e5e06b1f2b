// The capability result cache on the installed sample printer: the
// ten-second rule of the short-term entries, the size a stored "Data" must
// have, the printer time stamp that validates per-user copies and the forms
// key's clock that validates paper copies, and the printer's settings an
// entry was written under.
#include "devcaps/devcapscache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "currentuserregaccess.h"
#include "devcaps_fixture.h"
#include "spooler/printerdata.h"
#include "win/spooler.h"

namespace {

using devcapstest::DevCapsTest;
using Kvpf::CDevCapsCache;

// Two bytes an entry, as DC_PAPERS stores its paper numbers.
const Kvpf::CapsSizeOfCount kWordsOfCount = [](DWORD count, DWORD& size) {
    size = count * 2;
    return true;
};

TEST_F(DevCapsTest, ShortTermEntryIsCurrentForTenSecondsWithinTheSameHour)
{
    struct Case {
        const char* written;
        const char* asked;
        bool current;
    };
    const Case cases[] = {
        {"2030-03-02 10:20:00", "2030-03-02 10:20:10", true},
        {"2030-03-02 10:20:00", "2030-03-02 10:20:11", false},
        {"2030-03-02 10:59:55", "2030-03-02 11:00:01", false},  // the next hour
        {"2030-03-02 10:20:05", "2030-03-02 10:20:00", false},  // written in the future
        {"2030-03-02 10:20:00", "2030-03-03 10:20:05", false},  // the next day
    };
    MakeUserRoot();
    for (const Case& c : cases) {
        SetClock(c.written);
        CDevCapsCache cache(printer_.get(), true);
        ASSERT_TRUE(cache.WriteUserEntry(u"DC_DUPLEX", nullptr, 0, 1, true));
        SetClock(c.asked);
        EXPECT_EQ(cache.IsUserEntryCurrent(u"DC_DUPLEX"), c.current) << c.written << " asked at " << c.asked;
    }
}

TEST_F(DevCapsTest, StoredDataIsHandedOutOnlyInTheSizeItsResultPromises)
{
    struct Case {
        DWORD storedBytes;
        DWORD storedResult;
        bool read;
    };
    // The caller's buffer holds what the count (the stored result) promises;
    // a longer or shorter "Data" is a miss and the buffer stays untouched.
    // The count read alone (an application's first query, which sizes the
    // buffer) misses alike, so the count it hands out is the one the buffer
    // read then finds the data of.
    const Case cases[] = {{6, 3, true}, {40, 3, false}, {4, 3, false}, {6, 16, false}, {6, 0x80000001u, false}};
    MakeUserRoot();
    for (const Case& c : cases) {
        CDevCapsCache cache(printer_.get(), true);
        const std::vector<BYTE> stored(c.storedBytes, 0xAB);
        ASSERT_TRUE(cache.WriteUserEntry(u"DC_PAPERS", stored.data(), c.storedBytes, c.storedResult, true));
        ASSERT_TRUE(cache.WritePrinterEntry(u"DC_PAPERS_LONGTIME", stored.data(), c.storedBytes, c.storedResult,
                                            false));
        std::vector<BYTE> buffer(8, 0);
        DWORD length = 0, value = 0;
        EXPECT_EQ(cache.ReadUserEntry(u"DC_PAPERS", nullptr, kWordsOfCount, length, value), c.read)
            << "count of " << c.storedBytes << " bytes for " << c.storedResult;
        EXPECT_EQ(cache.ReadPrinterEntry(u"DC_PAPERS_LONGTIME", nullptr, kWordsOfCount, length, value), c.read);
        EXPECT_EQ(cache.ReadUserEntry(u"DC_PAPERS", buffer.data(), kWordsOfCount, length, value), c.read)
            << c.storedBytes << " bytes for " << c.storedResult;
        EXPECT_EQ(cache.ReadPrinterEntry(u"DC_PAPERS_LONGTIME", buffer.data(), kWordsOfCount, length, value), c.read);
        if (c.read) {
            EXPECT_EQ(value, c.storedResult);
            EXPECT_EQ(length, c.storedBytes);
            EXPECT_EQ(buffer[5], 0xAB);
            EXPECT_EQ(buffer[6], 0) << "nothing past the promised size";
        } else {
            EXPECT_EQ(buffer, std::vector<BYTE>(8, 0));
        }
    }
}

TEST_F(DevCapsTest, PerUserCopyStaysValidUntilAPrinterRefreshStampsANewTime)
{
    const std::u16string root = MakeUserRoot();
    const std::u16string key = u"DC_DUPLEX_LONGTIME";
    CDevCapsCache first(printer_.get(), true);
    ASSERT_TRUE(first.WritePrinterEntry(key, nullptr, 0, 1, false));
    ASSERT_TRUE(first.WritePrinterUpdateTime(key));
    // A user's copy takes the printer copy's time remembered by a check.
    CDevCapsCache user(printer_.get(), false);
    EXPECT_FALSE(user.IsEntryValid(root, key, false));
    ASSERT_TRUE(user.WriteUserEntry(key, nullptr, 0, 1, false));
    user.CopyPrinterTimeToUser(key);
    EXPECT_TRUE(user.IsEntryValid(root, key, false));

    // A refresh without the printer-time flag keeps the stamp ...
    SetClock("2030-03-02 10:30:00");
    CDevCapsCache quiet(printer_.get(), false);
    ASSERT_TRUE(quiet.WritePrinterEntry(key, nullptr, 0, 0, false));
    ASSERT_TRUE(quiet.WritePrinterUpdateTime(key));
    EXPECT_TRUE(user.IsEntryValid(root, key, false));
    // ... one with it (a newer creation time) invalidates every user's copy.
    CDevCapsCache stamping(printer_.get(), true);
    ASSERT_TRUE(stamping.WritePrinterUpdateTime(key));
    EXPECT_FALSE(user.IsEntryValid(root, key, false));
}

TEST_F(DevCapsTest, FormChangeMakesThePrinterPaperCopiesStaleUntilTheNextPaperRefresh)
{
    SetClock("2030-03-02 10:21:00");
    CDevCapsCache cache(printer_.get(), true);
    EXPECT_FALSE(cache.IsFormDBCurrent()) << "no forms time stored yet";
    ASSERT_TRUE(cache.WritePrinterFormDBTime());
    EXPECT_TRUE(cache.IsFormDBCurrent());
    EXPECT_FALSE(cache.IsFormsClockAhead());

    SetClock("2030-03-02 10:22:00");
    FORM_INFO_1W form{};
    std::u16string name = u"Devcaps Card";
    form.pName = name.data();
    form.Size = {100000, 150000};
    form.ImageableArea = {0, 0, 100000, 150000};
    ASSERT_TRUE(AddFormW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&form)));
    // The forms key was written at this very second: not in the past yet.
    EXPECT_FALSE(cache.IsFormDBCurrent());
    EXPECT_TRUE(cache.IsFormsClockAhead());
    SetClock("2030-03-02 10:22:01");
    EXPECT_FALSE(cache.IsFormDBCurrent());
    EXPECT_FALSE(cache.IsFormsClockAhead());
    ASSERT_TRUE(cache.WritePrinterFormDBTime());
    EXPECT_TRUE(cache.IsFormDBCurrent());
}

// An answer is computed from the printer's settings (its installed options
// among them): an entry of any kind written under other settings than the
// printer's stored ones now is a miss, whether or not a refresh followed
// the change, and the same settings back make it an answer again.
TEST_F(DevCapsTest, AnEntryWrittenUnderOtherPrinterSettingsIsAMiss)
{
    MakeUserRoot();
    // The printer's settings as a save stores them (another process, a
    // command, the printer's properties).
    const auto store = [&](BYTE installed) {
        std::vector<BYTE> settings(64, 0x5A);
        settings[17] = installed;
        ASSERT_TRUE(Kvpf::SetPrinterDataBinary(printer_.get(), u"DriverSettings", u"PackageData_DriverSettings_Ex",
                                               settings));
    };
    store(1);
    const std::uint64_t before = Kvpf::PrinterSettingsState(printer_.get());
    CDevCapsCache cache(printer_.get(), true);
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_DUPLEX", nullptr, 0, 1, true));
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_DUPLEX_LONGTIME", nullptr, 0, 1, false));
    ASSERT_TRUE(cache.WritePrinterEntry(u"DC_STAPLE_LONGTIME", nullptr, 0, 1, false));
    struct Read {
        const char* name;
        std::function<bool(DWORD&)> read;
    };
    const Read reads[] = {
        {"short-term", [&](DWORD& v) { DWORD n = 0; return cache.ReadUserEntry(u"DC_DUPLEX", nullptr, {}, n, v); }},
        {"user's long-time",
         [&](DWORD& v) { DWORD n = 0; return cache.ReadUserEntry(u"DC_DUPLEX_LONGTIME", nullptr, {}, n, v); }},
        {"printer's long-time",
         [&](DWORD& v) { DWORD n = 0; return cache.ReadPrinterEntry(u"DC_STAPLE_LONGTIME", nullptr, {}, n, v); }},
    };
    const auto answered = [&](const Read& r) {
        DWORD value = 7;
        return r.read(value) ? static_cast<int>(value) : -1;
    };
    for (const Read& r : reads) EXPECT_EQ(answered(r), 1) << r.name;

    store(0);
    EXPECT_NE(Kvpf::PrinterSettingsState(printer_.get()), before);
    for (const Read& r : reads) EXPECT_EQ(answered(r), -1) << r.name << " under the changed settings";
    // Written again under them, each answers.
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_DUPLEX", nullptr, 0, 0, true));
    ASSERT_TRUE(cache.WritePrinterEntry(u"DC_STAPLE_LONGTIME", nullptr, 0, 0, false));
    EXPECT_EQ(answered(reads[0]), 0);
    EXPECT_EQ(answered(reads[2]), 0);
    EXPECT_EQ(answered(reads[1]), -1) << "not written again";

    // The settings the user's long-time copy was computed from, back again.
    store(1);
    EXPECT_EQ(Kvpf::PrinterSettingsState(printer_.get()), before);
    EXPECT_EQ(answered(reads[1]), 1);
    EXPECT_EQ(answered(reads[0]), -1);

    // A request reads the settings' state once, when it begins; the next
    // request reads it again.
    {
        const CDevCapsCache::Request request(&cache);
        store(0);
        EXPECT_EQ(answered(reads[1]), 1) << "the state the request began under";
    }
    EXPECT_EQ(answered(reads[1]), -1) << "the next request reads the settings again";
}

TEST_F(DevCapsTest, WithoutTheUsersPrinterKeyOnlyThePrinterStoreWorks)
{
    CDevCapsCache cache(printer_.get(), true);
    std::u16string root;
    EXPECT_FALSE(cache.GetUserPrinterKey(root));
    const WORD ids[] = {9, 8};
    EXPECT_FALSE(cache.WriteUserEntry(u"DC_PAPERS", ids, sizeof ids, 2, true));
    EXPECT_FALSE(cache.IsUserEntryCurrent(u"DC_PAPERS"));
    EXPECT_TRUE(cache.WritePrinterEntry(u"DC_PAPERS_LONGTIME", ids, sizeof ids, 2, false));
    WORD read[2] = {};
    DWORD length = 0, value = 0;
    EXPECT_TRUE(cache.ReadPrinterEntry(u"DC_PAPERS_LONGTIME", read, kWordsOfCount, length, value));
    EXPECT_EQ(read[0], 9);
    EXPECT_EQ(value, 2u);
    // A copy without "Data" answers a count-only read only where no data
    // belongs to the count.
    EXPECT_TRUE(cache.WritePrinterEntry(u"DC_BINS_LONGTIME", nullptr, 0, 4, false));
    EXPECT_TRUE(cache.ReadPrinterEntry(u"DC_BINS_LONGTIME", nullptr, {}, length, value));
    EXPECT_EQ(value, 4u);
    EXPECT_FALSE(cache.ReadPrinterEntry(u"DC_BINS_LONGTIME", nullptr, kWordsOfCount, length, value));
    EXPECT_FALSE(cache.ReadPrinterEntry(u"DC_BINS_LONGTIME", read, kWordsOfCount, length, value));
}

}  // namespace
