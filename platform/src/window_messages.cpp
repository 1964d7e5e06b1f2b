// Messages between windows and threads: direct sends, sends to another
// thread that wait for its owner to deliver them, per-thread posted queues,
// the timer clock and the pump that delivers until idle.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>

#include "api_call.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "win/threads.h"
#include "window_table.h"

namespace platform::windows {
namespace {

// Carries messages to window procedures, by a direct call within a thread and through the owner's
// queue across threads. Each ThreadQueue holds sent messages, which DeliverSent answers, and
// posted ones, which PeekMessageW takes in order and DispatchMessageW hands to Send or to a timer
// procedure. Timers run on a clock that moves only in ElapseTimers, which posts WM_TIMER to the
// owning threads and then pumps the caller's. PumpThread repeats until nothing is sent, posted or
// marked for painting, or its bound is reached. Where both are held, the Queues lock is taken
// before a ThreadQueue's lock, never after it.
struct ThreadQueue;

// A message sent from another thread, answered when its owner delivers it.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    // Guarded by the sender's queue lock, not the receiver's. The result is written before this is
    // set under that lock, so a sender that sees true also sees the result.
    bool done = false;
    // Shared ownership keeps the lock and condition variable alive until the owner has signalled
    // the answer.
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
    std::mutex lock;
    // Signalled after a push to either queue, and also when a message this thread sent has been
    // answered.
    std::condition_variable changed;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
};

struct Timer {
    HWND window;
    UINT_PTR id;
    // At least 10, as SetTimer enforces; the loop in ElapseTimers that moves due forward would not
    // end with 0.
    UINT elapse;
    TIMERPROC proc;
    DWORD thread;
    // An absolute time on the Queues clock, kept later than the clock whenever the Queues lock is
    // free.
    std::uint64_t due;
};

struct Queues {
    std::mutex lock;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> threads;
    std::vector<Timer> timers;
    std::uint64_t clock = 0;  // milliseconds of the timer clock
    // Numbers timers that have no window; it only rises, so two such timers do not share an id.
    UINT_PTR nextThreadTimer = 1;
    std::map<std::u16string, UINT> registered;
    UINT nextRegistered = 0xC000;
};

Queues& AllQueues()
{
    static Queues* queues = new Queues;  // threads may post during static destruction
    return *queues;
}

// Creates the queue on first use, so a message can be queued to a thread that has not pumped yet.
// It takes the Queues lock, which is not recursive, so callers must not hold it.
std::shared_ptr<ThreadQueue> QueueOf(DWORD thread)
{
    Queues& q = AllQueues();
    std::lock_guard guard(q.lock);
    auto& slot = q.threads[thread];
    if (!slot) slot = std::make_shared<ThreadQueue>();
    return slot;
}

// A depth rather than a flag: a procedure that waits in Send delivers further messages from other
// threads inside the first one.
thread_local int t_inSendFromOtherThread = 0;

// Looks the procedure up under the table lock but calls it after the lock is released, so other
// threads can use the table while it runs. A missing window sets the last error and gives 0; a
// window without a procedure just gives 0.
LRESULT CallDirect(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> keep;  // the record outlives a procedure that destroys its window
    WNDPROC proc = nullptr;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        auto it = t.windows.find(hWnd);
        if (it == t.windows.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        keep = it->second;
        proc = keep->proc;
    }
    return proc ? proc(hWnd, msg, wParam, lParam) : 0;
}

// Delivers the messages other threads sent to this one; the count.
int DeliverSent(ThreadQueue& queue)
{
    int delivered = 0;
    for (;;) {
        std::shared_ptr<SentMessage> message;
        {
            std::lock_guard guard(queue.lock);
            if (queue.sent.empty()) return delivered;
            // Taken off the queue before the call, so a nested DeliverSent cannot deliver it
            // twice, and the lock is dropped so that others can queue while the procedure runs.
            message = queue.sent.front();
            queue.sent.pop_front();
        }
        ++t_inSendFromOtherThread;
        message->result = CallDirect(message->window, message->message, message->wParam, message->lParam);
        --t_inSendFromOtherThread;
        {
            // The sender tests done under this same lock before it waits, so the wake-up cannot
            // fall between its test and its wait.
            std::lock_guard guard(message->sender->lock);
            message->done = true;
        }
        message->sender->changed.notify_all();
        ++delivered;
    }
}

bool Matches(const MSG& m, HWND window, UINT low, UINT high)
{
    // A handle of -1 selects only messages posted to no window, while null selects those of any
    // window. Another handle must match exactly, so messages for its children are left out.
    if (window == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd != nullptr) return false;
    } else if (window != nullptr && m.hwnd != window) {
        return false;
    }
    // Both bounds zero means no filter; otherwise the range includes both ends.
    return (low == 0 && high == 0) || (m.message >= low && m.message <= high);
}

// Paints one window of this thread that is marked; false when none is.
bool PaintOne()
{
    HWND marked = nullptr;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        const DWORD self = GetCurrentThreadId();
        for (const auto& [handle, w] : t.windows)
            if (w->needsPaint && w->thread == self) {
                marked = handle;
                break;
            }
    }
    // The table lock is already released here, since UpdateWindow is called on the handle alone
    // and may run the window's procedure.
    if (!marked) return false;
    UpdateWindow(marked);
    return true;
}

}  // namespace

