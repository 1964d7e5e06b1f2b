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
    // Binds the printer's description from the process-wide cache, loads
    // the print-time settings and builds both maps.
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
