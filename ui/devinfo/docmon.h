// The document-monitor client: the maker's separate client suite that can
// follow print jobs on the workstation. Every job the driver sends (the
// application's job after its start, the raw form job) is announced to it
// through its client library when the description allows it and the user
// turned it on; pages only probe it (open and close at once) to decide
// whether to offer its setting.
//
// The client is installed when HKEY_LOCAL_MACHINE
// "SOFTWARE\Quorra\Pellwood\Client\DocMon" names the monitor tool (default
// value, a file that exists) and the client library ("QdmApi"). The library
// is loaded on the first open of the process and kept while any handle is
// open; it is refused as a whole when one of its 14 required entry points
// is missing. The binding and its count of open handles change under one
// lock.
//
// Error style: a null handle when the client is not installed or cannot be
// initialised; Booleans for the job record; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;
class JobInfoRecord;

// The destination block of a job record (812 bytes).
struct DocMonDestinationBlock {
    std::uint32_t size;
    std::uint32_t kind;
    std::uint32_t submitTime;  // seconds since 1970, low 32 bits
    char portName[260];
    char jobId[64];
    char documentName[260];
    char faxLine1[32];
    char faxLine2[32];
    std::uint32_t staple;
    std::uint32_t delaySeconds;
    char reserved[64];
    char destination[80];
};
static_assert(sizeof(DocMonDestinationBlock) == 812);
static_assert(offsetof(DocMonDestinationBlock, portName) == 12);
static_assert(offsetof(DocMonDestinationBlock, jobId) == 272);
static_assert(offsetof(DocMonDestinationBlock, documentName) == 336);
static_assert(offsetof(DocMonDestinationBlock, faxLine1) == 596);
static_assert(offsetof(DocMonDestinationBlock, faxLine2) == 628);
static_assert(offsetof(DocMonDestinationBlock, staple) == 660);
static_assert(offsetof(DocMonDestinationBlock, delaySeconds) == 664);
static_assert(offsetof(DocMonDestinationBlock, destination) == 732);

// The job block handed to the library (608 bytes); its last field points
// to the destination block, set just before submission.
struct DocMonJobBlock {
    std::uint32_t size;
    std::uint32_t destinationCount;
    std::uint32_t value3;
    std::uint32_t value11;
    char portName[260];
    char printerName[256];
    char userName[64];
    std::uint32_t zero;
    std::uint64_t destination;
};
static_assert(sizeof(DocMonJobBlock) == 608);
static_assert(offsetof(DocMonJobBlock, portName) == 16);
static_assert(offsetof(DocMonJobBlock, printerName) == 276);
static_assert(offsetof(DocMonJobBlock, userName) == 532);
static_assert(offsetof(DocMonJobBlock, destination) == 600);

// One job's record (1496 bytes).
struct DocMonJobRecord {
    std::uint64_t handle;
    DocMonJobBlock job;
    DocMonDestinationBlock destination;
    char clientId[64];
    std::uint8_t submitted;
    std::uint8_t unused;
    std::uint16_t delayedStart;  // hour * 256 + minute
};
static_assert(sizeof(DocMonJobRecord) == 1496);
static_assert(offsetof(DocMonJobRecord, job) == 8);
static_assert(offsetof(DocMonJobRecord, destination) == 616);
static_assert(offsetof(DocMonJobRecord, clientId) == 1428);
static_assert(offsetof(DocMonJobRecord, submitted) == 1492);
static_assert(offsetof(DocMonJobRecord, delayedStart) == 1494);

// The older record for libraries without "QdmSetQdmDataEx": a 536-byte head
// and one 660-byte record per destination.
inline constexpr std::size_t kDocMonOldHeadSize = 536;
inline constexpr std::size_t kDocMonOldDestinationSize = 660;
// The load error when a required entry point is missing.
inline constexpr int kDocMonMissingEntry = -996;

// A handle of the document-monitor client, or null.
HANDLE OpenDocMon(int mode);
// The same; `error` 0 when the library cannot be loaded, -996 when a
// required entry point is missing.
HANDLE OpenDocMonEx(int mode, int& error);
// The result of "QdmUnInitializeDocMon"; 0 for null or without a binding.
int CloseDocMon(HANDLE handle);
// Whether the library loaded now has "QdmSetQdmDataEx".
bool DocMonHasNewerRecord();

void DocMonJobInit(DocMonJobRecord& record);
// Closes an open handle first, then as DocMonJobInit.
void DocMonJobReset(DocMonJobRecord& record);
// Opens a handle, creates the job and client ids and fills the record from
// the job information and the settings; false (the record reset) when the
// monitor cannot follow the job.
bool DocMonJobStart(DocMonJobRecord& record, JobInfoRecord& jobInfo, IDeviceModelMgr& model);
void DocMonJobFillFromJobInfo(DocMonJobRecord& record, JobInfoRecord& jobInfo);
void DocMonJobFillFromSettings(DocMonJobRecord& record, IDeviceModelMgr& model);
void DocMonJobFillFaxInfo(DocMonJobRecord& record, const JobInfoRecord& jobInfo);
// Stamps the submission time (and a delayed start's wait) and hands the
// record to the library; the submitted flag tells whether it was accepted.
void DocMonJobSubmit(DocMonJobRecord& record);
// Shows the monitor for the handle when the library can.
void DocMonExec(HANDLE handle);

// The job kind of a job type ("Fax" needs the job-control text's
// destination attribute line).
std::uint32_t DocMonJobKind(const std::string& jobType, const std::string& jobControlText);
// Seconds from the local time of day (seconds since midnight) to the next
// start at the time of day `delayedStart` (support/timeofday.h): tomorrow
// when the minute is already past; never negative; 0 for a number that is
// no time of day.
std::uint32_t DocMonDelaySeconds(std::uint32_t secondsOfDay, std::uint16_t delayedStart);

}  // namespace Kvpf
