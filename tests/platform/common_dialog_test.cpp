// The common dialogs answered by the scenario.
#include "win/commdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/ui.h"
#include "win/user.h"
#include "support/machine_fixture.h"

namespace {

using machine::ui::ModalKind;

// Each test installs a scenario, a callback that plays the user: it runs while the modal call is
// in progress, gets the dialog's window and answers it. The call then returns to the test as it
// would after a real choice.
class CommonDialogTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        // The tests read the newest modal record or expect none at all, so records of earlier
        // dialogs must be gone.
        machine::ui::ClearRecords();
        WriteHostFile(Host(u"C:\\temp\\overlay.frm"), "form");
    }
    void TearDown() override
    {
        // Scenarios capture locals of the test by reference, and those no longer exist here.
        // Clearing keeps a later dialog from calling one.
        machine::ui::ClearScenario();
        testsupport::MachineTest::TearDown();
    }
    // An open-file block as the form pages fill theirs: 260-character
    // buffers, one filter.
    OPENFILENAMEW Block(DWORD flags)
    {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        // The list ends with two nulls: the one written after *.frm and the literal's own
        // terminator.
        ofn.lpstrFilter = u"Forms\0*.frm\0";
        ofn.nFilterIndex = 1;
        // The block is returned by value but points into the fixture, so each block a test makes
        // shares these two buffers. They are not cleared between calls, and the sizes are in
        // characters.
        ofn.lpstrFile = file_;
        ofn.nMaxFile = 260;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = 260;
        ofn.Flags = flags;
        return ofn;
    }
    WCHAR file_[260] = {};
    WCHAR title_[260] = {};
};

TEST_F(CommonDialogTest, OpenFileDialogTakesAnExistingFileAndSplitsItsName)
{
    struct Case {
        const char* what;
        const char16_t* path;
        DWORD flags;
        bool accepted;
    } cases[] = {
        {"an existing file", u"C:\\temp\\overlay.frm", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, true},
        {"a missing file that must exist", u"C:\\temp\\missing.frm", OFN_FILEMUSTEXIST, false},
        {"a missing folder that must exist", u"C:\\nowhere\\new.frm", OFN_PATHMUSTEXIST, false},
        {"a missing file that may be new", u"C:\\temp\\new.frm", OFN_PATHMUSTEXIST, true},
    };
    for (const auto& c : cases) {
        OPENFILENAMEW ofn = Block(c.flags);
        // Starts as the opposite of the expected answer, so a scenario that never runs fails the
        // check after the call.
        bool accepted = !c.accepted;
        machine::ui::SetScenario([&](ModalKind kind, HWND dialog) {
            EXPECT_EQ(kind, ModalKind::OpenFile);
            accepted = machine::ui::ChooseFile(dialog, c.path);
        });
        // A refused choice leaves the dialog without an answer. The call then returns FALSE with
        // extended error 0, just as a cancel does.
        EXPECT_EQ(GetOpenFileNameW(&ofn), c.accepted ? TRUE : FALSE) << c.what;
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), 0u) << c.what;
        if (!c.accepted) continue;
        EXPECT_EQ(std::u16string(file_), c.path) << c.what;
        // "C:\temp\" is 8 characters long, so the file name starts at index 8. For overlay.frm the
        // extension offset is 8 + 7 + 1 = 16, just past the dot.
        EXPECT_EQ(ofn.nFileOffset, 8) << c.what;
        EXPECT_EQ(std::u16string(file_ + ofn.nFileExtension), u"frm") << c.what;
        EXPECT_EQ(std::u16string(title_), std::u16string(c.path).substr(8)) << c.what;
    }
}

// What the Explorer hook of the open dialog saw, kept by the hook itself.
struct ExplorerHookLog {
    HWND hookWindow = nullptr;
    LPARAM initData = 0;
    UINT readyCode = 0;
    HWND readyFrom = nullptr;
    const OPENFILENAMEW* readyBlock = nullptr;
};
// Global because the hook is a plain callback and cannot capture a test's locals. The test resets
// it before each dialog.
ExplorerHookLog g_explorerHook;

// Gets the caller's block through WM_INITDIALOG and dialog notices through WM_NOTIFY, and writes
// both to g_explorerHook. Each notice overwrites the one before, so the log shows the last one
// received.
UINT_PTR CALLBACK ExplorerHookProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_explorerHook.hookWindow = window;
        g_explorerHook.initData = reinterpret_cast<const OPENFILENAMEW*>(lParam)->lCustData;
        SetWindowLongPtrW(window, DWLP_USER, g_explorerHook.initData);
    } else if (message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
        g_explorerHook.readyCode = notice->hdr.code;
        g_explorerHook.readyFrom = notice->hdr.hwndFrom;
        g_explorerHook.readyBlock = notice->lpOFN;
        // The OK button of the dialog, the hook window's parent.
        SetDlgItemTextW(GetParent(window), IDOK, u"&Register");
    }
    // Zero leaves the message to the dialog's normal handling.
    return 0;
}

