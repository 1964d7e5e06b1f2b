// Window classes, procedures and messages of the headless window system.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "machine/machine.h"
#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/threads.h"
#include "win/user.h"
#include "window_helpers.h"

namespace {

using windowtest::Filtered;
using windowtest::Log;
using windowtest::MakeWindow;
using windowtest::TestModule;

// Drives the headless window system through plain Win32 calls and the machine::ui hooks, and
// checks which messages reach which procedure, in what order and on which thread. Windows from
// MakeWindow run LoggingProc, whose entries Log() holds and Filtered() picks out by message, so a
// test clears the log once its windows stand and compares what follows. Some tests put their own
// procedure in through GWLP_WNDPROC and read its findings from a global or from the send's result.
// Posted messages, paints and sends from other threads wait for machine::ui::Pump(). The fixture
// compares the number of windows before and after each test.
class WindowMessagesTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the window count is taken in the state the test body
        // starts from.
        testsupport::MachineTest::SetUp();
        Log().clear();
        windowsBefore_ = machine::ui::WindowCount();
    }
    void TearDown() override
    {
        // Some tests destroy their windows themselves, so handles that are already dead are passed
        // over.
        for (HWND w : made_)
            if (IsWindow(w)) DestroyWindow(w);
        // Messages still queued are delivered before the windows are counted, and the base fixture
        // is taken down last, once nothing here needs the window system any more.
        machine::ui::Pump();
        EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_) << "a window was left behind";
        testsupport::MachineTest::TearDown();
    }
    // Makes a window without a parent and records it for TearDown. Children made with MakeWindow
    // directly are not recorded: they have to hang below a window from here, which takes them
    // along when it is destroyed, or the count in TearDown fails.
    HWND Top(DWORD style = WS_OVERLAPPED | WS_VISIBLE)
    {
        HWND w = MakeWindow(style);
        made_.push_back(w);
        return w;
    }
    std::vector<HWND> made_;
    std::size_t windowsBefore_ = 0;
};

// Fills in just enough of the record for registration to succeed. The name is borrowed, not
// copied, so callers pass literals. The refused cases below start from this record and spoil a
// single field.
WNDCLASSEXW ClassOf(const char16_t* name, HINSTANCE instance, UINT style = 0)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    return wc;
}

