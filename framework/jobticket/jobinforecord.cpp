// The field table, field access and the serialised form of the
// job-information record.
#include "jobinforecord.h"

#include <cstring>
#include <vector>

#include "win/littleendian.h"
#include "win/nls.h"
#include "win/sysinfo.h"

namespace Kvpf {
namespace {

// Capacity is in bytes and, for a text, includes the terminator. No offset is kept here;
// JobInfoSetDefaults derives it from the rows before.
struct FieldRow {
    std::uint32_t type;
    std::uint32_t capacity;
};

// Fields 1 to 24 in layout order.
constexpr std::array<FieldRow, kJobInfoFieldCount> kFieldTable = {{
    {kJobInfoDoubleWord, 4},  // 1 spooler job id
    {kJobInfoText, 261},      // 2 document name
    {kJobInfoText, 257},      // 3 user name
    {kJobInfoText, 257},      // 4 printer name
    {kJobInfoText, 16},       // 5 host name
    {kJobInfoText, 41},       // 6 network address
    {kJobInfoText, 261},      // 7 port name
    {kJobInfoWord, 2},        // 8 pages per sheet
    {kJobInfoWord, 2},        // 9 tab-margin shift flag
    {kJobInfoText, 129},      // 10 document-monitor job identifier
    {kJobInfoText, 81},       // 11 destination name
    {kJobInfoText, 64},       // 12 job-owner name setting
    {kJobInfoText, 64},       // 13 job-owner password, stored form
    {kJobInfoText, 64},       // 14 job-owner string of the helper library
    {kJobInfoText, 64},       // 15 host-address attribute text
    {kJobInfoBlock, 536},     // 16 account block
    {kJobInfoText, 64},       // 17 job type
    {kJobInfoText, 64},       // 18 secure-print user id
    {kJobInfoText, 64},       // 19 secure-print passcode, stored form
    {kJobInfoText, 64},       // 20 no content
    {kJobInfoText, 129},      // 21 mail-notice address
    {kJobInfoText, 25712},    // 22 prepared job-control text
    {kJobInfoText, 32},       // 23 first fax helper line
    {kJobInfoText, 32},       // 24 second fax helper line
}};

// Evaluated at compile time, so a row changed without the matching size constants stops the build.
constexpr std::size_t TableDataSize()
{
    std::size_t total = 0;
    for (const FieldRow& row : kFieldTable) total += row.capacity;
    return total;
}
static_assert(TableDataSize() == kJobInfoDataSize);
static_assert(kJobInfoHeaderSize + kJobInfoFieldCount * kJobInfoRecordHeaderSize + kJobInfoDataSize ==
              kJobInfoMaxSerializedSize);

// The common gate of field access: index 0, an index above the last field and a record without
// data give null. Descriptors are addressed by the field number itself, so slot 0 stands for no
// field.
const JobInfoDescriptor* Field(const JobInfoRecord& record, std::uint32_t index)
{
    if (index < 1 || index > kJobInfoFieldCount || !record.data) return nullptr;
    return &record.descriptors[index];
}

}  // namespace

std::u16string ReadAccountSlot(const AccountBlock& block, const AccountSlot& slot)
{
    return win::LoadLe16Text(std::span<const BYTE>(block).subspan(slot.offset, slot.bytes));
}

// Text that is too long is cut without notice; the slot always ends in a zero unit.
void WriteAccountSlot(AccountBlock& block, const AccountSlot& slot, std::u16string_view text)
{
    std::memset(block.data() + slot.offset, 0, slot.bytes);
    // One unit is kept for the terminator: a slot of 64 bytes takes 31 units of text.
    const std::size_t room = slot.bytes / 2 - 1;
    for (std::size_t i = 0; i < text.size() && i < room; ++i) win::StoreLe16(block, slot.offset + 2 * i, text[i]);
}

std::uint32_t AccountFlags(const AccountBlock& block)
{
    return win::LoadLe32(block);
}

// The flags fill the first four bytes of the block; the rest is not touched.
void SetAccountFlags(AccountBlock& block, std::uint32_t flags)
{
    win::StoreLe32(block, 0, flags);
}

void JobInfoCreate(JobInfoRecord& record)
{
    record.data = std::make_unique<BYTE[]>(kJobInfoDataSize);
    JobInfoSetDefaults(record);
}

// Afterwards Field returns null for this record, so getters report nothing and setters fail until
// the data area is made again.
void JobInfoRelease(JobInfoRecord& record)
{
    record.data.reset();
    record.totalSize = 0;
    record.descriptors = {};
}

// Resets the record to its starting state and also works on a released one, because it allocates
// the data area when there is none. Existing content is lost; the settings manager and password
// key stay.
void JobInfoSetDefaults(JobInfoRecord& record)
{
    if (!record.data) record.data = std::make_unique<BYTE[]>(kJobInfoDataSize);
    std::memset(record.data.get(), 0, kJobInfoDataSize);
    record.totalSize = static_cast<std::uint32_t>(kJobInfoDataSize);
    record.descriptors = {};
    std::uint32_t offset = 0;
    // Offsets are running sums of the capacities: field 1 lies at 0, field 2 at 4, field 3 at 265
    // and field 4 at 522. Each field starts as absent. The table's order therefore fixes the
    // layout.
    for (std::uint32_t index = 1; index <= kJobInfoFieldCount; ++index) {
        const FieldRow& row = kFieldTable[index - 1];
        record.descriptors[index] = {index, row.type, row.capacity, offset, false};
        offset += row.capacity;
    }
    const AccountBlock empty{};
    // Marks the block as present although it is all zeros, so it is serialised from the start.
    JobInfoSetBytes(record, kJobInfoAccountBlock, empty.data(), empty.size());
    // The fixed names go in first. A system call that fails, or a name the setter refuses, then
    // leaves them standing.
    JobInfoSetString(record, kJobInfoUserName, "UnknownUser");
    JobInfoSetString(record, kJobInfoHostName, "UnknownHost");

    WCHAR user[UNLEN + 1] = {};
    DWORD userSize = UNLEN + 1;
    if (GetUserNameW(user, &userSize)) JobInfoSetWideString(record, kJobInfoUserName, user);
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerSize = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computerSize)) JobInfoSetWideString(record, kJobInfoHostName, computer);
}

