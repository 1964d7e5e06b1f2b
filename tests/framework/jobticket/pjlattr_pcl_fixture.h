// Generators of PCL XL and PLW jobs: the options of each case over a base
// set, and the lines of a job attribute and a PJL setting as such jobs end
// them.
#pragma once

#include <map>
#include <string>

#include "pjlattr_fixture.h"

namespace Kvpf {

class PclGeneratorTest : public PjlAttrFixture {
protected:
    template <typename Generator>
    std::string Pcl(PdlKind kind = kPdlPclXl, JclOutputMode mode = kJclFullHeader)
    {
        return Run<Generator>(mode, kind);
    }

    // The base options with the case's changes; an empty option removes the
    // setting, so that it cannot be read.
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
};

inline std::string Attr(const std::string& keyValue)
{
    return "@PJL SET JOBATTR=\"@" + keyValue + "\"\n";
}

inline std::string Set(const std::string& keyValue)
{
    return "@PJL SET " + keyValue + "\n";
}

}  // namespace Kvpf
