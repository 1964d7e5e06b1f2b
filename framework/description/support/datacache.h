// Keyed store of query results kept by the plug-in device model: a key's
// entry holds a type code, a data block owned by the cache and its size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "win/types.h"

namespace Kvpf {

class CDataCache {
public:
    CDataCache() = default;
    CDataCache(const CDataCache&) = delete;
    CDataCache& operator=(const CDataCache&) = delete;
    virtual ~CDataCache();

    // True and the entry's fields when the key is present; the outputs are
    // untouched otherwise. The data stays owned by the cache.
    virtual bool GetData(std::string key, DWORD& type, const BYTE*& data, std::int32_t& size) const;
    // Creates or replaces the key's entry; the cache takes the block. A null
    // block is ignored.
    virtual void SetData(std::string key, DWORD type, std::unique_ptr<BYTE[]> data, std::int32_t size);

private:
    struct Entry {
        DWORD type = 0;
        std::unique_ptr<BYTE[]> data;
        std::int32_t size = 0;
    };
    std::map<std::string, Entry> entries_;
};

}  // namespace Kvpf
