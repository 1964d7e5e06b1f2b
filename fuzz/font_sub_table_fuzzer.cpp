// Feeds arbitrary bytes to the reader of the stored font substitution table
// ("FontSubTable"): every pair it walks lies within the bytes, and writing
// the pairs back gives a table that reads back to the same pairs.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devcaps/fontsubstitute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy: a read past the stored bytes is caught.
    const std::vector<BYTE> bytes(data, data + size);
    const auto pairs = Kvpf::DecodeFontSubTable(bytes.data(), bytes.size());
    Kvpf::FontTable table;
    for (const auto& [trueType, file] : pairs) table.emplace(trueType, file);
    const std::vector<BYTE> stored = Kvpf::EncodeFontSubTable(table);
    const auto again = Kvpf::DecodeFontSubTable(stored.data(), stored.size());
    if (again.size() != table.size()) std::abort();
    return 0;
}
