// The plug-in model (model 0): the features, options, device fonts and
// top-level keys the device description declares, with the current values
// of those features as the settings stores keep them.
//
// Option values are never kept here: every read and write goes to the
// settings router (CPrinterDriverSettings), which the model owns. Attribute
// reads go to the description, with three additions:
//  - a text holding "RESDLL.StringRes." and a string id is replaced by that
//    string of the resource library;
//  - display names and picture references are computed, with fixed
//    fallbacks, and a few paper attributes of "PageSize" are fixed answers;
//  - every computed answer is kept in the model's attribute cache, so asking
//    again hands out the same pointer, and every block dies with the model.
//
// Error style: COM codes (S_OK, E_FAIL, E_INVALIDARG). A null required
// pointer is E_FAIL unless stated otherwise; the description's own failure
// codes pass through. A resource reference the library cannot answer is
// E_FAIL and nothing is kept for it. Callers never free a returned block: a
// narrow text read straight from the description lives as long as the
// description, everything else as long as the model.
#pragma once

#include "spooler/printercontext.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devicemodel.h"
#include "displaytexts.h"
#include "dxd/devicedescription.h"
#include "profile/passwordscramble.h"
#include "support/datacache.h"

namespace Kvpf {

class CPrinterDriverSettings;
class CResourceHandler;

class CDeviceModel_PlugIn : public CDeviceModel {
public:
    // Creates the settings stores for the printer over the private devmode
    // and a resource handler for the description's folder, both of the
    // printer's context (the caller keeps it). Throws
    // std::invalid_argument("CDeviceModel_PlugIn") for a context without a
    // description. `key` scrambles the stored passwords of this printer's
    // model.
    CDeviceModel_PlugIn(CPrinterContext& context, OemPrivateDevmode* devmode, HANDLE printer,
                        const PasswordKey& key = PasswordKey());
    // The same over a context of the description and core alone, which the
    // model keeps.
    CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, OemPrivateDevmode* devmode, HANDLE printer,
                        std::int32_t coreKind, const PasswordKey& key = PasswordKey());
    CDeviceModel_PlugIn(const CDeviceModel_PlugIn&) = delete;
    CDeviceModel_PlugIn& operator=(const CDeviceModel_PlugIn&) = delete;
    ~CDeviceModel_PlugIn() override;

