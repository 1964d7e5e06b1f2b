/*
 * Describes a devmode block's feature values as entries of keyword, offset and shape, and
 * recognises such a list by a 16-bit hash. LayoutOfStore sorts the entries and then hashes them,
 * RememberLayout keeps the result, and the text form carries the kept list between sessions. For
 * an older block, the identity in its header leads through FindLayout to the entries that
 * CarryOverValues needs to copy values by keyword. Entry order is part of the hash, so it must
 * survive every step.
 */
#include "devmodelayout.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "win/littleendian.h"

namespace Kvpf {
namespace {

constexpr const char* kLayoutsMagic = "KVPF-LAYOUTS 1";
constexpr std::size_t kIdentityOffset = 26;

// FNV-1a over 32 bits, folded to 16.
class LayoutHash {
public:
    // The state carries over between calls, so several calls give the same hash as one call over
    // the joined bytes. The unsigned multiplication wraps at 32 bits on purpose.
    void Add(const void* data, std::size_t count)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < count; ++i) value_ = (value_ ^ p[i]) * 16777619u;
    }
    WORD Value() const
    {
        // Both halves count: 0x12345678 folds to 0x1234 ^ 0x5678 = 0x444C. A result of 0 becomes 1
        // because 0 stands for no identity.
        const WORD folded = static_cast<WORD>((value_ >> 16) ^ (value_ & 0xFFFF));
        return folded == 0 ? 1 : folded;
    }

private:
    std::uint32_t value_ = 2166136261u;
};

}  // namespace

WORD LayoutIdentity(const std::vector<DevmodeLayoutEntry>& entries)
{
    LayoutHash hash;
    for (const DevmodeLayoutEntry& e : entries) {
        hash.Add(e.keyword.data(), e.keyword.size() + 1);  // with its terminator, so names cannot run together
        // The fields are spelled out byte by byte, so padding and byte order cannot affect the
        // hash. A change to these bytes or their order changes every identity, and ParseLayouts
        // would then drop the lists already stored.
        const BYTE shape[7] = {static_cast<BYTE>(e.offset), static_cast<BYTE>(e.offset >> 8),
                               static_cast<BYTE>(e.count),  static_cast<BYTE>(e.count >> 8),
                               e.elementSize,               e.type,
                               static_cast<BYTE>(e.pickOne ? 1 : 0)};
        hash.Add(shape, sizeof shape);
    }
    return hash.Value();
}

DevmodeLayout LayoutOfStore(const CPreservation& store)
{
    DevmodeLayout layout;
    for (const auto& [keyword, record] : store.Entries()) {
        DevmodeLayoutEntry e;
        e.keyword = keyword;
        e.offset = record->GetOffset();
        e.count = record->GetCount();
        e.elementSize = record->GetRecord().elementSize;
        e.type = record->GetDataType();
        e.pickOne = record->IsPickOne();
        layout.entries.push_back(std::move(e));
    }
    // Sorting must come before hashing. Entries with equal offsets stay in the store's order,
    // which keeps the identity repeatable.
    std::stable_sort(layout.entries.begin(), layout.entries.end(),
                     [](const DevmodeLayoutEntry& a, const DevmodeLayoutEntry& b) { return a.offset < b.offset; });
    layout.identity = LayoutIdentity(layout.entries);
    return layout;
}

WORD ReadLayoutIdentity(const BYTE* block, std::size_t bytes)
{
    if (block == nullptr || bytes < kIdentityOffset + 2) return 0;
    return win::LoadLe16({block, bytes}, kIdentityOffset);
}

// Takes no length: the caller must pass a block of at least 28 bytes.
void WriteLayoutIdentity(BYTE* block, WORD identity)
{
    win::StoreLe16({block, kIdentityOffset + 2}, kIdentityOffset, identity);
}

std::vector<BYTE> SerializeLayouts(const std::vector<DevmodeLayout>& layouts)
{
    std::ostringstream text;
    text << kLayoutsMagic << '\n';
    for (const DevmodeLayout& layout : layouts) {
        text << "layout " << layout.identity << ' ' << layout.entries.size() << '\n';
        // Blanks separate the fields, so a keyword can be read back only if it holds no white
        // space. The conversion to int makes the byte fields print as numbers rather than
        // characters.
        for (const DevmodeLayoutEntry& e : layout.entries)
            text << e.keyword << ' ' << e.offset << ' ' << e.count << ' ' << int{e.elementSize} << ' '
                 << int{e.type} << ' ' << (e.pickOne ? 1 : 0) << '\n';
    }
    text << "end\n";
    const std::string s = text.str();
    return std::vector<BYTE>(s.begin(), s.end());
}

