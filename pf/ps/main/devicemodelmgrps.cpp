#include "devicemodelmgrps.h"

namespace Kvpf {

CDeviceModelMgrPS::CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                                     OemPrivateDevmode* privateDevmode)
    : ownPrinter_(printer)
{
    SetCoreHelperPS(helper);
    SetPublicDevmode(publicDevmode);
    SetOemDevmode(privateDevmode);
}

CDeviceModelMgrPS::~CDeviceModelMgrPS() = default;

HRESULT CDeviceModelMgrPS::GetOptionA(const std::string& feature, std::string& option)
{
    return CDeviceModelMgr::GetOptionA(feature, option);
}
bool CDeviceModelMgrPS::PrepareForPrinting()
{
    return CDeviceModelMgr::PrepareForPrinting();
}
bool CDeviceModelMgrPS::ApplySettingsList(const CFinalSolutionsInfo& solutions)
{
    return CDeviceModelMgr::ApplySettingsList(solutions);
}
HRESULT CDeviceModelMgrPS::ValidateSettings()
{
    return S_OK;
}
HRESULT CDeviceModelMgrPS::SetOptionMapped(const std::string& feature, const std::string& option)
{
    return CDeviceModelMgr::SetOptionA(feature, option);
}

HRESULT MakeFeatureOptionText(const char*, char*, DWORD*, const char*)
{
    return E_NOTIMPL;
}

}  // namespace Kvpf
