// One named entry of the layout part: the description line that defines it,
// the entry it is written in and the key row that gave its kind.
#pragma once

#include <string>

#include "dxd/devicedescription.h"
#include "layout/layoutkinds.h"

namespace Kvpf {

class CLayoutInfo {
public:
    CLayoutInfo(const DxdNodeHandle& node, const CLayoutInfo* parent, const LayoutKindRow* kind, std::string name)
        : node_(node), parent_(parent), kind_(kind), name_(std::move(name))
    {
    }
    CLayoutInfo(const CLayoutInfo&) = delete;
    CLayoutInfo& operator=(const CLayoutInfo&) = delete;
    virtual ~CLayoutInfo() = default;

    virtual const LayoutKindRow* GetKind() const { return kind_; }
    virtual const std::string& GetName() const { return name_; }

    const DxdNodeHandle& GetNode() const { return node_; }
    const CLayoutInfo* GetParent() const { return parent_; }

private:
    DxdNodeHandle node_;
    const CLayoutInfo* parent_;
    const LayoutKindRow* kind_;
    std::string name_;
};

}  // namespace Kvpf
