// Controls of the simulated Windows machine, for the programs that set it up
// and drive it (tests, benchmarks, fuzz targets, the host program): where its
// state lives, how Windows paths map to host files, its settings, the fault
// switches that make a call fail the way the real one fails, the clock, the
// printers' users and jobs, and the built-in system libraries. Code that runs
// as a driver reaches the machine only through the "win/" headers: a target
// includes this header only when it links the platform_control target.
#pragma once

#if !defined(KVPF_PLATFORM_CONTROL)
#error "machine/machine.h is for tests, benchmarks, fuzz targets and the host program (link platform_control)"
#endif

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "win/gdi.h"
#include "win/modules.h"
#include "win/types.h"

namespace machine {

// The environment variable naming the machine root folder. When it is unset
// the root is "$XDG_DATA_HOME/kvpf-machine" (or "$HOME/.local/share/kvpf-machine").
inline constexpr const char* kRootVariable = "KVPF_MACHINE_ROOT";

// The machine root folder (absolute host path, no trailing slash). An
// in-process override set by SetRoot wins over the environment.
PLATFORM_API std::string Root();
// Replaces the root for this process (tests give each case its own root).
// Closes cached handles of the old root (registry database, settings).
// Makes the root's standard folders unless told not to: a root given back
// (a test's end restoring the one before) is not made anew, so that a
// program that worked in a root of its own writes nothing in the other.
PLATFORM_API void SetRoot(const std::string& hostFolder, bool makeStandardFolders = true);

// Creates the folders every installed machine has (Windows, System32 and the
// spooler's driver folder, the temporary folders, ProgramData, the public and
// the current user's documents). SetRoot calls it; programs that take the root
// from the environment call it at start.
PLATFORM_API void CreateStandardFolders();

// Listeners told when the root changes so that cached state (an open database)
// is dropped. Registered once by each back-end.
using RootChangedFn = void (*)();
PLATFORM_API void OnRootChanged(RootChangedFn fn);

// Maps a Windows path to a host path: "C:\temp\x" -> "<root>/drive_c/temp/x";
// "\\?\C:\x" likewise; a path without a drive stays relative to the host's
// current folder with '\' turned into '/'. Existing components are matched
// without regard to case, as the Windows file system does.
PLATFORM_API std::string HostPath(std::u16string_view windowsPath);
// The reverse for paths under the root ("<root>/drive_c/x" -> "C:\x"); other
// host paths come back with '/' turned into '\'.
PLATFORM_API std::u16string WindowsPath(const std::string& hostPath);

// Machine settings, kept in the machine database (table "settings") so that
// the host program and every process on the machine see the same ones. A
// root without a database yet shows the settings of its "<root>/machine.ini"
// (kept there by older versions, one "name=value" a line), which the database
// imports once when it is made.
// Known names and defaults:
//   user=User            computer=PRINTSERVER     acp=1252
//   country=1            measure=1 (0 metric, 1 US)  decimal=.
//   os_version=10.0.19045  language=en-US         clock= (empty: real clock;
//   else "YYYY-MM-DD hh:mm:ss" local time the clocks report, fixed)
//   utc_offset_minutes=0  oemcp= (derived from acp)  thousand= (the language's)
//   ie_protected_mode=0   print_host_image=splwow64 (the spooler's print host)
//   logpixels=96 (the screen's dots per inch)
//   component_wait_ms=60000 (GetComponentWaitLimit)
//   builtin_forms= (empty: every built-in form of the spooler; else how many
//   of them, from the first, the spooler offers: a short list for tests)
// Setting never fails: when the database cannot be read it answers with the
// values last read (or the defaults). SetSetting returns FALSE with the last
// error (and its detail) set when the value could not be stored, and with
// ERROR_INVALID_PARAMETER, nothing stored, for a value the setting does not
// take: a number setting (SettingRange) takes a whole decimal number within
// its range (an empty value only where it has no default), "user" a name
// that can be the one folder name of the user's profile (valid UTF-8 of 1
// to kMaxUserNameBytes bytes without \ / " [ ] : ; | = , + * ? < > or
// control characters, not beginning or ending with a blank nor ending with a
// dot, so neither "." nor "..", no device name as CON or COM1, with or
// without an extension, and none of the shared profile folders Public,
// Default, All Users and Default User), "clock" an empty text or a local time
// IsClockText takes, "decimal" 1 to 3 characters and "thousand" 0 to 3, none
// a digit or a control character, "os_version" MAJOR.MINOR[.BUILD] of whole
// numbers up to 4294967295, "language" an empty text or locale names (2 to
// 84 letters, digits, hyphens and underscores) separated by ; or , within
// 255 characters; the error's detail says why, with the value (at most 60
// of its characters, and its length) and the range.
PLATFORM_API std::string Setting(const std::string& name);
// Several settings, in the order named, read together as one look at the
// database: none of them can come from a later state than another.
PLATFORM_API std::vector<std::string> Settings(std::initializer_list<std::string> names);
PLATFORM_API BOOL SetSetting(const std::string& name, const std::string& value);
// Why SetSetting would refuse the value (the detail it sets), without
// touching the machine; empty when the setting takes it.
PLATFORM_API std::string SettingRefusal(const std::string& name, const std::string& value);
// The longest user name, in UTF-8 bytes. The name is a key name of the
// registry (the user's hive: one of 256 characters or more fails every
// printer command with ERROR_INVALID_PARAMETER) and a folder name of the
// host (at most 255 bytes); within this bound the profile's paths
// (C:\Users\NAME\AppData\Local\Temp\...) also keep well within MAX_PATH,
// with room for the files under them.
inline constexpr std::size_t kMaxUserNameBytes = 64;
// The least and greatest value of a number setting; false for a setting
// that holds no number.
PLATFORM_API bool SettingRange(const std::string& name, long long& lowest, long long& highest);
// A number setting's value. One stored outside its range or not a whole
// number (written by another program) is said on the standard error once
// for each value, and its default is answered (0 when it has none); an
// unset setting without a default answers 0 without a word.
PLATFORM_API DWORD SettingNumber(const std::string& name);
// The number a number setting's text stands for (a text read with Settings
// together with others), judged as SettingNumber judges the stored one: one
// outside the range or no whole number is said once and the default
// answered; 0 for a setting that holds no number.
PLATFORM_API long long NumberSettingOf(const std::string& name, const std::string& value);

// The detail of this thread's last failure where a platform call can say more
// than its error code (for the machine database: the file and SQLite's own
// reason). ErrorDetail answers only for the code the detail explains, and the
// next SetLastError clears it (unless it reports that very failure), so a
// later failure never shows a stale text; empty when there is none.
PLATFORM_API void SetErrorDetail(DWORD error, const std::string& text);
PLATFORM_API std::string ErrorDetail(DWORD error);

// Fault switches: the next `count` calls (negative: every call) of the named
// platform function fail with `error` set as the last error, as the real call
// fails. Process-wide; ClearFaults removes them all.
PLATFORM_API void SetFault(const std::string& call, DWORD error, int count = -1);
PLATFORM_API void ClearFaults();
// 0 when no fault is armed for the call; else the error (one count used up).
PLATFORM_API DWORD TakeFault(const char* call);
// Whether any fault is armed: a cheap check before building a call's name.
PLATFORM_API bool FaultsArmed();
// Short writes: the next `count` calls (negative: every call) of the named
// writing function (WritePrinter) that are given more than `limit` bytes
// write only the first `limit` of them and still succeed, reporting that
// count, as a real write may take less than it was given. ClearFaults
// removes them too.
PLATFORM_API void SetShortWrite(const std::string& call, DWORD limit, int count = -1);
// False when no short write applies to a call of `requested` bytes; else
// true with the bytes to take (one count used up).
PLATFORM_API bool TakeShortWrite(const char* call, DWORD requested, DWORD& limit);

// UTF-8 <-> UTF-16 helpers for the platform's own use (invalid input is
// replaced with U+FFFD; these are not the code-page functions).
PLATFORM_API std::string ToUtf8(std::u16string_view text);
PLATFORM_API std::u16string FromUtf8(std::string_view text);

// Text from outside (a value, a name, a line someone wrote) as a message
// quotes it, between double quotes: whole when it has at most `most`
// characters, else its first `most` characters, "..." and its length, so
// that a megabyte word does not fill the terminal ("abc..." (1048576
// bytes)). A byte that would act on the terminal or end the message instead
// of showing is written out: a line end, a return and a tab as \n, \r and
// \t, any other control character (NUL, escape, delete) and any byte that
// begins no valid UTF-8 character as \xHH, a C1 control as \u0080 to \u009F;
// a cut never splits a character.
PLATFORM_API std::string QuotedText(std::string_view text, std::size_t most = 60);

// The command line GetCommandLineW answers from now on, so that this process
// plays another one (the spooler's print host: "\"C:\\Windows\\splwow64.exe\"
// 8192"); an empty text goes back to the host process's own. Pointers
// GetCommandLineW gave before stay valid only until this call.
PLATFORM_API void SetProcessCommandLine(const std::u16string& line);

// ----- Printers -----------------------------------------------------------

// Restricts the printer's full access (PRINTER_ACCESS_ADMINISTER,
// PRINTER_ALL_ACCESS) to the users given it: once called for a printer, only
// users set with full = true get full access; PRINTER_ACCESS_USE stays open
// to all. User names compare without regard to case. False (with the last
// error) when the printer does not exist or the database fails.
PLATFORM_API bool SetPrinterAccess(const std::u16string& printer, const std::u16string& user, bool full);
// Makes the printer a shared printer reached over the network
// (PRINTER_ATTRIBUTE_SHARED and PRINTER_ATTRIBUTE_NETWORK, no longer
// PRINTER_ATTRIBUTE_LOCAL), as a connection to another computer's shared
// printer is, or a local one again. False (with the last error) when the
// printer does not exist or the database fails.
PLATFORM_API bool SetPrinterConnection(const std::u16string& printer, bool sharedNetwork);
// Adds a queued job (status 0, no data) to the printer and returns its id;
// 0 (with the last error) when the printer does not exist.
PLATFORM_API DWORD AddJob(const std::u16string& printer, const std::u16string& document,
                          const std::u16string& user);
// Host path of the job's spool file ("<root>/spool/<job id>.spl").
PLATFORM_API std::string SpoolFilePath(DWORD jobId);

// The forms a user may add and change (AddFormW, SetFormW, DeleteFormW).
// A user who may add forms may also delete the forms this user added;
// changing forms covers changing and deleting any form that is not built in.
// Users never given rights may do both. User names compare without regard to
// case; the rights are kept with the machine's settings, so every process of
// the machine sees them.
enum class FormRights { None = 0, Add = 1, Change = 2, AddAndChange = 3 };
PLATFORM_API bool SetFormRights(const std::u16string& user, FormRights rights);
PLATFORM_API FormRights GetFormRights(const std::u16string& user);

// ----- Message boxes -------------------------------------------------------

// One answer waiting for the next message box (win/msgbox.h): the button
// (IDOK, IDCANCEL, IDYES, IDNO...) and, for a box with a check box, whether
// the user ticks it.
struct MessageBoxAnswer {
    int answer = 0;
    bool tick = false;
};

// One box as it was shown: its owner, caption, text and style, whether it
// had the check box and the value name it was given, the answer the call
// returned (0 when the box refused the queued answer or was closed without
// one) and whether the check box was ticked.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::u16string caption;
    std::u16string text;
    UINT style = 0;
    bool checkBox = false;
    std::u16string valueName;
    int answer = 0;
    bool ticked = false;
};

