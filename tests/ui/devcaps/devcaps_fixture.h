// The capability classes' world for tests: the installed sample printer (its
// printer data and the per-user key of the printer, which the result cache
// needs) under a clock pinned by the test, and a settings model kept in maps
// that also answers the paper dimensions and display names the capability
// classes read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "currentuserregaccess.h"
#include "machine/machine.h"
#include "support/map_settings_model.h"
#include "ui/fixtures/ui_host_fixture.h"

namespace devcapstest {

class CapsModel : public testsupport::MapDeviceModelMgr {
public:
    // "PaperDimension" of the "PaperSize" options, micrometres.
    std::map<std::string, std::pair<std::int32_t, std::int32_t>> dimensions;
    std::map<std::pair<std::string, std::string>, std::u16string> displayNames;
    // A feature whose SetOptionA fails.
    std::string refusedFeature;

    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override
    {
        return GetOption(feature, option);
    }
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override
    {
        if (feature == refusedFeature) return E_FAIL;
        return MapDeviceModelMgr::SetOptionA(feature, option);
    }
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override
    {
        const auto found = dimensions.find(option != nullptr ? option : "");
        if (std::string(feature) != "PaperSize" || std::string(attribute) != "PaperDimension" ||
            found == dimensions.end())
            return E_FAIL;
        answer_[0] = found->second.first;
        answer_[1] = found->second.second;
        *type = 0;
        *data = reinterpret_cast<const BYTE*>(answer_);
        *size = 8;
        return S_OK;
    }
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override
    {
        const auto found = displayNames.find({feature, option});
        if (found == displayNames.end()) return false;
        name = found->second;
        return true;
    }

private:
    std::int32_t answer_[2] = {};
};

class DevCapsTest : public uitest::SamplePrinterUiTest {
protected:
    void SetUp() override
    {
        SamplePrinterUiTest::SetUp();
        SetClock("2030-03-02 10:20:00");
        model_.printer = printer_.get();
    }
    void TearDown() override
    {
        machine::ClearFaults();
        machine::SetClock("");
        SamplePrinterUiTest::TearDown();
    }
    static void SetClock(const std::string& time) { ASSERT_TRUE(machine::SetClock(time)) << time; }
    // Makes the printer's per-user key, which the cache itself never makes.
    std::u16string MakeUserRoot()
    {
        std::u16string root;
        EXPECT_TRUE(Kvpf::CCurrentUserRegAccess::GetPrinterKeyPath(printer_.get(), root));
        EXPECT_TRUE(Kvpf::CCurrentUserRegAccess(root).WriteDword(u"Marker", 1));
        return root;
    }

    CapsModel model_;
};

}  // namespace devcapstest
