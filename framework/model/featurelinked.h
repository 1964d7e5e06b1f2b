// Features whose option is linked to, or derived from, other settings:
//
// - "InputBin" keeps the core driver's "InputSlot" in step through its
//   options' keyword map (PostScript core only);
// - "DefaultSource" reports "FormSource" while the devmode's paper source
//   says so;
// - "WarningDisplaying" keeps "Show" / "NotShow" in the user's store of
//   suppressed dialogs, per printer;
// - "FunctionSettings" is derived from the finishing settings;
// - "SpecifyZoomValue" is the computed zoom percent while "ApplicationZoom"
//   is "Off"; otherwise it is the application's zoom, the public devmode's
//   dmScale ("AppZoomValue" with DM_SCALE), which the core driver scales
//   the pages by: a change of either of the two writes the zoom there (100
//   while "ApplicationZoom" is "Off", when the output paper size is what
//   scales the pages);
// - "wmLogfont" (the watermark font as hexadecimal text of a LOGFONTW) has
//   its blank values replaced by a default font from the text library.
//
// Error style: COM codes, as CFeature. The linked actions never change a
// successful result, and their own failures are not reported.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "featureplugin.h"
#include "resources/resourcehandler.h"

namespace Kvpf {

class CFeatureRegistry;

// The constraint macro listing the input bins that cannot be chosen now.
inline constexpr const char* kInputBinBlockedMacro = "@CM_InputBin_CannotSelectWhen_HCFTray";

class CFeature_InputBin : public CFeature_PlugIn {
public:
    // Loads the options' keyword map at once, even when the feature itself
    // names no core keyword.
    CFeature_InputBin(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                      const DxdNodeHandle& featureNode, bool paperFlag, const PasswordKey& passwordKey = PasswordKey());

    HRESULT QueryOption(const char** option) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;

private:
    bool IsLinked();
    // Brings InputBin and InputSlot back in step in the current settings
    // (devmode null) or in the devmode; `option` is the answer so far.
    void Reconcile(DEVMODEW* devmode, DWORD size, const char** option);
};

class CFeature_DefaultSource : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT QueryOption(const char** option) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;

private:
    std::array<char, 16> formSource_{"FormSource"};
};

class CFeature_WarningDisplaying : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT QueryOption(const char** option) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;

private:
    std::string defaultAnswer_;
};

class CFeature_FunctionSettings : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT QueryOption(const char** option) override;
};

class CFeature_SpecifyZoomValue : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT QueryOption(const char** option) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;

private:
    HRESULT ComputedZoom(const char** option);
    std::array<char, 16> zoom_{};
};

// A feature kept in the plug-in's block whose change goes on to the public
// devmode's field of it: the application's zoom to dmScale, the collation
// to dmCollate.
enum class PublicFieldLink { Zoom, Collate };

template <PublicFieldLink kLink>
class CFeature_LinkedToPublicField : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;
};

using CFeature_ApplicationZoom = CFeature_LinkedToPublicField<PublicFieldLink::Zoom>;
using CFeature_Collate = CFeature_LinkedToPublicField<PublicFieldLink::Collate>;

class CFeature_LogFont : public CFeature_PlugIn {
public:
    CFeature_LogFont(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                     const DxdNodeHandle& featureNode, bool paperFlag, const PasswordKey& passwordKey = PasswordKey());

    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT QueryOptionString(BYTE* buffer, DWORD* size) override;
    HRESULT QueryOption(const char** option) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOptionString(const BYTE* bytes, DWORD length) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;

    // Bytes of a LOGFONTW, and text ids of the default's character set and
    // face name.
    static constexpr DWORD kFontSize = 92;
    static constexpr DWORD kCharSetTextId = 21090;
    static constexpr DWORD kFaceNameTextId = 50109;

private:
    void ComputeDefault();

    bool computed_ = false;
    DWORD fontSize_ = kFontSize;
    std::array<BYTE, kFontSize> defaultFont_{};
    std::string defaultText_;
    std::unique_ptr<CResourceHandler> resources_;
};

// Registers the classes of this file with the factory's registry.
void RegisterLinkedFeatures(CFeatureRegistry& registry);

}  // namespace Kvpf
