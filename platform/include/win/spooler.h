// The print spooler: installed printer drivers, local printers, printer
// handles with per-user access, printer data, the job queue and the forms.
//
// State lives in the machine database "<root>/machine.db" (with the registry)
// and is shared by every process of the machine. The printer data of printer
// P is the registry key
//   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\P
// ("PrinterDriverData" and its sub-keys below it), with the registry's rules:
// typed values, names compared without regard to case, sorted enumeration.
//
// Drivers: one environment, "Windows x64". The driver directory is
// "C:\Windows\System32\spool\drivers\x64"; an installed driver's files live in
// its version folder "...\x64\3" and every file name the spooler reports is a
// full path there.
//
// Access: PRINTER_ACCESS_USE is granted to everyone. PRINTER_ACCESS_ADMINISTER
// and PRINTER_ALL_ACCESS are granted to the current user
// (machine::Setting("user")) unless the printer was restricted with
// machine::SetPrinterAccess and the user was not given full access; otherwise
// OpenPrinterW fails with ERROR_ACCESS_DENIED. Writing and deleting printer
// data and DeletePrinter need a handle opened with PRINTER_ACCESS_ADMINISTER
// (or PRINTER_ALL_ACCESS, DELETE, MAXIMUM_ALLOWED when granted); otherwise
// they fail with ERROR_ACCESS_DENIED. OpenPrinterW(nullptr) opens the local
// server; calls that need a printer refuse such a handle (ERROR_INVALID_HANDLE).
//
// Buffers: the Get/Enum calls fill the caller's buffer with the structures
// first and the strings (and devmodes) they point to packed after them. Too
// small a buffer (or none) gives FALSE with ERROR_INSUFFICIENT_BUFFER and the
// needed size in *pcbNeeded; nothing is written to the buffer then. A buffer
// whose address is not aligned for the structure is accepted (the structures
// are copied in bytewise).
//
// The printer-data calls return their error code (as Windows does) instead of
// setting the last error; every other call returns FALSE (or 0) and sets the
// last error. Database failures give ERROR_CANTOPEN, ERROR_REGISTRY_CORRUPT,
// ERROR_CANTWRITE or ERROR_BUSY as described in win/registry.h.
//
// Jobs: StartDocPrinterW adds a job (status JOB_STATUS_SPOOLING); the data of
// WritePrinter goes to the host file machine::SpoolFilePath(job id)
// ("<root>/spool/<job id>.spl"); EndDocPrinter closes it and marks the job
// JOB_STATUS_PRINTED. Jobs stay in the queue until their output is written
// (SetJobW, JOB_CONTROL_SENT_TO_PRINTER) and the printer does not keep
// printed jobs, until AbortPrinter, or until the printer is deleted. A job
// whose output is written leaves the queue only once its spool file is
// removed: when it cannot be, SetJobW fails with the system's error (its
// detail naming the file) and the job stays, as a later call can end it.
// AbortPrinter and DeletePrinter likewise delete no job whose spool file
// stays (see each).
//
// Fault switches (machine::SetFault): every call but ClosePrinter has one
// under its own name ("OpenPrinterW", "GetPrinterDataExW", ...) that fails it
// with the armed error before it does anything. "RemoveSpoolFile" fails the
// removal of a job's spool file (in SetJobW, AbortPrinter and DeletePrinter,
// one file each time it is armed), as a failed unlink does.
#pragma once

#include <string>

#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

using ACCESS_MASK = DWORD;
using PSECURITY_DESCRIPTOR = void*;
using LPHANDLE = HANDLE*;

// Printer access rights.
#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ACCESS_ENUMERATE 0x00000002u
#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define JOB_ACCESS_ADMINISTER 0x00000010u
#define JOB_ACCESS_READ 0x00000020u
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040u
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)

// EnumPrintersW flags.
#define PRINTER_ENUM_DEFAULT 0x00000001u
#define PRINTER_ENUM_LOCAL 0x00000002u
#define PRINTER_ENUM_CONNECTIONS 0x00000004u
#define PRINTER_ENUM_FAVORITE 0x00000004u
#define PRINTER_ENUM_NAME 0x00000008u
#define PRINTER_ENUM_REMOTE 0x00000010u
#define PRINTER_ENUM_SHARED 0x00000020u
#define PRINTER_ENUM_NETWORK 0x00000040u
#define PRINTER_ENUM_EXPAND 0x00004000u
#define PRINTER_ENUM_CONTAINER 0x00008000u
#define PRINTER_ENUM_ICON8 0x00800000u

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080u
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100u
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200u
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400u
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800u
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000u

