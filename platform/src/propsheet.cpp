// The property-sheet frame: pages made on first activation, the page
// notifications and the OK, Cancel and Apply buttons.
#include "win/propsheet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "api_call.h"
#include "machine/ui.h"
#include "win/actctx.h"
#include "window_table.h"

namespace platform::windows {
namespace {

// The fields every page description has (through pcRefParent).
constexpr std::size_t kMinimumPageSize = offsetof(PROPSHEETPAGEW, pszHeaderTitle);

// A page handle's copy of its description, aligned for the structure.
struct PageRecord {
    // Elements of max_align_t give the buffer an alignment fit for the structure; a vector of
    // bytes would not promise that.
    std::vector<std::max_align_t> storage;
    PROPSHEETPAGEW* psp() { return reinterpret_cast<PROPSHEETPAGEW*>(storage.data()); }
};

// One page's place in a sheet. MakePage fills window and context together, once the page's dialog
// exists.
struct SheetPage {
    HPROPSHEETPAGE handle = nullptr;
    HWND window = nullptr;  // null until first activated
    HANDLE context = nullptr;  // the activation context the window was made under
};

// The state of one sheet, kept in the table under its frame window. The order of pages is the
// order of the page indexes, and current stays -1 until ActivatePage succeeds for the first time.
struct Sheet {
    std::vector<SheetPage> pages;
    int current = -1;
    // A plain log: repeats stay in it, and neither PSM_UNCHANGED nor an Apply removes entries.
    // SheetChanges hands it out.
    std::vector<HWND> changes;  // PSM_CHANGED as received
    // Holds a page once at most. The Apply button is enabled while this list has entries.
    std::vector<HWND> changed;  // pages changed since the last Apply
    // Set by SheetOk and End. It closes nothing by itself: the modal loop polls it, and for a
    // modeless sheet PSM_GETCURRENTPAGEHWND starts to answer null.
    bool ended = false;
    INT_PTR result = 0;
    INT_PTR restart = 0;  // ID_PSRESTARTWINDOWS or ID_PSREBOOTSYSTEM asked by a page
    DWORD flags = 0;
};

// Page handles and sheets shared by all calls here. The mutex is recursive because some paths lock
// twice on one thread, such as PSM_GETCURRENTPAGEHWND, which calls CurrentPage while it holds the
// lock.
struct SheetTable {
    std::recursive_mutex lock;
    std::map<HPROPSHEETPAGE, std::shared_ptr<PageRecord>> pages;
    std::map<HWND, Sheet> sheets;
    UINT_PTR next = 0x50010;
};

SheetTable& Sheets()
{
    // Allocated once and not deleted, so calls made while static objects are being destroyed at
    // exit still find a live table.
    static auto* table = new SheetTable;
    return *table;
}

using SheetGuard = std::lock_guard<std::recursive_mutex>;

// The pointer leads into the record owned by the table, so it holds good until the handle is
// destroyed. Null for an unknown handle.
PROPSHEETPAGEW* PageOf(HPROPSHEETPAGE handle)
{
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    auto it = t.pages.find(handle);
    return it == t.pages.end() ? nullptr : it->second->psp();
}

// The activation context a page description asks to be made under
// (PSP_USEFUSIONCONTEXT with hActCtx); null when none.
HANDLE FusionContextOf(const PROPSHEETPAGEW& psp)
{
    // hActCtx lies behind the fields a description must have, so a shorter dwSize means the
    // caller's structure had no such field and the flag alone does not count.
    if ((psp.dwFlags & PSP_USEFUSIONCONTEXT) == 0 || psp.dwSize < offsetof(PROPSHEETPAGEW, hActCtx) + sizeof(HANDLE))
        return nullptr;
    return psp.hActCtx == INVALID_HANDLE_VALUE ? nullptr : psp.hActCtx;
}

// The caller must hold the table's lock for as long as it uses the pointer. Adding another sheet
// does not move this one, since a std::map keeps its nodes in place.
Sheet* SheetOf(SheetTable& t, HWND frame)
{
    auto it = t.sheets.find(frame);
    return it == t.sheets.end() ? nullptr : &it->second;
}

// Sends a WM_NOTIFY that comes from the frame and returns the page's answer. The structure may
// live on the stack because SendMessageW returns after the page has handled it. The page's code
// can send PSM_ messages back, so callers keep no Sheet pointer across this call.
LRESULT Notify(HWND frame, HWND page, UINT code, LPARAM lParam)
{
    PSHNOTIFY n{NMHDR{frame, 0, code}, lParam};
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The windows of the pages made so far, in order.
std::vector<HWND> MadePages(HWND frame)
{
    // The result is a copy, so callers can send notifications while walking it even if a page's
    // handler makes further pages meanwhile.
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    std::vector<HWND> made;
    if (Sheet* s = SheetOf(t, frame))
        for (const auto& p : s->pages)
            if (p.window) made.push_back(p.window);
    return made;
}

// Null for an unknown frame and before the first activation. ActivatePage relies on the second
// case to tell a fresh sheet from one with a page to leave.
HWND CurrentPage(HWND frame)
{
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    Sheet* s = SheetOf(t, frame);
    return s && s->current >= 0 ? s->pages[static_cast<std::size_t>(s->current)].window : nullptr;
}

// The page area of the frame: below a margin, left of the buttons' row.
RECT PageArea(HWND frame)
{
    // MapDialogRect turns dialog units into pixels for the frame's font. MakePage uses just the
    // left and top, so the rectangle needs no real extent; the 4 units match the margin in
    // FrameTemplate's width of page plus 8.
    RECT area{4, 4, 4, 4};
    MapDialogRect(frame, &area);
    return area;
}

// Makes the page's dialog inside the frame; null when it cannot be made.
HWND MakePage(HWND frame, std::size_t index)
{
    HPROPSHEETPAGE handle = nullptr;
    {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        Sheet* s = SheetOf(t, frame);
        if (!s || index >= s->pages.size()) return nullptr;
        // A page is made once and then reused, so what the user typed survives a switch to another
        // page and back.
        if (s->pages[index].window) return s->pages[index].window;
        handle = s->pages[index].handle;
    }
    // The lock is already released here: the callback and the dialog creation below run the page's
    // own code, which may call back into the sheet.
    PROPSHEETPAGEW* psp = PageOf(handle);
    if (!psp) return nullptr;
    // A zero answer to PSPCB_CREATE refuses the page. This comes before the activation context is
    // pushed, so there is nothing to undo on return.
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
        return nullptr;
    // The page's dialog is made with its activation context active; a
    // context that is no longer alive makes no page.
    const HANDLE context = FusionContextOf(*psp);
    ULONG_PTR cookie = 0;
    if (context && !ActivateActCtx(context, &cookie)) return nullptr;
    HWND page = nullptr;
    // The page's dialog gets the handle's own copy of the description, with the caller's extra
    // data behind it, and not the structure the caller passed in.
    const LPARAM param = reinterpret_cast<LPARAM>(psp);
    if (psp->dwFlags & PSP_DLGINDIRECT) {
        // A template in memory comes without a length, so the largest signed 32-bit number is
        // passed as its size. PropertySheetW can pass the true size for the frame's template
        // because it built that one itself.
        page = MakeDialogFromBytes(psp->hInstance, reinterpret_cast<const BYTE*>(psp->pResource), 0x7FFFFFFF, frame,
                                   psp->pfnDlgProc, param, 0, true);
    } else {
        page = MakeDialogFromResource(psp->hInstance, psp->pszTemplate, frame, psp->pfnDlgProc, param, true);
    }
    // Done before the check for a null page, so that the context is taken off the thread's stack
    // on failure too.
    if (context) DeactivateActCtx(0, cookie);
    if (!page) return nullptr;
    const RECT area = PageArea(frame);
    // SWP_NOSIZE keeps the size from the page's template; just the position changes.
    SetWindowPos(page, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    // Looked up afresh, because the pointer from the first block is not valid outside the lock.
    Sheet* s = SheetOf(t, frame);
    if (!s) return nullptr;
    s->pages[index].window = page;
    s->pages[index].context = context;
    return page;
}

// A sheet made with PSH_NOAPPLYNOW has no such button; GetDlgItem then gives null and the call
// does nothing.
void EnableApply(HWND frame, bool enable)
{
    if (HWND apply = GetDlgItem(frame, ID_APPLY_NOW)) EnableWindow(apply, enable);
}

// Shows the page at the index. `leave` asks the shown page first.
bool ActivatePage(HWND frame, int index, bool leave)
{
    HWND shown = CurrentPage(frame);
    {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        Sheet* s = SheetOf(t, frame);
        if (!s || index < 0 || static_cast<std::size_t>(index) >= s->pages.size()) return false;
        // Activating the page already shown succeeds without PSN_KILLACTIVE or PSN_SETACTIVE.
        if (s->current == index && shown) return true;
    }
    // A nonzero answer keeps the user on the shown page. It is asked before the new page is made,
    // so a refusal costs no dialog creation.
    if (leave && shown && Notify(frame, shown, PSN_KILLACTIVE, 0)) return false;
    HWND page = MakePage(frame, static_cast<std::size_t>(index));
    if (!page) return false;
    // An answer of -1 refuses the activation. The window just made stays in the sheet for a later
    // try, and the old page remains visible and current because nothing has been switched yet.
    if (Notify(frame, page, PSN_SETACTIVE, 0) == -1) return false;
    if (shown && shown != page) ShowWindow(shown, SW_HIDE);
    ShowWindow(page, SW_SHOW);
    {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        // Written after the notifications and the change of visibility, so while PSN_SETACTIVE
        // runs CurrentPage still gives the page being left.
        if (Sheet* s = SheetOf(t, frame)) s->current = index;
    }
    // Focus that the page set inside itself, for instance while handling PSN_SETACTIVE, is left
    // alone; otherwise it goes to the page's first tab stop.
    if (!GetFocus() || !IsChild(page, GetFocus()))
        if (HWND first = GetNextDlgTabItem(page, nullptr, FALSE)) SetFocus(first);
    return true;
}

// Turns a page window back into its index; -1 when the frame is no sheet or the window is none of
// its pages.
int IndexOfWindow(HWND frame, HWND page)
{
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    Sheet* s = SheetOf(t, frame);
    if (!s) return -1;
    for (std::size_t i = 0; i < s->pages.size(); ++i)
        if (s->pages[i].window == page) return static_cast<int>(i);
    return -1;
}

// The shown page must first agree through PSN_KILLACTIVE, then the made pages get PSN_APPLY in
// order until one refuses. Pages before the refusing one have applied by then and are not rolled
// back: if the third of three refuses, the first two keep their changes and the changed list stays
// as it was.
bool ApplyPages(HWND frame, bool closing)
{
    HWND shown = CurrentPage(frame);
    if (shown && Notify(frame, shown, PSN_KILLACTIVE, 0)) return false;
    // Pages the user has not opened have no window and are not asked, so they have nothing to
    // apply.
    for (HWND page : MadePages(frame)) {
        // The lParam tells the page whether the sheet is about to close: TRUE on the OK path,
        // FALSE for Apply.
        const LRESULT answer = Notify(frame, page, PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            // The page that refused is shown (INVALID) or the shown one
            // stays (INVALID_NOCHANGEPAGE); either is active again.
            if (answer == PSNRET_INVALID && page != shown)
                ActivatePage(frame, IndexOfWindow(frame, page), false);
            else if (shown)
                Notify(frame, shown, PSN_SETACTIVE, 0);
            return false;
        }
    }
    {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        // Reached when no page refused, so nothing is left to apply and the button can be
        // disabled. The log in changes is kept.
        if (Sheet* s = SheetOf(t, frame)) s->changed.clear();
    }
    EnableApply(frame, false);
    // Undoes the PSN_KILLACTIVE sent above, since the page stays in view after Apply. IsWindow is
    // asked because the pages' handlers ran in between.
    if (!closing && shown && IsWindow(shown)) Notify(frame, shown, PSN_SETACTIVE, 0);
    return true;
}

// Marks the sheet as finished and stores what PropertySheetW or PSM_GETRESULT will report.
// Destroying the frame is left to the modal caller or to the modeless sheet's owner.
void End(HWND frame, INT_PTR result)
{
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    if (Sheet* s = SheetOf(t, frame)) {
        s->ended = true;
        s->result = result;
    }
}

// Handles already destroyed are passed over, but DestroyPropertySheetPage sets the last error for
// them. Callers that report a failure therefore save the error code before this call.
void ReleasePages(const std::vector<HPROPSHEETPAGE>& pages)
{
    for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A dialog procedure's return value just says whether the message was handled. The result the
    // sender sees goes through DWLP_MSGRESULT, so PSM_ cases must leave through this helper.
    const auto answer = [frame](LRESULT value) {
        SetWindowLongPtrW(frame, DWLP_MSGRESULT, value);
        return TRUE;
    };
    switch (msg) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: SheetOk(frame); return TRUE;
        case IDCANCEL: SheetCancel(frame); return TRUE;
        case ID_APPLY_NOW: SheetApply(frame); return TRUE;
        case IDHELP:
            if (HWND page = CurrentPage(frame)) Notify(frame, page, PSN_HELP, 0);
            return TRUE;
        default: return FALSE;
        }
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        if (lParam) {
            SheetTable& t = Sheets();
            SheetGuard guard(t.lock);
            Sheet* s = SheetOf(t, frame);
            // A page handle in lParam takes precedence over the index in wParam. When it is not in
            // the sheet the index stays -1, which ActivatePage rejects.
            index = -1;
            for (std::size_t i = 0; s && i < s->pages.size(); ++i)
                if (s->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam)) index = static_cast<int>(i);
        }
        return answer(SheetActivate(frame, index) ? TRUE : FALSE);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        const HWND page = reinterpret_cast<HWND>(wParam);
        bool anyChanged = false;
        {
            SheetTable& t = Sheets();
            SheetGuard guard(t.lock);
            Sheet* s = SheetOf(t, frame);
            if (!s) return answer(0);
            auto& changed = s->changed;
            if (msg == PSM_CHANGED) {
                // Example: pages A and B report a change, then A sends PSM_UNCHANGED. changes
                // stays A, B while changed shrinks to B, so Apply remains enabled.
                s->changes.push_back(page);
                if (std::find(changed.begin(), changed.end(), page) == changed.end()) changed.push_back(page);
            } else {
                changed.erase(std::remove(changed.begin(), changed.end(), page), changed.end());
            }
            anyChanged = !changed.empty();
        }
        // Kept outside the lock because EnableWindow sends messages to the button.
        EnableApply(frame, anyChanged);
        return answer(0);
    }
    case PSM_APPLY: return answer(SheetApply(frame) ? TRUE : FALSE);
    case PSM_PRESSBUTTON:
        switch (wParam) {
        case PSBTN_OK: return answer(SheetOk(frame) ? TRUE : FALSE);
        case PSBTN_CANCEL: return answer(SheetCancel(frame) ? TRUE : FALSE);
        case PSBTN_APPLYNOW: return answer(SheetApply(frame) ? TRUE : FALSE);
        // Goes through WM_COMMAND so that the message and a Help command share one path to
        // PSN_HELP.
        case PSBTN_HELP: SendMessageW(frame, WM_COMMAND, IDHELP, 0); return answer(TRUE);
        default: return answer(FALSE);
        }
    case PSM_QUERYSIBLINGS:
        // Pages are asked in order until one gives a nonzero answer, which becomes the result.
        // Pages without a window are skipped.
        for (HWND page : MadePages(frame))
            if (LRESULT r = SendMessageW(page, PSM_QUERYSIBLINGS, wParam, lParam)) return answer(r);
        return answer(0);
    case PSM_GETCURRENTPAGEHWND: {
        // Null once the sheet has ended: a modeless sheet's owner then
        // destroys the frame.
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        Sheet* s = SheetOf(t, frame);
        return answer(s && !s->ended ? reinterpret_cast<LRESULT>(CurrentPage(frame)) : 0);
    }
    case WM_NCDESTROY: {
        // A modeless sheet's pages go with its frame (a modal one's with
        // PropertySheetW).
        std::vector<HPROPSHEETPAGE> release;
        {
            // The handles are collected under the lock and released after it, because releasing
            // runs the pages' PSPCB_RELEASE callbacks.
            SheetTable& t = Sheets();
            SheetGuard guard(t.lock);
            Sheet* s = SheetOf(t, frame);
            if (s && (s->flags & PSH_MODELESS))
                for (const auto& p : s->pages) release.push_back(p.handle);
        }
        ReleasePages(release);
        return FALSE;
    }
    case PSM_HWNDTOINDEX: return answer(IndexOfWindow(frame, reinterpret_cast<HWND>(wParam)));
    case PSM_INDEXTOHWND:
    case PSM_INDEXTOPAGE: {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        Sheet* s = SheetOf(t, frame);
        if (!s || wParam >= s->pages.size()) return answer(0);
        const SheetPage& p = s->pages[wParam];
        return answer(msg == PSM_INDEXTOHWND ? reinterpret_cast<LRESULT>(p.window) : reinterpret_cast<LRESULT>(p.handle));
    }
    case PSM_PAGETOINDEX: {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        Sheet* s = SheetOf(t, frame);
        for (std::size_t i = 0; s && i < s->pages.size(); ++i)
            if (s->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam)) return answer(static_cast<LRESULT>(i));
        return answer(-1);
    }
    case PSM_RESTARTWINDOWS:
    case PSM_REBOOTSYSTEM: {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        // The larger code wins, and ID_PSREBOOTSYSTEM is the larger one. Once a page has asked for
        // a reboot, a later PSM_RESTARTWINDOWS cannot weaken it. SheetOk returns this code in
        // place of 1.
        if (Sheet* s = SheetOf(t, frame))
            s->restart = std::max<INT_PTR>(s->restart, msg == PSM_REBOOTSYSTEM ? ID_PSREBOOTSYSTEM : ID_PSRESTARTWINDOWS);
        return answer(0);
    }
    case PSM_CANCELTOCLOSE:
        // Just the caption changes; the button keeps its IDCANCEL and still runs SheetCancel.
        if (HWND cancel = GetDlgItem(frame, IDCANCEL)) SetWindowTextW(cancel, u"Close");
        return answer(0);
    case PSM_SETTITLEW:
        if (lParam && !IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(lParam))) SetWindowTextW(frame, reinterpret_cast<LPCWSTR>(lParam));
        return answer(0);
    case PSM_GETRESULT: {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        Sheet* s = SheetOf(t, frame);
        // -1 means still open or not a sheet, which keeps it apart from 0, the result of a
        // cancelled sheet.
        return answer(s && s->ended ? s->result : -1);
    }
    default: return FALSE;
    }
}

