/*
 * Wraps one tool-tip window and registers tools with it, either whole windows or rectangles of the
 * parent dialog. Create must come first: it stores the parent, the record size and the window
 * handle that Send puts to use. The add and update methods choose the flags, id and text, and Send
 * builds the record and passes it on. A tool is found again by parent and id, so an update must
 * use the same id as the add.
 */
#include "controls/tooltip.h"

#include <cstring>
#include <iterator>

#include "base/uimodule.h"
#include "support/oshelpers.h"
#include "win/commctrl.h"
#include "win/nls.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// With TTF_IDISHWND the id is a window handle and the tool is that whole window. Without it, as in
// kAreaTool, the id is a plain number and the tool is a rectangle in the parent's client
// coordinates.
constexpr UINT kWindowTool = TTF_IDISHWND | TTF_SUBCLASS;
constexpr UINT kAreaTool = TTF_SUBCLASS;
constexpr std::int32_t kWindows50 = 1;

bool IsGroupBox(HWND window)
{
    WCHAR name[16] = {};
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    // The length from GetClassNameW bounds the name, and TRUE ignores case. A failed call gives
    // length 0, which never equals "Button". The style is tested as well because push buttons,
    // check boxes and radio buttons share that class.
    return CompareStringOrdinal(name, length, u"Button", -1, TRUE) == CSTR_EQUAL &&
           (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

}  // namespace

bool CToolTip::Create(HWND dialog, int maxTipWidth)
{
    parent_ = dialog;
    // Windows 5.0 knows the record without its last reserved member.
    recordSize_ = GetWindowsVersionClass() == kWindows50 ? TTTOOLINFOW_V2_SIZE : TTTOOLINFOW_V3_SIZE;
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(classes);
    classes.dwICC = 0xFF;
    InitCommonControlsEx(&classes);
    window_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                              UIModuleHandle(), nullptr);
    if (window_ == nullptr) return false;
    if (maxTipWidth != 0) SendMessageW(window_, TTM_SETMAXTIPWIDTH, 0, maxTipWidth);
    return true;
}

LRESULT CToolTip::Send(UINT message, UINT flags, UINT_PTR id, const RECT* rect, LPCWSTR text, bool withModule)
{
    // Without a window the result is 0, which the add methods turn into false.
    if (window_ == nullptr) return 0;
    TOOLINFOW info;
    std::memset(&info, 0, sizeof(info));
    // The system checks this size to tell the record versions apart, so it is the one chosen in
    // Create and not sizeof(info).
    info.cbSize = recordSize_;
    info.uFlags = flags;
    info.hwnd = parent_;
    info.uId = id;
    if (rect != nullptr) info.rect = *rect;
    if (withModule) info.hinst = UIModuleHandle();
    info.lpszText = const_cast<LPWSTR>(text);
    return SendMessageW(window_, message, 0, reinterpret_cast<LPARAM>(&info));
}

bool CToolTip::AddToolRect(UINT_PTR id, const RECT& rect, const std::u16string& text)
{
    return Send(TTM_ADDTOOLW, kAreaTool, id, &rect, text.c_str(), false) != 0;
}

bool CToolTip::AddToolText(HWND window, const std::u16string& text)
{
    if (window == nullptr) return false;
    return Send(TTM_ADDTOOLW, kWindowTool, reinterpret_cast<UINT_PTR>(window), nullptr, text.c_str(), false) != 0;
}

bool CToolTip::AddTool(HWND window)
{
    if (window == nullptr) return false;
    // LPSTR_TEXTCALLBACKW stores no text: the tool-tip window asks the parent by notification each
    // time it needs one.
    return Send(TTM_ADDTOOLW, kWindowTool, reinterpret_cast<UINT_PTR>(window), nullptr, LPSTR_TEXTCALLBACKW, true) !=
           0;
}

bool CToolTip::AddToolWithArea(HWND window)
{
    if (!AddTool(window)) return false;
    // The result is dropped: the window itself is registered by now, and the area is an addition.
    AddToolArea(window);
    return true;
}

bool CToolTip::AddToolArea(HWND window)
{
    if (window == nullptr) return false;
    // The id becomes the area tool's number, so a control with an id of 0 or below gets no area.
    // That case still returns true, as do group boxes and windows that are not direct children of
    // the dialog.
    const int id = GetDlgCtrlID(window);
    RECT area{};
    // A group box frames other controls: its area would answer for them.
    if (id <= 0 || GetParent(window) != parent_ || IsGroupBox(window) || !GetWindowRect(window, &area)) return true;
    // Turns the rectangle's two corners from screen to dialog client coordinates in place.
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&area), 2);
    Send(TTM_ADDTOOLW, kAreaTool, static_cast<UINT_PTR>(id), &area, LPSTR_TEXTCALLBACKW, true);
    return true;
}

LRESULT CToolTip::UpdateToolText(HWND window, const std::u16string& text)
{
    Send(TTM_UPDATETIPTEXTW, kWindowTool, reinterpret_cast<UINT_PTR>(window), nullptr, text.c_str(), true);
    // Makes a tip that is on screen redraw with the new text.
    return window_ != nullptr ? SendMessageW(window_, TTM_UPDATE, 0, 0) : 0;
}

LRESULT CToolTip::UpdateTipText(UINT_PTR id, const std::u16string& text)
{
    return Send(TTM_UPDATETIPTEXTW, kAreaTool, id, nullptr, text.c_str(), false);
}

LRESULT CToolTip::NewToolRect(UINT_PTR id, const RECT& rect)
{
    return Send(TTM_NEWTOOLRECTW, kAreaTool, id, &rect, nullptr, false);
}

}  // namespace Kvpf
