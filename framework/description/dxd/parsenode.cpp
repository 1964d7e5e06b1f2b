/*
 * Hands out a node's links and interned texts without passing on ownership.
 */
#include "dxd/parsenode.h"

namespace Kvpf {

// Frees the group index only; linked nodes are raw pointers and stay.
CParseNode::~CParseNode() = default;

CParseNode* CParseNode::GetFirstChild() const { return firstChild_; }
CParseNode* CParseNode::GetNext() const { return next_; }
std::string_view CParseNode::GetKey() const { return key_->text; }
std::string_view CParseNode::GetValue() const { return value_->text; }

}  // namespace Kvpf