TEST_F(WindowMessagesTest, ClassesAreFoundByNameAndInstanceWithGlobalOnesForAll)
{
    // Made-up handles: the test needs two different instance values and loads no module at either.
    const auto moduleA = reinterpret_cast<HINSTANCE>(0x510000);
    const auto moduleB = reinterpret_cast<HINSTANCE>(0x520000);
    WNDCLASSEXW local = ClassOf(u"Shared.Name", moduleA);
    // Differs from the local name in case only, yet both registrations succeed: a module's own
    // classes and the global ones are kept apart.
    WNDCLASSEXW global = ClassOf(u"shared.name", nullptr, CS_GLOBALCLASS);
    ASSERT_NE(RegisterClassExW(&local), 0);
    ASSERT_NE(RegisterClassExW(&global), 0);

    // The first two cases clash by name without regard to case. The global clash comes from
    // moduleB although the first global class was registered with a null instance, so the instance
    // does not separate global names.
    struct Case {
        const char* what;
        WNDCLASSEXW wc;
        DWORD error;
    } cases[] = {
        {"same name, same module", ClassOf(u"SHARED.NAME", moduleA), ERROR_CLASS_ALREADY_EXISTS},
        {"same global name", ClassOf(u"Shared.Name", moduleB, CS_GLOBALCLASS), ERROR_CLASS_ALREADY_EXISTS},
        {"no procedure", [] { auto wc = ClassOf(u"NoProc", nullptr); wc.lpfnWndProc = nullptr; return wc; }(),
         ERROR_INVALID_PARAMETER},
        {"wrong size", [] { auto wc = ClassOf(u"BadSize", nullptr); wc.cbSize = 8; return wc; }(),
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an error left by the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(RegisterClassExW(&c.wc), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }

    // The module's own class for it, the global one for another module.
    WNDCLASSEXW found{};
    // The size has to be set before the call; it tells the callee which layout of the record it is
    // filling.
    found.cbSize = sizeof found;
    EXPECT_TRUE(GetClassInfoExW(moduleA, u"shared.name", &found));
    EXPECT_EQ(found.hInstance, moduleA);
    // The only registration tried for moduleB was refused above, so this answer can come from
    // nowhere but the global class.
    EXPECT_TRUE(GetClassInfoExW(moduleB, u"shared.name", &found));
    EXPECT_EQ(found.style & CS_GLOBALCLASS, static_cast<UINT>(CS_GLOBALCLASS));

    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, moduleA, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

    HWND w = CreateWindowExW(0, u"Shared.Name", u"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, moduleA, nullptr);
    ASSERT_NE(w, nullptr);
    // A class cannot go while a window of it exists. The same call succeeds at once after
    // DestroyWindow, so the window was the only obstacle.
    EXPECT_FALSE(UnregisterClassW(u"Shared.Name", moduleA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(u"Shared.Name", moduleA));
    // The global class was registered with a null instance and is taken out with one too.
    EXPECT_TRUE(UnregisterClassW(u"shared.name", nullptr));
}

TEST_F(WindowMessagesTest, DestroyReachesParentBeforeChildrenAndNcDestroyAfterThem)
{
    HWND parent = Top();
    HWND first = MakeWindow(WS_CHILD, parent, 1);
    HWND grandchild = MakeWindow(WS_CHILD, first, 3);
    HWND second = MakeWindow(WS_CHILD, parent, 2);
    Log().clear();

    ASSERT_TRUE(DestroyWindow(parent));

    // WM_DESTROY goes down the tree, each window before its children and siblings in creation
    // order; WM_NCDESTROY comes back up, children before their parent. So `first` is the second
    // window to get WM_DESTROY but gets WM_NCDESTROY only after `grandchild`, and `parent` opens
    // and closes the whole sequence.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY},        {first, WM_DESTROY},      {grandchild, WM_DESTROY}, {second, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY}, {second, WM_NCDESTROY},   {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(Filtered({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND w : {parent, first, grandchild, second}) EXPECT_FALSE(IsWindow(w));
}

// A procedure that destroys its own window and goes on using what it had.
LRESULT CALLBACK SelfDestroyingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER) {
        DestroyWindow(hWnd);
        // Zero is also a valid content of the slot, so only the last error can tell a refusal from
        // a stored 0. It is cleared here so that the check sees the error of the next call.
        SetLastError(0);
        const LONG_PTR after = GetWindowLongPtrW(hWnd, GWLP_USERDATA);
        const bool refused = after == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE;
        // The 42 has to travel back through SendMessageW although the window it was sent to is
        // gone by then.
        return refused ? 42 : -1;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

TEST_F(WindowMessagesTest, WindowDestroyedInItsOwnProcedureIsRefusedAfterwards)
{
    HWND w = Top();
    // A value other than zero, so that a read from a stale window would return 7 and turn the
    // procedure's answer into -1.
    SetWindowLongPtrW(w, GWLP_USERDATA, 7);
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SelfDestroyingProc));

    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 42);

    EXPECT_FALSE(IsWindow(w));
    // The calls are made while the array is filled, from top to bottom; the loop only reports.
    // ShowWindow needs the last error as well, because FALSE is also its normal answer for a
    // window that was hidden.
    struct Call {
        const char* what;
        bool refused;
    } calls[] = {
        {"SendMessageW", SendMessageW(w, WM_USER, 0, 0) == 0},
        {"PostMessageW", PostMessageW(w, WM_USER, 0, 0) == FALSE},
        {"SetWindowTextW", SetWindowTextW(w, u"x") == FALSE},
        {"ShowWindow", ShowWindow(w, SW_HIDE) == FALSE && GetLastError() == ERROR_INVALID_WINDOW_HANDLE},
        {"SetPropW", SetPropW(w, u"p", w) == FALSE},
        {"DestroyWindow", DestroyWindow(w) == FALSE},
    };
    for (const auto& c : calls) EXPECT_TRUE(c.refused) << c.what;
}

// Runs `body` on another thread and waits for it a while: a call that
// blocks on a lock held by this thread never comes back.
bool FinishesOnAnotherThread(std::function<void()> body)
{
    // Shared with the thread, because after a timeout this function returns while the thread may
    // still be blocked and set the promise later. For the same reason `body` is copied into the
    // thread and should not refer to the caller's locals.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // Detached, since joining a thread that is stuck on a lock would hang the test instead of
    // failing it.
    std::thread([body, done] {
        body();
        done->set_value();
    }).detach();
    // The wait ends as soon as the promise is set, so the 20 seconds are spent only when the call
    // is stuck.
    return finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

std::atomic<bool> g_otherThreadFinished{false};
LRESULT CALLBACK ProcAskingAnotherThread(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER) {
        // The window table must be free while a procedure runs.
        g_otherThreadFinished = FinishesOnAnotherThread([hWnd] {
            // The answers are dropped; what counts is that both calls return while this procedure
            // is still on the owner's stack.
            IsWindow(hWnd);
            GetWindowLongPtrW(hWnd, GWL_STYLE);
        });
        return 1;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

TEST_F(WindowMessagesTest, NoLockIsHeldWhileAProcedureRuns)
{
    HWND w = Top();
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcAskingAnotherThread));
    // Reset before the send, so that a procedure that was never called fails the test too.
    g_otherThreadFinished = false;
    SendMessageW(w, WM_USER, 0, 0);
    EXPECT_TRUE(g_otherThreadFinished);
}

TEST_F(WindowMessagesTest, SendFromAnotherThreadWaitsForTheOwnerToPump)
{
    HWND w = Top();
    Log().clear();
    // -1 cannot be a text length, so it shows that no answer has arrived.
    std::atomic<LRESULT> answer{-1};
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        // This call already blocks until the owner pumps, so neither the length query nor `sent`
        // is reached before then.
        SetWindowTextW(w, u"from afar");  // a send to the owner's procedure
        answer = SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
        sent = true;
    });
    // Nothing is delivered until the owner pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pause gives the sender time to reach its first send. A slower sender does not upset
    // these checks, as nothing can complete before the first Pump.
    EXPECT_FALSE(sent);
    EXPECT_TRUE(Filtered({WM_SETTEXT}).empty());
    while (!sent) machine::ui::Pump();
    sender.join();
    // "from afar" has nine characters, so the length was asked for after the new text had been
    // set.
    EXPECT_EQ(answer, 9);
    // Both ran on the owner's thread: the log is only written there.
    EXPECT_EQ(Filtered({WM_SETTEXT, WM_GETTEXTLENGTH}).size(), 2u);
    EXPECT_EQ(machine::ui::Text(w), u"from afar");
}