    // --- The model interface.
    HRESULT EnumFeatureNodes(std::vector<DxdNodeHandle>& nodes) override;
    // Null list or count: E_INVALIDARG. The arrays belong to the description.
    HRESULT EnumFeatures(const char* const** features, DWORD* count) override;
    HRESULT EnumOptionsOfNode(const DxdNodeHandle& feature, const char* const** options, DWORD* count) override;
    HRESULT EnumOptions(const char* feature, const char* const** options, DWORD* count) override;
    // The value as bytes (the stores keep it as hexadecimal text).
    HRESULT GetOptionString(const char* feature, BYTE* buffer, DWORD* size) override;
    HRESULT GetOption(const char* feature, const char** option) override;
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                 const char** option) override;
    HRESULT SetOptionString(const char* feature, const BYTE* bytes, DWORD length) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) override;
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                               DWORD* status) override;
    // Writes the first pair only; with the resolve flag anything but one pair
    // is E_FAIL.
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* status) override;
    HRESULT GetFeatureAttributeOfNode(const DxdNodeHandle& feature, const char* attribute, DWORD* type,
                                      const BYTE** data, DWORD* size) override;
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT GetOptionAttributeOfNode(const DxdNodeHandle& feature, const char* option, const char* attribute,
                                     DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override;
    HRESULT OpenGlobalAttribute(const char* key, CDDAttribute& accessor) override;
    HRESULT OpenAttributeOfNode(const DxdNodeHandle& node, const char* key, CDDAttribute& accessor) override;
    HRESULT OpenFeatureAttribute(const char* feature, const char* key, CDDAttribute& accessor) override;
    HRESULT OpenOptionAttributeOfNode(const DxdNodeHandle& feature, const char* option, const char* key,
                                      CDDAttribute& accessor) override;
    HRESULT OpenOptionAttribute(const char* feature, const char* option, const char* key,
                                CDDAttribute& accessor) override;
    // S_OK when every store wrote what it was asked to, else E_FAIL.
    HRESULT SaveSettings(HANDLE printer, DWORD kind) override;
    void LoadSettings(HANDLE printer, DWORD kind) override;
    HRESULT SetOemDevmode(OemPrivateDevmode* devmode) override;
    HRESULT EnumDeviceFonts(const char* const** fonts, DWORD* count) override;
    HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                   DWORD* size) override;
    HRESULT OpenDeviceFontAttribute(const char* font, const char* key, CDDAttribute& accessor) override;
    int QueryStoreState(int store, const char* feature) override;

    // --- Attributes of the description. A null node names the top level.
    // An option of the watermark list: its four wide texts ("*Name:",
    // "*Text:", "*Bitmap:", "*FontFaceName:") kept, anything else narrow.
    virtual HRESULT GetOptionInfoOfNode(const DxdNodeHandle& feature, const char* option, const char* attribute,
                                        DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetNodeText(const char* key, const BYTE** data, DWORD* size);
    // A fresh wide block the caller owns (see GetResourceStringW).
    virtual HRESULT GetNodeTextW(const DxdNodeHandle* node, const char* key, std::unique_ptr<BYTE[]>& data,
                                 DWORD* size);
    virtual HRESULT GetNodeTextA(const DxdNodeHandle* node, const char* key, const BYTE** data, DWORD* size);
    virtual HRESULT GetOptionTextW(const DxdNodeHandle& feature, const char* option, const char* key,
                                   std::unique_ptr<BYTE[]>& data, DWORD* size);
    virtual HRESULT GetOptionText(const DxdNodeHandle& feature, const char* option, const char* key,
                                  const BYTE** data, DWORD* size);
    virtual HRESULT GetFeatureOptionText(const char* feature, const char* option, const char* key, const BYTE** data,
                                         DWORD* size);
    // One byte: 0 for exactly "FALSE" or "False", else 1 (static bytes).
    virtual HRESULT GetBoolAttribute(const DxdNodeHandle* node, const char* key, DWORD* type, const BYTE** data,
                                     DWORD* size);
    // The text without its terminating zero, as bytes.
    virtual HRESULT GetTextAttribute(const DxdNodeHandle* node, const char* key, DWORD* type, const BYTE** data,
                                     DWORD* size);
    // Kept display names; "unknown" (an Integer feature's option: its own
    // keyword) when the description names none.
    virtual HRESULT GetFeatureDisplayName(const DxdNodeHandle& feature, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetOptionDisplayName(const DxdNodeHandle& feature, const char* option, DWORD* type,
                                         const BYTE** data, DWORD* size);
    virtual HRESULT GetRegisterName(const DxdNodeHandle& feature, const char* option, DWORD* type, const BYTE** data,
                                    DWORD* size);
    // "*DefaultOption:", else the first option's keyword.
    virtual HRESULT GetDefaultOptionAttribute(const DxdNodeHandle& feature, DWORD* type, const BYTE** data,
                                              DWORD* size);
    // Fixed paper answers of "PageSize", in micrometres.
    virtual HRESULT GetImageableArea(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                     DWORD* size);
    virtual HRESULT GetPaperDimension(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                      DWORD* size);
    virtual HRESULT GetHWMargins(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                 DWORD* size);
    virtual HRESULT GetMaxMediaHeight(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                      DWORD* size);
    virtual HRESULT GetMaxMediaWidth(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                     DWORD* size);
    // Kept picture references: library name, "=" and the picture id.
    virtual HRESULT GetBitmapAttribute(const DxdNodeHandle& feature, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetIconAttribute(const DxdNodeHandle& feature, const char* option, const char* attribute,
                                     DWORD* type, const BYTE** data, DWORD* size);
    // Binds the accessor to the first child of the node with the key. Null
    // key E_FAIL, empty key E_INVALIDARG.
    virtual HRESULT OpenAttribute(const DxdNodeHandle* node, const char* key, CDDAttribute& accessor);

    // --- Resource texts. The first child of the node with the key, as
    // narrow text (type 5, kept when it is a resolved reference) or as a
    // fresh wide block (type 6) the caller owns.
    virtual HRESULT GetResourceStringW(const DxdNodeHandle* node, const char* key, DWORD* type,
                                       std::unique_ptr<BYTE[]>& data, DWORD* size);
    virtual HRESULT GetResourceStringA(const DxdNodeHandle* node, const char* key, DWORD* type, const BYTE** data,
                                       DWORD* size);

    // --- Resolvers behind the kept answers; each makes a fresh block.
    virtual HRESULT GetFeatureNameResource(const DxdNodeHandle& feature, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                           DWORD* size);
    virtual HRESULT GetOptionNameResource(const DxdNodeHandle& feature, const char* option, DWORD* type,
                                          std::unique_ptr<BYTE[]>& data, DWORD* size);
    virtual HRESULT GetRegisterNameResource(const DxdNodeHandle& feature, const char* option, DWORD* type,
                                            std::unique_ptr<BYTE[]>& data, DWORD* size);
    virtual HRESULT GetBitmapResource(const DxdNodeHandle& feature, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                      DWORD* size);
    virtual HRESULT GetNameResource(const DxdNodeHandle& feature, const char* option, const char* attribute,
                                    DWORD* type, std::unique_ptr<BYTE[]>& data, DWORD* size);

    // "*" + name + ":"; empty for a null name.
    virtual std::string BuildAttributeKey(const char* name);
    // "*%*" feature "*%*" option "*%*" attribute "*%*", missing parts empty.
    virtual std::string BuildResourceKey(const char* feature, const char* option, const char* attribute);
    // The library named by the "*Name:" of the "RESDLL" option the text
    // refers to, and the string id; false when the text refers to nothing
    // the description declares or its id is not a decimal number.
    virtual bool ResolveResourceString(const char* text, std::u16string& library, DWORD& id);
    virtual HRESULT GetDeviceFontTextW(const char* font, const char* key, std::unique_ptr<BYTE[]>& data,
                                       DWORD* size);
    virtual HRESULT GetDeviceFontName(const char* font, DWORD* type, std::unique_ptr<BYTE[]>& data, DWORD* size);
    // The pool's wide copy of the UTF-8 text, added on first use.
    virtual const WCHAR* FindDisplayString(const char* text);

    // A device font's kept display name, "unknown" when it has none.
    HRESULT GetDeviceFontDisplayName(const char* font, DWORD* type, const BYTE** data, DWORD* size);

    CPrinterDriverSettings& Settings() { return *settings_; }
    CDeviceDescription_PlugIn* Description() const { return description_; }

private:
    // The cached answer under the key, or the resolver's block stored there.
    template <class Resolve>
    HRESULT Cached(const std::string& key, Resolve&& resolve, DWORD* type, const BYTE** data, DWORD* size);
    // A display name: the cached answer, else the text `fallback` gives
    // (not cached).
    template <class Resolve, class Fallback>
    HRESULT CachedName(const std::string& key, Resolve&& resolve, Fallback&& fallback, DWORD* type,
                       const BYTE** data, DWORD* size);
    // A fixed paper block, made once per key.
    HRESULT FixedPaperAnswer(const char* feature, const char* option, const char* attribute, DWORD fixedType,
                             const std::vector<std::int32_t>& values, DWORD* type, const BYTE** data, DWORD* size);
    // A picture reference "FEATURE.OPTION.ID": the option's "*Name:", "="
    // and the id; E_FAIL with fewer than two dots or no such option.
    HRESULT ResolvePicture(const char* reference, DWORD* type, std::unique_ptr<BYTE[]>& data, DWORD* size);
    // The node's "*rcNameID:" text, else its "*Name:" text, wide.
    HRESULT ReadNameText(const DxdNodeHandle& node, DWORD* type, std::unique_ptr<BYTE[]>& data, DWORD* size);
    // The value of the node's first child with the key.
    HRESULT ReadKeyText(const DxdNodeHandle* node, const char* key, const char*& text);
    HRESULT FindFeature(const char* feature, DxdNodeHandle& node);
    HRESULT FindOption(const DxdNodeHandle& feature, const char* option, DxdNodeHandle& node);
    // The resource text of a reference as a wide text; false when the
    // library cannot answer.
    bool LoadResourceText(const char* text, std::u16string& wide);
    const char* FeatureKeyword(const DxdNodeHandle& feature);
    CDeviceModel_PlugIn(std::unique_ptr<CPrinterContext> own, OemPrivateDevmode* devmode, HANDLE printer,
                        const PasswordKey& key);

    std::unique_ptr<CPrinterContext> ownContext_;
    CDeviceDescription_PlugIn* description_;
    std::unique_ptr<CPrinterDriverSettings> settings_;
    std::unique_ptr<CResourceHandler> resources_;
    CDataCache cache_;
    CDisplayTexts displayTexts_;
};

}  // namespace Kvpf
