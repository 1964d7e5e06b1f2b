// The compiled device description: one flat little-endian block (44-byte
// header, node table of 12-byte entries in breadth-first group order, string
// table, zero-ended string pool in ascending bytewise order). The same bytes
// are kept in memory and in the ".dxdc" cache file.
//
// Compiling a tree with more than kMaxStrings distinct strings throws
// std::length_error. Loading never throws: a file that is not a complete,
// consistent image gives the empty image (IsEmpty, sourceHash 0xFFFFFFFF).
//
// A loaded image is read into a buffer of its own with one read of the open
// file. (A view of the file would save the copy, but entering and removing
// its pages costs several times a read of the same bytes from the page
// cache, ten times and more where a hypervisor keeps the page tables: about
// 0.6-1 ms against 0.05 ms for a 700 KB cache file; and a write to a
// copy-on-write header page flushes the other processors' address caches in
// a process with several threads.) A file rewritten while an image is held
// does not change the image, and one cut short is refused by its size.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "win/types.h"

namespace Kvpf {

class CDxdTree;

static_assert(std::endian::native == std::endian::little,
              "the image structures are read in place and are little-endian");

struct DxdImageHeader {
    WORD imageMarker;        // 0
    WORD reserved0;          // 0
    char magic[4];           // "BDXD" compiled, "CDXD" as written by the cache
    DWORD sourceHash;        // 0 compiled; the cache's stamp; 0xFFFFFFFF when loading failed
    WORD format;             // 1
    WORD headerSize;         // 44
    DWORD totalSize;         // size of the whole image
    DWORD nodeCount;         // node-table entries, entry 0 included
    WORD stringCount;        // string-table entries, entry 0 included
    WORD reserved1;          // 0
    DWORD poolSize;          // bytes of the string pool
    DWORD nodeTableOffset;   // = headerSize
    DWORD stringTableOffset; // = nodeTableOffset + nodeCount * 12
    DWORD poolOffset;        // = stringTableOffset + stringCount * 4
};
static_assert(sizeof(DxdImageHeader) == 44);
static_assert(offsetof(DxdImageHeader, magic) == 4);
static_assert(offsetof(DxdImageHeader, sourceHash) == 8);
static_assert(offsetof(DxdImageHeader, format) == 12);
static_assert(offsetof(DxdImageHeader, headerSize) == 14);
static_assert(offsetof(DxdImageHeader, totalSize) == 16);
static_assert(offsetof(DxdImageHeader, nodeCount) == 20);
static_assert(offsetof(DxdImageHeader, stringCount) == 24);
static_assert(offsetof(DxdImageHeader, poolSize) == 28);
static_assert(offsetof(DxdImageHeader, nodeTableOffset) == 32);
static_assert(offsetof(DxdImageHeader, stringTableOffset) == 36);
static_assert(offsetof(DxdImageHeader, poolOffset) == 40);

struct DxdImageNode {
    WORD keyId;       // string id of the key; 0 marks the end of a group
    WORD valueId;     // string id of the value
    WORD keyHash;     // DxdNodeHash of the key
    WORD valueHash;   // DxdNodeHash of the value
    DWORD firstChild; // entry index of the child group; 0 when none
};
static_assert(sizeof(DxdImageNode) == 12);
static_assert(offsetof(DxdImageNode, valueHash) == 6);
static_assert(offsetof(DxdImageNode, firstChild) == 8);

// 16-bit hash of a key or value: h = h * 137 + (signed byte), modulo 65536.
WORD DxdNodeHash(std::string_view text);

// The first eight bytes of a text as a big-endian number, zero-padded: the
// key the compile first orders the strings of an image on.
std::uint64_t DxdLeadingBytes(std::string_view text);

// The node-table checks of a loaded image: entries name strings inside the
// table (ids 1 to stringCount - 1), end entries are all zero, the table ends
// with an end entry, and the child links name the groups after the top-level
// one, each exactly once, in order and each after its parent entry. `nodes`
// holds `count` entries (entry 0 included; count at least 2). `vector` lets
// the check use the processor's 256-bit vector unit where it has one; both
// ways give the same answer.
bool DxdNodeTableIsConsistent(const DxdImageNode* nodes, DWORD count, DWORD stringCount, bool vector = true);

class CDxdImage {
public:
    static constexpr DWORD kHeaderSize = 44;
    static constexpr DWORD kMaxStrings = 65534;  // 16-bit ids; entry 0 is the count

    // The empty image.
    CDxdImage();
    // Compiles the tree (only read). Throws std::length_error when the tree
    // has more than kMaxStrings distinct strings or exceeds 32-bit sizes.
    explicit CDxdImage(const CDxdTree& tree);
    // Loads and checks an image file; the empty image when anything is wrong.
    explicit CDxdImage(const std::u16string& path);
    CDxdImage(const CDxdImage&) = delete;
    CDxdImage& operator=(const CDxdImage&) = delete;
    virtual ~CDxdImage();

    // True for the empty image (no node table).
    bool IsEmpty() const { return nodes_ == nullptr; }

    // The header; writable so that the cache can set magic and sourceHash
    // before writing Data().
    DxdImageHeader& Header() { return *header_; }
    const DxdImageHeader& Header() const { return *header_; }

    // Node table (NodeCount entries, entry 0 included); null when empty.
    const DxdImageNode* Nodes() const { return nodes_; }
    DWORD NodeCount() const { return IsEmpty() ? 0 : header_->nodeCount; }
    // String table (StringCount entries: entry 0 the count, then pool offsets).
    const DWORD* StringTable() const { return strings_; }
    WORD StringCount() const { return IsEmpty() ? 0 : header_->stringCount; }
    const char* Pool() const { return pool_; }
    DWORD PoolSize() const { return IsEmpty() ? 0 : header_->poolSize; }
    // String of an id; empty for id 0 or an id outside the table.
    std::string_view String(WORD id) const;
    // The same string's text without measuring it (the node queries compare
    // and hand out texts, most never need their length); null where String
    // is empty for want of a string.
    const char* Text(WORD id) const;

    // The whole image as stored (header first); Size() is totalSize.
    const BYTE* Data() const { return reinterpret_cast<const BYTE*>(header_); }
    DWORD Size() const { return header_->totalSize; }

private:
    void MakeEmpty();
    void SetPointers(BYTE* base);
    bool IsConsistent(const BYTE* bytes, DWORD fileSize) const;

    // The compiled or loaded image, or the empty one's header.
    std::unique_ptr<BYTE[]> buffer_;
    DxdImageHeader* header_ = nullptr;
    const DxdImageNode* nodes_ = nullptr;
    const DWORD* strings_ = nullptr;
    const char* pool_ = nullptr;
};

}  // namespace Kvpf