TEST_F(WindowMessagesTest, PostedMessagesWaitForThePumpInOrder)
{
    HWND w = Top();
    Log().clear();
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageW(w, WM_USER + 2, 0, 0));
    EXPECT_TRUE(Filtered({WM_USER + 1, WM_USER + 2}).empty());

    // A lower bound only, because the pump may have other work for a visible window besides the
    // two posted messages.
    EXPECT_GE(machine::ui::Pump(), 2);

    const std::vector<std::pair<HWND, UINT>> expected = {{w, WM_USER + 1}, {w, WM_USER + 2}};
    EXPECT_EQ(Filtered({WM_USER + 1, WM_USER + 2}), expected);
    MSG m{};
    // With a null window the peek covers the whole thread, so FALSE means that the pump left
    // nothing queued.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

// The procedure that UpperCasingProc replaces. It has to be set before the window receives its
// next message, since both paths of UpperCasingProc call through it.
WNDPROC g_previous = nullptr;
LRESULT CALLBACK UpperCasingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTEXT) {
        // The change is made in a copy, so the sender's string stays untouched. The copy lives
        // until CallWindowProcW returns, which is as long as the previous procedure may use the
        // pointer. Letters outside a to z pass unchanged; 'q' becomes 'q' - 'a' + 'A' = 'Q'.
        std::u16string text = reinterpret_cast<LPCWSTR>(lParam);
        for (auto& ch : text)
            if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
        return CallWindowProcW(g_previous, hWnd, msg, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return CallWindowProcW(g_previous, hWnd, msg, wParam, lParam);
}

TEST_F(WindowMessagesTest, SubclassingProcedurePassesOnThroughThePreviousOne)
{
    HWND w = Top();
    // Setting the slot returns its former content, which is the procedure to pass messages on to.
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UpperCasingProc)));
    ASSERT_EQ(g_previous, &windowtest::LoggingProc);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(UpperCasingProc));
    Log().clear();

    ASSERT_TRUE(SetWindowTextW(w, u"quiet"));

    // The window keeps what the previous procedure was handed, not what the caller passed in.
    EXPECT_EQ(machine::ui::Text(w), u"QUIET");
    EXPECT_EQ(Filtered({WM_SETTEXT}).size(), 1u);  // the previous procedure still saw it
    // Put back before TearDown destroys the window, so its last messages go straight to
    // LoggingProc.
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
}

