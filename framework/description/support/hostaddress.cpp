/*
 * Finds one address of the local machine, as dotted IPv4 text or as IPv6 hexadecimal digits. Each
 * request loads Ws2_32, looks its functions up by name, starts Winsock and resolves the machine's
 * own host name to a list of candidates. ChooseIPv4Address and ChooseIPv6Address pick from that
 * list without any network call, and Deliver turns the outcome into the caller's buffer, status
 * and return value. In FindIPv4 and FindIPv6 the library is declared before the Winsock guard, and
 * that before any address list, so destruction runs in the reverse order while the functions
 * needed are still loaded.
 */
#include "support/hostaddress.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "win/modules.h"
#include "win/scoped.h"
#include "win/winsock.h"

namespace Kvpf {

namespace {

constexpr std::size_t kHostNameSize = 260;
constexpr std::size_t kAddressTextSize = 1025;


// F is deduced from the variable passed in, which must have the export's real signature, as
// nothing checks the cast. A name the library does not export gives null and false.
template <class F>
bool Lookup(HMODULE library, const char* name, F& function)
{
    // Through void(*)(), the one function type every other converts to
    // without a warning.
    function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    return function != nullptr;
}

// Balances a successful WSAStartup, whatever version it granted.
class SocketsStarted {
public:
    explicit SocketsStarted(LPFN_WSACLEANUP cleanup) : cleanup_(cleanup) {}
    SocketsStarted(const SocketsStarted&) = delete;
    SocketsStarted& operator=(const SocketsStarted&) = delete;
    ~SocketsStarted()
    {
        if (cleanup_) cleanup_();
    }

private:
    LPFN_WSACLEANUP cleanup_;
};

// Starts the library for version 2.2: false when that fails or another
// version is granted.
bool Start(LPFN_WSASTARTUP startup, LPFN_WSACLEANUP cleanup, std::unique_ptr<SocketsStarted>& started)
{
    WSADATA data{};
    if (startup(MAKEWORD(2, 2), &data) != 0) return false;
    // The guard is made before the version check, because a WSAStartup that succeeded with another
    // version must be balanced too.
    started = std::make_unique<SocketsStarted>(cleanup);
    return data.wVersion == MAKEWORD(2, 2);
}

class AddressList {
public:
    explicit AddressList(LPFN_FREEADDRINFO free) : free_(free) {}
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;
    ~AddressList() { Reset(); }
    // Frees the earlier result first, so one AddressList can serve several getaddrinfo calls in
    // turn.
    ADDRINFOA** Out()
    {
        Reset();
        return &list_;
    }
    ADDRINFOA* Get() const { return list_; }
    void Reset()
    {
        if (list_) free_(list_);
        list_ = nullptr;
    }

private:
    LPFN_FREEADDRINFO free_;
    ADDRINFOA* list_ = nullptr;
};

bool IsText(const std::string& text, const char* value) { return text == value; }

// The caller's buffer receives the text, or is emptied.
int Deliver(const std::string& text, std::uint16_t result, char* buffer, std::size_t size, std::uint16_t& status)
{
    if (result == kHostAddressOk && text.size() >= size) result = kHostAddressNone;
    status = result;
    // With a null buffer and a sufficient size nothing is copied, yet status and return value
    // still report success.
    if (buffer && size > 0) {
        if (result == kHostAddressOk) {
            std::memcpy(buffer, text.c_str(), text.size() + 1);
        } else {
            buffer[0] = '\0';
        }
    }
    return result == kHostAddressOk ? 1 : 0;
}

std::uint16_t FindIPv4(std::string& chosen)
{
    const win::ScopedModule library(LoadLibraryW(u"Ws2_32"));
    if (!library) return kHostAddressNoLibrary;
    LPFN_WSASTARTUP startup;
    LPFN_WSACLEANUP cleanup;
    LPFN_GETHOSTNAME gethostname;
    LPFN_GETHOSTBYNAME gethostbyname;
    LPFN_INET_NTOA inetNtoa;
    LPFN_INET_ADDR inetAddr;
    // One missing function is treated like a missing library, so no null pointer is called below.
    if (!Lookup(library.get(), "WSAStartup", startup) || !Lookup(library.get(), "WSACleanup", cleanup) ||
        !Lookup(library.get(), "gethostname", gethostname) || !Lookup(library.get(), "gethostbyname", gethostbyname) ||
        !Lookup(library.get(), "inet_ntoa", inetNtoa) || !Lookup(library.get(), "inet_addr", inetAddr))
        return kHostAddressNoLibrary;
    std::unique_ptr<SocketsStarted> started;
    if (!Start(startup, cleanup, started)) return kHostAddressStartupFailed;
    char name[kHostNameSize] = {};
    if (gethostname(name, static_cast<int>(sizeof name)) != 0) return kHostAddressNoHostName;
    hostent* host = gethostbyname(name);
    if (!host || !host->h_addr_list) return kHostAddressLookupFailed;
    std::vector<HostAddressCandidate> addresses;
    // The list ends with a null pointer. An entry holds four bytes in network order, so its first
    // byte is the first number of the dotted text, 169 in 169.254.3.4.
    for (char** entry = host->h_addr_list; *entry; ++entry) {
        in_addr address;
        std::memcpy(&address, *entry, sizeof address);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(*entry);
        addresses.push_back({std::vector<std::uint8_t>(bytes, bytes + 4), inetNtoa(address)});
    }
    return ChooseIPv4Address(addresses, chosen);
}

std::uint16_t FindIPv6(std::string& hex)
{
    const win::ScopedModule library(LoadLibraryW(u"Ws2_32"));
    if (!library) return kHostAddressNoLibrary;
    LPFN_WSASTARTUP startup;
    LPFN_WSACLEANUP cleanup;
    LPFN_GETHOSTNAME gethostname;
    LPFN_GETADDRINFO getaddrinfo;
    LPFN_GETNAMEINFO getnameinfo;
    LPFN_FREEADDRINFO freeaddrinfo;
    if (!Lookup(library.get(), "WSAStartup", startup) || !Lookup(library.get(), "WSACleanup", cleanup) ||
        !Lookup(library.get(), "gethostname", gethostname) || !Lookup(library.get(), "getaddrinfo", getaddrinfo) ||
        !Lookup(library.get(), "getnameinfo", getnameinfo) || !Lookup(library.get(), "freeaddrinfo", freeaddrinfo))
        return kHostAddressNoLibrary;
    std::unique_ptr<SocketsStarted> started;
    if (!Start(startup, cleanup, started)) return kHostAddressStartupFailed;
    char name[kHostNameSize] = {};
    if (gethostname(name, static_cast<int>(sizeof name)) != 0) return kHostAddressNoHostName;

    AddressList list(freeaddrinfo);
    ADDRINFOA hints{};
    hints.ai_flags = AI_PASSIVE;
    // AF_UNSPEC asks for addresses of both families; the loop below keeps the IPv6 ones.
    hints.ai_family = AF_UNSPEC;
    if (getaddrinfo(name, nullptr, &hints, list.Out()) != 0) return kHostAddressResolveFailed;
    std::vector<HostAddressCandidate> addresses;
    for (const ADDRINFOA* a = list.Get(); a; a = a->ai_next) {
        // The length is checked before the copy, so a full SOCKADDR_IN6 is there to be read.
        if (a->ai_family != AF_INET6 || !a->ai_addr || a->ai_addrlen < sizeof(SOCKADDR_IN6)) continue;
        SOCKADDR_IN6 in6;
        std::memcpy(&in6, a->ai_addr, sizeof in6);
        char text[kAddressTextSize] = {};
        // NI_NUMERICHOST gives the numeric address instead of a name. After a failure the
        // candidate stays in the list with empty text.
        if (getnameinfo(a->ai_addr, static_cast<int>(a->ai_addrlen), text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
            text[0] = '\0';
        addresses.push_back({std::vector<std::uint8_t>(in6.sin6_addr.s6_addr, in6.sin6_addr.s6_addr + 16), text});
    }
    std::string chosen;
    // Any nonzero status ends the search, which requires kHostAddressOk to be 0.
    if (std::uint16_t status = ChooseIPv6Address(addresses, chosen)) return status;

    // The chosen text is now parsed back into an address; AI_NUMERICHOST rules out a name lookup.
    // The first list is freed by list.Out(), and the candidates no longer need it.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_INET6;
    if (getaddrinfo(chosen.c_str(), nullptr, &hints, list.Out()) != 0 || !list.Get() || !list.Get()->ai_addr ||
        list.Get()->ai_addrlen < sizeof(SOCKADDR_IN6))
        return kHostAddressResolveFailed;
    SOCKADDR_IN6 in6;
    std::memcpy(&in6, list.Get()->ai_addr, sizeof in6);
    hex.clear();
    for (std::uint8_t b : in6.sin6_addr.s6_addr) {
        // Two digits and the terminator. Leading zeros are kept, so 16 bytes always give 32
        // digits: 2001:db8::1 becomes 20010db8000000000000000000000001.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return kHostAddressOk;
}

}  // namespace

std::uint16_t ChooseIPv4Address(const std::vector<HostAddressCandidate>& addresses, std::string& chosen)
{
    std::string first;
    std::string linkLocal;
    bool haveLinkLocal = false;
    for (const HostAddressCandidate& a : addresses) {
        if (a.bytes.size() >= 2 && a.bytes[0] == 169 && a.bytes[1] == 254 && !haveLinkLocal) {
            linkLocal = a.text;
            haveLinkLocal = true;
            continue;
        }
        first = a.text;
        if (!IsText(first, "127.0.0.1")) break;
    }
    // Loopback is still in first only when no other ordinary address followed it, since the loop
    // stops at the first one that differs.
    if (IsText(first, "127.0.0.1")) {
        if (!haveLinkLocal) return kHostAddressLoopbackOnly;
        first = linkLocal;
    }
    if (!first.empty()) {
        chosen = first;
        return kHostAddressOk;
    }
    // Reached when no ordinary address with text was found; an empty candidate list ends here too.
    if (linkLocal.empty()) return kHostAddressNone;
    chosen = linkLocal;
    return kHostAddressOk;
}

// Uses the same preference as the IPv4 choice, with ::1 as loopback and the leading bytes FE 80 as
// link-local. From ::1 and fe80::5 it picks fe80::5. Candidates that are not 16 bytes long are
// skipped.
std::uint16_t ChooseIPv6Address(const std::vector<HostAddressCandidate>& addresses, std::string& chosen)
{
    static const std::uint8_t kExcludedOne[16] = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const std::uint8_t kExcludedTwo[16] = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD};
    std::string first;
    std::string linkLocal;
    bool haveLinkLocal = false;
    bool excluded = false;
    for (const HostAddressCandidate& a : addresses) {
        if (a.bytes.size() != 16) continue;
        if (a.bytes[0] == 0xFE && a.bytes[1] == 0x80) {
            if (haveLinkLocal) continue;
            // These two fixed addresses are never chosen, but having met one is remembered for the
            // result below.
            if (std::memcmp(a.bytes.data(), kExcludedOne, 16) == 0 || std::memcmp(a.bytes.data(), kExcludedTwo, 16) == 0) {
                excluded = true;
                continue;
            }
            linkLocal = a.text;
            haveLinkLocal = true;
            // A usable link-local address outweighs an excluded one met earlier. Later link-local
            // entries are skipped above, so the flag cannot be set again.
            excluded = false;
            continue;
        }
        first = a.text;
        if (!IsText(first, "::1")) break;
    }
    if (IsText(first, "::1")) {
        if (!haveLinkLocal) return kHostAddressLoopbackOnly;
        first = linkLocal;
    }
    if (first.empty()) {
        // When nothing but excluded link-local addresses turned up, the answer is the same as for
        // loopback alone, not kHostAddressNone.
        if (excluded) return kHostAddressLoopbackOnly;
        if (linkLocal.empty()) return kHostAddressNone;
        first = linkLocal;
    }
    chosen = first;
    return kHostAddressOk;
}

int GetLocalIPv4Address(char* buffer, std::size_t bufferSize, std::uint16_t& status)
{
    std::string text;
    // On failure text stays empty and result carries the reason, which Deliver passes on while
    // emptying the buffer.
    std::uint16_t result = FindIPv4(text);
    return Deliver(text, result, buffer, bufferSize, status);
}

// Success needs a buffer of at least 33 bytes, for 32 digits and the terminator.
int GetLocalIPv6AddressHex(char* buffer, std::size_t bufferSize, std::uint16_t& status)
{
    std::string text;
    std::uint16_t result = FindIPv6(text);
    return Deliver(text, result, buffer, bufferSize, status);
}

}  // namespace Kvpf
