// The description text parser: statements, tokens, comments, macros,
// includes, merge rules and errors.
#include "dxd/dxdtree.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "tree_dump.h"
#include "machine/machine.h"

namespace {

using Kvpf::CDxdTree;

// Each byte becomes one UTF-16 unit, so this is right only for 7-bit text such as the generated
// names f0.dxd, f1.dxd. A name with other letters has to be written as a u"" literal.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Text with LF line ends turned into CR LF.
std::string Crlf(const std::string& text)
{
    // Every LF gains a CR, even one that already follows a CR, so the input must use bare LF.
    // Cases that depend on exact byte offsets or on mixed line ends write their bytes out instead
    // of calling this.
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

// Shared base of the parser tests. All files go below C:\drv\, which is why the expected messages
// can be compared as complete text, path included.
class DxdTreeTest : public testsupport::MachineTest {
protected:
    // Writes C:\drv\<name> with the given bytes.
    std::u16string Write(const std::u16string& name, const std::string& bytes)
    {
        // The bytes are stored under the host path, but the machine path is returned, because that
        // is the one the tree opens and quotes in its messages.
        const std::u16string path = u"C:\\drv\\" + name;
        WriteHostFile(Host(path), bytes);
        return path;
    }

    // The message of the invalid-argument error the load raises ("" if none).
    static std::string LoadError(const std::u16string& path)
    {
        // The constructor already loads the file, so building the tree is the whole check. Only
        // std::invalid_argument is caught: an exception of another type leaves this function and
        // fails the test instead of being taken for a parse error.
        try {
            CDxdTree tree(path);
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "";
    }
};

// One description that uses a comment line, a macro, an include, nested blocks and a quoted value
// together.
TEST_F(DxdTreeTest, WorkedExampleBuildsTheDocumentedTree)
{
    Write(u"common.dxd", Crlf("*DefaultStringDLL: Default\n"
                              "*Feature: RESDLL\n"
                              "{\n"
                              "    *Option: Default { *Name: res.dll }\n"
                              "}\n"));
    // The include is named without a folder and is found beside the including file. Its nodes are
    // added where the statement stands, so RESDLL comes before PaperSize in the expected tree. PS
    // is replaced because it is a whole value.
    const auto model = Write(u"model.dxd", Crlf("*% Model description\n"
                                                "#DEFINE PS PaperSize\n"
                                                "*INCLUDE: common.dxd\n"
                                                "*Feature: PS\n"
                                                "{\n"
                                                "    *DefaultOption: A4\n"
                                                "    *Option: A4\n"
                                                "    {\n"
                                                "        *Name: \"A4 (210 x 297 mm)\"\n"
                                                "    }\n"
                                                "}\n"));

    const CDxdTree tree(model);

    // Each group starts with an empty leading node, dumped as "()". That is why the root line and
    // the first line of every block look alike.
    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()),
              "()\n"
              "*DefaultStringDLL: Default\n"
              "*Feature: RESDLL\n"
              "  ()\n"
              "  *Option: Default\n"
              "    ()\n"
              "    *Name: res.dll\n"
              "*Feature: PaperSize\n"
              "  ()\n"
              "  *DefaultOption: A4\n"
              "  *Option: A4\n"
              "    ()\n"
              "    *Name: A4 (210 x 297 mm)\n");
    // Depth counts the blocks still open, so zero after a load means that every brace was matched.
    EXPECT_EQ(tree.GetDepth(), 0);
}

// One input and the tree it must give. The text is written byte for byte, so each case picks its
// own line ends, either through Crlf or by spelling them out.
struct ParseCase {
    const char* name;
    std::string text;
    std::string tree;  // dump below the root line
};

class ParseEdgeCases : public DxdTreeTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseEdgeCases, ProducesTheTree)
{
    const auto path = Write(u"case.dxd", GetParam().text);

    const CDxdTree tree(path);

    // The root's leading node exists for every input, so it is added here and the cases leave it
    // out. An empty file therefore expects nothing but this line.
    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n" + GetParam().tree);
}

