// The device-data-model manager: the registration table of the adapters
// with their conditions, and the routing of item operations.
#include "ddm/devicemodelmgrddm.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "ddm/ddmadapters.h"

namespace Kvpf {

namespace {

template <class Adapter>
std::unique_ptr<CDdmAdapter> Make(IDeviceModelMgr* manager, CDdmFeature*)
{
    return std::make_unique<Adapter>(manager);
}

std::unique_ptr<CDdmAdapter> MakeSimpleMap(IDeviceModelMgr* manager, CDdmFeature* features)
{
    return std::make_unique<CDdmAdapter_SimpleMap>(manager, features);
}

using enum DdmCondition;

// Rows without a maker name adapters whose classes come with their items.
constexpr DdmAdapterRow kAdapterRows[] = {
    {1, "CDdmAdapter_SimpleMap", Always, MakeSimpleMap},
    {2, "CDdmAdpt_OffsetCatch", Always, Make<CDdmAdpt_OffsetCatch>},
    {3, "CDdmAdpt_WatermarkOptions", Always, Make<CDdmAdpt_WatermarkOptions>},
    {4, "CDdmAdpt_EnableJBA", Always, Make<CDdmAdpt_EnableJBA>},
    {5, "CDdmAdpt_NupType", NupType, nullptr},
    {6, "CDdmAdpt_DMFields", Always, nullptr},
    {7, "CDdmAdpt_FormName", Always, nullptr},
    {8, "CDdmAdpt_PunchHoleSetting", Always, nullptr},
    {9, "CDdmAdpt_FoldingType", Always, Make<CDdmAdpt_FoldingType>},
    {10, "CDdmAdpt_ResolutionPQYR", Always, nullptr},
    {11, "CDdmAdpt_PrintQuality", Always, nullptr},
    {12, "CDdmAdpt_PaperWidthLength", Always, Make<CDdmAdpt_PaperWidthLength>},
    {13, "CDdmAdpt_DriverVersion", Always, nullptr},
    {14, "CDdmAdpt_DMDriverVersion", Always, nullptr},
    {15, "CDdmAdpt_DMStructVersion", Always, nullptr},
    {16, "CDdmAdpt_ModelName", Always, nullptr},
    {17, "CDdmAdpt_StampNameList", Always, nullptr},
    {18, "CDdmAdpt_StampColor", Always, nullptr},
    {19, "CDdmAdpt_MixStaple", Always, nullptr},
    {20, "CDdmAdpt_MixPunch", Always, nullptr},
    {21, "CDdmAdpt_Password", Always, nullptr},
    {22, "CDdmAdpt_NetworkAddress", Always, nullptr},
    {23, "CDdmAdpt_ModelID", Always, nullptr},
    {24, "CDdmAdpt_DelayedPrintTime", Always, nullptr},
    {25, "CDdmAdpt_UseTabCoatPaper", Always, nullptr},
    {26, "CDdmAdpt_DeviceName", Always, nullptr},
    {27, "CDdmAdpt_SpecVersion", Always, nullptr},
    {28, "CDdmAdpt_PunchEdge", Always, nullptr},
    {29, "CDdmAdpt_StapleEdge", Always, nullptr},
    {30, "CDdmAdpt_MarginEdge", Always, nullptr},
    {31, "CDdmAdpt_KnowledgeBoxNo", Always, nullptr},
    {32, "CDdmAdpt_PasswordWithEncrypting", Always, nullptr},
    {33, "CDdmAdpt_ConfigEnableBidi", Always, nullptr},
    {34, "CDdmAdpt_TonerSave", Always, nullptr},
    {35, "CDdmAdpt_ColorTemperature", Always, nullptr},
    {36, "CDdmAdpt_GammaCorrection", Always, nullptr},
    {37, "CDdmAdpt_TrayModuleSelect_Kisyu", KisyuModel, nullptr},
    {37, "CDdmAdpt_TrayModuleSelect", OtherModel, nullptr},
    {38, "CDdmAdpt_PaperInDevice", Always, nullptr},
    {39, "CDdmAdpt_FixedQuality", Always, nullptr},
    {40, "CDdmAdpt_CustomPaperSize", Always, nullptr},
    {41, "CDdmAdpt_CustomPaperName", Always, nullptr},
    {42, "CDdmAdpt_StampScale", Always, nullptr},
    {43, "CDdmAdpt_PageComposeType", Always, nullptr},
    {44, "CDdmAdpt_OutputPaperSize", NotPS, nullptr},
    {45, "CDdmAdpt_ProfileInputImage", NotPS, Make<CDdmAdpt_ProfileInputImage>},
    {46, "CDdmAdpt_FewColorPrint", NotPS, Make<CDdmAdpt_FewColorPrint>},
    {47, "CDdmAdpt_PrintType", NotPS, nullptr},
    {48, "CDdmAdpt_AdjustObject", NotPS, nullptr},
    {49, "CDdmAdpt_DefaultFontSize", NotPS, nullptr},
    {50, "CDdmAdpt_HeaderLFHeight", NotPS, nullptr},
    {51, "CDdmAdpt_MemorySelect", NotPS, nullptr},
    {52, "CDdmAdpt_SeparatorOptions", PSOrPCL, Make<CDdmAdpt_SeparatorOptions>},
    {53, "CDdmAdpt_CenterMargin", PSOrPCL, Make<CDdmAdpt_CenterMargin>},
    {54, "CDdmAdpt_OutputPaperSize_PS", PS, nullptr},
    {55, "CDdmAdpt_NegativeImage", MonoImager, nullptr},
    {56, "CDdmAdpt_ICMMode", PLW, nullptr},
};

// Models whose tray modules are selected the older way.
constexpr WORD kKisyuModels[] = {0x7B0, 0x7C0, 0x7D0, 0x860};

}  // namespace

std::span<const DdmAdapterRow> DdmAdapterRows() { return kAdapterRows; }

bool IsDdmConditionMet(DdmCondition condition, const DdmConditionFacts& facts)
{
    const bool ps = facts.pdl == "PS";
    switch (condition) {
    case Always: return true;
    case NotPS: return !ps;
    case PSOrPCL: return ps || facts.pdl == "PCL";
    case PS: return ps;
    case PLW: return facts.pdl == "PLW";
    case KisyuModel:
    case OtherModel: {
        const bool kisyu = std::find(std::begin(kKisyuModels), std::end(kKisyuModels), facts.modelNumber) !=
                           std::end(kKisyuModels);
        return condition == KisyuModel ? kisyu : !kisyu;
    }
    case NupType: return !ps || facts.osType == "WindowsVista";
    case MonoImager: return ps && facts.imagerType == "Mono";
    }
    return false;
}

CDeviceModelMgrDdm::CDeviceModelMgrDdm() = default;

CDeviceModelMgrDdm::~CDeviceModelMgrDdm()
{
    items_.clear();
    adapters_.clear();
    features_.reset();
}

HRESULT CDeviceModelMgrDdm::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool)
{
    const HRESULT hr = CDeviceModelMgr::LoadSettings(printer, kind, markLoaded, false);
    InitDdm();
    return hr;
}

