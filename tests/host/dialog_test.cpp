// drvhost dialog: a resource script's dialog template laid out by the dialog
// manager, listed and drawn; the sample's tab template matches its layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "machine/machine.h"
#include "run_process.h"
#include "support/machine_fixture.h"
#include "win/gdi.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

// The tests run the dialog command on a resource script, pick the control lines out of its listing
// with regular expressions and hold them against something independent: the sample's layout
// description, the arithmetic of dialog units, or the drawn picture. SetUp has to run before Run
// and Script, which both use the folder it creates. The last test covers the failures, by exit
// code and error text.
class DialogCommandTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        io_ = Root() + "/test-io";
        fs::create_directories(io_);
    }
    ProcessResult Run(const std::vector<std::string>& args) { return hosttest::RunHost(args, Root(), io_); }
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of its
    // statement, so the text is on disk before the path is returned and another process opens it.
    // A script of the same name is overwritten.
    std::string Script(const std::string& name, const std::string& text)
    {
        const std::string path = io_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string io_;
};

// A file that cannot be opened gives an empty string without an error here; the caller's search
// for its heading then reports it.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The control ids (their *Resource: values) of the layout of the tab
// TAB_T001_Basic in the sample's layout description.
std::set<int> LayoutControlIds(const std::string& layout)
{
    // The search for the next tab starts one past this heading so as not to find it again. For the
    // last tab, end is npos and substr clamps the length to the end of the text.
    const std::size_t start = layout.find("\n*Tab: TAB_T001_Basic");
    const std::size_t end = layout.find("\n*Tab: ", start + 1);
    EXPECT_NE(start, std::string::npos);
    const std::string block = layout.substr(start, end - start);
    std::set<int> ids;
    // Only entries indented by at least eight spaces count, so a *Resource: nearer the margin is
    // left out. An entry DLG.1012 at that depth yields 1012, and the set keeps a repeated id once.
    const std::regex control(R"(\n {8,}\*Resource: DLG\.([0-9]+))");
    for (std::sregex_iterator it(block.begin(), block.end(), control), last; it != last; ++it)
        ids.insert(std::stoi((*it)[1]));
    return ids;
}

TEST_F(DialogCommandTest, SampleTabTemplateHasOneItemPerLayoutControlAndIsDrawn)
{
    const std::string sample = testsupport::SamplePrinterFolder();
    const std::string picture = io_ + "/tab101.png";
    ProcessResult r = Run({"dialog", sample + "/res.rc", "101", picture});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Dialog 101 \"Basic\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("font MS Shell Dlg 8 points"), std::string::npos) << r.out;

    // Every control line: id, class, rectangle, text.
    std::set<int> listed;
    // Groups 1 and 2 are id and class, 3 to 6 left, top, right and bottom, and 7 the text. The
    // closing newline is not consumed, as the next control's match begins with it. The re
    // delimiter is needed because the pattern itself contains a parenthesis followed by a quote.
    const std::regex line(R"re(\n  ([0-9]+)  (\w+)  \((-?[0-9]+),(-?[0-9]+)\)-\((-?[0-9]+),(-?[0-9]+)\)  "([^"]*)")re");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), last; it != last; ++it) {
        listed.insert(std::stoi((*it)[1]));
        EXPECT_LT(std::stoi((*it)[3]), std::stoi((*it)[5])) << (*it)[0];
        EXPECT_LT(std::stoi((*it)[4]), std::stoi((*it)[6])) << (*it)[0];
    }
    // Comparing whole sets fails in both directions: for a layout control the template lacks and
    // for a template item the layout does not know.
    EXPECT_EQ(listed, LayoutControlIds(ReadText(sample + "/kv5500.dxdt")));
    EXPECT_NE(r.out.find("  1012  Button  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Job Settings...\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1021  ComboBox  "), std::string::npos) << r.out;

    machine::PngImage image;
    ASSERT_TRUE(machine::ReadPng(picture, image));
    std::size_t ink = 0;
    // Counts the pixels that differ from white, so a picture that is merely the right size but
    // hardly drawn stays under the threshold.
    for (std::uint32_t pixel : image.pixels) ink += pixel != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(ink, 2000u) << "frame, caption, boxes and texts";
}

TEST_F(DialogCommandTest, ControlsAreLaidOutInTheTemplateFontsDialogUnits)
{
    // Two buttons of the same size in dialog units, one twice as far (on
    // whole base units, so nothing is rounded): the pixels follow the base
    // units, the same for both.
    const std::string script = Script("units.rc", R"(#include "rcdefs.h"
7 DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Units"
FONT 10, "MS Shell Dlg"
BEGIN
    PUSHBUTTON "A", 10, 8, 8, 40, 16
    PUSHBUTTON "B", 11, 16, 16, 40, 16
END
)");
    ProcessResult r = Run({"dialog", script, "7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch a, b;
    // The matches hold iterators into the searched string, so it has to outlive a and b unchanged.
    const std::string out = r.out;
    ASSERT_TRUE(std::regex_search(out, a, std::regex(R"(  10  Button  \(([0-9]+),([0-9]+)\)-\(([0-9]+),([0-9]+)\))")))
        << out;
    ASSERT_TRUE(std::regex_search(out, b, std::regex(R"(  11  Button  \(([0-9]+),([0-9]+)\)-\(([0-9]+),([0-9]+)\))")))
        << out;
    // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the
    // base height. With base units of 6 by 13, A at 8, 8 lands on 12, 13 and B at 16, 16 on 24,
    // 26. Exact doubling also requires positions counted from the client area's corner, without
    // the caption.
    EXPECT_EQ(std::stoi(b[1]), 2 * std::stoi(a[1]));
    EXPECT_EQ(std::stoi(b[2]), 2 * std::stoi(a[2]));
    EXPECT_EQ(std::stoi(a[3]) - std::stoi(a[1]), std::stoi(b[3]) - std::stoi(b[1]));
    EXPECT_GT(std::stoi(a[3]) - std::stoi(a[1]), 40) << "a dialog unit is more than a pixel at 10 points";
    EXPECT_NE(out.find("font MS Shell Dlg 10 points"), std::string::npos) << out;
}

TEST_F(DialogCommandTest, FailuresNameTheScriptOrTheId)
{
    // The comma between the button's text and its id is missing, which is what stops the compile.
    const std::string broken = Script("broken.rc", "#include \"rcdefs.h\"\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n"
                                                   "    PUSHBUTTON \"x\" 5, 1, 1, 1\nEND\n");
    const std::string sample = testsupport::SamplePrinterFolder() + "/res.rc";
    // Exit code 2 marks wrong arguments, 1 a script or template that cannot be had. 70000 is
    // numeric but exceeds 65535, the largest 16-bit resource id, so it gets the same message as a
    // word.
    struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } const cases[] = {
        {"script that does not compile", {"dialog", broken, "1"}, 1, broken + ": "},
        {"missing script", {"dialog", io_ + "/none.rc", "1"}, 1, io_ + "/none.rc: no such resource script"},
        {"no template of the id", {"dialog", sample, "999"}, 1, "no dialog template with the id 999"},
        {"id not a number", {"dialog", sample, "Basic"}, 2, "ID must be a whole number"},
        {"id out of range", {"dialog", sample, "70000"}, 2, "ID must be a whole number"},
        {"no id", {"dialog", sample}, 2, "usage: drvhost dialog"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    }
}

}  // namespace
