// An application's devmode made by hand: values written into the public
// fields of a devmode file and their dmFields bits marked or cleared, as an
// application fills them before it hands the devmode on.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/machine_root.h"
#include "win/devmode.h"

namespace hosttest {

struct FieldValue {
    std::size_t offset;  // in DEVMODEW
    short number;
};

// The devmode file `from` with the values written into its public part and
// its dmFields bits marked and cleared, as an application writes them,
// kept as `to`.
inline void WritePublicFields(const std::string& from, const std::string& to, const std::vector<FieldValue>& values,
                       const char16_t* formName, std::uint32_t marks, std::uint32_t clears)
{
    std::string bytes = testsupport::ReadHostFile(from);
    ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
    DEVMODEW devmode{};
    std::memcpy(&devmode, bytes.data(), sizeof devmode);
    auto* raw = reinterpret_cast<char*>(&devmode);
    for (const FieldValue& value : values) std::memcpy(raw + value.offset, &value.number, sizeof value.number);
    if (formName != nullptr) {
        std::memset(devmode.dmFormName, 0, sizeof devmode.dmFormName);
        std::memcpy(devmode.dmFormName, formName, std::char_traits<char16_t>::length(formName) * sizeof(char16_t));
    }
    devmode.dmFields = (devmode.dmFields | marks) & ~clears;
    std::memcpy(bytes.data(), &devmode, sizeof devmode);
    testsupport::WriteHostFile(to, bytes);
}

}  // namespace hosttest
