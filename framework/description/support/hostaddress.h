// The local host's network address, as the job information sends it: the
// IPv4 address in dotted form, or the IPv6 address as 32 hexadecimal digits.
// The socket library is loaded by name when asked, so a machine without it
// only loses this piece of job information.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kvpf {

// Status codes of the address functions.
enum HostAddressStatus : std::uint16_t {
    kHostAddressOk = 0,
    kHostAddressStartupFailed = 5,    // socket library start failed or wrong version
    kHostAddressNoHostName = 6,       // host name failed
    kHostAddressLookupFailed = 7,     // host lookup failed
    kHostAddressNoLibrary = 8,        // socket library or a function of it missing
    kHostAddressNone = 9,             // no address (or none that fits the caller's buffer)
    kHostAddressLoopbackOnly = 10,    // only the loopback address, or only excluded link-local ones
    kHostAddressResolveFailed = 113,  // address lookup failed
};

// 1 with the dotted IPv4 address in the buffer, else 0 with the buffer empty;
// status as above.
int GetLocalIPv4Address(char* buffer, std::size_t bufferSize, std::uint16_t& status);
// 1 with the IPv6 address as 32 lower-case hexadecimal digits in the buffer,
// else 0 with the buffer empty; status as above.
int GetLocalIPv6AddressHex(char* buffer, std::size_t bufferSize, std::uint16_t& status);

// One address of the host in the order the resolver gave them: its bytes (4
// or 16) and its numeric text.
struct HostAddressCandidate {
    std::vector<std::uint8_t> bytes;
    std::string text;
};

// The choice among the host's addresses: a routable address first, a
// link-local one (169.254.x.x; fe80:x... other than fe80::1 and
// fe80::ffff:ffff:fffd) when there is nothing else, never the loopback
// address. Returns kHostAddressOk with the chosen text, or the status.
std::uint16_t ChooseIPv4Address(const std::vector<HostAddressCandidate>& addresses, std::string& chosen);
std::uint16_t ChooseIPv6Address(const std::vector<HostAddressCandidate>& addresses, std::string& chosen);

}  // namespace Kvpf
