#include "dxd/parsenode.h"

#include <vector>

namespace Kvpf {

CParseNode::~CParseNode()
{
    if (parent_ != nullptr && parent_->firstChild_ == this) parent_->firstChild_ = nullptr;

    // Nodes to destroy: the child group and, for a leading node, the rest of
    // its group. Destroyed through a work list, not by recursion, so that a
    // deeply nested description cannot exhaust the stack.
    std::vector<CParseNode*> work;
    if (firstChild_ != nullptr) work.push_back(firstChild_);
    if (previous_ == nullptr) {
        if (next_ != nullptr) work.push_back(next_);
    } else {
        previous_->next_ = next_;
        if (next_ != nullptr) next_->previous_ = previous_;
    }
    while (!work.empty()) {
        CParseNode* node = work.back();
        work.pop_back();
        if (node->firstChild_ != nullptr) work.push_back(node->firstChild_);
        if (node->next_ != nullptr) work.push_back(node->next_);
        // Cut every link so that the node's own destructor touches nothing.
        node->parent_ = node->firstChild_ = node->next_ = nullptr;
        node->previous_ = node;
        delete node;
    }
}

CParseNode* CParseNode::GetFirstChild() const { return firstChild_; }
CParseNode* CParseNode::GetNext() const { return next_; }
const std::string& CParseNode::GetKey() const { return key_; }
const std::string& CParseNode::GetValue() const { return value_; }

}  // namespace Kvpf
