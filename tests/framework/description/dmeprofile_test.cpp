/*
 * Loads small ".cfg" texts as DME profiles and checks the resulting tables, field masks and
 * translated values. The fixture writes the text to one fixed path, keeps the loaded profile in
 * profile_ and frees it in TearDown. Mask and value tests then pass that profile to the mapping
 * functions and compare the status as well as the result. Number parsing is tested without the
 * fixture, as it needs no file.
 */
#include "framework/description/dmeprofile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/machine_fixture.h"
#include "win/machine.h"
#include "win/memory.h"

namespace {

using namespace Kvpf;

class DmeProfileTest : public testsupport::MachineTest {
protected:
    // Writes a ".cfg" file with the given text and loads its profile.
    DmeProfile* Load(const std::string& text)
    {
        WriteHostFile(Host(kPath), text);
        // Overwrites the pointer without freeing the old profile, so a test that loads more than
        // once has to call FreeDmeProfile in between.
        profile_ = LoadDmeProfile(kPath.c_str());
        return profile_;
    }
    void TearDown() override
    {
        // Also runs after tests that loaded nothing, when the pointer is still null.
        FreeDmeProfile(&profile_);
        MachineTest::TearDown();
    }

    // Gives the first entry for an incoming value, or null when there is none. The result points
    // into profile_ and ends with it.
    const DmeMapping* FindFrom(int field, std::int32_t from) const
    {
        const DmeField& f = profile_->fields[field];
        for (std::uint16_t i = 0; i < f.translationCount; ++i)
            if (f.translations[i].from == from) return &f.translations[i];
        return nullptr;
    }

    const std::u16string kPath = u"C:\\drv\\model.cfg";
    DmeProfile* profile_ = nullptr;
};

TEST_F(DmeProfileTest, MissingFileGivesNoProfile)
{
    EXPECT_EQ(LoadDmeProfile(u"C:\\nowhere\\model.cfg"), nullptr);
    EXPECT_EQ(LoadDmeProfile(nullptr), nullptr);
}

TEST_F(DmeProfileTest, FileWithoutSectionKeepsTheInitialTableDisabled)
{
    DmeProfile* p = Load("[Log]\r\nLog=0\r\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->enabled, 0u);
    EXPECT_EQ(p->fieldCount, 6);
    EXPECT_EQ(p->fields[kDmeFields].translationCount, 18);
    EXPECT_EQ(p->fields[kDmeBin].translationCount, 20);
    EXPECT_EQ(p->fields[kDmeMedia].translationCount, 9);
    EXPECT_EQ(p->fields[kDmeCollate].merge, 1);
    EXPECT_EQ(p->fields[kDmeMedia].merge, 0);
    EXPECT_EQ(p->fields[kDmeColor].mode, 0);

    DWORD mask = 0;
    // The only incoming bit is the media one, and it is gone from the result: merge 0 clears a bit
    // and merge 1 sets it, even while the profile is disabled.
    ASSERT_EQ(ApplyDmeFieldMask(p, DM_MEDIATYPE, 0, mask), kDmeOk);
    EXPECT_EQ(mask, DM_COLLATE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_DEFAULTSOURCE);
}

TEST_F(DmeProfileTest, WindowsTableComesFirstThenValueLinesReplace)
{
    // The TRAY1 line stands before WindowsValue in the text, yet 14 must lead to 1 afterwards, so
    // the order in the file does not decide.
    DmeProfile* p = Load("[dme,1]\r\nbin.TRAY1=14\r\nbin.WindowsValue=1\r\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->enabled, 1u);
    EXPECT_EQ(p->fields[kDmeBin].translationCount, 26);
    const DmeMapping* m = FindFrom(kDmeBin, 14);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->to, 1);
    EXPECT_EQ(m->differs, 1);

    DWORD count = 0;
    DmeBinPair* pairs = nullptr;
    ASSERT_EQ(GetDmeBinMap(p, 0, count, pairs), kDmeOk);
    // 14, 8, 9 -> 1; 5, 6, 11, 10 -> 4.
    EXPECT_EQ(count, 7u);
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].to, 1);
    EXPECT_EQ(pairs[0].from, 14);
    // The pair array is handed over to the caller, who releases it with GlobalFree.
    GlobalFree(pairs);
}

TEST_F(DmeProfileTest, NumbersAndRepeatedLines)
{
    DmeProfile* p = Load(
        "[DME,1]\r\n"
        "bin.AUTO=\r\n"
        "bin.AUTO=0x\r\n"
        "bin.MANUAL=5\r\n"
        "bin.MANUAL=6\r\n"
        "collate.merge=0X2\r\n"
        "media.merge=1\r\n"
        "media.merge=x1\r\n"
        "formdb.mode=0x1ff\r\n");
    ASSERT_NE(p, nullptr);
    // The table starts with 20 entries. The two MANUAL lines carry different numbers, so both
    // count and it ends with 22, whereas the AUTO lines have no valid number and add nothing.
    EXPECT_EQ(p->fields[kDmeBin].translationCount, 22);
    ASSERT_NE(FindFrom(kDmeBin, 5), nullptr);
    EXPECT_EQ(FindFrom(kDmeBin, 5)->to, 4);
    ASSERT_NE(FindFrom(kDmeBin, 6), nullptr);
    EXPECT_EQ(FindFrom(kDmeBin, 6)->to, 4);
    EXPECT_EQ(FindFrom(kDmeBin, 7)->to, 7);
    EXPECT_EQ(p->fields[kDmeCollate].merge, 2);
    // Only the last of two lines counts, even when its number is not valid.
    EXPECT_EQ(p->fields[kDmeMedia].merge, 0);
    EXPECT_EQ(p->formdbMode, 0xff);

    DWORD mask = 0;
    // With merge 2 the third argument decides: 1 leaves the collate bit clear, 0 sets it.
    ASSERT_EQ(ApplyDmeFieldMask(p, 0, 1, mask), kDmeOk);
    EXPECT_EQ(mask & DM_COLLATE, 0u);
    ASSERT_EQ(ApplyDmeFieldMask(p, 0, 0, mask), kDmeOk);
    EXPECT_EQ(mask & DM_COLLATE, DM_COLLATE);
}

