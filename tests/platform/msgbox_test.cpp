// Message boxes answered from the process's queue, and the shell's box that
// the user may ask not to see again.
#include "win/msgbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/machine.h"
#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/shell.h"
#include "win/window.h"
#include "window_helpers.h"

namespace {

// The button set lies in the low part of the style: 48 + 0, 64 + 1 and 64 + 4. That part, not the
// icon, decides which answers a box accepts.
constexpr UINT kWarning = MB_ICONEXCLAMATION | MB_OK;     // 48
constexpr UINT kConfirm = MB_ICONINFORMATION | MB_OKCANCEL;  // 65
constexpr UINT kQuestion = MB_ICONINFORMATION | MB_YESNO;    // 68

class MessageBoxTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_NE(owner_, nullptr) << "the owner window could not be made";
    }
    void TearDown() override
    {
        if (IsWindow(owner_)) DestroyWindow(owner_);
        MachineTest::TearDown();
    }

    // The value the check box stores for `name`, or nullopt when there is none.
    static std::optional<std::u16string> StoredChoice(const std::u16string& name)
    {
        // The size is given in bytes, not characters. RRF_RT_ANY lets a value of any type through,
        // so the type can be checked here. Every failure of the read, not just a missing value,
        // gives nullopt.
        WCHAR text[16] = {};
        DWORD size = sizeof text;
        DWORD type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, name.c_str(), RRF_RT_ANY, &type, text, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        return std::u16string(text);
    }

    // The window is made while the fixture object is constructed, before SetUp runs. An assertion
    // cannot end a test cleanly at that point, so SetUp checks the handle.
    HWND owner_ = windowtest::MakeWindow(WS_OVERLAPPED, nullptr, 0, u"Settings");
};

// `queued` says whether `answer` is put in the queue at all. An `expected` of 0 means the box
// closed without a valid button.
struct AnswerCase {
    const char* name;
    UINT style;
    bool queued;
    int answer;    // the queued answer
    int expected;  // what the box returns
};

TEST_F(MessageBoxTest, AnswersTheQueuedButtonOnlyWhenTheBoxOffersIt)
{
    // With nothing queued, the result depends on the buttons: a box with OK alone returns IDOK,
    // one with Cancel returns IDCANCEL, and Yes/No has neither and returns 0.
    const AnswerCase cases[] = {
        {"OK box, OK", kWarning, true, IDOK, IDOK},
        {"OK box, Cancel not offered", kWarning, true, IDCANCEL, 0},
        {"OK/Cancel box, Cancel", kConfirm, true, IDCANCEL, IDCANCEL},
        {"Yes/No box, Yes", kQuestion, true, IDYES, IDYES},
        {"Yes/No box, No", kQuestion, true, IDNO, IDNO},
        {"Yes/No box, OK not offered", kQuestion, true, IDOK, 0},
        {"Yes/No/Cancel box, Cancel", MB_YESNOCANCEL, true, IDCANCEL, IDCANCEL},
        {"Cancel/Try/Continue box, Continue", MB_CANCELTRYCONTINUE, true, IDCONTINUE, IDCONTINUE},
        {"Retry/Cancel box, Abort not offered", MB_RETRYCANCEL, true, IDABORT, 0},
        {"nothing queued, OK box is closed with its only button", kWarning, false, 0, IDOK},
        {"nothing queued, OK/Cancel box is cancelled", kConfirm, false, 0, IDCANCEL},
        {"nothing queued, Yes/No box closes without an answer", kQuestion, false, 0, 0},
        {"nothing queued, Yes/No/Cancel box is cancelled", MB_YESNOCANCEL, false, 0, IDCANCEL},
    };
    for (const AnswerCase& c : cases) {
        // Empties the log and the queue for each row, so the counts of one record and no answers
        // left belong to this box alone.
        machine::ResetMessageBoxes();
        if (c.queued) machine::QueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(MessageBoxW(owner_, u"body", u"caption", c.style), c.expected) << c.name;
        EXPECT_EQ(machine::QueuedMessageBoxAnswers(), 0u) << c.name << ": a refused answer is used up too";
        const std::vector<machine::MessageBoxRecord> log = machine::MessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].style, c.style) << c.name;
        EXPECT_EQ(log[0].answer, c.expected) << c.name;
    }
}

