// A devmode file's public fields written as an application writes them:
// values put into DEVMODEW at their offsets, a form name, and dmFields bits
// marked and cleared, the rest of the file (the core's data, the plug-in's
// block) as it was.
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

// One 16-bit public field's value.
struct FieldValue {
    std::size_t offset;  // in DEVMODEW
    short number;
};

// The devmode file `from` with the values written into its public part and
// its dmFields bits marked and cleared, kept as `to`; `formName` null leaves
// dmFormName as it is.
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
