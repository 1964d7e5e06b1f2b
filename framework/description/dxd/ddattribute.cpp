/*
 * Reads attributes below one bound node and turns resource references among them into display
 * texts. Bind must come first, since the queries return E_FAIL without a description. List reading
 * passes each value through LoadReferencedText, which splits the reference, finds the library file
 * of its option and loads the string by id.
 */
#include "dxd/ddattribute.h"

#include <cstring>

#include "dxd/dxdaccess.h"
#include "resources/resourcedllname.h"
#include "support/convert.h"

namespace Kvpf {

bool SplitResourceReference(const char* value, std::string& option, std::uint32_t& id)
{
    if (value == nullptr) return false;
    // The reference may start anywhere in the value. "RESDLL.Names.12" gives the option "Names"
    // and the id 12.
    const char* start = std::strstr(value, "RESDLL.");
    if (start == nullptr) return false;
    start += std::strlen("RESDLL.");
    const char* dot = std::strchr(start, '.');
    if (dot == nullptr) return false;
    std::uint32_t parsed = 0;
    // "RESDLL.option." without digits names resource 0.
    if (dot[1] != '\0' && !ParseWholeNumber(dot + 1, parsed)) return false;
    // The outputs are written only once the whole reference has parsed, so a false return leaves
    // them unchanged.
    option.assign(start, dot);
    id = parsed;
    return true;
}

bool LoadReferencedText(CDeviceDescription_PlugIn& description, IResourceHandler& resources, const char* value,
                        std::u16string& text)
{
    std::string option;
    std::uint32_t id = 0;
    if (!SplitResourceReference(value, option, id)) return false;
    CDXDAccess access(&description);
    std::u16string file;
    if (!GetResourceDllFileOfOption(access, option, file)) return false;
    return resources.LoadString(file, id, text);
}

void CDDAttribute::Bind(CDeviceDescription_PlugIn* description, const DxdNodeHandle& node)
{
    description_ = description;
    node_ = node;
    // The handler exists exactly when a description is bound, which is why the queries need to
    // test only the description.
    resources_ = description ? std::make_unique<CResourceHandler>(description->GetDirectory()) : nullptr;
}

HRESULT CDDAttribute::GetAttributeNode(const char* key, CDDAttribute& out)
{
    if (key == nullptr || description_ == nullptr) return E_FAIL;
    DxdNodeHandle child;
    HRESULT hr = description_->FindChildByKey(&node_, &child, key, 0);
    if (SUCCEEDED(hr)) out.Bind(description_, child);
    return hr;
}

HRESULT CDDAttribute::GetValue(const char* key, std::string& value)
{
    if (key == nullptr || description_ == nullptr) return E_FAIL;
    const char* text = nullptr;
    DWORD size = 0;
    HRESULT hr = description_->GetChildValue(&node_, &text, &size, key, 0);
    // A successful result with a null text leaves the caller's value untouched.
    if (SUCCEEDED(hr) && text != nullptr) value = text;
    return hr;
}

HRESULT CDDAttribute::GetAttributeList(const char* key, std::vector<std::u16string>& values)
{
    if (key == nullptr || description_ == nullptr) return E_FAIL;
    const char* const* texts = nullptr;
    DWORD count = 0;
    HRESULT hr = description_->EnumChildValues(&node_, &texts, &count, key, false);
    if (FAILED(hr)) return hr;
    for (DWORD i = 0; i < count && texts[i] != nullptr; ++i) {
        std::u16string text;
        // Values that yield no text are dropped without changing the result, so the list can be
        // shorter than the count.
        if (LoadReferencedText(*description_, *resources_, texts[i], text)) values.push_back(text);
    }
    return hr;
}

HRESULT CDDAttribute::GetValueList(const char* key, std::vector<std::string>& values)
{
    std::vector<std::u16string> texts;
    HRESULT hr = GetAttributeList(key, texts);
    for (const std::u16string& text : texts) values.push_back(WideToUtf8(text));
    return hr;
}

}  // namespace Kvpf
