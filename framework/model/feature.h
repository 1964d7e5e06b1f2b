// One feature of the settings model. The device-model manager answers every
// question about a setting through the CFeature of its keyword; the feature
// asks the models of the container for the current option and adds what the
// models do not know: the customization of a customized driver build (the
// "*CustomizeFlag:", the customized and the factory default, the lock of a
// "NotChange" feature), the filtering of the option list by the constraint
// macro "@CM_" + keyword, a cache of that list, and the paper flag answered
// as "NeedOptionUpdate".
//
// The manager calls the wrappers (GetOption, GetOptionFromDevmode,
// SetOption, SetOptions, SetOptionString, GetOptionString,
// GetFeatureAttribute, EnumOptions); subclasses override the inner
// operations (the query and store operations, ApplyOptions,
// GetFeatureAttributeRaw, LoadOptionList), so the lock and the customization
// rules hold for every subclass.
//
// Error style: COM codes. S_FALSE is a change that the lock refused (nothing
// changed); a model's own codes pass through unchanged. Every out pointer
// points into a model, into the feature or into static data and stays valid
// until the next call on the same feature or model; callers never free it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "routines/customization.h"
#include "devicemodelcontainer.h"
#include "profile/passwordscramble.h"
#include "win/devmode.h"
#include "win/printcore.h"
#include "win/types.h"

namespace Kvpf {

class CDDAttribute;
class IDeviceModelMgr;

// Codes of GetInputType.
enum FeatureInputType : int {
    kInputInteger = 2,
    kInputPickOne = 6,
    kInputText = 7,
    kInputAction = 8,
    kInputNone = 11,
};

// Answers of IsPrinterProperty.
enum FeaturePropertyKind : int {
    kPropertyUnknown = 0,
    kNotPrinterProperty = 1,
    kPrinterProperty = 2,
};

// The customization of one feature, read once when the feature is built.
class CFeatureCustomizeInfo {
public:
    CFeatureCustomizeInfo() = default;
    virtual ~CFeatureCustomizeInfo() = default;

    CCustomizeState state;
    // The "*CustomizeFlag:" text as read.
    std::string flagText;
    // The customized default, decoded when the description keeps it scrambled.
    std::string customizedDefault;
};

class CFeature {
public:
    // The manager is asked whether the driver is a customized build and for
    // the description a macro is evaluated over; the container gives the
    // models by index on every call; the keyword text must outlive the
    // feature. The password key decodes a customized default kept under
    // "*Security:" "Encrypt". Reads the customization at once.
    CFeature(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
             std::int32_t modelIndex, bool paperFlag, const PasswordKey& passwordKey = PasswordKey());
    virtual ~CFeature();
    CFeature(const CFeature&) = delete;
    CFeature& operator=(const CFeature&) = delete;

