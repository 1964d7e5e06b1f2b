// The spooler's document events: what GDI tells a printer driver's user
// interface about each printer device context (made, reset, documents and
// pages, escapes, deleted), the event codes and the structures passed with
// them. The driver answers each event with DOCUMENTEVENT_SUCCESS,
// DOCUMENTEVENT_UNSUPPORTED or DOCUMENTEVENT_FAILURE; a failure at
// DOCUMENTEVENT_STARTDOC or DOCUMENTEVENT_STARTDOCPOST fails StartDocW.
#pragma once

#include <cstddef>

#include "win/devmode.h"
#include "win/types.h"

#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_QUERYFILTER 14
#define DOCUMENTEVENT_LAST 15

#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

// DOCUMENTEVENT_QUERYFILTER's output: the events the driver wants, written
// into aDocEventCall (cElementsAllocated entries long).
struct DOCEVENT_FILTER {
    UINT cbSize;
    UINT cElementsAllocated;
    UINT cElementsNeeded;
    UINT cElementsReturned;
    DWORD aDocEventCall[1];
};
static_assert(offsetof(DOCEVENT_FILTER, cElementsAllocated) == 4);
static_assert(offsetof(DOCEVENT_FILTER, cElementsReturned) == 12);
static_assert(offsetof(DOCEVENT_FILTER, aDocEventCall) == 16);

// DOCUMENTEVENT_CREATEDCPRE's input: the context about to be made (bIC for
// an information context).
struct DOCEVENT_CREATEDCPRE {
    PWSTR pszDriver;
    PWSTR pszDevice;
    PDEVMODEW pdm;
    BOOL bIC;
};

// DOCUMENTEVENT_ESCAPE's input: an application's ExtEscape before the device
// sees it.
struct DOCEVENT_ESCAPE {
    int iEscape;
    int cjInput;
    PVOID pvInData;
};
