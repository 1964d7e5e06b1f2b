// The lines that report what the core driver's contexts saw: the private
// escapes the rendering plug-in received and the document events the
// user-interface plug-in answered.
#include "host/coredriver/contextreport.h"

#include <cstdio>
#include <iterator>

#include "machine/machine.h"
#include "win/littleendian.h"
#include "jobdatablock.h"

namespace host::coredriver {
namespace {

std::string Hex(DWORD value)
{
    char text[16];
    // At least four digits are written, more when the value needs them: 1 gives 0x0001 and 0x12345
    // gives 0x12345. The longest result, 0x and eight digits with the closing null, takes 11 of
    // the 16 characters.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

std::string FourCharacters(DWORD code)
{
    std::string text = "'";
    // The highest byte comes first, so the text reads as the code is written in hexadecimal:
    // 0x4650446A gives 'FPDj'.
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
    return text + "'";
}

DWORD DwordAt(const void* input, DWORD size, DWORD offset)
{
    // A missing or too short input reads as 0, so a 0 in a report line can also mean that the
    // DWORD was not there.
    if (input == nullptr || size < offset + sizeof(DWORD)) return 0;
    return win::LoadLe32({static_cast<const BYTE*>(input), size}, offset);
}

// The record tags of a job-data block, read only inside it.
std::string BlockTags(const void* input, DWORD size)
{
    if (input == nullptr || size < Kvpf::kJobDataMinimumSize) return "no block";
    std::string tags;
    for (const JobDataRecordSize& record : JobDataRecords(input, size)) {
        if (!tags.empty()) tags += ' ';
        tags += Hex(static_cast<DWORD>(record.tag));
    }
    return tags.empty() ? "no records" : "records " + tags;
}

}  // namespace

std::vector<JobDataRecordSize> JobDataRecords(const void* input, DWORD size)
{
    std::vector<JobDataRecordSize> records;
    if (input == nullptr || size < Kvpf::kJobDataMinimumSize) return records;
    const auto* bytes = static_cast<const BYTE*>(input);
    // The first record lies 8 bytes past the size the block states at kJobDataHeaderSizeOffset.
    // The sum is made in size_t, since the stated size comes from the block and may be large.
    std::size_t at = 8 + static_cast<std::size_t>(DwordAt(input, size, Kvpf::kJobDataHeaderSizeOffset));
    // Only a record's header must lie inside the block. A record whose data runs past the end is
    // still listed, with the length it states.
    while (at + Kvpf::kJobDataRecordHeaderSize <= size) {
        const auto tag = static_cast<std::int32_t>(win::LoadLe32({bytes, size}, at));
        const DWORD length = win::LoadLe32({bytes, size}, at + 4);
        if (tag == Kvpf::kJobDataEndTag) break;
        records.push_back({tag, length});
        // Data is padded to a multiple of four: a length of 5 moves on by 8 and the header. The
        // header's size is added even for a length of 0, so the walk still moves.
        at += Kvpf::kJobDataRecordHeaderSize + ((static_cast<std::size_t>(length) + 3) & ~std::size_t{3});
    }
    return records;
}

std::string DescribePrivateEscape(DWORD escape, const void* input, DWORD inputSize, const void* output,
                                  DWORD outputSize, int answer)
{
    std::string line = FourCharacters(escape);
    switch (escape) {
    case kRenderQueryEscape:
        line += " request " + std::to_string(DwordAt(input, inputSize, 0));
        if (output == nullptr)
            line += " (size)";
        else if (outputSize == 8)
            line += " (first DWORD " + std::to_string(answer > 0 ? DwordAt(output, outputSize, 0) : 0) + ")";
        else
            line += " (" + std::to_string(outputSize) + " bytes)";
        break;
    case 0x4650446Au:  // 'FPDj'
        line.append(" ").append(std::to_string(inputSize)).append(" bytes, ").append(BlockTags(input, inputSize));
        break;
    case 0x4650446Eu: {  // 'FPDn'
        std::u16string name;
        if (input != nullptr) name = win::LoadLe16Text({static_cast<const BYTE*>(input), inputSize});
        line.append(" ").append(machine::ToUtf8(name));
        break;
    }
    default:
        // Four bytes holding 1 give {1, 0}, 4 bytes: the byte count tells a missing second DWORD
        // from a real 0.
        line += " {" + std::to_string(DwordAt(input, inputSize, 0)) + ", " + std::to_string(DwordAt(input, inputSize, 4)) +
                "}, " + std::to_string(inputSize) + " bytes";
        break;
    }
    return line + " -> " + std::to_string(answer);
}

std::string DocumentEventName(int event)
{
    // The position in the table is the event's code, so the order must stay; the empty first entry
    // keeps the place of code 0.
    static constexpr const char* kNames[] = {"",          "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE",
                                             "RESETDCPOST", "STARTDOC",  "STARTPAGE",    "ENDPAGE",
                                             "ENDDOC",    "ABORTDOC",    "DELETEDC",     "ESCAPE",
                                             "ENDDOCPOST", "STARTDOCPOST", "QUERYFILTER"};
    if (event >= 1 && event < static_cast<int>(std::size(kNames))) return kNames[event];
    return std::to_string(event);
}

std::string DescribeDocumentEvents(const std::vector<DocumentEventRecord>& events)
{
    std::string text;
    for (std::size_t i = 0; i < events.size();) {
        const DocumentEventRecord& record = events[i];
        std::size_t run = 1;
        // Only neighbours equal in event, result and filter are joined, which keeps the order: two
        // STARTPAGE, one ENDPAGE and one STARTPAGE, each answered 1, give "STARTPAGE 1 x2; ENDPAGE
        // 1; STARTPAGE 1".
        while (i + run < events.size() && events[i + run].event == record.event &&
               events[i + run].result == record.result && events[i + run].filter == record.filter)
            ++run;
        if (!text.empty()) text += "; ";
        text += DocumentEventName(record.event) + " ";
        // A filter list is shown in place of the result; with an empty list the result is shown.
        if (!record.filter.empty()) {
            for (std::size_t k = 0; k < record.filter.size(); ++k) {
                if (k != 0) text += ',';
                text += std::to_string(record.filter[k]);
            }
        } else {
            text += std::to_string(record.result);
        }
        if (run > 1) text += " x" + std::to_string(run);
        i += run;
    }
    return text;
}

}  // namespace host::coredriver
