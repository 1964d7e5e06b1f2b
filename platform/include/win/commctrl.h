// The controls: the classic ones (Button, Edit, ComboBox, ListBox, Static)
// and the common ones (up-down, trackbar, date-time picker, list view, tree
// view, tool tip) with image lists. Each is a window class registered in the
// window core as a global class; its procedure answers the messages below
// and tells its parent what the user did with WM_COMMAND codes (classic
// controls) or WM_NOTIFY records (common controls), as the real ones do.
//
// Errors follow each message's own convention: CB_ERR / LB_ERR (-1) for a bad
// index, FALSE for a record that does not fit, null for an unknown item
// handle. A stale window handle is refused by the window core.
//
// Painting draws no pixels of the controls' own: a control asks its parent
// for its background (WM_CTLCOLOR*: a read-only or disabled edit asks as a
// static) or, owner-drawn, has the parent draw its items (WM_DRAWITEM for
// the rows on show); rows are 17 pixels unless the owner measured them
// (WM_MEASUREITEM when made), so hit tests and item rectangles answer as the
// real controls would.
#pragma once

#include "win/gdi.h"
#include "win/images.h"
#include "win/types.h"
#include "win/user.h"

// ---------------------------------------------------------------------------
// Class names.
inline constexpr WCHAR WC_BUTTONW[] = u"Button";
inline constexpr WCHAR WC_EDITW[] = u"Edit";
inline constexpr WCHAR WC_COMBOBOXW[] = u"ComboBox";
inline constexpr WCHAR WC_LISTBOXW[] = u"ListBox";
inline constexpr WCHAR WC_STATICW[] = u"Static";
inline constexpr WCHAR UPDOWN_CLASSW[] = u"msctls_updown32";
inline constexpr WCHAR TRACKBAR_CLASSW[] = u"msctls_trackbar32";
inline constexpr WCHAR DATETIMEPICK_CLASSW[] = u"SysDateTimePick32";
inline constexpr WCHAR WC_LISTVIEWW[] = u"SysListView32";
inline constexpr WCHAR WC_TREEVIEWW[] = u"SysTreeView32";
inline constexpr WCHAR TOOLTIPS_CLASSW[] = u"tooltips_class32";

// ---------------------------------------------------------------------------
// InitCommonControlsEx. The classes are registered when the platform loads
// (as a version-6 common-controls library does); the call checks its record
// and answers TRUE.
#define ICC_LISTVIEW_CLASSES 0x00000001u
#define ICC_TREEVIEW_CLASSES 0x00000002u
#define ICC_BAR_CLASSES 0x00000004u
#define ICC_TAB_CLASSES 0x00000008u
#define ICC_UPDOWN_CLASS 0x00000010u
#define ICC_PROGRESS_CLASS 0x00000020u
#define ICC_HOTKEY_CLASS 0x00000040u
#define ICC_ANIMATE_CLASS 0x00000080u
#define ICC_WIN95_CLASSES 0x000000FFu
#define ICC_DATE_CLASSES 0x00000100u
#define ICC_USEREX_CLASSES 0x00000200u
#define ICC_COOL_CLASSES 0x00000400u
#define ICC_STANDARD_CLASSES 0x00004000u

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);

// The owner-draw records (WM_MEASUREITEM, WM_DRAWITEM) and their ODT_, ODA_
// and ODS_ values are the window core's (win/user.h).

// Images set on buttons and statics take the IMAGE_ kinds of win/images.h.

// ---------------------------------------------------------------------------
// Button. A click (BM_CLICK or the user's) sends BN_CLICKED after the
// automatic styles have moved their check: an auto check box steps through
// its states, an auto radio button checks itself and clears the auto radio
// buttons of its group (the siblings up to the next WS_GROUP item).
#define BS_PUSHBUTTON 0x0000u
#define BS_DEFPUSHBUTTON 0x0001u
#define BS_CHECKBOX 0x0002u
#define BS_AUTOCHECKBOX 0x0003u
#define BS_RADIOBUTTON 0x0004u
#define BS_3STATE 0x0005u
#define BS_AUTO3STATE 0x0006u
#define BS_GROUPBOX 0x0007u
#define BS_USERBUTTON 0x0008u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_PUSHBOX 0x000Au
#define BS_OWNERDRAW 0x000Bu
#define BS_TYPEMASK 0x000Fu
#define BS_ICON 0x0040u
#define BS_BITMAP 0x0080u
#define BS_NOTIFY 0x4000u  // BN_SETFOCUS and BN_KILLFOCUS are sent

