// The special-pages ticket over a settings model kept in maps: the walk of
// the summary's records into the XML groups, the lookups of option ids, and
// the failures that leave the whole ticket out.
#include "qpifmaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/map_settings_model.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// The map model plus the one byte-valued setting the ticket reads.
class TicketSettings : public testsupport::MapDeviceModelMgr {
public:
    std::vector<BYTE> summary;
    bool summaryReadable = true;

    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override
    {
        // Only this one feature is served as bytes, and a caller without a size pointer gets a
        // failure.
        if (feature != "SpecialPagesSummary" || size == nullptr) return E_FAIL;
        // A null buffer asks for the size only, so a reader calls twice: once for the size and
        // once for the data.
        if (buffer == nullptr) {
            *size = static_cast<DWORD>(summary.size());
            return S_OK;
        }
        // An unreadable summary still answers the size question and fails only when the data is
        // fetched, which tests the second of the two calls.
        if (!summaryReadable || *size < summary.size()) return E_FAIL;
        std::memcpy(buffer, summary.data(), summary.size());
        *size = static_cast<DWORD>(summary.size());
        return S_OK;
    }

    // Option `option` of `feature` with the id its special-pages feature
    // gives it and, when given, its ticket syntax and value.
    void AddOption(const std::string& feature, const std::string& idFeature, const std::string& option, int id,
                   const char* syntax = nullptr, const char* value = nullptr)
    {
        // Adds one option in the three places the ticket looks at: the option lists, the id under
        // the special-pages feature, and the ticket syntax and value under the feature itself.
        optionLists[{feature, 0}].push_back(option);
        // When one feature plays both parts, a second push would list the option twice.
        if (idFeature != feature) optionLists[{idFeature, 0}].push_back(option);
        optionAttributes[{idFeature, option, "*Value:"}] = {std::to_string(id)};
        // Without syntax and value the option has an id but no ticket text of its own, as with
        // SpecifySize below.
        if (syntax) optionAttributes[{feature, option, "*QPIFSyntax:"}] = {syntax};
        if (value) optionAttributes[{feature, option, "*QPIFValue:"}] = {value};
    }
};

// Records as the special-pages list stores them.
struct Cover {
    bool back = false;
    // The numbers are the ids registered in QpifMakerTest::SetUp: size 2 is A4, colour 1 White,
    // type 1 Plain and printing 1 PrintOutside. The inserter is off.
    unsigned size = 2, color = 1, type = 1, printing = 1, inserter = 0, customY = 0, customX = 0;
};
struct Insert {
    // Position 2 is the id of After, and page is the one the sheet follows. The other ids are
    // those of the cover.
    unsigned position = 2, size = 2, color = 1, type = 1, inserter = 0, count = 1, page = 1;
    unsigned customY = 0, customX = 0;
};
struct Exception {
    // Applies to the pages from first to last, both included; duplex 1 is the id of None.
    unsigned size = 2, color = 1, type = 1, duplex = 1, first = 1, last = 1, customY = 0, customX = 0;
};

