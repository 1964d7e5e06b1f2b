// The mailbox number box: 0 is an empty box, digits only, within the
// feature's limits, and a digit string too long for a number is refused
// rather than wrapped into a small one.
#include "pages/mailboxnumber.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/fixtures/controls_fixture.h"

namespace {

class MailboxNumberTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        model_.options["MailboxNumber"] = "0";
        model_.featureAttributes = {{{"MailboxNumber", "*MaxValue:"}, {"999"}},
                                    {{"MailboxNumber", "*MinValue:"}, {"0"}}};
        dataMgr_.layout["EDT_D005_MailboxNumber"] = controlstest::LayoutNode("MailboxNumber", 12, 0);
    }
};

TEST_F(MailboxNumberTest, TakesEmptyAndDigitsWithinTheLimitsAndRefusesEverythingElse)
{
    Kvpf::CEditBox_MailBoxNumber box(nullptr, &dataMgr_, nullptr, "EDT_D005_MailboxNumber", 1);
    ASSERT_TRUE(box.Initialize(nullptr));
    box.Refresh();
    ASSERT_EQ(box.GetMaxValue(), 999);
    const std::pair<const char16_t*, bool> cases[] = {
        {u"", false},      {u"7", false},    {u"007", false},  {u"999", false}, {u"0", false},
        {u"1000", true},   {u"-1", true},    {u"-0", true},    {u"+1", true},   {u"1x", true},
        {u" 1", true},     {u"\u0661", true},
        // 2^32 + 7 would wrap to 7 in 32 bits; far longer strings as well.
        {u"4294967303", true}, {u"2147483648", true}, {u"99999999999999999999999999999999", true},
        {u"0000000000000000000000000000007", false},
    };
    for (const auto& [typed, refused] : cases) {
        std::u16string text = typed;
        EXPECT_EQ(box.IsInvalidNumber(text), refused) << std::string(text.begin(), text.end());
        // An accepted text is kept as typed.
        if (!refused) {
            EXPECT_EQ(text, typed);
        }
    }
}

}  // namespace
