/*
 * Finds the file name of a resource library by following the description: a default key names an
 * option, and the "*Name:" of that option in the "RESDLL" feature is the file name. A name once
 * found is stored with the description, so later requests for the same kind skip the search. The
 * helpers at the end check and trim names; the lookups do not use them and return names as
 * written.
 */
#include "resources/resourcedllname.h"

#include "dxd/devicedescription.h"
#include "dxd/dxdaccess.h"
#include "support/convert.h"

namespace Kvpf {

bool GetResourceDllName(CDeviceDescription_PlugIn* description, const std::string& kind, std::u16string& name)
{
    CDXDAccess access(description);
    return ResolveResourceDllName(access, kind, name);
}

bool ResolveResourceDllName(CDXDAccess& access, const std::string& kind, std::u16string& name)
{
    ResourceDllKind which;
    const char* key;
    if (kind == "String") {
        which = ResourceDllKind::String;
        key = "*DefaultStringDLL:";
    } else if (kind == "Layout") {
        which = ResourceDllKind::Layout;
        key = "*DefaultLayoutDLL:";
    } else {
        return false;
    }
    CDeviceDescription_PlugIn* description = access.GetDescription();
    if (description == nullptr) return false;
    // The name is kept with the description that named it, so that printers
    // of different models in one process each load their own library.
    if (description->GetKnownResourceDllName(which, name)) return true;
    // A local result keeps a failed search from touching the caller's name; nothing is stored for
    // it, so the next request searches again.
    std::u16string found;
    if (!LookupResourceDllFileName(access, key, found)) return false;
    description->SetKnownResourceDllName(which, found);
    name = found;
    return true;
}

bool LookupResourceDllFileName(CDXDAccess& access, const std::string& key, std::u16string& name)
{
    DxdNodeHandle node;
    std::string option;
    if (!access.FindKey(nullptr, key, 0, &node) || !access.GetValueString(&node, option)) return false;
    return GetResourceDllFileOfOption(access, option, name);
}

bool GetResourceDllFileOfOption(CDXDAccess& access, const std::string& option, std::u16string& name)
{
    DxdNodeHandle feature;
    if (!access.FindChild(nullptr, "*Feature:", "RESDLL", &feature)) return false;
    DxdNodeHandle optionNode;
    if (!access.FindChild(&feature, "*Option:", option, &optionNode)) return false;
    DxdNodeHandle nameNode;
    std::string file;
    if (!access.FindKey(&optionNode, "*Name:", 0, &nameNode) || !access.GetValueString(&nameNode, file)) return false;
    name = Utf8ToWide(file);
    return true;
}

bool IsPlainLibraryFileName(const std::u16string& name)
{
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string::npos &&
           name.find(u"..") == std::u16string::npos;
}

void TrimSpaces(std::u16string& text)
{
    const std::size_t first = text.find_first_not_of(u' ');
    // Without this exit, an empty or all-space text would reach substr with npos as its start,
    // which throws.
    if (first == std::u16string::npos) {
        text.clear();
        return;
    }
    const std::size_t last = text.find_last_not_of(u' ');
    // For "  a b ", first is 2 and last is 4, so 3 characters remain and the inner space is kept.
    text = text.substr(first, last - first + 1);
}

}  // namespace Kvpf
