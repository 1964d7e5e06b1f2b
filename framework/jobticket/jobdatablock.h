// The job-data block: what the user-interface plug-in knows about a job,
// sent to the rendering plug-in by escape or in a hand-over file.
//
// Layout (little-endian):
//   0  int32  magic -2
//   4  uint32 header size H behind this field (12)
//   8  uint32 version 0x10000
//  12  int32  number of records (the end record not counted)
//  16  uint32 bytes of all records (8 per record and its padded data)
//  H+8        records {int32 tag; uint32 length n; n bytes; padding to 4}
//             and the end record {-1, 0}
// A block written with H = 12 is the record bytes plus 28.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace Kvpf {

inline constexpr std::int32_t kJobDataMagic = -2;
inline constexpr std::uint32_t kJobDataHeaderSize = 12;
inline constexpr std::uint32_t kJobDataVersion = 0x10000;
inline constexpr std::size_t kJobDataMagicOffset = 0;
inline constexpr std::size_t kJobDataHeaderSizeOffset = 4;
inline constexpr std::size_t kJobDataVersionOffset = 8;
inline constexpr std::size_t kJobDataRecordCountOffset = 12;
inline constexpr std::size_t kJobDataRecordBytesOffset = 16;
// Shorter blocks are refused before anything is read.
inline constexpr std::size_t kJobDataMinimumSize = 16;
inline constexpr std::size_t kJobDataRecordHeaderSize = 8;
inline constexpr std::int32_t kJobDataEndTag = -1;

// Record tags.
inline constexpr std::int32_t kJobDataTagIgnored = 0x1001;
inline constexpr std::int32_t kJobDataTagJobInfo = 0x1002;     // serialised job-information record
inline constexpr std::int32_t kJobDataTagOemData = 0x2001;     // (name, value) text pairs
inline constexpr std::int32_t kJobDataTagCoverSheet = 0x2003;  // fax cover sheet
inline constexpr std::int32_t kJobDataTagAccepted = 0x2004;
inline constexpr std::int32_t kJobDataTagBlock2005 = 0x2005;
inline constexpr std::int32_t kJobDataTagBlock2006 = 0x2006;
inline constexpr std::int32_t kJobDataTagValues2007 = 0x2007;  // two 32-bit values
inline constexpr std::int32_t kJobDataTagRawBlock = 0x2008;
// The type code a 0x2008 block is kept under.
inline constexpr DWORD kRawBlockType = 0x5029;

// The fax cover sheet record: {uint32 text length; uint32 capacity; the
// text with its terminator}.
inline constexpr std::size_t kCoverSheetHeaderSize = 8;

// Builds a block record by record.
class JobDataBlockWriter {
public:
    void AddRecord(std::int32_t tag, const void* data, std::uint32_t length);
    void AddRecord(std::int32_t tag, std::string_view bytes)
    {
        AddRecord(tag, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    // The header, the records and the end record.
    std::vector<BYTE> Finish() const;

private:
    std::vector<BYTE> records_;
    std::int32_t count_ = 0;
};

// The record data of a fax cover sheet holding `text`.
std::vector<BYTE> MakeCoverSheetRecord(std::string_view text);

}  // namespace Kvpf
