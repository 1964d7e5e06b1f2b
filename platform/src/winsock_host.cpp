// The host side of the Windows Sockets stand-in: the C library's resolver.
#include "winsock_host.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace platform::hostnet {

namespace {

// The Windows Sockets codes of the resolver's errors, as ws2_32 reports them.
int FromResolverError(int error)
{
    // The codes are written as numbers because the Windows socket header cannot be included beside
    // the host's.
    switch (error) {
    case 0: return 0;
    case EAI_AGAIN: return 11002;     // WSATRY_AGAIN
    case EAI_BADFLAGS: return 10022;  // WSAEINVAL
    case EAI_FAIL: return 11003;      // WSANO_RECOVERY
    case EAI_FAMILY: return 10047;    // WSAEAFNOSUPPORT
    case EAI_MEMORY: return 8;        // WSA_NOT_ENOUGH_MEMORY
    case EAI_NONAME: return 11001;    // WSAHOST_NOT_FOUND
    case EAI_SERVICE: return 10109;   // WSATYPE_NOT_FOUND
    case EAI_SOCKTYPE: return 10044;  // WSAESOCKTNOSUPPORT
    case EAI_OVERFLOW: return 10014;  // WSAEFAULT
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;  // WSANO_DATA
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    // Everything else, such as EAI_SYSTEM, becomes WSANO_RECOVERY, so a failure is never mistaken
    // for 0.
    default: return 11003;
    }
}

// Lets a unique_ptr own a whole resolver list, which freeaddrinfo releases from its head.
struct AddrInfoFree {
    void operator()(addrinfo* list) const
    {
        if (list) ::freeaddrinfo(list);
    }
};

}  // namespace

int HostName(std::string& name)
{
    // The call is given one byte less than the zeroed buffer, so the text ends in a zero even if
    // gethostname cuts it without one.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return 11003;  // WSANO_RECOVERY
    name = buffer;
    return 0;
}

Lookup Resolve(const char* node, const char* service, Family family, const LookupFlags& flags, int socketType,
               int protocol)
{
    addrinfo hints{};
    // Unspecified becomes AF_UNSPEC, which lets the resolver return both families.
    hints.ai_family = family == Family::IPv4 ? AF_INET : family == Family::IPv6 ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = socketType;
    hints.ai_protocol = protocol;
    // Flags are translated by name, since the host's bit values need not equal those of Windows.
    hints.ai_flags = (flags.passive ? AI_PASSIVE : 0) | (flags.canonicalName ? AI_CANONNAME : 0) |
                     (flags.numericHost ? AI_NUMERICHOST : 0) | (flags.numericService ? AI_NUMERICSERV : 0) |
                     (flags.all ? AI_ALL : 0) | (flags.addressConfig ? AI_ADDRCONFIG : 0) |
                     (flags.v4Mapped ? AI_V4MAPPED : 0);
    addrinfo* raw = nullptr;
    Lookup result;
    result.error = FromResolverError(::getaddrinfo(node, service, &hints, &raw));
    // Takes ownership before the error check, so each return below releases the list.
    std::unique_ptr<addrinfo, AddrInfoFree> list(raw);
    if (result.error) return result;
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        // The resolver puts the canonical name on the first entry; the first one found is kept.
        if (a->ai_canonname && result.canonicalName.empty()) result.canonicalName = a->ai_canonname;
        Address out;
        out.socketType = a->ai_socktype;
        out.protocol = a->ai_protocol;
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in;
            // Copied into a typed structure and not read through a cast sockaddr pointer.
            std::memcpy(&in, a->ai_addr, sizeof in);
            out.family = Family::IPv4;
            std::memcpy(out.bytes.data(), &in.sin_addr, 4);
            // Address keeps ports in host order; NameOf turns them back with htons.
            out.port = ntohs(in.sin_port);
        } else if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6)) {
            sockaddr_in6 in6;
            std::memcpy(&in6, a->ai_addr, sizeof in6);
            out.family = Family::IPv6;
            std::memcpy(out.bytes.data(), &in6.sin6_addr, 16);
            out.port = ntohs(in6.sin6_port);
            out.flowInfo = ntohl(in6.sin6_flowinfo);
            out.scopeId = in6.sin6_scope_id;
        } else {
            // Entries of another family or with too short an address are skipped. The result can
            // therefore be empty with error 0, and callers have to check for that.
            continue;
        }
        result.addresses.push_back(out);
    }
    return result;
}

int NameOf(const Address& address, const NameFlags& flags, std::string* host, std::string* service)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.family == Family::IPv4) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(address.port);
        std::memcpy(&in.sin_addr, address.bytes.data(), 4);
        std::memcpy(&storage, &in, sizeof in);
        // The length is that of the actual structure, not of the larger storage around it.
        length = sizeof in;
    } else if (address.family == Family::IPv6) {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(address.port);
        in6.sin6_flowinfo = htonl(address.flowInfo);
        in6.sin6_scope_id = address.scopeId;
        std::memcpy(&in6.sin6_addr, address.bytes.data(), 16);
        std::memcpy(&storage, &in6, sizeof in6);
        length = sizeof in6;
    } else {
        // Unspecified has no address layout to pass on.
        return 10047;  // WSAEAFNOSUPPORT
    }
    char hostBuffer[NI_MAXHOST] = {};
    char serviceBuffer[NI_MAXSERV] = {};
    int nameFlags = (flags.noFqdn ? NI_NOFQDN : 0) | (flags.numericHost ? NI_NUMERICHOST : 0) |
                    (flags.nameRequired ? NI_NAMEREQD : 0) | (flags.numericService ? NI_NUMERICSERV : 0) |
                    (flags.datagram ? NI_DGRAM : 0);
    // A null buffer with size 0 tells getnameinfo to leave that half out.
    int error = ::getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, host ? hostBuffer : nullptr,
                              host ? sizeof hostBuffer : 0, service ? serviceBuffer : nullptr,
                              service ? sizeof serviceBuffer : 0, nameFlags);
    if (error) return FromResolverError(error);
    // The outputs are assigned after success, so on an error the caller's strings keep their
    // contents.
    if (host) *host = hostBuffer;
    if (service) *service = serviceBuffer;
    return 0;
}

bool ParseIPv4(const char* text, std::uint32_t& networkOrder)
{
    in_addr parsed{};
    // inet_aton also takes short forms: "127.1" gives 127.0.0.1. On failure networkOrder is left
    // as it was.
    if (!text || ::inet_aton(text, &parsed) == 0) return false;
    networkOrder = parsed.s_addr;
    return true;
}

std::string Format(Family family, const std::uint8_t* bytes)
{
    // The IPv6 length is the larger one, so the buffer holds the text of either family.
    char text[INET6_ADDRSTRLEN] = {};
    // Each family but IPv6 is read as IPv4 and takes 4 bytes; IPv6 takes 16. A failed conversion
    // gives an empty string.
    if (!::inet_ntop(family == Family::IPv6 ? AF_INET6 : AF_INET, bytes, text, sizeof text)) return {};
    return text;
}

}  // namespace platform::hostnet