// The frame's template: room for the largest page, the buttons below it.
std::vector<BYTE> FrameTemplate(LPCPROPSHEETHEADERW header, short pageWidth, short pageHeight)
{
    // The 8 extra units of width are a margin of 4 on both sides. The 28 of height hold buttons 14
    // high that start 10 below the page height, which leaves 4 under them.
    dialogs::DialogTemplate t = dialogs::ShellFontDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                                             DS_NOFAILCREATE | DS_3DLOOK,
                                                         static_cast<short>(pageWidth + 8),
                                                         static_cast<short>(pageHeight + 28), u"");
    t.exStyle = WS_EX_CONTROLPARENT;
    if (header->pszCaption && !IS_INTRESOURCE(header->pszCaption)) {
        t.title = header->pszCaption;
        if (header->dwFlags & PSH_PROPTITLE) t.title += u" Properties";
    }
    const auto button = [&](DWORD id, const char16_t* text, short x, DWORD extraStyle) {
        t.items.push_back(dialogs::PredefinedItem(0x80, id, text, x, static_cast<short>(pageHeight + 10), 50, 14,
                                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | extraStyle));
    };
    // Buttons are laid out from right to left in steps of 54: 50 wide and a gap of 4. With a frame
    // 220 wide, Apply sits at 162, Cancel at 108 and OK at 54; without Apply, Cancel moves to 162
    // and OK to 108.
    short x = static_cast<short>(t.cx - 4);
    if (!(header->dwFlags & PSH_NOAPPLYNOW)) {
        x = static_cast<short>(x - 54);
        // Starts disabled, as no page has sent PSM_CHANGED yet.
        button(ID_APPLY_NOW, u"&Apply", x, WS_DISABLED);
    }
    x = static_cast<short>(x - 54);
    button(IDCANCEL, u"Cancel", x, 0);
    x = static_cast<short>(x - 54);
    button(IDOK, u"OK", x, 1 /* BS_DEFPUSHBUTTON */);
    return dialogs::WriteDialogTemplate(t);
}

