/*
 * Checks how the DME section of a configuration file is turned into a table of six field rules,
 * and how that table changes DEVMODE field masks and values. Most tests load a small file through
 * the fixture, then inspect the merge, mode and default settings and the from/to translations, or
 * pass the profile to the mapping functions. The fixture owns the loaded profile, so pointers into
 * it last only until the next load. Number parsing is tested on its own at the end, without a
 * file.
 */
#include "profile/dmeprofile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/memory.h"
#include "win/scoped.h"

namespace {

using namespace Kvpf;

// Holds one profile at a time. A second Load in the same test frees the first, so pointers from
// the earlier call must not be used after it.
class DmeProfileTest : public testsupport::MachineTest {
protected:
    // Writes a ".cfg" file with the given text and loads its profile.
    DmeProfile* Load(const std::string& text)
    {
        WriteHostFile(Host(kPath), text);
        profile_.reset(LoadDmeProfile(kPath.c_str()));
        return profile_.get();
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown has run, so the profile is released here by
        // hand, while the base fixture is still set up.
        profile_.reset();
        MachineTest::TearDown();
    }

    // Returns the first item with this incoming number, or null if there is none. Order matters
    // because a table can hold the same number twice. A profile must be loaded before the call.
    const DmeMapping* FindFrom(int field, std::int32_t from) const
    {
        const DmeField& f = profile_->fields[field];
        for (std::uint16_t i = 0; i < f.translationCount; ++i)
            if (f.translations[i].from == from) return &f.translations[i];
        return nullptr;
    }

    const std::u16string kPath = u"C:\\drv\\model.cfg";
    ScopedDmeProfile profile_;
};

TEST_F(DmeProfileTest, MissingFileGivesNoProfile)
{
    // A path that does not exist and a null path both give null, not an empty profile.
    EXPECT_EQ(LoadDmeProfile(u"C:\\nowhere\\model.cfg"), nullptr);
    EXPECT_EQ(LoadDmeProfile(nullptr), nullptr);
}

TEST_F(DmeProfileTest, FileWithoutSectionKeepsTheInitialTableDisabled)
{
    // The file exists but has no DME section. Loading still succeeds and fills in the initial
    // rules; only the enabled flag stays 0.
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
    // The mask is computed even though the profile is not enabled. The incoming media type bit is
    // dropped, since media.merge is 0, and four bits that were not passed in are added.
    ASSERT_EQ(ApplyDmeFieldMask(p, DM_MEDIATYPE, 0, mask), kDmeOk);
    EXPECT_EQ(mask, DM_COLLATE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_DEFAULTSOURCE);
}

TEST_F(DmeProfileTest, WindowsTableComesFirstThenValueLinesReplace)
{
    // The TRAY1 line stands before the WindowsValue line on purpose: the built-in table must be
    // loaded first whatever the order in the file, or it would wipe out the single line. The
    // section name also matches in lower case.
    DmeProfile* p = Load("[dme,1]\r\nbin.TRAY1=14\r\nbin.WindowsValue=1\r\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->enabled, 1u);
    // The built-in table already translates 14 to 1, so the TRAY1 line replaces that item and the
    // count stays at 26 instead of growing to 27.
    EXPECT_EQ(p->fields[kDmeBin].translationCount, 26);
    const DmeMapping* m = FindFrom(kDmeBin, 14);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->to, 1);
    EXPECT_EQ(m->differs, 1);

    DWORD count = 0;
    DmeBinPair* pairs = nullptr;
    // Only items whose two numbers differ are returned: 7 of the 26, the other 19 being
    // identities.
    ASSERT_EQ(GetDmeBinMap(p, 0, count, pairs), kDmeOk);
    // The caller has to free the returned block. Taking ownership before the next assertion means
    // that an early exit does not leak it.
    const win::ScopedGlobal owner(pairs);
    // 14, 8, 9 -> 1; 5, 6, 11, 10 -> 4.
    EXPECT_EQ(count, 7u);
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].to, 1);
    EXPECT_EQ(pairs[0].from, 14);
}

