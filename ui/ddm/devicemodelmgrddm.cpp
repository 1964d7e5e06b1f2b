// The device-data-model manager: the registration table of the adapters
// with their conditions, and the routing of item operations.
#include "ddm/devicemodelmgrddm.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "ddm/ddmadapters.h"
#include "ddm/ddmfinishing.h"
#include "ddm/ddmidentity.h"
#include "ddm/ddmjob.h"
#include "ddm/ddmlayout.h"
#include "ddm/ddmpaperout.h"
#include "ddm/ddmquality.h"
#include "ddm/ddmstamps.h"
#include "ddm/ddmtrays.h"

namespace Kvpf {

namespace {

// Builds the set of item adapters that suits the loaded model and sends each item operation to the
// adapter that owns the ID. Loading the settings triggers the build once: facts about the model
// are read, each table row whose condition holds has its adapter made, and the adapter's IDs enter
// a lookup map. Adapters are owned by a vector, while the map holds plain pointers into it. Later
// calls only look up the ID and forward, and an ID without an adapter fails.
template <class Adapter>
std::unique_ptr<CDdmAdapter> Make(IDeviceModelMgr* manager, CDdmFeature*)
{
    return std::make_unique<Adapter>(manager);
}

// The simple map is the one adapter that also needs the feature object, which is why every factory
// takes that parameter and the template ignores it.
std::unique_ptr<CDdmAdapter> MakeSimpleMap(IDeviceModelMgr* manager, CDdmFeature* features)
{
    return std::make_unique<CDdmAdapter_SimpleMap>(manager, features);
}

using enum DdmCondition;

// Row order matters: where two adapters list the same ID, the earlier row serves it, so the simple
// map takes precedence over all the others. The number is not unique, as both tray module rows
// carry 37, but their conditions exclude each other and exactly one is made. A new adapter needs a
// row here to be reached.
constexpr DdmAdapterRow kAdapterRows[] = {
    {1, "CDdmAdapter_SimpleMap", Always, MakeSimpleMap},
    {2, "CDdmAdpt_OffsetCatch", Always, Make<CDdmAdpt_OffsetCatch>},
    {3, "CDdmAdpt_WatermarkOptions", Always, Make<CDdmAdpt_WatermarkOptions>},
    {4, "CDdmAdpt_EnableJBA", Always, Make<CDdmAdpt_EnableJBA>},
    {5, "CDdmAdpt_NupType", NupType, Make<CDdmAdpt_NupType>},
    {6, "CDdmAdpt_DMFields", Always, Make<CDdmAdpt_DMFields>},
    {7, "CDdmAdpt_FormName", Always, Make<CDdmAdpt_FormName>},
    {8, "CDdmAdpt_PunchHoleSetting", Always, Make<CDdmAdpt_PunchHoleSetting>},
    {9, "CDdmAdpt_FoldingType", Always, Make<CDdmAdpt_FoldingType>},
    {10, "CDdmAdpt_ResolutionPQYR", Always, Make<CDdmAdpt_ResolutionPQYR>},
    {11, "CDdmAdpt_PrintQuality", Always, Make<CDdmAdpt_PrintQuality>},
    {12, "CDdmAdpt_PaperWidthLength", Always, Make<CDdmAdpt_PaperWidthLength>},
    {13, "CDdmAdpt_DriverVersion", Always, Make<CDdmAdpt_DriverVersion>},
    {14, "CDdmAdpt_DMDriverVersion", Always, Make<CDdmAdpt_DMDriverVersion>},
    {15, "CDdmAdpt_DMStructVersion", Always, Make<CDdmAdpt_DMStructVersion>},
    {16, "CDdmAdpt_ModelName", Always, Make<CDdmAdpt_ModelName>},
    {17, "CDdmAdpt_StampNameList", Always, Make<CDdmAdpt_StampNameList>},
    {18, "CDdmAdpt_StampColor", Always, Make<CDdmAdpt_StampColor>},
    {19, "CDdmAdpt_MixStaple", Always, Make<CDdmAdpt_MixStaple>},
    {20, "CDdmAdpt_MixPunch", Always, Make<CDdmAdpt_MixPunch>},
    {21, "CDdmAdpt_Password", Always, Make<CDdmAdpt_Password>},
    {22, "CDdmAdpt_NetworkAddress", Always, Make<CDdmAdpt_NetworkAddress>},
    {23, "CDdmAdpt_ModelID", Always, Make<CDdmAdpt_ModelID>},
    {24, "CDdmAdpt_DelayedPrintTime", Always, Make<CDdmAdpt_DelayedPrintTime>},
    {25, "CDdmAdpt_UseTabCoatPaper", Always, Make<CDdmAdpt_UseTabCoatPaper>},
    {26, "CDdmAdpt_DeviceName", Always, Make<CDdmAdpt_DeviceName>},
    {27, "CDdmAdpt_SpecVersion", Always, Make<CDdmAdpt_SpecVersion>},
    {28, "CDdmAdpt_PunchEdge", Always, Make<CDdmAdpt_PunchEdge>},
    {29, "CDdmAdpt_StapleEdge", Always, Make<CDdmAdpt_StapleEdge>},
    {30, "CDdmAdpt_MarginEdge", Always, Make<CDdmAdpt_MarginEdge>},
    {31, "CDdmAdpt_KnowledgeBoxNo", Always, Make<CDdmAdpt_KnowledgeBoxNo>},
    {32, "CDdmAdpt_PasswordWithEncrypting", Always, Make<CDdmAdpt_PasswordWithEncrypting>},
    {33, "CDdmAdpt_ConfigEnableBidi", Always, Make<CDdmAdpt_ConfigEnableBidi>},
    {34, "CDdmAdpt_TonerSave", Always, Make<CDdmAdpt_TonerSave>},
    {35, "CDdmAdpt_ColorTemperature", Always, Make<CDdmAdpt_ColorTemperature>},
    {36, "CDdmAdpt_GammaCorrection", Always, Make<CDdmAdpt_GammaCorrection>},
    {37, "CDdmAdpt_TrayModuleSelect_Kisyu", KisyuModel, Make<CDdmAdpt_TrayModuleSelect_Kisyu>},
    {37, "CDdmAdpt_TrayModuleSelect", OtherModel, Make<CDdmAdpt_TrayModuleSelect>},
    {38, "CDdmAdpt_PaperInDevice", Always, Make<CDdmAdpt_PaperInDevice>},
    {39, "CDdmAdpt_FixedQuality", Always, Make<CDdmAdpt_FixedQuality>},
    {40, "CDdmAdpt_CustomPaperSize", Always, Make<CDdmAdpt_CustomPaperSize>},
    {41, "CDdmAdpt_CustomPaperName", Always, Make<CDdmAdpt_CustomPaperName>},
    {42, "CDdmAdpt_StampScale", Always, Make<CDdmAdpt_StampScale>},
    {43, "CDdmAdpt_PageComposeType", Always, Make<CDdmAdpt_PageComposeType>},
    {44, "CDdmAdpt_OutputPaperSize", NotPS, Make<CDdmAdpt_OutputPaperSize>},
    {45, "CDdmAdpt_ProfileInputImage", NotPS, Make<CDdmAdpt_ProfileInputImage>},
    {46, "CDdmAdpt_FewColorPrint", NotPS, Make<CDdmAdpt_FewColorPrint>},
    {47, "CDdmAdpt_PrintType", NotPS, Make<CDdmAdpt_PrintType>},
    {48, "CDdmAdpt_AdjustObject", NotPS, Make<CDdmAdpt_AdjustObject>},
    {49, "CDdmAdpt_DefaultFontSize", NotPS, Make<CDdmAdpt_DefaultFontSize>},
    {50, "CDdmAdpt_HeaderLFHeight", NotPS, Make<CDdmAdpt_HeaderLFHeight>},
    {51, "CDdmAdpt_MemorySelect", NotPS, Make<CDdmAdpt_MemorySelect>},
    {52, "CDdmAdpt_SeparatorOptions", PSOrPCL, Make<CDdmAdpt_SeparatorOptions>},
    {53, "CDdmAdpt_CenterMargin", PSOrPCL, Make<CDdmAdpt_CenterMargin>},
    {54, "CDdmAdpt_OutputPaperSize_PS", PS, Make<CDdmAdpt_OutputPaperSize_PS>},
    {55, "CDdmAdpt_NegativeImage", MonoImager, Make<CDdmAdpt_NegativeImage>},
    {56, "CDdmAdpt_ICMMode", PLW, Make<CDdmAdpt_ICMMode>},
};

// Models whose tray modules are selected the older way.
constexpr WORD kKisyuModels[] = {0x7B0, 0x7C0, 0x7D0, 0x860};

}  // namespace

std::span<const DdmAdapterRow> DdmAdapterRows() { return kAdapterRows; }

// Decides from the facts alone, so it can be asked without a manager. The texts are compared
// exactly, including case. An empty page description language counts as not "PS", so the NotPS and
// NupType rows are made while those for PSOrPCL, PS, PLW and MonoImager are not.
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
        // The table holds numbers with the last hexadecimal digit 0, so the model number must
        // arrive masked, as ReadDdmConditionFacts delivers it. An unmasked 0x7C3 would not be
        // found.
        const bool kisyu = std::find(std::begin(kKisyuModels), std::end(kKisyuModels), facts.modelNumber) !=
                           std::end(kKisyuModels);
        // One lookup answers both conditions, so they are always opposite and a model gets one of
        // the two tray module adapters.
        return condition == KisyuModel ? kisyu : !kisyu;
    }
    // The operating system matters only for "PS"; with other languages the adapter is made
    // regardless.
    case NupType: return !ps || facts.osType == "WindowsVista";
    case MonoImager: return ps && facts.imagerType == "Mono";
    }
    // Reached only by a value outside the listed conditions, whose row is then not made.
    return false;
}