// BM_GETCHECK, BM_SETCHECK, BM_CLICK, BST_UNCHECKED / CHECKED / INDETERMINATE
// and BN_CLICKED come with the dialog manager (win/user.h).
#define BM_GETSTATE 0x00F2u
#define BM_SETSTATE 0x00F3u
#define BM_SETSTYLE 0x00F4u
#define BM_GETIMAGE 0x00F6u
#define BM_SETIMAGE 0x00F7u

#define BST_PUSHED 0x0004u
#define BST_FOCUS 0x0008u

#define BN_DBLCLK 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---------------------------------------------------------------------------
// Edit. Typing (WM_CHAR) replaces the selection; EN_UPDATE then EN_CHANGE
// follow every change of the text, typed or set (WM_SETTEXT, EM_REPLACESEL,
// EM_UNDO). The undo buffer holds one step: the text before the last change
// by the user (a run of typed characters is one step); EM_UNDO swaps it with
// the current text, so a second EM_UNDO redoes. WM_SETTEXT empties it. The
// limit stops typing (EN_MAXTEXT), not WM_SETTEXT; ES_NUMBER refuses
// characters other than digits; a read-only edit refuses every typed change.
// A multi-line edit wraps its text at its width (less its scroll bar with
// WS_VSCROLL, which it always shows, greyed while every line fits) and
// shows its lines from the first visible one: EM_LINESCROLL and WM_VSCROLL
// move it (never past the last line's coming into view), WM_SETTEXT puts it
// back to the top; EM_GETLINECOUNT counts the wrapped lines.
#define ES_LEFT 0x0000u
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_MULTILINE 0x0004u
#define ES_UPPERCASE 0x0008u
#define ES_LOWERCASE 0x0010u
#define ES_PASSWORD 0x0020u
#define ES_AUTOVSCROLL 0x0040u
#define ES_AUTOHSCROLL 0x0080u
#define ES_NOHIDESEL 0x0100u
#define ES_OEMCONVERT 0x0400u
#define ES_READONLY 0x0800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u

#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_LINESCROLL 0x00B6u
#define EM_GETFIRSTVISIBLELINE 0x00CEu
#define EM_GETMODIFY 0x00B8u
#define EM_SETMODIFY 0x00B9u
#define EM_GETLINECOUNT 0x00BAu
#define EM_REPLACESEL 0x00C2u
#define EM_LIMITTEXT 0x00C5u
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6u
#define EM_UNDO 0x00C7u
#define EM_SETPASSWORDCHAR 0x00CCu
#define EM_EMPTYUNDOBUFFER 0x00CDu
#define EM_SETREADONLY 0x00CFu
#define EM_GETPASSWORDCHAR 0x00D2u
#define EM_GETLIMITTEXT 0x00D5u

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

// ---------------------------------------------------------------------------
// ComboBox. CBS_DROPDOWN and CBS_SIMPLE hold a child edit (id 1001) whose
// notifications come out as CBN_EDITUPDATE / CBN_EDITCHANGE / CBN_SETFOCUS /
// CBN_KILLFOCUS; the combo's window text is the edit's text (a drop-down
// list's is the selected item's). A choice from the list sends CBN_DROPDOWN,
// CBN_SELENDOK, CBN_CLOSEUP and CBN_SELCHANGE, and only then copies the
// item's text into the edit. Without CBS_HASSTRINGS an owner-drawn combo
// keeps the lParam of CB_ADDSTRING as the item's data, not as a text.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_AUTOHSCROLL 0x0040u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u
#define CBS_NOINTEGRALHEIGHT 0x0400u

