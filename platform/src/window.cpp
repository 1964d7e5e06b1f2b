// The headless window tree: classes, creation and destruction, window data,
// text, properties and the default window procedure.
#include "win/window.h"

#include <algorithm>
#include <cstring>

#include "api_call.h"
#include "controls.h"
#include "machine/machine.h"
#include "win/user.h"
#include "window_table.h"

namespace platform::windows {

// Keeps a table of window classes and windows and drives the life of a window through messages,
// with nothing drawn on a real screen. Registration adds class records; creation finds one, enters
// a window record and then sends the creation messages; destruction sends its messages in two
// passes before the record goes. Text calls also go through messages, which the default procedure
// answers from the record, while window data and properties are read and written there directly.
// The table is shared by all threads under one lock. No message is sent here with that lock held,
// so procedures may call back into these functions, and handles are checked again after sending.
LRESULT CALLBACK MenuWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

// Adds CS_GLOBALCLASS so that FindClass finds the class for every instance. It does not look for
// duplicates, so the names passed in must differ.
void RegisterSystemClass(Table& t, const char16_t* name, WNDPROC proc, int windowExtra, UINT style)
{
    auto c = std::make_shared<ClassRecord>();
    c->name = name;
    c->info.cbSize = sizeof c->info;
    c->info.style = CS_GLOBALCLASS | style;
    c->info.lpfnWndProc = proc;
    c->info.cbWndExtra = windowExtra;
    c->atom = t.nextAtom++;
    t.classes.push_back(std::move(c));
}

// Compares class names without regard to case, but just for the letters A to Z, as Folded does.
bool SameName(const std::u16string& a, LPCWSTR b) { return Folded(a) == Folded(b); }

// The class a name (or atom) finds for an instance: the instance's own
// class first, then a global one.
std::shared_ptr<ClassRecord> FindClass(Table& t, LPCWSTR name, HINSTANCE instance)
{
    if (name == nullptr) return nullptr;
    // A value with only its low 16 bits set is an atom, not a pointer, and must not be read as
    // text.
    const bool byAtom = IS_INTRESOURCE(name);
    const auto matches = [&](const ClassRecord& c) {
        return byAtom ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : SameName(c.name, name);
    };
    // Two passes make the order of registration irrelevant: a "Button" registered by an instance
    // wins over a global "Button" even when the global one stands earlier in the list.
    for (const auto& c : t.classes)
        if (matches(*c) && !(c->info.style & CS_GLOBALCLASS) && c->info.hInstance == instance) return c;
    for (const auto& c : t.classes)
        if (matches(*c) && (c->info.style & CS_GLOBALCLASS)) return c;
    return nullptr;
}

// WM_DESTROY to the window, then to its children, each before its own.
void SendDestroy(HWND hWnd)
{
    Send(hWnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        // The children are listed after the window's own WM_DESTROY, since its procedure may have
        // destroyed or added some. The list is a copy because the lock is released before the
        // recursion.
        children = Children(t, hWnd);
        // With the mark set, a DestroyWindow on a child from inside a procedure returns at once
        // instead of starting a second teardown.
        for (HWND child : children)
            if (Window* c = Find(t, child)) c->destroying = true;
    }
    for (HWND child : children) SendDestroy(child);
}

// WM_NCDESTROY to the children first, then to the window, which then leaves
// the table; a procedure still running for it keeps its record.
void SendNcDestroy(HWND hWnd)
{
    std::vector<HWND> children;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        // The list is read anew, as the WM_DESTROY pass ran procedures that may have changed the
        // children.
        children = Children(t, hWnd);
    }
    for (HWND child : children) SendNcDestroy(child);
    Send(hWnd, WM_NCDESTROY, 0, 0);
    // The record is still in the table during WM_NCDESTROY and this call, so the handle stays
    // usable until the erase below.
    ForgetWindow(hWnd);
    Table& t = Windows();
    Guard guard(t.lock);
    auto it = t.windows.find(hWnd);
    // The procedure may have caused the removal already. Returning here keeps the class count from
    // dropping twice, which would let UnregisterClassW remove a class in use.
    if (it == t.windows.end()) return;
    it->second->cls->windows--;
    t.windows.erase(it);
    ++t.removed;
}

