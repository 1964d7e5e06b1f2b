// The process-wide cache of seven attribute keys per description node, which
// the settings stores consult when they read those attributes. A process can
// hold the descriptions of several printer models, so entries are kept per
// description as well as per node.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "dxd/devicedescription.h"
#include "support/criticalsection2.h"

namespace Kvpf {

class CAttributeCache_Singleton {
public:
    CAttributeCache_Singleton() = default;
    CAttributeCache_Singleton(const CAttributeCache_Singleton&) = delete;
    CAttributeCache_Singleton& operator=(const CAttributeCache_Singleton&) = delete;
    virtual ~CAttributeCache_Singleton() = default;

    // The one instance, created on first use under the process lock.
    static CAttributeCache_Singleton& Instance();

    // Keeps the value text of the key for the node; an entry already there
    // stays. Keys without a table are not kept.
    virtual void SetAttribute(const CDeviceDescription_PlugIn* description, const DxdNodeHandle& node,
                              const char* key, const char* value);
    // The text kept for the node and key, or null.
    virtual const char* GetAttribute(const CDeviceDescription_PlugIn* description, const DxdNodeHandle& node,
                                     const char* key);

    // The cached value of the key for the node: on a miss the node's first
    // child with the key is read and kept. Null when the node has no such key.
    static const char* ReadCachedAttribute(CDeviceDescription_PlugIn& description, const DxdNodeHandle& node,
                                           const char* key);

    // Forgets every entry (the cached texts point into a description's string
    // pool; a test that replaces the description starts afresh).
    void Clear();

private:
    static constexpr int kTableCount = 7;
    // The table of a key (0 to 6), or -1 for a key that is not cached.
    static int TableOf(const char* key);

    CCriticalSection2 lock_;
    using Key = std::pair<const CDeviceDescription_PlugIn*, std::uint32_t>;
    std::map<Key, const char*> tables_[kTableCount];
};

}  // namespace Kvpf