// Printer status.
#define PRINTER_STATUS_PAUSED 0x00000001u
#define PRINTER_STATUS_ERROR 0x00000002u
#define PRINTER_STATUS_PENDING_DELETION 0x00000004u
#define PRINTER_STATUS_OFFLINE 0x00000080u

// Job status.
#define JOB_STATUS_PAUSED 0x00000001u
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_PRINTING 0x00000010u
#define JOB_STATUS_OFFLINE 0x00000020u
#define JOB_STATUS_PAPEROUT 0x00000040u
#define JOB_STATUS_PRINTED 0x00000080u
#define JOB_STATUS_DELETED 0x00000100u
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200u
#define JOB_STATUS_USER_INTERVENTION 0x00000400u
#define JOB_STATUS_RESTART 0x00000800u
#define JOB_STATUS_COMPLETE 0x00001000u
// SetJobW commands.
#define JOB_CONTROL_SENT_TO_PRINTER 6u
#define DEF_PRIORITY 1u
#define MIN_PRIORITY 1u
#define MAX_PRIORITY 99u

// AddPrinterDriverExW copy flags.
#define APD_STRICT_UPGRADE 0x00000001u
#define APD_STRICT_DOWNGRADE 0x00000002u
#define APD_COPY_ALL_FILES 0x00000004u
#define APD_COPY_NEW_FILES 0x00000008u
#define APD_COPY_FROM_DIRECTORY 0x00000010u

// Printer-data key of the driver's own values.
#define SPLDS_DRIVER_KEY u"DsDriver"
#define SPLDS_SPOOLER_KEY u"DsSpooler"

struct PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};
using PPRINTER_INFO_1W = PRINTER_INFO_1W*;
using LPPRINTER_INFO_1W = PRINTER_INFO_1W*;

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
using PPRINTER_INFO_2W = PRINTER_INFO_2W*;
using LPPRINTER_INFO_2W = PRINTER_INFO_2W*;
static_assert(sizeof(PRINTER_INFO_2W) == 136);

struct PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
};
using PPRINTER_INFO_4W = PRINTER_INFO_4W*;
using LPPRINTER_INFO_4W = PRINTER_INFO_4W*;

struct PRINTER_INFO_5W {
    LPWSTR pPrinterName;
    LPWSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};
using PPRINTER_INFO_5W = PRINTER_INFO_5W*;
using LPPRINTER_INFO_5W = PRINTER_INFO_5W*;

// The printer's default devmode (level 8) and the user's own (level 9).
struct PRINTER_INFO_8W {
    LPDEVMODEW pDevMode;
};
using PPRINTER_INFO_8W = PRINTER_INFO_8W*;
struct PRINTER_INFO_9W {
    LPDEVMODEW pDevMode;
};
using PPRINTER_INFO_9W = PRINTER_INFO_9W*;

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    ACCESS_MASK DesiredAccess;
};
using PPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using LPPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;

struct DRIVER_INFO_1W {
    LPWSTR pName;
};
using PDRIVER_INFO_1W = DRIVER_INFO_1W*;
using LPDRIVER_INFO_1W = DRIVER_INFO_1W*;

struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};
using PDRIVER_INFO_2W = DRIVER_INFO_2W*;
using LPDRIVER_INFO_2W = DRIVER_INFO_2W*;

// pDependentFiles: zero-separated list ending with an empty string.
struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
};
using PDRIVER_INFO_3W = DRIVER_INFO_3W*;
using LPDRIVER_INFO_3W = DRIVER_INFO_3W*;
static_assert(sizeof(DRIVER_INFO_3W) == 80);

// The narrow forms of the printer and driver records: the same layouts with
// text in the machine's ANSI code page.
struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    void* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2A) == 136);

struct DRIVER_INFO_3A {
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath;
    LPSTR pDataFile;
    LPSTR pConfigFile;
    LPSTR pHelpFile;
    LPSTR pDependentFiles;
    LPSTR pMonitorName;
    LPSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_3A) == 80);

#define JOB_POSITION_UNSPECIFIED 0u

struct JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};
using PJOB_INFO_1W = JOB_INFO_1W*;
using LPJOB_INFO_1W = JOB_INFO_1W*;

struct JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;
    LPWSTR pStatus;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};
using PJOB_INFO_2W = JOB_INFO_2W*;
using LPJOB_INFO_2W = JOB_INFO_2W*;

struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};
using PDOC_INFO_1W = DOC_INFO_1W*;
using LPDOC_INFO_1W = DOC_INFO_1W*;

