// The common property-sheet UI: the sheet a printer driver's user interface
// opens, to which the core driver and its plug-ins add pages through one
// function, pfnComPropSheet, and the records of its standard tree-view page
// (items, their types, options and extended controls).
//
// CommonPropertySheetUIW opens the sheet for a caller function
// (PFNPROPSHEETUI) and calls it with a PROPSHEETUI_INFO that carries the
// sheet's handle and the function:
//   PROPSHEETUI_REASON_INIT        the caller adds its pages (below); it
//                                  answers > 0, else the sheet fails
//                                  (ERR_CPSUI_GETLASTERROR) after DESTROY.
//   PROPSHEETUI_REASON_GET_INFO_HEADER  lParam: a PROPSHEETUI_INFO_HEADER
//                                  the caller fills (the title; flags
//                                  PSUIHDRF_PROPTITLE, PSUIHDRF_NOAPPLYNOW);
//                                  it answers > 0, else the sheet fails.
//   PROPSHEETUI_REASON_SET_RESULT  lParam: a SETRESULT_INFO; a page added
//                                  through this caller's handle set its
//                                  result with CPSFUNC_SET_RESULT.
//   PROPSHEETUI_REASON_DESTROY     the sheet has closed; lParam is TRUE
//                                  after OK. Every caller, the last added
//                                  first.
// The pages are then shown in the one property-sheet frame of PropertySheetW
// (win/propsheet.h), in the order they were added, and the scenario of
// machine/ui.h drives it (ModalKind::PropertySheet). The call answers
// CPSUI_OK, CPSUI_RESTARTWINDOWS or CPSUI_REBOOTSYSTEM after OK (the last two
// when a page set that result), CPSUI_CANCEL after Cancel, or an ERR_CPSUI_
// code (negative): ERR_CPSUI_GETLASTERROR with ERROR_INVALID_PARAMETER for a
// null function, ERROR_INVALID_WINDOW_HANDLE for an owner that is no
// window; ERR_CPSUI_NO_PROPSHEETPAGE when no page was added. *pResult (when
// given) receives the caller's PROPSHEETUI_INFO Result.
//
// pfnComPropSheet(handle, function, lParam1, lParam2), with the handle a
// caller was given:
//   CPSFUNC_ADD_HPROPSHEETPAGE     lParam1: a page of
//                                  CreatePropertySheetPageW, taken over.
//   CPSFUNC_ADD_PROPSHEETPAGEW     lParam1: a PROPSHEETPAGEW; the page is
//                                  made from it (CreatePropertySheetPageW).
//   CPSFUNC_ADD_PCOMPROPSHEETUIW   lParam1: a COMPROPSHEETUI with one DLGPAGE
//                                  of the standard tree-view page (template
//                                  id DP_STD_TREEVIEWPAGE); lParam2: null or
//                                  a LONG that receives the number of pages
//                                  added (1) or the ERR_CPSUI_ code of the
//                                  record that is wrong. The page lists the
//                                  items (OPTIF_HIDE ones left out) by their
//                                  Level under the items' title, each as
//                                  "name: selection" (a drop-down list's or
//                                  list box's option text, an up-down or
//                                  slider's number, an edit box's text),
//                                  in a tree view with the control id
//                                  CPSUI_TREEVIEW_ID. The caller's callback
//                                  is called with CPSUICB_REASON_SETACTIVE,
//                                  _KILLACTIVE and _APPLYNOW as the page is
//                                  shown, left and applied, and with
//                                  _OPTITEM_SETFOCUS when the user selects
//                                  an item; an APPLYNOW answered with
//                                  CPSUICB_ACTION_NO_APPLY_EXIT stops the
//                                  Apply. The user edits the selected item
//                                  with the controls below the tree (their
//                                  ids below): the change is stored in the
//                                  item, which is marked OPTIF_CHANGEONCE,
//                                  the page is marked changed (PSM_CHANGED)
//                                  and, for an item with OPTIF_CALLBACK, the
//                                  callback gets _SEL_CHANGED (OldSel or
//                                  pOldSel: the value before) or
//                                  _ECB_CHANGED. Any callback answered with
//                                  CPSUICB_ACTION_OPTIF_CHANGED or
//                                  _REINIT_ITEMS shows the items again as
//                                  they are then (OPTIF_CHANGED is cleared).
//                                  The items array stays the caller's: it
//                                  must live while the sheet is open.
//   CPSFUNC_ADD_PFNPROPSHEETUIW    lParam1: another caller function, lParam2
//                                  its init parameter; it is called with
//                                  INIT and a handle of its own, under which
//                                  its pages are added.
//   CPSFUNC_SET_RESULT             lParam1: a handle returned for a page or
//                                  a caller; lParam2: its result. The caller
//                                  that added it gets SET_RESULT; a result of
//                                  CPSUI_RESTARTWINDOWS or CPSUI_REBOOTSYSTEM
//                                  reaches the frame (PSM_RESTARTWINDOWS,
//                                  PSM_REBOOTSYSTEM). Answers 1.
//   CPSFUNC_GET_PAGECOUNT          the number of pages added so far.
// The add functions answer the new page's (or caller's) handle, or 0: last
// error ERROR_INVALID_PARAMETER for a missing record, ERROR_INVALID_STATE
// once the sheet is shown (pages are added while it is being made). An
// unknown handle or function answers ERR_CPSUI_GETLASTERROR (-1) with
// ERROR_INVALID_HANDLE or ERROR_INVALID_FUNCTION.
//
// CommonPropertySheetUIW is also an export of the built-in "compstui.dll",
// found by name with GetProcAddress.
//
// Fault switches (machine::SetFault): "CommonPropertySheetUIW";
// "CPSFUNC_SET_RESULT" makes CPSFUNC_SET_RESULT answer ERR_CPSUI_GETLASTERROR
// with the armed error, telling no caller.
#pragma once