TEST_F(MessageBoxTest, LogsEveryBoxInOrderWithTheAnswersTakenInOrder)
{
    // The order matters: IDNO suits only the Yes/No box and IDOK only the OK box, so answers taken
    // in reverse would both be refused.
    machine::QueueMessageBoxAnswer(IDNO);
    machine::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(MessageBoxW(owner_, u"Duplex cannot be used with Label.", u"Conflict", kQuestion), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Stapling moves the output tray.", nullptr, kWarning), IDOK);

    const std::vector<machine::MessageBoxRecord> log = machine::MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].owner, owner_);
    EXPECT_EQ(log[0].caption, u"Conflict");
    EXPECT_EQ(log[0].text, u"Duplex cannot be used with Label.");
    EXPECT_FALSE(log[0].checkBox);
    EXPECT_EQ(log[1].owner, nullptr);
    EXPECT_EQ(log[1].caption, u"Error") << "a box without a caption is captioned as the system does";
    EXPECT_EQ(log[1].answer, IDOK);
}

TEST_F(MessageBoxTest, RefusesABadOwnerOrStyleWithoutShowingABox)
{
    // Gives a handle that did name a window once, which is a stricter test than a made-up value.
    HWND gone = windowtest::MakeWindow(WS_OVERLAPPED);
    ASSERT_TRUE(DestroyWindow(gone));
    struct {
        const char* name;
        HWND owner;
        UINT style;
        DWORD error;
    } const cases[] = {
        {"destroyed owner", gone, kWarning, ERROR_INVALID_WINDOW_HANDLE},
        {"button type beyond the known ones", owner_, 7, ERROR_INVALID_MSGBOX_STYLE},
    };
    // One answer is queued for the whole loop. Two rows with two calls each are refused, and the
    // answer must still be there afterwards.
    machine::QueueMessageBoxAnswer(IDOK);
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(MessageBoxW(c.owner, u"body", u"caption", c.style), 0) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        // Cleared again so that the second function has to set the error itself and cannot borrow
        // it from MessageBoxW.
        SetLastError(0);
        EXPECT_EQ(SHMessageBoxCheckW(c.owner, u"body", u"caption", c.style, IDOK, u"PRN-1"), 0) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_TRUE(machine::MessageBoxLog().empty());
    EXPECT_EQ(machine::QueuedMessageBoxAnswers(), 1u) << "no box, no answer used";

    // Owner and style are valid here, so the failure comes from the fault alone.
    machine::SetFault("MessageBoxW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(MessageBoxW(owner_, u"body", u"caption", kWarning), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(MessageBoxTest, TickedCheckBoxSuppressesLaterBoxesOfTheSameValueName)
{
    // The second argument ticks the check box along with the answer. The box still returns the
    // chosen IDYES; the tick affects only later calls.
    machine::QueueMessageBoxAnswer(IDYES, true);
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"Change the paper type?\n", u"Conflict", kQuestion, IDOK, u"PRN-1"), IDYES);
    EXPECT_EQ(StoredChoice(u"PRN-1"), u"no");

    // The same value name: the default at once, no box, no answer used.
    machine::QueueMessageBoxAnswer(IDNO);
    // Value names are matched without case, so prn-1 finds the choice stored for PRN-1. The
    // default comes back just as it was passed: IDOK, although a Yes/No box has no such button.
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"Change the paper type?\n", u"Conflict", kQuestion, IDOK, u"prn-1"), IDOK);
    EXPECT_EQ(machine::MessageBoxLog().size(), 1u);
    EXPECT_EQ(machine::QueuedMessageBoxAnswers(), 1u);

    // Another value name (another printer) shows its box.
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"Change the paper type?\n", u"Conflict", kQuestion, IDOK, u"PRN-2"), IDNO);
    // Three calls leave two records, since the suppressed one is not logged. The queued IDNO
    // therefore went to the box for PRN-2.
    const std::vector<machine::MessageBoxRecord> log = machine::MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].checkBox);
    EXPECT_TRUE(log[0].ticked);
    EXPECT_EQ(log[0].valueName, u"PRN-1");
    EXPECT_EQ(log[1].valueName, u"PRN-2");
    EXPECT_FALSE(log[1].ticked);
    EXPECT_EQ(StoredChoice(u"PRN-2"), std::nullopt) << "an answer without the tick stores nothing";
}

