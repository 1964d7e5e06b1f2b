// The Save dialog: it opens in its folder after making it (or in the
// user's Documents when the folder cannot be made), answers the chosen
// folder and file name, and refuses texts too long for its buffers without
// showing anything.
#include <gtest/gtest.h>

#include <string>

#include "controls/savefiledlg.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/shell.h"

namespace {

// Drives the Save dialog on the simulated machine, without a person at the screen. A scenario
// callback answers each modal window as it opens, an injected fault makes folder creation fail,
// and the modal records tell whether a window was shown. The first test calls EnsureDirectory
// directly; the others set up the texts and then run the dialog through Show or DoModal.
class SaveFileDlgTest : public testsupport::MachineTest {
protected:
    void TearDown() override
    {
        // The scenario is set through free functions and not held by the fixture, so it is cleared
        // here to keep it from answering a later test's windows.
        machine::ui::ClearScenario();
        MachineTest::TearDown();
    }
    static bool SaveDlgIsFolder(const std::u16string& path)
    {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also accept
        // a path that does not exist.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
};

TEST_F(SaveFileDlgTest, MissingFoldersAreMadeAndAnUnwritableOneBecomesDocuments)
{
    Kvpf::CCommSaveFileDlg dialog(nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    std::u16string path = u"C:\\Exports\\Favorites\\2026";
    EXPECT_TRUE(dialog.EnsureDirectory(path));
    EXPECT_EQ(path, u"C:\\Exports\\Favorites\\2026");
    EXPECT_TRUE(SaveDlgIsFolder(u"C:\\Exports\\Favorites\\2026"));

    WCHAR documents[260] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents), S_OK);
    // A drive that cannot be written to refuses the first folder.
    machine::SetFault("CreateDirectoryW", ERROR_ACCESS_DENIED, 1);
    std::u16string unwritable = u"C:\\Nowhere\\Deeper";
    EXPECT_TRUE(dialog.EnsureDirectory(unwritable));
    // The call still answers true but has rewritten its argument, so a caller must go on with the
    // string as it stands afterwards, not with the path it asked for.
    EXPECT_EQ(unwritable, documents);
    EXPECT_FALSE(SaveDlgIsFolder(u"C:\\Nowhere"));
}

TEST_F(SaveFileDlgTest, ChosenFileGivesItsFolderAndName)
{
    machine::ui::SetScenario([](machine::ui::ModalKind kind, HWND window) {
        if (kind == machine::ui::ModalKind::SaveFile) machine::ui::ChooseFile(window, u"C:\\Exports\\setting.xml");
    });
    Kvpf::CCommSaveFileDlg dialog(nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    dialog.SetTitle(u"Export");
    dialog.SetFileName(u"setting.xml");
    dialog.SetInitialDir(u"C:\\Exports");
    dialog.AddFilter(u"Settings (*.xml)", u"*.xml");
    std::u16string folder, name;
    ASSERT_TRUE(dialog.Show(folder, name));
    // The folder comes back with a closing backslash although the initial folder was given without
    // one, so folder + name is the full path.
    EXPECT_EQ(folder, u"C:\\Exports\\");
    EXPECT_EQ(name, u"setting.xml");
    EXPECT_TRUE(SaveDlgIsFolder(u"C:\\Exports"));
}

TEST_F(SaveFileDlgTest, CancelAndOverlongTextsAnswerFalseAndLeaveTheOutputs)
{
    machine::ui::SetScenario([](machine::ui::ModalKind, HWND window) { machine::ui::Cancel(window); });
    // 260 characters fill a MAX_PATH buffer and leave no room for the terminating null.
    const std::u16string overlong(260, u'a');
    struct Case {
        const char* what;
        std::u16string title, file, filter;
        bool shown;
    } cases[] = {
        {"cancel", u"Export", u"a.xml", u"*.xml", true},
        {"title", overlong, u"a.xml", u"*.xml", false},
        {"file name", u"Export", overlong, u"*.xml", false},
        {"filter", u"Export", u"a.xml", std::u16string(200, u'x'), false},
    };
    for (const Case& c : cases) {
        machine::ui::ClearRecords();
        Kvpf::CCommSaveFileDlg dialog(nullptr, nullptr, 0);
        dialog.SetTitle(c.title);
        dialog.SetFileName(c.file);
        // The text serves as both label and pattern, so the 200-character case brings at least 400
        // characters to the filter.
        dialog.AddFilter(c.filter, c.filter);
        std::u16string folder = u"unchanged", name = u"unchanged";
        EXPECT_FALSE(dialog.DoModal(folder, name)) << c.what;
        EXPECT_EQ(folder, u"unchanged") << c.what;
        EXPECT_EQ(name, u"unchanged") << c.what;
        // A cancelled and a refused dialog both answer false; only the record count, 1 against 0,
        // tells them apart.
        EXPECT_EQ(machine::ui::ModalRecords().size(), c.shown ? 1u : 0u) << c.what;
    }
}

}  // namespace