#include <cstddef>

#include "win/propsheet.h"
#include "win/types.h"

#ifndef ERROR_INVALID_STATE
#define ERROR_INVALID_STATE 5023L
#endif

// ----- Caller functions ----------------------------------------------------

using PFNCOMPROPSHEET = LONG_PTR(CALLBACK*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

#define PROPSHEETUI_INFO_VERSION 0x0100

#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;
static_assert(sizeof(PROPSHEETUI_INFO) == 48);
static_assert(offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8);
static_assert(offsetof(PROPSHEETUI_INFO, Result) == 40);

using PFNPROPSHEETUI = LONG(CALLBACK*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    union {
        HICON hIcon;
        ULONG_PTR IconID;
    };
};
using PPROPSHEETUI_INFO_HEADER = PROPSHEETUI_INFO_HEADER*;
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);

struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};
using PSETRESULT_INFO = SETRESULT_INFO*;
static_assert(sizeof(SETRESULT_INFO) == 24);

// The functions of pfnComPropSheet.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9

// Results of a sheet.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

// Failures.
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_ALLOCMEM_FAILED (-2)
#define ERR_CPSUI_INVALID_PDATA (-3)
#define ERR_CPSUI_INVALID_LPARAM (-4)
#define ERR_CPSUI_NULL_HINST (-5)
#define ERR_CPSUI_NULL_CALLERNAME (-6)
#define ERR_CPSUI_NULL_OPTITEMNAME (-7)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-8)
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES (-9)
#define ERR_CPSUI_CREATEPROPPAGE_FAILED (-10)
#define ERR_CPSUI_MORE_THAN_ONE_TVPAGE (-11)
#define ERR_CPSUI_MORE_THAN_ONE_STDPAGE (-12)
#define ERR_CPSUI_INVALID_PDLGPAGE (-13)
#define ERR_CPSUI_INVALID_DLGPAGE_CBSIZE (-14)
#define ERR_CPSUI_TOO_MANY_DLGPAGES (-15)
#define ERR_CPSUI_INVALID_DLGPAGEIDX (-16)
#define ERR_CPSUI_SUBITEM_DIFF_DLGPAGEIDX (-17)
#define ERR_CPSUI_NULL_POPTITEM (-18)
#define ERR_CPSUI_INVALID_OPTITEM_CBSIZE (-19)
#define ERR_CPSUI_INVALID_OPTTYPE_CBSIZE (-20)
#define ERR_CPSUI_INVALID_OPTTYPE_COUNT (-21)
#define ERR_CPSUI_NULL_POPTPARAM (-22)
#define ERR_CPSUI_INVALID_OPTPARAM_CBSIZE (-23)

// ----- Tree-view page records ----------------------------------------------

// Item types (OPTTYPE Type).
#define TVOT_2STATES 0
#define TVOT_3STATES 1
#define TVOT_UDARROW 2
#define TVOT_TRACKBAR 3
#define TVOT_SCROLLBAR 4
#define TVOT_LISTBOX 5
#define TVOT_COMBOBOX 6
#define TVOT_EDITBOX 7
#define TVOT_PUSHBUTTON 8
#define TVOT_CHKBOX 9
#define TVOT_NSTATES_EX 10

// OPTPARAM Flags.
#define OPTPF_HIDE 0x01
#define OPTPF_DISABLED 0x02
#define OPTPF_ICONID_AS_HICON 0x04