// Returns 0 for an absent field, the full capacity for numbers and blocks, and the used bytes with
// terminator for a text. A present but empty text has size 1, which keeps it apart from an absent
// one; "abc" has size 4.
std::size_t JobInfoGetFieldSize(const JobInfoRecord& record, std::uint32_t index)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || !field->present) return 0;
    if (field->type != kJobInfoText) return field->capacity;
    const char* text = reinterpret_cast<const char*>(record.data.get() + field->offset);
    // The bound keeps the result within the capacity even if the stored bytes hold no terminator.
    return strnlen(text, field->capacity - 1) + 1;
}

// The pointer leads into the record's own data, so it ends with JobInfoRelease and its text
// changes when the field is set again. It is never null.
const char* JobInfoGetString(const JobInfoRecord& record, std::uint32_t index)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || !field->present || field->type != kJobInfoText) return "";
    return reinterpret_cast<const char*>(record.data.get() + field->offset);
}

// The buffer size is in bytes. An absent field, or one that is not a text, gives an empty string
// and true, provided its size fits.
bool JobInfoGetWideString(const JobInfoRecord& record, std::uint32_t index, WCHAR* buffer, std::size_t bufferBytes)
{
    const std::size_t size = JobInfoGetFieldSize(record, index);
    // A stored byte becomes at most one wide unit, so two bytes for each are enough: "abc" asks
    // for 8. The second test leaves room for a lone terminator when the size is 0.
    if (buffer == nullptr || bufferBytes < 2 * size || bufferBytes < 2) return false;
    const char* text = JobInfoGetString(record, index);
    if (*text == 0) {
        buffer[0] = 0;
        return true;
    }
    // Length -1 converts up to and including the terminator, and the room is given in units, hence
    // the division.
    const int written = MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, static_cast<int>(bufferBytes / 2));
    return written > 0;
}

std::u16string JobInfoGetWide(const JobInfoRecord& record, std::uint32_t index)
{
    const std::size_t size = JobInfoGetFieldSize(record, index);
    if (size == 0) return {};
    std::vector<WCHAR> buffer(size + 1);
    if (!JobInfoGetWideString(record, index, buffer.data(), buffer.size() * 2)) return {};
    return buffer.data();
}

