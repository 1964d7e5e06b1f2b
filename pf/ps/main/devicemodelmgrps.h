// The settings accessor of a document at print time: the framework's
// device-model manager with a PostScript layer that passes the plug-in's
// settings on to the core driver's features ("*PrintFeatureMap:",
// "*PPDKeywordMap:") and reads a core-only page size back as the plug-in's
// paper-size keyword.
//
// Error style: result codes as the manager's; ApplySettingsList always true.
#pragma once

#include <map>
#include <string>

#include "devicemodelmgr.h"
#include "profile/passwordscramble.h"
#include "win/printcore.h"

namespace Kvpf {

class CDeviceModelMgrPS : public CDeviceModelMgr {
public:
    // Answers from the printer's context (the caller keeps it; its core is
    // the PostScript one), loads the print-time settings and builds both
    // maps.
    CDeviceModelMgrPS(CPrinterContext& context, HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                      OemPrivateDevmode* privateDevmode);
    // The same over a context of its own, of the printer's description from
    // the process-wide cache.
    CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                      OemPrivateDevmode* privateDevmode);
    ~CDeviceModelMgrPS() override;

    // "PaperSize" and "PageSize" that the plug-in cannot read answer the
    // core's "PageRegion", translated to the plug-in's paper keyword when an
    // option maps it.
    HRESULT GetOptionA(const std::string& feature, std::string& option) override;
    HANDLE GetPrinterHandle() override { return ownPrinter_; }
    // Synchronising the core driver's features is validating the settings.
    HRESULT SyncCoreFeatures() override { return ValidateSettings(); }
    // Each pair under its "%"-prefixed name (but "PaperSize", "PageSize" and
    // "Resolution"), through SetOptionMapped; true.
    bool ApplySettingsList(const CFinalSolutionsInfo& solutions) override;
    // Pushes every mapped feature's current option to its core feature;
    // E_FAIL at the first that fails.
    virtual HRESULT ValidateSettings();
    // Sets the feature, then, when it is mapped, the core feature to the
    // option's PPD keyword (the option itself without one); the mapped
    // set's result is the answer. A "%" in front of the feature is not part
    // of the name the maps know.
    HRESULT SetOptionMapped(const std::string& feature, const std::string& option);

    const std::map<std::string, std::string>& PrintFeatureMap() const { return printFeatureMap_; }
    const std::map<std::string, std::string>& PpdKeywordMap() const { return ppdKeywordMap_; }
    // The key of the printer's protected values (as its description gives).
    const PasswordKey& GetPasswordKey() const { return passwordKey_; }

private:
    // Binds the printer, the core helper and the devmodes.
    void Bind(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode, OemPrivateDevmode* privateDevmode);
    // Loads the print-time settings and builds both maps, once a description
    // is bound.
    void Load(HANDLE printer);
    void BuildMaps();

    HANDLE ownPrinter_ = nullptr;
    PasswordKey passwordKey_;
    std::map<std::string, std::string> printFeatureMap_;
    std::map<std::string, std::string> ppdKeywordMap_;
};

// feature, NUL, option, NUL, NUL into the buffer when one is given; the out
// length is the two texts' lengths added. S_OK; E_INVALIDARG without a
// feature, option or length.
HRESULT MakeFeatureOptionText(const char* feature, char* buffer, DWORD* length, const char* option);

}  // namespace Kvpf