void CDeviceModelMgrDdm::InitDdm()
{
    if (built_) return;
    if (!features_) features_ = std::make_unique<CDdmFeature>(this);
    CreateAdapters();
    built_ = true;
}

DdmConditionFacts CDeviceModelMgrDdm::ReadConditionFacts()
{
    DdmConditionFacts facts;
    std::string model;
    if (SUCCEEDED(GetGlobalAttributeString("*ModelID:", model))) {
        std::int64_t number = 0;
        if (ParseDdmNumber(model, number)) facts.modelNumber = static_cast<WORD>(number & 0xFFF0);
    }
    GetOptionA("PDLKind", facts.pdl);
    GetOptionA("OSType", facts.osType);
    GetOptionA("pfsst_ImagerType", facts.imagerType);
    return facts;
}

void CDeviceModelMgrDdm::CreateAdapters()
{
    const DdmConditionFacts facts = ReadConditionFacts();
    for (const DdmAdapterRow& row : kAdapterRows)
        if (row.make != nullptr && IsDdmConditionMet(row.condition, facts))
            RegisterAdapter(row.make(this, features_.get()));
}

void CDeviceModelMgrDdm::RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter)
{
    if (!adapter) return;
    std::vector<WORD> ids;
    adapter->GetItemIDs(ids);
    for (WORD id : ids)
        if (id != 0) items_.emplace(id, adapter.get());  // the first adapter keeps an ID
    adapters_.push_back(std::move(adapter));
}

CDdmAdapter* CDeviceModelMgrDdm::FindAdapter(WORD id) const
{
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

HRESULT CDeviceModelMgrDdm::SetItemInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetInteger(devmode, size, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetItemInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetInteger(devmode, size, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetItemString(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetString(devmode, size, id, text, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetItemStringPtr(DEVMODEW* devmode, DWORD size, WORD id, const WCHAR** text)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetStringPtr(devmode, size, id, text) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetItemString(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetString(devmode, size, id, buffer, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetItemFontW(WORD id, const LOGFONTW* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    if (adapter == nullptr || font == nullptr) return E_FAIL;
    const LOGFONTW copy = *font;
    return adapter->SetFontW(id, &copy);
}

HRESULT CDeviceModelMgrDdm::SetItemFontA(WORD id, const LOGFONTA* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    if (adapter == nullptr || font == nullptr) return E_FAIL;
    const LOGFONTA copy = *font;
    return adapter->SetFontA(id, &copy);
}

HRESULT CDeviceModelMgrDdm::GetItemFontW(WORD id, LOGFONTW* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetFontW(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetItemFontA(WORD id, LOGFONTA* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetFontA(id, font) : E_FAIL;
}

void CDeviceModelMgrDdm::GetAllItemIDs(std::vector<WORD>& ids)
{
    // An ID two adapters answer is listed once: the first adapter serves it.
    std::unordered_set<WORD> listed;
    for (const auto& adapter : adapters_) {
        std::vector<WORD> own;
        adapter->GetItemIDs(own);
        for (WORD id : own)
            if (id != 0 && listed.insert(id).second) ids.push_back(id);
    }
}

DWORD CDeviceModelMgrDdm::GetItemSize(WORD id, std::int32_t* valueClass)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetValueSize(id, valueClass) : 0;
}

bool CDeviceModelMgrDdm::GetItemValueList(WORD id, std::vector<std::int32_t>& values)
{
    values.clear();
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter != nullptr && adapter->GetValueList(id, values);
}

}  // namespace Kvpf
