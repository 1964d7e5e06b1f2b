/*
 * Reads a form file from both ends to find where its body lies. Analyze scans forward line by line
 * for the language line, which gives the start of the body and a first kind, then searches the
 * file's tail backwards for the last universal exit, which gives the end. The forward scan must
 * come first, because the backward one may replace the kind it set.
 */
#include "docevent/formfile.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace Kvpf {

namespace {

// Bytes a line may hold before its line end, and the tail of the file in
// which the last universal exit must lie.
constexpr std::size_t kFormLineLimit = 1024;
constexpr DWORD kFormTailLimit = 1024;

constexpr std::string_view kPrinterLanguageLine = "@PL>";
constexpr std::string_view kPjlLanguageLine = "@PJL ENTER LANGUAGE=";
constexpr std::string_view kOwnJobEndLine = "@PJL COMMENT KVJOBINFO END";
constexpr std::string_view kUniversalExit = "\x1b%-12345X";

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Whether the bytes from `at` on begin with the text.
bool MatchesAt(const std::vector<BYTE>& bytes, std::size_t at, std::string_view text)
{
    // Testing `at` first keeps the subtraction from wrapping; a line feed as the last byte makes
    // `at` equal to the size, which simply doesn't match.
    return at <= bytes.size() && bytes.size() - at >= text.size() &&
           std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

}  // namespace

CKvFormFile::~CKvFormFile()
{
    Close();
}

bool CKvFormFile::Open(const std::u16string& path, int mode)
{
    // Kept even when the open fails, so Path and GetFileName then still name the file that was
    // tried.
    path_ = path;
    return CKvFile::Open(path, mode);
}

std::u16string CKvFormFile::GetFileName() const
{
    const std::size_t separator = path_.rfind(u'\\');
    return separator == std::u16string::npos ? path_ : path_.substr(separator + 1);
}

bool CKvFormFile::Analyze()
{
    kind_ = 0;
    fileSize_ = bodyStart_ = bodyEnd_ = 0;
    if (!IsOpen() || !FindLanguageLine() || !FindLastExit()) return false;
    // Set last, so the size stays 0 after a failed analysis.
    fileSize_ = GetSize();
    return true;
}

bool CKvFormFile::FindLanguageLine()
{
    if (Seek(0, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    DWORD position = 0;
    std::string line;
    line.reserve(kFormLineLimit + 1);
    for (;;) {
        line.clear();
        for (;;) {
            const int byte = ReadByte();
            if (byte < 0) return false;
            ++position;
            if (byte == '\n') break;
            // Room for the line's bytes and a carriage return before the
            // line feed; a longer line is refused.
            if (line.size() == kFormLineLimit + 1) return false;
            line.push_back(static_cast<char>(byte));
        }
        // 1025 stored bytes pass only if the last is a carriage return: 1024 bytes with CR LF are
        // accepted, 1025 with a bare LF are not.
        if (line.size() == kFormLineLimit + 1 && line.back() != '\r') return false;
        if (StartsWith(line, kPrinterLanguageLine)) {
            kind_ = kKindPrinterLanguage;
        } else if (StartsWith(line, kPjlLanguageLine)) {
            kind_ = kKindPjlLanguage;
        } else {
            continue;
        }
        // `position` has counted the line feed too, so a file opening with "@PL>" and LF has its
        // body at offset 5.
        bodyStart_ = position;
        return true;
    }
}

bool CKvFormFile::FindLastExit()
{
    const DWORD size = GetSize();
    const DWORD tailSize = size < kFormTailLimit ? size : kFormTailLimit;
    if (tailSize == 0 || Seek(-static_cast<LONG>(tailSize), FILE_END) == INVALID_SET_FILE_POINTER) return false;
    std::vector<BYTE> tail(tailSize);
    for (DWORD got = 0; got < tailSize;) {
        const DWORD read = Read(tail.data() + got, tailSize - got);
        if (read == 0) return false;
        got += read;
    }
    const DWORD tailStart = size - tailSize;
    bool ownJobEnd = false;
    // Going backwards, the first exit met is the file's last, and a job-end line or zero byte
    // counts only if it lies after that exit.
    for (std::size_t at = tailSize; at-- > 0;) {
        const BYTE byte = tail[at];
        if (byte == 0) return false;
        if (byte == '\n' && MatchesAt(tail, at + 1, kOwnJobEndLine)) ownJobEnd = true;
        if (byte == 0x1B && MatchesAt(tail, at, kUniversalExit)) {
            // With a 5000-byte file the tail starts at 3976, so an exit at index 1000 ends the
            // body at 4976.
            bodyEnd_ = tailStart + static_cast<DWORD>(at);
            if (ownJobEnd) kind_ = kKindOwnJobEnd;
            return true;
        }
    }
    // Before the file's start, or past the tail a universal exit may lie in.
    return false;
}

std::u16string StripFileExtension(const std::u16string& name)
{
    // Expects a bare file name: in a path, a dot in a folder name would be cut at if the file has
    // no extension. ".prn" gives an empty name.
    const std::size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

}  // namespace Kvpf