// Some rules behind the results: a comment takes an LF that ends it along, so "x//note", LF, "y"
// gives xy; before CR LF that happens only when the comment is empty, and "a//b", CR LF leaves the
// statement ended. In quotes a percent sign yields the next byte as it is: %% gives %, and %y
// gives y. When the second InputSlot block merges into the first, *Name: two replaces *Name: one
// in its old place, so it stands before the newly appended Tray1.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParseEdgeCases,
    ::testing::Values(
        ParseCase{"QuotedValueKeepsBlanksAndParentheses", Crlf("*Name: \"A4 (210 x 297 mm)\"\n"),
                  "*Name: A4 (210 x 297 mm)\n"},
        ParseCase{"BareValueStopsAtBlankThirdTokenIgnored", Crlf("*Name: A4 (210 x 297 mm)\n"),
                  "*Name: A4\n"},
        ParseCase{"BraceAfterValueOpensBlock", Crlf("*Feature: PaperSize {\n*Name: x\n}\n"),
                  "*Feature: PaperSize\n  ()\n  *Name: x\n"},
        ParseCase{"BlockOnOneLine", Crlf("*Option: Default { *Name: res.dll }\n"),
                  "*Option: Default\n  ()\n  *Name: res.dll\n"},
        ParseCase{"DoubleCloseBraceClosesTwoBlocks",
                  Crlf("*Feature: F\n{\n*Option: O\n{\n*Name: n\n}}\n*After: a\n"),
                  "*Feature: F\n  ()\n  *Option: O\n    ()\n    *Name: n\n*After: a\n"},
        ParseCase{"KeyWithoutValueHasEmptyValue", Crlf("*Flag:\n"), "*Flag: \n"},
        ParseCase{"LastPlainDefinitionWins", Crlf("*DefaultOption: A\n*DefaultOption: B\n"),
                  "*DefaultOption: B\n"},
        ParseCase{"MultiNodeBlocksMerge",
                  Crlf("*Feature: InputSlot\n{\n*Option: Auto\n*Name: one\n}\n"
                       "*Feature: InputSlot\n{\n*Option: Tray1\n*Name: two\n}\n"),
                  "*Feature: InputSlot\n  ()\n  *Option: Auto\n  *Name: two\n  *Option: Tray1\n"},
        ParseCase{"BlockKeyIsDefinedAnew",
                  Crlf("*Tab: T1\n{\n*Item: a\n}\n*Tab: T1\n{\n*Item: b\n}\n"),
                  "*Tab: T1\n  ()\n  *Item: b\n"},
        ParseCase{"ConstraintsWithDifferentValuesStaySeparate",
                  Crlf("*Constraint: A.x.B.y\n*Constraint: A.x.C.z\n"),
                  "*Constraint: A.x.B.y\n*Constraint: A.x.C.z\n"},
        ParseCase{"FirstMacroDefinitionWins",
                  Crlf("#DEFINE PS PaperSize\n#DEFINE PS Other\n*Feature: PS\n"), "*Feature: PaperSize\n"},
        ParseCase{"MacrosReplaceWholeComponentsOnly",
                  Crlf("#DEFINE PS PaperSize\n*A: PS.A4\n*B: PSX\n*C: X.PS\n*D: .PS.\n"),
                  "*A: PaperSize.A4\n*B: PSX\n*C: X.PaperSize\n*D: .PaperSize.\n"},
        ParseCase{"MacroBodiesAreNotExpandedAgain", Crlf("#DEFINE A B\n#DEFINE B C\n*K: A\n"), "*K: B\n"},
        ParseCase{"EmptyCommentBeforeCrLfContinuesStatement", "*A: x*%\r\nyz\r\n", "*A: xyz\n"},
        ParseCase{"CommentWithLfEndContinuesStatement", "*A: x//note\ny\n", "*A: xy\n"},
        ParseCase{"CommentInsideBareToken", Crlf("*A: a//b\n*B: c\n"), "*A: a\n*B: c\n"},
        // The byte after the comment is the one the text holds right after
        // "ab", then one it does not: the token is still "ab*c".
        ParseCase{"TokenGoesOnAfterACommentWithAByteOfItsOwn", "*A: ab*%\r\n*c\r\n", "*A: ab*c\n"},
        ParseCase{"CommentLineIsIgnored", Crlf("*% just a note\n*A: a\n"), "*A: a\n"},
        ParseCase{"ParenthesesFormOneTokenWithoutBlanks", Crlf("*A: (a b)(c)\n"), "*A: (ab)\n"},
        ParseCase{"PercentEscapesInsideQuotes", Crlf("*A: \"50%% off %\"x%\" %y\"\n"), "*A: 50% off \"x\" y\n"},
        ParseCase{"QuotedTokenSpansLines", Crlf("*A: \"l1\nl2\"\n"), "*A: l1\r\nl2\n"},
        ParseCase{"QuoteRightAfterBareTokenStartsNextToken", Crlf("*A:\"v\"\n"), "*A: v\n"},
        ParseCase{"TokensBeyondTheThirdAreIgnored", Crlf("*A: v w x { y\n*B: b\n"), "*A: v\n*B: b\n"},
        ParseCase{"StatementsOfNoKnownKindAreIgnored", Crlf("hello world\n\n*A: a\n"), "*A: a\n"},
        ParseCase{"BraceBeforeAnyKeyOpensBlockUnderRoot", Crlf("{\n*A: a\n}\n*B: b\n"),
                  "  ()\n  *A: a\n*B: b\n"},
        ParseCase{"TabsSeparateTokens", "*A:\tv\n", "*A: v\n"},
        ParseCase{"LoneSlashAndStarStayInTheToken", Crlf("*A: a/b*c/\n*B: *\n"), "*A: a/b*c/\n*B: *\n"},
        ParseCase{"StarBeforeCommentIsKept", Crlf("*A: a**%x\n*B: b\n"), "*A: a*\n*B: b\n"},
        ParseCase{"NoCommentInsideQuotes", Crlf("*A: \"a//b *%%c\"\n"), "*A: a//b *%c\n"},
        ParseCase{"CommentRunningToTheEndOfTheFileAddsNoByte", "*A: x*% note", "*A: x\n"},
        ParseCase{"CommentLineEndingTheFileAddsNoByte", "*A: x*%\n", "*A: x\n"},
        ParseCase{"NestedParenthesesCountTheirDepth", Crlf("*A: ((a) b)c\n"), "*A: ((a)b)\n"},
        ParseCase{"ParenthesesInsideABareToken", Crlf("*A: x(y z)\n"), "*A: x(yz)\n"},
        ParseCase{"CloseParenthesisAndPercentAreOrdinaryOutsideQuotes", Crlf("*A: a)%b\n"), "*A: a)%b\n"},
        ParseCase{"OpenParenthesisRunsToTheLineEnd", Crlf("*A: (a b\n*B: b\n"), "*A: (ab\n*B: b\n"},
        ParseCase{"BraceRightAfterKeyEndsTheStatement", Crlf("*A:{\n*B: b\n}\n"), "*A: \n  ()\n  *B: b\n"},
        ParseCase{"KeysAreNeverExpanded", Crlf("#DEFINE *A: *B:\n*A: v\n"), "*A: v\n"},
        ParseCase{"SameBlockKeyLineTwiceIsOneNode", Crlf("*Constraint: A.x\n*Constraint: A.x\n"),
                  "*Constraint: A.x\n"},
        ParseCase{"PlainKeyWithChildrenIsDefinedAnewForTheSameValue",
                  Crlf("*X: a { *C: c }\n*X: a { *D: d }\n*X: b\n"),
                  "*X: a\n  ()\n  *D: d\n*X: b\n"},
        ParseCase{"EmptyFileAddsNothing", "", ""},
        // A file that ends inside a token, with no line end after it.
        ParseCase{"FileEndingInABareToken", "*A: a\r\n*B: value", "*A: a\n*B: value\n"},
        ParseCase{"FileEndingInsideQuotes", "*A: \"open quote", "*A: open quote\n"},
        ParseCase{"FileEndingInsideParentheses", "*A: (a b", "*A: (ab\n"},
        ParseCase{"FileEndingInBlanks", "*A: v \t ", "*A: v\n"},
        // The mended fault: a brace pushed back at the very end of the file
        // is still read.
        ParseCase{"CloseBraceRightBeforeEndOfFile", "*F: A\r\n{\r\n*N: x }", "*F: A\n  ()\n  *N: x\n"},
        // Runs of blanks, bare, quoted and parenthesised bytes longer than
        // the sixteen bytes the scan takes at a time.
        ParseCase{"RunsLongerThanSixteenBytes",
                  Crlf("                    *KeyOfMoreThanSixteenBytes: \"a quoted value of more than sixteen bytes\"\n"
                       "*B: (a long parenthesised value, with blanks dropped)\n*C: bare_value_of_more_than_sixteen\n"),
                  "*KeyOfMoreThanSixteenBytes: a quoted value of more than sixteen bytes\n"
                  "*B: (alongparenthesisedvalue,withblanksdropped)\n*C: bare_value_of_more_than_sixteen\n"},
        // Control bytes other than tab, CR and LF are ordinary bytes.
        ParseCase{"ControlBytesAreOrdinaryInTokens", Crlf("*A: a\x01" "b\x0b" "c\n*B: (x\x1f y)\n"),
                  "*A: a\x01" "b\x0b" "c\n*B: (x\x1fy)\n"}),
    testsupport::CaseName());