    // The option list, loaded and filtered by the "@CM_" macro on first use
    // and cached; a list that filters to nothing is loaded again next time.
    virtual HRESULT EnumOptions(const char* const** options, DWORD* count, DWORD flags);
    virtual HRESULT GetOptionString(BYTE* buffer, DWORD* size);
    // A locked feature answers its customized default whenever the query
    // succeeds.
    virtual HRESULT GetOption(const char** option);
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option);
    // S_FALSE, with nothing changed, when locked and the first pair's option
    // is not the customized default; E_INVALIDARG, nothing changed, when it
    // is no number TakesNumber takes.
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                               DWORD count, DWORD* written, DWORD* status);
    // E_FAIL when locked.
    virtual HRESULT SetOptionString(const BYTE* bytes, DWORD length);
    // S_FALSE, with nothing changed, when locked at another option;
    // E_INVALIDARG, nothing changed, for a number TakesNumber refuses.
    virtual HRESULT SetOption(const char* option, DWORD* status);
    // "DefaultOption" answers the customized default when there is one,
    // "*FactoryDefault:" the description's default, "*CustomizeFlag:" "None"
    // when the feature is not customized.
    virtual HRESULT GetFeatureAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT OpenAttribute(const char* attribute, CDDAttribute& accessor);
    virtual HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                                       DWORD* size);
    virtual HRESULT OpenOptionAttribute(const char* option, const char* attribute, CDDAttribute& accessor);
    // FeaturePropertyKind.
    virtual int IsPrinterProperty();
    // FeatureInputType.
    virtual int GetInputType();
    virtual const char* GetKeyword();
    // The owning model's attribute, or the paper flag for "NeedOptionUpdate".
    virtual HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT QueryOptionString(BYTE* buffer, DWORD* size);
    // Models 0, 1 and 2 in turn until one answers S_OK.
    virtual HRESULT QueryOption(const char** option);
    virtual HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option);
    virtual HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                 const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* status);
    virtual HRESULT StoreOptionString(const BYTE* bytes, DWORD length);
    virtual HRESULT StoreOption(const char* option, DWORD* status);
    // Type kADT_BOOL, the paper flag byte, size 1.
    virtual HRESULT GetNeedOptionUpdate(DWORD* type, const BYTE** data, DWORD* size);
    // GetFeatureAttributeRaw without its type and size.
    virtual HRESULT TestFeatureAttribute(const char* attribute, const BYTE** data);
    // The unfiltered option list of the owning model.
    virtual HRESULT LoadOptionList(const char* const** options, DWORD* count, DWORD flags);
    // Removes from the vector every option that the macro "@CM_" + suffix
    // does not answer, when that macro applies; S_OK.
    virtual HRESULT EvaluateMacroOption(const std::string& suffix, std::vector<const char*>& options);
    // The array filtered by "@CM_" + keyword, in the array's order; S_OK.
    virtual HRESULT EvaluateMacroOptionList(const char* const* options, DWORD count,
                                            std::vector<const char*>& filtered);
    // The public devmode's "DMFields" has a bit of the mask.
    virtual bool GetDmFields(const DEVMODEW* devmode, DWORD size, DWORD mask);

    // Called by the manager after it committed a change of settings: a list
    // that the feature's "@CM_" macro shaped was made for the settings before
    // the change, so it is dropped and the next EnumOptions evaluates the
    // macro again. A feature without that macro keeps its list.
    void DropFilteredOptionList();

    // The narrow text of an attribute answer: up to its first zero, within
    // the answered size; empty for no data.
    static std::string AttributeText(const BYTE* data, DWORD size);
    // Byte-wise equality of two texts; false when either is null.
    static bool SameText(const char* a, const char* b);

    // A number feature's ("*InputType: Integer") bounds, its "*MinValue:"
    // and "*MaxValue:" (a missing one, or one that is no whole number, the
    // 32-bit limit); false for another feature or one with neither bound.
    bool GetNumberRange(std::int64_t& lowest, std::int64_t& highest);
    // The option is a whole number within GetNumberRange (and a time of day
    // for a feature that keeps one, timeofday.h), or the feature has no such
    // range (its store checks what its bytes hold), or it is a temporary
    // feature (a dialog's working state).
    bool TakesNumber(const char* option);

    bool IsLocked() const { return customizeInfo_.state.IsLocked(); }
    const std::string& GetCustomizedDefault() const { return customizeInfo_.customizedDefault; }
    std::int32_t GetModelIndex() const { return modelIndex_; }

protected:
    // The model of the container under the index; null when absent.
    CDeviceModel* Model(std::int32_t index) const;
    CDeviceModelContainer* Container() const { return container_; }
    IDeviceModelMgr* Manager() const { return manager_; }

private:
    void LoadCustomizeInfo(const PasswordKey& passwordKey);
    // Attribute rules of GetFeatureAttribute, reached without the virtual
    // dispatch (the constructor reads the customization through it).
    HRESULT ApplyAttributeRules(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
    // GetNumberRange's bounds, whatever the input type.
    bool ReadNumberBounds(std::int64_t& lowest, std::int64_t& highest);
    // Whether the description declares the macro "@CM_" + keyword.
    bool HasOptionListMacro();

    CDeviceModelContainer* container_;
    const char* keyword_;
    std::int32_t modelIndex_;
    IDeviceModelMgr* manager_;
    std::vector<const char*> optionList_;
    BYTE paperFlag_;
    CFeatureCustomizeInfo customizeInfo_;
    DWORD customizedDefaultType_ = 0;
    std::string notCustomizedText_;
    // 0 not yet looked up, 1 declared, 2 not declared.
    std::uint8_t macroState_ = 0;
};

}  // namespace Kvpf
