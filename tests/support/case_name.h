// Names the cases of a parameterised test after their `name` field, so that
// test lists, ctest and failures read "Suite/Test/TwoPads" instead of an
// index and the case's bytes. A test name holds only letters, digits and '_':
// other characters are dropped and the letter after them raised, so
// "two pads" becomes "TwoPads".
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string ReadableCaseName(std::string_view text)
{
    std::string name;
    bool raise = true;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            raise = true;
            continue;
        }
        name += raise ? static_cast<char>(std::toupper(u)) : c;
        raise = false;
    }
    return name;
}

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return ReadableCaseName(info.param.name);
    }
};

}  // namespace testsupport
