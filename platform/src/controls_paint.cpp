// The faces of the standard controls, painted after their background on
// WM_PAINT: what a person sees of each (caption and frame of a push button,
// the mark of a check box or radio button, a group's frame and title, an
// edit's text, a combo box's selection and arrow, a list box's rows, a
// static's text), with disabled text grey. Everything is read back through
// the controls' own messages, so a face shows what the control holds.
#include <string>
#include <vector>

#include "controls_common.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::controls {

namespace {

constexpr int kMarkSize = 12;

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
    const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

std::u16string ItemText(HWND window, UINT lengthMessage, UINT textMessage, int index)
{
    const LRESULT length = SendMessageW(window, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const LRESULT got = SendMessageW(window, textMessage, static_cast<WPARAM>(index),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
    return text;
}


void Text(HDC dc, const std::u16string& text, RECT box, UINT format)
{
    if (!text.empty()) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
}

// The button's icon or bitmap (as its style says) in the middle of the
// face.
void DrawButtonImage(HWND control, HDC dc, const RECT& client)
{
    const bool icon = (StyleOf(control) & BS_ICON) != 0;
    auto image = reinterpret_cast<HANDLE>(SendMessageW(control, BM_GETIMAGE, icon ? IMAGE_ICON : IMAGE_BITMAP, 0));
    if (image == nullptr) return;
    int width = 0;
    int height = 0;
    if (icon) {
        ICONINFO info{};
        if (!GetIconInfo(static_cast<HICON>(image), &info)) return;
        BITMAP bits{};
        GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bits), &bits);
        width = bits.bmWidth;
        height = info.hbmColor != nullptr ? bits.bmHeight : bits.bmHeight / 2;
        if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
        if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    } else {
        BITMAP bits{};
        if (GetObjectW(image, sizeof(bits), &bits) == 0) return;
        width = bits.bmWidth;
        height = bits.bmHeight;
    }
    const int x = (client.left + client.right - width) / 2;
    const int y = (client.top + client.bottom - height) / 2;
    if (icon) {
        DrawIconEx(dc, x, y, static_cast<HICON>(image), width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC source = CreateCompatibleDC(dc);
    if (source == nullptr) return;
    HGDIOBJ old = SelectObject(source, image);
    BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

void PaintButton(HWND control, HDC dc, const RECT& client, const std::u16string& text)
{
    const UINT type = StyleOf(control) & BS_TYPEMASK;
    const LRESULT check = SendMessageW(control, BM_GETCHECK, 0, 0);
    const int middle = (client.top + client.bottom) / 2;
    const RECT mark{client.left, middle - kMarkSize / 2, client.left + kMarkSize, middle + kMarkSize / 2};
    const RECT label{mark.right + 4, client.top, client.right, client.bottom};
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        DrawCheckBox(dc, mark, check != BST_UNCHECKED);
        Text(dc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
        SelectObject(dc, oldBrush);
        if (check == BST_CHECKED) {
            HGDIOBJ dot = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            Ellipse(dc, mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3);
            SelectObject(dc, dot);
        }
        Text(dc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    case BS_GROUPBOX: {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const RECT frame{client.left, client.top + metrics.tmHeight / 2, client.right, client.bottom};
        Frame(dc, frame);
        const RECT title{client.left + 6, client.top, client.right - 6, client.top + metrics.tmHeight};
        if (!text.empty()) {
            RECT measured = title;
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
            // The title interrupts the frame's top line.
            const RECT gap{measured.left - 2, title.top, measured.right + 2, title.bottom};
            FillColour(dc, gap, GetSysColor(COLOR_BTNFACE));
        }
        Text(dc, text, title, DT_LEFT | DT_TOP | DT_SINGLELINE);
        return;
    }
    default:
        Frame(dc, client);
        // BS_ICON and BS_BITMAP buttons show their picture (none until one
        // is set) in place of the text.
        if (StyleOf(control) & (BS_ICON | BS_BITMAP)) {
            DrawButtonImage(control, dc, client);
            return;
        }
        Text(dc, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
}

void PaintCombo(HWND control, HDC dc, const RECT& client)
{
    const LRESULT selection = SendMessageW(control, CB_GETCURSEL, 0, 0);
    const auto fieldHeight = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const RECT item = DrawComboField(dc, client, fieldHeight);
    const std::u16string text = selection >= 0
                                    ? ItemText(control, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<int>(selection))
                                    : WindowText(control);
    Text(dc, text, RECT{item.left + 2, item.top, item.right - 1, item.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// An edit's text: one line in the middle, or a multi-line edit's lines
// from its first visible one, broken at its line breaks and wrapped at its
// width, beside its scroll bar when it has one. A password edit shows its
// character in place of each letter.
void PaintEdit(HWND control, HDC dc, const RECT& client)
{
    // The field of a combo box is framed by the combo.
    WCHAR parentClass[32] = {};
    if (GetParent(control) != nullptr) GetClassNameW(GetParent(control), parentClass, 32);
    const bool framed = std::u16string(parentClass) != WC_COMBOBOXW;
    std::u16string text = WindowText(control);
    const auto password = static_cast<WCHAR>(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0));
    if (password != 0) text.assign(text.size(), password);
    const DWORD style = StyleOf(control);
    if (!(style & ES_MULTILINE)) {
        if (framed) Frame(dc, client);
        const RECT inside{client.left + 3, client.top + 1, client.right - 2, client.bottom - 1};
        Text(dc, text, inside, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    const bool bar = (style & WS_VSCROLL) != 0;
    const int line = FontLineHeight(control);
    const auto first = static_cast<int>(SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The lines above the first visible one fall off the window's surface;
    // the frame drawn after the text hides what reaches its edges.
    const RECT inside{client.left + 3, client.top + 1 - first * line,
                      client.right - 2 - (bar ? ScrollBarWidth() : 0), client.bottom - 1};
    Text(dc, text, inside, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    if (bar) {
        const int shown = std::max(1, static_cast<int>(client.bottom - client.top - 2) / std::max(1, line));
        const auto count = static_cast<int>(SendMessageW(control, EM_GETLINECOUNT, 0, 0));
        DrawVerticalScrollBar(dc, client, first, shown, count, IsWindowEnabled(control) != FALSE);
    }
    if (framed) Frame(dc, client);
}

// A static's text in its alignment, wrapped at its width unless it asks
// not to; SS_CENTERIMAGE centres one line vertically.
void PaintStatic(HWND control, HDC dc, const RECT& client)
{
    const DWORD style = StyleOf(control);
    const DWORD type = style & SS_TYPEMASK;
    if (type > SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE) return;
    UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;
    else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) format |= DT_EXPANDTABS;
    else format |= DT_WORDBREAK | DT_EXPANDTABS;
    Text(dc, WindowText(control), client, format);
}

}  // namespace

void PaintListRows(HWND control, HDC dc, int first, int last)
{
    RECT client{};
    GetClientRect(control, &client);
    Frame(dc, client);
    const LRESULT selection = SendMessageW(control, LB_GETCURSEL, 0, 0);
    for (int i = first; i < last; ++i) {
        RECT row{};
        if (SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row)) == LB_ERR ||
            row.top >= client.bottom)
            break;
        const bool selected = i == selection;
        if (selected) FillColour(dc, row, GetSysColor(COLOR_HIGHLIGHT));
        const COLORREF old = selected ? SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT)) : 0;
        row.left += 2;
        Text(dc, ItemText(control, LB_GETTEXTLEN, LB_GETTEXT, i), row, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (selected) SetTextColor(dc, old);
    }
}

void Frame(HDC dc, const RECT& box)
{
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldBrush);
}

RECT DrawComboField(HDC dc, const RECT& client, int fieldHeight)
{
    const LONG height = std::min<LONG>(client.bottom - client.top, fieldHeight + 2);
    const RECT field{client.left, client.top, client.right, client.top + height};
    Frame(dc, field);
    const int arrowLeft = std::max<int>(field.left + 1, field.right - GetSystemMetrics(SM_CXVSCROLL));
    MoveToEx(dc, arrowLeft, field.top, nullptr);
    LineTo(dc, arrowLeft, field.bottom);
    DrawArrow(dc, RECT{arrowLeft, field.top, field.right, field.bottom}, Arrow::Down, true);
    return RECT{field.left + 1, field.top + 1, arrowLeft, field.bottom - 1};
}

void DrawCheckBox(HDC dc, const RECT& box, bool checked)
{
    Frame(dc, box);
    if (!checked) return;
    const int middle = (box.top + box.bottom) / 2;
    MoveToEx(dc, box.left + 2, middle, nullptr);
    LineTo(dc, box.left + 5, box.bottom - 3);
    LineTo(dc, box.right - 2, box.top + 2);
}

void PaintFace(HWND control, HDC dc)
{
    WCHAR className[32] = {};
    GetClassNameW(control, className, 32);
    const std::u16string kind(className);
    RECT client{};
    GetClientRect(control, &client);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(control));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));

    if (kind == WC_BUTTONW) {
        PaintButton(control, dc, client, WindowText(control));
    } else if (kind == WC_COMBOBOXW) {
        PaintCombo(control, dc, client);
    } else if (kind == WC_LISTBOXW) {
        // The rows on show; the one cut by the bottom edge only in a list
        // that is not of integral height.
        const auto top = static_cast<int>(std::max<LRESULT>(SendMessageW(control, LB_GETTOPINDEX, 0, 0), 0));
        const auto shown = static_cast<int>(SendMessageW(control, LB_GETLISTBOXINFO, 0, 0));
        const int partial = (StyleOf(control) & LBS_NOINTEGRALHEIGHT) ? 1 : 0;
        PaintListRows(control, dc, top,
                      std::min(static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0)), top + shown + partial));
    } else if (kind == WC_EDITW) {
        PaintEdit(control, dc, client);
    } else if (kind == WC_STATICW) {
        PaintStatic(control, dc, client);
    } else if (kind == WC_LISTVIEWW) {
        PaintListViewFace(control, dc, client);
    } else if (kind == WC_TREEVIEWW) {
        PaintTreeViewFace(control, dc, client);
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
}

}  // namespace platform::controls