// The size of a page's template (dialog units); false when it does not read.
bool PageSize(const PROPSHEETPAGEW& psp, short& cx, short& cy)
{
    dialogs::DialogTemplate tmpl;
    const bool read = (psp.dwFlags & PSP_DLGINDIRECT)
                          ? dialogs::ReadDialogTemplate(reinterpret_cast<const BYTE*>(psp.pResource), 0x7FFFFFFF, tmpl)
                          : ReadResourceTemplate(psp.hInstance, psp.pszTemplate, tmpl);
    if (!read) return false;
    // cx and cy carry the largest values so far, so calls over several pages add up to the room
    // they need: templates of 200 by 100 and 150 by 180 give 200 by 180. The caller starts both at
    // 0.
    cx = std::max(cx, tmpl.cx);
    cy = std::max(cy, tmpl.cy);
    return true;
}

}  // namespace

bool IsSheet(HWND window)
{
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    return SheetOf(t, window) != nullptr;
}

bool SheetActivate(HWND sheet, int page) { return ActivatePage(sheet, page, true); }

bool SheetApply(HWND sheet) { return ApplyPages(sheet, false); }

// Applies with closing set, so a page that refuses keeps the sheet open. The sheet is looked up
// after the pages have run their handlers, and false is returned if it is unknown.
bool SheetOk(HWND sheet)
{
    if (!ApplyPages(sheet, true)) return false;
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    Sheet* s = SheetOf(t, sheet);
    if (!s) return false;
    s->ended = true;
    s->result = s->restart ? s->restart : 1;
    return true;
}