// Builds the byte form of the list: a count in the first four bytes, the records in the order they
// were added, and one zero byte that Bytes puts at the end. Each Add appends a whole record and
// then calls Count, so the count always matches the records, and calls can be chained.
class Summary {
public:
    Summary() { bytes_ = {0, 0, 0, 0}; }
    Summary& Add(const Cover& c)
    {
        // Kind 1 is the front cover and 2 the back. The second byte is the length of the whole
        // record, with these first bytes included: 3 + 2 + 5 + 2 + 2 = 14.
        bytes_.insert(bytes_.end(), {static_cast<BYTE>(c.back ? 2 : 1), 14, 0});
        win::AppendLe16(bytes_, c.size);
        bytes_.insert(bytes_.end(), {static_cast<BYTE>(c.color), static_cast<BYTE>(c.type),
                                     static_cast<BYTE>(c.printing), static_cast<BYTE>(c.inserter), 0});
        // The height goes before the width, in this record and in the two below.
        win::AppendLe16(bytes_, c.customY);
        win::AppendLe16(bytes_, c.customX);
        return Count();
    }
    Summary& Add(const Insert& i)
    {
        // The third byte, 0 in a cover, holds the position here. The length is 3 + 2 + 4 + 4 * 2 =
        // 17.
        bytes_.insert(bytes_.end(), {3, 17, static_cast<BYTE>(i.position)});
        win::AppendLe16(bytes_, i.size);
        bytes_.insert(bytes_.end(), {static_cast<BYTE>(i.color), static_cast<BYTE>(i.type),
                                     static_cast<BYTE>(i.inserter), 0});
        win::AppendLe16(bytes_, i.count);
        win::AppendLe16(bytes_, i.page);
        win::AppendLe16(bytes_, i.customY);
        win::AppendLe16(bytes_, i.customX);
        return Count();
    }
    Summary& Add(const Exception& e)
    {
        // This kind has no third byte, so the size begins one byte earlier than in the other two.
        // The length is 2 + 2 + 4 + 4 * 2 = 16.
        bytes_.insert(bytes_.end(), {4, 16});
        win::AppendLe16(bytes_, e.size);
        bytes_.insert(bytes_.end(), {static_cast<BYTE>(e.color), static_cast<BYTE>(e.type),
                                     static_cast<BYTE>(e.duplex), 0});
        win::AppendLe16(bytes_, e.first);
        win::AppendLe16(bytes_, e.last);
        win::AppendLe16(bytes_, e.customY);
        win::AppendLe16(bytes_, e.customX);
        return Count();
    }
    std::vector<BYTE> Bytes() const
    {
        // Works on a copy, so the builder itself never holds the final zero and could take more
        // records.
        std::vector<BYTE> out = bytes_;
        out.push_back(0);
        return out;
    }

private:
    Summary& Count()
    {
        // Only the lowest byte of the count is raised, which is right for up to 255 records.
        ++bytes_[0];
        return *this;
    }
    std::vector<BYTE> bytes_;
};

class QpifMakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Together with the two booklet settings below this is the plain state: ticket switched
        // on, no booklet.
        settings_.options["pfsst_QPIF_SpecialPages"] = "ON";
        settings_.options["BookletLayout"] = "Off";
        settings_.options["BookletFinishing"] = "Off";
        // The id is looked up under SPPaperType, while the syntax and value written to the ticket
        // come from PaperType. The same holds for the colours; the features that follow play both
        // parts.
        settings_.AddOption("PaperType", "SPPaperType", "Plain", 1, "keyword", "stationery");
        settings_.AddOption("PaperType", "SPPaperType", "Thick1", 2, "keyword", "cardstock");
        settings_.AddOption("PaperColor", "SPPaperColor", "White", 1, "keyword", "white");
        settings_.AddOption("PaperColor", "SPPaperColor", "Blue", 2, "keyword", "blue");
        settings_.AddOption("Duplex", "Duplex", "None", 1, "keyword", "one-sided");
        settings_.AddOption("Duplex", "Duplex", "DuplexLongEdge", 2, "keyword", "two-sided-long-edge");
        settings_.AddOption("CoverPrintingOptions", "CoverPrintingOptions", "PrintOutside", 1, "keyword",
                            "print-front");
        settings_.AddOption("CoverPrintingOptions", "CoverPrintingOptions", "Blank", 2, "keyword", "no-cover");
        // Width and height in hundredths of a millimetre, so A3 is 297 by 420 mm.
        settings_.AddOption("SPPaperSize", "SPPaperSize", "A3", 1, "integer", "(29700,42000)");
        settings_.AddOption("SPPaperSize", "SPPaperSize", "A4", 2, "integer", "(21000,29700)");
        // Has no dimensions of its own: a record with id 9 carries them in its custom fields.
        settings_.AddOption("SPPaperSize", "SPPaperSize", "SpecifySize", 9);
        settings_.AddOption("SPTray8Inserter", "SPTray8Inserter", "Off", 0);
        settings_.AddOption("SPTray8Inserter", "SPTray8Inserter", "On", 1);
        settings_.AddOption("InsertOptions", "InsertOptions", "Before", 1);
        settings_.AddOption("InsertOptions", "InsertOptions", "After", 2);
    }

    // What MakeSpecialPages appends to an empty header.
    std::string Ticket(const Summary& summary)
    {
        settings_.summary = summary.Bytes();
        return Ticket();
    }
    std::string Ticket()
    {
        std::string header;
        CQPIFMaker maker(settings_, nullptr);
        // True is expected even where the ticket is left out; the header then simply stays empty,
        // which the failure cases below rely on.
        EXPECT_TRUE(maker.MakeSpecialPages(header));
        return header;
    }

    // The maker gets it by reference and a new maker is made for each ticket, so a test may change
    // settings up to that moment.
    TicketSettings settings_;
};

