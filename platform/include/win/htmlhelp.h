// The HTML help viewer: HtmlHelpW opens a compiled help file at a topic
// ("file.chm::/topic.htm"). Nothing is shown on this machine: the request is
// recorded (machine/ui.h lists them) and a help window stands for the viewer.
#pragma once

#include "win/types.h"

#define HH_DISPLAY_TOPIC 0x0000u
#define HH_DISPLAY_TOC 0x0001u
#define HH_DISPLAY_INDEX 0x0002u
#define HH_HELP_CONTEXT 0x000Fu
#define HH_CLOSE_ALL 0x0012u

extern "C" {

// The viewer's window (class "HH Parent", titled with the file), or null
// when the help file does not exist on the machine (or the command is not
// one above); HH_CLOSE_ALL destroys the viewer windows of the calling thread
// and answers null. Every call is recorded, failed ones too.
PLATFORM_API HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

}  // extern "C"