// One value of EnumPrinterDataExW.
struct PRINTER_ENUM_VALUESW {
    LPWSTR pValueName;
    DWORD cbValueName;  // bytes, with the terminating zero
    DWORD dwType;
    LPBYTE pData;
    DWORD cbData;
};
using PPRINTER_ENUM_VALUESW = PRINTER_ENUM_VALUESW*;

// Forms (paper sizes) of the spooler, shared by every printer of the machine.
#define FORM_USER 0x00000000u
#define FORM_BUILTIN 0x00000001u
#define FORM_PRINTER 0x00000002u

using SIZEL = SIZE;
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Sizes in thousandths of a millimetre; the imageable area counts from the
// upper left corner of the sheet.
struct FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
};
using PFORM_INFO_1W = FORM_INFO_1W*;
using LPFORM_INFO_1W = FORM_INFO_1W*;
static_assert(sizeof(FORM_INFO_1W) == 40);

extern "C" {

// Drivers. pName (the server) must be null or name this computer. Levels 2
// and 3; pName, pDriverPath, pDataFile and pConfigFile are required. Each
// file is taken from where the structure names it: a path as given; a bare
// name from the folder of pDriverPath when that is a path, else from the
// version folder "...\x64\3" or the driver directory. All files must exist
// (else ERROR_FILE_NOT_FOUND and nothing is copied or recorded); they are
// copied into the version folder, where APD_COPY_NEW_FILES (without
// APD_COPY_ALL_FILES) keeps a file that is not older than its source. Adding
// a driver that exists replaces its record (printers keep using it).
PLATFORM_API BOOL WINAPI AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo,
                                             DWORD dwFileCopyFlags);
// The same with APD_COPY_NEW_FILES, as on Windows.
PLATFORM_API BOOL WINAPI AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo);
// Level 1: the driver directory as a zero-terminated string (the folder is
// created on the host when missing).
PLATFORM_API BOOL WINAPI GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level,
                                                    LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);
// Levels 1, 2, 3 of the printer's driver; pEnvironment null or "Windows x64".
PLATFORM_API BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level,
                                           LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded);
// The narrow form, level 3 only (ERROR_INVALID_LEVEL otherwise), as
// GetPrinterA is to GetPrinterW.
PLATFORM_API BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPCSTR pEnvironment, DWORD Level,
                                           LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded);
// Levels 1, 2, 3 of every installed driver, in case-insensitive name order.
PLATFORM_API BOOL WINAPI EnumPrinterDriversW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level,
                                             LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded,
                                             LPDWORD pcReturned);
// Removes the driver's record (its files stay); ERROR_UNKNOWN_PRINTER_DRIVER
// when not installed, ERROR_PRINTER_DRIVER_IN_USE while a printer uses it.
PLATFORM_API BOOL WINAPI DeletePrinterDriverW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName);

// Printers. AddPrinterW level 2: pPrinterName, pPortName, pDriverName and
// pPrintProcessor are required (ERROR_INVALID_PARAMETER); a name that is
// empty, longer than 220 characters or holds '\' or ',' gives
// ERROR_INVALID_PRINTER_NAME; a name in use ERROR_PRINTER_ALREADY_EXISTS; a
// driver not installed ERROR_UNKNOWN_PRINTER_DRIVER. pDevMode, when given,
// becomes the printer's default devmode (dmSize + dmDriverExtra bytes).
// Returns a handle with PRINTER_ALL_ACCESS (close it with ClosePrinter).
PLATFORM_API HANDLE WINAPI AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter);
// Deletes the printer, its printer data, its jobs and their spool files. The
// handle stays to be closed; other calls on it fail with ERROR_PRINTER_DELETED.
// A job whose spool file cannot be removed stays, and the printer with it:
// the other jobs are deleted and the call fails with the system's error, its
// detail (machine::ErrorDetail) naming the files left.
PLATFORM_API BOOL WINAPI DeletePrinter(HANDLE hPrinter);
// Levels 1, 2, 4, 5 of the local printers (PRINTER_ENUM_LOCAL, or
// PRINTER_ENUM_NAME with no name or this computer's name) in case-insensitive
// name order. PRINTER_ENUM_CONNECTIONS alone lists nothing.
PLATFORM_API BOOL WINAPI EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                       LPDWORD pcbNeeded, LPDWORD pcReturned);
// Names: "P" or "\\COMPUTER\P" (this computer, any case). Unknown printer:
// ERROR_INVALID_PRINTER_NAME. pDefault null or DesiredAccess 0: PRINTER_ACCESS_USE.
PLATFORM_API BOOL WINAPI OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
// Ends an unfinished document first (as EndDocPrinter).
PLATFORM_API BOOL WINAPI ClosePrinter(HANDLE hPrinter);
// Levels 1, 2, 4, 5, 8, 9. Level 9 is the user's own default devmode of the
// printer (kept in the user's hive, "Printers\DevModePerUser", a value named
// after the printer); its pDevMode is null while the user has none.
PLATFORM_API BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                                     LPDWORD pcbNeeded);
// The narrow form, level 2 only (ERROR_INVALID_LEVEL otherwise): the texts
// of level 2 in the ANSI code page, with the same size protocol and errors as
// GetPrinterW. pDevMode is null: no narrow devmode is kept on this machine.
PLATFORM_API BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                                     LPDWORD pcbNeeded);
// Levels 8 (the printer's default devmode: needs PRINTER_ACCESS_ADMINISTER,
// else ERROR_ACCESS_DENIED) and 9 (the user's own devmode: any handle; a null
// pDevMode forgets it). Command must be 0 (ERROR_INVALID_PARAMETER); other
// levels: ERROR_INVALID_LEVEL; a devmode whose dmSize is out of range:
// ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);

