// Web addresses the pages open: see weblinks.h.
#include "pages/weblinks.h"

#include <cstddef>
#include <vector>

namespace Kvpf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

bool AllDigits(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

// 1 to 65535, at most five digits.
bool IsPort(std::string_view text)
{
    if (!AllDigits(text) || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    return value >= 1 && value <= 65535;
}

// Four decimal parts of 0 to 255 (no leading zeros, which some readers take
// for octal).
bool IsIpv4(std::string_view text)
{
    const std::vector<std::string_view> parts = Split(text, '.');
    if (parts.size() != 4) return false;
    for (std::string_view part : parts) {
        if (!AllDigits(part) || part.size() > 3 || (part.size() > 1 && part.front() == '0')) return false;
        unsigned value = 0;
        for (char c : part) value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return false;
    }
    return true;
}

// Groups of 1 to 4 hexadecimal digits, eight of them or fewer around one
// "::", the last two groups possibly written as an IPv4 literal.
bool IsIpv6(std::string_view text)
{
    if (text.size() < 2 || text.size() > 45) return false;
    const std::size_t gap = text.find("::");
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;
    int groups = 0;
    auto countSide = [&](std::string_view side, bool last) {
        if (side.empty()) return true;
        const std::vector<std::string_view> parts = Split(side, ':');
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::string_view part = parts[i];
            if (last && i + 1 == parts.size() && part.find('.') != std::string_view::npos) {
                if (!IsIpv4(part)) return false;
                groups += 2;
                continue;
            }
            if (part.empty() || part.size() > 4) return false;
            for (char c : part)
                if (!IsHex(c)) return false;
            ++groups;
        }
        return true;
    };
    if (gap == std::string_view::npos) return countSide(text, true) && groups == 8;
    if (!countSide(text.substr(0, gap), false) || !countSide(text.substr(gap + 2), true)) return false;
    return groups <= 7;
}

// A label that a browser reads as a number: decimal digits, or "0x"
// followed by hexadecimal digits (none at all counts).
bool IsNumericLabel(std::string_view label)
{
    if (AllDigits(label)) return true;
    if (label.size() < 2 || label[0] != '0' || (label[1] != 'x' && label[1] != 'X')) return false;
    for (char c : label.substr(2))
        if (!IsHex(c)) return false;
    return true;
}

// Labels of 1 to 63 letters, digits and '-' (not first or last), at most
// 253 characters. A browser takes a name whose last label is a number for
// an IPv4 address in one of its short, octal or hexadecimal forms (0x7f.1
// is 127.0.0.1), so such a name is refused: only the dotted-quad literal
// names an address.
bool IsHostName(std::string_view text)
{
    if (text.empty() || text.size() > 253) return false;
    const std::vector<std::string_view> labels = Split(text, '.');
    for (std::string_view label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAlpha(c) && !IsDigit(c) && c != '-') return false;
    }
    return !IsNumericLabel(labels.back());
}

// The host part as the URL writes it; empty when it is none of the forms.
std::string CheckedHost(std::string_view address)
{
    if (!address.empty() && address.front() == '[') {
        const std::size_t close = address.find(']');
        if (close == std::string_view::npos) return {};
        const std::string_view host = address.substr(1, close - 1);
        const std::string_view rest = address.substr(close + 1);
        if (!IsIpv6(host)) return {};
        if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1)))) return {};
        return std::string(address);
    }
    // More than one colon: an IPv6 literal without brackets (and no port).
    const std::size_t colon = address.find(':');
    if (colon != std::string_view::npos && address.find(':', colon + 1) != std::string_view::npos) {
        if (!IsIpv6(address)) return {};
        std::string bracketed;
        bracketed.reserve(address.size() + 2);
        bracketed.append(1, '[').append(address).append(1, ']');
        return bracketed;
    }
    const std::string_view host = address.substr(0, colon);
    if (colon != std::string_view::npos && !IsPort(address.substr(colon + 1))) return {};
    if (!IsIpv4(host) && !IsHostName(host)) return {};
    return std::string(address);
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool BuildDeviceStatusUrl(std::string_view address, std::u16string& url)
{
    url.clear();
    const std::string host = CheckedHost(address);
    if (host.empty()) return false;
    url = u"http://";
    for (char c : host) url.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    url += u"/";
    return true;
}

bool IsWebAddress(std::u16string_view text)
{
    std::size_t start = 0;
    if (StartsWithNoCase(text, u"http://"))
        start = 7;
    else if (StartsWithNoCase(text, u"https://"))
        start = 8;
    else
        return false;
    if (text.size() == start || text[start] == u'/') return false;
    for (char16_t c : text)
        if (c <= 0x20 || c == 0x7F || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'`' || c == u'\\')
            return false;
    return true;
}

}  // namespace Kvpf
