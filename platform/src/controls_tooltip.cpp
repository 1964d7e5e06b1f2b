// The tool tip (tooltips_class32): the tools of its owner, each a window or
// a rectangle with a text, a string resource or a text asked for when shown.
#include <algorithm>
#include <vector>

#include "controls.h"
#include "controls_common.h"
#include "machine/ui.h"
#include "win/resources.h"

namespace platform::controls {
namespace {

// Keeps the tools registered with tool-tip windows and finds the tip text for a window and cursor
// position. Messages pass through ToolTipProc to Handle, which edits the tool list in
// ToolTipState. A hover enters through the tip source that ToolTipProc registers once; ToolTipText
// then walks the shared window list, finds the first matching tool and gets its text from TextOf
// and Shown. WindowsLock guards that list, which a window joins on WM_NCCREATE and leaves on
// WM_NCDESTROY.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE instance = nullptr;
    bool callback = false;
    UINT resource = 0;  // a string resource of instance, when not 0
    std::u16string text;
    LPARAM param = 0;
};

// The shown member is an index into tools, not a pointer, so it must be reset when tools are
// removed and checked against the size before use.
struct ToolTipState {
    std::vector<Tool> tools;
    int maxWidth = -1;
    bool active = true;
    std::optional<std::size_t> shown;  // the tool whose tip shows
    std::u16string shownText;
};

// A string resource id travels in the pointer itself: values 1 to 0xFFFF are ids, and null is
// neither an id nor a text.
bool IsIntResource(const void* text)
{
    const auto value = reinterpret_cast<ULONG_PTR>(text);
    return value != 0 && value <= 0xFFFF;
}

// A record the control can read: between the first and the third version.
const TOOLINFOW* Checked(LPARAM lParam)
{
    const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    // The caller's cbSize tells how much of the record exists. A first-version record ends before
    // lParam, so that field is touched only from TTTOOLINFOW_V2_SIZE up.
    if (!info || info->cbSize < TTTOOLINFOW_V1_SIZE || info->cbSize > TTTOOLINFOW_V3_SIZE) return nullptr;
    return info;
}

// The window and id together are the key. Adding does not look for duplicates, so with equal keys
// the earliest tool is the one found.
Tool* FindTool(ToolTipState& s, const TOOLINFOW& info)
{
    for (Tool& tool : s.tools)
        if (tool.hwnd == info.hwnd && tool.id == info.uId) return &tool;
    return nullptr;
}

// Sorts the pointer into one of three forms: callback marker, resource id or real text. Only the
// last is dereferenced, so both tests must come first. For example, a pointer value of 100 sets
// resource to 100 and leaves text empty; null gives an empty text.
void SetText(Tool& tool, LPWSTR text, HINSTANCE instance)
{
    tool.callback = text == LPSTR_TEXTCALLBACKW;
    tool.resource = IsIntResource(text) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)) : 0u;
    tool.text = (!tool.callback && !tool.resource && text) ? std::u16string(text) : std::u16string();
    tool.instance = instance;
}

std::u16string LoadText(HINSTANCE instance, UINT id)
{
    WCHAR buffer[1024];
    const int n = LoadStringW(instance, id, buffer, static_cast<int>(std::size(buffer)));
    return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n)) : std::u16string();
}

