// Menus: the menu table, items by command or position, and the modal popup
// menu that the scenario chooses from.
#include <algorithm>
#include <optional>

#include "api_call.h"
#include "machine/ui.h"
#include "window_table.h"

namespace platform::windows {
namespace {

// Answers the Win32 menu calls from one process-wide table, in which a menu is a list of items and
// a submenu is just another handle into the same table. Calls take the table's lock, find an item
// by position or command, and then read or change it in place. Tracking a popup registers a small
// window against the menu and runs a modal loop until an answer is stored under that window.
// EndMenu stores the answer, from a choice by id or text or from a dismissal; the tracking call
// then collects it, unregisters the window and reports to the owner.
struct MenuItem {
    UINT type = MFT_STRING;  // MFT_STRING, MFT_SEPARATOR, MFT_OWNERDRAW, MFT_BITMAP, MFT_RADIOCHECK
    UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
    UINT id = 0;
    // A handle looked up again at each use, so it can name a menu that has since been destroyed;
    // FindMenu then returns null for it.
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// A popup menu being tracked by its menu window.
struct Tracking {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    // 0 means no command, which is also the answer after a dismissal.
    UINT chosen = 0;
    bool ended = false;
};

// Read and change the fields only with lock held. The helpers that take a MenuTable& don't lock;
// their callers do.
struct MenuTable {
    std::recursive_mutex lock;
    std::map<HMENU, Menu> menus;
    std::map<HWND, Tracking> tracking;
    // One entry for each popup whose modal loop has run, in order of completion, with 0 for a
    // dismissal.
    std::vector<UINT> choices;
    // Only ever grows, so the handle of a destroyed menu isn't given out again.
    UINT_PTR next = 0x30010;
};

MenuTable& Menus()
{
    // Allocated once and never freed, so menu calls made during static destruction still find a
    // live table.
    static auto* table = new MenuTable;
    return *table;
}

using MenuGuard = std::lock_guard<std::recursive_mutex>;

Menu* FindMenu(MenuTable& t, HMENU menu)
{
    auto it = t.menus.find(menu);
    if (it == t.menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// Valid only while the lock is held and the menu's items stay put: an insert or erase in that menu
// shifts the index, and destroying the menu leaves the pointer dangling.
struct ItemAt {
    Menu* menu;
    std::size_t index;
    MenuItem& item() const { return menu->items[index]; }
};

// An item by position, or by command searched depth first through the
// submenus.
std::optional<ItemAt> Locate(MenuTable& t, HMENU menu, UINT item, UINT flags)
{
    Menu* m = FindMenu(t, menu);
    if (!m) return std::nullopt;
    // MF_BYCOMMAND is 0, so the absence of MF_BYPOSITION means a search by command. A position
    // counts in this menu alone and never descends.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return std::nullopt;
        return ItemAt{m, item};
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        if (!m->items[i].submenu && m->items[i].id == item && m->items[i].type != MFT_SEPARATOR)
            return ItemAt{m, i};
        if (m->items[i].submenu)
            if (auto inner = Locate(t, m->items[i].submenu, item, flags)) return inner;
    }
    // An item that opens a submenu matches by its own id only after the commands here and the
    // whole of the submenus below have failed, so a command wins over a submenu item with the same
    // id at this level.
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].submenu && m->items[i].id == item) return ItemAt{m, i};
    return std::nullopt;
}

// As Locate, with ERROR_MENU_ITEM_NOT_FOUND for an item not in a menu
// that exists.
std::optional<ItemAt> LocateItem(MenuTable& t, HMENU menu, UINT item, UINT flags)
{
    auto found = Locate(t, menu, item, flags);
    // For an unknown menu the ERROR_INVALID_MENU_HANDLE set by FindMenu is left standing.
    if (!found && t.menus.count(menu)) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return found;
}

// The item an item-information call names, or nothing with the error (a
// wrong structure size, a bad menu, an item not there).
std::optional<ItemAt> LocateForInfo(MenuTable& t, HMENU menu, UINT item, bool byPosition, const MENUITEMINFOW* info)
{
    if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return LocateItem(t, menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
}

// The path to a command a user can choose: every item on the way enabled.
bool Choosable(MenuTable& t, HMENU menu, UINT id)
{
    const Menu* m = FindMenu(t, menu);
    if (!m) return false;
    for (const auto& item : m->items) {
        if (item.type & MFT_SEPARATOR) continue;
        const bool enabled = (item.state & (MF_GRAYED | MF_DISABLED)) == 0;
        // A disabled submenu item hides its whole subtree, even commands that are enabled
        // themselves. A failed descent doesn't end the search, as the same id may be reachable
        // through a later item.
        if (item.submenu) {
            if (enabled && Choosable(t, item.submenu, id)) return true;
        } else if (item.id == id) {
            // The first direct command with this id decides; a later duplicate in the same menu
            // isn't tried.
            return enabled;
        }
    }
    return false;
}

// Gives the text as a user sees it: "&Open\tCtrl+O" becomes "Open". An '&' is skipped and the
// character after it is taken as it is, so "Save && Exit" becomes "Save & Exit"; an '&' at the
// very end is kept.
std::u16string WithoutMnemonic(const std::u16string& text)
{
    std::u16string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        if (text[i] == u'\t') break;  // the accelerator text after a tab
        plain += text[i];
    }
    return plain;
}

// Searches depth first in item order and returns the id of the first match, comparing case and
// all. Enabled state is ignored here; EndMenu checks it when the id is used.
std::optional<UINT> FindByText(MenuTable& t, HMENU menu, std::u16string_view text)
{
    const Menu* m = FindMenu(t, menu);
    if (!m) return std::nullopt;
    for (const auto& item : m->items) {
        if (item.submenu) {
            if (auto inner = FindByText(t, item.submenu, text)) return inner;
        } else if (!(item.type & MFT_SEPARATOR) && WithoutMnemonic(item.text) == text) {
            return item.id;
        }
    }
    return std::nullopt;
}

void DestroyTree(MenuTable& t, HMENU menu)
{
    auto it = t.menus.find(menu);
    if (it == t.menus.end()) return;
    // The items are copied and the entry erased before descending. The copy outlives the erase,
    // and a menu that is reachable from itself is already gone when met again, which ends the
    // recursion.
    const auto items = it->second.items;
    t.menus.erase(it);
    for (const auto& item : items)
        if (item.submenu) DestroyTree(t, item.submenu);
}

// An item from the classic flags (AppendMenuW, InsertMenuW, ModifyMenuW).
MenuItem ItemFromFlags(UINT flags, UINT_PTR id, LPCWSTR text)
{
    MenuItem item;
    // Keeps only the state bits; flags such as MF_BYPOSITION and MF_POPUP say how to read the call
    // and aren't stored.
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_SEPARATOR) {
        item.type = MFT_SEPARATOR;
    } else if (flags & MF_OWNERDRAW) {
        item.type = MFT_OWNERDRAW;
        // For an owner-drawn item the text argument is an application value, so it is kept as a
        // number and never read as a string.
        item.data = reinterpret_cast<ULONG_PTR>(text);
    } else if (flags & MF_BITMAP) {
        item.type = MFT_BITMAP;
    } else {
        item.type = MFT_STRING;
        if (text) item.text = text;
    }
    // With MF_POPUP the id argument carries a submenu handle, and the item's own id stays 0.
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(id);
    else
        item.id = static_cast<UINT>(id);
    return item;
}

BOOL Insert(HMENU menu, UINT position, bool byPosition, MenuItem item)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    Menu* m = FindMenu(t, menu);
    if (!m) return FALSE;
    // Rejects a submenu handle that isn't in the table before anything is changed.
    if (item.submenu && !FindMenu(t, item.submenu)) return FALSE;
    std::size_t at = m->items.size();
    if (byPosition) {
        // Positions past the end are clamped, which is how AppendMenuW works: it passes -1, the
        // largest UINT, and gets the end of the list.
        at = std::min<std::size_t>(position, m->items.size());
    } else if (position != static_cast<UINT>(-1)) {
        // The command may sit in a submenu, and the new item then goes in front of it there, not
        // in the menu that was named. A command that isn't found falls through to an append to the
        // named menu.
        auto found = Locate(t, menu, position, MF_BYCOMMAND);
        if (found) {
            found->menu->items.insert(found->menu->items.begin() + static_cast<std::ptrdiff_t>(found->index),
                                      std::move(item));
            return TRUE;
        }
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

HMENU NewMenu(bool popup)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    HMENU handle = reinterpret_cast<HMENU>(t.next);
    t.next += 2;
    // The index operator creates the entry, which makes the handle valid from here on.
    t.menus[handle].popup = popup;
    return handle;
}

}  // namespace