TEST_F(WindowMessagesTest, PropertiesAreKeptPerWindowWithoutRegardToCase)
{
    HWND a = Top();
    HWND b = Top();
    int object = 0;
    // Only the address serves as the property's value; the integer behind it is never read.
    ASSERT_TRUE(SetPropW(a, u"KvpfSubClassInfo", &object));
    EXPECT_EQ(GetPropW(a, u"kvpfsubclassinfo"), &object);
    EXPECT_EQ(GetPropW(b, u"KvpfSubClassInfo"), nullptr);
    // Here the name is an atom, a number carried in the pointer argument, and it stands beside the
    // string name as a second property.
    ASSERT_TRUE(SetPropW(a, MAKEINTATOM(0xC123), &object));
    EXPECT_EQ(GetPropW(a, MAKEINTATOM(0xC123)), &object);
    EXPECT_EQ(RemovePropW(a, u"KVPFSUBCLASSINFO"), &object);
    EXPECT_EQ(GetPropW(a, u"KvpfSubClassInfo"), nullptr);
    DestroyWindow(a);
    // The atom property was never removed, so the null shows that it cannot be reached once its
    // window is destroyed.
    EXPECT_EQ(GetPropW(a, MAKEINTATOM(0xC123)), nullptr);
}

std::vector<UINT_PTR> g_timerCalls;
void CALLBACK CountingTimer(HWND, UINT, UINT_PTR id, DWORD) { g_timerCalls.push_back(id); }

TEST_F(WindowMessagesTest, TimersFireOnTheTimerClockOncePerDueSpan)
{
    HWND w = Top();
    // A timer that belongs to a window keeps the id the caller chose.
    ASSERT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
    g_timerCalls.clear();
    // Without a window the system picks the id, so the returned value is the only handle for
    // killing this timer later.
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 250, CountingTimer);
    ASSERT_NE(threadTimer, 0u);
    Log().clear();

    // The counts are running totals. After 50 + 60 = 110 ms the 100 ms timer has come due once and
    // the 250 ms one not at all. The next 1000 ms, up to 1110, cover ten more periods of the first
    // and four of the second, yet each adds just one.
    struct Step {
        unsigned elapse;
        std::size_t windowTimers;  // WM_TIMER to the window so far
        std::size_t procCalls;  // calls of the timer procedure so far
    } steps[] = {
        {50, 0, 0},  // not due yet
        {60, 1, 0},  // 110 ms: the window's timer
        {1000, 2, 1},  // many periods: one message each, coalesced
    };
    for (const auto& s : steps) {
        machine::ui::ElapseTimers(s.elapse);
        EXPECT_EQ(Filtered({WM_TIMER}).size(), s.windowTimers) << "after " << s.elapse;
        EXPECT_EQ(g_timerCalls.size(), s.procCalls) << "after " << s.elapse;
    }
    EXPECT_TRUE(KillTimer(w, 5));
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    // The second attempt finds no such timer, which shows that the first one really removed it.
    EXPECT_FALSE(KillTimer(w, 5));
    machine::ui::ElapseTimers(1000);
    EXPECT_EQ(Filtered({WM_TIMER}).size(), 2u);
}

