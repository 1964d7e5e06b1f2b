// The version information of a file: the VERSIONINFO resource (type
// RT_VERSION, id 1) of a library, read from its compiled resources.
//   - GetFileVersionInfoSizeW: the size of the block; 0 with
//     ERROR_FILE_NOT_FOUND when the file cannot be loaded, with
//     ERROR_RESOURCE_TYPE_NOT_FOUND when it has no version resource, with
//     ERROR_BAD_FORMAT when the block does not hold a "VS_VERSION_INFO"
//     root. *lpdwHandle is set to 0.
//   - GetFileVersionInfoW: copies the block into lpData (dwLen bytes at
//     least, else FALSE with ERROR_INSUFFICIENT_BUFFER).
//   - VerQueryValueW: "\" gives the VS_FIXEDFILEINFO,
//     "\VarFileInfo\Translation" the language and code-page pairs (bytes),
//     "\StringFileInfo\llllcccc\Name" a text (length in characters with its
//     terminator). Keys
//     compare without regard to case. FALSE for a path the block lacks, and
//     for a block whose lengths do not fit: nothing outside the block is read.
// Fault switches: "GetFileVersionInfoSizeW", "GetFileVersionInfoW" fail with
// the code set.
#pragma once

#include "win/types.h"

using PUINT = UINT*;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

#define VS_FFI_SIGNATURE 0xFEEF04BDu

extern "C" {

PLATFORM_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
PLATFORM_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
PLATFORM_API BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);

}  // extern "C"