// MN_GETHMENU answers the menu the window tracks (null when it tracks none).
LRESULT CALLBACK MenuWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MN_GETHMENU) {
        MenuTable& t = Menus();
        MenuGuard guard(t.lock);
        auto it = t.tracking.find(hWnd);
        return it == t.tracking.end() ? 0 : reinterpret_cast<LRESULT>(it->second.menu);
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// Stores the answer for a tracked popup, and only the first one counts. A command that can't be
// chosen is refused and leaves the popup open; 0 dismisses it without that check. The window is
// not closed here: the tracking call sees the ended flag and cleans up.
bool EndMenu(HWND menuWindow, UINT chosen)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto it = t.tracking.find(menuWindow);
    if (it == t.tracking.end() || it->second.ended) return false;
    if (chosen != 0 && !Choosable(t, it->second.menu, chosen)) return false;
    it->second.chosen = chosen;
    it->second.ended = true;
    return true;
}

// Stays true after EndMenu until the tracking call removes its entry.
bool IsMenuWindow(HWND window)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    return t.tracking.count(window) != 0;
}

}  // namespace platform::windows

using namespace platform::windows;

extern "C" {

HMENU WINAPI CreateMenu() { return NewMenu(false); }
HMENU WINAPI CreatePopupMenu() { return NewMenu(true); }

BOOL WINAPI DestroyMenu(HMENU hMenu)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    if (!FindMenu(t, hMenu)) return FALSE;
    DestroyTree(t, hMenu);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu)
{
    // Tests the table directly instead of through FindMenu, so asking about a bad handle doesn't
    // change the last error.
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    return t.menus.count(hMenu) ? TRUE : FALSE;
}

BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    return Insert(hMenu, static_cast<UINT>(-1), true, ItemFromFlags(uFlags, uIDNewItem, lpNewItem));
}

BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    // The same flags serve twice: MF_BYPOSITION tells how to read uPosition, and the rest describe
    // the new item.
    return Insert(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, ItemFromFlags(uFlags, uIDNewItem, lpNewItem));
}

BOOL WINAPI InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi)
{
    if (!lpmi || lpmi->cbSize != sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Fields that fMask doesn't name keep the defaults: an enabled, unchecked string item with id
    // 0.
    MenuItem entry;
    if (lpmi->fMask & (MIIM_FTYPE | MIIM_TYPE)) entry.type = lpmi->fType & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP | MFT_RADIOCHECK);
    if (lpmi->fMask & MIIM_STATE) entry.state = lpmi->fState;
    if (lpmi->fMask & MIIM_ID) entry.id = lpmi->wID;
    if (lpmi->fMask & MIIM_SUBMENU) entry.submenu = lpmi->hSubMenu;
    if (lpmi->fMask & MIIM_DATA) entry.data = lpmi->dwItemData;
    // MIIM_TYPE covers type and content together, so dwTypeData is text only when the type is a
    // plain string. For a bitmap item it holds a handle, and reading it as a string would follow a
    // bad pointer.
    const bool typeText = (lpmi->fMask & MIIM_TYPE) && !(lpmi->fType & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP));
    if (((lpmi->fMask & MIIM_STRING) || typeText) && lpmi->dwTypeData) entry.text = lpmi->dwTypeData;
    return Insert(hmenu, item, fByPosition != FALSE, std::move(entry));
}

BOOL WINAPI GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = LocateForInfo(t, hmenu, item, fByPosition != FALSE, lpmii);
    if (!found) return FALSE;
    const MenuItem& e = found->item();
    if (lpmii->fMask & (MIIM_FTYPE | MIIM_TYPE)) lpmii->fType = e.type;
    if (lpmii->fMask & MIIM_STATE) lpmii->fState = e.state;
    if (lpmii->fMask & MIIM_ID) lpmii->wID = e.id;
    if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = e.submenu;
    if (lpmii->fMask & MIIM_DATA) lpmii->dwItemData = e.data;
    if (lpmii->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (lpmii->dwTypeData && lpmii->cch > 0) {
            // On entry cch is the buffer size with the terminator; on return it is the full text
            // length without it, even if the copy was cut. "Open" with cch 3 copies "Op" and sets
            // cch to 4. A null dwTypeData just asks for the length.
            const std::size_t n = std::min<std::size_t>(e.text.size(), lpmii->cch - 1);
            e.text.copy(lpmii->dwTypeData, n);
            lpmii->dwTypeData[n] = 0;
        }
        lpmii->cch = static_cast<UINT>(e.text.size());
    }
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = LocateForInfo(t, hmenu, item, fByPositon != FALSE, lpmii);
    if (!found) return FALSE;
    MenuItem& e = found->item();
    if (lpmii->fMask & (MIIM_FTYPE | MIIM_TYPE)) e.type = lpmii->fType;
    if (lpmii->fMask & MIIM_STATE) e.state = lpmii->fState;
    if (lpmii->fMask & MIIM_ID) e.id = lpmii->wID;
    if (lpmii->fMask & MIIM_SUBMENU) e.submenu = lpmii->hSubMenu;
    if (lpmii->fMask & MIIM_DATA) e.data = lpmii->dwItemData;
    if ((lpmii->fMask & (MIIM_STRING | MIIM_TYPE)) && lpmii->dwTypeData) e.text = lpmii->dwTypeData;
    return TRUE;
}

