#include "layout/dxdlayoutaccess.h"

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
    std::list<std::string> byRow;
    for (const LayoutKindRow& row : LayoutKindTable) {
        if (row.level == 0 || !RowMatchesLevel(row, level, deeper)) continue;
        GetValuesToList(node, row.key, inFileOrder ? byRow : names);
    }
    if (!inFileOrder) return true;

    std::list<std::string> written;
    GetValuesToList(node, "*", written, true);
    const std::unordered_set<std::string> wanted(byRow.begin(), byRow.end());
    for (const std::string& value : written)
        if (wanted.count(value) != 0) names.push_back(value);
    return true;
}

}  // namespace Kvpf
