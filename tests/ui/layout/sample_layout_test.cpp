// The sample printer's layout against its resource library: every tab and
// dialog of both sheets has its dialog template, and every control the
// layout places on it with a "*Resource:" id is an item of that template.
#include <gtest/gtest.h>

#include <algorithm>

#include <list>
#include <memory>
#include <string>

#include "layout/layouthandler.h"
#include "resources/resourcehandler.h"
#include "dxd/dxdsingleton.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "win/resources.h"
#include "win/user.h"

namespace {

INT_PTR CALLBACK SampleTemplateProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class SampleLayoutTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        printer_ = testsupport::AddPrinter(u"Layout Sample", testsupport::InstallSampleDriver());
        const std::u16string folder = testsupport::DriverFolder();
        Kvpf::CDeviceDescription_PlugIn* description = Kvpf::CDXDSingleton::GetInstance()->GetDxd(printer_.get());
        ASSERT_NE(description, nullptr);
        layout_.Initialize(description, &model_);
        resources_ = std::make_unique<Kvpf::CResourceHandler>(folder.substr(0, folder.size() - 1));
    }

    // The controls below an entry with their item ids, groups included.
    void CollectControls(const std::string& name, std::list<std::pair<std::string, DWORD>>& controls)
    {
        std::list<std::string> children;
        layout_.EnumLayout(name, children, true);
        for (const std::string& child : children) {
            std::u16string library;
            DWORD id = 0;
            if (layout_.GetResource(child, "Resource", library, id)) controls.emplace_back(child, id);
            CollectControls(child, controls);
        }
    }

    testsupport::MapDeviceModelMgr model_;
    win::ScopedPrinter printer_;
    Kvpf::CLayoutHandler layout_;
    std::unique_ptr<Kvpf::CResourceHandler> resources_;
};

TEST_F(SampleLayoutTest, EveryTabAndDialogHasItsTemplateWithAnItemPerControl)
{
    std::list<std::string> containers;
    layout_.EnumTopLevels("DOCPROP", containers);
    layout_.EnumTopLevels("DEVPROP", containers);
    ASSERT_GE(containers.size(), 14u);
    HWND host = CreateWindowExW(0, u"Static", u"host", WS_POPUP, 0, 0, 600, 600, nullptr, nullptr, nullptr, nullptr);
    for (const std::string& container : containers) {
        std::u16string library;
        DWORD id = 0;
        if (container == "TAB_T007_Advanced" || container == "TAB_T008_AdvancedConfiguration") {
            // The tree tabs are the common tree page: no template of their
            // own, a "*Tree:" entry instead.
            EXPECT_FALSE(layout_.GetResource(container, "Resource", library, id)) << container;
            std::list<std::string> children;
            layout_.EnumLayout(container, children, true);
            EXPECT_TRUE(std::any_of(children.begin(), children.end(),
                                    [this](const std::string& child) { return layout_.GetLayoutTypeID(child) == 27; }))
                << container;
            continue;
        }
        if (layout_.GetLayoutTypeID(container) == 3) {
            // A property-sheet dialog is the common sheet frame around its
            // pages, which have the templates.
            std::list<std::string> pages;
            layout_.EnumLayoutUnique(container, pages, false);
            EXPECT_FALSE(pages.empty()) << container;
            for (const std::string& page : pages) {
                EXPECT_EQ(layout_.GetLayoutTypeID(page), 4) << container << " " << page;
                EXPECT_NE(std::find(containers.begin(), containers.end(), page), containers.end()) << page;
            }
            continue;
        }
        ASSERT_TRUE(layout_.GetResource(container, "Resource", library, id)) << container;
        HMODULE module = resources_->LoadResource(library, id, MAKEINTRESOURCEW(5));
        ASSERT_NE(module, nullptr) << container << " template " << id;
        HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(id), host, SampleTemplateProc, 0);
        ASSERT_NE(dialog, nullptr) << container;
        std::list<std::pair<std::string, DWORD>> controls;
        CollectControls(container, controls);
        EXPECT_FALSE(controls.empty()) << container;
        for (const auto& [control, item] : controls)
            EXPECT_NE(GetDlgItem(dialog, static_cast<int>(item)), nullptr) << container << " " << control << " " << item;
        if (layout_.GetLayoutTypeID(container) == 2) {
            // The favorites save dialog confirms with its own Save button.
            if (container != "DLG_D018_SaveSetting") {
                EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr) << container;
            }
            // The About box only informs: it closes with OK alone.
            if (container != "DLG_D029_About") {
                EXPECT_NE(GetDlgItem(dialog, IDCANCEL), nullptr) << container;
            }
        }
        DestroyWindow(dialog);
    }
    DestroyWindow(host);
}

}  // namespace
