/*
 * Drives the open-file dialog wrapper against a simulated machine whose scenario plays the user. A
 * test sets up the dialog, registers an answer with AnswerWith and only then shows it, since the
 * call is modal and returns after the answer is given. The scenario counts the dialogs and keeps
 * the caption, which lets a test tell a refusal before the dialog from a cancelled one. The last
 * test works on the initial folder alone, without showing a dialog.
 */
#include "controls/filedialog.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "support/machine_root.h"
#include "win/files.h"

namespace Kvpf {
namespace {

class OpenFileDialogTest : public testsupport::MachineTest {
protected:
    void TearDown() override
    {
        // The scenario holds a pointer to this fixture, so it is removed before the fixture goes
        // away.
        machine::ui::ClearScenario();
        MachineTest::TearDown();
    }

    // Answers the next open dialog with the path (empty: Cancel) and keeps
    // its caption.
    void AnswerWith(const std::u16string& path)
    {
        // The path is captured by value because the scenario runs later, inside the modal call.
        // Modal windows of other kinds are left unanswered and uncounted.
        machine::ui::SetScenario([this, path](machine::ui::ModalKind kind, HWND window) {
            if (kind != machine::ui::ModalKind::OpenFile) return;
            ++shown_;
            caption_ = machine::ui::Text(window);
            if (path.empty())
                machine::ui::Cancel(window);
            else
                machine::ui::ChooseFile(window, path);
        });
    }

    static bool IsFolderAt(const std::u16string& path)
    {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled
        // out first.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    int shown_ = 0;
    std::u16string caption_;
};

TEST_F(OpenFileDialogTest, ChosenFileGivesItsFolderAndTitle)
{
    // The file has to exist, as the dialog is shown with OFN_FILEMUSTEXIST.
    testsupport::WriteFile(u"C:\\Pictures\\logo.bmp", "BM");
    CCommOpenFileDlg dialog(nullptr, nullptr);
    dialog.SetTitle(u"Open Picture");
    dialog.SetInitialDir(u"C:\\Pictures");
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    dialog.AddFilter(u"Bitmaps (*.bmp)", u"*.bmp");
    dialog.AddFilter(u"All files", u"*.*");
    AnswerWith(u"C:\\Pictures\\logo.bmp");
    std::u16string folder, title;
    ASSERT_TRUE(dialog.Show(folder, title));
    // The folder keeps its trailing backslash, so folder and title joined give the full path.
    EXPECT_EQ(folder, u"C:\\Pictures\\");
    EXPECT_EQ(title, u"logo.bmp");
    EXPECT_EQ(caption_, u"Open Picture");
}

TEST_F(OpenFileDialogTest, CancelOrAMissingFileLeavesTheOutputsAlone)
{
    // The empty answer cancels the dialog; the other one names a file that was never written.
    for (const std::u16string& answer : {std::u16string(), std::u16string(u"C:\\Pictures\\none.bmp")}) {
        CCommOpenFileDlg dialog(nullptr, nullptr);
        dialog.SetFlags(OFN_FILEMUSTEXIST);
        AnswerWith(answer);
        std::u16string folder = u"kept", title = u"kept";
        EXPECT_FALSE(dialog.DoModal(folder, title));
        EXPECT_EQ(folder, u"kept");
        EXPECT_EQ(title, u"kept");
    }
}

TEST_F(OpenFileDialogTest, TextsLongerThanTheirBuffersAreRefusedBeforeTheDialog)
{
    struct Case {
        const char* what;
        std::u16string title;
        std::u16string filterDescription;
    };
    // A title of 260 characters leaves no room for the terminating null. The filter takes 255 + 1
    // for the description, 3 + 1 for "*.*" and one more null to end the list, 261 in all.
    const Case cases[] = {
        {"title of 260 characters", std::u16string(260, u't'), u"All"},
        {"filters past 260 characters", u"Open", std::u16string(255, u'f')},
    };
    for (const Case& c : cases) {
        CCommOpenFileDlg dialog(nullptr, nullptr);
        dialog.SetTitle(c.title);
        dialog.AddFilter(c.filterDescription, u"*.*");
        AnswerWith(u"C:\\x.bmp");
        std::u16string folder, title;
        EXPECT_FALSE(dialog.DoModal(folder, title)) << c.what;
    }
    // The registered answer would have chosen a file, so a count of 0 shows that no dialog opened.
    EXPECT_EQ(shown_, 0);

    // The longest title that fits is taken whole.
    CCommOpenFileDlg dialog(nullptr, nullptr);
    dialog.SetTitle(std::u16string(259, u't'));
    OpenFileWork work{};
    EXPECT_TRUE(dialog.FillOpenFileName(work));
    EXPECT_EQ(std::u16string(work.ofn.lpstrTitle).size(), 259u);
    // This is the size in bytes of OPENFILENAMEW with 64-bit pointers; the system uses the field
    // to recognise the structure's layout.
    EXPECT_EQ(work.ofn.lStructSize, 152u);
    // Filter indexes count from 1, so this selects the first filter.
    EXPECT_EQ(work.ofn.nFilterIndex, 1u);
}

TEST_F(OpenFileDialogTest, MissingInitialFolderIsMadeOrReplaced)
{
    CCommOpenFileDlg dialog(nullptr, nullptr);
    std::u16string existing = u"C:\\Windows";
    EXPECT_TRUE(dialog.EnsureDirectory(existing));
    EXPECT_EQ(existing, u"C:\\Windows");

    std::u16string missing = u"C:\\Overlays\\Forms";
    // Folder creation is off by default: the call returns false, replaces the path and leaves even
    // the parent C:\\Overlays unmade.
    EXPECT_FALSE(dialog.EnsureDirectory(missing));
    EXPECT_NE(missing, u"C:\\Overlays\\Forms") << "the current folder stands in";
    EXPECT_FALSE(IsFolderAt(u"C:\\Overlays"));

    // With creation on, both missing levels are made and the path stays as it was given.
    dialog.SetCreateFolders(true);
    std::u16string made = u"C:\\Overlays\\Forms";
    dialog.EnsureDirectory(made);
    EXPECT_EQ(made, u"C:\\Overlays\\Forms");
    EXPECT_TRUE(IsFolderAt(u"C:\\Overlays\\Forms"));

    // A file in the way: the Documents folder stands in.
    testsupport::WriteFile(u"C:\\Blocker", "x");
    // No folder can be made below a file, so creation fails even though it is still switched on.
    std::u16string blocked = u"C:\\Blocker\\Forms";
    EXPECT_FALSE(dialog.EnsureDirectory(blocked));
    EXPECT_NE(blocked, u"C:\\Blocker\\Forms");
    EXPECT_NE(blocked.find(u"Documents"), std::u16string::npos) << std::string(blocked.begin(), blocked.end());
}

}  // namespace
}  // namespace Kvpf
