#include "dxd/dxdimage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <functional>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "dxd/dxdtree.h"
#include "win/files.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

constexpr DWORD kNodeSize = sizeof(DxdImageNode);
constexpr DWORD kStringEntrySize = sizeof(DWORD);

// A string being put in order: the eight bytes it is being ordered on, and
// where its bytes are. Sixteen bytes, so that the sort moves little.
struct ImageSortItem {
    std::uint64_t chunk;  // bytes [depth, depth + 8) as a big-endian number, zero-padded
    std::uint32_t longer; // 1 when the string goes on after those eight bytes
    std::uint32_t index;  // into the list of the strings' bytes
};

std::uint64_t ImageSortChunk(std::string_view text, std::size_t from)
{
    std::uint64_t value = 0;
    if (from + 8 <= text.size()) {
        std::memcpy(&value, text.data() + from, 8);
        return __builtin_bswap64(value);
    }
    for (std::size_t b = from; b < from + 8; ++b)
        value = (value << 8) | (b < text.size() ? static_cast<unsigned char>(text[b]) : 0u);
    return value;
}

// Puts distinct strings in ascending bytewise order (unsigned bytes, a prefix
// before its extensions), eight bytes at a time: a range is ordered on the
// number its strings make of the bytes at one depth, and only a run that
// agrees there and goes on is ordered on the next eight. The items come with
// their numbers of depth 0 (DxdLeadingBytes) and whether they go on. The
// strings hold no zero byte, so the zero padding puts a string that ends
// inside the eight bytes before every longer one with the same bytes, and in
// a run at most one string ends (the first). Descriptions repeat long
// prefixes ("Feature number 12 ..."): integers compare them a word at a time. The ranges left
// wait in a list, not on the call stack, however long a shared prefix is.
void ImageSortStrings(ImageSortItem* first, ImageSortItem* last, const std::string_view* texts)
{
    struct Range {
        ImageSortItem* first;
        ImageSortItem* last;
        std::size_t depth;
    };
    std::vector<Range> work{{first, last, 0}};
    while (!work.empty()) {
        const Range range = work.back();
        work.pop_back();
        if (range.depth != 0) {
            for (ImageSortItem* item = range.first; item != range.last; ++item) {
                const std::string_view text = texts[item->index];
                item->chunk = ImageSortChunk(text, range.depth);
                item->longer = text.size() > range.depth + 8 ? 1u : 0u;
            }
        }
        std::sort(range.first, range.last, [](const ImageSortItem& a, const ImageSortItem& b) {
            return a.chunk != b.chunk ? a.chunk < b.chunk : a.longer < b.longer;
        });
        for (ImageSortItem* run = range.first; run != range.last;) {
            ImageSortItem* end = run + 1;
            while (end != range.last && end->chunk == run->chunk) ++end;
            ImageSortItem* rest = run->longer != 0 ? run : run + 1;
            if (end - rest >= 2) work.push_back({rest, end, range.depth + 8});
            run = end;
        }
    }
}

[[noreturn]] void ThrowTooManyStrings()
{
    throw std::length_error("the description has more than 65534 distinct strings; a compiled image holds no more");
}

}  // namespace

std::uint64_t DxdLeadingBytes(std::string_view text) { return ImageSortChunk(text, 0); }

WORD DxdNodeHash(std::string_view text)
{
    // h = h * 137 + s per byte is a chain of dependent multiplications; four
    // bytes at a time it is one multiplication by 137^4 plus four independent
    // products. Arithmetic modulo 2^32 keeps the low 16 bits exact, and a
    // negative byte wraps as it would modulo 65536.
    constexpr std::uint32_t p1 = 137u, p2 = p1 * p1, p3 = p2 * p1, p4 = p3 * p1;
    const auto s = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<int>(static_cast<signed char>(text[i])));
    };
    std::uint32_t hash = 0;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) hash = hash * p4 + s(i) * p3 + s(i + 1) * p2 + s(i + 2) * p1 + s(i + 3);
    for (; i < text.size(); ++i) hash = hash * p1 + s(i);
    return static_cast<WORD>(hash & 0xFFFFu);
}

