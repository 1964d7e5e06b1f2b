// The generators' common test setting: a machine whose user and computer are
// known, a fresh job-information record and a settings model kept in maps,
// with the length limits of the identity attributes in the device's job
// information features.
#pragma once

#include <gtest/gtest.h>

#include <string>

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
        Generator generator(settings, record);
        return generator.MakeStringWithLineEnd(mode, kind);
    }

    void JobType(const char* type) { JobInfoSetString(record, kJobInfoJobType, type); }

    testsupport::MapDeviceModelMgr settings;
    JobInfoRecord record;
};

}  // namespace Kvpf