#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140u
#define CB_LIMITTEXT 0x0141u
#define CB_SETEDITSEL 0x0142u
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
#define CB_GETLBTEXTLEN 0x0149u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_FINDSTRING 0x014Cu
#define CB_SELECTSTRING 0x014Du
#define CB_SETCURSEL 0x014Eu
#define CB_SHOWDROPDOWN 0x014Fu
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CB_SETITEMHEIGHT 0x0153u
#define CB_GETITEMHEIGHT 0x0154u
#define CB_GETDROPPEDSTATE 0x0157u
#define CB_FINDSTRINGEXACT 0x0158u
#define CB_SETMINVISIBLE 0x1701u
#define CB_GETMINVISIBLE 0x1702u
#define CB_GETCOMBOBOXINFO 0x0164u

// What GetComboBoxInfo answers: the selection field and the drop-down
// button (client coordinates of the combo box), the button's state
// (STATE_SYSTEM_INVISIBLE for a simple combo box, STATE_SYSTEM_PRESSED while
// the list is down), the combo box, its selection field's window (the child
// edit; the combo box itself for CBS_DROPDOWNLIST) and its list window (null:
// the list here is drawn by the combo box itself).
#define ERROR_INVALID_COMBOBOX_MESSAGE 1422L
#define STATE_SYSTEM_PRESSED 0x00000008u
#define STATE_SYSTEM_INVISIBLE 0x00008000u
struct COMBOBOXINFO {
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
};
using PCOMBOBOXINFO = COMBOBOXINFO*;
static_assert(sizeof(COMBOBOXINFO) == 64 && offsetof(COMBOBOXINFO, hwndCombo) == 40);

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// The id of a combo box's child edit.
#define COMBOBOX_EDIT_ID 1001

// ---------------------------------------------------------------------------
// ListBox. LBN_* notifications are sent only with LBS_NOTIFY.
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_NOREDRAW 0x0004u
#define LBS_MULTIPLESEL 0x0008u
#define LBS_OWNERDRAWFIXED 0x0010u
#define LBS_OWNERDRAWVARIABLE 0x0020u
#define LBS_HASSTRINGS 0x0040u
#define LBS_NOINTEGRALHEIGHT 0x0100u
#define LBS_EXTENDEDSEL 0x0800u
#define LBS_DISABLENOSCROLL 0x1000u

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_RESETCONTENT 0x0184u
#define LB_SETSEL 0x0185u
#define LB_SETCURSEL 0x0186u
#define LB_GETSEL 0x0187u
#define LB_GETCURSEL 0x0188u
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_SELECTSTRING 0x018Cu
#define LB_GETTOPINDEX 0x018Eu
#define LB_FINDSTRING 0x018Fu
#define LB_GETSELCOUNT 0x0190u
#define LB_SETTOPINDEX 0x0197u
#define LB_GETITEMRECT 0x0198u
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_SETITEMHEIGHT 0x01A0u
#define LB_GETITEMHEIGHT 0x01A1u
#define LB_FINDSTRINGEXACT 0x01A2u
#define LB_GETLISTBOXINFO 0x01B2u

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---------------------------------------------------------------------------
// Static. SS_BITMAP / SS_ICON take their image with STM_SETIMAGE and, unless
// SS_CENTERIMAGE or SS_REALSIZECONTROL, take its size.
#define SS_LEFT 0x0000u
#define SS_CENTER 0x0001u
#define SS_RIGHT 0x0002u
#define SS_ICON 0x0003u
#define SS_BLACKRECT 0x0004u
#define SS_WHITERECT 0x0006u
#define SS_SIMPLE 0x000Bu
#define SS_LEFTNOWORDWRAP 0x000Cu
#define SS_OWNERDRAW 0x000Du
#define SS_BITMAP 0x000Eu
#define SS_ETCHEDHORZ 0x0010u
#define SS_TYPEMASK 0x001Fu
#define SS_NOPREFIX 0x0080u
#define SS_NOTIFY 0x0100u
#define SS_CENTERIMAGE 0x0200u
#define SS_REALSIZECONTROL 0x0040u
#define SS_SUNKEN 0x1000u

#define STM_SETICON 0x0170u
#define STM_GETICON 0x0171u
#define STM_SETIMAGE 0x0172u
#define STM_GETIMAGE 0x0173u
#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---------------------------------------------------------------------------
// Common notification header values.
#define NM_FIRST 0
#define NM_OUTOFMEMORY (-1)
#define NM_CLICK (-2)
#define NM_DBLCLK (-3)
#define NM_RETURN (-4)
#define NM_RCLICK (-5)
#define NM_RDBLCLK (-6)
#define NM_SETFOCUS (-7)
#define NM_KILLFOCUS (-8)