CDxdImage::CDxdImage() { MakeEmpty(); }

CDxdImage::~CDxdImage() = default;

void CDxdImage::MakeEmpty()
{
    buffer_ = std::make_unique<BYTE[]>(kHeaderSize);
    header_ = reinterpret_cast<DxdImageHeader*>(buffer_.get());
    header_->sourceHash = 0xFFFFFFFFu;
    header_->totalSize = kHeaderSize;
    nodes_ = nullptr;
    strings_ = nullptr;
    pool_ = nullptr;
}

void CDxdImage::SetPointers(BYTE* base)
{
    header_ = reinterpret_cast<DxdImageHeader*>(base);
    nodes_ = reinterpret_cast<const DxdImageNode*>(base + header_->nodeTableOffset);
    strings_ = reinterpret_cast<const DWORD*>(base + header_->stringTableOffset);
    pool_ = reinterpret_cast<const char*>(base + header_->poolOffset);
}

std::string_view CDxdImage::String(WORD id) const
{
    if (IsEmpty() || id == 0 || id >= header_->stringCount) return {};
    return std::string_view(pool_ + strings_[id]);
}

const char* CDxdImage::Text(WORD id) const
{
    if (IsEmpty() || id == 0 || id >= header_->stringCount) return nullptr;
    return pool_ + strings_[id];
}

// --- Compiling

