#include "layout/dxdlayoutaccess.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "layout/layoutkinds.h"

namespace Kvpf {

namespace {

bool RowMatchesLevel(const LayoutKindRow& row, int level, bool deeper)
{
    return row.level == level || (deeper && row.level > level);
}

}  // namespace

DWORD CDXDLayoutAccess::CollectChildNodes(const DxdNodeHandle* node, int level, std::list<DxdNodeHandle>& nodes,
                                          bool deeper)
{
    DWORD count = 0;
    for (const LayoutKindRow& row : LayoutKindTable) {
        if (row.level == 0 || !RowMatchesLevel(row, level, deeper)) continue;
        count += FindChildNodeList(node, row.key, nodes);
    }
    return count;
}

bool CDXDLayoutAccess::CollectChildNames(const DxdNodeHandle* node, int level, std::list<std::string>& names,
                                         bool deeper, bool inFileOrder)
{
    if (description_ == nullptr) return true;
    // The node's lines are listed once and every row picks its own from
    // them, rather than each row searching the lines again. The names are
    // read in place: only those handed out are copied.
    std::vector<DxdChild> lines;
    description_->ListChildren(node, lines);
    if (lines.empty()) return true;
    std::vector<std::string_view> keys;
    keys.reserve(lines.size());
    for (const DxdChild& line : lines) keys.emplace_back(line.key != nullptr ? line.key : "");
    auto valueOf = [this](const DxdChild& line) {
        const char* text = description_->GetValueText(&line.node);
        return std::string_view(text != nullptr ? text : "");
    };

    std::unordered_set<std::string_view> wanted;
    for (const LayoutKindRow& row : LayoutKindTable) {
        if (row.level == 0 || !RowMatchesLevel(row, level, deeper)) continue;
        const std::string_view key = row.key;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (keys[i] != key) continue;
            if (inFileOrder)
                wanted.insert(valueOf(lines[i]));
            else
                names.emplace_back(valueOf(lines[i]));
        }
    }
    if (!inFileOrder || wanted.empty()) return true;

    // In file order: every line whose key starts with '*' and whose value
    // is one of the names.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (keys[i].empty() || keys[i].front() != '*') continue;
        const std::string_view value = valueOf(lines[i]);
        if (wanted.count(value) != 0) names.emplace_back(value);
    }
    return true;
}

}  // namespace Kvpf