BOOL WINAPI ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = LocateItem(t, hMnu, uPosition, uFlags);
    if (!found) return FALSE;
    // Replaces the whole item, so a check mark or grey state that uFlags doesn't repeat is lost.
    found->item() = ItemFromFlags(uFlags, uIDNewItem, lpNewItem);
    return TRUE;
}

// Takes out the item only. A submenu it opened stays in the table and its handle remains usable,
// unlike with DeleteMenu.
BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = LocateItem(t, hMenu, uPosition, uFlags);
    if (!found) return FALSE;
    found->menu->items.erase(found->menu->items.begin() + static_cast<std::ptrdiff_t>(found->index));
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = LocateItem(t, hMenu, uPosition, uFlags);
    if (!found) return FALSE;
    // Read before the erase, which invalidates the reference to the item.
    const HMENU submenu = found->item().submenu;
    found->menu->items.erase(found->menu->items.begin() + static_cast<std::ptrdiff_t>(found->index));
    if (submenu) DestroyTree(t, submenu);
    return TRUE;
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    // uCheck gives both the addressing mode and the new check state. Locate is used directly, so a
    // missing item is reported by the -1 and not by ERROR_MENU_ITEM_NOT_FOUND.
    auto found = Locate(t, hMenu, uIDCheckItem, uCheck);
    if (!found) return static_cast<DWORD>(-1);
    MenuItem& e = found->item();
    const DWORD previous = e.state & MF_CHECKED;
    e.state = (e.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = Locate(t, hMenu, uIDEnableItem, uEnable);
    if (!found) return -1;
    MenuItem& e = found->item();
    // Returns the old grey and disabled bits, so 0 means the item was enabled, and -1 is left to
    // mean that it wasn't found.
    const BOOL previous = static_cast<BOOL>(e.state & (MF_GRAYED | MF_DISABLED));
    e.state = (e.state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    Menu* m = FindMenu(t, hmenu);
    if (!m) return FALSE;
    bool found = false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& e = m->items[i];
        const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : e.id;
        // The range includes both ends and covers this menu's direct items only. With first 10,
        // last 12 and check 11, items 10 and 12 lose their marks and 11 gains one. If check lies
        // outside the range, the marks in it are still cleared and the result is FALSE.
        if (key < first || key > last || (e.type & MFT_SEPARATOR) || e.submenu) continue;
        if (key == check) {
            e.state |= MF_CHECKED;
            e.type |= MFT_RADIOCHECK;
            found = true;
        } else {
            e.state &= ~MF_CHECKED;
        }
    }
    return found ? TRUE : FALSE;
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = Locate(t, hMenu, uId, uFlags);
    if (!found) return static_cast<UINT>(-1);
    const MenuItem& e = found->item();
    UINT state = e.state | (e.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP | MFT_RADIOCHECK));
    if (e.submenu) {
        const Menu* sub = FindMenu(t, e.submenu);
        // The submenu's item count goes in from bit 8 up: three items give 0x300, and with
        // MF_POPUP (0x10) that makes 0x310. A submenu that no longer exists counts as 0.
        state |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

int WINAPI GetMenuItemCount(HMENU hMenu)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    const Menu* m = FindMenu(t, hMenu);
    // An empty menu gives 0, so -1 is kept for a bad handle.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    const Menu* m = FindMenu(t, hMenu);
    if (!m || nPos < 0 || static_cast<std::size_t>(nPos) >= m->items.size()) return static_cast<UINT>(-1);
    const MenuItem& e = m->items[static_cast<std::size_t>(nPos)];
    // An item that opens a submenu gives -1 even if it has an id, the same answer as for a bad
    // position.
    return e.submenu ? static_cast<UINT>(-1) : e.id;
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    const Menu* m = FindMenu(t, hMenu);
    if (!m || nPos < 0 || static_cast<std::size_t>(nPos) >= m->items.size()) return nullptr;
    return m->items[static_cast<std::size_t>(nPos)].submenu;
}