// Reads one LONG_PTR at a byte offset, or gives false when it would not fit. With 16 extra bytes
// and an 8-byte LONG_PTR, index 8 fits (8 + 8 = 16) and index 9 does not. The sign is tested
// before the cast, which would turn -1 into a huge number. The copy by memcpy allows offsets that
// are not aligned.
bool ReadExtra(const Window& w, int index, LONG_PTR& value)
{
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) return false;
    std::memcpy(&value, w.extra.data() + index, sizeof(LONG_PTR));
    return true;
}

}  // namespace

Table& Windows()
{
    // The first call builds the table and registers the system classes; the static initialisation
    // runs once even if two threads arrive together. The code inside must work on t, since calling
    // Windows() there would enter the same initialisation again.
    static Table* table = [] {
        auto* t = new Table;  // windows may outlive static destruction
        RegisterSystemClass(*t, u"#32770", DefDlgProcW, DLGWINDOWEXTRA, CS_DBLCLKS);
        RegisterSystemClass(*t, u"#32768", MenuWindowProc, 0, 0);
        std::size_t controls = 0;
        const platform::controls::ControlClass* classes = platform::controls::ControlClasses(controls);
        for (std::size_t i = 0; i < controls; ++i)
            RegisterSystemClass(*t, classes[i].name, classes[i].procedure, 0, classes[i].style);
        return t;
    }();
    return *table;
}

// A counter that grows with each window removed; comparing two readings tells whether a window
// went in between.
std::uint64_t WindowsRemoved()
{
    Table& t = Windows();
    Guard guard(t.lock);
    return t.removed;
}

