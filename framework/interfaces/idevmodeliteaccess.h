// The description questions that the customization checks ask of a devmode
// accessor that works without a device-model manager (while the core driver
// converts or merges a devmode). Lets the description layer use such an
// accessor without knowing the settings model.
//
// Error style: COM codes; vectors are appended to.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class IDevmodeLiteAccess {
public:
    virtual ~IDevmodeLiteAccess() = default;
    // The feature's attribute under the description key ("*DefaultOption:",
    // "*CustomizeFlag:", ...), customization applied.
    virtual HRESULT GetFeatureAttribute(const std::string& keyword, const std::string& key,
                                        std::vector<std::string>& values) = 0;
    // The value of the first top-level description entry with the key.
    virtual HRESULT GetGlobalAttribute(const std::string& key, std::string& value) = 0;
};

}  // namespace Kvpf