LRESULT Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD owner = 0;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        const Window* w = Find(t, hWnd);
        if (!w) return 0;
        owner = w->thread;
    }
    const DWORD self = GetCurrentThreadId();
    if (owner == self) return CallDirect(hWnd, msg, wParam, lParam);

    // To another thread: queue it to the owner and wait, delivering what is
    // sent to us meanwhile so that two threads sending to each other cannot
    // block each other.
    auto mine = QueueOf(self);
    auto target = QueueOf(owner);
    // Shared with the owner, so the record is still valid if this sender gives up while the owner
    // is delivering it.
    auto message = std::make_shared<SentMessage>(SentMessage{hWnd, msg, wParam, lParam, 0, false, mine});
    {
        std::lock_guard guard(target->lock);
        target->sent.push_back(message);
    }
    target->changed.notify_all();
    for (;;) {
        DeliverSent(*mine);
        std::unique_lock guard(mine->lock);
        if (message->done) return message->result;
        // Something arrived after DeliverSent returned; waiting now would keep its sender blocked.
        // Leaving the iteration releases the lock that DeliverSent takes again.
        if (!mine->sent.empty()) continue;
        // The limit of 20 ms matters because ForgetWindow signals no sender: the IsWindow check
        // below is what notices a destroyed window.
        mine->changed.wait_for(guard, std::chrono::milliseconds(20));
        if (message->done) return message->result;
        guard.unlock();
        if (!IsWindow(hWnd)) {
            // The window went away before its owner delivered the message.
            std::lock_guard targetGuard(target->lock);
            auto& pending = target->sent;
            // Withdrawn so the owner cannot deliver it after this call has returned, when lParam
            // may point to memory the sender has reused. If the owner has already taken it,
            // nothing is found here.
            pending.erase(std::remove(pending.begin(), pending.end(), message), pending.end());
            std::lock_guard again(mine->lock);
            // The owner may have answered between the last test and this lock; a real result is
            // preferred to the error.
            if (message->done) return message->result;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
}

int PumpThread()
{
    auto mine = QueueOf(GetCurrentThreadId());
    int delivered = 0;
    // A procedure that posts to itself for ever would keep this going;
    // stop after a bound and let the caller pump again.
    constexpr int kBound = 100000;
    // Each round serves sent messages, then one posted message, and paints only when no posted
    // message is left. Painting may post more, so the loop starts over after it.
    while (delivered < kBound) {
        delivered += DeliverSent(*mine);
        MSG m{};
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is taken off the queue and counted, but it does not stop the pump.
            if (m.message != WM_QUIT) DispatchMessageW(&m);
            ++delivered;
            continue;
        }
        if (PaintOne()) {
            ++delivered;
            continue;
        }
        break;
    }
    return delivered;
}

// Drops the window's timers and its posted messages in every thread's queue, so nothing is
// dispatched to a handle that is gone. Messages sent from other threads are not touched here;
// their waiting senders withdraw them.
void ForgetWindow(HWND hWnd)
{
    ForgetState(hWnd);
    {
        Queues& q = AllQueues();
        std::lock_guard guard(q.lock);
        std::erase_if(q.timers, [&](const Timer& timer) { return timer.window == hWnd; });
        for (auto& [thread, queue] : q.threads) {
            std::lock_guard queueGuard(queue->lock);
            std::erase_if(queue->posted, [&](const MSG& m) { return m.hwnd == hWnd; });
        }
    }
}

}  // namespace platform::windows

using namespace platform::windows;

