// Feeds arbitrary request packets of the device data model to a session as
// an application's escapes bring them: the first byte says how many bytes of
// the packet the escape carries beyond what follows (so header sizes that
// overstate the data are tried), the rest is the packet. The packet is a heap
// block of exactly the carried size, so a read or write past it is caught.
// The session is open (no printer bound), as before its create request.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ddm/ddmsession.h"

namespace {

Kvpf::CDdmSession& Session()
{
    static std::unique_ptr<Kvpf::CDdmSession> session = [] {
        BYTE open[16] = {0, 0, 0, 0, 0, 0, 0xE8, 0x03};  // class 0, function 1000
        return Kvpf::CDdmSession::Open(nullptr, nullptr, Kvpf::kDdmEscape, open, sizeof open);
    }();
    return *session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::size_t cut = data[0] % 4;
    const std::size_t carried = size - 1 > cut ? size - 1 - cut : 0;
    auto packet = std::make_unique<BYTE[]>(carried == 0 ? 1 : carried);
    if (carried != 0) std::memcpy(packet.get(), data + 1, carried);
    Session().HandleRequest(nullptr, Kvpf::kDdmEscape, carried == 0 ? nullptr : packet.get(), carried, true);
    return 0;
}