// Scroll codes that up-down controls, trackbars and a window's own scroll
// bars send with WM_HSCROLL / WM_VSCROLL (the sideways names for WM_HSCROLL).
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// ---------------------------------------------------------------------------
// Up-down. The default range is 100 (minimum) to 0 (maximum), so the upper
// arrow counts down until the range is set. A step sends UDN_DELTAPOS first
// (a non-zero answer cancels it; the parent may change iDelta), then moves
// the position (clamped, or wrapped with UDS_WRAP), writes it into the buddy
// with UDS_SETBUDDYINT and sends WM_VSCROLL (WM_HSCROLL with UDS_HORZ)
// SB_THUMBPOSITION and SB_ENDSCROLL. A click on an arrow first gives an edit
// buddy the focus; with UDS_ARROWKEYS the up and down keys pressed in the
// buddy step as the arrows do (the control subclasses the buddy).
#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u
#define UDS_ALIGNLEFT 0x0008u
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u
#define UDS_NOTHOUSANDS 0x0080u
#define UDS_HOTTRACK 0x0100u

#define UD_MAXVAL 0x7fff
#define UD_MINVAL (-UD_MAXVAL)

#define UDM_SETRANGE 0x0465u
#define UDM_GETRANGE 0x0466u
#define UDM_SETPOS 0x0467u
#define UDM_GETPOS 0x0468u
#define UDM_SETBUDDY 0x0469u
#define UDM_GETBUDDY 0x046Au
#define UDM_SETBASE 0x046Du
#define UDM_GETBASE 0x046Eu
#define UDM_SETRANGE32 0x046Fu
#define UDM_GETRANGE32 0x0470u
#define UDM_SETPOS32 0x0471u
#define UDM_GETPOS32 0x0472u

#define UDN_FIRST (-721)
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
static_assert(sizeof(NMUPDOWN) == 32);

// ---------------------------------------------------------------------------
// Trackbar. Range 0 to 100, page 20, line 1 until set. The user's moves
// change the position first, then send WM_HSCROLL (WM_VSCROLL with
// TBS_VERT) with the code, and TB_ENDTRACK after them; the position rides in
// the high word only for TB_THUMBTRACK and TB_THUMBPOSITION.
#define TBS_AUTOTICKS 0x0001u
#define TBS_VERT 0x0002u
#define TBS_HORZ 0x0000u
#define TBS_NOTICKS 0x0010u

#define TBM_GETPOS 0x0400u
#define TBM_GETRANGEMIN 0x0401u
#define TBM_GETRANGEMAX 0x0402u
#define TBM_SETPOS 0x0405u
#define TBM_SETRANGE 0x0406u
#define TBM_SETRANGEMIN 0x0407u
#define TBM_SETRANGEMAX 0x0408u
#define TBM_SETTICFREQ 0x0414u
#define TBM_SETPAGESIZE 0x0415u
#define TBM_GETPAGESIZE 0x0416u
#define TBM_SETLINESIZE 0x0417u
#define TBM_GETLINESIZE 0x0418u

#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---------------------------------------------------------------------------
// Date-time picker. Holds one SYSTEMTIME (the machine's local time when
// made) shown through its format (DTM_SETFORMATW; the window text is the
// shown text). DTS_UPDOWN pickers hold an up-down child. The user changes
// the selected field (the first one until moved with the arrow keys) and
// the picker sends DTN_DATETIMECHANGE.
#define DTS_SHORTDATEFORMAT 0x0000u
#define DTS_UPDOWN 0x0001u
#define DTS_SHOWNONE 0x0002u
#define DTS_LONGDATEFORMAT 0x0004u
#define DTS_TIMEFORMAT 0x0009u
#define DTS_APPCANPARSE 0x0010u
#define DTS_RIGHTALIGN 0x0020u

#define DTM_FIRST 0x1000u
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_SETFORMATW (DTM_FIRST + 50)

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

