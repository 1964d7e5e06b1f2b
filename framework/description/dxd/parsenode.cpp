#include "dxd/parsenode.h"

namespace Kvpf {

CParseNode::~CParseNode() = default;

CParseNode* CParseNode::GetFirstChild() const { return firstChild_; }
CParseNode* CParseNode::GetNext() const { return next_; }
const std::string& CParseNode::GetKey() const { return key_->text; }
const std::string& CParseNode::GetValue() const { return value_->text; }

}  // namespace Kvpf
