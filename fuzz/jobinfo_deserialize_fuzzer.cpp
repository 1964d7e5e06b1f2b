// Feeds arbitrary bytes to the reader of the serialised job-information
// record, as the rendering plug-in receives them from the other plug-in or
// from a hand-over file, with their byte count; a record that was read is
// written again and must read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "jobinforecord.h"
#include "support/machine_root.h"

namespace {

struct Machine {
    testsupport::MachineRoot root{"kvpf-fuzz-jobinfo"};
    testsupport::ScopedRoot use{root};
};

std::vector<BYTE> Serialize(const Kvpf::JobInfoRecord& record)
{
    std::vector<BYTE> bytes(Kvpf::JobInfoSerializedSize(record));
    if (Kvpf::JobInfoSerialize(record, bytes.data(), bytes.size()) != bytes.size()) std::abort();
    if (bytes.size() > Kvpf::kJobInfoMaxSerializedSize) std::abort();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Machine machine;
    Kvpf::JobInfoRecord record;
    Kvpf::JobInfoCreate(record);
    const std::vector<BYTE> before = Serialize(record);
    if (!Kvpf::JobInfoDeserialize(record, data, size)) {
        if (Serialize(record) != before) std::abort();
        return 0;
    }
    const std::vector<BYTE> written = Serialize(record);
    Kvpf::JobInfoRecord again;
    Kvpf::JobInfoCreate(again);
    if (!Kvpf::JobInfoDeserialize(again, written.data(), written.size())) std::abort();
    if (Serialize(again) != written) std::abort();
    return 0;
}