TEST_F(CommonDialogTest, AnExplorerHookRunsInAChildDialogAndMayRenameOk)
{
    g_explorerHook = {};
    OPENFILENAMEW ofn = Block(OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLEHOOK);
    ofn.lpfnHook = ExplorerHookProc;
    ofn.lCustData = 0x5150;
    std::u16string okText;
    HWND shown = nullptr;
    // The button text is read inside the scenario, before the answer, because the dialog's windows
    // are there to be asked only while the modal call runs.
    machine::ui::SetScenario([&](ModalKind, HWND dialog) {
        shown = dialog;
        okText = machine::ui::Text(GetDlgItem(dialog, IDOK));
        machine::ui::ChooseFile(dialog, u"C:\\temp\\overlay.frm");
    });
    ASSERT_EQ(GetOpenFileNameW(&ofn), TRUE);
    EXPECT_EQ(g_explorerHook.initData, 0x5150);
    // An Explorer-style hook gets a child window of its own, which is why the hook has to go
    // through GetParent to reach the OK button.
    EXPECT_NE(g_explorerHook.hookWindow, shown);
    EXPECT_EQ(g_explorerHook.readyCode, CDN_INITDONE);
    EXPECT_EQ(g_explorerHook.readyFrom, shown);
    // The notice carries the address of the caller's own block and not that of a copy.
    EXPECT_EQ(g_explorerHook.readyBlock, &ofn);
    EXPECT_EQ(okText, u"&Register") << "the text the hook set is what the user sees";

    // Without OFN_EXPLORER the hook gets the dialog itself and no notice.
    g_explorerHook = {};
    // The same hook is installed again, so the differences below come from the missing
    // OFN_EXPLORER flag. No WM_NOTIFY arrives, the rename does not happen, and the button keeps
    // its "&Open" text.
    ofn = Block(OFN_FILEMUSTEXIST | OFN_ENABLEHOOK);
    ofn.lpfnHook = ExplorerHookProc;
    machine::ui::SetScenario([&](ModalKind, HWND dialog) {
        shown = dialog;
        okText = machine::ui::Text(GetDlgItem(dialog, IDOK));
        machine::ui::ChooseFile(dialog, u"C:\\temp\\overlay.frm");
    });
    ASSERT_EQ(GetOpenFileNameW(&ofn), TRUE);
    EXPECT_EQ(g_explorerHook.hookWindow, shown);
    EXPECT_EQ(g_explorerHook.readyCode, 0u);
    EXPECT_EQ(okText, u"&Open");
}

TEST_F(CommonDialogTest, SaveDialogAddsTheDefaultExtensionAndReportsAShortBuffer)
{
    OPENFILENAMEW ofn = Block(OFN_OVERWRITEPROMPT);
    // Given without a dot; the dialog adds it, so "report" becomes "report.pdf".
    ofn.lpstrDefExt = u"pdf";
    machine::ui::SetScenario([](ModalKind kind, HWND dialog) {
        EXPECT_EQ(kind, ModalKind::SaveFile);
        machine::ui::ChooseFile(dialog, u"C:\\temp\\report");
    });
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file_), u"C:\\temp\\report.pdf");

    // The scenario is still installed and picks the same file again. Only the stated size shrinks,
    // not the real array.
    ofn.nMaxFile = 10;
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    // The needed size replaces the first character of the buffer as a number: "C:\temp\report.pdf"
    // has 18 characters, plus 1 for the terminator.
    EXPECT_EQ(file_[0], 19);  // the characters needed, terminator included
}

TEST_F(CommonDialogTest, CancelAndAWrongSizeAreToldApart)
{
    OPENFILENAMEW ofn = Block(0);
    // With no scenario nobody answers the dialog. The call returns FALSE with no extended error,
    // and the record shows it as unanswered.
    machine::ui::ClearScenario();
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(machine::ui::ModalRecords().back().answered);

    // Nothing else in the block changes, so the refusal comes from the size. Both calls return
    // FALSE, and the extended error is what separates a cancel from a bad block.
    ofn.lStructSize = 76;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogTest, ColourDialogAnswersTheChosenColour)
{
    // The dialog expects room for sixteen custom colours, even when the caller sets just the
    // first.
    COLORREF custom[16] = {RGB(1, 2, 3)};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(1, 2, 3);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    machine::ui::SetScenario([](ModalKind kind, HWND dialog) {
        EXPECT_EQ(kind, ModalKind::Color);
        // An answer of the wrong kind is refused and leaves the dialog open, so the ChooseColor
        // that follows still counts.
        EXPECT_FALSE(machine::ui::ChooseFile(dialog, u"C:\\x"));  // not a file dialog
        machine::ui::ChooseColor(dialog, RGB(200, 10, 10));
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 10, 10));

    machine::ui::SetScenario([](ModalKind, HWND dialog) { machine::ui::Cancel(dialog); });
    EXPECT_FALSE(ChooseColorW(&cc));
    // An explicit Cancel counts as an answer, unlike a dialog that had no scenario.
    EXPECT_TRUE(machine::ui::ModalRecords().back().answered);
}