extern "C" {

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Send(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return platform::LastErrorCall("PostMessageW", FALSE, [&]() -> BOOL {
        // A message for no window goes to the calling thread's own queue; otherwise the window's
        // owner gets it.
        DWORD owner = GetCurrentThreadId();
        if (hWnd != nullptr) {
            Table& t = Windows();
            Guard guard(t.lock);
            const Window* w = Find(t, hWnd);
            if (!w) return FALSE;
            owner = w->thread;
        }
        auto queue = QueueOf(owner);
        {
            std::lock_guard guard(queue->lock);
            queue->posted.push_back(MSG{hWnd, Msg, wParam, lParam, 0, {}});
        }
        queue->changed.notify_all();
        return TRUE;
    });
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto mine = QueueOf(GetCurrentThreadId());
    // Peeking also answers other threads' sends, even when no posted message matches. It must come
    // before the queue lock is taken, since DeliverSent locks the same mutex.
    DeliverSent(*mine);
    std::lock_guard guard(mine->lock);
    for (auto it = mine->posted.begin(); it != mine->posted.end(); ++it)
        if (Matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax)) {
            *lpMsg = *it;
            // Without PM_REMOVE the message stays in place, and the next matching peek returns it
            // again.
            if (wRemoveMsg & PM_REMOVE) mine->posted.erase(it);
            return TRUE;
        }
    return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg)
{
    if (lpMsg == nullptr) return 0;
    // A timer's procedure travels in lParam and is called directly, so it runs even for a timer
    // without a window.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        return 0;
    }
    if (lpMsg->hwnd == nullptr) return 0;
    return Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    // Characters are typed as WM_CHAR by the machine's keyboard already.
    return lpMsg != nullptr && lpMsg->message == WM_KEYDOWN ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int nExitCode)
{
    PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0);
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString)
{
    if (lpString == nullptr || lpString[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Queues& q = AllQueues();
    std::lock_guard guard(q.lock);
    // Names are folded before the lookup, and emplace keeps an existing entry: the first name gets
    // 0xC000, a second 0xC001, and asking for the first again returns 0xC000.
    auto [it, added] = q.registered.emplace(Folded(lpString), q.nextRegistered);
    if (added) ++q.nextRegistered;
    return it->second;
}

BOOL WINAPI InSendMessage() { return t_inSendFromOtherThread > 0 ? TRUE : FALSE; }

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    return platform::LastErrorCall("SetTimer", UINT_PTR{0}, [&]() -> UINT_PTR {
        DWORD thread = GetCurrentThreadId();
        if (hWnd != nullptr) {
            Table& t = Windows();
            Guard guard(t.lock);
            const Window* w = Find(t, hWnd);
            if (!w) return 0;
            if (w->thread != thread) {
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
        }
        Queues& q = AllQueues();
        std::lock_guard guard(q.lock);
        const UINT elapse = std::max<UINT>(uElapse, 10);  // USER_TIMER_MINIMUM
        UINT_PTR id = nIDEvent;
        // Without a window the caller's id is ignored and the returned number is the one to pass
        // to KillTimer.
        if (hWnd == nullptr) id = q.nextThreadTimer++;
        // Setting a timer again for the same window and id replaces it and restarts its period
        // from now.
        std::erase_if(q.timers, [&](const Timer& timer) { return timer.window == hWnd && timer.id == id; });
        // With the clock at 100, a requested period of 1 is raised to 10 and first falls due at
        // 110.
        q.timers.push_back(Timer{hWnd, id, elapse, lpTimerFunc, thread, q.clock + elapse});
        return hWnd == nullptr ? id : (nIDEvent == 0 ? 1 : nIDEvent);
    });
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    Queues& q = AllQueues();
    std::lock_guard guard(q.lock);
    const auto before = q.timers.size();
    std::erase_if(q.timers, [&](const Timer& timer) { return timer.window == hWnd && timer.id == uIDEvent; });
    if (q.timers.size() == before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A WM_TIMER already queued for it is dropped too.
    for (auto& [thread, queue] : q.threads) {
        std::lock_guard queueGuard(queue->lock);
        std::erase_if(queue->posted,
                      [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hWnd && m.wParam == uIDEvent; });
    }
    return TRUE;
}

}  // extern "C"

namespace machine::ui {

int Pump() { return PumpThread(); }

// Advances the clock, collects the due timers under the Queues lock and posts only after releasing
// it, because QueueOf takes that lock. A 10 ms timer due at 10, with the clock moved from 0 to 35,
// posts one message and is next due at 40. Only the calling thread is pumped; other threads find
// their WM_TIMER when they next pump.
void ElapseTimers(unsigned milliseconds)
{
    std::vector<MSG> due;
    std::vector<DWORD> threads;
    {
        Queues& q = AllQueues();
        std::lock_guard guard(q.lock);
        q.clock += milliseconds;
        for (auto& timer : q.timers)
            if (timer.due <= q.clock) {
                // One WM_TIMER however many periods went by, as timers coalesce.
                due.push_back(MSG{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc),
                                  static_cast<DWORD>(q.clock), {}});
                threads.push_back(timer.thread);
                while (timer.due <= q.clock) timer.due += timer.elapse;
            }
    }
    for (std::size_t i = 0; i < due.size(); ++i) {
        auto queue = QueueOf(threads[i]);
        {
            std::lock_guard guard(queue->lock);
            const MSG& m = due[i];
            // A WM_TIMER still waiting for the same window and id absorbs the new one, so repeated
            // calls do not pile them up in a thread that is not pumping.
            const bool pending = std::any_of(queue->posted.begin(), queue->posted.end(), [&](const MSG& p) {
                return p.message == WM_TIMER && p.hwnd == m.hwnd && p.wParam == m.wParam;
            });
            if (!pending) queue->posted.push_back(m);
        }
        queue->changed.notify_all();
    }
    PumpThread();
}

// Jumps straight to the earliest due time: with the clock at 100 and timers due at 150 and 130, it
// elapses 30. Returns false, leaving the clock alone, when no timer is set.
bool ElapseToNextTimer()
{
    unsigned wait = 0;
    {
        Queues& q = AllQueues();
        std::lock_guard guard(q.lock);
        if (q.timers.empty()) return false;
        auto next = q.timers.front().due;
        for (const auto& timer : q.timers) next = std::min(next, timer.due);
        wait = next > q.clock ? static_cast<unsigned>(next - q.clock) : 0;
    }
    // Called after the lock is released, since ElapseTimers takes it again.
    ElapseTimers(wait);
    return true;
}

}  // namespace machine::ui
