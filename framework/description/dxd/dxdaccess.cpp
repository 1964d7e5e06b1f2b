/*
 * Turns the description's HRESULT and pointer queries into bools, copied strings and filled
 * containers. A null description makes a query fail or find nothing. The node queries work in two
 * steps, collecting the key's value texts and then looking each one up again, and both steps use
 * this class's virtual methods, so overriding those changes the node queries too.
 */
#include "dxd/dxdaccess.h"

#include <type_traits>

namespace Kvpf {

namespace {

// Adds behind what the container already holds. A key without matches gives true with nothing
// added when the description answers it with success, so true does not mean that a value was
// found.
template <typename Container>
bool AppendValues(CDeviceDescription_PlugIn* description, const DxdNodeHandle* parent, const std::string& key,
                  Container& values, bool prefix)
{
    if (description == nullptr) return false;
    const char* const* texts = nullptr;
    DWORD count = 0;
    if (FAILED(description->EnumChildValues(parent, &texts, &count, key.c_str(), prefix))) return false;
    for (DWORD i = 0; i < count && texts != nullptr && texts[i] != nullptr; ++i) values.emplace_back(texts[i]);
    return true;
}

// Values is the string container that matches the node container: the
// vector form asks GetValuesToVector, the list form GetValuesToList, so that
// a derived access that replaces either is used by the matching node query.
template <typename Values, typename Container>
DWORD FindNodesByValues(CDXDAccess& access, const DxdNodeHandle* parent, const std::string& key, Container& nodes)
{
    Values values;
    if constexpr (std::is_same_v<Values, std::list<std::string>>)
        access.GetValuesToList(parent, key, values, false);
    else
        access.GetValuesToVector(parent, key, values, false);
    // The second lookup is by text. With a description that returns the first match, as
    // CDeviceDescription_PlugIn_bin does, the values A, B, A give the first A, B and the first A
    // again.
    for (const std::string& value : values) {
        DxdNodeHandle node;
        access.FindChild(parent, key, value, &node);
        // Pushed whether or not the lookup succeeded, which keeps the handles in step with the
        // values.
        nodes.push_back(node);
    }
    // Counts the values of this call, not nodes.size(), which includes handles the caller already
    // had there.
    return static_cast<DWORD>(values.size());
}

}  // namespace

DWORD CDXDAccess::FindChildNodes(const DxdNodeHandle* parent, const std::string& key,
                                 std::vector<DxdNodeHandle>& nodes)
{
    return FindNodesByValues<std::vector<std::string>>(*this, parent, key, nodes);
}

DWORD CDXDAccess::FindChildNodeList(const DxdNodeHandle* parent, const std::string& key,
                                    std::list<DxdNodeHandle>& nodes)
{
    return FindNodesByValues<std::list<std::string>>(*this, parent, key, nodes);
}

bool CDXDAccess::GetValuesToVector(const DxdNodeHandle* parent, const std::string& key,
                                   std::vector<std::string>& values, bool prefix)
{
    return AppendValues(description_, parent, key, values, prefix);
}

bool CDXDAccess::GetValuesToList(const DxdNodeHandle* parent, const std::string& key, std::list<std::string>& values,
                                 bool prefix)
{
    return AppendValues(description_, parent, key, values, prefix);
}

bool CDXDAccess::FindChild(const DxdNodeHandle* parent, const std::string& key, const std::string& value,
                           DxdNodeHandle* node)
{
    // Anything but S_OK becomes false, so the description's different error codes cannot be told
    // apart here.
    return description_ != nullptr && description_->FindChild(parent, node, key.c_str(), value.c_str()) == S_OK;
}

bool CDXDAccess::FindKey(const DxdNodeHandle* parent, const std::string& key, DWORD n, DxdNodeHandle* node)
{
    return description_ != nullptr && description_->FindChildByKey(parent, node, key.c_str(), n) == S_OK;
}

bool CDXDAccess::GetValueString(const DxdNodeHandle* node, std::string& value)
{
    if (description_ == nullptr) return false;
    const char* text = nullptr;
    DWORD size = 0;
    // GetNodeValue can answer S_OK without setting the text, as it does for a null node; the null
    // test turns that into false.
    if (description_->GetNodeValue(node, &text, &size) != S_OK || text == nullptr) return false;
    value = text;
    return true;
}

bool CDXDAccess::GetChildValue(const DxdNodeHandle* parent, const std::string& key, DWORD n, std::string& value)
{
    if (description_ == nullptr) return false;
    const char* text = nullptr;
    DWORD size = 0;
    if (description_->GetChildValue(parent, &text, &size, key.c_str(), n) != S_OK || text == nullptr) return false;
    value = text;
    return true;
}

}  // namespace Kvpf
