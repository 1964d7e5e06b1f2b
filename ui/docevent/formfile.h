// A form file: a document printed to a file with this driver, whose page
// data the device keeps as a form (overlay) that later jobs print under
// their pages.
//
// Layout (text lines end with LF, optionally CR LF):
//   1. any lines, each at most 1024 bytes before its line end, up to the
//      first line that begins with "@PL>" (kind 1) or "@PJL ENTER LANGUAGE="
//      (kind 2);
//   2. the body: everything after that line up to the last universal exit
//      (ESC "%-12345X");
//   3. the end: that universal exit and what follows it, within the last
//      1024 bytes of the file. A line feed there directly followed by
//      "@PJL COMMENT KVJOBINFO END" makes the kind 3: the file carries its
//      own job end, and the body runs to the end of the file.
//
// Error style: Booleans; nothing throws.
#pragma once

#include <cstdint>
#include <string>

#include "support/kvfile.h"

namespace Kvpf {

class CKvFormFile : public CKvFile {
public:
    static constexpr std::uint16_t kKindPrinterLanguage = 1;  // "@PL>"
    static constexpr std::uint16_t kKindPjlLanguage = 2;      // "@PJL ENTER LANGUAGE="
    static constexpr std::uint16_t kKindOwnJobEnd = 3;        // "@PJL COMMENT KVJOBINFO END" after the exit

    CKvFormFile() = default;
    ~CKvFormFile() override;

    // Records the path, then opens as CKvFile does.
    bool Open(const std::u16string& path, int mode) override;
    // Finds the language line, the body and the last universal exit; false
    // for a file without them, with an over-long line, or with a zero byte
    // in its end. The fields below are valid after a true answer.
    bool Analyze();
    // The path's part after its last backslash (the whole path without one).
    std::u16string GetFileName() const;

    const std::u16string& Path() const { return path_; }
    std::uint16_t Kind() const { return kind_; }
    DWORD FileSize() const { return fileSize_; }
    DWORD BodyStart() const { return bodyStart_; }
    DWORD BodyEnd() const { return bodyEnd_; }

private:
    bool FindLanguageLine();
    bool FindLastExit();

    std::u16string path_;
    std::uint16_t kind_ = 0;
    DWORD fileSize_ = 0;
    DWORD bodyStart_ = 0;
    DWORD bodyEnd_ = 0;
};

// The name without its extension: the text before the last "." (the whole
// name when it has none).
std::u16string StripFileExtension(const std::u16string& name);

}  // namespace Kvpf
