// The generators' common test setting: a machine whose user and computer are
// known, a fresh job-information record and a settings model kept in maps,
// with the length limits of the identity attributes in the device's job
// information features. Generators read the settings through `model`,
// which is the map model unless a test puts another in its place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "pjlattrs.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace Kvpf {

class PjlAttrFixture : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_TRUE(machine::SetSetting("user", "user1"));
        ASSERT_TRUE(machine::SetSetting("computer", "PC1"));
        JobInfoCreate(record);
        record.manager = &settings;
        for (const char* feature : {"PJLInfo", "MFPJLInfo_Ponly"}) {
            settings.optionAttributes[{feature, "CNAM", "*MaxLength:"}] = {"32"};
            settings.optionAttributes[{feature, "JOAU", "*MaxLength:"}] = {"32"};
            settings.optionAttributes[{feature, "ACNA", "*MaxLength:"}] = {"64"};
            settings.optionAttributes[{feature, "JOBNAME", "*MaxLength:"}] = {"64"};
        }
    }

    template <typename Generator>
    std::string Run(JclOutputMode mode = kJclFullHeader, PdlKind kind = kPdlPostScript)
    {
        Generator generator(*model, record);
        return generator.MakeStringWithData(mode, kind, bookletType);
    }

    using GeneratorMaker = std::unique_ptr<CPjlAttr> (*)(IDeviceModelMgr&, JobInfoRecord&);
    template <typename Generator>
    static std::unique_ptr<CPjlAttr> Make(IDeviceModelMgr& manager, JobInfoRecord& jobInfo)
    {
        return std::make_unique<Generator>(manager, jobInfo);
    }

    // The generators' lines one after the other, as the header maker joins
    // them.
    std::string RunList(const std::vector<GeneratorMaker>& generators, JclOutputMode mode, PdlKind kind)
    {
        std::string out;
        for (GeneratorMaker make : generators) out += make(*model, record)->MakeStringWithData(mode, kind, bookletType);
        return out;
    }

    void JobType(const char* type) { JobInfoSetString(record, kJobInfoJobType, type); }

    // Sets the options, then removes the features that `unreadable` names.
    void ChangeSettings(const std::map<std::string, std::string>& changes, const std::vector<std::string>& unreadable)
    {
        for (const auto& [feature, option] : changes) settings.options[feature] = option;
        for (const std::string& feature : unreadable) settings.options.erase(feature);
    }

    testsupport::MapDeviceModelMgr settings;
    IDeviceModelMgr* model = &settings;
    JobInfoRecord record;
    const std::int32_t* bookletType = nullptr;
};

// A job attribute line and a PJL setting line of a PCL XL or PLW header in
// output mode 3, with their LF line end.
inline std::string PclAttr(std::string_view keyValue)
{
    return "@PJL SET JOBATTR=\"@" + std::string(keyValue) + "\"\n";
}
inline std::string PclSet(std::string_view keyValue)
{
    return "@PJL SET " + std::string(keyValue) + "\n";
}

}  // namespace Kvpf