struct OPTPARAM {
    WORD cbSize;
    BYTE Flags;
    BYTE Style;
    LPWSTR pData;
    ULONG_PTR IconID;
    LPARAM lParam;
    ULONG_PTR dwReserved[2];
};
using POPTPARAM = OPTPARAM*;
static_assert(sizeof(OPTPARAM) == 48);
static_assert(offsetof(OPTPARAM, pData) == 8);

struct OPTTYPE {
    WORD cbSize;
    BYTE Type;
    BYTE Flags;
    WORD Count;
    WORD BegCtrlID;
    POPTPARAM pOptParam;
    WORD Style;
    WORD wReserved[3];
    ULONG_PTR dwReserved[3];
};
using POPTTYPE = OPTTYPE*;
static_assert(sizeof(OPTTYPE) == 48);
static_assert(offsetof(OPTTYPE, pOptParam) == 8);

struct EXTCHKBOX {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    LPWSTR pSeparator;
    LPWSTR pCheckedName;
    ULONG_PTR IconID;
    WORD wReserved[4];
    ULONG_PTR dwReserved[2];
};
using PEXTCHKBOX = EXTCHKBOX*;
static_assert(sizeof(EXTCHKBOX) == 64);

struct EXTPUSH {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    union {
        DLGPROC DlgProc;
        FARPROC pfnCallBack;
    };
    ULONG_PTR IconID;
    union {
        WORD DlgTemplateID;
        HANDLE hDlgTemplate;
    };
    ULONG_PTR dwReserved[3];
};
using PEXTPUSH = EXTPUSH*;
static_assert(sizeof(EXTPUSH) == 64);

// OPTITEM Flags.
#define OPTIF_COLLAPSE 0x00000001
#define OPTIF_HIDE 0x00000002
#define OPTIF_CALLBACK 0x00000004
#define OPTIF_CHANGED 0x00000008
#define OPTIF_CHANGEONCE 0x00000010
#define OPTIF_DISABLED 0x00000020
#define OPTIF_ECB_CHECKED 0x00000040
#define OPTIF_EXT_HIDE 0x00000080
#define OPTIF_EXT_DISABLED 0x00000100
#define OPTIF_SEL_AS_HICON 0x00000200
#define OPTIF_EXT_IS_EXTPUSH 0x00000400

struct OPTITEM {
    WORD cbSize;
    BYTE Level;
    BYTE DlgPageIdx;
    DWORD Flags;
    ULONG_PTR UserData;
    LPWSTR pName;
    union {
        LONG Sel;
        LPWSTR pSel;
    };
    union {
        PEXTCHKBOX pExtChkBox;
        PEXTPUSH pExtPush;
    };
    POPTTYPE pOptType;
    DWORD HelpIndex;
    BYTE DMPubID;
    BYTE UserItemID;
    WORD wReserved;
    void* pOIExt;
    ULONG_PTR dwReserved[3];
};
using POPTITEM = OPTITEM*;
static_assert(sizeof(OPTITEM) == 88);
static_assert(offsetof(OPTITEM, Sel) == 24);
static_assert(offsetof(OPTITEM, pOptType) == 40);
static_assert(offsetof(OPTITEM, UserItemID) == 53);

// The callback's reasons and answers.
#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_PUSHBUTTON 1
#define CPSUICB_REASON_ECB_CHANGED 2
#define CPSUICB_REASON_DLGPROC 3
#define CPSUICB_REASON_UNDO_CHANGES 4
#define CPSUICB_REASON_EXTPUSH 5
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_REASON_OPTITEM_SETFOCUS 7
#define CPSUICB_REASON_ITEMS_REVERTED 8
#define CPSUICB_REASON_ABOUT 9
#define CPSUICB_REASON_SETACTIVE 10
#define CPSUICB_REASON_KILLACTIVE 11

#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1
#define CPSUICB_ACTION_REINIT_ITEMS 2
#define CPSUICB_ACTION_NO_APPLY_EXIT 3
#define CPSUICB_ACTION_ITEMS_APPLIED 4