TEST_F(DmeProfileTest, EachFieldReadsOnlyItsOwnKeys)
{
    // Every key name for every field; the low 16 bits of the number are kept.
    std::string text = "[DME,1]\r\n";
    const char* const fields[] = {"fields", "collate", "resolution", "bin", "media", "color"};
    // Each key gets a number that shows its field and kind. For collate (i = 1) these are merge
    // 11, mode 21, default 65567 and WindowsValue 41; 65567 is 0x1001F, whose low 16 bits are 31.
    for (int i = 0; i < kDmeFieldCount; ++i) {
        const std::string f = fields[i];
        text += f + ".merge=" + std::to_string(10 + i) + "\r\n" + f + ".mode=" + std::to_string(20 + i) + "\r\n" +
                f + ".default=" + std::to_string(0x10000 + 30 + i) + "\r\n" + f + ".WindowsValue=" +
                std::to_string(40 + i) + "\r\n";
    }
    DmeProfile* p = Load(text + "formdb.mode=0x102\r\n");
    ASSERT_NE(p, nullptr);
    // A value of -1 means that the field ignores the key. The first row ignores all four keys, and
    // the color row takes only mode.
    struct Expected {
        std::uint16_t id;
        std::int16_t merge, defaultValue, mode, windowsValue;
    } expected[] = {
        {6, -1, -1, -1, -1}, {18, 11, 31, -1, -1}, {14, 12, 32, 22, -1},
        {13, 13, 33, -1, 43}, {24, 14, 34, -1, 44}, {15, -1, -1, 25, -1},
    };
    for (int i = 0; i < kDmeFieldCount; ++i) {
        const DmeField& f = p->fields[i];
        EXPECT_EQ(f.id, expected[i].id) << fields[i];
        EXPECT_EQ(f.merge, expected[i].merge) << fields[i];
        EXPECT_EQ(f.defaultValue, expected[i].defaultValue) << fields[i];
        EXPECT_EQ(f.mode, expected[i].mode) << fields[i];
        EXPECT_EQ(f.WindowsValue, expected[i].windowsValue) << fields[i];
    }
    // Only the low byte is kept here: 0x102 becomes 2.
    EXPECT_EQ(p->formdbMode, 2);
}

TEST_F(DmeProfileTest, ValueNamesStandForTheirValues)
{
    const std::pair<const char*, std::int32_t> fieldBits[] = {
        {"ORIENTATION", 0x1},        {"PAPERSIZE", 0x2},        {"PAPERLENGTH", 0x4},    {"PAPERWIDTH", 0x8},
        {"SCALE", 0x10},             {"COPIES", 0x100},         {"DEFAULTSOURCE", 0x200}, {"PRINTQUALITY", 0x400},
        {"COLOR", 0x800},            {"DUPLEX", 0x1000},        {"YRESOLUTION", 0x2000}, {"TTOPTION", 0x4000},
        {"COLLATE", 0x8000},         {"FORMNAME", 0x10000},     {"ICMMETHOD", 0x800000}, {"ICMINTENT", 0x1000000},
        {"MEDIATYPE", 0x2000000},    {"DITHERTYPE", 0x4000000},
    };
    const std::pair<const char*, std::int32_t> collate[] = {{"COLLATE_TRUE", 1}, {"COLLATE_FALSE", 0}};
    const std::pair<const char*, std::int32_t> bins[] = {
        {"AUTO", 7},           {"TRAY1", 1},          {"TRAY2", 3},         {"TRAY3", 2},
        {"TRAY4", 257},        {"PRINTER", 259},      {"MANUAL", 4},        {"MANUAL_CONFIRM", 260},
        {"LARGECAPACITY", 11}, {"LARGECAPACITY2", 268}, {"TRAY3_LARGE", 261}, {"TRAY4_LARGE", 262},
        {"INTERPORSER", 264},  {"TRAY2-1", 265},      {"TRAY2-2", 266},     {"TRAY2-3", 267},
        {"TRAY1_LCASSETTE", 269}, {"TRAY2_LCASSETTE", 270}, {"TRAY1_LARGE", 272}, {"TRAY2_LARGE", 271},
    };
    const std::pair<const char*, std::int32_t> media[] = {
        {"PAPER_NORMAL", 513},  {"PAPER_THICK", 514},   {"PAPER_SUPERTHICK", 515},
        {"PAPER_OHP", 516},     {"PAPER_DEFINE1", 526}, {"PAPER_DEFINE2", 527},
        {"PAPER_DEFINE3", 528}, {"PAPER_DEFINE4", 529}, {"PAPER_DEFINE5", 530},
    };
    // Each name gets its own incoming number; lower case names match too.
    std::string text = "[DME,1]\r\n";
    std::int32_t n = 1000;
    // The counter runs on through all four lists: field bits get 1000 to 1017, collate 1018 and
    // 1019, bins 1020 to 1039 and media 1040 to 1048. The checks below must walk the lists in the
    // same order to meet the same numbers.
    auto addLine = [&](const char* field, const char* name) {
        text += std::string(field) + "." + name + "=" + std::to_string(n++) + "\r\n";
    };
    for (const auto& [name, value] : fieldBits) addLine("fields", name);
    for (const auto& [name, value] : collate) addLine("collate", name);
    for (const auto& [name, value] : bins) addLine("bin", name);
    for (const auto& [name, value] : media) addLine("MEDIA", name);
    DmeProfile* p = Load(text);
    ASSERT_NE(p, nullptr);

    // "fields" and "collate" set the incoming number of the item with the value.
    n = 1000;
    // Looks the item up by its target value, since the line changes the incoming number in place.
    // ORIENTATION keeps its target 0x1 and gets 1000 as incoming number, yet its differs flag
    // stays 0.
    auto checkSetsFrom = [&](int field, const char* name, std::int32_t value) {
        const DmeField& f = p->fields[field];
        for (std::uint16_t i = 0; i < f.translationCount; ++i) {
            if (f.translations[i].to == value) {
                EXPECT_EQ(f.translations[i].from, n) << name;
                EXPECT_EQ(f.translations[i].differs, 0) << name;
                return;
            }
        }
        ADD_FAILURE() << name << " has no item";
    };
    // The comma operator keeps the increment inside the loop body, so n moves on once per name.
    for (const auto& [name, value] : fieldBits) checkSetsFrom(kDmeFields, name, value), ++n;
    for (const auto& [name, value] : collate) checkSetsFrom(kDmeCollate, name, value), ++n;
    // "bin" and "media" add a translation from the number to the value.
    for (const auto& [name, value] : bins) {
        // The counter stands at 1020 when this loop starts, so AUTO is expected to translate 1020
        // to 7.
        const DmeMapping* m = FindFrom(kDmeBin, n++);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->to, value) << name;
        EXPECT_EQ(m->differs, 1) << name;
    }
    for (const auto& [name, value] : media) {
        const DmeMapping* m = FindFrom(kDmeMedia, n++);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->to, value) << name;
    }
    // The new items are added beside the initial identities: 20 + 20 bins and 9 + 9 media types.
    EXPECT_EQ(p->fields[kDmeBin].translationCount, 40);
    EXPECT_EQ(p->fields[kDmeMedia].translationCount, 18);
}