CDxdImage::CDxdImage(const CDxdTree& tree)
{
    // The one pass over the tree: breadth-first over the groups, in the order
    // in which they are written, giving every entry its index and noting the
    // tree's numbers of its key and value (see DxdInternedText), which the
    // nodes hold themselves: the strings are reached once each. The list of
    // group heads doubles as the queue. Nodes under an empty leading node (a
    // block opened before any key line) are not part of the image. The nodes
    // are read directly: the walk touches every one of them.
    std::vector<const CParseNode*> heads{tree.GetRoot()};
    std::vector<std::uint8_t> used(tree.InternedCount());  // by number
    std::vector<std::uint32_t> refs;  // numbers of key and value, node by node
    std::vector<std::uint64_t> parentOf{0};  // per group: the entry that points at it
    std::vector<std::uint64_t> endOf;        // per group: its end entry
    std::uint64_t entries = 1;               // entry 0
    refs.reserve(2 * tree.NodesMade());
    for (std::size_t g = 0; g < heads.size(); ++g) {
        for (const CParseNode* node = heads[g]->next_; node != nullptr; node = node->next_) {
            const std::uint32_t key = node->keyNumber_;
            const std::uint32_t value = node->valueNumber_;
            used[key] = 1;
            used[value] = 1;
            refs.push_back(key);
            refs.push_back(value);
            if (node->firstChild_ != nullptr) {
                heads.push_back(node->firstChild_);
                parentOf.push_back(entries);
            }
            ++entries;
        }
        endOf.push_back(entries++);
    }

    // The strings the nodes use (a tree also keeps those of values replaced
    // and groups dropped), with their ids in ascending bytewise order (see
    // ImageSortStrings).
    std::vector<ImageSortItem> keys;
    std::vector<std::string_view> texts;    // by the items' index
    std::vector<std::uint32_t> numberOf;   // the tree's number, by the items' index
    std::uint64_t poolSize = 0;
    keys.reserve(used.size());
    texts.reserve(used.size());
    numberOf.reserve(used.size());
    std::vector<WORD> hashOf(used.size());
    for (std::size_t n = 0; n < used.size(); ++n) {
        if (used[n] == 0) continue;
        if (keys.size() == kMaxStrings) ThrowTooManyStrings();
        const DxdInternedText& interned = tree.Interned(n);
        const std::string_view text = interned.text;
        keys.push_back({interned.leading, text.size() > 8 ? 1u : 0u, static_cast<std::uint32_t>(texts.size())});
        texts.emplace_back(text);
        numberOf.push_back(static_cast<std::uint32_t>(n));
        hashOf[n] = interned.nodeHash;
        poolSize += text.size() + 1;
    }
    ImageSortStrings(keys.data(), keys.data() + keys.size(), texts.data());
    std::vector<WORD> idOf(used.size());
    for (std::size_t i = 0; i < keys.size(); ++i) idOf[numberOf[keys[i].index]] = static_cast<WORD>(i + 1);

    const std::uint64_t stringCount = keys.size() + 1;
    const std::uint64_t stringTableOffset = kHeaderSize + entries * kNodeSize;
    const std::uint64_t poolOffset = stringTableOffset + stringCount * kStringEntrySize;
    const std::uint64_t totalSize = poolOffset + poolSize;
    if (totalSize > std::numeric_limits<DWORD>::max())
        throw std::length_error("the description is too large for a compiled image");

    buffer_ = std::make_unique<BYTE[]>(static_cast<std::size_t>(totalSize));
    header_ = reinterpret_cast<DxdImageHeader*>(buffer_.get());
    std::memcpy(header_->magic, "BDXD", 4);
    header_->format = 1;
    header_->headerSize = kHeaderSize;
    header_->totalSize = static_cast<DWORD>(totalSize);
    header_->nodeCount = static_cast<DWORD>(entries);
    header_->stringCount = static_cast<WORD>(stringCount);
    header_->poolSize = static_cast<DWORD>(poolSize);
    header_->nodeTableOffset = kHeaderSize;
    header_->stringTableOffset = static_cast<DWORD>(stringTableOffset);
    header_->poolOffset = static_cast<DWORD>(poolOffset);
    SetPointers(buffer_.get());

    // String table and pool.
    auto* table = reinterpret_cast<DWORD*>(buffer_.get() + stringTableOffset);
    auto* pool = reinterpret_cast<char*>(buffer_.get() + poolOffset);
    table[0] = static_cast<DWORD>(stringCount);
    DWORD offset = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string_view text = texts[keys[i].index];
        table[i + 1] = offset;
        std::memcpy(pool + offset, text.data(), text.size());
        offset += static_cast<DWORD>(text.size() + 1);
    }

    // Node table, from what the pass recorded: each group where the pass put
    // it, its parent entry pointed at it. The end entries stay zero.
    auto* nodes = reinterpret_cast<DxdImageNode*>(buffer_.get() + kHeaderSize);
    std::uint64_t start = 1;
    std::size_t ref = 0;
    for (std::size_t g = 0; g < endOf.size(); ++g) {
        nodes[parentOf[g]].firstChild = static_cast<DWORD>(start);
        for (std::uint64_t i = start; i < endOf[g]; ++i) {
            DxdImageNode& entry = nodes[i];
            const std::uint32_t key = refs[ref++];
            const std::uint32_t value = refs[ref++];
            entry.keyId = idOf[key];
            entry.valueId = idOf[value];
            entry.keyHash = hashOf[key];
            entry.valueHash = hashOf[value];
        }
        start = endOf[g] + 1;
    }
    nodes[0].firstChild = static_cast<DWORD>(start);
}

// --- Loading

CDxdImage::CDxdImage(const std::u16string& path)
{
    // One open; the size comes from the handle, the bytes from one read into
    // the image's buffer. The file's own length bounds every check.
    const win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_READONLY, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= kHeaderSize ||
        size.QuadPart > std::numeric_limits<DWORD>::max()) {
        MakeEmpty();
        return;
    }
    const auto fileSize = static_cast<DWORD>(size.QuadPart);
    buffer_.reset(new BYTE[fileSize]);
    DWORD done = 0;
    if (!ReadFile(file.get(), buffer_.get(), fileSize, &done, nullptr) || done != fileSize ||
        !IsConsistent(buffer_.get(), fileSize)) {
        MakeEmpty();
        return;
    }
    SetPointers(buffer_.get());
}

