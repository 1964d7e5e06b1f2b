/*
 * Checks how account settings travel between feature texts and two printer data values: a numeric
 * mode and a list of "Name=text" lines. Saving tests fill a portal, save it and read the raw data;
 * loading tests plant raw data and ask a fresh portal for the texts. Several on/off features share
 * one number in the "Flags" line, so a case has to be read bit by bit. The last test goes both
 * ways to follow passwords, whose stored form must not depend on whether the store or the portal
 * scrambles them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "deviceportal.h"
#include "spooler/printerdata.h"
#include "support/convert.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

using Values = std::vector<std::pair<std::u16string, std::u16string>>;

class DevicePortalTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        InstallDriver(u"Portal PS", {{u"portal.dxd", "*Feature: A\n{\n    *DefaultOption: x\n}\n"}});
        printer_ = AddPrinter(u"Office-3", u"Portal PS");
    }

    // The result of the read is not checked here; the callers compare the lines with a full
    // expected list instead.
    std::vector<std::u16string> InfoLines()
    {
        std::vector<std::u16string> lines;
        GetPrinterDataMultiSz(printer_.get(), u"", u"OEMJobAccountInfo", lines);
        return lines;
    }

    win::ScopedPrinter printer_;
};

struct SaveCase {
    const char* name;
    Values values;
    DWORD mode;
    std::vector<std::u16string> lines;
};

class PortalSaveTest : public DevicePortalTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(PortalSaveTest, WritesTheModeAndTheLines)
{
    CDevicePortal portal;
    // Any text is accepted for a known feature, even "user" or "true" in the wrong case. What it
    // is worth is decided on saving.
    for (const auto& [keyword, text] : GetParam().values) EXPECT_TRUE(portal.WriteAccountValue(keyword, text));
    ASSERT_TRUE(portal.SaveAccountMode(printer_.get()));
    // Starts at a number that no case expects, so the comparison cannot pass on a leftover.
    DWORD mode = 99;
    ASSERT_TRUE(GetPrinterDataDword(printer_.get(), u"", u"OEMJobAccountMode", mode));
    EXPECT_EQ(mode, GetParam().mode);
    EXPECT_EQ(InfoLines(), GetParam().lines);
}

// In the first case Flags=18 is 2 for the popup being "On" plus 16 for the hidden account ID. The
// flags line comes first and is written even when nothing is held. In the last case only
// "EnterName" matches exactly and gives 1; "user" leaves the mode at 0, and AccountId precedes
// ChargeUserId although it was set later.
INSTANTIATE_TEST_SUITE_P(
    Portal, PortalSaveTest,
    ::testing::Values(
        SaveCase{"UserModeWithFlagsAndOwner",
                 {{u"AccountMode", u"User"},
                  {u"AccountPopup_Admin", u"On"},
                  {u"HideAccountID_Admin", u"True"},
                  {u"JobOwnerName_Admin", u"abc"}},
                 1,
                 {u"Flags=18", u"UserId=abc"}},
        SaveCase{"NothingHeld", {}, 0, {u"Flags=0"}},
        // A flag counts only with its exact text; lines follow the table's order.
        SaveCase{"ExactTextsAndTableOrder",
                 {{u"AccountMode", u"user"},
                  {u"SpecifyJobOwnerName_Admin", u"EnterName"},
                  {u"HideJobOwnerName_Admin", u"true"},
                  {u"BillingID_Admin", u"77"},
                  {u"AccountID_Admin", u"12"}},
                 0,
                 {u"Flags=1", u"AccountId=12", u"ChargeUserId=77"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePortalTest, OnlyPortalFeaturesAreKept)
{
    CDevicePortal portal;
    EXPECT_FALSE(portal.WriteAccountValue(u"Resolution", u"600"));
    EXPECT_FALSE(portal.WriteAccountValue(u"accountmode", u"User"));
    std::u16string text;
    EXPECT_FALSE(portal.ReadAccountValue(u"Resolution", text));
    EXPECT_FALSE(portal.ReadAccountValue(u"AccountMode", text));  // not held yet
}

struct LoadCase {
    const char* name;
    DWORD mode;  // 0xFFFFFFFF: no stored mode
    std::vector<std::u16string> lines;
    Values expected;  // an empty text: the feature is not held
};

class PortalLoadTest : public DevicePortalTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PortalLoadTest, ReadsTheModeAndTheLines)
{
    const LoadCase& c = GetParam();
    // A case without a mode or without lines writes nothing, so the portal meets absent data.
    // Loading must report success then too.
    if (c.mode != 0xFFFFFFFFu) {
        ASSERT_TRUE(SetPrinterDataDword(printer_.get(), u"", u"OEMJobAccountMode", c.mode));
    }
    if (!c.lines.empty()) {
        ASSERT_TRUE(SetPrinterDataMultiSz(printer_.get(), u"", u"OEMJobAccountInfo", c.lines));
    }
    CDevicePortal portal;
    EXPECT_TRUE(portal.LoadAccountMode(printer_.get()));
    for (const auto& [keyword, expected] : c.expected) {
        SCOPED_TRACE(WideToUtf8(keyword));
        std::u16string text;
        const bool held = portal.ReadAccountValue(keyword, text);
        // Separates a feature that is not held from one that is held as "Off" or "False".
        EXPECT_EQ(held, !expected.empty());
        if (held) {
            EXPECT_EQ(text, expected);
        }
    }
}

// Flags=5 is 1 for "EnterName" plus 4 for the previous settings; bit 2 is clear, so the popup is
// "Off". In the odd-lines case the later "Flags=16x" is read as 16 and replaces the 2, which turns
// the popup off and hides the account ID. A text is split at its first equals sign only, so "x=y"
// stays whole. Without a flags line the flag features are not held at all.
INSTANTIATE_TEST_SUITE_P(
    Portal, PortalLoadTest,
    ::testing::Values(
        LoadCase{"FlagsFive",
                 1,
                 {u"Flags=5"},
                 {{u"AccountMode", u"User"},
                  {u"SpecifyJobOwnerName_Admin", u"EnterName"},
                  {u"AccountPopup_Admin", u"Off"},
                  {u"DisplayPreviousAccountSettings_Admin", u"True"},
                  {u"HideJobOwnerName_Admin", u"False"},
                  {u"HideAccountID_Admin", u"False"}}},
        LoadCase{"ModeTwoIsAdministrator", 2, {}, {{u"AccountMode", u"Administrator"}, {u"AccountPopup_Admin", u""}}},
        LoadCase{"ValueWithEqualsAndOddLines",
                 0xFFFFFFFFu,
                 {u"UserId=x=y", u"NoEquals", u"Other=1", u"Flags=2", u"Flags=16x"},
                 {{u"AccountMode", u""},
                  {u"JobOwnerName_Admin", u"x=y"},
                  {u"AccountPopup_Admin", u"Off"},
                  {u"HideAccountID_Admin", u"True"}}},
        LoadCase{"NoFlagsLineLeavesFlagsAlone", 0, {u"ChargeUserId=9"}, {{u"BillingID_Admin", u"9"}, {u"HideAccountID_Admin", u""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePortalTest, PasswordsNeverLieInClearInTheLines)
{
    const PasswordKey key;
    // The form expected in the printer data in both rounds. The portal must scramble clear text
    // itself, but pass on text the store has already scrambled, or it would be scrambled twice.
    const std::u16string stored = Utf8ToWide(EncodeScrambled("pin", key));
    for (bool storeProtects : {false, true}) {
        SCOPED_TRACE(storeProtects);
        CDevicePortal portal;
        portal.SetPasswordKey(key);
        if (storeProtects) portal.SetProtectedByStore(u"JobOwnerNamePassword_Admin");
        // What the store hands over: clear text when it does not protect the feature.
        portal.WriteAccountValue(u"JobOwnerNamePassword_Admin", storeProtects ? stored : u"pin");
        portal.WriteAccountValue(u"BillingIDPassword_Admin", u"");
        ASSERT_TRUE(portal.SaveAccountMode(printer_.get()));
        EXPECT_EQ(InfoLines(), (std::vector<std::u16string>{u"Flags=0", u"Password=" + stored, u"ChargePassword="}));

        CDevicePortal reader;
        reader.SetPasswordKey(key);
        // The reader needs the same setting as the writer. With it the scrambled text is handed
        // back as it stands; without it the portal unscrambles it and returns "pin".
        if (storeProtects) reader.SetProtectedByStore(u"JobOwnerNamePassword_Admin");
        reader.LoadAccountMode(printer_.get());
        std::u16string text;
        ASSERT_TRUE(reader.ReadAccountValue(u"JobOwnerNamePassword_Admin", text));
        EXPECT_EQ(text, storeProtects ? stored : u"pin");
    }
}

}  // namespace