TEST_F(MessageBoxTest, CheckedBoxIsFoundInTheShellLibrary)
{
    // The wrapper releases the module at the end of the test, so the function pointer taken from
    // it must not be used after that.
    win::ScopedModule shell(LoadLibraryW(u"shlwapi.dll"));
    ASSERT_TRUE(shell) << GetLastError();
    using CheckedBox = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, int, LPCWSTR);
    auto show = machine::ProcAs<CheckedBox>(GetProcAddress(shell.get(), "SHMessageBoxCheckW"));
    ASSERT_NE(show, nullptr);
    machine::QueueMessageBoxAnswer(IDOK, true);
    // Calls through the looked-up pointer and then reads the registry, to show that the export
    // stores the choice just as the direct call does.
    EXPECT_EQ(show(owner_, u"body", u"caption", kWarning, IDOK, u"PRN-3"), IDOK);
    EXPECT_EQ(StoredChoice(u"PRN-3"), u"no");
}

TEST_F(MessageBoxTest, TickStoresNothingWhenTheAnswerIsRefused)
{
    machine::QueueMessageBoxAnswer(IDOK, true);  // a Yes/No box has no OK
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"body", u"caption", kQuestion, IDYES, u"PRN-1"), 0);
    EXPECT_EQ(StoredChoice(u"PRN-1"), std::nullopt);
    // The log shows what took effect, not what was queued: the tick is dropped together with the
    // refused answer.
    EXPECT_FALSE(machine::MessageBoxLog().at(0).ticked);
}

TEST_F(MessageBoxTest, AChoiceStoredByTheSettingsAlsoSuppressesTheBox)
{
    HKEY key = nullptr;
    // Creates the key if it does not exist yet, as no box has stored a choice in this test. The
    // right to set values is all that is asked for.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // Takes over the closing of the key. The plain handle stays usable below because the wrapper
    // lives until the end of the test.
    win::ScopedKey owned(key);
    static constexpr WCHAR kText[] = u"hidden";
    // The registry counts a string in bytes with its terminator. sizeof gives exactly that: 7
    // characters of 2 bytes make 14.
    ASSERT_EQ(RegSetValueExW(key, u"PRN-7", 0, REG_SZ, reinterpret_cast<const BYTE*>(kText), sizeof kText),
              ERROR_SUCCESS);

    // The stored text is not the "no" that a tick writes, yet it suppresses the box as well. The
    // default IDYES is returned without a record in the log.
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"body", u"caption", kQuestion, IDYES, u"PRN-7"), IDYES);
    EXPECT_TRUE(machine::MessageBoxLog().empty());

    SetLastError(0);
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"body", u"caption", kQuestion, IDYES, u""), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// With a scenario set, the box is a dialog the scenario answers; the queue
// is left alone.
class MessageBoxScenarioTest : public MessageBoxTest {
protected:
    void SetUp() override
    {
        MessageBoxTest::SetUp();
        machine::ui::ClearRecords();
        // Counted after the base set-up, so the owner window is part of the number.
        windowsBefore_ = machine::ui::WindowCount();
    }
    void TearDown() override
    {
        // The scenarios hold references to local variables of a test that has ended, so the
        // scenario is removed before anything else can call it.
        machine::ui::ClearScenario();
        // Must come before the base TearDown, which destroys the owner and would lower the count
        // by one.
        EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_) << "a box was left behind";
        MessageBoxTest::TearDown();
    }
    std::size_t windowsBefore_ = 0;
};