namespace {

// One pass without a second cursor or a list. The layout is breadth-first,
// so the child links in table order must name the groups after the top-level
// one, each exactly once, in order and each after its parent entry. The pass
// checks that every link points just past an end entry other than the last
// (a group start), lies after its own entry and beyond the link before it,
// and that there is one link fewer than groups: distinct links, as many as
// those group starts, can only name each once, and rising, only in order.
// This rules out links outside the table, into the middle of a group, shared
// groups and cycles.
bool NodeTableIsConsistentScalar(const DxdImageNode* nodes, DWORD count, DWORD ids)
{
    DWORD highestId = 0;  // the largest key or value id less 1 (a value id 0 wraps)
    DWORD bad = 0;
    DWORD links = 0;
    DWORD ends = 0;
    DWORD lastLink = 1;
    for (DWORD i = 1; i < count; ++i) {
        const DxdImageNode& node = nodes[i];
        if (node.keyId != 0) {
            highestId = std::max({highestId, node.keyId - 1u, node.valueId - 1u});
            const DWORD target = node.firstChild;
            if (target != 0) {
                const bool inside = target - 2u < count - 2u;  // 2 <= target < count
                bad |= static_cast<DWORD>(target <= lastLink) | static_cast<DWORD>(target <= i) |
                       static_cast<DWORD>(!inside) | static_cast<DWORD>(nodes[inside ? target - 1 : 0].keyId != 0);
                lastLink = target;
                ++links;
            }
        } else {
            bad |= static_cast<DWORD>((node.valueId | node.keyHash | node.valueHash | node.firstChild) != 0);
            ++ends;
        }
    }
    // (A table of end entries alone has no ids to bound.)
    return bad == 0 && (ends + 1 == count || highestId < ids - 1u) && links + 1 == ends;
}

#if defined(__x86_64__)

// Lane orders that gather the first, second and third DWORD of eight
// consecutive 12-byte entries (24 DWORDs in three vectors) into one vector:
// each field is picked from the three vectors and blended together.
struct FieldGather {
    int fromFirst[8];
    int fromSecond[8];
    int fromThird[8];
    int secondLanes;  // blend mask of the lanes taken from the second vector
    int thirdLanes;
};
constexpr FieldGather MakeFieldGather(int field)
{
    FieldGather gather{};
    for (int lane = 0; lane < 8; ++lane) {
        const int word = lane * 3 + field;  // DWORD of the field in the 24
        if (word < 8) {
            gather.fromFirst[lane] = word;
        } else if (word < 16) {
            gather.fromSecond[lane] = word - 8;
            gather.secondLanes |= 1 << lane;
        } else {
            gather.fromThird[lane] = word - 16;
            gather.thirdLanes |= 1 << lane;
        }
    }
    return gather;
}
constexpr FieldGather kIdsField = MakeFieldGather(0);
constexpr FieldGather kHashesField = MakeFieldGather(1);
constexpr FieldGather kChildField = MakeFieldGather(2);

// For each 8-bit lane mask, the lane order that packs the marked lanes first.
struct PackOrders {
    alignas(32) int order[256][8];
};
constexpr PackOrders MakePackOrders()
{
    PackOrders orders{};
    for (int mask = 0; mask < 256; ++mask) {
        int next = 0;
        for (int lane = 0; lane < 8; ++lane)
            if ((mask & (1 << lane)) != 0) orders.order[mask][next++] = lane;
    }
    return orders;
}
constexpr PackOrders kPackOrders = MakePackOrders();

__attribute__((target("avx2"))) inline __m256i Lanes(const int (&lanes)[8])
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
}

template <const FieldGather& G>
__attribute__((target("avx2"))) __m256i GatherField(__m256i first, __m256i second, __m256i third)
{
    const __m256i a = _mm256_permutevar8x32_epi32(first, Lanes(G.fromFirst));
    const __m256i b = _mm256_permutevar8x32_epi32(second, Lanes(G.fromSecond));
    const __m256i c = _mm256_permutevar8x32_epi32(third, Lanes(G.fromThird));
    return _mm256_blend_epi32(_mm256_blend_epi32(a, b, G.secondLanes), c, G.thirdLanes);
}