// The media collection of plain white A4, `tabs` deep.
std::string PlainA4(const std::string& tabs)
{
    // The depth is a parameter because the collection stands one level deeper inside the value of
    // an insert or an exception than inside a cover.
    return "\r\n" + tabs + "<media-col syntax=\"collection\">" +
           "\r\n" + tabs + "\t<media-type syntax=\"keyword\">stationery</media-type>" +
           "\r\n" + tabs + "\t<media-color syntax=\"keyword\">white</media-color>" +
           "\r\n" + tabs + "\t<media-size syntax=\"collection\">" +
           "\r\n" + tabs + "\t\t<x-dimension syntax=\"integer\">21000</x-dimension>" +
           "\r\n" + tabs + "\t\t<y-dimension syntax=\"integer\">29700</y-dimension>" +
           "\r\n" + tabs + "\t</media-size>" +
           "\r\n" + tabs + "</media-col>";
}

TEST_F(QpifMakerTest, InsertsShareOneGroupAndEachKindOpensItsOwn)
{
    // Two inserts in a row, then an exception and a back cover. Each new kind closes the group
    // before it and opens its own, while the second insert goes into the open one.
    const std::string ticket = Ticket(Summary()
                                          .Add(Insert{.position = 2, .count = 2, .page = 3})
                                          .Add(Insert{.position = 2, .count = 1, .page = 7})
                                          .Add(Exception{.duplex = 2, .first = 4, .last = 6})
                                          .Add(Cover{.back = true, .printing = 2}));
    // With position After the page number is written as it stands: the first insert gives 3 and a
    // count of 2, the second 7 and 1.
    auto insert = [](unsigned after, unsigned count) {
        return "\r\n\t\t\t<value syntax=\"collection\">"
               "\r\n\t\t\t\t<insert-after-page-number syntax=\"integer\">" + std::to_string(after) +
               "</insert-after-page-number>"
               "\r\n\t\t\t\t<insert-count syntax=\"integer\">" + std::to_string(count) + "</insert-count>" +
               PlainA4("\t\t\t\t") + "\r\n\t\t\t</value>";
    };
    // The page range 4 to 6 comes from the exception, while the document range is 1 to 1. Duplex 2
    // becomes two-sided-long-edge, and printing 2 of the cover becomes no-cover.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "\r\n<qpif version=\"1.0\" cpss-version=\"2.06\" xml:lang=\"en-US\">"
        "\r\n\t<job-template-attributes>"
        "\r\n\t\t<insert-sheet syntax=\"1setOf\">" + insert(3, 2) + insert(7, 1) +
        "\r\n\t\t</insert-sheet>"
        "\r\n\t\t<page-overrides syntax=\"1setOf\">"
        "\r\n\t\t\t<value syntax=\"collection\">"
        "\r\n\t\t\t\t<input-documents syntax=\"1setOf\">"
        "\r\n\t\t\t\t\t<value syntax=\"rangeOfInteger\">"
        "\r\n\t\t\t\t\t\t<lower-bound syntax=\"integer\">1</lower-bound>"
        "\r\n\t\t\t\t\t\t<upper-bound syntax=\"integer\">1</upper-bound>"
        "\r\n\t\t\t\t\t</value>"
        "\r\n\t\t\t\t</input-documents>"
        "\r\n\t\t\t\t<pages syntax=\"1setOf\">"
        "\r\n\t\t\t\t\t<value syntax=\"rangeOfInteger\">"
        "\r\n\t\t\t\t\t\t<lower-bound syntax=\"integer\">4</lower-bound>"
        "\r\n\t\t\t\t\t\t<upper-bound syntax=\"integer\">6</upper-bound>"
        "\r\n\t\t\t\t\t</value>"
        "\r\n\t\t\t\t</pages>"
        "\r\n\t\t\t\t<sides syntax=\"keyword\">two-sided-long-edge</sides>" +
        PlainA4("\t\t\t\t") +
        "\r\n\t\t\t</value>"
        "\r\n\t\t</page-overrides>"
        "\r\n\t\t<cover-back syntax=\"collection\">"
        "\r\n\t\t\t<cover-type syntax=\"keyword\">no-cover</cover-type>" +
        PlainA4("\t\t\t") +
        "\r\n\t\t</cover-back>"
        "\r\n\t</job-template-attributes>"
        "\r\n</qpif>";
    // Compared as a whole, so that order, tabs and line breaks are fixed as well as the elements.
    EXPECT_EQ(ticket, expected);
}

