/*
 * Makes a summary box act like a button for a popup menu. EndUpdate hooks the window so that right
 * clicks stop at CSubClass_Summary; when the box gets the focus, OnCommand passes it on and
 * OpenSummaryMenu shows the menu and posts an update.
 */
#include "controls/summaryeditbox.h"

#include <memory>

#include "controls/factory/ctrcreator.h"
#include "controls/menu.h"
#include "controls/msginfo.h"
#include "win/gdi.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

LRESULT CSubClass_Summary::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return 1;
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

CEditBox_Summary::~CEditBox_Summary()
{
    // The summary's procedure leaves the chain: the edit box's own
    // subclass, when it sits on top, goes on with the procedure below it.
    if (!subclass_.Unsubclass() && savedProc_ == &SubClassWndProc) savedProc_ = subclass_.GetSavedProc();
}

int CEditBox_Summary::EndUpdate()
{
    // EndUpdate can run many times; hooking twice could save the summary's procedure as its own
    // successor.
    if (subclass_.GetSubclassedWindow() == nullptr) subclass_.Subclass(ctrlWindow_);
    return CEditBox::EndUpdate();
}

LRESULT CEditBox_Summary::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != EN_SETFOCUS) return CEditBox::OnCommand(msg);
    // The box gives the focus away at once.
    HWND next = GetNextDlgTabItem(dialog_, ctrlWindow_, FALSE);
    // A box that kept the focus would get no new EN_SETFOCUS from the next click, and the menu
    // would not open again.
    if (next != nullptr && next != ctrlWindow_) SetFocus(next);
    OpenSummaryMenu(GetSummaryMenuName(), msg);
    return 0;
}

bool CEditBox_Summary::OpenSummaryMenu(const std::string& menuName, CMsgInfo& msg)
{
    if (menuName.empty()) return false;
    CCtrCreator creator(owner_, dataMgr_);
    std::unique_ptr<CMenuEntry> entry(creator.CreateMenu(dialog_, kLayoutMenu, menuName, menuFirstId_));
    // A null entry or one that is not a CMenu shows nothing.
    if (auto* menu = dynamic_cast<CMenu*>(entry.get())) menu->ShowAt(ctrlWindow_);
    msg.PostUpdateMessage();
    return true;
}

LRESULT CEditBox_Summary::OnCtlColorStatic(CMsgInfo& msg)
{
    auto dc = reinterpret_cast<HDC>(msg.wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // The system owns this brush, so nobody may delete it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

std::u16string CEditBox_Summary::ConvertLineBreaks(const std::u16string& text)
{
    std::u16string converted;
    converted.reserve(text.size());
    for (char16_t c : text) {
        // Expects bare line feeds: "a\nb" gains one carriage return, but a text already holding
        // "\r\n" would get two.
        if (c == u'\n') converted.push_back(u'\r');
        converted.push_back(c);
    }
    return converted;
}

}  // namespace Kvpf