// The buffer must have room for a whole account block. An absent block is delivered as zeros and
// still counts as success.
bool JobInfoCopyAccountBlock(const JobInfoRecord& record, BYTE* buffer)
{
    const std::size_t size = JobInfoGetFieldSize(record, kJobInfoAccountBlock);
    if (size > kAccountBlockSize || buffer == nullptr) return false;
    std::memset(buffer, 0, kAccountBlockSize);
    if (size > 0) std::memcpy(buffer, record.data.get() + record.descriptors[kJobInfoAccountBlock].offset, size);
    return true;
}

// Fails for an absent field or one of another type, and then leaves the value unchanged, so
// callers can preset a default.
bool JobInfoGetWord(const JobInfoRecord& record, std::uint32_t index, std::uint16_t& value)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || !field->present || field->type != kJobInfoWord) return false;
    value = win::LoadLe16({record.data.get() + field->offset, 2});
    return true;
}

// Same contract as JobInfoGetWord; JobInfoCollect relies on it for its preset job id.
bool JobInfoGetDoubleWord(const JobInfoRecord& record, std::uint32_t index, std::uint32_t& value)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || !field->present || field->type != kJobInfoDoubleWord) return false;
    value = win::LoadLe32({record.data.get() + field->offset, 4});
    return true;
}

// All setters end here. It checks the index and the capacity but not the type, which the typed
// setters test first. Data shorter than the field leave the bytes behind them as they were, so
// readers of a text must stop at its terminator.
bool JobInfoSetBytes(JobInfoRecord& record, std::uint32_t index, const void* data, std::size_t length)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || data == nullptr || length > field->capacity) return false;
    std::memcpy(record.data.get() + field->offset, data, length);
    record.descriptors[index].present = true;
    return true;
}

bool JobInfoSetString(JobInfoRecord& record, std::uint32_t index, const char* text)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || field->type != kJobInfoText || text == nullptr) return false;
    // The terminator is stored too, so a field of 261 bytes takes 260 characters; a longer text is
    // refused and the old one stays.
    return JobInfoSetBytes(record, index, text, std::strlen(text) + 1);
}

bool JobInfoSetWideString(JobInfoRecord& record, std::uint32_t index, std::u16string_view text)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || field->type != kJobInfoText) return false;
    // WideCharToMultiByte fails on a length of 0, so an empty text is stored directly.
    if (text.empty()) return JobInfoSetString(record, index, "");
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    // The capacity test counts converted bytes, not wide units: a character that converts to two
    // bytes takes up two.
    if (needed <= 0 || static_cast<std::size_t>(needed) + 1 > field->capacity) return false;
    // With an explicit length the conversion writes no terminator; the extra zero byte is it.
    std::vector<char> converted(static_cast<std::size_t>(needed) + 1, 0);
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted.data(), needed, nullptr,
                            nullptr) != needed)
        return false;
    // A converted text with a zero inside would be stored cut; store what a
    // reader would see.
    return JobInfoSetString(record, index, converted.data());
}

bool JobInfoSetWord(JobInfoRecord& record, std::uint32_t index, std::uint16_t value)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || field->type != kJobInfoWord) return false;
    BYTE bytes[2];
    // Written byte by byte in little-endian order, as the getter and the serialised form expect.
    win::StoreLe16(bytes, 0, value);
    return JobInfoSetBytes(record, index, bytes, 2);
}

bool JobInfoSetDoubleWord(JobInfoRecord& record, std::uint32_t index, std::uint32_t value)
{
    const JobInfoDescriptor* field = Field(record, index);
    if (field == nullptr || field->type != kJobInfoDoubleWord) return false;
    BYTE bytes[4];
    win::StoreLe32(bytes, 0, value);
    return JobInfoSetBytes(record, index, bytes, 4);
}

// Must count just what JobInfoSerialize writes, so both take their sizes from JobInfoGetFieldSize.
// Index 0 has size 0 and adds nothing.
std::size_t JobInfoSerializedSize(const JobInfoRecord& record)
{
    std::size_t total = kJobInfoHeaderSize;
    for (std::uint32_t index = 0; index <= kJobInfoFieldCount; ++index) {
        const std::size_t size = JobInfoGetFieldSize(record, index);
        if (size > 0) total += kJobInfoRecordHeaderSize + size;
    }
    return total;
}

