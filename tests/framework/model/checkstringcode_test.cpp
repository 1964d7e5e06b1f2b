// Character-code checks of user-entered texts over a map-backed settings
// model whose feature set names the description's code page.
#include "checkstringcode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/map_settings_model.h"

namespace {

using Kvpf::CCheckStringCode;
using testsupport::MapDeviceModelMgr;

using Codes = std::vector<std::string>;

// The four code lists of "PJLInfo" (feature form) and the code page.
struct CodeRules {
    // Numbers are hexadecimal and pair up as lowest and highest code: "20,7E" admits 20 to 7E.
    Codes singleRanges;
    // Four numbers make one range: "81,40,9F,FC" runs from the pair 81 40 to the pair 9F FC.
    Codes doubleRanges;
    // Refusal outranks the ranges: 22 and 27, the double quote and the apostrophe, lie within 20
    // to 7E and still fail in kPrintable.
    Codes singleRefused;
    Codes doubleRefused;
    const char* codePage = "1252";
};

// The code page takes two steps: the option pfsst_FeatureSet names KV, and the *CodePage:
// attribute of KV holds the number. The code lists belong to the PJLInfo feature itself.
void Describe(MapDeviceModelMgr& manager, const CodeRules& rules)
{
    manager.options["pfsst_FeatureSet"] = "KV";
    manager.optionAttributes[{"pfsst_FeatureSet", "KV", "*CodePage:"}] = {rules.codePage};
    auto put = [&](const char* key, const Codes& values) {
        // An empty list leaves its attribute out altogether, so CodeRules{} describes a feature
        // without code lists, which lets texts through unchecked.
        if (!values.empty()) manager.featureAttributes[{"PJLInfo", key}] = values;
    };
    put("*MinMaxSb:", rules.singleRanges);
    put("*MinMaxDb:", rules.doubleRanges);
    put("*InhibitCharsSb:", rules.singleRefused);
    put("*InhibitCharsDb:", rules.doubleRefused);
}

const CodeRules kPrintable{{"20,7E"}, {}, {"22,27"}, {}};
const CodeRules kJapanese{{"20,7E"}, {"81,40,9F,FC"}, {}, {"82,A0"}, "932"};
const CodeRules kDoubleOnly{{}, {"81,40,9F,FC"}, {}, {}, "932"};

TEST(CheckStringCodeTest, WideTextsKeepToTheDescribedCodes)
{
    struct Case {
        const char* name;
        // A temporary CodeRules in a braced row lives as long as the array. Moving the rows into a
        // vector would leave this reference dangling.
        const CodeRules& rules;
        std::u16string text;
        bool singleByteOnly;
        bool passes;
    };
    // The check mark has no code in 1252, so it fails although 01 to FF admits any nonzero byte.
    // Half-width kana becomes the single byte B1 in 932, above 7E. A double-byte range list of
    // three numbers forms no complete range, so the katakana letter fails.
    const Case cases[] = {
        {"plain letters", kPrintable, u"Job 42", false, true},
        {"double quote refused", kPrintable, u"say \"hi\"", false, false},
        {"apostrophe refused", kPrintable, u"it's", false, false},
        {"tab outside the range", kPrintable, u"a\tb", false, false},
        {"empty text", kPrintable, u"", false, true},
        {"Latin letter outside the range", kPrintable, u"caf\u00e9", false, false},
        {"unmapped character", CodeRules{{"01,FF"}, {}, {}, {}}, u"\u2713", false, false},
        {"double-byte in range", kJapanese, u"A\u30a2\u6f22", false, true},
        {"double-byte refused pair", kJapanese, u"\u3042", false, false},
        {"lead byte above the range", kJapanese, u"\u582f", false, false},
        {"half-width kana is single-byte and out of range", kJapanese, u"\uff71", false, false},
        {"single-byte only refuses double-byte", kJapanese, u"\u30a2", true, false},
        {"single-byte only keeps single bytes", kJapanese, u"abc", true, true},
        {"only double-byte ranges: letters fail", kDoubleOnly, u"abc", false, false},
        {"only double-byte ranges: kanji pass", kDoubleOnly, u"\u6f22", false, true},
        {"only double-byte ranges, single-byte only: all pass", kDoubleOnly, u"abc\u6f22", true, true},
        {"odd double-byte range list", CodeRules{{"20,7E"}, {"81,40,9F"}, {}, {}, "932"}, u"\u30a2", false, false},
        {"no lists: anything", CodeRules{}, u"\"'\t", false, true},
        {"code page that cannot convert", CodeRules{{"20,7E"}, {}, {}, {}, "12345"}, u"abc", false, false},
    };
    for (const Case& c : cases) {
        // Describe only adds lists and never removes any, so a manager shared between rows would
        // keep the lists of earlier ones.
        MapDeviceModelMgr manager;
        Describe(manager, c.rules);
        const CCheckStringCode check(&manager, "PJLInfo");
        EXPECT_EQ(check.CheckWideString(c.text.c_str(), c.singleByteOnly), c.passes) << c.name;
    }
}

TEST(CheckStringCodeTest, NarrowTextsKeepToTheDescribedCodes)
{
    struct Case {
        const char* name;
        const CodeRules& rules;
        std::string text;
        bool passes;
    };
    // In "41,5A,61" the first two numbers form a range and 61 is left over. "A" therefore passes,
    // while "a", which is 61 itself, fails.
    const Case cases[] = {
        {"plain letters", kPrintable, "Job 42", true},
        {"apostrophe refused", kPrintable, "it's", false},
        {"byte above the range", kPrintable, "caf\xe9", false},
        {"double-byte in range", kJapanese, "A\x83\x41", true},
        {"refused double-byte pair", kJapanese, "\x82\xa0", false},
        {"trailing lead byte", kJapanese, "ab\x83", false},
        {"only double-byte ranges: letters fail", kDoubleOnly, "a", false},
        {"no lists: anything", CodeRules{}, "\t\x83", true},
        {"odd single-byte list: byte of the whole pair", CodeRules{{"41,5A,61"}, {}, {}, {}}, "A", true},
        {"odd single-byte list: unpaired byte fails", CodeRules{{"41,5A,61"}, {}, {}, {}}, "a", false},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        Describe(manager, c.rules);
        const CCheckStringCode check(&manager, "PJLInfo");
        EXPECT_EQ(check.CheckMultiByteString(c.text.c_str()), c.passes) << c.name;
    }
    MapDeviceModelMgr manager;
    Describe(manager, kPrintable);
    // A null text passes even under rules that restrict characters, as the empty wide text does.
    EXPECT_TRUE(CCheckStringCode(&manager, "PJLInfo").CheckMultiByteString(nullptr));
}

TEST(CheckStringCodeTest, CodeListsAreReadAsHexadecimalNumbersSeparatedByCommas)
{
    struct Case {
        const char* name;
        Codes ranges;
        const char* text;
        bool passes;
    };
    // "41 5A" yields only 41, which has no partner, so even "A" fails. In "0,41,5A" the zero is
    // dropped before pairing; if it were kept, the range would be 0 to 41 and "B", code 42, would
    // fail. 141 and 15A count as 41 and 5A.
    const Case cases[] = {
        {"prefix and blanks", {" 0x41, 0x5A"}, "AZ", true},
        {"lower case outside", {"41,5A"}, "a", false},
        {"several texts", {"41,5A", "61,7A"}, "Az", true},
        {"space instead of comma keeps the first number", {"41 5A"}, "A", false},
        {"zero cannot be listed", {"0,41,5A"}, "B", true},
        {"trailing comma", {"41,5A,"}, "M", true},
        {"low byte of a wide number", {"141,15A"}, "M", true},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        Describe(manager, CodeRules{c.ranges, {}, {}, {}});
        EXPECT_EQ(CCheckStringCode(&manager, "PJLInfo").CheckMultiByteString(c.text), c.passes) << c.name;
    }
}

TEST(CheckStringCodeTest, OptionFormReadsTheOptionsAttributesOnly)
{
    MapDeviceModelMgr manager;
    Describe(manager, kPrintable);
    manager.optionAttributes[{"PJLInfo", "CNAM", "*MinMaxSb:"}] = {"30,39"};

    // The feature admits 20 to 7E but the option CNAM only 30 to 39. "host" would pass the
    // feature's lists, so its refusal shows that the option's list is the one in use.
    const CCheckStringCode digits(&manager, "PJLInfo", "CNAM");
    EXPECT_TRUE(digits.CheckWideString(u"2024", false));
    EXPECT_FALSE(digits.CheckWideString(u"host", false));

    // An option without lists lets everything through, whatever the feature says.
    const CCheckStringCode unlisted(&manager, "PJLInfo", "JOAU");
    EXPECT_TRUE(unlisted.CheckWideString(u"\"quoted\"", false));
}

// The one reason every road gives: the first character that fails on its
// own, with its code, or only its place where the text is a password's.
TEST(CheckStringCodeTest, RefusalNamesTheFirstCharacterThatFailsOnItsOwn)
{
    MapDeviceModelMgr manager;
    Describe(manager, kPrintable);
    manager.optionAttributes[{"PJLInfo", "CNAM", "*MinMaxSb:"}] = {"30,39"};
    // The rows hold a pointer to this string, so it must outlive the table. A null pointer selects
    // the feature form.
    const std::string option = "CNAM";
    struct Case {
        const char* name;
        std::u16string text;
        const std::string* option;
        bool showCharacter;
        std::string reason;
    };
    // An empty reason means that the text is acceptable. Positions count from 1: in "20a4" the
    // letter is character 3. The message names PJLInfo even when the option's codes decided.
    const Case cases[] = {
        {"kept to the codes", u"Job 42", nullptr, true, ""},
        {"the first refused character and its code", u"say \"hi\"", nullptr, true,
         "character 5 '\"' (U+0022) is not allowed for PJLInfo"},
        {"a control character as the text holds it", u"a\tb", nullptr, true,
         "character 2 '\t' (U+0009) is not allowed for PJLInfo"},
        {"a password's place alone", u"it's", nullptr, false, "character 3 is not allowed for PJLInfo"},
        {"the option's codes", u"20a4", &option, true, "character 3 'a' (U+0061) is not allowed for PJLInfo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kvpf::RefusedCharacterReason(manager, "PJLInfo", c.text, c.option, c.showCharacter), c.reason)
            << c.name;
}

}  // namespace