CDeviceModelMgrDdm::CDeviceModelMgrDdm() = default;

CDeviceModelMgrDdm::~CDeviceModelMgrDdm()
{
    // Taken down from user to used: the map points to the adapters, and an adapter may hold the
    // feature object it was given when made. Releasing the features first could leave such an
    // adapter with a dangling pointer during its own destruction.
    items_.clear();
    adapters_.clear();
    features_.reset();
}

HRESULT CDeviceModelMgrDdm::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool)
{
    // The base class loads first because the conditions are read from the model's attributes and
    // options. The caller's last argument is not used; the base always gets false.
    const HRESULT hr = CDeviceModelMgr::LoadSettings(printer, kind, markLoaded, false);
    // Runs even when loading failed, so the adapters exist afterwards; the caller still receives
    // the result of the load.
    InitDdm();
    return hr;
}

void CDeviceModelMgrDdm::InitDdm()
{
    // The adapters are built once for the life of the object. A later load with other settings
    // does not evaluate the conditions again.
    if (built_) return;
    // Must exist before CreateAdapters, which passes the plain pointer on to the factories.
    if (!features_) features_ = std::make_unique<CDdmFeature>(this);
    CreateAdapters();
    built_ = true;
}

// Failures are not reported: a fact that cannot be read simply takes part in the conditions with
// what the structure then holds.
DdmConditionFacts ReadDdmConditionFacts(IDeviceModelMgr& model)
{
    DdmConditionFacts facts;
    std::string id;
    if (SUCCEEDED(model.GetGlobalAttributeString("*ModelID:", id))) {
        std::int64_t number = 0;
        // Only the model family counts, so the last hexadecimal digit is cleared: "0x7C3" gives
        // 0x7C0. An ID that does not parse leaves the number at its initial value.
        if (ParseWholeNumber(id, number, kBaseHexPrefixed)) facts.modelNumber = static_cast<WORD>(number & 0xFFF0);
    }
    model.GetOptionA("PDLKind", facts.pdl);
    model.GetOptionA("OSType", facts.osType);
    model.GetOptionA("pfsst_ImagerType", facts.imagerType);
    return facts;
}