// The shown page alone can veto, through PSN_QUERYCANCEL. After that the made pages get PSN_RESET,
// whose answers are ignored, and the result becomes 0.
bool SheetCancel(HWND sheet)
{
    if (HWND shown = CurrentPage(sheet))
        if (Notify(sheet, shown, PSN_QUERYCANCEL, 0)) return false;
    for (HWND page : MadePages(sheet)) Notify(sheet, page, PSN_RESET, FALSE);
    End(sheet, 0);
    return true;
}

}  // namespace platform::windows

using namespace platform::windows;

extern "C" {

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer)
{
    return platform::LastErrorCall("CreatePropertySheetPageW", static_cast<HPROPSHEETPAGE>(nullptr),
                                   [&]() -> HPROPSHEETPAGE {
        const PROPSHEETPAGEW* source = constPropSheetPagePointer;
        if (!source || source->dwSize < kMinimumPageSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto record = std::make_shared<PageRecord>();
        // The caller's extra data after the structure comes along.
        const std::size_t size = std::max<std::size_t>(source->dwSize, sizeof(PROPSHEETPAGEW));
        // Rounds up to whole elements. With a 32-byte max_align_t, 104 bytes need (104 + 31) / 32
        // = 4 elements, or 128 bytes.
        record->storage.resize((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
        // Copies what the caller declared and no more. resize has zeroed the rest, so fields
        // missing from a shorter structure read as null or 0.
        std::memcpy(record->storage.data(), source, source->dwSize);
        PROPSHEETPAGEW* psp = record->psp();
        HPROPSHEETPAGE handle = nullptr;
        {
            SheetTable& t = Sheets();
            SheetGuard guard(t.lock);
            handle = reinterpret_cast<HPROPSHEETPAGE>(t.next);
            // Values are not handed out twice, so a destroyed handle stays unknown instead of
            // naming a newer page.
            t.next += 2;
            t.pages.emplace(handle, record);
        }
        // The page holds its activation context until it is destroyed.
        if (HANDLE context = FusionContextOf(*psp)) AddRefActCtx(context);
        // Called without the lock and with the stored copy, the same pointer PSPCB_CREATE and
        // PSPCB_RELEASE get later.
        if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_ADDREF, psp);
        if ((psp->dwFlags & PSP_USEREFPARENT) && psp->pcRefParent) ++*psp->pcRefParent;
        return handle;
    });
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage)
{
    std::shared_ptr<PageRecord> record;
    {
        SheetTable& t = Sheets();
        SheetGuard guard(t.lock);
        auto it = t.pages.find(hPSPage);
        if (it == t.pages.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Keeps the description alive after its table entry is gone. Erasing first means that a
        // second destroy, even one from the callback below, finds no handle and cannot release
        // twice.
        record = it->second;
        t.pages.erase(it);
    }
    PROPSHEETPAGEW* psp = record->psp();
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
    if ((psp->dwFlags & PSP_USEREFPARENT) && psp->pcRefParent) --*psp->pcRefParent;
    // Comes after the release callback, so the context is still referenced while the page's code
    // runs.
    if (HANDLE context = FusionContextOf(*psp)) ReleaseActCtx(context);
    return TRUE;
}

// Makes or takes over the pages, sizes and creates the frame, activates a start page and then runs
// modally or returns the frame. Once the list of handles is complete the sheet owns the pages: the
// failure paths after that release them as well, including handles the caller made.
INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph)
{
    return platform::LastErrorCall("PropertySheetW", INT_PTR{-1}, [&]() -> INT_PTR {
        if (!lppsph || lppsph->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback) || lppsph->nPages == 0 ||
            (lppsph->nPages && !lppsph->ppsp) || (lppsph->hwndParent && !IsWindow(lppsph->hwndParent))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        // The pages' handles: made here from descriptions (each dwSize
        // bytes long, extra data included) or given.
        std::vector<HPROPSHEETPAGE> pages;
        if (lppsph->dwFlags & PSH_PROPSHEETPAGE) {
            const auto* at = reinterpret_cast<const BYTE*>(lppsph->ppsp);
            for (UINT i = 0; i < lppsph->nPages; ++i) {
                const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(at);
                HPROPSHEETPAGE page = CreatePropertySheetPageW(psp);
                if (!page) {
                    ReleasePages(pages);
                    return -1;
                }
                pages.push_back(page);
                // Steps by the page's own dwSize, so descriptions of different lengths can follow
                // one another. CreatePropertySheetPageW has already rejected a size too small to
                // advance properly.
                at += psp->dwSize;
            }
        } else {
            for (UINT i = 0; i < lppsph->nPages; ++i) {
                // An unknown handle ends the call before the sheet has taken over the pages, so
                // the valid ones stay with the caller.
                if (!PageOf(lppsph->phpage[i])) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return -1;
                }
                pages.push_back(lppsph->phpage[i]);
            }
        }
        short cx = 0;
        short cy = 0;
        // Reads the templates ahead of creation because the frame must be large enough for pages
        // that are not made until they are opened.
        for (HPROPSHEETPAGE page : pages)
            if (!PageSize(*PageOf(page), cx, cy)) {
                const DWORD error = GetLastError();
                ReleasePages(pages);
                SetLastError(error);
                return -1;
            }

        std::vector<BYTE> frameTemplate = FrameTemplate(lppsph, cx, cy);
        if ((lppsph->dwFlags & PSH_USECALLBACK) && lppsph->pfnCallback)
            lppsph->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frameTemplate.data()));
        // A child window may be given as parent; its top-level window is the one to own the frame
        // and to be disabled.
        HWND owner = lppsph->hwndParent ? GetAncestor(lppsph->hwndParent, GA_ROOT) : nullptr;
        HWND frame = MakeDialogFromBytes(lppsph->hInstance, frameTemplate.data(), frameTemplate.size(), owner,
                                         FrameProc, 0, 0, false);
        if (!frame) {
            const DWORD error = GetLastError();
            ReleasePages(pages);
            SetLastError(error);
            return -1;
        }
        {
            SheetTable& t = Sheets();
            SheetGuard guard(t.lock);
            // The sheet is entered after the frame exists, so messages that arrive during the
            // frame's creation find no sheet and the lookups in FrameProc answer as for an unknown
            // one.
            Sheet& s = t.sheets[frame];
            s.flags = lppsph->dwFlags;
            for (HPROPSHEETPAGE page : pages) s.pages.push_back(SheetPage{page, nullptr});
        }
        if ((lppsph->dwFlags & PSH_USECALLBACK) && lppsph->pfnCallback)
            lppsph->pfnCallback(frame, PSCB_INITIALIZED, 0);
        // The start page, else the first page that can be made; a sheet
        // none of whose pages can be made fails.
        const UINT asked = (lppsph->dwFlags & PSH_USEPSTARTPAGE) ? 0 : lppsph->nStartPage;
        // An index out of range falls back to the first page: nStartPage 5 with three pages gives
        // 0.
        const int start = static_cast<int>(asked < pages.size() ? asked : 0);
        bool shown = ActivatePage(frame, start, false);
        for (int i = 0; !shown && i < static_cast<int>(pages.size()); ++i)
            if (i != start) shown = ActivatePage(frame, i, false);
        if (!shown) {
            const DWORD error = GetLastError();
            // For a modeless sheet this already releases the pages through WM_NCDESTROY.
            // ReleasePages then finds them gone and merely disturbs the last error, which is
            // restored below.
            DestroyWindow(frame);
            ReleasePages(pages);
            SetLastError(error);
            return -1;
        }
        ShowWindow(frame, SW_SHOWNORMAL);
        if (lppsph->dwFlags & PSH_MODELESS) return reinterpret_cast<INT_PTR>(frame);

        // Remembers whether this call did the disabling, so an owner that was disabled beforehand
        // is not enabled at the end.
        const bool disabledOwner = owner && IsWindowEnabled(owner);
        if (disabledOwner) EnableWindow(owner, FALSE);
        // A destroyed frame counts as ended too; without that test the modal loop would wait for a
        // button nobody can press.
        const auto ended = [frame] {
            SheetTable& t = Sheets();
            SheetGuard guard(t.lock);
            Sheet* s = SheetOf(t, frame);
            return !s || s->ended || !IsWindow(frame);
        };
        const auto cancel = [frame] {
            // Cancel as the user would; a page refusing it is overruled.
            if (!SheetCancel(frame)) End(frame, 0);
        };
        // The numeric template id of the first page for the record below; 0 for a template in
        // memory or one named by a string. Read now because the pages are released before the
        // record is written.
        UINT firstTemplate = 0;
        if (const PROPSHEETPAGEW* first = PageOf(pages.front()))
            if (!(first->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(first->pszTemplate))
                firstTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(first->pszTemplate));
        const bool answered = machine::ui::RunModal(machine::ui::ModalKind::PropertySheet, frame, ended, cancel);
        INT_PTR result = 0;
        {
            SheetTable& t = Sheets();
            SheetGuard guard(t.lock);
            if (Sheet* s = SheetOf(t, frame)) result = s->result;
        }
        // The owner is enabled before the frame goes away, because Windows would otherwise pass
        // activation to some other window.
        if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
        if (IsWindow(frame)) DestroyWindow(frame);
        ReleasePages(pages);
        machine::ui::Record({machine::ui::ModalKind::PropertySheet, frame, firstTemplate, answered, result});
        return result;
    });
}

}  // extern "C"

namespace machine::ui {

std::vector<HWND> SheetChanges(HWND sheet)
{
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    Sheet* s = SheetOf(t, sheet);
    return s ? s->changes : std::vector<HWND>{};
}

// Finds the page across all sheets. The null test matters because pages not made yet hold a null
// window and would match a null argument.
HANDLE PageActivationContext(HWND page)
{
    SheetTable& t = Sheets();
    SheetGuard guard(t.lock);
    for (const auto& [frame, sheet] : t.sheets)
        for (const SheetPage& p : sheet.pages)
            if (p.window == page && page != nullptr) return p.context;
    return nullptr;
}

}  // namespace machine::ui
