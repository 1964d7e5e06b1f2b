/*
 * Checks how the address of the local host is chosen and reported. The choice tests hand made-up
 * candidate lists to the two choosing functions and compare the status and the chosen text. The
 * fixture tests call GetLocalIPv4Address and GetLocalIPv6AddressHex, first with whatever network
 * the host has and then with one system call at a time made to fail. On failure the callers get a
 * zero result, a status that tells the reason and an empty text.
 */
#include "support/hostaddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/modules.h"
#include "win/scoped.h"
#include "win/winsock.h"

namespace {

using namespace Kvpf;

// The text is built from the same four numbers as the bytes, so the two cannot disagree.
HostAddressCandidate V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return {{a, b, c, d}, std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d)};
}

HostAddressCandidate V6(std::vector<std::uint8_t> bytes, const char* text)
{
    // Short lists are filled with zeros at the end, so the four bytes 20 01 0d b8 become the full
    // 16-byte address 2001:db8::. The text is taken as given and must be kept in step by hand.
    bytes.resize(16, 0);
    return {bytes, text};
}

struct ChoiceCase {
    const char* name;
    std::vector<HostAddressCandidate> addresses;
    std::uint16_t status;
    const char* chosen;
};

TEST(HostAddressChoice, IPv4PrefersRoutableThenLinkLocalNeverLoopback)
{
    const std::vector<ChoiceCase> cases = {
        {"loopback only", {V4(127, 0, 0, 1)}, kHostAddressLoopbackOnly, ""},
        {"loopback and link-local", {V4(127, 0, 0, 1), V4(169, 254, 1, 2)}, kHostAddressOk, "169.254.1.2"},
        {"link-local first", {V4(169, 254, 1, 2), V4(10, 0, 0, 5)}, kHostAddressOk, "10.0.0.5"},
        {"loopback then routable", {V4(127, 0, 0, 1), V4(192, 0, 2, 9), V4(10, 0, 0, 5)}, kHostAddressOk, "192.0.2.9"},
        {"link-local only", {V4(169, 254, 7, 7)}, kHostAddressOk, "169.254.7.7"},
        {"second link-local counts as routable", {V4(169, 254, 1, 1), V4(169, 254, 2, 2)}, kHostAddressOk, "169.254.2.2"},
        {"nothing", {}, kHostAddressNone, ""},
    };
    for (const ChoiceCase& c : cases) {
        std::string chosen;
        EXPECT_EQ(ChooseIPv4Address(c.addresses, chosen), c.status) << c.name;
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

// Unlike the IPv4 choice, the first link-local address stays the fallback when a second one
// follows. The two excluded link-local addresses count as loopback, so a list of just these gives
// the loopback status, not "none". An IPv4 candidate does not count at all and leaves the list as
// good as empty. The scope suffix, as in "%2", stays part of the chosen text.
TEST(HostAddressChoice, IPv6SkipsLoopbackAndTheExcludedLinkLocalAddresses)
{
    const auto loopback = V6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1");
    const auto excludedOne = V6({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "fe80::1");
    const auto excludedTwo =
        V6({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}, "fe80::ffff:ffff:fffd");
    const auto linkLocal = V6({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, "fe80::5%2");
    const auto linkLocal2 = V6({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}, "fe80::6%2");
    const auto global = V6({0x20, 0x01, 0x0d, 0xb8}, "2001:db8::");
    const std::vector<ChoiceCase> cases = {
        {"loopback only", {loopback}, kHostAddressLoopbackOnly, ""},
        {"loopback and link-local", {loopback, linkLocal}, kHostAddressOk, "fe80::5%2"},
        {"excluded only", {excludedOne, excludedTwo}, kHostAddressLoopbackOnly, ""},
        {"excluded then link-local", {excludedTwo, linkLocal}, kHostAddressOk, "fe80::5%2"},
        {"first link-local kept", {linkLocal, linkLocal2}, kHostAddressOk, "fe80::5%2"},
        {"global wins", {linkLocal, loopback, global}, kHostAddressOk, "2001:db8::"},
        {"IPv4 ignored", {V4(10, 0, 0, 1)}, kHostAddressNone, ""},
        {"nothing", {}, kHostAddressNone, ""},
    };
    for (const ChoiceCase& c : cases) {
        std::string chosen;
        EXPECT_EQ(ChooseIPv6Address(c.addresses, chosen), c.status) << c.name;
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

using LocalHostAddress = testsupport::MachineTest;

// The outcome depends on the network of the host that runs the test, so success and failure are
// both accepted; what is checked is that result, status and text agree.
TEST_F(LocalHostAddress, TheRealHostGivesAnAddressOrSaysWhyNot)
{
    // Room for both forms: dotted IPv4 text needs at most 16 bytes with its terminator, and the
    // hexadecimal form needs 33.
    char buffer[41];
    std::uint16_t status = 0xFFFF;
    int ok = GetLocalIPv4Address(buffer, sizeof buffer, status);
    if (ok) {
        EXPECT_EQ(status, kHostAddressOk);
        int parts = 0;
        // Each comparison adds 1 for a dot; three dots mean four parts.
        for (const char* p = buffer; *p; ++p) parts += *p == '.';
        EXPECT_EQ(parts, 3) << buffer;
        EXPECT_STRNE(buffer, "127.0.0.1");
    } else {
        EXPECT_TRUE(status == kHostAddressLoopbackOnly || status == kHostAddressNone ||
                    status == kHostAddressLookupFailed)
            << status;
        EXPECT_STREQ(buffer, "");
    }

    ok = GetLocalIPv6AddressHex(buffer, sizeof buffer, status);
    if (ok) {
        // Sixteen bytes at two lowercase digits each, without colons.
        EXPECT_EQ(std::strlen(buffer), 32u);
        EXPECT_EQ(std::string(buffer).find_first_not_of("0123456789abcdef"), std::string::npos) << buffer;
    } else {
        EXPECT_TRUE(status == kHostAddressLoopbackOnly || status == kHostAddressNone ||
                    status == kHostAddressResolveFailed)
            << status;
        EXPECT_STREQ(buffer, "");
    }
}

TEST_F(LocalHostAddress, SocketFailuresGiveTheirStatusAndAnEmptyText)
{
    struct Case {
        const char* call;
        bool ipv6;
        std::uint16_t status;
    };
    const Case cases[] = {
        {"WSAStartup", false, kHostAddressStartupFailed},  {"WSAStartup", true, kHostAddressStartupFailed},
        {"gethostname", false, kHostAddressNoHostName},    {"gethostname", true, kHostAddressNoHostName},
        {"gethostbyname", false, kHostAddressLookupFailed}, {"getaddrinfo", true, kHostAddressResolveFailed},
        {"LoadLibraryW", false, kHostAddressNoLibrary},    {"LoadLibraryW", true, kHostAddressNoLibrary},
    };
    for (const Case& c : cases) {
        // Only "LoadLibraryW" begins with 'L' in this table, so it gets a module error and the
        // others a socket error. The count of 1 limits the fault to one call.
        machine::SetFault(c.call, c.call[0] == 'L' ? ERROR_MOD_NOT_FOUND : WSASYSNOTREADY, 1);
        // Old text in the buffer proves that a failure clears it and does not just leave it as it
        // was.
        char buffer[41] = "previous";
        std::uint16_t status = 0;
        int ok = c.ipv6 ? GetLocalIPv6AddressHex(buffer, sizeof buffer, status)
                        : GetLocalIPv4Address(buffer, sizeof buffer, status);
        EXPECT_EQ(ok, 0) << c.call;
        EXPECT_EQ(status, c.status) << c.call << (c.ipv6 ? " (IPv6)" : "");
        EXPECT_STREQ(buffer, "") << c.call;
        // Keeps a fault that was not used up from reaching the next case.
        machine::ClearFaults();
    }
}

TEST_F(LocalHostAddress, AStartedLibraryIsAlwaysCleanedUp)
{
    // After a failure past the start, the library must not stay started: a
    // later cleanup by someone else then finds nothing to end.
    machine::SetFault("gethostname", WSASYSNOTREADY, 1);
    char buffer[41];
    std::uint16_t status = 0;
    GetLocalIPv4Address(buffer, sizeof buffer, status);
    ASSERT_EQ(status, kHostAddressNoHostName);

    // The module must stay loaded until the call through the pointer below is done.
    const win::ScopedModule ws2(LoadLibraryW(u"ws2_32.dll"));
    ASSERT_TRUE(ws2);
    auto cleanup = machine::ProcAs<LPFN_WSACLEANUP>(GetProcAddress(ws2.get(), "WSACleanup"));
    EXPECT_EQ(cleanup(), SOCKET_ERROR);
}

}  // namespace