// The caller must hold the table's lock and may use the pointer only while holding it, as another
// thread could remove the record. A miss sets the last error, so callers can just return their
// failure value.
Window* Find(Table& t, HWND hWnd)
{
    auto it = t.windows.find(hWnd);
    if (it == t.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

// One field, parent, holds both a child's parent and another window's owner; WS_CHILD tells which.
// Changing that style bit later moves the window between this list and that of Owned.
std::vector<HWND> Children(Table& t, HWND parent)
{
    std::vector<HWND> found;
    for (const auto& [handle, window] : t.windows)
        if (window->parent == parent && (window->style & WS_CHILD)) found.push_back(handle);
    return found;
}

std::vector<HWND> Owned(Table& t, HWND owner)
{
    std::vector<HWND> found;
    for (const auto& [handle, window] : t.windows)
        if (window->parent == owner && !(window->style & WS_CHILD)) found.push_back(handle);
    return found;
}

// Folds the letters A to Z and leaves others alone: "BÜRO" becomes "bÜro". Class names and
// property names both rely on it, so a change here alters which of them count as equal.
std::u16string Folded(std::u16string_view text)
{
    std::u16string folded(text);
    for (auto& ch : folded)
        if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
    return folded;
}

}  // namespace platform::windows

using namespace platform::windows;

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx)
{
    return platform::LastErrorCall("RegisterClassExW", ATOM{0}, [&]() -> ATOM {
        // An atom is refused as a name because a new class needs text to copy. Negative extra
        // sizes are refused since CreateWindowExW converts cbWndExtra to an unsigned size.
        if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXW) || lpwcx->lpfnWndProc == nullptr ||
            lpwcx->lpszClassName == nullptr || IS_INTRESOURCE(lpwcx->lpszClassName) ||
            lpwcx->lpszClassName[0] == 0 || lpwcx->cbWndExtra < 0 || lpwcx->cbClsExtra < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Table& t = Windows();
        Guard guard(t.lock);
        const bool global = (lpwcx->style & CS_GLOBALCLASS) != 0;
        // A global name is taken by a global class; an instance's own name by
        // a class of that instance (it may hide a global one).
        for (const auto& c : t.classes) {
            const bool otherGlobal = (c->info.style & CS_GLOBALCLASS) != 0;
            if (SameName(c->name, lpwcx->lpszClassName) &&
                (global ? otherGlobal : !otherGlobal && c->info.hInstance == lpwcx->hInstance)) {
                SetLastError(ERROR_CLASS_ALREADY_EXISTS);
                return 0;
            }
        }
        auto c = std::make_shared<ClassRecord>();
        c->name = lpwcx->lpszClassName;
        c->info = *lpwcx;
        // The pointers belong to the caller and may not outlive this call. The name survives as
        // the copy in c->name, the menu name is not kept.
        c->info.lpszClassName = nullptr;
        c->info.lpszMenuName = nullptr;
        c->atom = t.nextAtom++;
        const ATOM atom = c->atom;
        t.classes.push_back(std::move(c));
        return atom;
    });
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance)
{
    return platform::LastErrorCall("UnregisterClassW", FALSE, [&]() -> BOOL {
        Table& t = Windows();
        Guard guard(t.lock);
        const auto c = FindClass(t, lpClassName, hInstance);
        if (!c || ((c->info.style & CS_GLOBALCLASS) == 0 && c->info.hInstance != hInstance)) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        // Counts the windows still in the table, including those in the middle of destruction, as
        // the count drops only when the record is erased.
        if (c->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        t.classes.erase(std::find(t.classes.begin(), t.classes.end(), c));
        return TRUE;
    });
}

BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const auto c = FindClass(t, lpszClass, hInstance);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (lpwcx == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Copying the record would overwrite the caller's cbSize, so it is saved and put back. The
    // name returned is the caller's own pointer, because the stored one is null.
    const UINT size = lpwcx->cbSize;
    *lpwcx = c->info;
    lpwcx->cbSize = size;
    lpwcx->lpszClassName = lpszClass;
    // The atom serves as the TRUE result.
    return c->atom;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w || !lpClassName || nMaxCount <= 0) return 0;
    // nMaxCount includes the terminator: with 4, "Button" gives "But" and returns 3.
    const std::size_t n = std::min(w->cls->name.size(), static_cast<std::size_t>(nMaxCount - 1));
    w->cls->name.copy(lpClassName, n);
    lpClassName[n] = 0;
    return static_cast<int>(n);
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam)
{
    // The record is made complete under the lock, and the messages follow after its release.
    HWND handle = platform::LastErrorCall("CreateWindowExW", static_cast<HWND>(nullptr), [&]() -> HWND {
        Table& t = Windows();
        Guard guard(t.lock);
        if (hWndParent && !Find(t, hWndParent)) return nullptr;
        if ((dwStyle & WS_CHILD) && !hWndParent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // a child window needs a parent
            return nullptr;
        }
        auto cls = FindClass(t, lpClassName, hInstance);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto w = std::make_shared<Window>();
        w->cls = cls;
        w->style = dwStyle;
        w->exStyle = dwExStyle;
        w->parent = hWndParent;
        // A window that is no child cannot be owned by a child window: its
        // owner is the child's top-level window, as on the real system, so
        // it goes when that window is destroyed.
        if (!(dwStyle & WS_CHILD))
            for (Window* owner = Find(t, w->parent); owner != nullptr && (owner->style & WS_CHILD) != 0;
                 owner = Find(t, owner->parent))
                w->parent = owner->parent;
        w->instance = hInstance;
        // For a child window the menu argument carries its id; for others the id starts as 0.
        w->id = (dwStyle & WS_CHILD) ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
        // The window gets its own copy of the procedure, so replacing it through GWLP_WNDPROC
        // leaves the class and its other windows alone.
        w->proc = cls->info.lpfnWndProc;
        w->extra.assign(static_cast<std::size_t>(cls->info.cbWndExtra), 0);
        w->thread = GetCurrentThreadId();
        // There is no screen to choose a place on, so default positions and sizes become 0 and
        // negative sizes are raised to 0. X = 10 with a width of -5 gives left 10 and right 10.
        const int x = X == CW_USEDEFAULT ? 0 : X;
        const int y = Y == CW_USEDEFAULT ? 0 : Y;
        const int cx = nWidth == CW_USEDEFAULT ? 0 : std::max(nWidth, 0);
        const int cy = nHeight == CW_USEDEFAULT ? 0 : std::max(nHeight, 0);
        w->rect = RECT{x, y, x + cx, y + cy};
        w->handle = reinterpret_cast<HWND>(t.next);
        // The counter just moves forward, so the handle of a destroyed window does not come to
        // mean a newer one.
        t.next += 2;
        cls->windows++;
        // The window must be in the table before WM_NCCREATE is sent, as its procedure may already
        // use the handle.
        t.windows.emplace(w->handle, w);
        return w->handle;
    });
    if (!handle) return nullptr;

    RECT r{};
    {
        Table& t = Windows();
        Guard guard(t.lock);
        r = Find(t, handle)->rect;
    }
    // Position and size are the adjusted ones, while the parent is the one passed in, even if the
    // record names that child's top-level window as owner. The structure lives on this stack, so a
    // procedure may read it during the two creation messages only.
    CREATESTRUCTW cs{lpParam,          hInstance,   hMenu,  hWndParent, static_cast<int>(r.bottom - r.top),
                     static_cast<int>(r.right - r.left), static_cast<int>(r.top), static_cast<int>(r.left),
                     static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    // A window refused at this stage has not seen WM_CREATE, so it gets WM_NCDESTROY without
    // WM_DESTROY.
    if (!Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        SendNcDestroy(handle);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_NCCREATE, in which case WM_CREATE is
    // skipped. An answer of -1 takes the full path through DestroyWindow.
    if (!IsWindow(handle) || Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (IsWindow(handle)) DestroyWindow(handle);
        return nullptr;
    }
    if (!IsWindow(handle)) return nullptr;
    Send(handle, WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    Send(handle, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if ((dwStyle & WS_CHILD) && !(dwExStyle & WS_EX_NOPARENTNOTIFY))
        Send(hWndParent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, reinterpret_cast<UINT_PTR>(hMenu)),
             reinterpret_cast<LPARAM>(handle));
    if ((dwStyle & WS_VISIBLE) && IsWindow(handle)) Send(handle, WM_SHOWWINDOW, TRUE, 0);
    // Each of the messages above may have ended the window, so a handle is returned only if it
    // still exists.
    return IsWindow(handle) ? handle : nullptr;
}

// Destroys a window with all it owns and contains; only the thread that created it may do so.
// Checking and setting the destroying mark under one lock lets a single call do the work, and a
// nested one returns TRUE.
BOOL WINAPI DestroyWindow(HWND hWnd)
{
    std::vector<HWND> owned;
    {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hWnd);
        if (!w) return FALSE;
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->destroying) return TRUE;  // already on its way out (a procedure destroying itself again)
        w->destroying = true;
        // Taken as a copy under the lock; destroying one owned window may remove others, hence the
        // IsWindow test in the loop.
        owned = Owned(t, hWnd);
    }
    // Owned windows go first, whole; then the window and its children.
    for (HWND o : owned)
        if (IsWindow(o)) DestroyWindow(o);
    // The parent is told before the teardown starts, while it can still ask for the child's id and
    // data.
    if ((GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) &&
        !(GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY))
        if (HWND parent = GetParent(hWnd))
            Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, GetWindowLongPtrW(hWnd, GWLP_ID)),
                 reinterpret_cast<LPARAM>(hWnd));
    // The first pass goes down the tree, the second comes back up. For A with a child B the order
    // is WM_DESTROY to A, to B, then WM_NCDESTROY to B, to A. Parents can thus still reach their
    // children during WM_DESTROY.
    SendDestroy(hWnd);
    SendNcDestroy(hWnd);
    return TRUE;
}

