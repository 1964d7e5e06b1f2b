// Feeds arbitrary bytes to the header/footer's positional formatter: the
// first byte picks the capacity, the rest is split into a UTF-16 format and
// its arguments (texts and numbers). The result keeps below the capacity.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "watermark/print/hftext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::size_t capacity = data[0] % 40;
    std::u16string units;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    const std::size_t split = units.find(u'\n');
    const std::u16string format = units.substr(0, split);
    const std::u16string rest = split == std::u16string::npos ? std::u16string() : units.substr(split + 1);
    std::vector<std::u16string> texts;
    std::vector<Kvpf::PositionalArg> args;
    for (std::size_t at = 0; at <= rest.size() && texts.size() < 12;) {
        const std::size_t end = std::min(rest.find(u'\n', at), rest.size());
        texts.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    for (const std::u16string& text : texts) {
        if (!text.empty() && text[0] == u'#')
            args.emplace_back(static_cast<std::int32_t>(text.size() * 7919 - 40000));
        else
            args.emplace_back(std::u16string_view(text));
    }
    const std::u16string out = Kvpf::FormatPositionalString(capacity, format, args);
    if (capacity != 0 && out.size() >= capacity) std::abort();
    Kvpf::FormatPageNumber(format, 3);
    return 0;
}