TEST_F(DmeProfileTest, BuiltInTablesReplaceTheInitialTranslations)
{
    DmeProfile* p = Load("[DME,1]\r\nbin.WindowsValue=1\r\nmedia.WindowsValue=1\r\n");
    ASSERT_NE(p, nullptr);
    // Pairs are written as {to, from}. The number 11 comes in twice, first with target 4 and later
    // with target 11, so a search from the front finds 4.
    const std::vector<std::pair<std::int32_t, std::int32_t>> bins = {
        {7, 7},     {1, 14},    {1, 8},     {1, 9},     {3, 3},     {2, 2},     {257, 257},
        {259, 259}, {4, 4},     {4, 5},     {4, 6},     {4, 11},    {4, 10},    {260, 260},
        {11, 11},   {268, 268}, {261, 261}, {262, 262}, {264, 264}, {265, 265}, {266, 266},
        {267, 267}, {269, 269}, {270, 270}, {272, 272}, {271, 271}};
    const std::vector<std::pair<std::int32_t, std::int32_t>> media = {
        {513, 1}, {514, 3}, {515, 2}, {516, 2}, {526, 13}, {527, 14}, {528, 15}, {529, 16}, {530, 17}};
    // Captures p by reference, so the same lambda reads the new profile after p is loaded again
    // below.
    auto translations = [&](int field) {
        std::vector<std::pair<std::int32_t, std::int32_t>> items;
        const DmeField& f = p->fields[field];
        for (std::uint16_t i = 0; i < f.translationCount; ++i) {
            items.emplace_back(f.translations[i].to, f.translations[i].from);
            EXPECT_EQ(f.translations[i].differs, f.translations[i].to != f.translations[i].from ? 1 : 0);
        }
        return items;
    };
    EXPECT_EQ(translations(kDmeBin), bins);
    EXPECT_EQ(translations(kDmeMedia), media);

    // The initial tables without the line: identities that do not differ.
    p = Load("[DME,1]\r\n");
    ASSERT_NE(p, nullptr);
    const std::vector<std::pair<std::int32_t, std::int32_t>> initialBins = {
        {7, 7},     {1, 1},     {3, 3},     {2, 2},     {257, 257}, {259, 259}, {4, 4},
        {260, 260}, {11, 11},   {268, 268}, {261, 261}, {262, 262}, {264, 264}, {265, 265},
        {266, 266}, {267, 267}, {269, 269}, {270, 270}, {272, 272}, {271, 271}};
    EXPECT_EQ(translations(kDmeBin), initialBins);
    EXPECT_EQ(translations(kDmeCollate), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(translations(kDmeMedia).size(), 9u);
    // These two fields have no translation table at all, so code that walks the tables must allow
    // for a null pointer.
    EXPECT_EQ(p->fields[kDmeResolution].translations, nullptr);
    EXPECT_EQ(p->fields[kDmeColor].translations, nullptr);
}

TEST_F(DmeProfileTest, NumbersAndRepeatedLines)
{
    // Covers empty and incomplete numbers, an upper-case hex prefix, and keys that occur twice.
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
    // The two AUTO lines have no valid number and add nothing. Both MANUAL lines count, because
    // their incoming numbers differ, which gives 20 + 2 items.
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
    // With collate.merge set to 2 the third argument decides: 1 leaves the collate bit clear and 0
    // sets it, although the incoming mask is 0 both times.
    ASSERT_EQ(ApplyDmeFieldMask(p, 0, 1, mask), kDmeOk);
    EXPECT_EQ(mask & DM_COLLATE, 0u);
    ASSERT_EQ(ApplyDmeFieldMask(p, 0, 0, mask), kDmeOk);
    EXPECT_EQ(mask & DM_COLLATE, DM_COLLATE);
}

TEST_F(DmeProfileTest, FieldsLinesSetAndClearBits)
{
    // A fields line with 1 clears its bit and one with 2 sets it. DM_COPIES has no line here and
    // passes through unchanged.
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
    // The cases follow the order of the fallbacks: 8 and 42 have a translation and use it, 99 has
    // none and takes the default of 7, and without a default 99 comes back unchanged.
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
        DmeProfile* p = Load(c.text);
        ASSERT_NE(p, nullptr) << c.text;
        std::int32_t v = 0;
        ASSERT_EQ(MapDmeValue(&p->fields[kDmeBin], c.incoming, v), kDmeOk) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST_F(DmeProfileTest, DevmodeValuesAreTranslated)
{
    // Only media loads its built-in table, where 3 translates to 514. The bin table is still the
    // initial one, so source 9 reaches 2 only through the TRAY3 line. Collate 1 maps to itself.
    DmeProfile* p = Load("[DME,1]\r\nmedia.WindowsValue=1\r\nbin.TRAY3=9\r\n");
    ASSERT_NE(p, nullptr);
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
    // Indexes 0 and 5 are the fields and color entries, which take no merge key, so asking for
    // their merge value is an index error.
    EXPECT_EQ(GetDmeFieldMerge(p, 0, merge), kDmeBadIndex);
    EXPECT_EQ(GetDmeFieldMerge(p, 5, merge), kDmeBadIndex);
    EXPECT_EQ(GetDmeFieldMerge(nullptr, 1, merge), kDmeMissing);
    std::int32_t v = 0;
    // The resolution field has no translation table, which is reported as missing instead of
    // handing the value back.
    EXPECT_EQ(MapDmeValue(&p->fields[kDmeResolution], 1, v), kDmeMissing);

    // Freeing clears the owner's pointer, so a second free does nothing.
    DmeProfile* raw = profile_.release();
    FreeDmeProfile(&raw);
    EXPECT_EQ(raw, nullptr);
    FreeDmeProfile(&raw);
    FreeDmeProfile(nullptr);
}

TEST(DmeNumber, AcceptsOnlyDigitsOrHex)
{
    // The whole text has to be a number: a sign, a space, a trailing letter or a prefix without
    // digits makes it fail.
    struct Case {
        const char16_t* text;
        bool ok;
        std::uint32_t value;
    } cases[] = {{u"0", true, 0},      {u"260", true, 260}, {u"0x1F", true, 31}, {u"0Xff", true, 255},
                 {u"", false, 0},      {u"0x", false, 0},   {u"-1", false, 0},   {u"+1", false, 0},
                 {u"12a", false, 0},   {u" 1", false, 0}};
    for (const Case& c : cases) {
        // The starting value is none of the expected results, so a call that reports success
        // without storing a number is noticed.
        std::uint32_t v = 12345;
        EXPECT_EQ(ParseDmeNumber(c.text, v), c.ok) << machine::ToUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace
