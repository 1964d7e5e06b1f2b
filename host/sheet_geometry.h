// What `drvhost sheet --geometry` adds to a listing so a layout can be
// checked from outside: each control's rectangle in its page's or dialog's
// client area, the client area itself, and how much room the control's text
// needs in the control's own font against the room the control gives it.
#pragma once

#include <string>

#include "win/types.h"

namespace host {

// The text of a combo's (`combo`) or list box's item; empty for none.
std::u16string ListItemText(HWND control, bool combo, LRESULT index);
// The item as the control shows it: where an owner paints it in several
// texts side by side (an option and its setting, a tray and its paper),
// the first text, ": " and the others left to right joined by ", "; else
// its text.
std::u16string ShownItemText(HWND control, bool combo, LRESULT index);
// ` @0,0,W,H`: the page's or dialog's client area in pixels.
std::string ClientGeometry(HWND window);
// ` @X,Y,W,H`: the control's rectangle in pixels in `window`'s client area,
// followed by ` group` for a group box.
std::string ControlGeometry(HWND window, HWND control);
// ` text W,H in W,H`: the extent of the control's text (for a combo or list
// box, of its widest item) in the control's font, and the room the control
// draws its text in; empty for a control that shows no text of its own
// (pictures, owner-drawn buttons, statics and lists, scrolling views and
// edits). An owner-drawn combo is measured by what its owner paints, in
// the closed box and in each row of its list: the text (in the font it
// was drawn with) with the least room to spare, the room starting after
// an icon drawn before it and ending at the item's edge or the next text.
// A list box's then ends in ` row H`, the height of its rows (an
// owner-drawn one's as its owner measured them), which its widest item's
// text is measured against.
std::string TextFit(HWND control);

}  // namespace host
