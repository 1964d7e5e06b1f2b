#include "escape.h"

namespace Kvpf {

bool CEscapeStreamData::Receive(PDEVOBJ, DWORD)
{
    return true;
}
bool CEscapeStreamData::GetFilePath(HANDLE, DWORD, std::u16string&)
{
    return false;
}
std::int32_t CEscapeStreamData::ReadAndDeleteFile(CDeviceModelMgrPS*, DocumentInfoPS*, const std::u16string&)
{
    return 0;
}

}  // namespace Kvpf