DdmConditionFacts CDeviceModelMgrDdm::ReadConditionFacts() { return ReadDdmConditionFacts(*this); }

void CDeviceModelMgrDdm::CreateAdapters()
{
    // Read once before the loop, so all rows are judged by the same facts.
    const DdmConditionFacts facts = ReadConditionFacts();
    for (const DdmAdapterRow& row : kAdapterRows)
        if (row.make != nullptr && IsDdmConditionMet(row.condition, facts))
            RegisterAdapter(row.make(this, features_.get()));
}

void CDeviceModelMgrDdm::RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter)
{
    // A factory that returns nothing is skipped, so the vector and the map never hold a null
    // adapter.
    if (!adapter) return;
    // Must come before the move, which leaves the local pointer null. The addresses in the map
    // stay valid when the vector grows, because only the owning pointers are moved and not the
    // adapters.
    MapDdmAdapterItems(*adapter, items_);
    adapters_.push_back(std::move(adapter));
}

// Adds to the map without clearing it, so calls for several adapters in a row build up one table.
// The map does not own the adapter, which must outlive its entries. ID 0 marks no item and is
// skipped.
void MapDdmAdapterItems(CDdmAdapter& adapter, std::unordered_map<WORD, CDdmAdapter*>& items)
{
    std::vector<WORD> ids;
    adapter.GetItemIDs(ids);
    for (WORD id : ids)
        if (id != 0) items.emplace(id, &adapter);  // the first adapter keeps an ID
}

