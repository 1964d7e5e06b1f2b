// Dialog templates read from their binary form: the extended template
// (signature 0xFFFF, version 1) and the classic one. Every read is checked
// against the size given; a template that does not fit fails as a whole.
// Layout (little-endian throughout, items aligned to 4 bytes from the
// template's start):
//   extended head: version WORD, signature WORD, help id, extended style,
//     style (DWORDs), item count WORD, x, y, cx, cy (16-bit signed)
//   classic head: style, extended style (DWORDs), item count WORD, x, y, cx, cy
//   then menu, class (0xFFFF + ordinal, or a terminated UTF-16 text; 0000:
//     none), title (text); with DS_SETFONT: point size WORD, and for the
//     extended form weight WORD, italic BYTE, character set BYTE; face text
//   extended item: help id, extended style, style (DWORDs), x, y, cx, cy,
//     id DWORD; classic item: style, extended style, x, y, cx, cy, id WORD;
//     then class and title (text or ordinal), creation data WORD count and
//     the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/types.h"

namespace platform::dialogs {

// A text or an ordinal of a template.
struct NameOrOrdinal {
    std::u16string text;
    WORD ordinal = 0;
    bool isOrdinal = false;
    bool empty() const { return !isOrdinal && text.empty(); }
};

struct ItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    std::vector<BYTE> data;  // the creation data without its count
};

struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string face;
    std::vector<ItemTemplate> items;
};

// False when the bytes are not a whole template.
bool ReadDialogTemplate(const BYTE* data, std::size_t size, DialogTemplate& out);

// The extended form of a template, as a resource compiler writes it (the
// property-sheet frame is made from one; tests build theirs with it).
std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& tmpl);

// An extended template in the shell's dialog font ("MS Shell Dlg", 8
// points, DS_SETFONT added to the style), without items: the dialogs the
// system builds itself (boxes, sheet frames, standard pages) start from it.
DialogTemplate ShellFontDialog(DWORD style, short cx, short cy, std::u16string title);
// An item of a predefined control class (0x80 button, 0x81 edit, 0x82
// static, 0x85 combo box...) with its text.
ItemTemplate PredefinedItem(WORD classOrdinal, DWORD id, std::u16string text, short x, short y, short cx, short cy,
                            DWORD style);

// The class name of a predefined control ordinal (0x80 "Button" ... 0x85
// "ComboBox"); empty for another ordinal.
std::u16string PredefinedClass(WORD ordinal);

}  // namespace platform::dialogs
