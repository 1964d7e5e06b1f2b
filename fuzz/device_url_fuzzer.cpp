// Feeds any text to the address checks of the status and web-site links:
// an accepted device address becomes "http://" + address + "/" made only of
// host, IP literal and port characters; an accepted web address starts with
// http:// or https:// and holds no blank, quote or angle bracket. A memory
// fault, a hang or another output is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pages/weblinks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    std::u16string url;
    if (Kvpf::BuildDeviceStatusUrl(address, url)) {
        if (url.rfind(u"http://", 0) != 0 || url.back() != u'/' || url.size() != address.size() + 8 + 2 * (url[7] == u'[' && address.front() != '['))
            std::abort();
        for (std::size_t i = 7; i + 1 < url.size(); ++i) {
            const char16_t c = url[i];
            const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                 c == u'.' || c == u'-' || c == u':' || c == u'[' || c == u']';
            if (!allowed) std::abort();
        }
    } else if (!url.empty()) {
        std::abort();
    }
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    if (Kvpf::IsWebAddress(wide)) {
        if (wide.size() < 8) std::abort();
        for (char16_t c : wide)
            if (c <= 0x20 || c == u'"' || c == u'<' || c == u'>') std::abort();
    }
    return 0;
}
