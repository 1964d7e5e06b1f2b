// The device-model manager of a device-data-model session: the framework's
// manager over the session's DEVMODE, extended by operations on numbered
// items. The first LoadSettings builds the feature table (ddmfeature.h) and
// the adapters once, in the order of a constant registration table whose
// rows carry their conditions (the page-description language and the model
// number); each item operation goes to the adapter that answers the ID.
//
// Error style: S_OK or E_FAIL at the item operations (size 0, false value
// list and no IDs for an ID without adapter).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ddm/ddmadapter.h"
#include "ddm/ddmfeature.h"
#include "devicemodelmgr.h"

namespace Kvpf {

// When a registration row builds its adapter.
enum class DdmCondition : std::uint8_t {
    Always,
    NotPS,          // "PDLKind" is not "PS"
    PSOrPCL,        // "PDLKind" is "PS" or "PCL"
    PS,             // "PDLKind" is "PS"
    PLW,            // "PDLKind" is "PLW"
    KisyuModel,     // model number 0x7B0, 0x7C0, 0x7D0 or 0x860
    OtherModel,     // any other model number
    NupType,        // "PDLKind" is not "PS", or "OSType" is "WindowsVista"
    MonoImager,     // "PDLKind" is "PS" and "pfsst_ImagerType" is "Mono"
};

// What a condition reads of the model.
struct DdmConditionFacts {
    std::string pdl;
    WORD modelNumber = 0;  // bits 0xFFF0 of "*ModelID:"
    std::string osType;
    std::string imagerType;
};

using DdmAdapterMaker = std::unique_ptr<CDdmAdapter> (*)(IDeviceModelMgr* manager, CDdmFeature* features);

struct DdmAdapterRow {
    int number;            // the row's place in the registration order
    const char* name;      // the adapter class
    DdmCondition condition;
    DdmAdapterMaker make;
};

// The registration table, in order (exactly one of the two row-37 classes
// applies).
std::span<const DdmAdapterRow> DdmAdapterRows();
bool IsDdmConditionMet(DdmCondition condition, const DdmConditionFacts& facts);
// Enters the adapter's non-zero item IDs into the map; an ID already there
// keeps its first adapter.
void MapDdmAdapterItems(CDdmAdapter& adapter, std::unordered_map<WORD, CDdmAdapter*>& items);
// The facts the registration conditions read of a model.
DdmConditionFacts ReadDdmConditionFacts(IDeviceModelMgr& model);

class CDeviceModelMgrDdm : public CDeviceModelMgr {
public:
    CDeviceModelMgrDdm();
    ~CDeviceModelMgrDdm() override;

    // The base load (never marking the model loaded), then InitDdm.
    HRESULT LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool force) override;
    HRESULT SetItemInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
    HRESULT GetItemInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    HRESULT SetItemString(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length) override;
    HRESULT GetItemStringPtr(DEVMODEW* devmode, DWORD size, WORD id, const WCHAR** text) override;
    HRESULT GetItemString(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length) override;
    HRESULT SetItemFontW(WORD id, const LOGFONTW* font) override;
    HRESULT SetItemFontA(WORD id, const LOGFONTA* font) override;
    HRESULT GetItemFontW(WORD id, LOGFONTW* font) override;
    HRESULT GetItemFontA(WORD id, LOGFONTA* font) override;
    // Appends, adapter by adapter in registration order; an ID answered by
    // two adapters is listed once (the first serves it).
    void GetAllItemIDs(std::vector<WORD>& ids) override;
    DWORD GetItemSize(WORD id, std::int32_t* valueClass) override;
    bool GetItemValueList(WORD id, std::vector<std::int32_t>& values) override;
    // Builds the feature table and the adapters once.
    virtual void InitDdm();

    void RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter);
    CDdmAdapter* FindAdapter(WORD id) const;
    // The facts the registration conditions read.
    DdmConditionFacts ReadConditionFacts();
    const std::vector<std::unique_ptr<CDdmAdapter>>& Adapters() const { return adapters_; }
    CDdmFeature* FeatureTable() const { return features_.get(); }

protected:
    virtual void CreateAdapters();

private:
    std::unique_ptr<CDdmFeature> features_;
    std::vector<std::unique_ptr<CDdmAdapter>> adapters_;
    bool built_ = false;
    std::unordered_map<WORD, CDdmAdapter*> items_;
};

}  // namespace Kvpf