// The same checks stated another way that needs no branch per entry:
// entries and end entries interleave without pattern, and a mispredicted
// branch per entry costs more than the whole test. The targets of the child
// links, in table order, must be exactly the group starts (one past each end
// entry but the last), in order; and each link lies after its own entry. Both
// lists are packed eight entries at a time and compared at the end.
__attribute__((target("avx2,popcnt"))) bool NodeTableIsConsistentVector(const DxdImageNode* nodes, DWORD count,
                                                                       DWORD ids)
{
    const std::size_t room = static_cast<std::size_t>(count) + 8;  // a packed store writes eight lanes
    const auto targets = std::make_unique_for_overwrite<DWORD[]>(room);
    const auto starts = std::make_unique_for_overwrite<DWORD[]>(room);
    DWORD targetCount = 0;
    DWORD startCount = 0;

    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i lowWord = _mm256_set1_epi32(0xFFFF);
    const __m256i highestId = _mm256_set1_epi32(static_cast<int>(ids) - 1);
    const __m256i laneOffsets = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i bad = zero;
    const DWORD last = count - 1;  // the final end entry is checked on its own
    DWORD i = 1;
    for (; i + 8 <= last; i += 8) {
        const auto* block = reinterpret_cast<const __m256i*>(nodes + i);
        const __m256i first = _mm256_loadu_si256(block);
        const __m256i second = _mm256_loadu_si256(block + 1);
        const __m256i third = _mm256_loadu_si256(block + 2);
        const __m256i idWords = GatherField<kIdsField>(first, second, third);
        const __m256i hashWords = GatherField<kHashesField>(first, second, third);
        const __m256i child = GatherField<kChildField>(first, second, third);

        const __m256i key = _mm256_and_si256(idWords, lowWord);
        const __m256i value = _mm256_srli_epi32(idWords, 16);
        const __m256i isEnd = _mm256_cmpeq_epi32(key, zero);
        const __m256i allZero =
            _mm256_cmpeq_epi32(_mm256_or_si256(_mm256_or_si256(idWords, hashWords), child), zero);
        const __m256i endBad = _mm256_andnot_si256(allZero, isEnd);
        const __m256i idBad = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(key, highestId), _mm256_cmpgt_epi32(value, highestId)),
            _mm256_cmpeq_epi32(value, zero));
        const __m256i entryBad = _mm256_andnot_si256(isEnd, idBad);
        // A link must point past its own entry (compared as signed: a target
        // of 2^31 or more is caught here as well).
        const __m256i position = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(i)), laneOffsets);
        const __m256i hasLink = _mm256_xor_si256(_mm256_cmpeq_epi32(child, zero), ones);
        const __m256i linkBack = _mm256_andnot_si256(_mm256_cmpgt_epi32(child, position), hasLink);
        bad = _mm256_or_si256(bad, _mm256_or_si256(_mm256_or_si256(endBad, entryBad), linkBack));

        const unsigned linkLanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hasLink)));
        const unsigned endLanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(isEnd)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(targets.get() + targetCount),
                            _mm256_permutevar8x32_epi32(child, Lanes(kPackOrders.order[linkLanes])));
        targetCount += static_cast<DWORD>(__builtin_popcount(linkLanes));
        const __m256i groupStart = _mm256_add_epi32(position, _mm256_set1_epi32(1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(starts.get() + startCount),
                            _mm256_permutevar8x32_epi32(groupStart, Lanes(kPackOrders.order[endLanes])));
        startCount += static_cast<DWORD>(__builtin_popcount(endLanes));
    }
    DWORD badTail = _mm256_testz_si256(bad, bad) ? 0u : 1u;
    for (; i < last; ++i) {
        const DxdImageNode& node = nodes[i];
        const DWORD key = node.keyId;
        const DWORD value = node.valueId;
        const DWORD target = node.firstChild;
        const DWORD isEnd = key == 0;
        const DWORD endBad = (value | node.keyHash | node.valueHash | target) != 0;
        const DWORD entryBad = static_cast<DWORD>(key >= ids) | static_cast<DWORD>(value - 1u >= ids - 1u);
        badTail |= isEnd != 0 ? endBad : entryBad;
        badTail |= static_cast<DWORD>(target != 0) & static_cast<DWORD>(target <= i);
        targets[targetCount] = target;
        targetCount += target != 0;
        starts[startCount] = i + 1;
        startCount += isEnd;
    }
    const DxdImageNode& end = nodes[last];
    badTail |= static_cast<DWORD>((end.keyId | end.valueId | end.keyHash | end.valueHash | end.firstChild) != 0);
    return badTail == 0 && targetCount == startCount &&
           std::memcmp(targets.get(), starts.get(), targetCount * sizeof(DWORD)) == 0;
}

