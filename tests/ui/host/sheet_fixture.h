// The printing-preferences and printer-properties sheets opened as the
// core driver's user interface opens them, on the installed sample printer:
// CommonPropertySheetUIW with the core's caller, which adds the plug-in's
// sheet (CPSFUNC_ADD_PFNPROPSHEETUIW with an OEMUIPSPARAM over a devmode at
// the defaults). The test's scenario drives the sheet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/classfactory.h"
#include "machine/printcore.h"
#include "machine/ui.h"
#include "privatedevmode.h"
#include "ui_host_fixture.h"
#include "win/compstui.h"
#include "win/propsheet.h"

namespace uitest {

// The object and parameters the callers of the sheet below hand on.
inline IPrintOemUI2* g_sheetUi = nullptr;
inline OEMUIPSPARAM* g_sheetParam = nullptr;
inline bool g_documentSheet = true;

// The core driver's wrapper of the plug-in's sheet method: the method's
// HRESULT becomes the caller function's answer (> 0 for success).
inline LONG CALLBACK PluginSheetCaller(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    const HRESULT hr = g_documentSheet ? g_sheetUi->DocumentPropertySheets(info, lParam)
                                       : g_sheetUi->DevicePropertySheets(info, lParam);
    return SUCCEEDED(hr) ? 1 : -1;
}

// The core driver's own caller: it adds the plug-in's sheet.
inline LONG CALLBACK CoreSheetCaller(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    static WCHAR title[] = u"Printing Preferences";
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                     reinterpret_cast<LPARAM>(&PluginSheetCaller),
                                     reinterpret_cast<LPARAM>(g_sheetParam)) != 0
                   ? 1
                   : 0;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = title;
        return 1;
    default:
        return 1;
    }
}

class PluginSheetTest : public SamplePrinterUiTest {
protected:
    void SetUp() override
    {
        SamplePrinterUiTest::SetUp();
        if (HasFatalFailure()) return;
        auto* factory = new Kvpf::CClassFactory();
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui_.outVoid()), S_OK);
        factory->Release();
        core_ = PostScriptCore();
        coreUI_ = win::ScopedInterface<IPrintCoreUI2>(machine::CreateCoreUI());
        ASSERT_EQ(ui_->PublishDriverInterface(core_.get()), S_OK);
        ASSERT_EQ(ui_->PublishDriverInterface(coreUI_.get()), S_OK);

        const std::vector<BYTE> block = DefaultBlock(ui_.get(), core_.get());
        devmode_ = machine::BuildCoreDevmode(core_.get(), nullptr, block.data(), static_cast<DWORD>(block.size()));

        param_.cbSize = sizeof param_;
        param_.poemuiobj = machine::CoreUIObject(coreUI_.get());
        param_.hPrinter = printer_.get();
        param_.pPrinterName = const_cast<PWSTR>(kUiTestPrinter);
        param_.pPublicDM = reinterpret_cast<DEVMODEW*>(devmode_.data());
        param_.pOEMDM = Kvpf::GetOemPrivateDevmode(param_.pPublicDM, Kvpf::kCorePostScript);
        param_.dwFlags = DM_USER_DEFAULT;
        g_sheetUi = ui_.get();
        g_sheetParam = &param_;
    }
    void TearDown() override
    {
        machine::ui::ClearScenario();
        g_sheetUi = nullptr;
        g_sheetParam = nullptr;
        ui_.reset();
        SamplePrinterUiTest::TearDown();
    }

    // Opens the document (or device) sheet with the scenario; the sheet's
    // answer.
    LONG OpenSheet(bool document, const std::function<void(machine::ui::ModalKind, HWND)>& scenario)
    {
        g_documentSheet = document;
        machine::ui::SetScenario(scenario);
        DWORD result = 0;
        const LONG answer = CommonPropertySheetUIW(nullptr, &CoreSheetCaller, 0, &result);
        machine::ui::ClearScenario();
        return answer;
    }

    win::ScopedInterface<IPrintOemUI2> ui_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    win::ScopedInterface<IPrintCoreUI2> coreUI_;
    std::vector<BYTE> devmode_;
    OEMUIPSPARAM param_{};
};

}  // namespace uitest
