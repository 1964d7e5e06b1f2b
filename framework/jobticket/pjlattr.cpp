/*
 * Turns print settings and job-record texts into job-control lines. A public Make call stores the
 * output mode, and where given the PDL kind and booklet pointer, in the object, then runs the
 * virtual Write on an empty string. A generator's Write reads settings through the manager, may
 * check texts against the object's own limit table, and hands values to the PjlAttrWrite helpers.
 * Those consult the stored mode, refuse unsafe values and pass finished lines to WriteLine, which
 * adds the stored line end.
 */
#include "pjlattr.h"

#include <vector>

#include "pjlstring.h"
#include "support/convert.h"
#include "win/nls.h"

namespace Kvpf {
namespace {

// The wide text in the ANSI code page; false when a character has no
// mapping or the conversion fails.
bool ToAnsi(std::u16string_view text, std::string& converted)
{
    converted.clear();
    // WideCharToMultiByte fails on a zero length, so empty text must succeed here rather than look
    // like a conversion error.
    if (text.empty()) return true;
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, &usedDefault);
    if (needed <= 0 || usedDefault) return false;
    converted.resize(static_cast<std::size_t>(needed));
    return WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted.data(), needed,
                               nullptr, nullptr) == needed;
}

}  // namespace

bool IsSafePjlValue(std::string_view value)
{
    return value.find_first_of("\r\n\"\x1B") == std::string_view::npos;
}

bool IsSafePjlValue(std::u16string_view value)
{
    return value.find_first_of(u"\r\n\"\x1B") == std::u16string_view::npos;
}

JobKind JobKindFromText(std::string_view jobType)
{
    static constexpr struct {
        std::string_view text;
        JobKind kind;
    } kKinds[] = {{"NormalPrint", kJobNormal}, {"SecurePrint", kJobSecure}, {"SamplePrint", kJobSample},
                  {"DelayedPrint", kJobDelayed}, {"Fax", kJobFax},       {"SaveToMailBox", kJobMailbox},
                  {"Form", kJobForm}};
    for (const auto& row : kKinds)
        if (row.text == jobType) return row.kind;
    // Matching is exact and case-sensitive; an empty or unlisted text counts as a normal job.
    return kJobNormal;
}

CPjlAttr::CPjlAttr(IDeviceModelMgr& manager, JobInfoRecord& record) : manager_(manager), record_(record) {}

CPjlAttr::~CPjlAttr() = default;

void CPjlAttr::Write(std::string&) {}

std::string CPjlAttr::MakeString(JclOutputMode mode)
{
    // Only the mode changes: PDL kind, line end and booklet pointer keep the values of an earlier
    // call, or their initial ones.
    mode_ = mode;
    std::string out;
    Write(out);
    return out;
}

std::string CPjlAttr::MakeStringWithLineEnd(JclOutputMode mode, PdlKind kind)
{
    mode_ = mode;
    pdl_ = kind;
    lineEnd_ = kind == kPdlPostScript ? "\r\n" : "\n";
    std::string out;
    Write(out);
    return out;
}

std::string CPjlAttr::MakeStringWithData(JclOutputMode mode, PdlKind kind, const std::int32_t* bookletType)
{
    // The pointer is kept, not the number, so the caller's integer must outlive every later Write
    // that reads it.
    bookletType_ = bookletType;
    return MakeStringWithLineEnd(mode, kind);
}

JobKind CPjlAttr::PjlAttrGetJobType() const
{
    return JobKindFromText(JobInfoGetString(record_, kJobInfoJobType));
}

bool CPjlAttr::PjlAttrGetDefaultOption(const std::string& feature, std::string& option)
{
    // Only S_OK counts; any other result, even a success code such as S_FALSE, falls through to
    // the default.
    if (manager_.GetOptionA(feature, option) == S_OK) return true;
    std::vector<std::string> defaults;
    if (manager_.GetFeatureAttributeList(feature, "DefaultOption", defaults) != S_OK || defaults.empty())
        return false;
    option = defaults.front();
    return true;
}

const StringLimitRow* CPjlAttr::Row(std::uint16_t key) const
{
    for (const StringLimitRow& row : limits_) {
        // Key 0 marks the end of the table, so it can never be looked up as a limit.
        if (row.key == 0) break;
        if (row.key == key) return &row;
    }
    return nullptr;
}

bool CPjlAttr::PjlAttrSetStringLimit(std::uint16_t key, std::uint16_t maximum)
{
    auto* row = const_cast<StringLimitRow*>(Row(key));
    if (row == nullptr) return false;
    // Changes this object's copy of the table; kStringLimits and other generators keep their
    // maximum.
    row->maximum = maximum;
    return true;
}

bool CPjlAttr::PjlAttrValidateString(std::uint16_t key, std::string& text, std::uint16_t& status)
{
    // Set before the lookup so that a key without a row still leaves a defined status.
    status = kPjlStringEmpty;
    const StringLimitRow* row = Row(key);
    if (row == nullptr) return false;
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    const bool passed = ValidatePjlString(buffer.data(), row->flags, row->minimum, row->maximum, status) == 1;
    // Copied back even when the check fails, and only up to the first zero byte, so callers must
    // not count on the original text afterwards.
    text = buffer.data();
    return passed;
}

