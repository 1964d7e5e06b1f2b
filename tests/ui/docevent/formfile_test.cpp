/*
 * Checks how a print file is split into a head that ends with its language line, a body, and an
 * end that starts at the last universal exit. The analysing tests compose files from strings,
 * write them into the test machine, open and analyse them, and compare the offsets with the
 * lengths of the pieces. They also pin down the refusals and two limits of 1024 bytes, one for a
 * line and one for how far from the end the exit is looked for. The last test takes names from
 * paths alone.
 */
#include "docevent/formfile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/machine_fixture.h"
#include "support/machine_root.h"

namespace Kvpf {
namespace {

// Nine bytes long, the escape character included; the distance cases below count with that length.
constexpr char kExit[] = "\x1b%-12345X";

class FormFileTest : public testsupport::MachineTest {
protected:
    // Writes the bytes as C:\forms\NAME and analyses them.
    bool AnalyzeBytes(const std::string& bytes, CKvFormFile& file, const std::u16string& name = u"form.prn")
    {
        const std::u16string path = u"C:\\forms\\" + name;
        testsupport::WriteFile(path, bytes);
        return file.Open(path, CKvFile::kRead) && file.Analyze();
    }
};

TEST_F(FormFileTest, FindsTheBodyBetweenTheLanguageLineAndTheLastExit)
{
    struct Case {
        const char* name;
        std::string head;  // up to and with the language line
        std::string body;
        std::string end;   // from the last universal exit on
        std::uint16_t kind;
    };
    const std::string exit = kExit;
    // The kind depends on more than the language line: the job end comment gives 3 after the last
    // exit, but the same comment before it is body and the kind stays 2.
    const Case cases[] = {
        {"pjl language line first", "@PJL ENTER LANGUAGE=POSTSCRIPT\n", "%!PS\nshowpage\n", exit, 2},
        {"printer language line after other lines", exit + "@PJL JOB\r\n@PJL SET X=1\r\n@PL>PCLXL\r\n", "body",
         exit + "@PJL EOJ\r\n", 1},
        {"the first language line counts", "@PJL ENTER LANGUAGE=PCLXL\n", "@PL>later\nbody", exit, 2},
        {"earlier exits stay in the body", "@PJL ENTER LANGUAGE=POSTSCRIPT\n", "%!PS\n" + exit + "@PJL EOJ\n",
         exit, 2},
        {"own job end after the last exit", "@PJL ENTER LANGUAGE=POSTSCRIPT\n", "%!PS\n",
         exit + "@PJL EOJ\n@PJL COMMENT KVJOBINFO END\n", 3},
        {"job end comment before the last exit is body", "@PJL ENTER LANGUAGE=POSTSCRIPT\n",
         "x\n@PJL COMMENT KVJOBINFO END\n", exit, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKvFormFile file;
        ASSERT_TRUE(AnalyzeBytes(c.head + c.body + c.end, file));
        EXPECT_EQ(file.Kind(), c.kind);
        // The offsets count from the start of the file, and the end is exclusive. In the first
        // case the head has 31 bytes, the body 14 and the exit 9, so the body runs from 31 to 45
        // in a file of 54.
        EXPECT_EQ(file.BodyStart(), c.head.size());
        EXPECT_EQ(file.BodyEnd(), c.head.size() + c.body.size());
        EXPECT_EQ(file.FileSize(), c.head.size() + c.body.size() + c.end.size());
    }
}

TEST_F(FormFileTest, RefusesFilesWithoutALanguageLineOrExitOrWithBadLines)
{
    const std::string exit = kExit;
    const std::string language = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each entry breaks one rule. In the distance case the exit starts 9 + 1020 = 1029 bytes
    // before the end, five too far. A carriage return without a line feed is no line end, so it
    // counts as the 1025th byte of its line.
    const Case cases[] = {
        {"no language line", "@PJL JOB\n%!PS\n" + exit},
        {"language line without its line feed", "@PJL ENTER LANGUAGE=POSTSCRIPT" + exit},
        {"no universal exit", language + "%!PS\n"},
        {"last exit farther than 1024 bytes from the end", language + exit + std::string(1020, 'x')},
        {"a zero byte after the last exit", language + "body" + exit + std::string("\0\n", 2)},
        {"a line of 1025 bytes", std::string(1025, 'a') + "\n" + language + "body" + exit},
        {"1024 bytes and a carriage return without a line feed", std::string(1024, 'a') + "\rb\n" + language + exit},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKvFormFile file;
        EXPECT_FALSE(AnalyzeBytes(c.bytes, file));
    }
}

TEST_F(FormFileTest, LinesOfTheLimitWithTheirLineEndAreRead)
{
    const std::string exit = kExit;
    // The limit of 1024 leaves out the line end, so the first line may take 1025 or 1026 bytes in
    // the file.
    for (const std::string& lineEnd : {std::string("\n"), std::string("\r\n")}) {
        SCOPED_TRACE(lineEnd.size());
        const std::string head = std::string(1024, 'a') + lineEnd + "@PL>PCL\n";
        CKvFormFile file;
        ASSERT_TRUE(AnalyzeBytes(head + "body" + exit, file));
        EXPECT_EQ(file.BodyStart(), head.size());
    }
    // The exit as the very first byte of the last 1024 still counts.
    CKvFormFile file;
    // The filler is 1024 - 9 = 1015 bytes, which puts the exit exactly 1024 bytes before the end.
    // It also follows the language line directly, so an empty body is accepted.
    ASSERT_TRUE(AnalyzeBytes("@PL>PCL\n" + exit + std::string(1024 - exit.size(), 'y'), file));
    EXPECT_EQ(file.BodyEnd(), file.BodyStart());
}

TEST_F(FormFileTest, FileNameAndFormNameComeFromThePath)
{
    struct Case {
        std::u16string path;
        std::u16string fileName;
        std::u16string formName;
    };
    const Case cases[] = {
        {u"C:\\forms\\letter.head.prn", u"letter.head.prn", u"letter.head"},
        {u"C:\\forms\\plain", u"plain", u"plain"},
        {u"bare.prn", u"bare.prn", u"bare"},
    };
    for (const Case& c : cases) {
        CKvFormFile file;
        // The result is ignored because this test writes no files: the name must be known even
        // when there is nothing to open. Only the last extension is cut from it, so
        // letter.head.prn keeps its inner dot.
        file.Open(c.path, CKvFile::kRead);
        EXPECT_EQ(file.GetFileName(), c.fileName);
        EXPECT_EQ(StripFileExtension(file.GetFileName()), c.formName);
    }
}

}  // namespace
}  // namespace Kvpf
