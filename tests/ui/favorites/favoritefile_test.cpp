// The export file of one favorite: what the writer puts in it, the check
// that it belongs to this driver, and what the reader takes from a file that
// comes from anywhere.
#include "favorites/favoritefile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "favorites_fixture.h"
#include "win/ini.h"

namespace favtest {
namespace {

// Runs the writer, the driver check and the reader on one export file. The code under test gets
// the Windows path, while the tests reach the same file through Host(). Each test has its own
// info_, which ReadFavoriteFile also uses to report how many sections it refused. Two table-driven
// suites vary the header and the sections, and the last two tests use the line parser and the
// value source without a file.
constexpr char16_t kExportPath[] = u"C:\\export\\fav.kvj";

class FavoriteFileTest : public FavoritesTest {
protected:
    void SetUp() override
    {
        FavoritesTest::SetUp();
        std::filesystem::create_directories(Host(u"C:\\export"));
    }
    std::string Text() { return ReadHostFile(Host(kExportPath)); }
    void WriteText(const std::string& text) { WriteHostFile(Host(kExportPath), text); }
    std::string Value(const char16_t* section, const char16_t* key)
    {
        // The default text tells an absent key from one with an empty value, which comes back as
        // "". Values are cut at 255 characters here, so long ones need Text().
        char16_t buffer[256] = {};
        GetPrivateProfileStringW(section, key, u"<missing>", buffer, 256, kExportPath);
        return Kvpf::WideToUtf8(buffer);
    }
    // A file as this driver writes it, with the given sections after the
    // header.
    std::string FileWith(const std::string& sections)
    {
        // The text passed in must open with its own section line, or its keys would fall into the
        // header.
        return "[Header]\r\nModel Name=KVPF Sample C5500 PS\r\nDRVVersion=0\r\nLang=1033\r\nSel Name=Imported\r\n" +
               sections;
    }

