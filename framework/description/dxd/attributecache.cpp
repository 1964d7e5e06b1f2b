/*
 * Remembers value texts of selected attribute keys, so that reading the same node again needs no
 * search of the description. ReadCachedAttribute looks in the cache, searches the description on a
 * miss and stores what it finds. The key selects a table, and the description pointer with the
 * node index selects the entry. The lock covers each table access but not the search between them,
 * so two threads may both miss, and the first text stored stays. The tables hold pointers and not
 * copies, so an entry is good only as long as the description's text.
 */
#include "dxd/attributecache.h"

#include <cstring>

namespace Kvpf {

int CAttributeCache_Singleton::TableOf(const char* key)
{
    if (key == nullptr) return -1;
    static const struct {
        const char* key;
        int table;
    } kTables[] = {
        {"*OEMDataType:", 0},   {"*Featuretype:", 1}, {"*GPDKeywordMap:", 2}, {"*PPDKeywordMap:", 2},
        {"*InputType:", 3},     {"*Security:", 4},    {"*DataType:", 5},      {"*FeatureProperty:", 6},
    };
    for (const auto& entry : kTables)
        if (std::strcmp(entry.key, key) == 0) return entry.table;
    return -1;
}

CAttributeCache_Singleton& CAttributeCache_Singleton::Instance()
{
    // A function-local static: created once, under the compiler's own guard,
    // and destroyed at process exit.
    static CAttributeCache_Singleton instance;
    return instance;
}

void CAttributeCache_Singleton::SetAttribute(const CDeviceDescription_PlugIn* description, const DxdNodeHandle& node,
                                             const char* key, const char* value)
{
    int table = TableOf(key);
    if (table < 0) return;
    CriticalSectionGuard guard(lock_);
    tables_[table].emplace(Key(description, static_cast<std::uint32_t>(node.index)), value);
}

const char* CAttributeCache_Singleton::GetAttribute(const CDeviceDescription_PlugIn* description,
                                                    const DxdNodeHandle& node, const char* key)
{
    int table = TableOf(key);
    if (table < 0) return nullptr;
    CriticalSectionGuard guard(lock_);
    auto it = tables_[table].find(Key(description, static_cast<std::uint32_t>(node.index)));
    return it == tables_[table].end() ? nullptr : it->second;
}

const char* CAttributeCache_Singleton::ReadCachedAttribute(CDeviceDescription_PlugIn& description,
                                                           const DxdNodeHandle& node, const char* key)
{
    CAttributeCache_Singleton& cache = Instance();
    // A key without a table misses here each time and is simply read from the description.
    if (const char* cached = cache.GetAttribute(&description, node, key)) return cached;
    DxdNodeHandle child;
    // A missing attribute is not remembered, so asking for it again repeats the search.
    if (description.FindChildByKey(&node, &child, key, 0) != S_OK) return nullptr;
    const char* value = description.GetValueText(&child);
    if (value == nullptr) return nullptr;
    cache.SetAttribute(&description, node, key, value);
    return value;
}

void CAttributeCache_Singleton::Clear()
{
    CriticalSectionGuard guard(lock_);
    for (auto& table : tables_) table.clear();
}

}  // namespace Kvpf