// Adds an answer to the end of the process's queue.
PLATFORM_API void QueueMessageBoxAnswer(int answer, bool tick = false);
// The answers not used yet.
PLATFORM_API std::size_t QueuedMessageBoxAnswers();
// Every box shown since the last reset, in order.
PLATFORM_API std::vector<MessageBoxRecord> MessageBoxLog();
// Empties the queue and the log.
PLATFORM_API void ResetMessageBoxes();

// ----- Clock ---------------------------------------------------------------

// In-process clock override: a local time "YYYY-MM-DD hh:mm:ss" the clocks
// report from now on, fixed; an empty text removes the override (the setting
// "clock" then applies again). Returns false, changing nothing, when the text
// is neither empty nor a valid time.
PLATFORM_API bool SetClock(const std::string& localTime);
// Whether the text is a local time "YYYY-MM-DD hh:mm:ss" (each field of
// exactly that many decimal digits) of a day that exists, from the year
// 1601 on: the times the setting "clock" and SetClock take.
PLATFORM_API bool IsClockText(const std::string& text);

// ----- System libraries ----------------------------------------------------

// One export of a built-in system library.
struct SystemExport {
    const char* name;
    FARPROC address;
};

// Casts any function to the FARPROC that GetProcAddress hands out.
template <class F>
FARPROC ExportOf(F* function)
{
    // Through void(*)(), the one function type every other converts to
    // without a warning.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// Turns what GetProcAddress found into the function type the caller knows
// it has: machine::ProcAs<int(WINAPI*)(WORD, void*)>(proc).
template <class F>
F ProcAs(FARPROC proc)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

// Adds exports to the built-in system library of this name (file name with
// its extension, for example u"ws2_32.dll"; compared without regard to case).
// Registering a name again adds to its table; a later entry of the same
// export name wins. Safe to call during static initialisation.
PLATFORM_API void RegisterSystemModule(std::u16string_view name, std::initializer_list<SystemExport> exports);

// Registers at static-initialisation time:
//   static const machine::SystemModuleRegistration kWs2{u"ws2_32.dll", {{"WSAStartup", ...}}};
struct SystemModuleRegistration {
    SystemModuleRegistration(std::u16string_view name, std::initializer_list<SystemExport> exports)
    {
        RegisterSystemModule(name, exports);
    }
};

// ----- Debug output --------------------------------------------------------

// Every string given to OutputDebugStringW in this process, oldest first,
// until ClearDebugStrings.
PLATFORM_API std::vector<std::u16string> DebugStrings();
PLATFORM_API void ClearDebugStrings();

// ----- Resource files and scripts ----------------------------------------

// The message of the last resource file that failed to load on this
// thread ("<file>: <what>"); empty when none failed yet.
PLATFORM_API std::string LastResourceError();

// Whether such a message is also written to stderr (on by default, so that a
// script author sees it; a program that loads many broken scripts on purpose
// turns it off). Process-wide.
PLATFORM_API void EchoResourceErrors(bool on);

// Compiles a resource script (host path) into a ".res" file with the build's
// resource compiler; the scripts include "rcdefs.h" for the names of
// languages, styles and control ids. The script is read as UTF-8. The output
// is replaced only by a whole file. False with `error` holding the script's
// path and the compiler's messages.
PLATFORM_API bool CompileResourceScript(const std::string& hostScript, const std::string& hostOutput,
                                        std::string& error);
// The resource compiler the build found and the folder holding "rcdefs.h".
PLATFORM_API std::string ResourceCompilerPath();
PLATFORM_API std::string ResourceIncludeFolder();

// ----- Drawing -------------------------------------------------------------

// The drawing objects alive in the process, per kind (stock objects and the
// screen's surface not counted; icons: those the caller destroys, not the
// shared ones): a leak check reads them back to zero.
enum class GdiObjectKind { DeviceContext, Bitmap, Brush, Pen, Font, Icon, Palette };
PLATFORM_API std::size_t GdiObjectCount(GdiObjectKind kind);

// Writes the bitmap, or the one selected into the context (the screen's
// surface for the screen), as an 8-bit RGB PNG file at the host path.
// False (with the last error) when the handle is bad or the file cannot be
// written.
PLATFORM_API bool WritePng(HBITMAP bitmap, const std::string& hostPath);
PLATFORM_API bool WritePng(HDC dc, const std::string& hostPath);
// The same PNG file's bytes, for a caller that writes them itself.
PLATFORM_API bool PngBytes(HBITMAP bitmap, std::string& bytes);

// A PNG read back: pixels row by row from the top as COLORREF values.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
// False when the file is missing or not a PNG the reader takes.
PLATFORM_API bool ReadPng(const std::string& hostPath, PngImage& image);

}  // namespace machine
