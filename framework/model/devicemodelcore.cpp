/*
 * Passes a device model's questions to the core driver's helper. Reads and writes of settings
 * funnel into GetOptionFromDevmode and SetOptions, the two places that enter GuardedCoreCall. The
 * PostScript model keeps a second, typed pointer to the helper for attribute questions, so both
 * pointers have to change together. Display names of "%" keywords are made here from the keyword
 * itself, before the helper is asked.
 */
#include "devicemodelcore.h"

#include <cstring>

#include "coreguard.h"
#include "support/convert.h"
#include "win/nls.h"

namespace Kvpf {
CDeviceModel_GpdPpd::~CDeviceModel_GpdPpd() { helper_ = nullptr; }

HRESULT CDeviceModel_GpdPpd::EnumFeatures(const char* const** features, DWORD* count)
{
    if (helper_ == nullptr) return E_FAIL;
    LPCSTR* list = nullptr;
    HRESULT hr = helper_->EnumFeatures(&list, count);
    // Copied out whatever the result, so check hr before reading the list. It starts as null, and
    // a failure that writes nothing hands out null.
    if (features != nullptr) *features = list;
    return hr;
}

HRESULT CDeviceModel_GpdPpd::EnumOptions(const char* feature, const char* const** options, DWORD* count)
{
    if (helper_ == nullptr) return E_FAIL;
    LPCSTR* list = nullptr;
    HRESULT hr = helper_->EnumOptions(feature, &list, count);
    if (options != nullptr) *options = list;
    return hr;
}

HRESULT CDeviceModel_GpdPpd::GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont)
{
    if (helper_ == nullptr) return E_FAIL;
    return helper_->GetFontSubstitution(trueTypeFont, deviceFont);
}

HRESULT CDeviceModel_GpdPpd::SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont)
{
    if (helper_ == nullptr) return E_FAIL;
    return helper_->SetFontSubstitution(trueTypeFont, deviceFont);
}

HRESULT CDeviceModel_GpdPpd::GetOption(const char* feature, const char** option)
{
    // Goes through GetOptionFromDevmode with no devmode, so the null check and the guard are in
    // one place.
    return GetOptionFromDevmode(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_GpdPpd::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                                  const char** option)
{
    if (helper_ == nullptr) return E_FAIL;
    return GuardedCoreCall([&] { return helper_->GetOption(devmode, size, feature, option); });
}

HRESULT CDeviceModel_GpdPpd::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status)
{
    // One pair is sent as an array of one with conflict resolution on. The written count is
    // dropped; the caller sees the result code and the status.
    DWORD written = 0;
    return SetOptions(nullptr, 0, TRUE, pair, 1, &written, status);
}

HRESULT CDeviceModel_GpdPpd::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* status)
{
    if (helper_ == nullptr) return E_FAIL;
    return GuardedCoreCall(
        [&] { return helper_->SetOptions(devmode, size, resolveConflicts, pairs, count, written, status); });
}

HRESULT CDeviceModel_GpdPpd::GetFeatureAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*)
{
    return E_FAIL;
}
HRESULT CDeviceModel_GpdPpd::GetGlobalAttribute(const char*, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel_GpdPpd::GetOptionAttribute(const char*, const char*, const char*, DWORD*, const BYTE**, DWORD*)
{
    return E_FAIL;
}

bool CDeviceModel_Ppd::AnswerPercentDisplayName(const char* feature, const char* keyword, const char* attribute,
                                                DWORD* type, const BYTE** data, DWORD* size)
{
    // The null test on feature has to come before its first character is read. On false no output
    // has been touched, so the same pointers can go on to the helper.
    if (feature == nullptr || feature[0] != '%' || keyword == nullptr || attribute == nullptr || data == nullptr ||
        std::strcmp(attribute, "DisplayName") != 0)
        return false;
    // The wide text stays in displayTexts_, because the caller receives a bare pointer into it and
    // frees nothing.
    const std::u16string* text = displayTexts_.Get(
        keyword, [](const std::string& k) { return MultiByteToWideString(k, CP_ACP); });
    if (text == nullptr) return false;
    *data = reinterpret_cast<const BYTE*>(text->c_str());
    // The caller reads the answer like any other wide text.
    if (type != nullptr) *type = kADT_UNICODE;
    // Counted in bytes with the closing zero: "%PagePerSheet" has 13 characters and gives (13 + 1)
    // * 2 = 28.
    if (size != nullptr) *size = static_cast<DWORD>((text->size() + 1) * sizeof(WCHAR));
    return true;
}

HRESULT CDeviceModel_Ppd::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                              const BYTE** data, DWORD* size)
{
    if (helperPS_ == nullptr) return E_FAIL;
    if (AnswerPercentDisplayName(feature, feature, attribute, type, data, size)) return S_OK;
    return helperPS_->GetFeatureAttribute(feature, attribute, type, data, size);
}

HRESULT CDeviceModel_Ppd::GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    if (helperPS_ == nullptr) return E_FAIL;
    return helperPS_->GetGlobalAttribute(attribute, type, data, size);
}

HRESULT CDeviceModel_Ppd::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                             DWORD* type, const BYTE** data, DWORD* size)
{
    if (helperPS_ == nullptr) return E_FAIL;
    // The feature decides whether the "%" rule applies, the option supplies the text: option "4"
    // of "%PagePerSheet" is named "4".
    if (AnswerPercentDisplayName(feature, option, attribute, type, data, size)) return S_OK;
    return helperPS_->GetOptionAttribute(feature, option, attribute, type, data, size);
}

void CDeviceModel_Ppd::SetCoreHelperPS(IPrintCoreHelperPS* helper)
{
    // The base class works through helper_, so setting helperPS_ alone would leave options and
    // fonts on the previous helper.
    helperPS_ = helper;
    helper_ = helper;
}

void CDeviceModel_Gpd::SetCoreHelperUni(IPrintCoreHelperUni* helper) { helper_ = helper; }

}  // namespace Kvpf