// Forty top-level entries of distinct keys (long enough for the group to be
// indexed), then the given lines.
std::string LongGroupThen(const std::string& rest)
{
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "*K" + std::to_string(i) + ": v\r\n";
    return text + rest;
}

// A set of files and the exact message that loading the first one must give. An empty message
// means that the load has to succeed, as in the subfolder case.
struct ErrorCase {
    const char* name;
    std::vector<std::pair<std::u16string, std::string>> files;  // the first one is loaded
    std::string message;
};

class ParseErrors : public DxdTreeTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ParseErrors, RaiseInvalidArgumentWithTheMessage)
{
    // All files are written before the load, since includes are opened while the first file is
    // being parsed.
    for (const auto& [name, text] : GetParam().files) Write(name, text);

    // The whole message is compared, so file, line number and wording are all fixed by these
    // cases. A change to any of them in the parser must be made here too.
    EXPECT_EQ(LoadError(u"C:\\drv\\" + GetParam().files.front().first), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParseErrors,
    ::testing::Values(
        ErrorCase{"TooManyCloseBraces", {{u"a.dxd", "*A: a\r\n}\r\n"}}, "C:\\drv\\a.dxd:2: too many close braces"},
        ErrorCase{"CloseBraceAfterAValue", {{u"a.dxd", "*A: a\r\n*B: b }\r\n"}},
                  "C:\\drv\\a.dxd:2: too many close braces"},
        ErrorCase{"LackOfCloseBraceNamesTheBraceLeftOpen",
                  {{u"a.dxd", "*A: a\r\n{\r\n*B: b\r\n{\r\n}\r\n*C: c\r\n"}},
                  "C:\\drv\\a.dxd:2: lack of close brace"},
        ErrorCase{"MissingInclude", {{u"a.dxd", "*INCLUDE: missing.dxd\r\n"}},
                  "C:\\drv\\a.dxd:1: C:\\drv\\missing.dxd is not found"},
        // The group index made before the error goes with the tree.
        ErrorCase{"MissingIncludeAfterAnIndexedGroup", {{u"a.dxd", LongGroupThen("*INCLUDE: missing.dxd\r\n")}},
                  "C:\\drv\\a.dxd:41: C:\\drv\\missing.dxd is not found"},
        ErrorCase{"HashIncludeMissing", {{u"a.dxd", "*A: a\r\n#INCLUDE gone.dxd\r\n"}},
                  "C:\\drv\\a.dxd:2: C:\\drv\\gone.dxd is not found"},
        // The included file ends with the including file's block still open.
        ErrorCase{"IncludeInsideOpenBlock",
                  {{u"a.dxd", "*F: A\r\n{\r\n*INCLUDE: b.dxd\r\n}\r\n"}, {u"b.dxd", "*N: n\r\n"}},
                  "C:\\drv\\b.dxd:2: lack of close brace"},
        ErrorCase{"ErrorInAnIncludedFileNamesThatFileAndLine",
                  {{u"a.dxd", "*A: a\r\n*INCLUDE: b.dxd\r\n*C: c\r\n"}, {u"b.dxd", "*B: b\r\n\r\n}\r\n"}},
                  "C:\\drv\\b.dxd:3: too many close braces"},
        ErrorCase{"BraceLeftOpenInAnIncludedFile",
                  {{u"a.dxd", "*INCLUDE: b.dxd\r\n"}, {u"b.dxd", "*B: b\r\n*F: f {\r\n*N: n\r\n"}},
                  "C:\\drv\\b.dxd:2: lack of close brace"},
        ErrorCase{"ErrorAfterAnIncludeNamesTheIncludingFile",
                  {{u"a.dxd", "*A: a\r\n*INCLUDE: b.dxd\r\n}\r\n"}, {u"b.dxd", "*B: b\r\n*C: c\r\n"}},
                  "C:\\drv\\a.dxd:3: too many close braces"},
        ErrorCase{"LinesCountInsideQuotesAndComments",
                  {{u"a.dxd", "*A: \"l1\r\nl2\r\nl3\"\r\n*% note\r\n// note\nx\n*B: b//c\n}\n"}},
                  "C:\\drv\\a.dxd:8: too many close braces"},
        ErrorCase{"LinesCountInLongQuotes",
                  {{u"a.dxd", "*A: \"first line of text\r\nsecond line of text\r\n\r\nfourth\"\r\n}\r\n"}},
                  "C:\\drv\\a.dxd:5: too many close braces"},
        ErrorCase{"LfLineEnds", {{u"a.dxd", "*A: a\n\n{\n"}}, "C:\\drv\\a.dxd:3: lack of close brace"},
        ErrorCase{"FileIncludesItself", {{u"a.dxd", "*A: a\r\n*INCLUDE: a.dxd\r\n"}},
                  "C:\\drv\\a.dxd:2: C:\\drv\\a.dxd is included recursively"},
        ErrorCase{"IncludeClimbingOutOfTheFolder", {{u"a.dxd", "*INCLUDE: sub\\..\\..\\x.dxd\r\n"}},
                  "C:\\drv\\a.dxd:1: C:\\drv\\sub\\..\\..\\x.dxd is outside the description folder"},
        ErrorCase{"IncludeNamingADrive", {{u"a.dxd", "*INCLUDE: C:\\x.dxd\r\n"}},
                  "C:\\drv\\a.dxd:1: C:\\drv\\C:\\x.dxd is outside the description folder"},
        ErrorCase{"IncludeRooted", {{u"a.dxd", "*INCLUDE: /x.dxd\r\n"}},
                  "C:\\drv\\a.dxd:1: C:\\drv\\/x.dxd is outside the description folder"},
        ErrorCase{"IncludeFromASubfolderIsRead", {{u"a.dxd", "*INCLUDE: sub\\c.dxd\r\n"}, {u"sub\\c.dxd", "*C: c\r\n"}},
                  ""},
        ErrorCase{"IncludeNameIsNotExpanded", {{u"a.dxd", "#DEFINE inc b.dxd\r\n*INCLUDE: inc\r\n"}, {u"b.dxd", ""}},
                  "C:\\drv\\a.dxd:2: C:\\drv\\inc is not found"},
        ErrorCase{"IncludeCycleThroughAnotherFile",
                  {{u"a.dxd", "*INCLUDE: b.dxd\r\n"}, {u"b.dxd", "*INCLUDE: A.DXD\r\n"}},
                  "C:\\drv\\b.dxd:1: C:\\drv\\A.DXD is included recursively"},
        // A zero byte anywhere in a text file, also in a comment or quotes.
        ErrorCase{"NulByteInAToken", {{u"a.dxd", std::string("*A: a\0b\r\n", 9)}},
                  "C:\\drv\\a.dxd:1: NUL byte at offset 5"},
        ErrorCase{"NulByteInAComment", {{u"a.dxd", std::string("*A: a\r\n*% x\0\r\n", 14)}},
                  "C:\\drv\\a.dxd:2: NUL byte at offset 11"},
        ErrorCase{"NulByteInQuotes", {{u"a.dxd", std::string("*A: \"a\r\n\0\"\r\n", 12)}},
                  "C:\\drv\\a.dxd:2: NUL byte at offset 8"},
        ErrorCase{"NulByteAfterALongQuotedRun", {{u"a.dxd", std::string("*A: \"a quoted value past sixteen\0\"\r\n", 36)}},
                  "C:\\drv\\a.dxd:1: NUL byte at offset 32"},
        ErrorCase{"NulByteAfterALongBareRun", {{u"a.dxd", std::string("*A: abcdefghijklmnopqrstuvwxyz\0\r\n", 33)}},
                  "C:\\drv\\a.dxd:1: NUL byte at offset 30"},
        ErrorCase{"ShortFileOfNulBytes", {{u"a.dxd", std::string(44, '\0')}}, "C:\\drv\\a.dxd:1: NUL byte at offset 0"},
        ErrorCase{"NulByteInAnIncludedFile",
                  {{u"a.dxd", "*A: a\r\n*INCLUDE: b.dxd\r\n"}, {u"b.dxd", std::string("*B: b\r\n\0", 8)}},
                  "C:\\drv\\b.dxd:2: NUL byte at offset 7"}),
    testsupport::CaseName());

// How a second line with the same key merges, for every key kind: the
// multi-node keys merge equal values and keep different ones apart, the block
// keys redefine equal values and keep different ones apart, any other key
// without children takes the last value.
struct KeyKindCase {
    const char* key;
    std::string sameValueTwice;   // tree of "K a { *C: c }" then "K a { *D: d }"
    std::string otherValueAfter;  // tree of "K a" then "K b"
};

// Runs every key kind through two inputs: the same value twice, each time with a block of its own,
// and two different values without blocks.
TEST_F(DxdTreeTest, RepeatedKeysMergeByTheirKind)
{
    // The two possible outcomes for equal values. Merging keeps the children of both blocks;
    // redefining drops the first block, so that only *D is left.
    const std::string merged = " a\n  ()\n  *C: c\n  *D: d\n";
    const std::string redefined = " a\n  ()\n  *D: d\n";
    // "two" means that both values stay as separate nodes, "last" that the second value replaces
    // the first. *Other: stands for a key without special treatment, and *feature: gives the same
    // result, which shows that keys are compared with regard to case.
    const std::vector<KeyKindCase> cases = {
        {"*Feature:", merged, "two"},       {"*Option:", merged, "two"},
        {"*MinMaxSb:", merged, "two"},      {"*MinMaxDb:", merged, "two"},
        {"*InhibitCharsSb:", merged, "two"}, {"*InhibitCharsDb:", merged, "two"},
        {"*Tab:", redefined, "two"},         {"*Dialog:", redefined, "two"},
        {"*PropSheet:", redefined, "two"},   {"*PropPage:", redefined, "two"},
        {"*Menu:", redefined, "two"},        {"*Constraint:", redefined, "two"},
        {"*MenuSeparator:", redefined, "two"}, {"*Other:", redefined, "last"},
        {"*feature:", redefined, "last"}};
    for (const auto& c : cases) {
        const std::string key = c.key;
        // The same two file names are rewritten for each key. That works because a tree has read
        // its file completely by the time its constructor returns.
        const CDxdTree blocks(Write(u"blocks.dxd", key + " a { *C: c }\r\n" + key + " a { *D: d }\r\n"));
        const CDxdTree lines(Write(u"lines.dxd", key + " a\r\n" + key + " b\r\n"));

        // The key is streamed into the message because all kinds share this one test, and without
        // it a failure would not say which kind broke.
        EXPECT_EQ(testsupport::DumpTree(blocks.GetRoot()), "()\n" + key + c.sameValueTwice) << key;
        // For a "last" key the node with value a has no children, so it takes b in place and one
        // line remains.
        EXPECT_EQ(testsupport::DumpTree(lines.GetRoot()),
                  "()\n" + (c.otherValueAfter == "two" ? key + " a\n" + key + " b\n" : key + " b\n"))
            << key;
    }
}

TEST_F(DxdTreeTest, IncludedFileSharesMacrosAndBlocks)
{
    // The included file sees the including file's macros and may close the
    // block the include statement stands in.
    Write(u"inner.dxd", "*Option: PS\r\n}\r\n");
    // The outer file never closes its own block. The brace in inner.dxd does, which is why *After
    // lands at the top level and why inner.dxd can end without a "lack of close brace" error.
    const auto outer = Write(u"outer.dxd", "#DEFINE PS PaperSize\r\n*Feature: F\r\n{\r\n*INCLUDE: inner.dxd\r\n"
                                           "*After: a\r\n");

    const CDxdTree tree(outer);

    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n*Feature: F\n  ()\n  *Option: PaperSize\n*After: a\n");
}

TEST_F(DxdTreeTest, BraceAfterAnIncludeStaysWithTheIncludingFile)
{
    // The brace that ends the include statement waits with the including
    // file; the included file starts with nothing pending.
    Write(u"inner.dxd", "*F: f\r\n");
    // When the included file has been read, *F: f is the latest node, so the waiting brace opens
    // its block there and *N becomes its child. Had the brace been handed to inner.dxd, it would
    // have opened a block before *F existed.
    const auto outer = Write(u"outer.dxd", "*INCLUDE: inner.dxd {\r\n*N: n\r\n}\r\n");

    const CDxdTree tree(outer);

    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n*F: f\n  ()\n  *N: n\n");
}

TEST_F(DxdTreeTest, IncludeNameIsReadAsUtf8)
{
    Write(u"caf\u00e9.dxd", "*A: a\r\n");
    // C3 A9 is the UTF-8 form of U+00E9, the letter in the name written above. Reading the bytes
    // one by one as characters would look for a different name and fail with "not found".
    const auto top = Write(u"top.dxd", "*INCLUDE: \"caf\xC3\xA9.dxd\"\r\n");

    const CDxdTree tree(top);

    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n*A: a\n");
}

TEST_F(DxdTreeTest, OnlyFilesAbove44BytesStartingWithTwoZerosAreImages)
{
    // IsCompiledFile is a member, so a tree is needed to call it. An empty file gives one without
    // any nodes.
    CDxdTree tree(Write(u"empty.dxd", ""));
    const std::string zeros(2, '\0');

    // 2 + 43 = 45 bytes is the smallest size that counts as an image; the next line has 44 and
    // does not.
    EXPECT_TRUE(tree.IsCompiledFile(Write(u"a.bin", zeros + std::string(43, 'x'))));
    EXPECT_FALSE(tree.IsCompiledFile(Write(u"b.bin", zeros + std::string(42, 'x'))));
    // Both of the first two bytes must be zero, so one zero in either place is not enough. The
    // length is passed because the literal contains a zero byte.
    EXPECT_FALSE(tree.IsCompiledFile(Write(u"c.bin", std::string("\0x", 2) + std::string(43, 'x'))));
    EXPECT_FALSE(tree.IsCompiledFile(Write(u"d.bin", std::string("x\0", 2) + std::string(43, 'x'))));
    // A path with no file there gives false and raises nothing. The exception is for a file that
    // exists but fails to open, as the next test shows.
    EXPECT_FALSE(tree.IsCompiledFile(u"C:\\drv\\missing.bin"));
}

// A file that cannot be opened is "not found" only when it is not there:
// out of descriptors or refused access names its reason.
TEST_F(DxdTreeTest, ImageCandidateThatCannotBeOpenedSaysWhy)
{
    // Fifty zero bytes pass both the size rule and the leading-zeros rule, so this file would
    // count as an image if it could be opened.
    const auto path = Write(u"a.dxdc", std::string(50, '\0'));
    // The tree is built before any fault is set, so the failing open is the one made by
    // IsCompiledFile and not the load of the empty file.
    CDxdTree tree(Write(u"empty.dxd", ""));
    const struct {
        DWORD error;
        const char* message;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, "C:\\drv\\a.dxdc is not found"},
        {ERROR_ACCESS_DENIED, "C:\\drv\\a.dxdc cannot be opened (error 5)"},
        {ERROR_TOO_MANY_OPEN_FILES, "C:\\drv\\a.dxdc cannot be opened (error 4)"},
    };
    for (const auto& c : cases) {
        // The count of 1 limits the fault to a single call of CreateFileW.
        machine::SetFault("CreateFileW", c.error, 1);
        try {
            tree.IsCompiledFile(path);
            // Reached only if nothing was thrown. Without it a call that swallowed the error would
            // pass unnoticed.
            ADD_FAILURE() << "no exception for " << c.error;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // Removes a fault that was not used up, so that it cannot fail the next round.
        machine::ClearFaults();
    }
}

TEST_F(DxdTreeTest, MissingFirstFileRaisesNotFound)
{
    // The message has no "file:line:" in front, because no include statement asked for this file.
    EXPECT_EQ(LoadError(u"C:\\drv\\none.dxd"), "C:\\drv\\none.dxd is not found");
}

TEST_F(DxdTreeTest, FailedReadIsAnErrorNotTheEndOfTheFile)
{
    // The text itself is well formed, so the read fault is the only possible source of an error.
    // If a failed read passed for the end of the file, the load would give an empty tree and no
    // message.
    const auto path = Write(u"a.dxd", "*A: a\r\n{\r\n}\r\n");
    machine::SetFault("ReadFile", ERROR_READ_FAULT);

    EXPECT_EQ(LoadError(path), "C:\\drv\\a.dxd cannot be read");
}

TEST_F(DxdTreeTest, IncludeChainDeeperThanTheLimitIsRefused)
{
    // Distinct names that all reach the same file defeat the open-file list;
    // the depth limit stops them.
    auto fileName = [](int i) { return std::string("f").append(std::to_string(i)).append(".dxd"); };
    // The names run from f0 to f<limit>, one file more than may be open at once. The last one
    // names a file that is not written, but the load stops before it gets that far.
    const int files = CDxdTree::kMaxIncludeDepth + 1;
    for (int i = 0; i < files; ++i)
        Write(Ascii(fileName(i)), std::string("*INCLUDE: ").append(fileName(i + 1)).append("\r\n"));

    EXPECT_EQ(LoadError(u"C:\\drv\\f0.dxd"),
              std::string("C:\\drv\\")
                  .append(fileName(CDxdTree::kMaxIncludeDepth - 1))
                  .append(":1: C:\\drv\\")
                  .append(fileName(CDxdTree::kMaxIncludeDepth))
                  .append(" is nested too deeply"));
}

// Macros live for one top-level load, includes counted in.
TEST_F(DxdTreeTest, MacrosOfAnIncludeReachTheIncludingFileButNotTheNextFile)
{
    Write(u"defs.dxd", "#DEFINE PS PaperSize\r\n");
    const auto first = Write(u"first.dxd", "*INCLUDE: defs.dxd\r\n*A: PS\r\n");
    const auto second = Write(u"second.dxd", "*B: PS\r\n");

    CDxdTree tree(first);
    // Load adds to the tree that is already there but starts with no macros, so PS in the second
    // file stays as written while the first file's PS was expanded.
    tree.Load(second);

    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n*A: PaperSize\n*B: PS\n");
}

// The merge rules work across files just as they do within one.
TEST_F(DxdTreeTest, LaterFilesMergeIntoTheSameTree)
{
    const auto first = Write(u"first.dxd", Crlf("*Feature: Duplex\n{\n*DefaultOption: None\n}\n"));
    const auto second = Write(u"second.dxd", Crlf("*Feature: Duplex\n{\n*DefaultOption: Long\n}\n*X: y\n"));

    CDxdTree tree(first);
    // *Feature: merges equal values, so the second Duplex block continues the first one. Inside it
    // the plain *DefaultOption: takes the later value, Long, in its old place.
    tree.Load(second);

    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()),
              "()\n*Feature: Duplex\n  ()\n  *DefaultOption: Long\n*X: y\n");
}