// Printer change notifications. The changes watched are those of every
// printer of the machine, by this process or another one on the same
// machine: PRINTER_CHANGE_ADD_PRINTER (AddPrinterW), PRINTER_CHANGE_SET_PRINTER
// (SetPrinterW level 8 and the machine's connection setting; a user's own
// devmode is no change of the printer) and PRINTER_CHANGE_DELETE_PRINTER
// (DeletePrinter). The notification is signalled (WaitForSingleObject)
// once a watched change happened after it was made or last reset, and from
// the moment the printer handle it was made on is closed (or belongs to a
// machine root no longer in use): FindNextPrinterChangeNotification then
// reports PRINTER_CHANGE_FAILED_CONNECTION_PRINTER, whatever the filter, and
// the notification stays signalled. Asking costs no database transaction.
#define PRINTER_CHANGE_ADD_PRINTER 0x00000001u
#define PRINTER_CHANGE_SET_PRINTER 0x00000002u
#define PRINTER_CHANGE_DELETE_PRINTER 0x00000004u
#define PRINTER_CHANGE_FAILED_CONNECTION_PRINTER 0x00000008u
#define PRINTER_CHANGE_PRINTER 0x000000FFu
// A filter without a bit of the four above, fdwOptions other than 0 or
// notify options (not kept on this machine): ERROR_INVALID_PARAMETER; an
// unknown printer handle: ERROR_INVALID_HANDLE. Returns INVALID_HANDLE_VALUE
// on failure; close the notification with FindClosePrinterChangeNotification
// (CloseHandle refuses it). Fault switch (machine::SetFault):
// "FindFirstPrinterChangeNotification".
PLATFORM_API HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE hPrinter, DWORD fdwFilter, DWORD fdwOptions,
                                                              LPVOID pPrinterNotifyOptions);
// Sets *pdwChange (when given) to the watched changes since the notification
// was made or last reset and resets it; *ppPrinterNotifyInfo (when given)
// becomes null. Notify options: ERROR_INVALID_PARAMETER; a handle that is
// no notification: ERROR_INVALID_HANDLE. Fault switch:
// "FindNextPrinterChangeNotification".
PLATFORM_API BOOL WINAPI FindNextPrinterChangeNotification(HANDLE hChange, PDWORD pdwChange,
                                                           LPVOID pPrinterNotifyOptions, LPVOID* ppPrinterNotifyInfo);
PLATFORM_API BOOL WINAPI FindClosePrinterChangeNotification(HANDLE hChange);

// Printer data. pKeyName "PrinterDriverData" or "PrinterDriverData\Sub..."
// (any registry key path below the printer; not empty). Reads: pData may be
// null when nSize is 0; too small -> ERROR_MORE_DATA with *pcbNeeded := size
// and *pType set; success sets *pcbNeeded to the size. A missing key or value:
// ERROR_FILE_NOT_FOUND. Writes and deletes need PRINTER_ACCESS_ADMINISTER on
// the handle (ERROR_ACCESS_DENIED).
PLATFORM_API DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                            LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
PLATFORM_API DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                            const BYTE* pData, DWORD cbData);
PLATFORM_API DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
// Every value of the key in case-insensitive name order: an array of
// PRINTER_ENUM_VALUESW followed by the names and data. Too small:
// ERROR_MORE_DATA with *pcbEnumValues := size.
PLATFORM_API DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues,
                                             DWORD cbEnumValues, LPDWORD pcbEnumValues, LPDWORD pnEnumValues);
// The same under "PrinterDriverData".
PLATFORM_API DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                          DWORD nSize, LPDWORD pcbNeeded);
PLATFORM_API DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                                          DWORD cbData);
PLATFORM_API DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName);

