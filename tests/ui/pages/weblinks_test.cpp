// The addresses the pages hand to the shell: a device address becomes its
// status page only in the accepted forms, and only http/https web sites open.
#include "pages/weblinks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs tables of accepted and refused addresses through the two address checks. For device
// addresses a row holds the input and the exact URL expected, with null meaning both a false
// return and an emptied output. Web addresses need only a yes or no, since that check builds
// nothing.
struct AddressCase {
    const char* address;
    const char16_t* url;  // null: refused
};

TEST(DeviceStatusUrl, AcceptsHostNamesAndIpLiteralsWithAnOptionalPort)
{
    // A host name label may have at most 63 characters, so 64 is the shortest length that must be
    // refused.
    const std::string longLabel(64, 'a');
    // The last label decides whether a name could be a number: "0x7f.printer" and "printer.0xg1"
    // pass, as g is no hex digit, while "printer.0x1f" and "printer.42" are refused. Bare IPv6
    // literals gain brackets, without which a port could not be told from the last group. Ports
    // run from 1 to 65535.
    const AddressCase cases[] = {
        {"192.0.2.7", u"http://192.0.2.7/"},
        {"192.0.2.7:8080", u"http://192.0.2.7:8080/"},
        {"printer-3.example.net", u"http://printer-3.example.net/"},
        {"kv5500", u"http://kv5500/"},
        {"0x7f.printer", u"http://0x7f.printer/"},
        {"printer.0xg1", u"http://printer.0xg1/"},
        {"2001:db8::7", u"http://[2001:db8::7]/"},
        {"[2001:db8::7]:443", u"http://[2001:db8::7]:443/"},
        {"::ffff:192.0.2.7", u"http://[::ffff:192.0.2.7]/"},
        {"1:2:3:4:5:6:7:8", u"http://[1:2:3:4:5:6:7:8]/"},
        // Refused: anything that is not one of the forms.
        {"", nullptr},
        {"x\" & calc", nullptr},
        {"192.0.2.7/admin", nullptr},
        {"user@192.0.2.7", nullptr},
        {"192.0.2.256", nullptr},
        {"192.0.2", nullptr},
        {"010.0.2.7", nullptr},
        {"192.0.2.7:0", nullptr},
        {"192.0.2.7:65536", nullptr},
        {"192.0.2.7:", nullptr},
        {"-printer", nullptr},
        {"printer..example", nullptr},
        {"[2001:db8::7", nullptr},
        {"[2001:db8::7]x", nullptr},
        {"1:2:3:4:5:6:7:8:9", nullptr},
        {"1::2::3", nullptr},
        {"fe80::1%eth0", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"host name", nullptr},
        // Numbers a browser reads as an IPv4 address in another form.
        {"0x7f.1", nullptr},
        {"0x7F000001", nullptr},
        {"0x", nullptr},
        {"2130706433", nullptr},
        {"127.1", nullptr},
        {"printer.0x1f", nullptr},
        {"printer.42", nullptr},
        {"0177.0.0.1", nullptr},
        {longLabel.c_str(), nullptr},
    };
    for (const AddressCase& c : cases) {
        // Starting from a filled string proves that a refusal clears the output, so a caller that
        // overlooks the return value cannot open an earlier address.
        std::u16string url = u"stale";
        EXPECT_EQ(Kvpf::BuildDeviceStatusUrl(c.address, url), c.url != nullptr) << c.address;
        EXPECT_EQ(url, c.url != nullptr ? std::u16string(c.url) : std::u16string()) << c.address;
    }
}

TEST(WebAddress, OnlyHttpAndHttpsAddressesWithAHostOpen)
{
    // The scheme is compared without regard to case and a host must follow it. A quote or blank
    // anywhere refuses the address, even after a valid host.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"https://www.example.com/printers", true},
        {u"HTTP://example.com", true},
        {u"http://", false},
        {u"https:///path", false},
        {u"file:///C:/Windows/System32/calc.exe", false},
        {u"C:\\Windows\\System32\\calc.exe", false},
        {u"javascript:alert(1)", false},
        {u"http://example.com/\" & calc", false},
        {u"http://exa mple.com", false},
        {u"", false},
    };
    for (const auto& [text, opens] : cases) EXPECT_EQ(Kvpf::IsWebAddress(text), opens);
}

}  // namespace