TEST_F(DmeProfileTest, FieldsLinesSetAndClearBits)
{
    // In a fields line, 1 clears the bit and 2 sets it; a field without a line, such as copies,
    // passes through.
    DmeProfile* p = Load("[DME,1]\r\nfields.DUPLEX=1\r\nfields.MEDIATYPE=2\r\nmedia.merge=0\r\n");
    ASSERT_NE(p, nullptr);
    DWORD mask = 0;
    ASSERT_EQ(ApplyDmeFieldMask(p, DM_DUPLEX | DM_COPIES, 0, mask), kDmeOk);
    EXPECT_EQ(mask & DM_DUPLEX, 0u);
    EXPECT_EQ(mask & DM_COPIES, DM_COPIES);
    // The media merge rule runs after the field rules and clears the bit again.
    EXPECT_EQ(mask & DM_MEDIATYPE, 0u);
}

TEST_F(DmeProfileTest, MapValueFallsBackToDefaultOrIncoming)
{
    // An incoming value found in the table gives its target, as 42 gives 3 for TRAY2. One that is
    // not found gives the default if the profile has one, here 7, and otherwise comes back
    // unchanged, as 99 does.
    struct Case {
        const char* text;
        std::int32_t incoming;
        std::int32_t expected;
    } cases[] = {
        {"[DME,1]\r\n", 99, 99},
        {"[DME,1]\r\nbin.default=7\r\n", 99, 7},
        {"[DME,1]\r\nbin.WindowsValue=1\r\n", 8, 1},
        {"[DME,1]\r\nbin.TRAY2=42\r\n", 42, 3},
    };
    for (const Case& c : cases) {
        // Releases the profile of the previous round, which Load would otherwise lose; in the
        // first round there is none.
        FreeDmeProfile(&profile_);
        DmeProfile* p = Load(c.text);
        ASSERT_NE(p, nullptr) << c.text;
        std::int32_t v = 0;
        ASSERT_EQ(MapDmeValue(&p->fields[kDmeBin], c.incoming, v), kDmeOk) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST_F(DmeProfileTest, DevmodeValuesAreTranslated)
{
    DmeProfile* p = Load("[DME,1]\r\nmedia.WindowsValue=1\r\nbin.TRAY3=9\r\n");
    ASSERT_NE(p, nullptr);
    // dmFields stays zero, so the values are translated whether or not their fields are flagged.
    DEVMODEW dm{};
    dm.dmCollate = 1;
    dm.dmDefaultSource = 9;
    dm.dmMediaType = 3;
    ASSERT_EQ(MapDmeDevmodeValues(p, &dm), kDmeOk);
    EXPECT_EQ(dm.dmCollate, 1);
    EXPECT_EQ(dm.dmDefaultSource, 2);
    EXPECT_EQ(dm.dmMediaType, 514u);
    EXPECT_EQ(MapDmeDevmodeValues(nullptr, &dm), kDmeMissing);
}

TEST_F(DmeProfileTest, ArgumentErrors)
{
    DmeProfile* p = Load("[DME,1]\r\n");
    ASSERT_NE(p, nullptr);
    std::int16_t merge = 0;
    // Indexes 0 and 5 are refused although the profile has six fields: not every field has a merge
    // rule to ask for.
    EXPECT_EQ(GetDmeFieldMerge(p, 0, merge), kDmeBadIndex);
    EXPECT_EQ(GetDmeFieldMerge(p, 5, merge), kDmeBadIndex);
    EXPECT_EQ(GetDmeFieldMerge(nullptr, 1, merge), kDmeMissing);
    std::int32_t v = 0;
    // Unlike an unknown bin value, a resolution does not fall back to the incoming number but
    // reports an error.
    EXPECT_EQ(MapDmeValue(&p->fields[kDmeResolution], 1, v), kDmeMissing);
}

TEST(DmeNumber, AcceptsOnlyDigitsOrHex)
{
    // The whole text must be a number: a sign, a leading space, a trailing letter or a bare "0x"
    // makes it invalid. Hex digits count only after the prefix, so "0x1F" is 31 but "12a" fails.
    struct Case {
        const char16_t* text;
        bool ok;
        std::uint32_t value;
    } cases[] = {{u"0", true, 0},      {u"260", true, 260}, {u"0x1F", true, 31}, {u"0Xff", true, 255},
                 {u"", false, 0},      {u"0x", false, 0},   {u"-1", false, 0},   {u"+1", false, 0},
                 {u"12a", false, 0},   {u" 1", false, 0}};
    for (const Case& c : cases) {
        std::uint32_t v = 12345;
        EXPECT_EQ(ParseDmeNumber(c.text, v), c.ok) << machine::ToUtf8(c.text);
        // The output is checked only on success; what it holds after a failure is left open.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace
