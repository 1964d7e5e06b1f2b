// The built-in "ws2_32.dll": Windows Sockets host-name and address calls on
// the host's resolver (winsock_host.cpp).
#include "win/winsock.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"
#include "win/modules.h"
#include "winsock_host.h"

namespace {

namespace net = platform::hostnet;

// Answers a program's Windows Sockets name and address calls by checking the Windows-side
// arguments, passing neutral types to platform::hostnet and building Windows structures from what
// comes back. A shared startup count gates the calls that reach the resolver, so WSAStartup has to
// succeed first; the plain text conversions work without it. Errors travel through the thread's
// last error, which Fail writes and WSAGetLastError reads. Result lists of getaddrinfo belong to
// the caller until the matching free call, while gethostbyname and inet_ntoa return storage of the
// calling thread.
constexpr WORD kHighestVersion = MAKEWORD(2, 2);

// The counter is a function-local static, so it is initialised on first use whatever the order of
// static construction. It is atomic because threads may start up and clean up at the same time.
std::atomic<int>& Startups()
{
    static std::atomic<int> count{0};
    return count;
}

// Sets the error and gives it back, for the calls that return it.
int Fail(int error)
{
    SetLastError(static_cast<DWORD>(error));
    return error;
}

// Records WSANOTINITIALISED itself, so a caller needs only to return its own failure value.
bool Started()
{
    if (Startups().load() > 0) return true;
    Fail(WSANOTINITIALISED);
    return false;
}

// Any other value becomes Unspecified, so callers that must refuse unknown families check before
// they convert.
net::Family FamilyOf(int windowsFamily)
{
    return windowsFamily == AF_INET ? net::Family::IPv4
                                    : windowsFamily == AF_INET6 ? net::Family::IPv6 : net::Family::Unspecified;
}

int WSAAPI WsaStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    return platform::CodeCall("WSAStartup", [&]() -> int WSAAPI {
        // Startup errors are returned directly and not put through Fail.
        if (!lpWSAData) return WSAEFAULT;
        const BYTE major = LOBYTE(wVersionRequested);
        const BYTE minor = HIBYTE(wVersionRequested);
        std::memset(lpWSAData, 0, sizeof *lpWSAData);
        lpWSAData->wHighVersion = kHighestVersion;
        // Major version 0 is refused without counting a startup, but the structure still tells the
        // caller the highest version on offer.
        if (major == 0) {
            lpWSAData->wVersion = kHighestVersion;
            return WSAVERNOTSUPPORTED;
        }
        // The major version is the low byte. A request for 1.1 is granted as 1.1, while 2.5 or 3.0
        // is lowered to 2.2.
        lpWSAData->wVersion = (major > 2 || (major == 2 && minor > 2)) ? kHighestVersion : wVersionRequested;
        std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
        std::strcpy(lpWSAData->szSystemStatus, "Running");
        ++Startups();
        return 0;
    });
}

int WSAAPI WsaCleanup()
{
    int count = Startups().load();
    // A failed exchange reloads count, so the loop ends either with one startup taken off or with
    // none left. If two threads clean up a count of 1, one moves it to 0 and the other sees 0 and
    // fails; the count cannot go negative.
    while (count > 0 && !Startups().compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0) {
        Fail(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

int WSAAPI WsaGetLastError() { return static_cast<int>(GetLastError()); }

void WSAAPI WsaSetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

int WSAAPI GetHostName(char* name, int namelen)
{
    if (!Started()) return SOCKET_ERROR;
    return platform::LastErrorCall("gethostname", SOCKET_ERROR, [&]() -> int WSAAPI {
        std::string host;
        if (int error = net::HostName(host)) {
            Fail(error);
            return SOCKET_ERROR;
        }
        // The terminator needs a place too: a name of 4 characters fits from namelen 5 upwards. A
        // name that is too long fails and is not cut short.
        if (!name || namelen <= 0 || host.size() >= static_cast<size_t>(namelen)) {
            Fail(WSAEFAULT);
            return SOCKET_ERROR;
        }
        std::memcpy(name, host.c_str(), host.size() + 1);
        return 0;
    });
}

// gethostbyname's result lives in the calling thread until its next call.
struct HostEntryStore {
    hostent entry{};
    // Owns the text that entry.h_name points to.
    std::string name;
    // The distinct addresses, 4 bytes each in network order.
    std::vector<std::array<char, 4>> addresses;
    // Points into addresses and ends with a null pointer, so it must be rebuilt whenever addresses
    // changes.
    std::vector<char*> addressList;
    // An alias list holding just its terminator: no aliases are reported.
    char* aliases[1] = {nullptr};
};

hostent* WSAAPI GetHostByName(const char* name)
{
    if (!Started()) return nullptr;
    return platform::LastErrorCall("gethostbyname", nullptr, [&]() -> hostent* WSAAPI {
        std::string host;
        // A null name asks for this machine's own addresses.
        if (name) {
            host = name;
        } else if (int error = net::HostName(host)) {
            Fail(error);
            return nullptr;
        }
        // hostent has one address length for the whole list, so the lookup is limited to IPv4.
        // Asking for stream sockets keeps the resolver from repeating each address per socket
        // type.
        net::Lookup found = net::Resolve(host.c_str(), nullptr, net::Family::IPv4, net::LookupFlags{.canonicalName = true},
                                         SOCK_STREAM, 0);
        if (found.error || found.addresses.empty()) {
            // A lookup can succeed and still bring no usable address; that is reported as
            // WSANO_DATA.
            Fail(found.error ? found.error : WSANO_DATA);
            return nullptr;
        }
        // Reached after a successful lookup, so a failed call leaves the thread's previous result
        // intact.
        thread_local HostEntryStore store;
        store.name = found.canonicalName.empty() ? host : found.canonicalName;
        store.addresses.clear();
        for (const net::Address& a : found.addresses) {
            std::array<char, 4> bytes;
            std::memcpy(bytes.data(), a.bytes.data(), 4);
            bool seen = false;
            // Drops repeated addresses but keeps the resolver's order, with the first occurrence
            // staying in place.
            for (const auto& b : store.addresses) seen = seen || b == bytes;
            if (!seen) store.addresses.push_back(bytes);
        }
        store.addressList.clear();
        // Pointers are taken once addresses has stopped growing; a later push_back could move the
        // elements and leave them dangling.
        for (auto& b : store.addresses) store.addressList.push_back(b.data());
        store.addressList.push_back(nullptr);
        store.entry.h_name = store.name.data();
        store.entry.h_aliases = store.aliases;
        store.entry.h_addrtype = AF_INET;
        store.entry.h_length = 4;
        store.entry.h_addr_list = store.addressList.data();
        return &store.entry;
    });
}

ULONG WSAAPI InetAddr(const char* cp)
{
    std::uint32_t value = 0;
    return net::ParseIPv4(cp, value) ? value : INADDR_NONE;
}

char* WSAAPI InetNtoa(in_addr in)
{
    thread_local char text[INET_ADDRSTRLEN];
    std::string formatted = net::Format(net::Family::IPv4, &in.S_un.S_un_b.s_b1);
    std::memcpy(text, formatted.c_str(), formatted.size() + 1);
    return text;
}

PCSTR WSAAPI InetNtop(INT Family, const void* pAddr, PSTR pStringBuf, std::size_t StringBufSize)
{
    // Checked here because FamilyOf would turn an unknown family into Unspecified, which Format
    // prints as IPv4.
    if (Family != AF_INET && Family != AF_INET6) {
        Fail(WSAEAFNOSUPPORT);
        return nullptr;
    }
    if (!pAddr || !pStringBuf) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string text = net::Format(FamilyOf(Family), static_cast<const std::uint8_t*>(pAddr));
    // Equal sizes fail as well, since the terminator needs one more character.
    if (text.size() >= StringBufSize) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::memcpy(pStringBuf, text.c_str(), text.size() + 1);
    return pStringBuf;
}

// One result of getaddrinfo/GetAddrInfoW with its address beside it; the
// canonical name is a separate block. Freed by the matching free call.
template <class Info, class Char>
struct AddrInfoNode {
    // Must stay the first member: FreeList casts the Info pointer back to the whole node, and that
    // holds just for a member at offset 0.
    Info info;
    // Large enough for either address family; info.ai_addr points here, so the address is freed
    // with the node.
    sockaddr_storage address;
};

template <class Info, class Char>
void FreeList(Info* list)
{
    while (list) {
        // Read before the node that holds it is deleted.
        Info* next = list->ai_next;
        // BuildList allocates the name with new Char[], and deleting null on the nodes without a
        // name does nothing.
        delete[] list->ai_canonname;
        delete reinterpret_cast<AddrInfoNode<Info, Char>*>(list);
        list = next;
    }
}

template <class Info, class Char>
Info* BuildList(const net::Lookup& found, const std::basic_string<Char>& canonicalName, bool wantCanonical)
{
    // Standard layout is what makes a pointer to the node and one to its first member
    // interchangeable.
    static_assert(std::is_standard_layout_v<AddrInfoNode<Info, Char>>);
    Info* head = nullptr;
    // Points at the link to fill next: head at first, then the last node's ai_next. The list keeps
    // the resolver's order without a special case for the first node.
    Info** tail = &head;
    for (const net::Address& a : found.addresses) {
        auto* node = new AddrInfoNode<Info, Char>{};
        node->info.ai_socktype = a.socketType;
        node->info.ai_protocol = a.protocol;
        if (a.family == net::Family::IPv4) {
            sockaddr_in in{};
            in.sin_family = AF_INET;
            // Swaps the host-order port into network order; the cast drops the bits above 16. Port
            // 8080 is 0x1F90, the expression gives 0x1F901F and 0x901F is stored.
            in.sin_port = static_cast<USHORT>((a.port >> 8) | (a.port << 8));
            // Address bytes are already in network order and are copied as they are.
            std::memcpy(&in.sin_addr, a.bytes.data(), 4);
            std::memcpy(&node->address, &in, sizeof in);
            node->info.ai_family = AF_INET;
            node->info.ai_addrlen = sizeof in;
        } else {
            sockaddr_in6 in6{};
            in6.sin6_family = AF_INET6;
            in6.sin6_port = static_cast<USHORT>((a.port >> 8) | (a.port << 8));
            in6.sin6_flowinfo = a.flowInfo;
            in6.sin6_scope_id = a.scopeId;
            std::memcpy(&in6.sin6_addr, a.bytes.data(), 16);
            std::memcpy(&node->address, &in6, sizeof in6);
            node->info.ai_family = AF_INET6;
            node->info.ai_addrlen = sizeof in6;
        }
        node->info.ai_addr = reinterpret_cast<sockaddr*>(&node->address);
        // head is still null just for the first node, so the name is attached once, at the front
        // of the list.
        if (wantCanonical && !head && !canonicalName.empty()) {
            node->info.ai_canonname = new Char[canonicalName.size() + 1];
            // Counts bytes, terminator included, so the size is scaled for WCHAR names.
            std::memcpy(node->info.ai_canonname, canonicalName.c_str(), (canonicalName.size() + 1) * sizeof(Char));
        }
        *tail = &node->info;
        tail = &node->info.ai_next;
    }
    return head;
}

// Shared by the narrow and wide calls, which differ in the type of their hints but not in the
// fields read here. An error is both returned and left as the last error.
template <class Info>
INT Resolve(const char* node, const char* service, const Info* hints, net::Lookup& found)
{
    if (!Started()) return WSANOTINITIALISED;
    return platform::CodeAndLastErrorCall("getaddrinfo", [&]() -> INT {
        // At least one of host and service has to be given.
        if (!node && !service) return Fail(WSAHOST_NOT_FOUND);
        int family = hints ? hints->ai_family : AF_UNSPEC;
        // An unknown family must stop here, or FamilyOf would widen it to a search of both
        // families.
        if (family != AF_UNSPEC && family != AF_INET && family != AF_INET6) return Fail(WSAEAFNOSUPPORT);
        int flags = hints ? hints->ai_flags : 0;
        net::LookupFlags lookup{.passive = (flags & AI_PASSIVE) != 0,
                                .canonicalName = (flags & AI_CANONNAME) != 0,
                                .numericHost = (flags & AI_NUMERICHOST) != 0,
                                .numericService = (flags & AI_NUMERICSERV) != 0,
                                .all = (flags & AI_ALL) != 0,
                                .addressConfig = (flags & AI_ADDRCONFIG) != 0,
                                .v4Mapped = (flags & AI_V4MAPPED) != 0};
        found = net::Resolve(node, service, FamilyOf(family), lookup, hints ? hints->ai_socktype : 0,
                             hints ? hints->ai_protocol : 0);
        if (found.error) return Fail(found.error);
        // Callers build a list after 0 is returned, so an empty result counts as an error and
        // success means at least one node.
        if (found.addresses.empty()) return Fail(WSANO_DATA);
        return 0;
    });
}

INT WSAAPI GetAddrInfoA(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult)
{
    // Checked before the write below, which clears the result so that a failed call leaves the
    // caller with null.
    if (!ppResult) return Fail(WSA_INVALID_PARAMETER);
    *ppResult = nullptr;
    net::Lookup found;
    if (INT error = Resolve(pNodeName, pServiceName, pHints, found)) return error;
    bool canonical = pHints && (pHints->ai_flags & AI_CANONNAME);
    *ppResult = BuildList<ADDRINFOA, char>(found, found.canonicalName, canonical);
    return 0;
}

INT WSAAPI GetAddrInfoWide(PCWSTR pNodeName, PCWSTR pServiceName, const ADDRINFOW* pHints, PADDRINFOW* ppResult)
{
    if (!ppResult) return Fail(WSA_INVALID_PARAMETER);
    *ppResult = nullptr;
    std::string node = pNodeName ? machine::ToUtf8(pNodeName) : std::string();
    std::string service = pServiceName ? machine::ToUtf8(pServiceName) : std::string();
    net::Lookup found;
    // The converted strings cannot show whether a pointer was null, so the original pointers are
    // tested again. Null means not given, which differs from an empty string.
    if (INT error = Resolve(pNodeName ? node.c_str() : nullptr, pServiceName ? service.c_str() : nullptr, pHints, found))
        return error;
    bool canonical = pHints && (pHints->ai_flags & AI_CANONNAME);
    *ppResult = BuildList<ADDRINFOW, WCHAR>(found, machine::FromUtf8(found.canonicalName), canonical);
    return 0;
}

void WSAAPI FreeAddrInfoA(PADDRINFOA pAddrInfo) { FreeList<ADDRINFOA, char>(pAddrInfo); }

// The narrow and wide frees are not interchangeable: each deletes names of its own character type.
void WSAAPI FreeAddrInfoWide(PADDRINFOW pAddrInfo) { FreeList<ADDRINFOW, WCHAR>(pAddrInfo); }

INT WSAAPI GetNameInfo(const SOCKADDR* pSockaddr, int SockaddrLength, char* pNodeBuffer, DWORD NodeBufferSize,
                       char* pServiceBuffer, DWORD ServiceBufferSize, INT Flags)
{
    if (!Started()) return WSANOTINITIALISED;
    // The family field must be readable before it can decide how long the address has to be.
    if (!pSockaddr || SockaddrLength < static_cast<int>(sizeof(USHORT))) return Fail(WSAEFAULT);
    if (!pNodeBuffer && !pServiceBuffer) return Fail(WSANO_DATA);
    net::Address address;
    if (pSockaddr->sa_family == AF_INET && SockaddrLength >= static_cast<int>(sizeof(sockaddr_in))) {
        sockaddr_in in;
        // Copied out because the caller's buffer need not be aligned for the structure.
        std::memcpy(&in, pSockaddr, sizeof in);
        address.family = net::Family::IPv4;
        std::memcpy(address.bytes.data(), &in.sin_addr, 4);
        // Network order back to host order, the reverse of BuildList's swap: 0x901F becomes
        // 0x1F90, port 8080.
        address.port = static_cast<std::uint16_t>((in.sin_port >> 8) | (in.sin_port << 8));
    } else if (pSockaddr->sa_family == AF_INET6 && SockaddrLength >= static_cast<int>(sizeof(sockaddr_in6))) {
        sockaddr_in6 in6;
        std::memcpy(&in6, pSockaddr, sizeof in6);
        address.family = net::Family::IPv6;
        std::memcpy(address.bytes.data(), &in6.sin6_addr, 16);
        address.port = static_cast<std::uint16_t>((in6.sin6_port >> 8) | (in6.sin6_port << 8));
        address.flowInfo = in6.sin6_flowinfo;
        address.scopeId = in6.sin6_scope_id;
    } else if (pSockaddr->sa_family == AF_INET || pSockaddr->sa_family == AF_INET6) {
        // A known family whose length is too short for its structure, as opposed to an unknown
        // family below.
        return Fail(WSAEFAULT);
    } else {
        return Fail(WSAEAFNOSUPPORT);
    }
    net::NameFlags flags{.noFqdn = (Flags & NI_NOFQDN) != 0,
                         .numericHost = (Flags & NI_NUMERICHOST) != 0,
                         .nameRequired = (Flags & NI_NAMEREQD) != 0,
                         .numericService = (Flags & NI_NUMERICSERV) != 0,
                         .datagram = (Flags & NI_DGRAM) != 0};
    std::string host;
    std::string service;
    // A null pointer tells NameOf that this half is not wanted.
    if (int error = net::NameOf(address, flags, pNodeBuffer ? &host : nullptr, pServiceBuffer ? &service : nullptr))
        return Fail(error);
    // Both sizes are checked before either copy, so a failure leaves both buffers untouched.
    if ((pNodeBuffer && host.size() >= NodeBufferSize) || (pServiceBuffer && service.size() >= ServiceBufferSize))
        return Fail(WSAEFAULT);
    if (pNodeBuffer) std::memcpy(pNodeBuffer, host.c_str(), host.size() + 1);
    if (pServiceBuffer) std::memcpy(pServiceBuffer, service.c_str(), service.size() + 1);
    return 0;
}

// Maps the exported names to the functions above. The narrow and wide entries belong in pairs,
// because a list has to go back to the free call of its own kind.
const machine::SystemModuleRegistration kWs2_32{
    u"ws2_32.dll",
    {
        {"WSAStartup", machine::ExportOf(&WsaStartup)},
        {"WSACleanup", machine::ExportOf(&WsaCleanup)},
        {"WSAGetLastError", machine::ExportOf(&WsaGetLastError)},
        {"WSASetLastError", machine::ExportOf(&WsaSetLastError)},
        {"gethostname", machine::ExportOf(&GetHostName)},
        {"gethostbyname", machine::ExportOf(&GetHostByName)},
        {"inet_addr", machine::ExportOf(&InetAddr)},
        {"inet_ntoa", machine::ExportOf(&InetNtoa)},
        {"inet_ntop", machine::ExportOf(&InetNtop)},
        {"getaddrinfo", machine::ExportOf(&GetAddrInfoA)},
        {"GetAddrInfoW", machine::ExportOf(&GetAddrInfoWide)},
        {"freeaddrinfo", machine::ExportOf(&FreeAddrInfoA)},
        {"FreeAddrInfoW", machine::ExportOf(&FreeAddrInfoWide)},
        {"getnameinfo", machine::ExportOf(&GetNameInfo)},
    }};

}  // namespace
