// Data protection for the current user (or the machine): CryptProtectData
// seals bytes so that only the same user of the same machine root can open
// them again with CryptUnprotectData.
//
// Each user has a random 32-byte key, made on first use and kept in the
// machine database below the user's hive (HKEY_CURRENT_USER, key
// "Software\DataProtection", binary value "UserKey"); with
// CRYPTPROTECT_LOCAL_MACHINE the machine's key below HKEY_LOCAL_MACHINE is
// used instead. The blob is authenticated encryption (XChaCha20-Poly1305):
//   "KVDP" | version 1 | flags (1 byte) | key id (16 bytes, a hash of the key)
//   | nonce (24 bytes) | description length in bytes (4, little-endian)
//   | description (UTF-16LE) | cipher text with its 16-byte tag.
// Everything in front of the cipher text, and the optional entropy, is bound
// by the tag.
//
// Errors (FALSE and the last error):
//   ERROR_INVALID_PARAMETER  null input or output blob, a null pbData with a
//                            non-zero size, a description too long
//   NTE_BAD_KEY_STATE        a blob sealed with another user's (or machine's) key
//   NTE_BAD_DATA             a damaged or truncated blob, wrong entropy
//   ERROR_NOT_ENOUGH_MEMORY  LocalAlloc failed
// The output (and the description of CryptUnprotectData) is allocated with
// LocalAlloc; the caller frees it with LocalFree. Fault switches:
// "CryptProtectData", "CryptUnprotectData".
#pragma once

#include "win/types.h"

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4
#define CRYPTPROTECT_AUDIT 0x10

#define NTE_BAD_DATA ((HRESULT)0x80090005L)
#define NTE_BAD_KEY_STATE ((HRESULT)0x8009000BL)

typedef struct _CRYPTOAPI_BLOB {
    DWORD cbData;
    BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB;

typedef struct _CRYPTPROTECT_PROMPTSTRUCT {
    DWORD cbSize;
    DWORD dwPromptFlags;
    HWND hwndApp;
    LPCWSTR szPrompt;
} CRYPTPROTECT_PROMPTSTRUCT, *PCRYPTPROTECT_PROMPTSTRUCT;

extern "C" {

PLATFORM_API BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                                          PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                          DATA_BLOB* pDataOut);
PLATFORM_API BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                            PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct,
                                            DWORD dwFlags, DATA_BLOB* pDataOut);

}  // extern "C"