// The font dialog takes a face and a size inside the caller's limits and
// gives the size back as a character height in screen pixels.
TEST_F(CommonDialogTest, FontDialogAnswersFaceAndSizeWithinTheLimits)
{
    struct Case {
        const char16_t* face;
        int points;
        bool bold;
        bool taken;
    };
    const Case cases[] = {
        {u"Arial", 36, false, true},  // -48 pixels at 96 dpi
        {u"Arial", 7, false, false},  // below nSizeMin
        {u"Arial", 145, true, false},  // above nSizeMax
        {u"", 12, false, false},
        {u"Arial", 0, false, false},
    };
    for (const Case& c : cases) {
        LOGFONTW font{};
        // A starting height that none of the cases would produce, so an untouched font can be
        // recognised after a refusal.
        font.lfHeight = -12;
        CHOOSEFONTW cf{};
        cf.lStructSize = sizeof cf;
        cf.lpLogFont = &font;
        cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_TTONLY;
        // The limits are in points and take effect through CF_LIMITSIZE. The cases with 7 and 145
        // lie just outside them on either side.
        cf.nSizeMin = 8;
        cf.nSizeMax = 144;
        bool answered = false;
        machine::ui::SetScenario([&](ModalKind kind, HWND dialog) {
            EXPECT_EQ(kind, ModalKind::Font);
            EXPECT_FALSE(machine::ui::ChooseColor(dialog, 0));  // not a colour dialog
            answered = machine::ui::ChooseFont(dialog, c.face, c.points, c.bold);
            // A refused answer does not close the dialog, so the scenario cancels it to let
            // ChooseFontW return FALSE.
            if (!answered) machine::ui::Cancel(dialog);
        });
        EXPECT_EQ(ChooseFontW(&cf) != FALSE, c.taken) << c.points;
        EXPECT_EQ(answered, c.taken) << c.points;
        if (!c.taken) {
            EXPECT_EQ(font.lfHeight, -12) << "a refused answer leaves the font";
            continue;
        }
        EXPECT_EQ(font.lfHeight, -48);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
        // iPointSize counts tenths of a point, so 36 points read 360.
        EXPECT_EQ(cf.iPointSize, 360);
    }
}

// A colour or font block whose size or flags the call cannot honour is
// refused with its extended error before any dialog shows.
TEST_F(CommonDialogTest, ColourAndFontBlocksAreCheckedBeforeTheDialogShows)
{
    LOGFONTW font{};
    struct Case {
        const char* what;
        bool colour;
        DWORD flags;
        // Shifts the stated size away from the real one, so a row stays wrong by the same amount
        // if the structure grows.
        int sizeDelta;  // added to lStructSize
        INT sizeMin, sizeMax;
        DWORD error;
    };
    const Case cases[] = {
        {"colour block one byte short", true, 0, -1, 0, 0, CDERR_STRUCTSIZE},
        {"colour hook flag without a hook", true, CC_ENABLEHOOK, 0, 0, 0, CDERR_NOHOOK},
        {"colour template flag without a name", true, CC_ENABLETEMPLATE, 0, 0, 0, CDERR_NOTEMPLATE},
        {"font block four bytes long", false, CF_SCREENFONTS, 4, 0, 0, CDERR_STRUCTSIZE},
        {"font hook flag without a hook", false, CF_SCREENFONTS | CF_ENABLEHOOK, 0, 0, 0, CDERR_NOHOOK},
        {"font template flag without a name", false, CF_ENABLETEMPLATE, 0, 0, 0, CDERR_NOTEMPLATE},
        {"font size limits upside down", false, CF_LIMITSIZE, 0, 72, 8, CFERR_MAXLESSTHANMIN},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the check for no records speaks of this call alone.
        machine::ui::ClearRecords();
        bool shown = false;
        machine::ui::SetScenario([&](ModalKind, HWND dialog) {
            shown = true;
            // Not expected to run. If a dialog does show, cancelling ends it and the case fails on
            // its checks.
            machine::ui::Cancel(dialog);
        });
        BOOL result = TRUE;
        if (c.colour) {
            COLORREF custom[16] = {};
            CHOOSECOLORW cc{};
            // The sum is made in int so that a delta of -1 is a plain subtraction and not an
            // unsigned wrap.
            cc.lStructSize = static_cast<DWORD>(static_cast<int>(sizeof cc) + c.sizeDelta);
            cc.lpCustColors = custom;
            cc.Flags = c.flags;
            result = ChooseColorW(&cc);
        } else {
            CHOOSEFONTW cf{};
            cf.lStructSize = static_cast<DWORD>(static_cast<int>(sizeof cf) + c.sizeDelta);
            cf.lpLogFont = &font;
            cf.Flags = c.flags;
            // The limits matter in the last row, which sets CF_LIMITSIZE with a minimum of 72
            // above a maximum of 8. The other font rows leave the flag out and pass zeros.
            cf.nSizeMin = c.sizeMin;
            cf.nSizeMax = c.sizeMax;
            result = ChooseFontW(&cf);
        }
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
        EXPECT_FALSE(shown) << c.what;
        EXPECT_TRUE(machine::ui::ModalRecords().empty()) << c.what;
    }
}

}  // namespace