// Leaves the last error alone, unlike Find. The lock is released on return, so for a window of
// another thread the answer may already be outdated.
BOOL WINAPI IsWindow(HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    return t.windows.count(hWnd) ? TRUE : FALSE;
}

HWND WINAPI GetParent(HWND hWnd)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w) return nullptr;
    // A child's parent, a pop-up's owner; other top-level windows have none.
    const HWND answer = (w->style & (WS_CHILD | WS_POPUP)) ? w->parent : nullptr;
    // Null has two meanings: with the last error cleared the window has no parent, with
    // ERROR_INVALID_WINDOW_HANDLE there is no such window.
    if (!answer) SetLastError(NO_ERROR);
    return answer;
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!IsWindow(hWnd)) return FALSE;
    // The text goes through the window's procedure, so a control or a replaced procedure can
    // handle it before DefWindowProcW stores it.
    return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0) return 0;
    // Emptied first, so the caller reads an empty string even if the window is gone or its
    // procedure writes nothing.
    lpString[0] = 0;
    if (!IsWindow(hWnd)) return 0;
    return static_cast<int>(Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthW(HWND hWnd)
{
    if (!IsWindow(hWnd)) return 0;
    return static_cast<int>(Send(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w) return 0;
    LONG_PTR value = 0;
    // Indexes from 0 up are byte offsets into the extra bytes; the negative ones name fixed
    // fields.
    if (nIndex >= 0) {
        if (ReadExtra(*w, nIndex, value)) return value;
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    switch (nIndex) {
    // The step through LONG extends the sign, so with a 64-bit LONG_PTR a style of 0x80000000
    // comes back as 0xFFFFFFFF80000000. Test single bits rather than comparing the whole value.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Table& t = Windows();
    Guard guard(t.lock);
    Window* w = Find(t, hWnd);
    if (!w) return 0;
    LONG_PTR previous = 0;
    if (nIndex >= 0) {
        // Fetches the old value and at the same time proves that the write below stays inside the
        // extra bytes.
        if (!ReadExtra(*w, nIndex, previous)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof(LONG_PTR));
        // The previous value may itself be 0, so a cleared last error is what marks success.
        SetLastError(NO_ERROR);
        return previous;
    }
    switch (nIndex) {
    case GWL_STYLE: previous = static_cast<LONG>(w->style); w->style = static_cast<DWORD>(dwNewLong); break;
    case GWL_EXSTYLE: previous = static_cast<LONG>(w->exStyle); w->exStyle = static_cast<DWORD>(dwNewLong); break;
    case GWLP_WNDPROC:
        // A null procedure is refused, as messages to the window would have nothing to run.
        if (dwNewLong == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The old procedure is returned so that the new one can pass messages on through
        // CallWindowProcW.
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
        break;
    case GWLP_ID: previous = w->id; w->id = dwNewLong; break;
    case GWLP_USERDATA: previous = w->userData; w->userData = dwNewLong; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    SetLastError(NO_ERROR);
    return previous;
}

// Calls the procedure directly on the current thread, without looking up the window or checking
// the handle.
LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (lpPrevWndFunc == nullptr) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The title is stored here, so a procedure that answers WM_NCCREATE itself leaves the text
        // empty. A name that is a resource number is no pointer and is skipped. TRUE lets the
        // creation go on.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            Table& t = Windows();
            Guard guard(t.lock);
            if (Window* w = Find(t, hWnd)) w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_SETTEXT: {
        Table& t = Windows();
        Guard guard(t.lock);
        Window* w = Find(t, hWnd);
        if (!w) return FALSE;
        w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0) return 0;
        Table& t = Windows();
        Guard guard(t.lock);
        const Window* w = Find(t, hWnd);
        if (!w) return 0;
        // wParam counts the terminator and is not 0 here, so the subtraction cannot wrap. With 3,
        // "Text" gives "Te" and returns 2.
        const std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(wParam - 1));
        w->text.copy(buffer, n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        Table& t = Windows();
        Guard guard(t.lock);
        const Window* w = Find(t, hWnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_RBUTTONUP: {
        // Mouse messages carry client coordinates and WM_CONTEXTMENU screen ones, hence the
        // conversion. The macros keep the sign, so points left of or above the client area stay
        // negative.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hWnd, &p);
        Send(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
        // Unanswered by a child, these go on to its parent.
        if (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)
            if (HWND parent = GetParent(hWnd)) return Send(parent, Msg, wParam, lParam);
        return Msg == WM_HELP ? TRUE : 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    // Classes here have no background brush: nothing is erased, and the
    // paint that follows sees fErase and clears what it needs itself.
    case WM_ERASEBKGND: return 0;
    case WM_NOTIFYFORMAT: return 2;  // NFR_UNICODE
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    default: return 0;
    }
}

// ----- Properties -------------------------------------------------------------

}  // extern "C"

namespace {

// Numbers and names share one key space: the number 42 becomes "#42", so it finds the same entry
// as the string "#42". Names differing only in the case of A to Z are one property.
std::u16string PropertyKey(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) return u"#" + machine::FromUtf8(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
    return Folded(name);
}

}  // namespace

extern "C" {

BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData)
{
    Table& t = Windows();
    Guard guard(t.lock);
    Window* w = Find(t, hWnd);
    if (!w) return FALSE;
    if (lpString == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An existing entry of that name is replaced and its old handle is not returned; use GetPropW
    // first if it still has to be released.
    w->properties[PropertyKey(lpString)] = hData;
    return TRUE;
}

// Null can mean no window, no such property or a property stored as null; only the missing window
// sets the last error.
HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString)
{
    Table& t = Windows();
    Guard guard(t.lock);
    const Window* w = Find(t, hWnd);
    if (!w || lpString == nullptr) return nullptr;
    auto it = w->properties.find(PropertyKey(lpString));
    return it == w->properties.end() ? nullptr : it->second;
}

HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString)
{
    Table& t = Windows();
    Guard guard(t.lock);
    Window* w = Find(t, hWnd);
    if (!w || lpString == nullptr) return nullptr;
    auto it = w->properties.find(PropertyKey(lpString));
    if (it == w->properties.end()) return nullptr;
    // The handle is saved before the erase ends the entry, and returned so that the caller can
    // release what it refers to.
    HANDLE data = it->second;
    w->properties.erase(it);
    return data;
}

}  // extern "C"
