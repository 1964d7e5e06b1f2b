// Security identifiers, access tokens and the owner of a file. Every process
// of the machine runs as the machine's user (setting "user"); a user's SID is
// the same in every process of the machine. A file made through the platform
// (CreateFileW, CopyFileW) records the SID of the user who made it; a file
// put in place from outside (an installer's copy, the host) has none and
// answers the local Administrators group as its owner, as files the system
// installs do.
#pragma once

#include "win/types.h"

#define ERROR_NOACCESS 998L
#define ERROR_NO_TOKEN 1008L
#define ERROR_INVALID_SID 1337L

using PSECURITY_DESCRIPTOR = void*;
using PACL = void*;
using SECURITY_INFORMATION = DWORD;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};

struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};
static_assert(sizeof(SID) == 12, "SID is 8 bytes and its sub-authorities");
using PSID = void*;

#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15
#define SECURITY_MAX_SID_SIZE (8 + 4 * SID_MAX_SUB_AUTHORITIES)

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};

struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};
static_assert(sizeof(TOKEN_USER) == 16, "TOKEN_USER is a SID pointer and its attributes");

enum TOKEN_INFORMATION_CLASS {
    TokenUser = 1,
    TokenGroups = 2,
    TokenPrivileges = 3,
    TokenOwner = 4,
};

enum SE_OBJECT_TYPE {
    SE_UNKNOWN_OBJECT_TYPE = 0,
    SE_FILE_OBJECT = 1,
    SE_SERVICE = 2,
    SE_PRINTER = 3,
    SE_REGISTRY_KEY = 4,
    SE_LMSHARE = 5,
    SE_KERNEL_OBJECT = 6,
};

#define OWNER_SECURITY_INFORMATION 0x00000001u
#define GROUP_SECURITY_INFORMATION 0x00000002u
#define DACL_SECURITY_INFORMATION 0x00000004u
#define SACL_SECURITY_INFORMATION 0x00000008u

#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_QUERY_SOURCE 0x0010u
#define TOKEN_ADJUST_PRIVILEGES 0x0020u
#define TOKEN_READ 0x00020008u

// The header of a self-relative security descriptor; the parts named by
// offsets follow it in the same block.
struct SECURITY_DESCRIPTOR_RELATIVE {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    DWORD Owner;
    DWORD Group;
    DWORD Sacl;
    DWORD Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20, "self-relative descriptor header");
#define SE_SELF_RELATIVE 0x8000u

extern "C" {

// The pseudo handle of the calling process ((HANDLE)-1); closing it does
// nothing.
PLATFORM_API HANDLE WINAPI GetCurrentProcess();
// The access token of the calling process (GetCurrentProcess): FALSE with
// ERROR_INVALID_HANDLE for any other handle, ERROR_NOACCESS for a null
// TokenHandle. The token holds the user as it was when it was opened; it is
// closed by CloseHandle.
PLATFORM_API BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// Only TokenUser is answered (ERROR_INVALID_PARAMETER for other classes): a
// TOKEN_USER followed by the SID it points to. A buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and the size needed in *ReturnLength; a token
// opened without TOKEN_QUERY fails with ERROR_ACCESS_DENIED.
PLATFORM_API BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                             LPVOID TokenInformation, DWORD TokenInformationLength,
                                             PDWORD ReturnLength);
PLATFORM_API BOOL WINAPI IsValidSid(PSID pSid);
// Length in bytes of a valid SID (0 for an invalid one).
PLATFORM_API DWORD WINAPI GetLengthSid(PSID pSid);
// TRUE when both SIDs are valid and equal; FALSE with ERROR_SUCCESS when they
// differ, with ERROR_INVALID_SID when either is not a valid SID.
PLATFORM_API BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2);
// The owner of an open file (SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION):
// a self-relative descriptor allocated with LocalAlloc (freed by the caller
// with LocalFree) in *ppSecurityDescriptor, *ppsidOwner pointing into it.
// Answers a Windows error code: ERROR_INVALID_HANDLE for a handle that is no
// open file, ERROR_INVALID_PARAMETER without ppSecurityDescriptor or for
// information other than the owner, ERROR_CALL_NOT_IMPLEMENTED for another
// object type.
PLATFORM_API DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE ObjectType,
                                          SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                                          PACL* ppDacl, PACL* ppSacl, PSECURITY_DESCRIPTOR* ppSecurityDescriptor);

}  // extern "C"