TEST_F(DxdTreeTest, LoadAfterAFailedFileStartsAtTheTopLevel)
{
    // The block stays open up to the end of the file, so the error comes only after all nodes have
    // been added.
    const auto broken = Write(u"broken.dxd", "*F: A\r\n{\r\n*N: x\r\n");
    const auto good = Write(u"good.dxd", "*G: g\r\n}\r\n");
    CDxdTree tree(Write(u"empty.dxd", ""));
    EXPECT_THROW(tree.Load(broken), std::invalid_argument);

    // The failed file's open block is gone: the close brace is one too many.
    EXPECT_THROW(tree.Load(good), std::invalid_argument);
    // A failed load is not undone: the nodes read before the error stay in the tree. *G stands at
    // the top level, which shows that the position was put back. Had it stayed inside *F, *G would
    // be a child and the close brace would have been accepted.
    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), "()\n*F: A\n  ()\n  *N: x\n*G: g\n");
}

TEST_F(DxdTreeTest, LargeGroupsKeepTheSearchOrderOfTheMergeRules)
{
    // Enough siblings for the group's lookup index to be in use; then a
    // sequence whose result depends on searching backwards from the current
    // node: the plain *Foo: v1 node takes the value v2 although a *Foo: v2
    // node with children exists earlier in the group.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "*K" + std::to_string(i) + ": v\r\n";
    // Step by step: *Foo: v1 cannot overwrite the v2 node, which has children, so it becomes a new
    // node. The second *Foo: v2 then meets that plain v1 node first on its way back and changes it
    // to v2. An index that went straight to the matching value would redefine the older node and
    // lose *C. *K5 lies far back in the group and must still be found.
    text += "*Foo: v2 { *C: c }\r\n*Foo: v1\r\n*Foo: v2\r\n*K5: w\r\n";

    const CDxdTree tree(Write(u"big.dxd", text));

    std::string expected = "()\n";
    // Only K5 changes, and it keeps its place among the hundred entries.
    for (int i = 0; i < 100; ++i) expected += "*K" + std::to_string(i) + (i == 5 ? ": w\n" : ": v\n");
    expected += "*Foo: v2\n  ()\n  *C: c\n*Foo: v2\n";
    EXPECT_EQ(testsupport::DumpTree(tree.GetRoot()), expected);
}

