// What the host's core PostScript driver saw of each printer context, and
// the lines that report it: the document events the user-interface plug-in
// answered, the private escapes the rendering plug-in received, and the
// records of a job-data block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace host::coredriver {

// The plug-ins' private escapes are 'FPD' and a letter: this prefix above
// the code's lowest byte.
inline constexpr DWORD kPrivateEscapePrefix = 0x465044;  // 'FPD'
// 'FPDm': the plug-ins' query of the rendering side (a size, a handshake,
// a devmode), whose answer is its result.
inline constexpr DWORD kRenderQueryEscape = 0x4650446D;

// One document event the user-interface plug-in answered.
struct DocumentEventRecord {
    int event = 0;
    int result = 0;
    std::vector<DWORD> filter;  // DOCUMENTEVENT_QUERYFILTER's list when answered 1
};

// What one printer context (one printer handle) saw, in order.
struct ContextReport {
    HANDLE printer = nullptr;
    DWORD jobId = 0;  // the job of its document (STARTDOCPOST)
    std::vector<DocumentEventRecord> events;
    // The private escapes the rendering plug-in received ("'FPDl' {1, 0} -> 1").
    std::vector<std::string> escapes;
    // What became of the job data of a document rendered later.
    std::vector<std::string> notes;
    bool closed = false;
};

// A record of a job-data block: its tag and data length.
struct JobDataRecordSize {
    std::int32_t tag = 0;
    DWORD length = 0;
};
// The records of a job-data block up to its end record, read only inside
// its size.
std::vector<JobDataRecordSize> JobDataRecords(const void* input, DWORD size);
// One line for a private escape of the rendering plug-in ("'FPDl' {1, 0},
// 8 bytes -> 1").
std::string DescribePrivateEscape(DWORD escape, const void* input, DWORD inputSize, const void* output,
                                  DWORD outputSize, int answer);

// "STARTDOCPOST" for 13; the number for an unknown code.
std::string DocumentEventName(int event);
// "QUERYFILTER 1,4,5; CREATEDCPRE 1; STARTPAGE 1 x3; DELETEDC 1": runs of
// equal answers to one event counted.
std::string DescribeDocumentEvents(const std::vector<DocumentEventRecord>& events);

}  // namespace host::coredriver
