// A display's world for tests: a small layout with its resource library of
// dialog templates, a settings model kept in maps, and a data manager that
// answers the layout from the real layout index and the resources from the
// real resource handler.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "base/systemuiinfo.h"
#include "layout/layouthandler.h"
#include "resources/resourcehandler.h"
#include "support/description_compile.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace displaytest {

class LayoutDataMgr : public testsupport::MapDataMgr {
public:
    LayoutDataMgr(testsupport::MapDeviceModelMgr* model, Kvpf::CLayoutHandler* layout,
                  Kvpf::CResourceHandler* resources)
        : MapDataMgr(model), layout_(layout), resources_(resources)
    {
    }
    bool EnumTabs(const std::string& s, std::list<std::string>& n) override { return layout_->EnumTabs(s, n); }
    bool EnumLayoutUnique(const std::string& name, std::list<std::string>& n, bool sort) override
    {
        return layout_->EnumLayoutUnique(name, n, sort);
    }
    bool EnumLayout(const std::string& name, std::list<std::string>& n, bool inFileOrder) override
    {
        return layout_->EnumLayout(name, n, inFileOrder);
    }
    bool GetLayoutResource(const std::string& name, const std::string& attribute, std::u16string& library,
                           DWORD& id) override
    {
        return layout_->GetResource(name, attribute, library, id);
    }
    bool GetLayoutFeature(const std::string& name, std::string& feature) override
    {
        return layout_->GetFeature(name, feature);
    }
    bool EnumLayoutFeatures(const std::string& name, std::vector<std::string>& features) override
    {
        return layout_->GetFeatures(name, features);
    }
    int GetLayoutTypeID(const std::string& name) override { return layout_->GetLayoutTypeID(name); }
    std::string GetLayoutAttrID(const std::string& attribute, const std::string& name) override
    {
        return layout_->GetLayoutAttrID(attribute, name);
    }
    // A constraint engine that accepts every change.
    bool TestOptionChange(const std::string& feature, const std::string& option, Kvpf::ICstHandler*) override
    {
        return SetOptionA(feature, option) == S_OK;
    }
    HMODULE LoadResource(const std::u16string& libraries, DWORD id, LPCWSTR type) override
    {
        return resources_->LoadResource(libraries, id, type);
    }
    bool LoadString(const std::u16string& libraries, DWORD id, std::u16string& text) override
    {
        return resources_->LoadString(libraries, id, text);
    }

private:
    Kvpf::CLayoutHandler* layout_;
    Kvpf::CResourceHandler* resources_;
};

// What a control was asked, for routing checks; a command or click on it
// changes "Duplex" as a real control changes its feature.
class RecordingControl : public Kvpf::CCtrlBase {
public:
    RecordingControl(Kvpf::CSystemUIInfo* owner, Kvpf::IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     std::vector<std::string>& calls)
        : CCtrlBase(owner, dataMgr, dialog, name, 0), calls_(calls)
    {
    }
    LRESULT OnCommand(Kvpf::CMsgInfo& msg) override
    {
        calls_.push_back(name_ + ":OnCommand");
        dataMgr_->SetOptionA("Duplex", "DuplexShort");
        msg.PostUpdateMessage();
        return 0;
    }
    LRESULT OnClick(Kvpf::CMsgInfo&) override { return Record("OnClick", 0); }
    LRESULT OnDeltaPos(Kvpf::CMsgInfo&) override { return Record("OnDeltaPos", 0); }
    LRESULT OnContextMenu(Kvpf::CMsgInfo&) override { return Record("OnContextMenu", 1); }
    int Refresh() override { return static_cast<int>(Record("Refresh", refreshResult)); }
    std::string GetAccessKeys() override { return accessKeys; }
    bool Validate() override { return valid; }

    int refreshResult = 0;
    std::string accessKeys;
    bool valid = true;

private:
    LRESULT Record(const char* what, LRESULT result)
    {
        calls_.push_back(name_ + ":" + what);
        return result;
    }
    std::vector<std::string>& calls_;
};

// A small layout and its resource library in a folder of the test's own
// (libraries are kept for the process under their path), with the settings
// model, the layout index, the resources, a data manager of the given kind
// over them and a document sheet's owner.
template <typename DataMgr>
class LayoutTestBase : public testsupport::MachineTest {
protected:
    // The test's own folder C:\<area>\<test name>\ (with its closing "\").
    const std::u16string& UseFolder(const std::u16string& area)
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = u"C:\\" + area + u"\\" + std::u16string(test.begin(), test.end()) + u"\\";
        return folder_;
    }
    // Writes the resource script as the library `library` ("disp.dll") and
    // compiles the layout, both in the test's folder; the model's options
    // are set before the layout index reads them.
    void BuildLayout(const std::u16string& area, const std::string& library, const std::string& script,
                     const std::string& layout, std::map<std::string, std::string> options)
    {
        BuildLayoutIn(UseFolder(area), library, script, layout, std::move(options));
    }
    // The same in the given folder.
    void BuildLayoutIn(const std::u16string& folder, const std::string& library, const std::string& script,
                       const std::string& layout, std::map<std::string, std::string> options)
    {
        folder_ = folder;
        WriteResourceLibrary(Host(folder) + "/" + library.substr(0, library.find('.')) + ".rc", script);
        description_ = testsupport::CompileDescription(folder + u"layout.dxd", layout);
        model_.options = std::move(options);
        layout_.Initialize(description_.get(), &model_);
        resources_ = std::make_unique<Kvpf::CResourceHandler>(folder.substr(0, folder.size() - 1));
        dataMgr_ = std::make_unique<DataMgr>(&model_, &layout_, resources_.get());
        owner_ = std::make_unique<Kvpf::CSystemUIInfo>(nullptr, nullptr, nullptr, 1);
    }

    testsupport::MapDeviceModelMgr model_;
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description_;
    Kvpf::CLayoutHandler layout_;
    std::unique_ptr<Kvpf::CResourceHandler> resources_;
    std::unique_ptr<DataMgr> dataMgr_;
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_;
    std::u16string folder_;
};

class DisplayTest : public LayoutTestBase<LayoutDataMgr> {
protected:
    void SetUp() override;
    void TearDown() override;
    // The layout and the resource script of its library "disp.dll" in the
    // folder, with the display's world over them.
    void Load(const std::u16string& folder, const std::string& layout, const std::string& script);

    std::vector<std::string> calls_;
};

}  // namespace displaytest
