// The base of the job-control line generators: one small object per group
// of attributes that reads settings and the job-information record and
// appends its lines, if any, in the form of the output mode.
//
// One rule holds for every value put into a line: a value holding a carriage
// return, a line feed, a double quote or an escape byte would end the line or
// the quoted value early and let the rest be read as commands of its own, so
// the writers write no line for it (where a generator has a fallback value,
// it writes that instead). A line longer than 1,023 bytes is not written
// either.
//
// Error style: generators never fail; what cannot be read is left out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "idevicemodelmgr.h"
#include "jobinforecord.h"

namespace Kvpf {

enum JclOutputMode : std::int32_t {
    kJclNoOutput = 0,
    kJclBareAttributes = 1,
    kJclPjlSetOnly = 2,
    kJclFullHeader = 3,
};

enum PdlKind : std::int32_t {
    kPdlPostScript = 0,
    kPdlPclXl = 1,
    kPdlPlw = 2,
};

enum JobKind : std::int32_t {
    kJobNormal = 0,
    kJobSecure = 1,
    kJobSample = 2,
    kJobDelayed = 3,
    kJobFax = 4,
    kJobMailbox = 5,
    kJobForm = 6,
};

// Keys of the string-limit table.
enum StringLimitKey : std::uint16_t {
    kLimitHostName = 1,
    kLimitJobOwner = 2,
    kLimitDocumentTitle = 7,
    kLimitHeldJobName = 8,
    kLimitDocumentNameComment = 9,
};

struct StringLimitRow {
    std::uint16_t key;
    std::uint32_t flags;
    std::uint16_t minimum;
    std::uint16_t maximum;
};

inline constexpr std::array<StringLimitRow, 6> kStringLimits = {{
    {kLimitHostName, 0x8000F, 0, 32},
    {kLimitJobOwner, 0xC000F, 0, 32},
    {kLimitDocumentTitle, 0xE000F, 0, 64},
    {kLimitHeldJobName, 0xE000F, 0, 64},
    {kLimitDocumentNameComment, 0xE000F, 0, 260},
    {0, 0, 0, 0},
}};

// The longest line a writer writes, without its line end.
inline constexpr std::size_t kPjlMaxLine = 1023;

// True when the value may stand inside a job-control line: no carriage
// return, line feed, double quote or escape byte.
bool IsSafePjlValue(std::string_view value);
bool IsSafePjlValue(std::u16string_view value);

// The job kind that a job-type text names.
JobKind JobKindFromText(std::string_view jobType);

class CPjlAttr {
public:
    CPjlAttr(IDeviceModelMgr& manager, JobInfoRecord& record);
    virtual ~CPjlAttr();
    CPjlAttr(const CPjlAttr&) = delete;
    CPjlAttr& operator=(const CPjlAttr&) = delete;

    // Appends the generator's lines; the base writes nothing.
    virtual void Write(std::string& out);

    std::string MakeString(JclOutputMode mode);
    std::string MakeStringWithLineEnd(JclOutputMode mode, PdlKind kind);
    std::string MakeStringWithData(JclOutputMode mode, PdlKind kind, const std::int32_t* bookletType);

    // --- For the generators.
    JobKind PjlAttrGetJobType() const;
    // The current option, else the first "DefaultOption"; false when both fail.
    bool PjlAttrGetDefaultOption(const std::string& feature, std::string& option);
    bool PjlAttrSetStringLimit(std::uint16_t key, std::uint16_t maximum);
    // The limit row's check on the text, which it may cut in place.
    bool PjlAttrValidateString(std::uint16_t key, std::string& text, std::uint16_t& status);
    // The same on a wide text through the ANSI code page; a cut text is
    // copied back.
    bool PjlAttrValidateWideString(std::uint16_t key, std::u16string& text, std::uint16_t& status);
    // Reads "*MaxLength:" of the option into the row; false when it cannot
    // be read (the generator then writes nothing).
    bool PjlAttrReadMaxLength(const std::string& feature, const std::string& option, std::uint16_t key);

    void PjlAttrWritePjlSet(std::string& out, std::string_view key, std::string_view value, bool quoted);
    void PjlAttrWriteJobName(std::string& out, std::u16string_view value);
    void PjlAttrWriteJobAttr(std::string& out, std::string_view key, std::string_view value);
    void PjlAttrWriteJobAttrWide(std::string& out, std::string_view key, std::u16string_view value);
    void PjlAttrWriteRawJobAttr(std::string& out, std::string_view text);
    // A fixed line in every mode, with the line end.
    void WriteLine(std::string& out, std::string_view line);

    // Settings: true when the setting can be read.
    bool Read(const char* feature, std::string& value);
    bool ReadWide(const char* feature, std::u16string& value);
    // The setting can be read and is exactly `value`.
    bool Is(const char* feature, std::string_view value);

    IDeviceModelMgr& Manager() { return manager_; }
    JobInfoRecord& Record() { return record_; }
    JclOutputMode Mode() const { return mode_; }
    PdlKind Pdl() const { return pdl_; }
    const std::string& LineEnd() const { return lineEnd_; }
    const std::int32_t* BookletType() const { return bookletType_; }

private:
    const StringLimitRow* Row(std::uint16_t key) const;

    IDeviceModelMgr& manager_;
    JobInfoRecord& record_;
    JclOutputMode mode_ = kJclFullHeader;
    PdlKind pdl_ = kPdlPostScript;
    const std::int32_t* bookletType_ = nullptr;
    std::string lineEnd_ = "\r\n";
    std::array<StringLimitRow, kStringLimits.size()> limits_ = kStringLimits;
};

}  // namespace Kvpf
