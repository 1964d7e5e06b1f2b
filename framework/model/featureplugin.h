// The features declared by the device description ("*Feature:" nodes,
// answered by the plug-in model) and the core driver's own features.
//
// A description feature may stand for a core driver's feature: the
// description's keyword map under the container's core (routines/keywordmap.h)
// names the core keyword, and may name each option's core option. Such a
// feature is "mapped": its current option lives in the core driver, read
// and written under the core keyword with the options translated both ways.
// The byte-block operations always go to the plug-in model under the
// feature's own keyword.
//
// Error style: COM codes, as CFeature.
#pragma once

#include <string>
#include <vector>

#include "dxd/devicedescription.h"
#include "routines/keywordmap.h"
#include "feature.h"

namespace Kvpf {

class CFeature_PlugIn : public CFeature {
public:
    // The plug-in model must exist. Takes the core keyword and, when the
    // feature is mapped, its option map from the container's keyword map (a
    // feature without a description node maps nothing).
    CFeature_PlugIn(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                    const DxdNodeHandle& featureNode, bool paperFlag, const PasswordKey& passwordKey = PasswordKey());
    ~CFeature_PlugIn() override;

    HRESULT OpenAttribute(const char* attribute, CDDAttribute& accessor) override;
    // The description's answer first; for a mapped feature the core driver's
    // answer for the translated option next.
    HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    HRESULT OpenOptionAttribute(const char* option, const char* attribute, CDDAttribute& accessor) override;
    // kPrinterProperty when "*Featuretype:" is "PRINTER_PROPERTY".
    int IsPrinterProperty() override;
    // From "*InputType:" and "*Action:".
    int GetInputType() override;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT QueryOptionString(BYTE* buffer, DWORD* size) override;
    // A mapped feature reads the core driver only (E_FAIL without its model)
    // and answers the plug-in option of the core option.
    HRESULT QueryOption(const char** option) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
    // A mapped feature hands the core driver exactly one translated pair.
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOptionString(const BYTE* bytes, DWORD length) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;
    HRESULT LoadOptionList(const char* const** options, DWORD* count, DWORD flags) override;

    // The option becomes its core option when the option map holds it (true);
    // otherwise it stays the option itself (false).
    virtual bool FindKeywordMapEntry(const std::string& option, std::string& coreOption);
    // Empty when the feature is not mapped.
    virtual const std::string& GetCoreKeyword();
    // Takes the option map of the feature from the container's keyword map.
    virtual HRESULT TakeOptionMap(CDeviceModelContainer* container);
    virtual HRESULT LoadCoreMappedOptionList(const char* const** options, DWORD* count, DWORD flags);
    virtual HRESULT LoadDescriptionOptionList(const char* const** options, DWORD* count, DWORD flags);

    bool IsMapped() const { return !coreKeyword_.empty(); }
    const DxdNodeHandle& GetFeatureNode() const { return featureNode_; }

protected:
    // The plug-in option whose core option is the text (the first in key
    // order); the text itself when none maps to it.
    const char* ReverseTranslate(const char* coreOption) const;
    // Plug-in option -> core option, in plug-in option order.
    const CKeywordMap::OptionMap& KeywordMap() const;

private:
    // Into the description's keyword map, which lives as long as the
    // description; null while the option map is not taken.
    const CKeywordMap::OptionMap* optionMap_ = nullptr;
    std::string coreKeyword_;
    std::vector<const char*> loadedOptions_;
    DxdNodeHandle featureNode_;
};

// A core driver's feature that no description feature stands for: its
// attributes, options and option list come from the core driver's model.
class CFeature_GpdPpd : public CFeature {
public:
    CFeature_GpdPpd(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                    bool paperFlag = false);
    // kPrinterProperty when "OpenGroupType" is "InstallableOptions".
    int IsPrinterProperty() override;
    int GetInputType() override;
};

// The margin shift is set and read even in a customized build that locks it.
class CFeature_MarginShiftPosition : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetOption(const char** option) override;
    HRESULT SetOption(const char* option, DWORD* status) override;
};

}  // namespace Kvpf