std::vector<DevmodeLayout> ParseLayouts(const BYTE* bytes, std::size_t count)
{
    std::vector<DevmodeLayout> layouts;
    if (bytes == nullptr || count == 0) return layouts;
    std::istringstream text(std::string(reinterpret_cast<const char*>(bytes), count));
    std::string line;
    if (!std::getline(text, line) || line != kLayoutsMagic) return layouts;
    // The "end" line needs no case of its own: it has no numbers after the word, so reading the
    // head fails and the loop stops.
    while (layouts.size() < kMaxKeptLayouts && std::getline(text, line)) {
        std::istringstream head(line);
        std::string word;
        unsigned identity = 0;
        std::size_t entries = 0;
        if (!(head >> word >> identity >> entries) || word != "layout" || identity == 0 || identity > 0xFFFF ||
            entries > 0xFFFF)
            break;
        DevmodeLayout layout;
        layout.identity = static_cast<WORD>(identity);
        bool whole = true;
        for (std::size_t i = 0; i < entries && whole; ++i) {
            // Read into wide variables and checked before narrowing; otherwise an offset of 70000
            // would silently become 4464.
            unsigned offset = 0, elements = 0, size = 0, type = 0, pickOne = 0;
            DevmodeLayoutEntry e;
            whole = std::getline(text, line) && static_cast<bool>(std::istringstream(line) >> e.keyword >> offset >>
                                                                  elements >> size >> type >> pickOne) &&
                    offset <= 0xFFFF && elements <= 0xFFFF && size <= 0xFF && type <= 0xFF && pickOne <= 1;
            if (!whole) break;
            e.offset = static_cast<WORD>(offset);
            e.count = static_cast<WORD>(elements);
            e.elementSize = static_cast<BYTE>(size);
            e.type = static_cast<BYTE>(type);
            e.pickOne = pickOne == 1;
            layout.entries.push_back(std::move(e));
        }
        // A layout whose entries do not hash to its identity was not written
        // by this code whole: it is not trusted.
        if (!whole || LayoutIdentity(layout.entries) != layout.identity) break;
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

// The layout passed in must not be an element of the list itself, because the erase moves or
// destroys elements before the insert reads it. The newest stands first, so the final cut drops
// the one remembered longest ago.
void RememberLayout(std::vector<DevmodeLayout>& layouts, const DevmodeLayout& layout)
{
    if (layout.identity == 0) return;
    layouts.erase(std::remove_if(layouts.begin(), layouts.end(),
                                 [&](const DevmodeLayout& l) { return l.identity == layout.identity; }),
                  layouts.end());
    layouts.insert(layouts.begin(), layout);
    if (layouts.size() > kMaxKeptLayouts) layouts.resize(kMaxKeptLayouts);
}

// The result points into the list and is valid only until the list changes, for instance through
// RememberLayout.
const DevmodeLayout* FindLayout(const std::vector<DevmodeLayout>& layouts, WORD identity)
{
    for (const DevmodeLayout& layout : layouts)
        if (layout.identity == identity) return &layout;
    return nullptr;
}

std::size_t CarryOverValues(const DevmodeLayout& from, const BYTE* fromArea, std::size_t fromBytes,
                            const DevmodeLayout& to, BYTE* toArea, std::size_t toBytes)
{
    std::size_t carried = 0;
    for (const DevmodeLayoutEntry& target : to.entries) {
        const auto old = std::find_if(from.entries.begin(), from.entries.end(),
                                      [&](const DevmodeLayoutEntry& e) { return e.keyword == target.keyword; });
        if (old == from.entries.end() || !old->SameShape(target)) continue;
        // Computed as size_t so that the range checks cannot wrap at 16 bits: 32 elements of 2
        // bytes at offset 100 need an area of at least 164 bytes.
        const std::size_t size = std::size_t{target.elementSize} * target.count;
        if (std::size_t{old->offset} + size > fromBytes || std::size_t{target.offset} + size > toBytes) continue;
        // memmove allows both areas to lie in the same buffer and overlap.
        std::memmove(toArea + target.offset, fromArea + old->offset, size);
        ++carried;
    }
    return carried;
}

}  // namespace Kvpf
