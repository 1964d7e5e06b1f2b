// The host's resolver as the Windows Sockets stand-in needs it, in types of
// its own: the Windows and the host socket headers cannot meet in one file
// (both declare sockaddr, addrinfo, hostent ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::hostnet {

enum class Family { Unspecified, IPv4, IPv6 };

struct Address {
    Family family = Family::IPv4;
    std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first 4
    std::uint16_t port = 0;                // host byte order
    std::uint32_t flowInfo = 0;
    std::uint32_t scopeId = 0;
    int socketType = 0;
    int protocol = 0;
};

// Flags of a lookup, named once for both worlds.
struct LookupFlags {
    bool passive = false;
    bool canonicalName = false;
    bool numericHost = false;
    bool numericService = false;
    bool all = false;
    bool addressConfig = false;
    bool v4Mapped = false;
};

struct Lookup {
    int error = 0;  // a Windows Sockets error code, 0 on success
    std::vector<Address> addresses;
    std::string canonicalName;
};

// 0, or the Windows Sockets error of the host's failure.
int HostName(std::string& name);
// getaddrinfo of the host. A null node or service stays null.
Lookup Resolve(const char* node, const char* service, Family family, const LookupFlags& flags, int socketType,
               int protocol);

struct NameFlags {
    bool noFqdn = false;
    bool numericHost = false;
    bool nameRequired = false;
    bool numericService = false;
    bool datagram = false;
};
// getnameinfo of the host; 0 or the Windows Sockets error.
int NameOf(const Address& address, const NameFlags& flags, std::string* host, std::string* service);

// inet_aton of the host: a.b.c.d and its shorter forms; false when invalid.
bool ParseIPv4(const char* text, std::uint32_t& networkOrder);
// The numeric text of an address ("1.2.3.4", "fe80::1").
std::string Format(Family family, const std::uint8_t* bytes);

}  // namespace platform::hostnet
