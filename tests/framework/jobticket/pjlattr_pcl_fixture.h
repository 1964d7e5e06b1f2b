// Generators of PCL XL and PLW jobs, run with the language first and the
// options of each case given over a base set.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pjlattr_fixture.h"

namespace Kvpf {

class PclGeneratorTest : public PjlAttrFixture {
protected:
    template <typename Generator>
    std::string Pcl(PdlKind kind = kPdlPclXl, JclOutputMode mode = kJclFullHeader)
    {
        return Run<Generator>(mode, kind);
    }

    // The base options with the case's changes; an empty option makes the
    // setting unreadable.
    void Options(const std::map<std::string, std::string>& base, const std::map<std::string, std::string>& changes)
    {
        defaults = base;
        std::map<std::string, std::string> set;
        std::vector<std::string> unreadable;
        for (const auto& [feature, option] : changes) {
            if (option.empty())
                unreadable.push_back(feature);
            else
                set[feature] = option;
        }
        ChangeSettings(set, unreadable);
    }
};

}  // namespace Kvpf
