// The minimum passcode length shared by the job dialogs and the print-time
// checks.
#include <gtest/gtest.h>

#include <string>

#include "pages/secureprint.h"
#include "support/map_settings_model.h"

namespace {

struct PasscodeCase {
    const char* keyword;  // null: the setting cannot be read
    int expected;
};

TEST(CheckPasscodeLengthTest, OnlyTheKeywordsOneToTwelveSetAMinimum)
{
    const PasscodeCase cases[] = {
        {nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"4", 4}, {"12", 12}, {"13", 0},
        {"4x", 0},    {"-4", 0}, {"04", 0}, {"+4", 0}, {"99999999999", 0},
    };
    for (const PasscodeCase& c : cases) {
        testsupport::MapDeviceModelMgr model;
        if (c.keyword != nullptr) model.options["MinDigitPasscode"] = c.keyword;
        testsupport::MapDataMgr dataMgr(&model);
        const std::string shown = c.keyword != nullptr ? c.keyword : "(unreadable)";
        EXPECT_EQ(Kvpf::CheckPasscodeLength(dataMgr), c.expected) << shown;
        EXPECT_EQ(Kvpf::CheckPasscodeLength(model), c.expected) << shown;
    }
}

}  // namespace
