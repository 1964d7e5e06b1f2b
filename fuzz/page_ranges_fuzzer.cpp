// Feeds any bytes as a typed page list to the page-range reader and to the
// page entry's check: both must end (no text keeps them reading), never
// overflow a page number, and agree: a text the check accepts reads without
// a refused character, with no range running backwards.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "sppages/sppageranges.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Kvpf::PageRange> ranges;
    const bool readable = Kvpf::ParsePageRanges(text, ranges);
    if (Kvpf::ValidatePageList(text, true, 1, 9999) == Kvpf::kPagesValid) {
        if (!readable) std::abort();
        for (const Kvpf::PageRange& range : ranges)
            if (range.first > range.last) std::abort();
    }
    return 0;
}