    // Must stay above info_, since members are initialised in the order they are declared. data_
    // belongs to the base class and so already exists, though SetUp gives it its device model only
    // later.
    std::u16string filePath_ = kExportPath;
    Kvpf::CFavoriteINIFileInfo info_{filePath_, &data_};
};

TEST_F(FavoriteFileTest, ExportAndImportKeepNameCommentAndValuesButNoPassword)
{
    Kvpf::CFavoriteEntry saved;
    saved.currentName = u"Ab \u00dcbersicht";
    saved.comment = u"A\r\nB\r\nC";
    saved.values = {{"Duplex", u"DuplexShortEdge"}, {"TonerSave", u"On"}, {"SecurePrintPasscode", u"1234"}};
    ASSERT_TRUE(Kvpf::WriteFavoriteFile(info_, saved));
    EXPECT_EQ(Value(u"Header", u"Model Name"), "KVPF Sample C5500 PS");
    EXPECT_EQ(Value(u"Header", u"CustomizeID"), "<missing>");
    EXPECT_EQ(Value(u"Sel Comment", u"String1"), "A");
    EXPECT_EQ(Value(u"Sel Comment", u"String3"), "C");
    EXPECT_EQ(Value(u"Duplex", u"Keyword"), "DuplexShortEdge");
    // Searches the raw text for the value as well as the key, so the passcode may not turn up
    // under another section either.
    EXPECT_EQ(Text().find("1234"), std::string::npos);
    EXPECT_EQ(Text().find("SecurePrintPasscode"), std::string::npos);

    ASSERT_TRUE(Kvpf::CheckFavoriteFile(info_));
    Kvpf::CFavoriteEntry read;
    ASSERT_TRUE(Kvpf::ReadFavoriteFile(info_, read));
    EXPECT_EQ(read.currentName, saved.currentName);
    EXPECT_EQ(read.storedName, saved.currentName);
    EXPECT_EQ(read.comment, saved.comment);
    EXPECT_EQ(read.values, (Kvpf::FavoriteValueMap{{"Duplex", u"DuplexShortEdge"}, {"TonerSave", u"On"}}));
    // Zero shows that the writer left the passcode out: in the file it would have been refused and
    // counted, as in the "password" case below.
    EXPECT_EQ(info_.droppedSections, 0u);
}

TEST_F(FavoriteFileTest, ACommentEndingInALineBreakKeepsItsEmptyLastLine)
{
    Kvpf::CFavoriteEntry saved;
    saved.currentName = u"X";
    saved.comment = u"one\r\n";
    ASSERT_TRUE(Kvpf::WriteFavoriteFile(info_, saved));
    // The comment splits at its line break into "one" and "". The empty String2 has to be written,
    // because without it the reader would join the lines to "one" and lose the break.
    EXPECT_EQ(Value(u"Sel Comment", u"String2"), "");
    Kvpf::CFavoriteEntry read;
    ASSERT_TRUE(Kvpf::ReadFavoriteFile(info_, read));
    EXPECT_EQ(read.comment, u"one\r\n");
    // The entry was saved without values. Where a file has no Duplex section, the reader adds
    // Duplex with None.
    EXPECT_EQ(read.values, (Kvpf::FavoriteValueMap{{"Duplex", u"None"}}));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The header must end inside [Header] with a line break, because the test appends Sel
// Name to it.
struct CheckCase {
    const char* name;
    std::string header;
    bool passes;
};

class FavoriteFileCheckTest : public FavoriteFileTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(FavoriteFileCheckTest, OnlyFilesOfThisDriverPass)
{
    WriteText(GetParam().header + "Sel Name=X\r\n[Duplex]\r\nKeyword=None\r\n");
    EXPECT_EQ(Kvpf::CheckFavoriteFile(info_), GetParam().passes);
}

// The model name must match as a whole: both a shorter and a longer one fail. A CustomizeID fails
// the file even when the model is right.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoriteFileCheckTest,
    ::testing::Values(CheckCase{"same_driver", "[Header]\r\nModel Name=KVPF Sample C5500 PS\r\n", true},
                      CheckCase{"section_names_ignore_case", "[header]\r\nmodel name=KVPF Sample C5500 PS\r\n", true},
                      CheckCase{"other_driver", "[Header]\r\nModel Name=KVPF Sample C5500\r\n", false},
                      CheckCase{"longer_name", "[Header]\r\nModel Name=KVPF Sample C5500 PS Extra\r\n", false},
                      CheckCase{"no_model", "[Header]\r\n", false},
                      CheckCase{"customized_file",
                                "[Header]\r\nModel Name=KVPF Sample C5500 PS\r\nCustomizeID=KVC-0101\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With reads false the test stops before it compares values and dropped, so those two count only
// for files that read.
struct ReadCase {
    const char* name;
    std::string sections;
    bool reads;
    Kvpf::FavoriteValueMap values;
    unsigned dropped;
};

class FavoriteFileReadTest : public FavoriteFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FavoriteFileReadTest, TheReaderTakesOnlyWhatTheFeatureAccepts)
{
    WriteText(FileWith(GetParam().sections));
    Kvpf::CFavoriteEntry read;
    ASSERT_EQ(Kvpf::ReadFavoriteFile(info_, read), GetParam().reads);
    if (!GetParam().reads) return;
    EXPECT_EQ(read.currentName, u"Imported");
    EXPECT_EQ(read.values, GetParam().values);
    EXPECT_EQ(info_.droppedSections, GetParam().dropped);
}

const Kvpf::FavoriteValueMap kNoDuplex = {{"Duplex", u"None"}};

// A refused section costs only itself: it adds one to the count and the read still succeeds. The
// value comes from the section's first line whatever its key, so Other=On wins over Keyword=Off.
// Times are hours * 256 + minutes: 5947 is 23 * 256 + 59 and passes, while 2620 is 10 * 256 + 60
// and is refused. Comment lines are neither values nor refusals. A section without a single
// key=value line fails the whole read, as the last two cases show, even with a good Duplex section
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoriteFileReadTest,
    ::testing::Values(
        ReadCase{"option", "[TonerSave]\r\nKeyword=On\r\n", true, {{"Duplex", u"None"}, {"TonerSave", u"On"}}, 0},
        ReadCase{"first_line_of_any_key", "[TonerSave]\r\nOther=On\r\nKeyword=Off\r\n", true,
                 {{"Duplex", u"None"}, {"TonerSave", u"On"}}, 0},
        ReadCase{"unknown_feature", "[NoSuchFeature]\r\nKeyword=1\r\n", true, kNoDuplex, 1},
        ReadCase{"option_not_offered", "[TonerSave]\r\nKeyword=Maybe\r\n", true, kNoDuplex, 1},
        ReadCase{"password", "[SecurePrintPasscode]\r\nKeyword=1234\r\n", true, kNoDuplex, 1},
        ReadCase{"temporary_setting", "[SettingName]\r\nKeyword=x\r\n", true, kNoDuplex, 1},
        ReadCase{"text_too_long", "[HFFont]\r\nKeyword=" + std::string(40, 'f') + "\r\n", true, kNoDuplex, 1},
        ReadCase{"text_within_limit", "[HFFont]\r\nKeyword=Arial\r\n", true, {{"Duplex", u"None"}, {"HFFont", u"Arial"}},
                 0},
        ReadCase{"number_out_of_range", "[HFFontSize]\r\nKeyword=500\r\n", true, kNoDuplex, 1},
        ReadCase{"number_no_number", "[HFFontSize]\r\nKeyword=12pt\r\n", true, kNoDuplex, 1},
        ReadCase{"number_in_range", "[HFFontSize]\r\nKeyword=12\r\n", true,
                 {{"Duplex", u"None"}, {"HFFontSize", u"12"}}, 0},
        // A time of day's range lets minutes beyond 59 through.
        ReadCase{"time_of_day", "[DelayedPrintTime]\r\nKeyword=5947\r\n", true,
                 {{"Duplex", u"None"}, {"DelayedPrintTime", u"5947"}}, 0},
        ReadCase{"time_minute_beyond_59", "[DelayedPrintTime]\r\nKeyword=2620\r\n", true, kNoDuplex, 1},
        ReadCase{"time_as_hours_and_minutes", "[DelayedPrintTime]\r\nKeyword=23:59\r\n", true, kNoDuplex, 1},
        ReadCase{"bytes_not_hexadecimal", "[wmLogfont]\r\nKeyword=zz\r\n", true, kNoDuplex, 1},
        ReadCase{"bytes_hexadecimal", "[wmLogfont]\r\nKeyword=00fF\r\n", true,
                 {{"Duplex", u"None"}, {"wmLogfont", u"00fF"}}, 0},
        ReadCase{"bytes_too_many", "[wmLogfont]\r\nKeyword=" + std::string(400, '0') + "\r\n", true, kNoDuplex, 1},
        ReadCase{"comment_lines", "[Sel Comment]\r\nString1=a\r\nString2=b\r\n", true, kNoDuplex, 0},
        ReadCase{"empty_section", "[TonerSave]\r\n[Duplex]\r\nKeyword=None\r\n", false, {}, 0},
        ReadCase{"lines_without_equals", "[TonerSave]\r\nOn\r\n", false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavoriteFileTest, TheNameIsRequiredAndCutToItsByteLimit)
{
    WriteText("[Header]\r\nModel Name=KVPF Sample C5500 PS\r\n[Duplex]\r\nKeyword=None\r\n");
    Kvpf::CFavoriteEntry read;
    EXPECT_FALSE(Kvpf::ReadFavoriteFile(info_, read));
    // This header has no Model Name and still reads: only CheckFavoriteFile looks at the driver,
    // so a caller has to run it first.
    WriteText("[Header]\r\nSel Name=" + std::string(80, 'n') + "\r\n[Duplex]\r\nKeyword=None\r\n");
    ASSERT_TRUE(Kvpf::ReadFavoriteFile(info_, read));
    EXPECT_EQ(read.currentName, std::u16string(63, u'n'));
}

TEST_F(FavoriteFileTest, LongListsAndValuesAreReadWhole)
{
    std::string sections;
    // The 150 names alone take over 3,300 characters. TonerSave stands last in the file, so a
    // section list cut short would lose it.
    for (int i = 0; i < 150; ++i) sections += "[UnknownFeatureNumber" + std::to_string(i) + "]\r\nKeyword=1\r\n";
    const std::string bytes(16566, 'a');
    WriteText(FileWith(sections + "[SpecialPagesSummary]\r\nKeyword=" + bytes + "\r\n[TonerSave]\r\nKeyword=On\r\n"));
    Kvpf::CFavoriteEntry read;
    ASSERT_TRUE(Kvpf::ReadFavoriteFile(info_, read));
    EXPECT_EQ(info_.droppedSections, 150u);
    EXPECT_EQ(read.values["TonerSave"], u"On");
    EXPECT_EQ(read.values["SpecialPagesSummary"], Kvpf::Utf8ToWide(bytes));
}

TEST(FavoriteProfileSection, LinesEndAtTheFirstLineWithoutEquals)
{
    // The second line splits at its first equals sign, giving "b" and "=2". The third has none and
    // ends the list, so d=4 is not taken.
    const char16_t buffer[] = u"a=1\0b==2\0c\0d=4\0";
    std::vector<std::pair<std::string, std::u16string>> lines;
    Kvpf::ParseProfileSection(buffer, sizeof(buffer) / sizeof(buffer[0]), lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].first, "b");
    EXPECT_EQ(lines[1].second, u"=2");
    // A buffer without its final zeros ends at its size.
    lines.clear();
    // The size counts characters, not bytes, and there is no zero to stop at.
    const char16_t cut[] = {u'k', u'=', u'v'};
    Kvpf::ParseProfileSection(cut, 3, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, u"v");
}

TEST_F(FavoriteFileTest, FileValueSourceAnswersFromTheEntry)
{
    Kvpf::CFavoriteEntry entry;
    entry.values = {{"TonerSave", u"On"}};
    // The source gets the entry's address, so the entry is declared first and outlives it.
    Kvpf::CFavoriteFromFile source(&entry);
    std::u16string value;
    ASSERT_TRUE(source.GetValue("TonerSave", value));
    EXPECT_EQ(value, u"On");
    source.RemoveValue("TonerSave");
    EXPECT_FALSE(source.GetValue("TonerSave", value));
}

}  // namespace
}  // namespace favtest
