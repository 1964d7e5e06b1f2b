// The job data of an application's job that is rendered later (the print
// host for 32-bit applications, job-data mode 3): written as the job's
// hand-over file directly, or through a separate job-information job, a
// one-page job on the same printer made by this plug-in ("DocEventCreateJobType"
// 1 in its devmode, priority 99) whose rendering plug-in writes the file
// named by 'FPDn' with the block of 'FPDj' and prints nothing.
//
// Error style: HRESULT (S_OK or E_FAIL) at these entry points; a null
// context for a job that could not be started.
#pragma once

#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class CPrinterContext;

// What the separate job is made from: the application's printer handle, the
// driver kind, the application's job id, the printer's context and the
// document-event object's devmode copy.
struct JobInfoJobRequest {
    HANDLE printer;
    int driverKind;
    DWORD jobId;
    const CPrinterContext* context;
    const std::vector<BYTE>* devmode;
};

// Whether the printer is both shared and a network printer (its level-5
// attributes); false when they cannot be read, `known` telling so.
bool IsSharedNetworkPrinter(HANDLE printer, bool& known);
// The hand-over file name of the job (the printer's job information);
// E_FAIL when the job cannot be read.
HRESULT GetJobInfoFileName(HANDLE printer, DWORD jobId, std::u16string& name);

// Sets "DocEventCreateJobType" to 1 in the devmode's plug-in block, read
// under the context's core; 0 when the value was stored.
HRESULT SetDocEventCreateJobType(HANDLE printer, const CPrinterContext* context, std::vector<BYTE>& devmode,
                                 int driverKind);

// The started separate job's device context (its first page begun), or null.
HDC CreateJobInfoPrintJob(HANDLE printer, const CPrinterContext* context, const std::vector<BYTE>& devmode,
                          int driverKind);

// 'FPDn' with the application's job's file name, then 'FPDj' with the block.
HRESULT SendJobInfoEscapes(HANDLE printer, HDC dc, DWORD jobId, DWORD size, const BYTE* block);

// The whole separate job: made, given its escapes, ended and deleted.
HRESULT SendJobInfoJob(const JobInfoJobRequest& request, DWORD size, const BYTE* block);

}  // namespace Kvpf
