// The debug log: one text file per user, "<the user's temporary
// folder>DEBUG_LOG\DEBUG_LOG.txt", to which every process of the user that
// loads a plug-in appends (nothing is written when that folder cannot be
// had). What is written is
// decided by a mask that each process reads once, from the key "Log" of the
// section "Log" of the driver's ".cfg" profile (decimal or "0x" hexadecimal
// text); a mask of 0 leaves the file unopened for the rest of the process.
//
// CLog is a short-lived narrow stream over the process's one file buffer. One
// lock guards the process state, the file and every write, so lines of
// different threads never interleave within a line. The file is opened only
// as a regular file: a path that names a link, a folder or anything else is
// refused and nothing is written.
//
// The dumps write one field a line: the name left-justified in 25 columns,
// "=  ", the value. They never write a password: the public devmode has
// none, and the private dump names four paper and output features only.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

#include "win/devmode.h"

namespace Kvpf {

class IDeviceModelMgr;

// Mask bits.
inline constexpr std::int32_t kLogPublicDevmode = 0x1;     // DumpPublicDevmode with each devmode logged
inline constexpr std::int32_t kLogDmFields = 0x2;          // DumpDmFields with each devmode logged
inline constexpr std::int32_t kLogPrivateSettings = 0x4;   // the private settings with each devmode
inline constexpr std::int32_t kLogMergeOut = 0x1000000;    // after OEMDM_MERGE: the output devmode
inline constexpr std::int32_t kLogConvertIn = 0x2000000;   // before OEMDM_CONVERT: the input devmode
inline constexpr std::int32_t kLogPropertySheets = 0x4000000;  // around DocumentPropertySheets

class CLog : public std::ostream {
public:
    // Opens the log on the first construction in the process (reads the mask,
    // opens the file when the mask is not 0), then holds the log's lock until
    // destruction: write whole dumps through one CLog.
    CLog();
    ~CLog() override;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // The mask read for this process (0 until a CLog was constructed).
    static std::int32_t Mask();
    // Whether the file is open for writing.
    static bool IsWriting();
    // The ".cfg" path the mask is read from; the first path given in the
    // process stays (the first devmode handler stores it).
    static void SetProfilePath(const std::u16string& cfgPath);
    // The path SetProfilePath kept (empty before one).
    static std::u16string ProfilePath();
    // Forgets the mask, the profile path and the open file, as in a new
    // process (the host program and tests run several printers in one).
    static void ResetProcessState();

private:
    std::unique_lock<std::recursive_mutex> lock_;
    std::streambuf* previous_ = nullptr;
};

// One dump line: `name` left-justified in 25 columns, "=  ", `value`, a line
// end; the stream is flushed.
void WriteLogField(std::ostream& out, const std::string& name, const std::string& value);

// "<PublicDevmode>" and one line per DEVMODEW field; "lpDevmode = NULL" for none.
void DumpPublicDevmode(std::ostream& out, const DEVMODEW* devmode);
// "<dmFields>" and "ON"/"OFF" for each of the 29 named bits; "lpDevmode = NULL" for none.
void DumpDmFields(std::ostream& out, const DEVMODEW* devmode);

// Reads a feature's current option; false when the model has none.
using LogOptionReader = std::function<bool(const char* feature, std::string& option)>;
// "<PrivateDevmode>" and "OutputBin", "OutputMethod", "OutputColor",
// "BypassPaperType" (left out under a PostScript description, whose
// "PDLKind" default is "PS") as read; a failed read writes
// "Failed to get the setting of <feature>".
void DumpPrivateDevmode(std::ostream& out, const LogOptionReader& readOption, bool postScript);
// The same through a device-model manager.
void DumpManagerSettings(std::ostream& out, IDeviceModelMgr& manager);

}  // namespace Kvpf
