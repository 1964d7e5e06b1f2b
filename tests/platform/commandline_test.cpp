// The process's command line and its split into arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "win/environment.h"
#include "machine/machine.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/shell.h"
#include "win/spooler.h"

namespace {

class CommandLineTest : public testsupport::MachineTest {};

// Copies the arguments into strings the caller owns. A failed split gives an empty vector, which
// no successful case here produces.
std::vector<std::u16string> Split(const char16_t* line)
{
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &count);
    std::vector<std::u16string> args;
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.emplace_back(argv[i]);
    // The array holds one more pointer than count, and that last one is null.
    EXPECT_EQ(argv[count], nullptr);
    // One LocalFree releases the pointer array and its strings together, so the copies must be
    // made before it. It answers null on success.
    EXPECT_EQ(LocalFree(argv), nullptr);
    return args;
}

struct SplitCase {
    const char16_t* line;
    std::vector<std::u16string> args;
};

TEST_F(CommandLineTest, SplitsByTheQuotingAndBackslashRules)
{
    // Backslashes count specially just before a quote. Three and a quote give one backslash and a
    // literal quote; four and a quote give two backslashes, and the quote then opens a quoted
    // part, so "b c" keeps its space. A doubled quote inside quotes stands for one quote. The
    // first argument follows simpler rules, so a leading space yields an empty program name.
    const SplitCase cases[] = {
        {u"\"C:\\Windows\\splwow64.exe\" 8192", {u"C:\\Windows\\splwow64.exe", u"8192"}},
        {u"C:\\a\\prog.exe  one\ttwo ", {u"C:\\a\\prog.exe", u"one", u"two"}},
        {u"p \"a b\" c\"d e\"f", {u"p", u"a b", u"cd ef"}},
        {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
        {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
        {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
        {u"p \"\" \"x\"\"y\"", {u"p", u"", u"x\"y"}},
        {u"\"C:\\with space\\p.exe\"", {u"C:\\with space\\p.exe"}},
        {u"C:\\dir\\ \"x\"", {u"C:\\dir\\", u"x"}},  // backslashes end the program name as written
        {u" leading", {u"", u"leading"}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(Split(c.line), c.args) << machine::ToUtf8(c.line);
}

TEST_F(CommandLineTest, EmptyLineGivesTheProgramPath)
{
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    // n leaves out the terminator, so the string is built from exactly n characters.
    EXPECT_EQ(Split(u""), std::vector<std::u16string>{std::u16string(path, n)});
}

TEST_F(CommandLineTest, RefusesMissingCountAndHonoursFaults)
{
    EXPECT_EQ(CommandLineToArgvW(u"p", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The arguments of the next call are valid, so its failure and its error code can come from
    // the fault alone.
    machine::SetFault("CommandLineToArgvW", ERROR_NOT_ENOUGH_MEMORY, 1);
    int count = 0;
    EXPECT_EQ(CommandLineToArgvW(u"p", &count), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(CommandLineTest, ProcessCommandLineSplitsBackToThisProgram)
{
    std::vector<std::u16string> args = Split(GetCommandLineW());
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(std::u16string(GetCommandLineW()).front(), u'"') << "the program path is quoted";
    const std::u16string& program = args[0];
    // Ties the test to the name of the test binary; renaming that program means changing this text
    // as well.
    EXPECT_NE(program.find(u"platform_tests"), std::u16string::npos) << machine::ToUtf8(program);
    EXPECT_EQ(program.find(u'/'), std::u16string::npos) << "the path is in Windows form";
}

TEST_F(CommandLineTest, PrintHostImageNameIsAMachineSetting)
{
    WCHAR name[32];
    EXPECT_EQ(GetPrintHostImageNameW(name, 32), 8u);
    EXPECT_EQ(std::u16string(name), u"splwow64");
    machine::SetSetting("print_host_image", "printhost");
    // On success the result leaves out the terminator, but a short buffer gets the size to
    // allocate: "printhost" has 9 characters, so 10 here and 9 below.
    EXPECT_EQ(GetPrintHostImageNameW(name, 5), 10u) << "too small: the size needed";
    EXPECT_EQ(GetPrintHostImageNameW(name, 32), 9u);
    EXPECT_EQ(std::u16string(name), u"printhost");
}

}  // namespace