#define DTN_FIRST2 (-753)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;
static_assert(sizeof(NMDATETIMECHANGE) == 48);

// ---------------------------------------------------------------------------
// Image lists. Images are copied in: an icon's colour image is copied (the
// caller may destroy the icon), a bitmap strip is cut into images of the
// list's width. A list made without growth still grows by one image per add.
struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

#define ILC_MASK 0x00000001u
#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
#define ILC_COLOR 0x00000000u
#define ILC_COLORDDB 0x000000FEu
#define ILC_COLOR4 0x00000004u
#define ILC_COLOR8 0x00000008u
#define ILC_COLOR16 0x00000010u
#define ILC_COLOR24 0x00000018u
#define ILC_COLOR32 0x00000020u

// ---------------------------------------------------------------------------
// List view. Rows lie below a 24-pixel header in report view;
// LVN_ITEMCHANGING / LVN_ITEMCHANGED accompany every change of an item's
// state, by message or by the user. The view owns a tool tip that asks the
// view itself for its text (TTN_GETDISPINFOW).
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u

#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_INFOTIP 0x00000400u
#define LVS_EX_LABELTIP 0x00004000u

#define LVM_FIRST 0x1000u
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETTOOLTIPS (LVM_FIRST + 74)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_GETTOOLTIPS (LVM_FIRST + 78)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVIF_TEXT 0x00000001u
#define LVIF_IMAGE 0x00000002u
#define LVIF_PARAM 0x00000004u
#define LVIF_STATE 0x00000008u
#define LVIF_INDENT 0x00000010u

#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u
#define LVIS_STATEIMAGEMASK 0xF000u

#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008u
#define LVHT_BELOW 0x0010u

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2

#define LVFI_PARAM 0x0001u
#define LVFI_STRING 0x0002u

#define LVN_FIRST (-100)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_KEYDOWN (LVN_FIRST - 55)

#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))

struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    UINT* puColumns;
    int* piColFmt;
    int iGroup;
};
using LPLVITEMW = LVITEMW*;
static_assert(sizeof(LVITEMW) == 88 && offsetof(LVITEMW, lParam) == 40);

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
    int cxMin;
    int cxDefault;
    int cxIdeal;
};
using LPLVCOLUMNW = LVCOLUMNW*;
static_assert(sizeof(LVCOLUMNW) == 56 && offsetof(LVCOLUMNW, pszText) == 16);

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
    int iGroup;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;
static_assert(sizeof(LVHITTESTINFO) == 24);

struct LVFINDINFOW {
    UINT flags;
    LPCWSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};
static_assert(sizeof(LVFINDINFOW) == 40);

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
static_assert(sizeof(NMLISTVIEW) == 64);

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
static_assert(sizeof(NMITEMACTIVATE) == 72);

// The key records are byte-packed.
#pragma pack(push, 1)
struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
#pragma pack(pop)
using LPNMLVKEYDOWN = NMLVKEYDOWN*;
static_assert(sizeof(NMLVKEYDOWN) == 30);

// ---------------------------------------------------------------------------
// Tree view. Item handles are keys, never pointers: a deleted item's handle
// is refused. TVM_EXPAND sends no notification; a selection by message or
// by the user sends TVN_SELCHANGINGW (non-zero refuses) and TVN_SELCHANGEDW.
struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_SHOWSELALWAYS 0x0020u
#define TVS_NOTOOLTIPS 0x0080u
#define TVS_CHECKBOXES 0x0100u
#define TVS_NOSCROLL 0x2000u
#define TVS_FULLROWSELECT 0x1000u

#define TV_FIRST 0x1100u
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u

#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u
#define TVGN_LASTVISIBLE 0x000Au

#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u

#define TVIS_SELECTED 0x0002u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u

#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEM 0x0046u

#define TVN_FIRST (-400)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_DELETEITEMW (TVN_FIRST - 58)

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;
static_assert(sizeof(TVITEMW) == 56);

struct TVITEMEXW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    int iIntegral;
    UINT uStateEx;
    HWND hwnd;
    int iExpandedImage;
    int iReserved;
};
static_assert(sizeof(TVITEMEXW) == 80);

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    union {
        TVITEMEXW itemex;
        TVITEMW item;
    };
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;
static_assert(sizeof(TVINSERTSTRUCTW) == 96);

struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};
static_assert(sizeof(TVHITTESTINFO) == 24);

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;
static_assert(sizeof(NMTREEVIEWW) == 152);

// ---------------------------------------------------------------------------
// Tool tip. Tools are kept by (hwnd, uId); TTF_IDISHWND tools are windows
// (uId is the window), the others rectangles of hwnd. The record size must
// lie between the first and the third version of TOOLINFOW. A tip asked
// for a tool whose text is LPSTR_TEXTCALLBACKW sends TTN_GETDISPINFOW to the
// tool's hwnd (idFrom = uId); without TTS_NOPREFIX an "&" is removed from
// the shown text. TTF_SUBCLASS watches no mouse messages here: the user's
// hover is machine::ui::RequestTip, which asks the tool tip directly. As on
// the real control, a disabled child's window tool shows nothing (the child
// gets no mouse input); a rectangle tool of its parent covering it does.
#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u
#define TTS_NOANIMATE 0x10u
#define TTS_NOFADE 0x20u
#define TTS_BALLOON 0x40u

#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
#define TTF_RTLREADING 0x0004u
#define TTF_SUBCLASS 0x0010u
#define TTF_TRACK 0x0020u
#define TTF_ABSOLUTE 0x0080u
#define TTF_TRANSPARENT 0x0100u
#define TTF_DI_SETITEM 0x8000u

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)

#define TTN_FIRST (-520)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTW TTN_GETDISPINFOW

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
using LPTOOLINFOW = TOOLINFOW*;
using TTTOOLINFOW = TOOLINFOW;
static_assert(sizeof(TOOLINFOW) == 72);
#define TTTOOLINFOW_V1_SIZE 56u
#define TTTOOLINFOW_V2_SIZE 64u
#define TTTOOLINFOW_V3_SIZE 72u

struct NMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
using LPNMTTDISPINFOW = NMTTDISPINFOW*;
static_assert(sizeof(NMTTDISPINFOW) == 216 && offsetof(NMTTDISPINFOW, szText) == 32);

extern "C" {

// The rows a list box shows at once (LB_GETLISTBOXINFO).
PLATFORM_API DWORD WINAPI GetListBoxInfo(HWND hwnd);

// CB_GETCOMBOBOXINFO: FALSE with ERROR_INVALID_PARAMETER for a null record or
// a cbSize other than sizeof(COMBOBOXINFO), ERROR_INVALID_WINDOW_HANDLE for a
// window that is not there, ERROR_INVALID_COMBOBOX_MESSAGE for one that is
// no combo box.
PLATFORM_API BOOL WINAPI GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);

// FALSE with ERROR_INVALID_PARAMETER for a null record or a dwSize other than
// sizeof(INITCOMMONCONTROLSEX).
PLATFORM_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// A new icon of cx x cy (the caller destroys it): the system's icon for a
// null module and an IDI_ id, else the module's icon group. E_INVALIDARG for
// a null name or out pointer or a non-positive size; the loader's error as
// an HRESULT.
PLATFORM_API HRESULT WINAPI LoadIconWithScaleDown(HINSTANCE hinst, PCWSTR pszName, int cx, int cy, HICON* phico);

// Null with ERROR_INVALID_PARAMETER for a non-positive size or a negative
// count. Every list made must be destroyed (the machine counts live lists).
PLATFORM_API HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
PLATFORM_API BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
// -1 for an unknown list.
PLATFORM_API int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
PLATFORM_API BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Appends (i == -1) or replaces image i with a copy of the icon; its index,
// or -1 for an unknown list, a handle that is no icon or an index out of
// range.
PLATFORM_API int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
// Appends the images of a bitmap strip (its width in list-widths, at least
// one); the index of the first, or -1.
PLATFORM_API int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// Removes image i, or every image for -1.
PLATFORM_API BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i);
// A new icon of the list's size made of image i (the caller destroys it);
// null for an unknown list or an index out of range. The flags (ILD_) are
// accepted and do not change the image.
PLATFORM_API HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);

}  // extern "C"

inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) { return ImageList_ReplaceIcon(himl, -1, hicon); }
