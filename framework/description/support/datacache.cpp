/*
 * Stores blocks by key in a map and hands out raw pointers to them, which stay valid only until
 * SetData replaces that key's block or the cache is destroyed.
 */
#include "support/datacache.h"

namespace Kvpf {

CDataCache::~CDataCache() = default;

bool CDataCache::GetData(std::string key, DWORD& type, const BYTE*& data, std::int32_t& size) const
{
    const auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    type = it->second.type;
    data = it->second.data.get();
    size = it->second.size;
    return true;
}

void CDataCache::SetData(std::string key, DWORD type, std::unique_ptr<BYTE[]> data, std::int32_t size)
{
    if (data == nullptr) return;
    Entry& entry = entries_[std::move(key)];
    entry.type = type;
    entry.data = std::move(data);
    entry.size = size;
}

}  // namespace Kvpf
