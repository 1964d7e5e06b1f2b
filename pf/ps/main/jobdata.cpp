// The job-data block the UI plug-in sends by 'FPDj' or leaves in a hand-over
// file: a header, tagged records padded to four bytes, and an end record.
// Every record is checked against the block before its bytes are used; a
// block whose walk leaves it, or that has no end record, is refused (the
// records applied before stay applied).
#include <cstring>
#include <string>

#include "devicemodelmgr.h"
#include "devicemodelmgrps.h"
#include "devmodehandler.h"
#include "documentinfo.h"
#include "jobdatablock.h"
#include "routines/queryroutines.h"
#include "support/levellog.h"
#include "win/littleendian.h"

namespace Kvpf {

namespace {

// A stored block of a tag: replaced by the record's bytes; a record of no
// bytes empties it.
void StoreBlock(std::vector<BYTE>& block, const BYTE* data, std::uint32_t length)
{
    block.assign(data, data + length);
}

// The fax cover sheet {text length, capacity, text}: the text and its
// terminator must lie inside the record.
bool IsValidCoverSheet(const BYTE* data, std::uint32_t length)
{
    if (length < kCoverSheetHeaderSize) return false;
    const std::uint32_t textLength = win::LoadLe32({data, length});
    const std::uint64_t room = length - kCoverSheetHeaderSize;
    return textLength < room && data[kCoverSheetHeaderSize + textLength] == 0;
}

// One record applied to the document state; false when its effect failed.
bool ApplyJobDataRecord(DocumentInfoBase& document, CDeviceModelMgrPS* accessor, std::int32_t tag, const BYTE* data,
                        std::uint32_t length)
{
    switch (tag) {
    case kJobDataTagJobInfo:
        if (!document.jobSettings.record.data) JobInfoCreate(document.jobSettings.record);
        if (!JobInfoDeserialize(document.jobSettings.record, data, length)) return false;
        document.hasJobSettings = true;
        return true;
    case kJobDataTagOemData:
        return document.OnOemData(accessor, data, length);
    case kJobDataTagCoverSheet:
        if (length != 0 && !IsValidCoverSheet(data, length)) return false;
        StoreBlock(document.jobSettings.faxCoverSheet, data, length);
        return true;
    case kJobDataTagAccepted:
        return document.OnTag2004(data, length);
    case kJobDataTagBlock2005:
        StoreBlock(document.jobSettings.block2005, data, length);
        return true;
    case kJobDataTagBlock2006:
        StoreBlock(document.jobSettings.block2006, data, length);
        return true;
    case kJobDataTagValues2007:
        if (length == 0) {
            document.jobSettings.values2007[0] = document.jobSettings.values2007[1] = 0;
            return true;
        }
        if (length < 2 * sizeof(DWORD)) return false;
        document.jobSettings.values2007[0] = win::LoadLe32({data, length}, 0);
        document.jobSettings.values2007[1] = win::LoadLe32({data, length}, 4);
        return true;
    case kJobDataTagRawBlock:
        StoreBlock(document.rawBlock, data, length);
        document.rawBlockType = kRawBlockType;
        document.hasRawBlock = length != 0;
        return true;
    default:
        return true;
    }
}

}  // namespace

std::int32_t DocumentInfoBase::ParseJobData(CDeviceModelMgrPS* accessor, DWORD length, const BYTE* data, SURFOBJ*)
{
    if (data == nullptr || length < kJobDataMinimumSize || length > 0x7FFFFFFF) return -1;
    const std::vector<BYTE> block(data, data + length);
    const BYTE* bytes = block.data();

    const auto magic = static_cast<std::int32_t>(win::LoadLe32(block, kJobDataMagicOffset));
    const std::uint32_t headerSize = win::LoadLe32(block, kJobDataHeaderSizeOffset);
    const std::uint32_t version = win::LoadLe32(block, kJobDataVersionOffset);
    const auto recordCount = static_cast<std::int32_t>(win::LoadLe32(block, kJobDataRecordCountOffset));
    if (magic != kJobDataMagic || headerSize < kJobDataHeaderSize || version < kJobDataVersion || recordCount < 0)
        return -1;

    bool failed = false;
    std::uint64_t at = static_cast<std::uint64_t>(headerSize) + 8;
    for (;;) {
        if (at + kJobDataRecordHeaderSize > length) {
            Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, "", "Job data ends without its end record.");
            return -1;
        }
        const auto tag = static_cast<std::int32_t>(win::LoadLe32(block, at));
        const std::uint32_t recordLength = win::LoadLe32(block, at + 4);
        if (tag == kJobDataEndTag && recordLength == 0) break;
        const std::uint64_t dataAt = at + kJobDataRecordHeaderSize;
        if (recordLength > length - dataAt) {
            Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, "",
                                 "Job data record 0x%X runs past the block.", static_cast<unsigned>(tag));
            return -1;
        }
        if (!ApplyJobDataRecord(*this, accessor, tag, bytes + dataAt, recordLength)) failed = true;
        at = dataAt + ((static_cast<std::uint64_t>(recordLength) + 3) & ~static_cast<std::uint64_t>(3));
    }
    return failed ? -1 : static_cast<std::int32_t>(length);
}

bool DocumentInfoBase::OnOemData(CDeviceModelMgrPS* accessor, const BYTE* data, DWORD length)
{
    if (data == nullptr && length != 0) return false;
    CDeviceDescription_PlugIn* description = accessor != nullptr ? accessor->GetDeviceDescription() : nullptr;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t at = 0;
    while (at < length) {
        const std::size_t nameLength = strnlen(text + at, length - at);
        if (nameLength == 0 || at + nameLength == length) break;
        const std::string name(text + at, nameLength);
        at += nameLength + 1;
        if (at >= length) break;
        const std::size_t valueLength = strnlen(text + at, length - at);
        if (at + valueLength == length) break;
        std::string value(text + at, valueLength);
        at += valueLength + 1;
        if (accessor != nullptr && !IsJobDataFeature(*accessor, name)) {
            Kvps::DebugLogPrintf(Kvps::kLogWarn, __FILE__, __LINE__, "", "OEM data %s is not a job setting; ignored.",
                                 name.c_str());
            continue;
        }

        // A protected setting travels in its stored (scrambled) form and is
        // set as the text it stands for; the log never shows it.
        const bool protectedValue = description != nullptr && IsProtectedFeature(*description, name);
        if (protectedValue) value = DecodeScrambled(value, accessor->GetPasswordKey());
        Kvps::DebugLogPrintf(Kvps::kLogInfo, __FILE__, __LINE__, "", "OEM data %s = %s", name.c_str(),
                             protectedValue ? "****" : value.c_str());
        if (accessor != nullptr) accessor->SetOptionA(name, value);
    }
    StoreBlock(jobSettings.oemData, data, length);
    return true;
}

}  // namespace Kvpf
