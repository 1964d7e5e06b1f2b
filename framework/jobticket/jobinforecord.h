// The job-information record: the facts about one print job that only the
// printing side knows and that the job-control header needs, as a fixed
// table of 24 numbered fields, and its serialised form that travels from the
// user-interface plug-in to the rendering plug-in.
//
// Serialised form (little-endian, no padding):
//   0  magic 0x4B764A49 (bytes 49 4A 76 4B)
//   4  version, 1
//   8  number of field records
//  12  length of everything after this 16-byte header
//  16  field records: 32-bit index, 32-bit type, 32-bit length, the data
// Records go in ascending index order; only present fields are written.
//
// Fields 13 and 19 (the job-owner password and the secure-print passcode)
// hold the scrambled stored form of the password, never the text as typed,
// so that no record written to a hand-over file or sent by escape carries a
// password in the clear.
//
// Error style: Booleans; allocation failures propagate as exceptions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "idevicemodelmgr.h"
#include "profile/passwordscramble.h"
#include "win/types.h"

namespace Kvpf {

enum JobInfoFieldType : std::uint32_t {
    kJobInfoWord = 1,
    kJobInfoDoubleWord = 2,
    kJobInfoBlock = 3,
    kJobInfoText = 4,
};

// Field numbers.
enum JobInfoField : std::uint32_t {
    kJobInfoJobId = 1,
    kJobInfoDocumentName = 2,
    kJobInfoUserName = 3,
    kJobInfoPrinterName = 4,
    kJobInfoHostName = 5,
    kJobInfoNetworkAddress = 6,
    kJobInfoPortName = 7,
    kJobInfoPagesPerSheet = 8,
    kJobInfoTabShift = 9,
    kJobInfoDocMonJobId = 10,
    kJobInfoDestination = 11,
    kJobInfoJobOwnerSetting = 12,
    kJobInfoJobOwnerPassword = 13,
    kJobInfoJobOwner = 14,
    kJobInfoHostAddressAttr = 15,
    kJobInfoAccountBlock = 16,
    kJobInfoJobType = 17,
    kJobInfoSecureUserId = 18,
    kJobInfoSecurePasscode = 19,
    kJobInfoUnused = 20,
    kJobInfoMailAddress = 21,
    kJobInfoJobControlText = 22,
    kJobInfoFaxLine1 = 23,
    kJobInfoFaxLine2 = 24,
};

inline constexpr std::uint32_t kJobInfoFieldCount = 24;
inline constexpr std::uint32_t kJobInfoMagic = 0x4B764A49;
inline constexpr std::uint32_t kJobInfoVersion = 1;
inline constexpr std::size_t kJobInfoHeaderSize = 16;
inline constexpr std::size_t kJobInfoRecordHeaderSize = 12;
inline constexpr std::size_t kJobInfoDataSize = 28264;
inline constexpr std::size_t kJobInfoMaxSerializedSize = 28568;

// The account block, field 16: flags, then UTF-16LE texts each terminated
// inside its slot.
inline constexpr std::size_t kAccountBlockSize = 536;
inline constexpr std::uint32_t kAccountOwnerEntered = 0x1;
inline constexpr std::uint32_t kAccountPromptOn = 0x2;
inline constexpr std::uint32_t kAccountFromPrompt = 0x80000000u;

struct AccountSlot {
    std::size_t offset;
    std::size_t bytes;
};
inline constexpr AccountSlot kAccountJobOwnerName{4, 66};
inline constexpr AccountSlot kAccountId{70, 66};
inline constexpr AccountSlot kAccountJobOwnerPassword{136, 34};
inline constexpr AccountSlot kAccountBillingId{170, 66};
inline constexpr AccountSlot kAccountBillingPassword{236, 34};
inline constexpr AccountSlot kAccountPromptJobOwnerName{270, 66};
inline constexpr AccountSlot kAccountPromptAccountId{336, 66};
inline constexpr AccountSlot kAccountPromptJobOwnerPassword{402, 34};
inline constexpr AccountSlot kAccountPromptBillingId{436, 66};
inline constexpr AccountSlot kAccountPromptBillingPassword{502, 34};
static_assert(kAccountPromptBillingPassword.offset + kAccountPromptBillingPassword.bytes == kAccountBlockSize);

using AccountBlock = std::array<BYTE, kAccountBlockSize>;

// The text of a slot (up to its terminator or its end).
std::u16string ReadAccountSlot(const AccountBlock& block, const AccountSlot& slot);
// Writes the text into the slot, cut to what fits before the terminator;
// the rest of the slot is cleared.
void WriteAccountSlot(AccountBlock& block, const AccountSlot& slot, std::u16string_view text);
std::uint32_t AccountFlags(const AccountBlock& block);
void SetAccountFlags(AccountBlock& block, std::uint32_t flags);

struct JobInfoDescriptor {
    std::uint32_t index = 0;
    std::uint32_t type = 0;
    std::uint32_t capacity = 0;
    std::uint32_t offset = 0;
    bool present = false;
};

class JobInfoRecord {
public:
    JobInfoRecord() = default;
    JobInfoRecord(const JobInfoRecord&) = delete;
    JobInfoRecord& operator=(const JobInfoRecord&) = delete;