TEST_F(MessageBoxScenarioTest, ScenarioAnswersByClickingTheButtonAndTheQueueStaysUntouched)
{
    struct {
        const char* name;
        UINT style;
        int click;     // the button the scenario clicks (0: none)
        int expected;  // what the box returns
    } const cases[] = {
        {"OK box, OK", kWarning, IDOK, IDOK},
        {"Yes/No/Cancel box, No", MB_YESNOCANCEL, IDNO, IDNO},
        {"Cancel/Try/Continue box, Try Again", MB_CANCELTRYCONTINUE, IDTRYAGAIN, IDTRYAGAIN},
        {"Yes/No box has no OK button: left open, closed without an answer", kQuestion, IDOK, 0},
        {"OK/Cancel box left open is cancelled", kConfirm, 0, IDCANCEL},
        {"OK box left open answers its only button", kWarning, 0, IDOK},
    };
    for (const auto& c : cases) {
        machine::ResetMessageBoxes();
        machine::ui::ClearRecords();
        // This answer serves as a trap: if the box took it from the queue instead of asking the
        // scenario, the count checked below would drop from 1 to 0.
        machine::QueueMessageBoxAnswer(IDYES);
        // The scenario runs inside MessageBoxW and writes these variables by reference, so they
        // hold their final values once the call returns.
        bool ownerWasDisabled = false;
        std::u16string title;
        machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND box) {
            ASSERT_EQ(kind, machine::ui::ModalKind::MessageBox);
            // The owner must be disabled while the box is open and enabled again afterwards, which
            // can only be seen from inside the scenario.
            ownerWasDisabled = !IsWindowEnabled(owner_);
            title = machine::ui::Text(box);
            // In the Yes/No row the box has no OK button to click, so the box stays open and is
            // then closed with 0.
            if (c.click) machine::ui::Click(machine::ui::Item(box, c.click));
        });
        EXPECT_EQ(MessageBoxW(owner_, u"Duplex cannot be used with Label.", u"Conflict", c.style), c.expected)
            << c.name;
        EXPECT_TRUE(ownerWasDisabled) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner_)) << c.name;
        EXPECT_EQ(title, u"Conflict") << c.name;
        EXPECT_EQ(machine::QueuedMessageBoxAnswers(), 1u) << c.name;
        const auto log = machine::MessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].answer, c.expected) << c.name;
        const auto records = machine::ui::ModalRecords();
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].kind, machine::ui::ModalKind::MessageBox) << c.name;
        // A result alone does not make a box answered. The OK box left open returns IDOK without a
        // click and is recorded as unanswered; the Yes/No row has a click but no matching button.
        EXPECT_EQ(records[0].answered, c.expected != 0 && c.click != 0) << c.name;
    }
}

