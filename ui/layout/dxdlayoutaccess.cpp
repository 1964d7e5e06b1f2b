#include "layout/dxdlayoutaccess.h"

#include <string_view>
#include <unordered_set>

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
    // The names are read in place, from the description's own value lists:
    // only those handed out are copied.
    std::unordered_set<std::string_view> wanted;
    for (const LayoutKindRow& row : LayoutKindTable) {
        if (row.level == 0 || !RowMatchesLevel(row, level, deeper)) continue;
        const char* const* values = nullptr;
        DWORD count = 0;
        if (FAILED(description_->EnumChildValues(node, &values, &count, row.key, false))) continue;
        for (DWORD i = 0; i < count && values[i] != nullptr; ++i) {
            if (inFileOrder)
                wanted.insert(values[i]);
            else
                names.emplace_back(values[i]);
        }
    }
    if (!inFileOrder) return true;

    const char* const* written = nullptr;
    DWORD count = 0;
    if (FAILED(description_->EnumChildValues(node, &written, &count, "*", true))) return true;
    for (DWORD i = 0; i < count && written[i] != nullptr; ++i)
        if (wanted.count(written[i]) != 0) names.emplace_back(written[i]);
    return true;
}

}  // namespace Kvpf
