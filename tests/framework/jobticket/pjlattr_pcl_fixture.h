// Generators of PCL XL and PLW jobs run over a settings model kept in maps:
// the job's options are set per case and the generator's lines compared.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pjlattrs.h"
#include "support/map_settings_model.h"

namespace Kvpf {

class PclGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        JobInfoCreate(record);
        record.manager = &settings;
    }

    template <typename Generator>
    std::string Run(PdlKind kind = kPdlPclXl, JclOutputMode mode = kJclFullHeader)
    {
        Generator generator(settings, record);
        return generator.MakeStringWithLineEnd(mode, kind);
    }

    void JobType(const char* type) { JobInfoSetString(record, kJobInfoJobType, type); }

    // The options of the case over the base options; an empty option
    // removes the setting, so that it cannot be read.
    void Options(const std::map<std::string, std::string>& base, const std::map<std::string, std::string>& changes)
    {
        settings.options = base;
        for (const auto& [feature, option] : changes) {
            if (option.empty())
                settings.options.erase(feature);
            else
                settings.options[feature] = option;
        }
    }

    testsupport::MapDeviceModelMgr settings;
    JobInfoRecord record;
};

// A job attribute and a PJL setting of a PCL XL or PLW job in output mode 3.
inline std::string Attr(const std::string& keyValue)
{
    return "@PJL SET JOBATTR=\"@" + keyValue + "\"\n";
}

inline std::string Set(const std::string& keyValue)
{
    return "@PJL SET " + keyValue + "\n";
}

}  // namespace Kvpf