TEST_F(DxdTreeTest, DeeplyNestedBlocksAreBuiltAndDestroyedWithoutRecursion)
{
    // Deeper than a text file may nest: a tree built through the operations
    // (as a compiled image is merged) still needs no recursion.
    const int depth = 100000;
    // Held by pointer so that the destruction can be run as a step of its own inside the test.
    auto tree = std::make_unique<CDxdTree>(Write(u"empty.dxd", ""));
    // AddNode makes the node current and OpenBlock goes below it, so each round adds one level.
    for (int i = 0; i < depth; ++i) {
        tree->AddNode("*A:", "a");
        tree->OpenBlock();
    }
    // Each opened block must close once. ASSERT stops at the first failure instead of reporting up
    // to 100000 of them.
    for (int i = 0; i < depth; ++i) ASSERT_TRUE(tree->CloseBlock());

    const Kvpf::CParseNode* node = tree->GetRoot();
    int levels = 0;
    // Every group begins with its empty leading node, so the *A: node is the next one and its
    // children lead to the level below. The innermost group holds only the leading node, which
    // ends the walk.
    for (; node->GetNext() != nullptr; ++levels) node = node->GetNext()->GetFirstChild();
    EXPECT_EQ(levels, depth);
    // One call per level would need 100000 stack frames here and could exhaust the stack.
    tree.reset();
}

