#include "devcaps/devcapshandler.h"

namespace Kvpf {

CDevCaps_Handler::CDevCaps_Handler(IDeviceModelMgr* manager, bool postScript, HANDLE printer, int withCache)
    : manager_(manager), postScript_(postScript), printer_(printer), withCache_(withCache)
{
}

CDevCaps_Handler::~CDevCaps_Handler() = default;

bool CDevCaps_Handler::DeviceCapabilities(int, WORD, void*, DWORD, DWORD*)
{
    return false;
}

CDevCaps* CDevCaps_Handler::FindOrCreateCap(WORD)
{
    return nullptr;
}

void CDevCaps_Handler::Invalidate(const WORD*, std::size_t, int, bool) {}

CDevCaps_HandlerForDevice::CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, bool postScript, HANDLE printer)
    : CDevCaps_Handler(manager, postScript, printer, 1)
{
}

bool IsDevCapsRefreshNeeded(HANDLE, IDeviceModelMgr*)
{
    return false;
}

std::unique_ptr<CFontSubstitute> CFontSubstitute::Create(IDataMgr*, HANDLE)
{
    return std::make_unique<CFontSubstitute>();
}

}  // namespace Kvpf