bool HasVectorUnit()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
}

__attribute__((target("avx2"))) DWORD HighestStringOffsetVector(const DWORD* offsets, DWORD count)
{
    __m256i highest = _mm256_setzero_si256();
    DWORD i = 0;
    for (; i + 8 <= count; i += 8)
        highest = _mm256_max_epu32(highest, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + i)));
    alignas(32) DWORD lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), highest);
    DWORD result = *std::max_element(lanes, lanes + 8);
    for (; i < count; ++i) result = std::max(result, offsets[i]);
    return result;
}

#endif

// The largest of the string table's pool offsets.
DWORD HighestStringOffset(const DWORD* offsets, DWORD count)
{
#if defined(__x86_64__)
    if (HasVectorUnit()) return HighestStringOffsetVector(offsets, count);
#endif
    DWORD highest = 0;
    for (DWORD i = 0; i < count; ++i) highest = std::max(highest, offsets[i]);
    return highest;
}

}  // namespace

bool DxdNodeTableIsConsistent(const DxdImageNode* nodes, DWORD count, DWORD stringCount, bool vector)
{
    if (count < 2 || stringCount < 1) return false;
#if defined(__x86_64__)
    if (vector && HasVectorUnit()) return NodeTableIsConsistentVector(nodes, count, stringCount);
#else
    (void)vector;
#endif
    return nodes[count - 1].keyId == 0 && NodeTableIsConsistentScalar(nodes, count, stringCount);
}

bool CDxdImage::IsConsistent(const BYTE* bytes, DWORD fileSize) const
{
    DxdImageHeader header;
    std::memcpy(&header, bytes, sizeof header);

    // Header arithmetic, in 64 bits so that no sum can wrap.
    const std::uint64_t nodeCount = header.nodeCount;
    const std::uint64_t stringCount = header.stringCount;
    if (header.headerSize != kHeaderSize || header.nodeTableOffset != header.headerSize) return false;
    if (nodeCount < 2 || stringCount < 1) return false;
    if (header.stringTableOffset != header.nodeTableOffset + nodeCount * kNodeSize) return false;
    if (header.poolOffset != header.stringTableOffset + stringCount * kStringEntrySize) return false;
    if (header.totalSize != std::uint64_t{header.poolOffset} + header.poolSize) return false;
    if (header.totalSize != fileSize) return false;

    const auto* nodes = reinterpret_cast<const DxdImageNode*>(bytes + header.nodeTableOffset);
    const auto* table = reinterpret_cast<const DWORD*>(bytes + header.stringTableOffset);
    const auto* pool = reinterpret_cast<const char*>(bytes + header.poolOffset);
    if (nodes[0].firstChild != nodeCount || (table[0] & 0xFFFFu) != stringCount) return false;
    if (nodes[0].keyId != 0 || nodes[0].valueId != 0 || nodes[0].keyHash != 0 || nodes[0].valueHash != 0)
        return false;

    // Every string starts inside the pool and ends there: the pool's last
    // byte is a terminator.
    if (stringCount > 1 && (header.poolSize == 0 || pool[header.poolSize - 1] != '\0')) return false;
    if (stringCount > 1 && HighestStringOffset(table + 1, static_cast<DWORD>(stringCount - 1)) >= header.poolSize)
        return false;

    return DxdNodeTableIsConsistent(nodes, static_cast<DWORD>(nodeCount), static_cast<DWORD>(stringCount));
}

}  // namespace Kvpf
