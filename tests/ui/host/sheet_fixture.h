// The printing-preferences and printer-properties sheets opened as the
// core driver's user interface opens them, on the installed sample printer:
// the core's sheet (machine::OpenCoreSheet) adds the plug-in's sheet over a
// devmode at the defaults. The test's scenario drives the sheet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "devicemodelpublic.h"
#include "host/classfactory.h"
#include "machine/coresheet.h"
#include "machine/printcore.h"
#include "machine/ui.h"
#include "privatedevmode.h"
#include "ui_host_fixture.h"
#include "win/compstui.h"
#include "win/propsheet.h"

namespace uitest {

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

        // The core's new devmode carries its public fields' defaults (one
        // copy, portrait, ...), as the core driver's own defaults do: the
        // plug-in's settings kept there read from them.
        std::vector<BYTE> fresh = machine::BuildCoreDevmode(core_.get(), nullptr, nullptr, 0);
        Kvpf::CDeviceModel_public publicModel(nullptr, false);
        Kvpf::WritePublicDefaults(publicModel, reinterpret_cast<DEVMODEW*>(fresh.data()),
                                  static_cast<DWORD>(fresh.size()));
        const std::vector<BYTE> block = DefaultBlock(ui_.get(), core_.get());
        devmode_ = machine::BuildCoreDevmode(core_.get(), reinterpret_cast<const DEVMODEW*>(fresh.data()),
                                             block.data(), static_cast<DWORD>(block.size()));

        request_.plugin = ui_.get();
        request_.coreUI = coreUI_.get();
        request_.printer = printer_.get();
        request_.printerName = kUiTestPrinter;
        request_.devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
        request_.pluginBlock = Kvpf::GetOemPrivateDevmode(request_.devmode, Kvpf::kCorePostScript);
    }
    void TearDown() override
    {
        machine::ui::ClearScenario();
        ui_.reset();
        SamplePrinterUiTest::TearDown();
    }

    // Opens the document (or device) sheet with the scenario; the sheet's
    // answer.
    LONG OpenSheet(bool document, const std::function<void(machine::ui::ModalKind, HWND)>& scenario)
    {
        request_.document = document;
        machine::ui::SetScenario(scenario);
        DWORD result = 0;
        const LONG answer = machine::OpenCoreSheet(request_, &result);
        machine::ui::ClearScenario();
        return answer;
    }

    win::ScopedInterface<IPrintOemUI2> ui_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    win::ScopedInterface<IPrintCoreUI2> coreUI_;
    std::vector<BYTE> devmode_;
    machine::CoreSheetRequest request_;
};

}  // namespace uitest
