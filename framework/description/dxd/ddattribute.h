// An attribute reader bound to one node of the device description: reads the
// node's child values as single values, lists, or lists of texts from the
// resource libraries that the description names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dxd/devicedescription.h"
#include "resources/resourcehandler.h"
#include "win/types.h"

namespace Kvpf {

class CDDAttribute {
public:
    CDDAttribute() = default;
    CDDAttribute(const CDDAttribute&) = delete;
    CDDAttribute& operator=(const CDDAttribute&) = delete;
    virtual ~CDDAttribute() = default;

    // Binds the reader to the node and gives it a new resource handler for
    // the description's directory.
    void Bind(CDeviceDescription_PlugIn* description, const DxdNodeHandle& node);

    // Binds the out reader to the first child with the key.
    virtual HRESULT GetAttributeNode(const char* key, CDDAttribute& out);
    // The first child value with the key.
    virtual HRESULT GetValue(const char* key, std::string& value);
    // GetAttributeList with each text in UTF-8.
    virtual HRESULT GetValueList(const char* key, std::vector<std::string>& values);
    // The texts of the child values with the key that are resource
    // references ("RESDLL.<option>.<id>"); other values are skipped.
    virtual HRESULT GetAttributeList(const char* key, std::vector<std::u16string>& values);

    bool IsBound() const { return description_ != nullptr; }
    const DxdNodeHandle& Node() const { return node_; }

private:
    CDeviceDescription_PlugIn* description_ = nullptr;
    DxdNodeHandle node_{};
    std::unique_ptr<CResourceHandler> resources_;
};

// Splits a resource reference: the option name after "RESDLL." up to the
// next '.', and the id after it. False when the text holds no reference.
bool SplitResourceReference(const char* value, std::string& option, std::uint32_t& id);
// The text of a resource reference from the libraries that the "*Name:" of
// the option under the top-level feature "RESDLL" names.
bool LoadReferencedText(CDeviceDescription_PlugIn& description, IResourceHandler& resources, const char* value,
                        std::u16string& text);

}  // namespace Kvpf
