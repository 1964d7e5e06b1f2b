// The device's bidirectional-communication program (the bidi program): the
// per-user values it reads under the printer's key "Printer Bidi", the
// count of open printing-preferences sheets kept there, and its launch
// through the shell.
//
// The program is only ever a plain file name in the description's folder
// ("*BidiEXE:"), started with the printer's name in double quotes: a name
// with a path part, or a printer name holding '"', is not launched. The
// community name ("SNMPCNString") is written for the program only, sealed
// for the user with CryptProtectData (binary), and never logged.
//
// Error style: Booleans; nothing is shown to the user.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// The printer's per-user sub-key of the bidi program.
class CBidiRecord {
public:
    CBidiRecord(HANDLE printer, std::u16string subKey) : printer_(printer), subKey_(std::move(subKey)) {}
    HANDLE Printer() const { return printer_; }
    const std::u16string& SubKey() const { return subKey_; }
    bool WriteString(const std::u16string& name, const std::u16string& text);
    bool WriteDword(const std::u16string& name, DWORD value);
    bool ReadDword(const std::u16string& name, DWORD& value);
    // A text sealed for the current user (CryptProtectData over its UTF-16LE
    // bytes), stored as binary; the reader opens it the same way and fails
    // on a blob of another user or a damaged one.
    bool WriteProtectedString(const std::u16string& name, const std::u16string& text);
    bool ReadProtectedString(const std::u16string& name, std::u16string& text);

private:
    HANDLE printer_;
    std::u16string subKey_;
};

inline constexpr const char16_t* kBidiSubKey = u"Printer Bidi";

class CBidiExe {
public:
    CBidiExe() = default;
    virtual ~CBidiExe() = default;

    // The printer, its name and the program's path; false without a printer,
    // name, description or a usable "*BidiEXE:".
    bool Init(IDataMgr& data);
    // Starts the program (with " -u" after the quoted printer name when
    // `updateOption` is set); false when the shell refused it.
    virtual bool Launch(bool updateOption);
    // Writes the program's values in order, stopping at the first that
    // cannot be read or written; true when all six were written.
    static bool ReadBidiSettings(CBidiRecord& record, IDataMgr& data);

    const std::u16string& ProgramPath() const { return programPath_; }

private:
    HANDLE printer_ = nullptr;
    std::u16string printerName_;
    std::u16string programPath_;
};

// A printer's name from the spooler (level 4); empty when it cannot be read.
std::u16string GetSpoolerPrinterName(HANDLE printer);

}  // namespace Kvpf