// A null result means that no adapter made for this model serves the ID, for instance because its
// row's condition did not hold.
CDdmAdapter* CDeviceModelMgrDdm::FindAdapter(WORD id) const
{
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

HRESULT CDeviceModelMgrDdm::SetItemInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    CDdmAdapter* adapter = FindAdapter(id);
    // The ID is passed along because one adapter can serve many items and has to tell them apart,
    // as the tray paper adapter does.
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
    // Without an adapter the caller's pointer is not touched, so it should be set to null
    // beforehand.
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
    // The adapter works on a copy that lives only until this call returns, so it must not keep the
    // pointer.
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

// Appends to the list without clearing it. The order is that of registration, and within an
// adapter that of its GetItemIDs. Only adapters made for this model contribute, so the list varies
// with the conditions.
void CDeviceModelMgrDdm::GetAllItemIDs(std::vector<WORD>& ids)
{
    // An ID two adapters answer is listed once: the first adapter serves it.
    std::unordered_set<WORD> listed;
    for (const auto& adapter : adapters_) {
        std::vector<WORD> own;
        adapter->GetItemIDs(own);
        // The insertion succeeds only for an ID not seen before, which matches the rule of
        // MapDdmAdapterItems: every ID listed here has an entry in the map.
        for (WORD id : own)
            if (id != 0 && listed.insert(id).second) ids.push_back(id);
    }
}

DWORD CDeviceModelMgrDdm::GetItemSize(WORD id, std::int32_t* valueClass)
{
    CDdmAdapter* adapter = FindAdapter(id);
    // A size of 0 stands for an unknown ID; the value class is then left unwritten.
    return adapter ? adapter->GetValueSize(id, valueClass) : 0;
}

bool CDeviceModelMgrDdm::GetItemValueList(WORD id, std::vector<std::int32_t>& values)
{
    // Cleared before the lookup because adapters such as the tray module's append their values,
    // and so that an unknown ID does not leave old values behind. True with an empty list is
    // possible, as the tray paper adapter shows.
    values.clear();
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter != nullptr && adapter->GetValueList(id, values);
}

}  // namespace Kvpf
