/*
 * Turns a description's registry subkey into a path; the handle overload only looks up the
 * description and delegates, so both share one fallback.
 */
#include "spooler/userregistrypath.h"

#include "dxd/devicedescription.h"
#include "dxd/dxdsingleton.h"
#include "support/convert.h"

namespace Kvpf {

std::u16string GetUserRegistryPath(HANDLE hPrinter)
{
    return GetUserRegistryPath(CDXDSingleton::GetInstance()->GetDxd(hPrinter));
}

std::u16string GetUserRegistryPath(CDeviceDescription_PlugIn* description)
{
    const char* text = nullptr;
    DWORD size = 0;
    // S_OK alone is not enough: the text pointer must also be set before it is converted.
    if (description != nullptr &&
        description->GetChildValue(nullptr, &text, &size, "*RegSubKey:", 0) == S_OK && text != nullptr)
        return u"Software\\" + Utf8ToWide(text);
    return u"Software\\Undefined\\Print Driver Data";
}

}  // namespace Kvpf