// Jobs. StartDocPrinterW level 1 returns the new job id (0 on failure;
// ERROR_INVALID_PRINTER_STATE when the handle already has a document open).
// The data always goes to the job's spool file: pOutputFile is not used, so
// that no caller-given name chooses a host path. The job's user is the
// machine's user, its datatype pDatatype, else the printer's, else "RAW".
// WritePrinter without a document: ERROR_SPL_NO_STARTDOC. Under a short
// write armed with machine::SetShortWrite("WritePrinter", ...) it takes fewer
// bytes than given and succeeds with that count in *pcWritten.
PLATFORM_API DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
PLATFORM_API BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
PLATFORM_API BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
PLATFORM_API BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
PLATFORM_API BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
// Ends the handle's open document and deletes its job and spool file
// (ERROR_SPL_NO_STARTDOC without a document). When the spool file cannot be
// removed the document still ends, and the job stays in the queue marked
// JOB_STATUS_ERROR | JOB_STATUS_DELETING; the call fails with the system's
// error, its detail naming the file.
PLATFORM_API BOOL WINAPI AbortPrinter(HANDLE hPrinter);
// Levels 1 and 2 of a job of the handle's printer; another printer's or an
// unknown job id: ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                                 LPDWORD pcbNeeded);
// Level 1 with no command changes a job of the handle's printer: its
// document name (when given) and priority (MIN_PRIORITY to MAX_PRIORITY);
// Position must be JOB_POSITION_UNSPECIFIED (the queue keeps its order).
// Level 0 without job information and the command
// JOB_CONTROL_SENT_TO_PRINTER says the job's output is written (what a port
// monitor tells the spooler): a printer without
// PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS deletes the job and its spool file, one
// with it keeps both and marks the job JOB_STATUS_COMPLETE; a job not spooled
// whole (not JOB_STATUS_PRINTED) is refused with ERROR_INVALID_PARAMETER.
// Another level: ERROR_INVALID_LEVEL; another command, a priority out of
// range or another position: ERROR_INVALID_PARAMETER; an unknown job or
// another printer's: ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);

// The image name (without folder and extension) of the spooler's print host,
// the process that loads printer drivers for programs of the other bitness:
// the machine setting "print_host_image". Size protocol: the length when
// nSize characters hold it and its terminator, else the size needed
// (terminator included) and nothing written.
PLATFORM_API DWORD WINAPI GetPrintHostImageNameW(LPWSTR lpBuffer, DWORD nSize);

// Forms, level 1 (another level: ERROR_INVALID_LEVEL). hPrinter is any open
// printer or server handle; the forms are the machine's, not the printer's.
//
// EnumFormsW lists the built-in forms first, in the order of the standard
// paper numbers (position 1 "Letter", 2 "Letter Small", ... 9 "A4", ...),
// then the added forms in the order they were added; changing a form keeps
// its position, and a form added after a deletion goes to the end. Names
// compare without regard to case. Built-in forms carry FORM_BUILTIN and
// cannot be changed or deleted (ERROR_INVALID_PARAMETER); the machine setting
// "builtin_forms" may shorten their list for tests.
//
// The added forms live in the registry key
//   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Forms
// (one REG_BINARY value per form, named by it), whose last-write time thus
// changes with every form added, changed or deleted.
//
// A form given to AddFormW or SetFormW needs a name (else
// ERROR_INVALID_FORM_NAME), a positive size and an imageable area inside the
// sheet (else ERROR_INVALID_FORM_SIZE), and the flags FORM_USER or
// FORM_PRINTER (else ERROR_INVALID_PARAMETER).
//
// Rights are the current user's (machine::SetFormRights): adding needs the
// right to add forms; changing needs the right to change them; deleting needs
// the right to change forms, or the right to add them for a form this user
// added. Without it: ERROR_ACCESS_DENIED.
//
// EnumFormsW and GetFormW follow the buffer rules above (too small:
// ERROR_INSUFFICIENT_BUFFER with the size in *pcbNeeded).
PLATFORM_API BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                    LPDWORD pcReturned);
// An unknown name: ERROR_INVALID_FORM_NAME.
PLATFORM_API BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                  LPDWORD pcbNeeded);
// A name in use (built-in forms included): ERROR_FILE_EXISTS. FORM_BUILTIN in
// the flags: ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
// Changes the size and imageable area of the form named pFormName (its name,
// flags and position stay). Unknown name: ERROR_INVALID_FORM_NAME.
PLATFORM_API BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm);
// Unknown name: ERROR_INVALID_FORM_NAME.
PLATFORM_API BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);

}  // extern "C"

