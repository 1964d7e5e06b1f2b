// The settings accessor of a document at print time: the framework's
// device-model manager with a PostScript layer that passes the plug-in's
// settings on to the core driver's features ("*PrintFeatureMap:",
// "*PPDKeywordMap:") and reads a core-only page size back as the plug-in's
// paper-size keyword.
#pragma once

#include <map>
#include <string>

#include "devicemodelmgr.h"
#include "win/printcore.h"

namespace Kvpf {

class CDeviceModelMgrPS : public CDeviceModelMgr {
public:
    CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                      OemPrivateDevmode* privateDevmode);
    ~CDeviceModelMgrPS() override;

    HRESULT GetOptionA(const std::string& feature, std::string& option) override;
    HANDLE GetPrinterHandle() override { return ownPrinter_; }
    bool PrepareForPrinting() override;
    bool ApplySettingsList(const CFinalSolutionsInfo& solutions) override;
    virtual HRESULT ValidateSettings();
    HRESULT SetOptionMapped(const std::string& feature, const std::string& option);

    const std::map<std::string, std::string>& PrintFeatureMap() const { return printFeatureMap_; }
    const std::map<std::string, std::string>& PpdKeywordMap() const { return ppdKeywordMap_; }

private:
    HANDLE ownPrinter_ = nullptr;
    std::map<std::string, std::string> printFeatureMap_;
    std::map<std::string, std::string> ppdKeywordMap_;
};

// feature, NUL, option, NUL, NUL into the buffer when one is given; the out
// length is the two texts' lengths added. S_OK.
HRESULT MakeFeatureOptionText(const char* feature, char* buffer, DWORD* length, const char* option);

}  // namespace Kvpf