TEST_F(WindowMessagesTest, FocusMovesWithKillAndSetFocusAndLeavesDisabledAndHiddenWindows)
{
    HWND parent = Top();
    HWND a = MakeWindow(WS_CHILD | WS_VISIBLE, parent, 1);
    HWND b = MakeWindow(WS_CHILD | WS_VISIBLE, parent, 2);
    // SetFocus returns the window that had the focus before; null here means there was none.
    ASSERT_EQ(SetFocus(a), nullptr);
    Log().clear();

    EXPECT_EQ(SetFocus(b), a);
    const std::vector<std::pair<HWND, UINT>> moved = {{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
    EXPECT_EQ(Filtered({WM_KILLFOCUS, WM_SETFOCUS}), moved);

    // A disabled window cannot take the focus; disabling the focus window
    // leaves none.
    EXPECT_FALSE(EnableWindow(a, FALSE));  // was enabled
    // Null is a refusal this time and not "no previous focus", which the next line confirms: the
    // focus is still on b.
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_FALSE(EnableWindow(b, FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(b, TRUE));  // was disabled
    EXPECT_TRUE(IsWindowEnabled(b));

    SetFocus(b);
    EXPECT_TRUE(ShowWindow(parent, SW_HIDE));  // was visible
    // The child still has its own visible style; the answer takes its ancestors into account.
    EXPECT_FALSE(IsWindowVisible(b));  // its parent is hidden
    EXPECT_EQ(GetFocus(), nullptr);

    // A destroyed window does not stay the focus.
    ShowWindow(parent, SW_SHOW);
    SetFocus(b);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowMessagesTest, RectanglesAreInScreenCoordinatesThroughTheParentsClientArea)
{
    HWND parent = Top(WS_POPUP | WS_CAPTION | WS_VISIBLE);  // border 3, caption
    MoveWindow(parent, 100, 200, 300, 200, TRUE);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, parent, 1);
    Log().clear();
    MoveWindow(child, 10, 20, 50, 30, TRUE);

    const int caption = GetSystemMetrics(SM_CYCAPTION);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(child, &r));
    // The child's position counts from the parent's client area, so the parent's border comes in
    // between: 100 + 3 + 10 = 113. Vertically the caption height is added as well.
    EXPECT_EQ(r.left, 100 + 3 + 10);
    EXPECT_EQ(r.top, 200 + 3 + caption + 20);
    EXPECT_EQ(r.right - r.left, 50);
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 48);  // a border of 1 on each side
    EXPECT_EQ(r.bottom, 28);
    POINT p{0, 0};
    // Maps the origin of the child's client area, which lies inside the child's own border of 1:
    // 10 + 1 = 11 and 20 + 1 = 21.
    MapWindowPoints(child, parent, &p, 1);
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 21);
    // The new client size came with WM_SIZE.
    LPARAM lastSize = 0;
    // Several WM_SIZE entries may be logged, so the loop keeps the last. Its lParam packs the
    // width into the low word and the height into the high word.
    for (const auto& entry : Log())
        if (entry.window == child && entry.message == WM_SIZE) lastSize = entry.lParam;
    EXPECT_EQ(lastSize, MAKELPARAM(48, 28));
}

TEST_F(WindowMessagesTest, InvalidatedWindowIsPaintedOnceByThePumpWithoutLeakingItsSurface)
{
    HWND w = Top();
    // Uses up the paint due from creation, so that the counts and the log below cover the
    // invalidations alone.
    machine::ui::Pump();
    const auto bitmaps = machine::GdiObjectCount(machine::GdiObjectKind::Bitmap);
    const auto contexts = machine::GdiObjectCount(machine::GdiObjectKind::DeviceContext);
    Log().clear();
    InvalidateRect(w, nullptr, TRUE);
    InvalidateRect(w, nullptr, TRUE);
    machine::ui::Pump();
    EXPECT_EQ(Filtered({WM_PAINT}).size(), 1u);
    // Equal counts mean that whatever bitmaps and device contexts the paint created have been
    // given back.
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Bitmap), bitmaps);
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::DeviceContext), contexts);
}

int g_helpControl = -1;
LRESULT CALLBACK HelpReadingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The record belongs to the sender, so the id is copied out while the message is being
    // handled.
    if (msg == WM_HELP) g_helpControl = reinterpret_cast<const HELPINFO*>(lParam)->iCtrlId;
    return windowtest::LoggingProc(hWnd, msg, wParam, lParam);
}

TEST_F(WindowMessagesTest, ContextMenuAndHelpClimbFromAChildToItsParent)
{
    HWND parent = Top();
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, parent, 9);
    // Only the parent gets this procedure, so the 9 read at the end proves that the record still
    // names the child where the help request began.
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HelpReadingProc));
    Log().clear();
    ASSERT_TRUE(machine::ui::RightClick(child));
    ASSERT_TRUE(machine::ui::F1(child));
    const std::vector<std::pair<HWND, UINT>> expected = {
        {child, WM_CONTEXTMENU}, {parent, WM_CONTEXTMENU}, {child, WM_HELP}, {parent, WM_HELP}};
    EXPECT_EQ(Filtered({WM_CONTEXTMENU, WM_HELP}), expected);
    EXPECT_EQ(g_helpControl, 9);
}

}  // namespace
