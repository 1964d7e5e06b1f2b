// One node of a parsed device description: a key/value pair with a child
// group. Sibling groups are doubly linked lists that begin with an empty
// leading node; only that leading node carries the link to the parent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

namespace Kvpf {

class CDxdTree;

class CParseNode {
public:
    CParseNode() = default;
    CParseNode(const CParseNode&) = delete;
    CParseNode& operator=(const CParseNode&) = delete;
    // Destroys the child group; a leading node also destroys every following
    // node of its group, a leading node with a parent clears the parent's
    // first-child link, any other node is unlinked from its group.
    virtual ~CParseNode();

    virtual CParseNode* GetFirstChild() const;
    virtual CParseNode* GetNext() const;
    virtual const std::string& GetKey() const;
    virtual const std::string& GetValue() const;

    CParseNode* GetParent() const { return parent_; }
    CParseNode* GetPrevious() const { return previous_; }

private:
    friend class CDxdTree;

    // Lookup aid kept on the leading node of a large sibling group: hashes of
    // every key and key/value pair the group has held. A miss proves absence;
    // a hit is confirmed by the ordinary search.
    struct GroupIndex {
        std::unordered_set<std::uint64_t> keys;
        std::unordered_set<std::uint64_t> pairs;
    };

    CParseNode* parent_ = nullptr;
    CParseNode* firstChild_ = nullptr;
    CParseNode* previous_ = nullptr;
    CParseNode* next_ = nullptr;
    std::string value_;
    std::string key_;
    std::unique_ptr<GroupIndex> groupIndex_;
};

}  // namespace Kvpf
