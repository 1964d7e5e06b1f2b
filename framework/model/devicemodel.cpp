// The default answers of a device model.
#include "devicemodel.h"

namespace Kvpf {

// The vector is neither filled nor cleared, so it reads as "no features" only if the caller passed
// it in empty.
HRESULT CDeviceModel::EnumFeatureNodes(std::vector<DxdNodeHandle>&) { return S_OK; }
// S_OK does not prove that the outputs were written. Callers must preset the pointer to null and
// the count to 0, or they would walk an indeterminate array.
HRESULT CDeviceModel::EnumFeatures(const char* const**, DWORD*) { return S_OK; }
HRESULT CDeviceModel::EnumOptionsOfNode(const DxdNodeHandle&, const char* const**, DWORD*) { return S_OK; }
HRESULT CDeviceModel::EnumOptions(const char*, const char* const**, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetFontSubstitution(const WCHAR*, const WCHAR**) { return S_OK; }
HRESULT CDeviceModel::GetOptionString(const char*, BYTE*, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetOption(const char*, const char**) { return S_OK; }
HRESULT CDeviceModel::GetOptionFromDevmode(const DEVMODEW*, DWORD, const char*, const char**) { return S_OK; }
HRESULT CDeviceModel::SetFontSubstitution(const WCHAR*, const WCHAR*) { return S_OK; }
HRESULT CDeviceModel::SetOptionString(const char*, const BYTE*, DWORD) { return S_OK; }
HRESULT CDeviceModel::SetOptionPair(const PRINT_FEATURE_OPTION*, DWORD*) { return S_OK; }
HRESULT CDeviceModel::SetOptionInDevmode(DEVMODEW*, DWORD, const PRINT_FEATURE_OPTION*, DWORD*) { return S_OK; }
// Applies nothing and still succeeds: with count 3 and written preset to 0, the caller gets S_OK
// and written stays 0.
HRESULT CDeviceModel::SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*)
{
    return S_OK;
}
HRESULT CDeviceModel::GetFeatureAttributeOfNode(const DxdNodeHandle&, const char*, DWORD*, const BYTE**, DWORD*)
{
    return S_OK;
}
HRESULT CDeviceModel::GetFeatureAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetGlobalAttribute(const char*, DWORD*, const BYTE**, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetOptionAttributeOfNode(const DxdNodeHandle&, const char*, const char*, DWORD*, const BYTE**,
                                               DWORD*)
{
    return S_OK;
}
HRESULT CDeviceModel::GetOptionAttribute(const char*, const char*, const char*, DWORD*, const BYTE**, DWORD*)
{
    return S_OK;
}
// The accessor stays unopened, so this must fail; a success code would invite the caller to read
// from it.
HRESULT CDeviceModel::OpenGlobalAttribute(const char*, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::OpenAttributeOfNode(const DxdNodeHandle&, const char*, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::OpenFeatureAttribute(const char*, const char*, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::OpenOptionAttributeOfNode(const DxdNodeHandle&, const char*, const char*, CDDAttribute&)
{
    return E_FAIL;
}
HRESULT CDeviceModel::OpenOptionAttribute(const char*, const char*, const char*, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::SaveSettings(HANDLE, DWORD) { return S_OK; }
void CDeviceModel::LoadSettings(HANDLE, DWORD) {}
void CDeviceModel::SetPublicDevmode(DEVMODEW*) {}
// The container returns this code from CreatePlugInModel, so a model put under index 0 that does
// not override it makes that call succeed.
HRESULT CDeviceModel::SetOemDevmode(OemPrivateDevmode*) { return S_OK; }
// The container passes a helper to whatever model sits at index 1; these empty bodies let a model
// of the other kind ignore it.
void CDeviceModel::SetCoreHelperPS(IPrintCoreHelperPS*) {}
void CDeviceModel::SetCoreHelperUni(IPrintCoreHelperUni*) {}
// Failure here, unlike the feature enumerations, lets a caller tell "no device fonts served" from
// an empty list.
HRESULT CDeviceModel::EnumDeviceFonts(const char* const**, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel::GetDeviceFontAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel::OpenDeviceFontAttribute(const char*, const char*, CDDAttribute&) { return E_FAIL; }
// Both arguments go unread, so the answer is 3 even for a null feature.
int CDeviceModel::QueryStoreState(int, const char*) { return 3; }

}  // namespace Kvpf
