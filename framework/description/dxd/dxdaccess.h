// Convenience queries on a device description: narrow strings in, copied
// strings and collected vectors or lists out. Built on the caller's stack
// over a description that it does not own.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "dxd/devicedescription.h"
#include "win/types.h"

namespace Kvpf {

class CDXDAccess {
public:
    explicit CDXDAccess(CDeviceDescription_PlugIn* description) : description_(description) {}
    virtual ~CDXDAccess() = default;

    // One handle per value of the key's children, found again by key and
    // value (a zeroed handle when that fails); returns the number of values.
    virtual DWORD FindChildNodes(const DxdNodeHandle* parent, const std::string& key,
                                 std::vector<DxdNodeHandle>& nodes);
    virtual DWORD FindChildNodeList(const DxdNodeHandle* parent, const std::string& key,
                                    std::list<DxdNodeHandle>& nodes);
    // Appends the values of the children with the key (or, with prefix set,
    // whose key begins with it), in node order.
    virtual bool GetValuesToVector(const DxdNodeHandle* parent, const std::string& key,
                                   std::vector<std::string>& values, bool prefix = false);
    virtual bool GetValuesToList(const DxdNodeHandle* parent, const std::string& key, std::list<std::string>& values,
                                 bool prefix = false);
    virtual bool FindChild(const DxdNodeHandle* parent, const std::string& key, const std::string& value,
                           DxdNodeHandle* node);
    // The n-th (from 0) child with the key.
    virtual bool FindKey(const DxdNodeHandle* parent, const std::string& key, DWORD n, DxdNodeHandle* node);
    // The out string is untouched on failure.
    virtual bool GetValueString(const DxdNodeHandle* node, std::string& value);
    virtual bool GetChildValue(const DxdNodeHandle* parent, const std::string& key, DWORD n, std::string& value);

    CDeviceDescription_PlugIn* GetDescription() const { return description_; }

protected:
    CDeviceDescription_PlugIn* description_;
};

}  // namespace Kvpf