TEST_F(MessageBoxScenarioTest, TickingTheCheckBoxInTheBoxSuppressesTheNextOne)
{
    int shown = 0;
    bool tick = false;
    // Ticked but closed without a choice: nothing is stored.
    machine::ui::SetScenario([&](machine::ui::ModalKind, HWND box) {
        ++shown;
        // A failed assertion leaves only this function, not the test, so the call of the box still
        // returns and is checked below.
        ASSERT_TRUE(machine::ui::Click(machine::ui::Item(box, machine::ui::kMessageBoxCheckId)));
    });
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"Change the paper type?", u"Conflict", kQuestion, IDOK, u"PRN-1"), 0);
    EXPECT_EQ(StoredChoice(u"PRN-1"), std::nullopt);

    // `tick` is read by reference each time a box is shown, so changing it later alters the
    // scenario without setting a new one.
    machine::ui::SetScenario([&](machine::ui::ModalKind, HWND box) {
        ++shown;
        if (tick) {
            ASSERT_TRUE(machine::ui::Click(machine::ui::Item(box, machine::ui::kMessageBoxCheckId)));
        }
        machine::ui::Click(machine::ui::Item(box, IDYES));
    });
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"Change the paper type?", u"Conflict", kQuestion, IDOK, u"PRN-1"), IDYES);
    EXPECT_EQ(StoredChoice(u"PRN-1"), std::nullopt) << "answered without the tick";
    tick = true;
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"Change the paper type?", u"Conflict", kQuestion, IDOK, u"PRN-1"), IDYES);
    EXPECT_EQ(StoredChoice(u"PRN-1"), u"no");
    // The choice stored by the call before makes this one return the default IDOK. The scenario
    // would have clicked Yes, so the result also shows that it was not asked.
    EXPECT_EQ(SHMessageBoxCheckW(owner_, u"Change the paper type?", u"Conflict", kQuestion, IDOK, u"PRN-1"), IDOK);
    // One box came from the first scenario and two from the second.
    EXPECT_EQ(shown, 3) << "the suppressed box is not shown";

    const auto log = machine::MessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[0].ticked) << "a tick without an answer does not count";
    EXPECT_FALSE(log[1].ticked);
    EXPECT_TRUE(log[2].ticked);
}

// A box shown by a dialog's procedure while the dialog's own loop runs: the
// scenario is called again, nested, for the box.
INT_PTR CALLBACK AsksBeforeClosing(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // The dialog is passed as the owner, so it is the dialog that is disabled while the
        // question is open. The call returns only after the nested scenario has answered.
        const int answer = MessageBoxW(dlg, u"Save the settings?", u"Settings", MB_YESNO);
        // The value given to EndDialog becomes the result of the call that opened the dialog, so
        // only a Yes leads to IDOK there.
        EndDialog(dlg, answer == IDYES ? IDOK : IDCANCEL);
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the system set the first focus; FALSE leaves other messages to
    // the default handling.
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(MessageBoxScenarioTest, BoxShownFromADialogIsAnsweredByTheNestedScenarioCall)
{
    // The control classes must be registered before a dialog that may use them is created.
    windowtest::RegisterTestControls();
    // Holds the template's bytes, which must stay alive until the dialog call below has returned.
    const auto form = windowtest::DialogBytes(WS_POPUP | WS_CAPTION, 120, 60, u"Settings",
                                              {windowtest::Control(0x80, IDOK, u"OK", 7, 40, 50, 14)});
    std::vector<machine::ui::ModalKind> calls;
    // One function serves both levels. Ok on the dialog makes its procedure open the box, which
    // enters this function again before the outer call has finished.
    machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
        calls.push_back(kind);
        if (kind == machine::ui::ModalKind::Dialog) machine::ui::Ok(window);
        else machine::ui::Click(machine::ui::Item(window, IDYES));
    });
    EXPECT_EQ(DialogBoxIndirectParamW(windowtest::TestModule(), windowtest::AsTemplate(form), owner_, AsksBeforeClosing,
                                      0),
              IDOK);
    // Kinds are noted on entry, so the dialog comes first. The records are kept by end, so there
    // the box comes first.
    EXPECT_EQ(calls, (std::vector{machine::ui::ModalKind::Dialog, machine::ui::ModalKind::MessageBox}));
    ASSERT_EQ(machine::MessageBoxLog().size(), 1u);
    const auto records = machine::ui::ModalRecords();  // in the order they ended
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, machine::ui::ModalKind::MessageBox);
    // records[1] is the dialog, as it ended last, so its window must be the owner logged for the
    // box.
    EXPECT_EQ(machine::MessageBoxLog()[0].owner, records[1].window) << "the dialog owns its box";
}

}  // namespace