struct CPSUICBPARAM {
    WORD cbSize;
    WORD Reason;
    HWND hDlg;
    POPTITEM pOptItem;
    WORD cOptItem;
    WORD Flags;
    POPTITEM pCurItem;
    union {
        LONG OldSel;
        LPWSTR pOldSel;
    };
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
using PCPSUICBPARAM = CPSUICBPARAM*;
static_assert(sizeof(CPSUICBPARAM) == 64);
static_assert(offsetof(CPSUICBPARAM, pCurItem) == 32);

using _CPSUICALLBACK = LONG(CALLBACK*)(PCPSUICBPARAM pCPSUICBParam);

// The standard pages a DLGPAGE can name instead of a template of its own.
#define DP_STD_TREEVIEWPAGE 0xFFFF
#define DP_STD_DOCPROPPAGE1 0xFFFE
#define DP_STD_DOCPROPPAGE2 0xFFFD

// The tree view's control id on the standard tree-view page.
#define CPSUI_TREEVIEW_ID 0x3002
// The controls under the tree that edit the selected item; the page shows
// those that the item's type and extended control need:
//   CPSUI_TV_COMBOBOX_ID   a drop-down list of the options not OPTPF_HIDE
//                          (TVOT_2STATES, _3STATES, _LISTBOX, _COMBOBOX);
//                          choosing one sets Sel to its index, an
//                          OPTPF_DISABLED one is refused.
//   CPSUI_TV_EDIT_ID       the number of TVOT_UDARROW, _TRACKBAR and
//                          _SCROLLBAR items, with the arrows of
//   CPSUI_TV_UPDOWN_ID     (range: the second option's IconID to its lParam,
//                          else 0 to 32767; a whole number in range is
//                          taken as Sel), or the text of a TVOT_EDITBOX item,
//                          copied into pSel, whose buffer holds the second
//                          option's IconID characters with the NUL (without
//                          that the text is read-only).
//   CPSUI_TV_PUSHBUTTON_ID a TVOT_PUSHBUTTON item, labelled with its name:
//                          style PUSHBUTTON_TYPE_CALLBACK calls the function
//                          in the option's pData (the page's callback when
//                          null) with CPSUICB_REASON_PUSHBUTTON.
//   CPSUI_TV_EXTCHKBOX_ID  the item's EXTCHKBOX (pTitle; OPTIF_ECB_CHECKED
//                          follows it), CPSUICB_REASON_ECB_CHANGED.
//   CPSUI_TV_EXTPUSH_ID    its EXTPUSH (OPTIF_EXT_IS_EXTPUSH; pTitle): its
//                          pfnCallBack, or the page's callback, with
//                          CPSUICB_REASON_EXTPUSH.
// A disabled item (OPTIF_DISABLED) shows its controls disabled; OPTIF_EXT_
// HIDE and _EXT_DISABLED act on the extended control. Button kinds that run
// a dialog of their own (PUSHBUTTON_TYPE_DLGPROC and the other styles,
// EPF_PUSH_TYPE_DLGPROC) are not offered: pressing them does nothing.
#define CPSUI_TV_COMBOBOX_ID 0x3003
#define CPSUI_TV_EDIT_ID 0x3004
#define CPSUI_TV_UPDOWN_ID 0x3005
#define CPSUI_TV_PUSHBUTTON_ID 0x3006
#define CPSUI_TV_EXTCHKBOX_ID 0x3007
#define CPSUI_TV_EXTPUSH_ID 0x3008

// OPTPARAM Style of a TVOT_PUSHBUTTON item's option.
#define PUSHBUTTON_TYPE_DLGPROC 0
#define PUSHBUTTON_TYPE_CALLBACK 1
// EXTPUSH Flags.
#define EPF_PUSH_TYPE_DLGPROC 0x0001

struct DLGPAGE {
    WORD cbSize;
    WORD Flags;
    DLGPROC DlgProc;
    LPWSTR pTabName;
    ULONG_PTR IconID;
    union {
        WORD DlgTemplateID;
        HANDLE hDlgTemplate;
    };
};
using PDLGPAGE = DLGPAGE*;
static_assert(sizeof(DLGPAGE) == 40);

struct COMPROPSHEETUI {
    WORD cbSize;
    WORD Flags;
    HINSTANCE hInstCaller;
    LPWSTR pCallerName;
    ULONG_PTR UserData;
    LPWSTR pHelpFile;
    _CPSUICALLBACK pfnCallBack;
    POPTITEM pOptItem;
    PDLGPAGE pDlgPage;
    WORD cOptItem;
    WORD cDlgPage;
    ULONG_PTR IconID;
    LPWSTR pOptItemName;
    WORD CallerVersion;
    WORD OptItemVersion;
    ULONG_PTR dwReserved[4];
};
using PCOMPROPSHEETUI = COMPROPSHEETUI*;
static_assert(sizeof(COMPROPSHEETUI) == 128);
static_assert(offsetof(COMPROPSHEETUI, pfnCallBack) == 40);
static_assert(offsetof(COMPROPSHEETUI, cOptItem) == 64);
static_assert(offsetof(COMPROPSHEETUI, pOptItemName) == 80);

extern "C" {

PLATFORM_API LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                                LPDWORD pResult);

}  // extern "C"