TEST_F(QpifMakerTest, TheHeaderKeepsWhatItHeldAndGainsTheTicketBehindIt)
{
    settings_.summary = Summary().Add(Cover{}).Bytes();
    std::string header = "before";
    CQPIFMaker maker(settings_, nullptr);
    EXPECT_TRUE(maker.MakeSpecialPages(header));
    // The XML declaration follows the old text directly, without a line break between them.
    EXPECT_EQ(header.rfind("before<?xml ", 0), 0u);
    // 7 is the length of the closing tag, so nothing may follow it.
    EXPECT_EQ(header.substr(header.size() - 7), "</qpif>");
}

// Lists pieces of text that must and must not occur in the ticket, which keeps a case to the
// elements it is about. The booklet flag turns the layout on before the ticket is made.
struct ElementCase {
    const char* name;
    Summary summary;
    bool booklet;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class QpifElementTest : public QpifMakerTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(QpifElementTest, WritesTheElementsOfTheRecords)
{
    const ElementCase& c = GetParam();
    if (c.booklet) settings_.options["BookletLayout"] = "On";
    const std::string ticket = Ticket(c.summary);
    // On a failure the whole ticket is printed behind the text that was looked for.
    for (const std::string& text : c.present) EXPECT_NE(ticket.find(text), std::string::npos) << text << "\n" << ticket;
    for (const std::string& text : c.absent) EXPECT_EQ(ticket.find(text), std::string::npos) << text << "\n" << ticket;
}

// In a booklet the back cover is dropped when it follows the front cover but kept when it comes
// first. Custom sizes are stored in tenths of a millimetre and multiplied by ten: 2100 becomes
// 21000. An insert before its page is written with 0, so the 5 of its record must not appear. A
// sheet from the inserter names its media type only, without size or colour. An exception between
// two inserts makes the insert group open twice.
INSTANTIATE_TEST_SUITE_P(
    Records, QpifElementTest,
    ::testing::Values(
        ElementCase{"booklet writes the front cover only",
                    Summary().Add(Cover{}).Add(Cover{.back = true}),
                    true,
                    {"<cover-front syntax=\"collection\">"},
                    {"cover-back"}},
        ElementCase{"booklet keeps a back cover that comes first",
                    Summary().Add(Cover{.back = true}),
                    true,
                    {"<cover-back syntax=\"collection\">"},
                    {}},
        ElementCase{"a custom size is written in hundredths of a millimetre",
                    Summary().Add(Cover{.size = 9, .customY = 2970, .customX = 2100}),
                    false,
                    {"<x-dimension syntax=\"integer\">21000</x-dimension>",
                     "<y-dimension syntax=\"integer\">29700</y-dimension>"},
                    {}},
        ElementCase{"an insert before its page follows page 0",
                    Summary().Add(Insert{.position = 1, .page = 5}),
                    false,
                    {"<insert-after-page-number syntax=\"integer\">0</insert-after-page-number>"},
                    {">5<"}},
        ElementCase{"a sheet from the inserter is only an interposer",
                    Summary().Add(Cover{.inserter = 1}).Add(Insert{.inserter = 1}),
                    false,
                    {"<media-col syntax=\"collection\">\r\n\t\t\t\t<media-type syntax=\"name\">interposer</media-type>",
                     "<media-col syntax=\"collection\">\r\n\t\t\t\t\t<media-type syntax=\"name\">interposer</media-type>"},
                    {"media-size", "media-color"}},
        ElementCase{"a size option's dimensions come from its ticket value",
                    Summary().Add(Exception{.size = 1, .color = 2, .type = 2}),
                    false,
                    {"<x-dimension syntax=\"integer\">29700</x-dimension>",
                     "<y-dimension syntax=\"integer\">42000</y-dimension>",
                     "<media-type syntax=\"keyword\">cardstock</media-type>",
                     "<media-color syntax=\"keyword\">blue</media-color>"},
                    {}},
        ElementCase{"the same kind apart opens its group again",
                    Summary().Add(Insert{}).Add(Exception{}).Add(Insert{}),
                    false,
                    {"</insert-sheet>\r\n\t\t<page-overrides syntax=\"1setOf\">",
                     "</page-overrides>\r\n\t\t<insert-sheet syntax=\"1setOf\">"},
                    {}}),
    testsupport::CaseName());

// The function gets the settings after a good summary was stored, and breaks one thing in them.
struct NoTicketCase {
    const char* name;
    void (*arrange)(TicketSettings&);
};

class QpifNoTicketTest : public QpifMakerTest, public ::testing::WithParamInterface<NoTicketCase> {};

TEST_P(QpifNoTicketTest, LeavesTheTicketOut)
{
    // One record of each kind, so that every lookup taken away by a case is really needed by one
    // of them.
    settings_.summary = Summary().Add(Cover{}).Add(Insert{}).Add(Exception{}).Bytes();
    GetParam().arrange(settings_);
    // The form without an argument, because the other one would overwrite the summary that the
    // case has just changed.
    EXPECT_EQ(Ticket(), "");
}

// The full list is 4 + 14 + 17 + 16 + 1 = 52 bytes. Cut to 4 it still counts three records but
// holds none. Cut to 20 it ends two bytes into the insert, which begins at 18, and the complete
// cover before it is not written either. A single failed lookup likewise drops the whole ticket,
// not just its record.
INSTANTIATE_TEST_SUITE_P(
    Failures, QpifNoTicketTest,
    ::testing::Values(
        NoTicketCase{"empty list", [](TicketSettings& s) { s.summary = Summary().Bytes(); }},
        NoTicketCase{"no summary", [](TicketSettings& s) { s.summary.clear(); }},
        NoTicketCase{"summary of its count only", [](TicketSettings& s) { s.summary.resize(4); }},
        NoTicketCase{"unreadable summary", [](TicketSettings& s) { s.summaryReadable = false; }},
        NoTicketCase{"summary cut inside a record", [](TicketSettings& s) { s.summary.resize(20); }},
        NoTicketCase{"paper type without its ticket value",
                     [](TicketSettings& s) { s.optionAttributes.erase({"PaperType", "Plain", "*QPIFValue:"}); }},
        NoTicketCase{"paper type without its id",
                     [](TicketSettings& s) { s.optionAttributes.erase({"SPPaperType", "Plain", "*Value:"}); }},
        NoTicketCase{"duplex mode unknown to the ticket",
                     [](TicketSettings& s) { s.optionAttributes.erase({"Duplex", "None", "*QPIFSyntax:"}); }},
        NoTicketCase{"paper size without dimensions",
                     [](TicketSettings& s) { s.optionAttributes[{"SPPaperSize", "A4", "*QPIFValue:"}] = {"21000"}; }},
        NoTicketCase{"insert position unknown",
                     [](TicketSettings& s) { s.optionAttributes.erase({"InsertOptions", "After", "*Value:"}); }},
        NoTicketCase{"cover option unknown", [](TicketSettings& s) {
                         // PrintOutside has id 1, the printing option of a default cover, so the
                         // first record already fails.
                         s.optionAttributes.erase({"CoverPrintingOptions", "PrintOutside", "*QPIFValue:"});
                     }}),
    testsupport::CaseName());

struct SwitchCase {
    const char* name;
    const char* value;  // null: the setting cannot be read
    bool enabled;
};

class QpifSwitchTest : public QpifMakerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(QpifSwitchTest, TheTicketIsWantedOnlyWhenTheSettingReadsOn)
{
    // SetUp has stored "ON", so the unreadable case has to remove the entry; leaving it alone
    // would read as enabled.
    if (GetParam().value)
        settings_.options["pfsst_QPIF_SpecialPages"] = GetParam().value;
    else
        settings_.options.erase("pfsst_QPIF_SpecialPages");
    CQPIFMaker maker(settings_, nullptr);
    EXPECT_EQ(maker.IsSpecialPagesEnabled(), GetParam().enabled);
}

// "On" must not count as "ON": the comparison is exact, and a setting that cannot be read counts
// as off.
INSTANTIATE_TEST_SUITE_P(Setting, QpifSwitchTest,
                         ::testing::Values(SwitchCase{"on", "ON", true}, SwitchCase{"off", "OFF", false},
                                           SwitchCase{"other case", "On", false},
                                           SwitchCase{"unreadable", nullptr, false}),
                         testsupport::CaseName());

}  // namespace
}  // namespace Kvpf
