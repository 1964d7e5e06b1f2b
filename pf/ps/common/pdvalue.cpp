#include "common/pdvalue.h"

#include "win/spooler.h"

namespace Kvpf {

bool CKvpsPDValueDefaults::GetValue(const WCHAR*, void*, DWORD, int)
{
    return false;
}

bool CKvpsPDValue::GetValue(const WCHAR* name, void* buffer, DWORD size, int dataSource)
{
    return CKvpsPDValueDefaults::GetValue(name, buffer, size, dataSource);
}

bool CKvpsPDValue::IsPSFeaturesDisabled()
{
    DWORD value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer_, u"OEMDisablePSFeatures", &type,
                        reinterpret_cast<LPBYTE>(&value), sizeof(value), &needed) != ERROR_SUCCESS)
        return false;
    return (value & 0x80000001u) != 0;
}

}  // namespace Kvpf
