// Text form of a parsed description for comparisons in tests: one line per
// node, two blanks of indent per level, "()" for the empty leading nodes.
#pragma once

#include <string>

#include "dxd/parsenode.h"

namespace testsupport {

inline void DumpGroup(const Kvpf::CParseNode* head, int depth, std::string& out)
{
    for (const Kvpf::CParseNode* node = head; node != nullptr; node = node->GetNext()) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        if (node->GetPrevious() == nullptr) out += "()";
        else out.append(node->GetKey()).append(" ").append(node->GetValue());
        out += '\n';
        if (node->GetFirstChild() != nullptr) DumpGroup(node->GetFirstChild(), depth + 1, out);
    }
}

inline std::string DumpTree(const Kvpf::CParseNode* root)
{
    std::string out;
    DumpGroup(root, 0, out);
    return out;
}

}  // namespace testsupport
