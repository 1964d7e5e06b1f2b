// The devmode requests a core printer driver makes of its plug-ins: the size
// of the plug-in's private block, its default, the conversion of a block of
// another version and the merge of a block into a new devmode.
#pragma once

#include "win/devmode.h"
#include "win/types.h"

// Request codes of a plug-in's DevMode entry.
#define OEMDM_SIZE 1
#define OEMDM_DEFAULT 2
#define OEMDM_CONVERT 3
#define OEMDM_MERGE 4

// One request. cbBufSize is the size of the buffer at pOEMDMOut; for
// OEMDM_SIZE the plug-in stores the size of its block there.
struct OEMDMPARAM {
    DWORD cbSize;
    PVOID pdriverobj;
    HANDLE hPrinter;
    HANDLE hModule;
    PDEVMODEW pPublicDMIn;
    PDEVMODEW pPublicDMOut;
    PVOID pOEMDMIn;
    PVOID pOEMDMOut;
    DWORD cbBufSize;
};
using POEMDMPARAM = OEMDMPARAM*;
