// Message boxes: MessageBoxW and the shell's SHMessageBoxCheckW, the box the
// user may ask not to see again.
//
// The machine is headless. When a scenario of modal loops is set
// (machine/ui.h), the box is a dialog over its owner (disabled meanwhile)
// with the text, a button per answer it offers and, for SHMessageBoxCheckW,
// the check box "do not show again" (machine::ui::kMessageBoxCheckId); the
// scenario is called with ModalKind::MessageBox and answers by clicking a
// button (the answer is the button's id), ticking the check box first where
// it wants to. A box it leaves open is closed without a choice (below). The
// queue is not touched then. Without a scenario a box is answered from a
// queue of answers the test or the host program sets up beforehand
// (machine::QueueMessageBoxAnswer). Every box shown is logged
// (machine::MessageBoxLog). One queue and one log per process.
//
// Queued answers: the next one, when the box offers it (MB_OK offers IDOK;
// MB_OKCANCEL IDOK and IDCANCEL; MB_ABORTRETRYIGNORE IDABORT, IDRETRY and
// IDIGNORE; MB_YESNOCANCEL IDYES, IDNO and IDCANCEL; MB_YESNO IDYES and IDNO;
// MB_RETRYCANCEL IDRETRY and IDCANCEL; MB_CANCELTRYCONTINUE IDCANCEL,
// IDTRYAGAIN and IDCONTINUE). A queued answer the box does not offer is used
// up and gives 0 (last error ERROR_INVALID_PARAMETER). With nothing queued
// the box is closed as a user closes it without choosing: IDCANCEL when it
// offers Cancel, else 0.
//
// Failures (0, nothing logged): an owner that is neither null nor a window
// gives ERROR_INVALID_WINDOW_HANDLE; a button type beyond
// MB_CANCELTRYCONTINUE gives ERROR_INVALID_MSGBOX_STYLE.
//
// A null caption is shown (and logged) as "Error", as the system does.
//
// SHMessageBoxCheckW is also an export of the built-in "shlwapi.dll", found
// by name with GetProcAddress.
//
// Fault switches (machine::SetFault): "MessageBoxW", "SHMessageBoxCheckW".
#pragma once

#include "win/types.h"

// Buttons.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
// Default button and modality.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// The buttons' answers (the dialog manager knows the first two as well).
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

#define ERROR_INVALID_MSGBOX_STYLE 1438L

extern "C" {

// Shows the box with the text and caption over the owner (null: the
// desktop) and answers the button chosen, or 0 (see above).
PLATFORM_API int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// The narrow form: text and caption in the ANSI code page, then as
// MessageBoxW (logged with the wide texts).
PLATFORM_API int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// The same box with a check box "do not show this again". When the current
// user's store of such choices (HKEY_CURRENT_USER\<kDontShowAgainKeyPath>,
// win/shell.h) holds a value named pszRegVal, the box is not shown: the call
// answers iDefault at once and logs nothing. Otherwise the box is shown; an
// answer given with the check box ticked stores the REG_SZ value "no" under
// that name, so that later calls answer iDefault. A null or empty pszRegVal:
// 0 with ERROR_INVALID_PARAMETER.
PLATFORM_API int WINAPI SHMessageBoxCheckW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType, int iDefault,
                                           LPCWSTR pszRegVal);

}  // extern "C"