// The text of a tool at the moment its tip shows: a callback tool's owner is
// asked with TTN_GETDISPINFOW and may answer in the record's own buffer, by
// pointer or by string resource (and keep it with TTF_DI_SETITEM).
std::u16string TextOf(ToolTipState& s, HWND window, std::size_t index)
{
    // Works on a copy, because the owner may change the tool list while it handles the
    // notification below, which would leave a reference dangling.
    Tool tool = s.tools[index];
    if (!tool.callback) return tool.resource ? LoadText(tool.instance, tool.resource) : tool.text;
    NMTTDISPINFOW record{};
    record.hdr.hwndFrom = window;
    record.hdr.idFrom = tool.id;
    record.hdr.code = static_cast<UINT>(TTN_GETDISPINFOW);
    // Pointing at the record's own buffer beforehand lets an owner answer by filling szText alone.
    record.lpszText = record.szText;
    record.uFlags = tool.flags;
    record.lParam = tool.param;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&record));
    std::u16string text;
    if (IsIntResource(record.lpszText)) {
        text = LoadText(record.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(record.lpszText)));
    } else if (record.lpszText == record.szText) {
        // The search stops at the end of the array, so an answer that fills szText without a
        // terminator is not read past.
        const WCHAR* end = std::find(std::begin(record.szText), std::end(record.szText), u'\0');
        text.assign(static_cast<const WCHAR*>(record.szText), end);
    } else if (record.lpszText && record.lpszText != LPSTR_TEXTCALLBACKW) {
        text = record.lpszText;
    }
    // The index is checked again since the list may have shrunk during the send. Once stored, the
    // text is used directly and the owner is no longer asked.
    if ((record.uFlags & TTF_DI_SETITEM) && index < s.tools.size()) {
        s.tools[index].callback = false;
        s.tools[index].resource = 0;
        s.tools[index].text = text;
    }
    return text;
}

// Without TTS_NOPREFIX a single "&" marks an access key and is not shown;
// "&&" shows one "&".
std::u16string Shown(HWND window, std::u16string text)
{
    if (StyleOf(window) & TTS_NOPREFIX) return text;
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // The extra step skips the second "&" of a pair: "A && B" gives "A & B", "&Open" gives
            // "Open", and a lone "&" at the end is dropped.
            if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

void FillInfo(const Tool& tool, TOOLINFOW& out)
{
    out.uFlags = tool.flags;
    out.hwnd = tool.hwnd;
    out.uId = tool.id;
    out.rect = tool.rect;
    out.hinst = tool.instance;
    // Writing lParam into a shorter first-version record would overrun the caller's memory.
    if (out.cbSize >= TTTOOLINFOW_V2_SIZE) out.lParam = tool.param;
}

LRESULT Handle(ToolTipState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TTM_ADDTOOLW: {
        const TOOLINFOW* info = Checked(lParam);
        if (!info) return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        if (info->cbSize >= TTTOOLINFOW_V2_SIZE) tool.param = info->lParam;
        SetText(tool, info->lpszText, info->hinst);
        s.tools.push_back(std::move(tool));
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const TOOLINFOW* info = Checked(lParam);
        if (!info) return 0;
        // Removes every tool with this key, duplicates included. Later tools move down, so the
        // shown index could name another tool and is reset.
        std::erase_if(s.tools, [&](const Tool& t) { return t.hwnd == info->hwnd && t.id == info->uId; });
        s.shown.reset();
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        const TOOLINFOW* info = Checked(lParam);
        if (Tool* tool = info ? FindTool(s, *info) : nullptr) tool->rect = info->rect;
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        const TOOLINFOW* info = Checked(lParam);
        if (Tool* tool = info ? FindTool(s, *info) : nullptr) SetText(*tool, info->lpszText, info->hinst);
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        auto* info = const_cast<TOOLINFOW*>(Checked(lParam));
        const Tool* tool = info ? FindTool(s, *info) : nullptr;
        if (!tool) return FALSE;
        FillInfo(*tool, *info);
        // The message carries no buffer size, so the copy is limited to 80. A null lpszText means
        // the caller wants no text.
        if (info->lpszText && !tool->callback) CopyOut(tool->text, info->lpszText, 80);
        return TRUE;
    }
    case TTM_SETTOOLINFOW: {
        const TOOLINFOW* info = Checked(lParam);
        Tool* tool = info ? FindTool(s, *info) : nullptr;
        if (!tool) return 0;
        tool->flags = info->uFlags;
        tool->rect = info->rect;
        if (info->cbSize >= TTTOOLINFOW_V2_SIZE) tool->param = info->lParam;
        // The text is replaced along with the rest, so a null lpszText clears it. The window and
        // id stay, being the key that found the tool.
        SetText(*tool, info->lpszText, info->hinst);
        return 0;
    }
    case TTM_GETTEXTW: {
        auto* info = const_cast<TOOLINFOW*>(Checked(lParam));
        const Tool* tool = info ? FindTool(s, *info) : nullptr;
        if (!tool || !info->lpszText) return 0;
        // wParam gives the buffer's capacity, with 0 taken as 80.
        const std::size_t capacity = wParam ? static_cast<std::size_t>(wParam) : 80;
        const std::u16string text = tool->resource ? LoadText(tool->instance, tool->resource) : tool->text;
        return CopyOut(text, info->lpszText, capacity);
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s.tools.size());
    case TTM_SETMAXTIPWIDTH: {
        const int previous = s.maxWidth;
        s.maxWidth = static_cast<int>(lParam);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH: return s.maxWidth;
    case TTM_ACTIVATE:
        s.active = wParam != 0;
        // ToolTipText passes over an inactive window, so no tool may stay marked as shown.
        if (!s.active) s.shown.reset();
        return 0;
    case TTM_POP: s.shown.reset(); return 0;
    case TTM_UPDATE:
        // The tip on show asks for its text again.
        if (s.shown && *s.shown < s.tools.size()) s.shownText = Shown(window, TextOf(s, window, *s.shown));
        return 0;
    case TTM_SETDELAYTIME: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Every tool-tip window; a tip is asked of each in creation order.
std::vector<HWND>& Windows()
{
    // Allocated once and not freed, so the list and its lock stay usable while other static
    // objects are destroyed at exit.
    static auto* windows = new std::vector<HWND>;
    return *windows;
}
std::mutex& WindowsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

}  // namespace

LRESULT CALLBACK ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The user's hover (machine::ui::RequestTip) reads the tips from here.
        static std::once_flag told;
        std::call_once(told, [] {
            machine::ui::SetTipSource([](HWND tool) {
                POINT cursor{};
                GetCursorPos(&cursor);
                // The source has to return a string, so finding no tool becomes an empty one.
                return ToolTipText(tool, cursor).value_or(std::u16string());
            });
        });
        std::lock_guard<std::mutex> guard(WindowsLock());
        Windows().push_back(window);
    } else if (message == WM_NCDESTROY) {
        std::lock_guard<std::mutex> guard(WindowsLock());
        // Leaves the list before ControlProcedure handles the message, so a later search does not
        // pick up a window being destroyed.
        std::erase(Windows(), window);
    }
    return ControlProcedure<ToolTipState, Handle>(window, message, wParam, lParam);
}

