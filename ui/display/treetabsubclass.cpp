/*
 * Changes how a tree tab's windows react by handling chosen messages before the windows' own
 * procedures see them. The button hook adjusts the message and then passes it on, while the tree
 * hook answers help and right-click messages itself. The page hook offers derived classes a
 * context menu built for each use; the tree's menu is built beforehand and handed over. Both menus
 * take their position from the same conversion of the message's coordinates.
 */
#include "display/treetabsubclass.h"

#include "controls/menu.h"
#include "controls/msginfo.h"
#include "base/helpviewer.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "win/gdi.h"
#include "win/htmlhelp.h"
#include "win/user.h"

namespace Kvpf {

// The sign matters on a monitor left of or above the primary one: 0x0064FFF6 gives x = -10 and y =
// 100, where an unsigned reading would give x = 65526.
POINT ContextMenuPoint(LPARAM lParam)
{
    POINT point{};
    point.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(lParam & 0xFFFF));
    point.y = static_cast<std::int16_t>(static_cast<std::uint16_t>((lParam >> 16) & 0xFFFF));
    return point;
}

LRESULT CButtonSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        label_.clear();
        break;
    case WM_SETTEXT:
        // While a label is set every push button of the page shows it.
        if (!label_.empty()) lParam = reinterpret_cast<LPARAM>(label_.c_str());
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (position == nullptr || label_.empty()) break;
        RECT text{};
        HDC dc = GetDC(window);
        if (dc != nullptr) {
            // The device context starts with the system font, so the button's own font is selected
            // for a true width. DT_CALCRECT measures without drawing. If no device context is
            // available, the width stays 0 and the button is not widened.
            auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
            HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
            DrawTextW(dc, label_.c_str(), static_cast<int>(label_.size()), &text, DT_CALCRECT | DT_SINGLELINE);
            if (old != nullptr) SelectObject(dc, old);
            ReleaseDC(window, dc);
        }
        RECT current{};
        GetWindowRect(window, &current);
        const int labelWidth = text.right - text.left;
        // Only a button being shown is widened, never narrowed: a 90 pixel button with a 140 pixel
        // label gets 140, and its left edge stays put.
        if ((position->flags & SWP_SHOWWINDOW) != 0 && current.right - current.left < labelWidth) {
            // The rectangle is the button's own, in its parent's coordinates.
            POINT origin{current.left, current.top};
            ScreenToClient(GetParent(window), &origin);
            position->x = origin.x;
            position->y = origin.y;
            position->cx = labelWidth;
            position->cy = current.bottom - current.top;
            // SWP_NOSIZE has to go, or the new width would be ignored.
            position->flags = (position->flags & ~static_cast<UINT>(SWP_NOSIZE)) | SWP_FRAMECHANGED;
        }
        break;
    }
    default:
        break;
    }
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

CTreeViewSubClass::CTreeViewSubClass() = default;
CTreeViewSubClass::~CTreeViewSubClass() = default;

void CTreeViewSubClass::SetMenu(std::unique_ptr<CContextMenu> menu) { menu_ = std::move(menu); }

LRESULT CTreeViewSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        menu_.reset();
        return 0;
    case WM_HELP:
        if (!helpPath_.empty()) ShowHtmlHelpOnThread(GetDesktopWindow(), helpPath_, HH_DISPLAY_TOPIC, 0);
        return 0;
    // Answered even without a menu, since default handling would pass the message on to the parent
    // window.
    case WM_CONTEXTMENU:
        if (menu_) menu_->TrackMenu(ContextMenuPoint(lParam));
        return 0;
    // Swallowed so that the tree's own right-click handling does not run; the menu comes with
    // WM_CONTEXTMENU.
    case WM_RBUTTONDOWN:
        return 0;
    default:
        return CSubClassBase::WindowProc(window, message, wParam, lParam);
    }
}

CTreeTabSubClass::CTreeTabSubClass(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& tabName, HWND page)
    : owner_(owner), dataMgr_(dataMgr), tabName_(tabName), page_(page)
{
}

// The hook has to end before the object does, or the window would call into a destroyed object.
CTreeTabSubClass::~CTreeTabSubClass() { Release(); }

void CTreeTabSubClass::Release() { Unsubclass(); }

void CTreeTabSubClass::ShowTabContextMenu(LPARAM point)
{
    const std::string topic = dataMgr_->GetLayoutAttrID("*HelpTopic:", tabName_);
    CContextMenu menu(owner_, dataMgr_, page_, kAdvancedContextMenu, 1, topic);
    menu.Build();
    menu.TrackMenu(ContextMenuPoint(point));
}

}  // namespace Kvpf
