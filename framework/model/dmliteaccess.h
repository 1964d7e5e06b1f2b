// Reading and writing feature values straight in a devmode, without a
// device-model manager: while the core driver converts or merges a devmode
// the devmode handler asks this accessor, and print-time code asks it about
// a job's devmode. Values come from the private block (laid out as the
// devmode store lays it out: from the printer's feature data cache while it
// belongs to this description, else from the description), the printer
// data, the public devmode (through a public-devmode model made for each
// question) and, last, the core driver.
//
// Error style: COM codes; nothing throws. A value of the private block
// whose place lies past the block's size field is no value: it reads as a
// failure and is not written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dxd/devicedescription.h"
#include "routines/keywordmap.h"
#include "idevmodeliteaccess.h"
#include "privatedevmode.h"
#include "spooler/printercontext.h"
#include "stores.h"
#include "win/devmode.h"
#include "win/printcore.h"
#include "win/types.h"

namespace Kvpf {

// One feature of a list: where its value lies in the private block's value
// area (devmode list only) and which description node it is.
struct FeatureDataRecord {
    std::string orderText;
    std::string keyword;
    DxdNodeHandle node;
    std::int32_t size = 0;
    std::int32_t offset = 0;
};

class CDMLiteAccess : public IDevmodeLiteAccess {
public:
    // Nothing is owned; the context outlives the access. The owner calls
    // LoadFeatureDataCache once, then only rebinds the devmodes. The
    // context's description is read, under the core driver it names.
    CDMLiteAccess(HANDLE printer, const CPrinterContext& context, DEVMODEW* publicDevmode, OemPrivateDevmode* block,
                  IPrintCoreHelper* core);
    CDMLiteAccess(const CDMLiteAccess&) = delete;
    CDMLiteAccess& operator=(const CDMLiteAccess&) = delete;
    ~CDMLiteAccess() override;

    // Builds the devmode, printer-data and public lists; always true.
    virtual bool LoadFeatureDataCache();
    // The locked customized default, else the public devmode's value, as a
    // number. Private-block and printer-data features are not read here.
    virtual HRESULT GetFeatureValueNumber(const std::string& keyword, std::int32_t& number);
    // The current option: locked default, private block, printer data,
    // public devmode, core driver, the first that knows the feature.
    virtual HRESULT GetOptionValue(const std::string& keyword, std::string& option);
    // S_FALSE when a locked feature refuses the value.
    virtual HRESULT SetFeatureValueNumber(const std::string& keyword, std::int32_t value);
    // In the public devmode, else through the core driver; S_FALSE when a
    // locked feature refuses the option.
    virtual HRESULT SetOptionValue(const std::string& keyword, const std::string& option);
    // Emptied first.
    virtual HRESULT EnumOptions(const std::string& keyword, std::vector<std::string>& options);
    // On a customized driver "*DefaultOption:" answers the customized default
    // when the feature has one.
    HRESULT GetFeatureAttribute(const std::string& keyword, const std::string& key,
                                std::vector<std::string>& values) override;
    // Only the keyword-map keys ("*GPDKeywordMap:", "*DdmMap:",
    // "*PPDKeywordMap:") of an option.
    virtual HRESULT GetOptionAttribute(const std::string& keyword, const std::string& option, const std::string& key,
                                       std::vector<std::string>& values);
    HRESULT GetGlobalAttribute(const std::string& key, std::string& value) override;
    virtual DEVMODEW* GetPublicDevmode() const { return publicDevmode_; }
    // Detected once through the description, then cached.
    virtual bool IsCustomizedDriver();
    // The attribute as the description stores it (no customization, no
    // decoding of protected values).
    virtual HRESULT GetDescriptionAttribute(const std::string& keyword, const std::string& key,
                                            std::vector<std::string>& values);

    // The devmodes of the next questions. blockBytes bounds what may be read
    // of the block (its size field counts only up to it); 0 trusts the size
    // field.
    void Rebind(DEVMODEW* publicDevmode, OemPrivateDevmode* block, DWORD blockBytes = 0);
    void SetCoreInterface(IPrintCoreHelper* core) { core_ = core; }

    const std::vector<FeatureDataRecord>& DevmodeList() const { return devmodeList_; }
    const std::vector<FeatureDataRecord>& PrinterDataList() const { return printerDataList_; }
    const std::vector<FeatureDataRecord>& PublicList() const { return publicList_; }
    // The devmode list came from the printer's feature data cache.
    bool IsCacheInUse() const { return cacheInUse_; }
    // The description's keyword map under the printer's core driver.
    const CKeywordMap& KeywordMap() const;
    std::int32_t GetCoreDriverKind() const { return StoredKindOf(context_.Core()); }

private:
    const FeatureDataRecord* Find(const std::vector<FeatureDataRecord>& list, const std::string& keyword) const;
    // The value area of the record in the bound block, or null when there is
    // no block or the value does not lie inside its size.
    BYTE* ValueArea(const FeatureDataRecord& record) const;
    HRESULT GetLockedDefault(const std::string& keyword, std::string& text, bool& locked);
    // True when a customized driver locks the feature; hr and text are then
    // the answer of its locked default.
    bool AnswerLocked(const std::string& keyword, std::string& text, HRESULT& hr);
    bool CanSetOption(const std::string& keyword, const std::string& value);
    HRESULT GetOptionFromCore(const std::string& keyword, std::string& option);
    HRESULT SetOptionInCore(const std::string& keyword, const std::string& option);
    HRESULT ReadPrinterDataValue(const FeatureDataRecord& record, std::string& option);
    HRESULT EnumNodeOptions(const DxdNodeHandle& node, std::vector<std::string>& options);
    HRESULT EnumPaperSizeOptions(std::vector<std::string>& options);
    bool GetNodeChildValue(const DxdNodeHandle& node, const char* key, std::string& value);
    HRESULT GetPublicOption(const std::string& keyword, std::string& option);
    DWORD PublicDevmodeSize() const;

    HANDLE printer_;
    CDeviceDescription_PlugIn* description_;
    DEVMODEW* publicDevmode_;
    OemPrivateDevmode* block_;
    DWORD blockBytes_ = 0;
    IPrintCoreHelper* core_;
    const CPrinterContext& context_;
    std::vector<FeatureDataRecord> devmodeList_;
    std::vector<FeatureDataRecord> printerDataList_;
    std::vector<FeatureDataRecord> publicList_;
    bool customized_ = false;
    bool customizedKnown_ = false;
    bool cacheInUse_ = false;
    // The devmode store's layout: its records read and write the values
    // as the store does (PickOne as option numbers).
    CPreservation_Devmode layout_;
};

}  // namespace Kvpf