int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    auto found = Locate(t, hMenu, uIDItem, flags);
    if (!found) return 0;
    const std::u16string& text = found->item().text;
    // Without a buffer the result is the full length. With one it is the number of characters
    // copied: "Open" with cchMax 3 writes "Op" and returns 2.
    if (!lpString || cchMax <= 0) return static_cast<int>(text.size());
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(cchMax - 1));
    text.copy(lpString, n);
    lpString[n] = 0;
    return static_cast<int>(n);
}

BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos)
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    Menu* m = FindMenu(t, hMenu);
    if (!m) return FALSE;
    // Clearing first keeps a single default per menu. The old default is gone even if the lookup
    // below then fails.
    for (auto& e : m->items) e.state &= ~MF_DEFAULT;
    if (uItem == static_cast<UINT>(-1)) return TRUE;
    auto found = Locate(t, hMenu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND);
    // A search by command can end in a submenu; such a match is refused, because the default
    // belongs to this menu's own items.
    if (!found || found->menu != m) return FALSE;
    found->item().state |= MF_DEFAULT;
    return TRUE;
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, TPMPARAMS*)
{
    {
        // The lock is held just for the check. It must be free while messages are sent and the
        // modal loop runs, or menu calls from other threads would block until the popup ends.
        MenuTable& t = Menus();
        MenuGuard guard(t.lock);
        if (!FindMenu(t, hMenu)) return FALSE;
    }
    if (!IsWindow(hwnd)) return FALSE;
    const bool notify = !(uFlags & TPM_NONOTIFY);
    if (notify) {
        SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
        // Sent before the popup window exists, so the owner can still update the items.
        SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
    }
    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"#32768", u"", WS_POPUP | WS_VISIBLE, x,
                                        y, 1, 1, hwnd, nullptr, nullptr, nullptr);
    if (!window) return FALSE;
    {
        MenuTable& t = Menus();
        MenuGuard guard(t.lock);
        // From here MenuWindowProc, IsMenuWindow and EndMenu recognise the window.
        t.tracking[window] = Tracking{hMenu, hwnd, 0, false};
    }
    const auto ended = [window] {
        MenuTable& t = Menus();
        MenuGuard guard(t.lock);
        auto it = t.tracking.find(window);
        // A missing entry counts as ended, so the loop can't wait for an answer that has nowhere
        // to be stored.
        return it == t.tracking.end() || it->second.ended;
    };
    const bool answered =
        machine::ui::RunModal(machine::ui::ModalKind::Menu, window, ended, [window] { EndMenu(window, 0); });
    UINT chosen = 0;
    {
        MenuTable& t = Menus();
        MenuGuard guard(t.lock);
        auto it = t.tracking.find(window);
        if (it != t.tracking.end()) {
            chosen = it->second.chosen;
            // Unregistered before DestroyWindow, so a late EndMenu finds nothing and returns
            // false.
            t.tracking.erase(it);
        }
        t.choices.push_back(chosen);
    }
    DestroyWindow(window);
    // The owner is tested again because it may have been destroyed while the loop ran.
    if (notify && IsWindow(hwnd)) {
        SendMessageW(hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
        SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    }
    machine::ui::Record({machine::ui::ModalKind::Menu, window, 0, answered, static_cast<INT_PTR>(chosen)});
    // Lets a caller that gets 0 tell a dismissal from a failure.
    SetLastError(NO_ERROR);
    // With TPM_RETURNCMD the command is the return value and no WM_COMMAND is posted.
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen == 0) return FALSE;
    // Posted, not sent, so the owner handles the command after this call has returned. The high
    // word 0 marks a menu as the source.
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

}  // extern "C"

namespace machine::ui {

// Refuses 0 because EndMenu would take it as a dismissal.
bool Choose(HWND menuWindow, UINT id) { return id != 0 && EndMenu(menuWindow, id); }

bool Choose(HWND menuWindow, std::u16string_view text)
{
    std::optional<UINT> id;
    {
        MenuTable& t = Menus();
        MenuGuard guard(t.lock);
        auto it = t.tracking.find(menuWindow);
        if (it == t.tracking.end()) return false;
        // The lock is released after this lookup, so the menu may change before the id is used;
        // EndMenu checks it afresh. A disabled item can match here and is refused there.
        id = FindByText(t, it->second.menu, text);
    }
    return id && Choose(menuWindow, *id);
}

std::vector<UINT> MenuChoices()
{
    MenuTable& t = Menus();
    MenuGuard guard(t.lock);
    // Returns a copy made under the lock, so later popups don't affect the caller's list.
    return t.choices;
}

}  // namespace machine::ui
