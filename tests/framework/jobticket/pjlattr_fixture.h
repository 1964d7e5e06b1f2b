// The job ticket's common test settings. JobInfoFixture: a machine whose
// user and computer are known, a fresh job-information record and a
// settings model kept in maps. PjlAttrFixture adds the length limits of the
// identity attributes in the device's job-information features and runs
// generators, which read the settings through `model`: the map model unless
// a test puts another in its place.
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

class JobInfoFixture : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_TRUE(machine::SetSetting("user", "user1"));
        ASSERT_TRUE(machine::SetSetting("computer", "PC1"));
        JobInfoCreate(record);
        record.manager = &settings;
    }

    testsupport::MapDeviceModelMgr settings;
    JobInfoRecord record;
};

class PjlAttrFixture : public JobInfoFixture {
protected:
    void SetUp() override
    {
        JobInfoFixture::SetUp();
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

    // The settings become `defaults` with the changes, less the features
    // that `unreadable` names.
    void ChangeSettings(const std::map<std::string, std::string>& changes, const std::vector<std::string>& unreadable)
    {
        settings.options = defaults;
        for (const auto& [feature, option] : changes) settings.options[feature] = option;
        for (const std::string& feature : unreadable) settings.options.erase(feature);
    }

    // The changes with one more setting.
    static std::map<std::string, std::string> With(std::map<std::string, std::string> changes, const char* feature,
                                                   const char* option)
    {
        changes[feature] = option;
        return changes;
    }

    // A job of a type and page-description language in an output mode, and
    // the lines that it gets.
    struct JobCase {
        const char* jobType;
        PdlKind kind;
        JclOutputMode mode;
        std::string lines;
    };
    void ExpectLinesByJob(const std::vector<GeneratorMaker>& generators, const std::vector<JobCase>& cases)
    {
        for (const JobCase& c : cases) {
            SCOPED_TRACE(std::string(c.jobType) + ", language " + std::to_string(c.kind) + ", mode " +
                         std::to_string(c.mode));
            JobType(c.jobType);
            EXPECT_EQ(RunList(generators, c.mode, c.kind), c.lines);
        }
    }

    // Settings changed from the defaults, and the lines that a job of mode 3
    // gets.
    struct SettingsCase {
        const char* name;
        std::map<std::string, std::string> changes;
        std::vector<std::string> unreadable;
        std::string lines;
    };
    void ExpectLinesBySettings(const std::vector<GeneratorMaker>& generators, PdlKind kind,
                               const std::vector<SettingsCase>& cases)
    {
        for (const SettingsCase& c : cases) {
            SCOPED_TRACE(c.name);
            ChangeSettings(c.changes, c.unreadable);
            EXPECT_EQ(RunList(generators, kJclFullHeader, kind), c.lines);
        }
        settings.options = defaults;
    }

    IDeviceModelMgr* model = &settings;
    const std::int32_t* bookletType = nullptr;
    std::map<std::string, std::string> defaults;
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