// The first match wins, by window and then by tool order. A match with an empty text still ends
// the search and returns an empty string; nullopt means that no tool matched.
std::optional<std::u16string> ToolTipText(HWND toolWindow, POINT cursor)
{
    std::vector<HWND> windows;
    {
        std::lock_guard<std::mutex> guard(WindowsLock());
        // Copies the list so the lock is free during TextOf: the owner it asks may create or
        // destroy a tool tip, which takes the same non-recursive lock.
        windows = Windows();
    }
    for (HWND window : windows) {
        auto s = TableOf<ToolTipState>().Get(window);
        if (!s || !s->active) continue;
        for (std::size_t i = 0; i < s->tools.size(); ++i) {
            const Tool& tool = s->tools[i];
            bool hit = false;
            if (tool.flags & TTF_IDISHWND) {
                // With TTF_IDISHWND the id is itself a window handle, and the whole window is the
                // tool.
                hit = reinterpret_cast<HWND>(tool.id) == toolWindow;
            } else if (tool.hwnd == toolWindow) {
                POINT local = cursor;
                ScreenToClient(toolWindow, &local);
                // The rectangle is in client coordinates, hence the conversion. PtInRect leaves
                // out the right and bottom edges: a rectangle from 0 to 10 includes 9 but not 10.
                hit = PtInRect(&tool.rect, local) != FALSE;
            }
            if (!hit) continue;
            const std::u16string text = Shown(window, TextOf(*s, window, i));
            s->shown = i;
            s->shownText = text;
            return text;
        }
    }
    return std::nullopt;
}

}  // namespace platform::controls
