// Activation contexts: the side-by-side assemblies a module's manifest asks
// for (CreateActCtxW, AddRefActCtx, ReleaseActCtx, ActivateActCtx,
// DeactivateActCtx).
//
// CreateActCtxW reads the manifest resource (RT_MANIFEST) of a module: the
// loaded module hModule with ACTCTX_FLAG_HMODULE_VALID, else the library
// lpSource loaded as data for the call; the resource lpResourceName with
// ACTCTX_FLAG_RESOURCE_NAME_VALID, else id 1. The manifest must be
// well-formed XML whose root element is "assembly". The context is
// reference-counted: created with one reference, ReleaseActCtx of the last
// one frees it. Errors (INVALID_HANDLE_VALUE and the last error):
// ERROR_INVALID_PARAMETER for a null record, a cbSize below the fields up to
// hModule, or neither a module nor a source; the module's error when the
// source cannot be loaded or hModule is no loaded module;
// ERROR_RESOURCE_TYPE_NOT_FOUND when the module has no manifest at all,
// ERROR_RESOURCE_NAME_NOT_FOUND when it has none of that name,
// ERROR_SXS_CANT_GEN_ACTCTX when the manifest is no assembly manifest.
//
// ActivateActCtx pushes the context on the calling thread's stack and gives
// a cookie; DeactivateActCtx pops it (the cookie must be the top one:
// ERROR_SXS_INVALID_DEACTIVATION otherwise). A handle that is no live
// context is refused with ERROR_INVALID_HANDLE (ReleaseActCtx and
// AddRefActCtx ignore it, as they return nothing).
//
// Fault switch (machine::SetFault): "CreateActCtxW".
#pragma once

#include "win/types.h"

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001u
#define ACTCTX_FLAG_LANGID_VALID 0x00000002u
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004u
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008u
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010u
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020u
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080u

#ifndef ERROR_SXS_CANT_GEN_ACTCTX
#define ERROR_SXS_CANT_GEN_ACTCTX 14001L
#endif
#ifndef ERROR_SXS_INVALID_DEACTIVATION
#define ERROR_SXS_INVALID_DEACTIVATION 14086L
#endif

// The manifest resource ids of a library (the one a DLL's isolation uses).
#define CREATEPROCESS_MANIFEST_RESOURCE_ID 1
#define ISOLATIONAWARE_MANIFEST_RESOURCE_ID 2

struct ACTCTXW {
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource;
    USHORT wProcessorArchitecture;
    LANGID wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName;
    LPCWSTR lpApplicationName;
    HMODULE hModule;
};
using PACTCTXW = ACTCTXW*;
using PCACTCTXW = const ACTCTXW*;
static_assert(sizeof(ACTCTXW) == 56);

extern "C" {
PLATFORM_API HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx);
PLATFORM_API void WINAPI AddRefActCtx(HANDLE hActCtx);
PLATFORM_API void WINAPI ReleaseActCtx(HANDLE hActCtx);
PLATFORM_API BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie);
PLATFORM_API BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie);
}
