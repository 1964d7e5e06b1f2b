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

void Frame(HDC dc, const RECT& box)
{
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldBrush);
}

void Text(HDC dc, const std::u16string& text, RECT box, UINT format)
{
    if (!text.empty()) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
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
        Frame(dc, mark);
        if (check != BST_UNCHECKED) {
            MoveToEx(dc, mark.left + 2, middle, nullptr);
            LineTo(dc, mark.left + 5, mark.bottom - 3);
            LineTo(dc, mark.right - 2, mark.top + 2);
        }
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
        Text(dc, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
}

void PaintCombo(HWND control, HDC dc, const RECT& client)
{
    const LRESULT selection = SendMessageW(control, CB_GETCURSEL, 0, 0);
    const int height = std::min<LONG>(client.bottom - client.top, 21);
    const RECT field{client.left, client.top, client.right, client.top + height};
    Frame(dc, field);
    const int arrowLeft = field.right - height;
    MoveToEx(dc, arrowLeft, field.top, nullptr);
    LineTo(dc, arrowLeft, field.bottom);
    const int cx = (arrowLeft + field.right) / 2;
    const int cy = (field.top + field.bottom) / 2;
    const POINT arrow[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldBrush);
    const std::u16string text = selection >= 0
                                    ? ItemText(control, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<int>(selection))
                                    : WindowText(control);
    Text(dc, text, RECT{field.left + 3, field.top, arrowLeft - 2, field.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void PaintList(HWND control, HDC dc, const RECT& client)
{
    Frame(dc, client);
    const LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
    const LRESULT selection = SendMessageW(control, LB_GETCURSEL, 0, 0);
    const LRESULT top = std::max<LRESULT>(SendMessageW(control, LB_GETTOPINDEX, 0, 0), 0);
    for (LRESULT i = top; i < count; ++i) {
        RECT row{};
        if (SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row)) ==
                LB_ERR ||
            row.top >= client.bottom)
            break;
        const bool selected = i == selection;
        if (selected) FillColour(dc, row, GetSysColor(COLOR_HIGHLIGHT));
        const COLORREF old = selected ? SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT)) : 0;
        row.left += 2;
        Text(dc, ItemText(control, LB_GETTEXTLEN, LB_GETTEXT, static_cast<int>(i)), row,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (selected) SetTextColor(dc, old);
    }
}

}  // namespace

void PaintFace(HWND control, HDC dc)
{
    WCHAR className[32] = {};
    GetClassNameW(control, className, 32);
    const std::u16string kind(className);
    RECT client{};
    GetClientRect(control, &client);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (font == nullptr && GetParent(control) != nullptr)
        font = reinterpret_cast<HFONT>(SendMessageW(GetParent(control), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));

    if (kind == WC_BUTTONW) {
        PaintButton(control, dc, client, WindowText(control));
    } else if (kind == WC_COMBOBOXW) {
        PaintCombo(control, dc, client);
    } else if (kind == WC_LISTBOXW) {
        PaintList(control, dc, client);
    } else if (kind == WC_EDITW) {
        Frame(dc, client);
        Text(dc, WindowText(control), RECT{client.left + 3, client.top, client.right - 2, client.bottom},
             DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else if (kind == WC_STATICW) {
        const DWORD type = StyleOf(control) & SS_TYPEMASK;
        if (type <= SS_RIGHT || type == SS_LEFTNOWORDWRAP) {
            const UINT align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
            Text(dc, WindowText(control), client, align | DT_WORDBREAK);
        }
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
}

}  // namespace platform::controls