// Returns the bytes written, or 0 without touching the buffer when it is null or too small. Only
// present fields are written, in index order.
std::size_t JobInfoSerialize(const JobInfoRecord& record, BYTE* buffer, std::size_t bufferSize)
{
    const std::size_t total = JobInfoSerializedSize(record);
    if (buffer == nullptr || bufferSize < total) return 0;
    const std::span<BYTE> out(buffer, total);
    // The records go first and the header last, because the count is known only after the loop.
    std::size_t at = kJobInfoHeaderSize;
    std::uint32_t count = 0;
    for (std::uint32_t index = 1; index <= kJobInfoFieldCount; ++index) {
        const std::size_t size = JobInfoGetFieldSize(record, index);
        if (size == 0) continue;
        const JobInfoDescriptor& field = record.descriptors[index];
        win::StoreLe32(out, at, index);
        win::StoreLe32(out, at + 4, field.type);
        win::StoreLe32(out, at + 8, static_cast<std::uint32_t>(size));
        std::memcpy(buffer + at + kJobInfoRecordHeaderSize, record.data.get() + field.offset, size);
        // A text is written up to its terminator.
        if (field.type == kJobInfoText) buffer[at + kJobInfoRecordHeaderSize + size - 1] = 0;
        // Records are not padded, so the next one may start at an odd position.
        at += kJobInfoRecordHeaderSize + size;
        ++count;
    }
    win::StoreLe32(out, 0, kJobInfoMagic);
    win::StoreLe32(out, 4, kJobInfoVersion);
    win::StoreLe32(out, 8, count);
    // The payload length leaves out the header; JobInfoDeserialize finds the end of the records
    // with it.
    win::StoreLe32(out, 12, static_cast<std::uint32_t>(total - kJobInfoHeaderSize));
    return total;
}

// Needs a record that already has its data area. Broken framing returns false before a field is
// changed. A record with an unknown index, too much data or an unterminated text is skipped while
// the others still count. Fields that do not occur in the input keep their values.
bool JobInfoDeserialize(JobInfoRecord& record, const BYTE* bytes, std::size_t byteCount)
{
    if (bytes == nullptr || byteCount < kJobInfoHeaderSize || !record.data) return false;
    const std::span<const BYTE> in(bytes, byteCount);
    if (win::LoadLe32(in) != kJobInfoMagic || win::LoadLe32(in, 4) != kJobInfoVersion) return false;
    const std::uint32_t count = win::LoadLe32(in, 8);
    const std::uint32_t payload = win::LoadLe32(in, 12);
    // The size test above keeps this subtraction from wrapping. Bytes behind the payload are
    // allowed and ignored.
    if (payload > byteCount - kJobInfoHeaderSize) return false;
    const std::size_t end = kJobInfoHeaderSize + payload;

    // First pass: every record lies inside the payload.
    struct Accepted {
        std::uint32_t index;
        std::size_t at;
        std::uint32_t length;
    };
    std::vector<Accepted> accepted;
    std::size_t at = kJobInfoHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The position never passes the end, so the difference is the true remainder.
        if (end - at < kJobInfoRecordHeaderSize) return false;
        const std::uint32_t index = win::LoadLe32(in, at);
        // The type word at offset 4 is not read; the field table decides the type.
        const std::uint32_t length = win::LoadLe32(in, at + 8);
        at += kJobInfoRecordHeaderSize;
        // Comparing with the remainder, and not adding to the position, keeps a huge length from
        // overflowing.
        if (length > end - at) return false;
        const JobInfoDescriptor* field = Field(record, index);
        const bool fits = field != nullptr && length <= field->capacity;
        const bool terminated = fits && (field->type != kJobInfoText ||
                                         (length > 0 && std::memchr(bytes + at, 0, length) != nullptr));
        if (fits && terminated) accepted.push_back({index, at, length});
        // A skipped record is stepped over as well, so the next is read from its proper place.
        at += length;
    }
    // Input order is kept: when an index occurs twice, the later record is written over the
    // earlier one.
    for (const Accepted& a : accepted) JobInfoSetBytes(record, a.index, bytes + a.at, a.length);
    return true;
}

}  // namespace Kvpf