TEST_F(DxdTreeTest, TextNestsBlocksUpToTheLimit)
{
    // One block per line, and all braces on one line, at the limit and one
    // level beyond it.
    const int limit = CDxdTree::kMaxBlockDepth;
    // Each line opens one block, so line numbers and depth grow together.
    std::string lines;
    for (int i = 0; i < limit; ++i) lines += "*A: a {\n";
    const auto atLimit = Write(u"deep.dxd", lines + std::string(limit, '}'));
    // The extra block opens on line limit + 1, the line the message must name. The close braces
    // behind it are not reached.
    const auto beyond = Write(u"deeper.dxd", lines + "*A: a {\n" + std::string(limit + 1, '}'));
    // Braces without any key nest as well, so the limit has to be checked for each brace and not
    // for each statement.
    const auto braces = Write(u"braces.dxd", std::string(limit + 1, '{'));

    const CDxdTree tree(atLimit);

    EXPECT_EQ(tree.GetDepth(), 0);
    const std::string message = "nesting deeper than " + std::to_string(limit) + " levels";
    EXPECT_EQ(LoadError(beyond), "C:\\drv\\deeper.dxd:" + std::to_string(limit + 1) + ": " + message);
    EXPECT_EQ(LoadError(braces), "C:\\drv\\braces.dxd:1: " + message);
}

