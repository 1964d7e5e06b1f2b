// One node of a parsed device description: a key/value pair with a child
// group. Sibling groups are doubly linked lists that begin with an empty
// leading node; only that leading node carries the link to the parent.
//
// Nodes belong to their tree: the tree makes them in an arena and frees them
// all at once, and keys and values are the tree's interned strings (equal
// strings are one object, so that comparing them is comparing addresses). A
// group the tree drops (a block defined anew) is unlinked and its memory
// stays with the tree until the tree goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kvpf {

class CDxdImage;
class CDxdTree;

// A key or value as its tree keeps it: the text and its number, the order in
// which the tree first met it (from 0, the empty text), so that a walk over
// the tree can keep something per distinct string in a plain array. What the
// image compile needs of the text (its node hash and its leading bytes) is
// worked out once, while the tree interns it and its bytes are at hand: the
// compile then reaches the bytes only to order strings that agree on the
// leading eight and to copy them into the pool.
struct DxdInternedText {
    std::string_view text;    // bytes kept by the tree, as long as it lives
    std::uint32_t number;
    std::uint16_t nodeHash;   // DxdNodeHash(text)
    std::uint64_t leading;    // DxdLeadingBytes(text)
};

class CParseNode {
public:
    CParseNode(const CParseNode&) = delete;
    CParseNode& operator=(const CParseNode&) = delete;
    virtual ~CParseNode();

    virtual CParseNode* GetFirstChild() const;
    virtual CParseNode* GetNext() const;
    // The key and the value; the bytes live as long as the tree.
    virtual std::string_view GetKey() const;
    virtual std::string_view GetValue() const;

    CParseNode* GetParent() const { return parent_; }
    // The tree's numbers of the key and the value (see DxdInternedText).
    std::uint32_t KeyNumber() const { return keyNumber_; }
    std::uint32_t ValueNumber() const { return valueNumber_; }
    CParseNode* GetPrevious() const { return previous_; }

private:
    friend class CDxdTree;
    // The image compiler walks the nodes it writes without a call per link.
    friend class CDxdImage;

    // An empty node (empty key and value).
    explicit CParseNode(const DxdInternedText* empty)
        : value_(empty), key_(empty), keyNumber_(empty->number), valueNumber_(empty->number)
    {
    }

    // The key and the value are set with their numbers, which the node
    // keeps: the image compiler reads the numbers of every node without
    // reaching into the strings, which lie all over the tree's memory.
    void SetKey(const DxdInternedText* key)
    {
        key_ = key;
        keyNumber_ = key->number;
    }
    void SetValue(const DxdInternedText* value)
    {
        value_ = value;
        valueNumber_ = value->number;
    }

    // Lookup aid kept on the leading node of a large sibling group: hashes of
    // every key and key/value pair the group has held, in two open-addressing
    // sets. A miss proves absence; a hit is confirmed by the ordinary search.
    struct GroupIndex {
        std::vector<std::uint64_t> keys = std::vector<std::uint64_t>(64);
        std::vector<std::uint64_t> pairs = std::vector<std::uint64_t>(64);
        std::size_t keyCount = 0;
        std::size_t pairCount = 0;
    };

    CParseNode* parent_ = nullptr;
    CParseNode* firstChild_ = nullptr;
    CParseNode* previous_ = nullptr;
    CParseNode* next_ = nullptr;
    const DxdInternedText* value_;
    const DxdInternedText* key_;
    std::uint32_t keyNumber_;
    std::uint32_t valueNumber_;
    std::unique_ptr<GroupIndex> groupIndex_;
};

}  // namespace Kvpf