    // The job's settings; set by the owner before the collecting operations.
    IDeviceModelMgr* manager = nullptr;
    // The printer's password key, for the stored form of passwords.
    PasswordKey passwordKey;

    // Descriptor 0 describes no field.
    std::array<JobInfoDescriptor, kJobInfoFieldCount + 1> descriptors{};
    std::unique_ptr<BYTE[]> data;
    std::uint32_t totalSize = 0;
};

// --- Record operations (indexes 1 to 24).
void JobInfoCreate(JobInfoRecord& record);
void JobInfoRelease(JobInfoRecord& record);
void JobInfoSetDefaults(JobInfoRecord& record);
bool JobInfoSetPrinterNames(JobInfoRecord& record, HANDLE printer, DWORD jobId);
bool JobInfoCollect(JobInfoRecord& record, HANDLE printer);
void JobInfoSetJobTypeFields(JobInfoRecord& record);
void JobInfoSetAccountBlock(JobInfoRecord& record, bool administrator);
void JobInfoConvertJobOwner(JobInfoRecord& record);

// The serialised size of the record as it stands.
std::size_t JobInfoSerializedSize(const JobInfoRecord& record);
// Writes the serialised form; 0 and nothing written when the buffer is
// smaller than the size.
std::size_t JobInfoSerialize(const JobInfoRecord& record, BYTE* buffer, std::size_t bufferSize);
// Reads serialised bytes. Every record is checked against the byte count
// and the header's payload length before any is stored: a header or record
// that runs past them, another magic or version gives false with the record
// unchanged. A record of an unknown index, longer than its field, or a text
// without its terminating zero is skipped.
bool JobInfoDeserialize(JobInfoRecord& record, const BYTE* bytes, std::size_t byteCount);

std::size_t JobInfoGetFieldSize(const JobInfoRecord& record, std::uint32_t index);
// The stored text, or "" for an absent or non-text field; valid until the
// field changes.
const char* JobInfoGetString(const JobInfoRecord& record, std::uint32_t index);
bool JobInfoGetWideString(const JobInfoRecord& record, std::uint32_t index, WCHAR* buffer, std::size_t bufferBytes);
// The wide text of a text field (empty when absent or not convertible).
std::u16string JobInfoGetWide(const JobInfoRecord& record, std::uint32_t index);
bool JobInfoCopyAccountBlock(const JobInfoRecord& record, BYTE* buffer);
bool JobInfoGetWord(const JobInfoRecord& record, std::uint32_t index, std::uint16_t& value);
bool JobInfoGetDoubleWord(const JobInfoRecord& record, std::uint32_t index, std::uint32_t& value);

bool JobInfoSetBytes(JobInfoRecord& record, std::uint32_t index, const void* data, std::size_t length);
bool JobInfoSetString(JobInfoRecord& record, std::uint32_t index, const char* text);
// Stores the text in the ANSI code page; false, with the field unchanged,
// when the field is not text, the converted text does not fit or the
// conversion gives nothing.
bool JobInfoSetWideString(JobInfoRecord& record, std::uint32_t index, std::u16string_view text);
bool JobInfoSetWord(JobInfoRecord& record, std::uint32_t index, std::uint16_t value);
bool JobInfoSetDoubleWord(JobInfoRecord& record, std::uint32_t index, std::uint32_t value);

}  // namespace Kvpf
