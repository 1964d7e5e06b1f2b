// Feeds arbitrary answer buffers of the fax library to the reading of its
// answer and to the split the fax prompt makes of it: whatever the bytes, the
// text ends within the buffer (a full buffer has no terminator), the two
// monitor lines are at most 32 bytes, each the start of its line, and the
// job-control text is never longer than the answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "docevent/jobchecks.h"
#include "devinfo/faxproxy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<BYTE> buffer(Kvpf::kFaxBufferSize, 0);
    std::memcpy(buffer.data(), data, size < buffer.size() ? size : buffer.size());
    const std::string text = Kvpf::CDFaxHandlerProxy::ResultText(buffer);
    if (text.size() > buffer.size() || text.find('\0') != std::string::npos) std::abort();
    const bool monitorLines = size % 2 == 1;
    const Kvpf::FaxAnswerFields fields = Kvpf::SplitFaxAnswer(text, monitorLines);
    if (fields.line1.size() > 32 || fields.line2.size() > 32 || fields.jobControl.size() > text.size()) std::abort();
    if (!monitorLines && (!fields.line1.empty() || !fields.line2.empty() || fields.jobControl != text)) std::abort();
    if (monitorLines && text.compare(0, fields.line1.size(), fields.line1) != 0) std::abort();
    return 0;
}