TEST_F(DxdTreeTest, FileLargerThanTheLimitIsRefused)
{
    // One quoted token that never ends: the lexer stops at the limit instead
    // of holding the whole file.
    const std::size_t limit = CDxdTree::kMaxFileBytes;
    // The opening *A: " takes five bytes, so limit - 5 more fill the file to exactly the limit.
    // The next file is one byte longer.
    const auto atLimit = Write(u"full.dxd", "*A: \"" + std::string(limit - 5, 'x'));
    const auto beyond = Write(u"big.dxd", "*A: \"" + std::string(limit - 4, 'x'));
    // Its size is checked before it is read: the fault in its first line is
    // never reached.
    const auto broken = Write(u"huge.dxd", "}\n" + std::string(limit, 'x'));

    const CDxdTree tree(atLimit);

    // The value is complete although its quote is never closed, so reaching the limit exactly cuts
    // nothing off.
    EXPECT_EQ(tree.GetRoot()->GetNext()->GetValue().size(), limit - 5);
    // The shift by 20 turns bytes into megabytes. The message carries no line number, since it
    // concerns the file as a whole.
    EXPECT_EQ(LoadError(beyond), "C:\\drv\\big.dxd is larger than " + std::to_string(limit >> 20) + " MB");
    EXPECT_EQ(LoadError(broken), "C:\\drv\\huge.dxd is larger than " + std::to_string(limit >> 20) + " MB");
}