bool CPjlAttr::PjlAttrValidateWideString(std::uint16_t key, std::u16string& text, std::uint16_t& status)
{
    std::string converted;
    if (!ToAnsi(text, converted)) {
        status = kPjlStringBlank;
        return false;
    }
    if (!PjlAttrValidateString(key, converted, status)) return false;
    const std::u16string back = MultiByteToWideString(converted, CP_ACP);
    // A round trip that grew is not a cut, so the caller's text then stays as it was.
    if (back.size() <= text.size()) text = back;
    return true;
}

bool CPjlAttr::PjlAttrReadMaxLength(const std::string& feature, const std::string& option, std::uint16_t key)
{
    std::vector<std::string> values;
    if (manager_.GetOptionAttributeList(feature, option, "*MaxLength:", values) != S_OK || values.empty())
        return false;
    std::uint32_t maximum = 0;
    if (!ParseWholeNumber(values.front(), maximum)) maximum = 0;
    // Clamped before narrowing: 70000 would otherwise wrap to 4464. Text that is no number gives
    // 0, which is still stored as the maximum.
    if (maximum > 0xFFFF) maximum = 0xFFFF;
    return PjlAttrSetStringLimit(key, static_cast<std::uint16_t>(maximum));
}

void CPjlAttr::WriteLine(std::string& out, std::string_view line)
{
    // The limit covers the whole line without its end. The JOBATTR wrapper takes 19 bytes, so a
    // 1,010-byte attribute is written bare but dropped in the full header, at 1,029. Content is
    // not checked here; callers do that first.
    if (line.size() > kPjlMaxLine) return;
    out.append(line);
    out.append(lineEnd_);
}

void CPjlAttr::PjlAttrWritePjlSet(std::string& out, std::string_view key, std::string_view value, bool quoted)
{
    if (mode_ != kJclPjlSetOnly && mode_ != kJclFullHeader) return;
    if (!IsSafePjlValue(value)) return;
    std::string line = "@PJL SET ";
    line.append(key).append("=");
    if (quoted) line.append("\"");
    line.append(value);
    if (quoted) line.append("\"");
    WriteLine(out, line);
}

void CPjlAttr::PjlAttrWriteJobName(std::string& out, std::u16string_view value)
{
    if (mode_ != kJclPjlSetOnly && mode_ != kJclFullHeader) return;
    if (!IsSafePjlValue(value)) return;
    // The converted bytes are checked again in PjlAttrWritePjlSet, because an ANSI conversion can
    // map another wide character to a plain double quote.
    PjlAttrWritePjlSet(out, "JOBNAME", WideToMultiByteString(value, CP_ACP), true);
}

void CPjlAttr::PjlAttrWriteJobAttr(std::string& out, std::string_view key, std::string_view value)
{
    if (!IsSafePjlValue(value)) return;
    std::string attribute = "@";
    attribute.append(key).append("=").append(value);
    // Key BKLT with value OFF gives @BKLT=OFF bare and @PJL SET JOBATTR="@BKLT=OFF" in the full
    // header; the other modes write nothing.
    if (mode_ == kJclBareAttributes)
        WriteLine(out, attribute);
    else if (mode_ == kJclFullHeader)
        WriteLine(out, "@PJL SET JOBATTR=\"" + attribute + "\"");
}

void CPjlAttr::PjlAttrWriteJobAttrWide(std::string& out, std::string_view key, std::u16string_view value)
{
    if (!IsSafePjlValue(value)) return;
    PjlAttrWriteJobAttr(out, key, WideToMultiByteString(value, CP_ACP));
}

void CPjlAttr::PjlAttrWriteRawJobAttr(std::string& out, std::string_view text)
{
    // The text must bring its own "@" and key, as none is added. Empty text is refused, or the
    // full header would carry an empty JOBATTR.
    if (text.empty() || !IsSafePjlValue(text)) return;
    if (mode_ == kJclBareAttributes)
        WriteLine(out, text);
    else if (mode_ == kJclFullHeader)
        WriteLine(out, "@PJL SET JOBATTR=\"" + std::string(text) + "\"");
}

bool CPjlAttr::Read(const char* feature, std::string& value)
{
    if (manager_.GetOptionA(feature, value) == S_OK) return true;
    // Leaves no stale or partial value for callers that ignore the result.
    value.clear();
    return false;
}

bool CPjlAttr::ReadWide(const char* feature, std::u16string& value)
{
    if (manager_.GetOptionW(feature, value) == S_OK) return true;
    value.clear();
    return false;
}

bool CPjlAttr::Is(const char* feature, std::string_view value)
{
    std::string current;
    // An unreadable setting matches nothing, not even an empty value, so a negated test is also
    // true when the read fails.
    return Read(feature, current) && current == value;
}

}  // namespace Kvpf
