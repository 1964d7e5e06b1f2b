// Message formatting (FormatMessageW) over a format text of the caller.
//
// Sources: FORMAT_MESSAGE_FROM_STRING only. The machine has no message
// tables: FORMAT_MESSAGE_FROM_SYSTEM fails with ERROR_MR_MID_NOT_FOUND and
// FORMAT_MESSAGE_FROM_HMODULE with ERROR_RESOURCE_TYPE_NOT_FOUND, as for a
// module without a message table. No source flag: ERROR_INVALID_PARAMETER.
//
// Format text:
//   %1 ... %99          insert n, a wide string unless a format follows
//   %n!fmt!             insert n printed with the printf format fmt: flags
//                       "-+ #0", width, precision, an optional size "l", "h",
//                       "ll" or "I64" and one of "s d i u x X o c"
//   %0                  ends the output (no further text is copied)
//   %n %r %t %b %% %. %! and "% "  line break (CR LF), CR, tab, space, '%',
//                       '.', '!', space; '%' before any other character
//                       gives that character
// Arguments: with FORMAT_MESSAGE_ARGUMENT_ARRAY an array of DWORD_PTR, insert
// n taken from element n - 1; without it a va_list* read in insert order of
// number. FORMAT_MESSAGE_IGNORE_INSERTS copies "%n" and "%n!fmt!" unchanged.
// An argument array in a block of LocalAlloc or GlobalAlloc (starting it) ends
// with the block: a text naming an insert beyond its last element fails with
// ERROR_INVALID_PARAMETER. An array elsewhere must hold every insert the text
// names, as on the real system, which cannot see its end either.
// An insert with neither arguments nor FORMAT_MESSAGE_IGNORE_INSERTS, or an
// unknown insert format, fails with ERROR_INVALID_PARAMETER.
//
// Output: the number of characters written without the terminator. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER lpBuffer is really an LPWSTR* that receives
// a block of LocalAlloc (at least nSize characters), which the caller frees
// with LocalFree; otherwise nSize characters must hold the text and its
// terminator, else 0 with ERROR_INSUFFICIENT_BUFFER. An empty result is 0
// (and no block is allocated).
#pragma once

#include <cstdarg>

#include "win/types.h"

#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u

extern "C" {

PLATFORM_API DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                         LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);

}  // extern "C"
