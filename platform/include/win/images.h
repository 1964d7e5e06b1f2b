// Pictures loaded from resource libraries and files: LoadImageW, LoadIconW,
// LoadBitmapW.
//
// Bitmaps come from RT_BITMAP resources (a DIB without its file header) or,
// with LR_LOADFROMFILE, from bitmap files (a Windows path as the name, the
// module ignored). Icons come from RT_GROUP_ICON resources and their RT_ICON
// images, or from icon files. Every header is checked against the data it
// describes (sizes, offsets, colour tables, pixel rows, the icon's AND
// mask); data that does not hold up fails with ERROR_INVALID_DATA. Only
// uncompressed (BI_RGB) pictures of 1, 4, 8, 16, 24 or 32 bits are read;
// icon images stored as PNG are refused the same way.
//
// A bitmap is a new object of the drawing table (win/gdi.h) that the caller
// deletes with DeleteObject: a DIB section in the picture's own format with
// LR_CREATEDIBSECTION, else a 32-bit device bitmap (1 bit with
// LR_MONOCHROME). An icon is an icon of the drawing table too (win/gdi.h:
// GetIconInfo, DrawIconEx), its colour image a 32-bit device bitmap, its hot
// spot its centre, counted with the drawing objects
// (machine::GdiObjectKind::Icon); the caller destroys it with DestroyIcon,
// except a shared one (LR_SHARED, and every LoadIconW), which is the same
// handle for every load of that resource, stays alive through DestroyIcon
// for as long as the process runs and is not counted. Of an icon group the
// image nearest the asked size is taken (cx/cy 0: the default icon size 32
// with LR_DEFAULTSIZE or from LoadIconW, else the first image's size), the
// one with most colours among equals; the image keeps its size.
#pragma once

#include "win/gdi.h"  // HICON, DestroyIcon, GetIconInfo
#include "win/resources.h"  // MAKEINTRESOURCEW
#include "win/types.h"

#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u

#define LR_DEFAULTCOLOR 0x00000000u
#define LR_MONOCHROME 0x00000001u
#define LR_LOADFROMFILE 0x00000010u
#define LR_LOADTRANSPARENT 0x00000020u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_VGACOLOR 0x00000080u
#define LR_LOADMAP3DCOLORS 0x00001000u
#define LR_CREATEDIBSECTION 0x00002000u
#define LR_SHARED 0x00008000u

// The system's icons, loaded with a null module (drawn by the platform).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

extern "C" {
// Null with the last error: the lookup's (ERROR_MOD_NOT_FOUND,
// ERROR_RESOURCE_DATA_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND), ERROR_FILE_NOT_FOUND for a missing file,
// ERROR_INVALID_DATA for a picture that does not hold up,
// ERROR_INVALID_PARAMETER for another image type (cursors are not read) or a
// null name. Fault switch "LoadImageW".
PLATFORM_API HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
// LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED).
PLATFORM_API HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// LoadImageW(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0).
PLATFORM_API HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
}