TEST_F(DxdTreeTest, MacroExpansionBeyondTheLoadLimitIsRefused)
{
    // A 1 MB macro named 300 times in one value would make 300 MB.
    std::string text = "#DEFINE M \"" + std::string(1 << 20, 'x') + "\"\r\n*K: M";
    // The value already holds one M, so the count starts at 1 and 299 more make 300. The dots make
    // each M a component of its own, and only whole components are replaced.
    for (int i = 1; i < 300; ++i) text += ".M";
    text += "\r\n";
    const auto path = Write(u"bomb.dxd", text);

    EXPECT_EQ(LoadError(path), "C:\\drv\\bomb.dxd:2: more than " +
                                   std::to_string(CDxdTree::kMaxLoadBytes >> 20) + " MB of description from one file");
}

TEST_F(DxdTreeTest, LexerHelpers)
{
    // With no file being read, the character functions have nothing to deliver except what is
    // pushed back.
    CDxdTree tree(Write(u"empty.dxd", ""));

    // Two dots in a row give an empty part and an empty text gives one empty part, so joining the
    // parts with dots restores the text.
    EXPECT_EQ(tree.SplitAtDots("a.b..c"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(tree.SplitAtDots(""), (std::vector<std::string>{""}));
    // The numbers are start and length. A component is whole when a dot or an end of the text
    // stands on both sides: PS in PS.A4 is, PS in PSX is not.
    EXPECT_TRUE(tree.IsWholeComponent("PS.A4", 0, 2));
    EXPECT_FALSE(tree.IsWholeComponent("PSX", 0, 2));
    EXPECT_TRUE(tree.IsWholeComponent("X.PS", 2, 2));
    // The trailing backslash is kept so that a file name can be appended directly. A name without
    // a folder gives an empty text.
    EXPECT_EQ(tree.GetDirectoryOf(u"C:\\drv\\model.dxd"), u"C:\\drv\\");
    EXPECT_EQ(tree.GetDirectoryOf(u"model.dxd"), u"");
    // There is room for one pushed-back character. The second is refused with -1 and leaves the
    // first in place, so x comes out next, and after it -1 for no more input.
    EXPECT_EQ(tree.UngetChar('x'), 'x');
    EXPECT_EQ(tree.UngetChar('y'), -1);
    EXPECT_EQ(tree.GetChar(), 'x');
    EXPECT_EQ(tree.GetChar(), -1);
    // A key needs its closing colon as well as the star.
    EXPECT_TRUE(tree.IsKeyToken("*A:"));
    EXPECT_FALSE(tree.IsKeyToken("*A"));
    EXPECT_FALSE(tree.IsKeyToken(""));
}

}  // namespace
