// The Advanced configuration tab ("TAB_T008_AdvancedConfiguration"): the
// tree tab of the device's configuration settings. Over the generic tree
// tab it sets "DevmodeEmulationDisplaySwitch" from the driver's profile,
// gives the number fields their unit texts, lists below
// "ND_T008_TrueTypeFontTable" every TrueType font of the system with a
// drop-down list of the printer's fonts (the choices reach the font
// substitution table only when the page is applied), titles the tree with
// the printer's name and keeps "EXTERNAL" features editable for users
// without the change permission.
//
// Error style: as treetab.h.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devcaps/devcapshandler.h"
#include "display/treetab.h"

namespace Kvpf {

class CAdvancedConfigurationTabSubClass : public CTreeTabSubClass {
public:
    using CTreeTabSubClass::CTreeTabSubClass;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CDspAdvancedConfiguration : public CDspTreeTab {
public:
    using CDspTreeTab::CDspTreeTab;
    ~CDspAdvancedConfiguration() override;

    LONG OnApplyNow(CPSUICBPARAM& param) override;
    bool OnSelChanged(CPSUICBPARAM& param) override;
    LONG OnItemFocus(CPSUICBPARAM& param) override;
    bool Initialize() override;
    OPTTYPE* CreateRangeOptType(const std::string& feature) override;
    bool AddLayoutItem(const std::string& name, bool everyKind) override;
    bool RestoreDefaults() override;
    DWORD GetReadOnlyFlags(const std::string& feature, std::int32_t code, BYTE type) override;
    void CreateTabSubClass(HWND page) override;
    virtual void AddFontItems();
    virtual OPTTYPE* CreateFontOptType();

    CFontSubstitute* GetFontSubstitute() const { return fontSubstitute_.get(); }
    const std::vector<std::u16string>& GetDeviceFonts() const { return deviceFonts_; }

private:
    // The index of the font's substitute among the device fonts; 0 (the
    // choice that substitutes nothing) when it has none or an unknown one.
    LONG SubstituteIndex(const std::u16string& trueTypeFont);

    std::map<std::string, std::u16string> unitTexts_;
    std::unique_ptr<CFontSubstitute> fontSubstitute_;
    std::vector<std::u16string> deviceFonts_;
    std::vector<std::u16string> trueTypeFonts_;
};

// The tree's title: `format` with its first "%s" replaced by the printer's
// name (no other sequence is special), cut to `limit` - 1 characters.
std::u16string FormatTreeTitle(const std::u16string& format, const std::u16string& printerName, std::size_t limit);

}  // namespace Kvpf
