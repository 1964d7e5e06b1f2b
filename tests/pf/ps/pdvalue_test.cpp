// The per-printer values: stored printer data first, the defaults table
// behind it, and the capability, function and unbuffered-mode questions.
#include "common/pdvalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/spooler.h"

namespace Kvpf {
namespace {

// Checks CKvpsPDValue and CKvpsPDValueDefaults against a printer whose stored data each test
// writes itself. The fixture installs a driver and adds a printer on it, and StoreNumber and
// StoreBytes then put values under the names that the getters look up. Most getters take a data
// source: 1 reads the printer data with the defaults table behind it, 0 reads the table alone, and
// the other numbers tried are refused. Tests without stored data therefore show the defaults, and
// those that store first show which side wins.
class PDValueTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        testsupport::InstallDriver(u"Values Driver", {{u"values.dxd", "*% values\r\n"}});
        printer_ = testsupport::AddPrinter(u"Values Printer", u"Values Driver");
    }
    void StoreNumber(const char16_t* name, DWORD value)
    {
        // A failed ASSERT_EQ returns from this helper only, so the calling test runs on. The size
        // 4 is that of the DWORD whose address is passed.
        ASSERT_EQ(SetPrinterDataW(printer_.get(), name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    void StoreBytes(const char16_t* name, const void* bytes, DWORD size)
    {
        // The size counts bytes, so a text stored with sizeof takes its terminator along.
        ASSERT_EQ(SetPrinterDataW(printer_.get(), name, REG_BINARY, static_cast<const BYTE*>(bytes), size),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }

    // The objects under test receive only get(), so the handle lives in the fixture and outlasts
    // these locals of the test body.
    win::ScopedPrinter printer_;
};

TEST_F(PDValueTest, UnbufferedModeFollowsBitsZeroAndThirtyOne)
{
    EXPECT_FALSE(CKvpsPDValue(printer_.get()).IsPSFeaturesDisabled()) << "not stored";
    struct Case {
        DWORD stored;
        bool disabled;
    };
    // 3 has bits 0 and 1 and disables through bit 0; 2 has bit 1 alone and does not. 0x7FFFFFFE
    // sets every bit except 0 and 31 and still leaves the features on.
    const Case cases[] = {{1, true}, {0x80000000u, true}, {3, true}, {2, false}, {0x7FFFFFFEu, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each round overwrites the same value and asks a new object, so no answer can carry over
        // from the round before.
        StoreNumber(u"OEMDisablePSFeatures", c.stored);
        EXPECT_EQ(CKvpsPDValue(printer_.get()).IsPSFeaturesDisabled(), c.disabled);
    }
}

TEST_F(PDValueTest, MissingValuesAnswerTheirDefaultOnlyWhenTheBufferHoldsIt)
{
    CKvpsPDValue values(printer_.get());
    char16_t name[16];
    // Filling the bytes with 0x55 makes each char16_t 0x5555, which shows later which units a call
    // wrote.
    std::memset(name, 0x55, sizeof(name));
    EXPECT_FALSE(values.GetJobOwnerName(name, 22)) << "the default needs 24 bytes";
    EXPECT_EQ(name[0], 0x5555) << "a too small buffer is left as it was";
    // "UnknownUser" is 11 characters and a terminator, 12 * 2 = 24 bytes, and this buffer has 32.
    // The terminator lands in name[11], so name[12] is the first unit that must stay untouched.
    EXPECT_TRUE(values.GetJobOwnerName(name, sizeof(name)));
    EXPECT_EQ(std::u16string(name), u"UnknownUser");
    EXPECT_EQ(name[12], 0x5555) << "only the default's bytes are copied";

    EXPECT_EQ(values.GetSpecifyJobOwner(), 7u);
    EXPECT_EQ(values.GetJobAccountMode(), 1u);
    EXPECT_TRUE(values.IsJobAccountEnabled());
    EXPECT_EQ(values.GetJobAccountDefault(), 0u);
    // A name found neither in the printer data nor in the defaults table fails, however large the
    // buffer is.
    EXPECT_FALSE(values.GetValue(u"NoSuchValue", name, sizeof(name), 1));
    EXPECT_FALSE(values.GetValue(u"oemjobownername", name, sizeof(name), 1)) << "names match exactly";
}

TEST_F(PDValueTest, StoredValuesWinAndOversizedOnesAreRefused)
{
    StoreNumber(u"OEMSpecifyJobOwner", 3);
    const char16_t owner[] = u"Mallory-The-Long-Owner-Name";
    StoreBytes(u"OEMJobOwnerName", owner, sizeof(owner));
    CKvpsPDValue values(printer_.get());
    EXPECT_EQ(values.GetSpecifyJobOwner(), 3u);
    EXPECT_EQ(values.GetSpecifyJobOwner(0), 7u) << "data source 0 reads the defaults table";

    // 12 units are 24 bytes, exactly enough for the default name but not for the stored 28 * 2 =
    // 56 bytes. The refusal therefore comes from the stored value, and the default is not put in
    // its place.
    char16_t small[12];
    std::memset(small, 0x55, sizeof(small));
    EXPECT_FALSE(values.GetJobOwnerName(small, sizeof(small))) << "no fall-back to the default";
    char16_t whole[40] = {};
    EXPECT_TRUE(values.GetJobOwnerName(whole, sizeof(whole)));
    EXPECT_EQ(std::u16string(whole), owner);
}

TEST_F(PDValueTest, OtherDataSourcesAreRefused)
{
    CKvpsPDValue values(printer_.get());
    DWORD number = 0;
    // The name has a default and the buffer fits, so only the data source 2 can make this fail.
    EXPECT_FALSE(values.GetValue(u"OEMSpecifyJobOwner", &number, 4, 2));
    EXPECT_EQ(values.GetSpecifyJobOwner(5), 2u) << "a failed read answers 2";
    // The answer after a failed read belongs to each getter: 0 here, although the default mode is
    // 1, and 2 for the job owner setting.
    EXPECT_EQ(values.GetJobAccountMode(5), 0u);
}

TEST_F(PDValueTest, CapabilitiesAndFunctionsReadTheirWords)
{
    CKvpsPDValue values(printer_.get());
    EXPECT_FALSE(values.IsFunction1Enabled(1));
    EXPECT_TRUE(values.IsFunction2Enabled(1)) << "nothing stored: word 1 is 2";
    EXPECT_FALSE(values.IsFunction4Enabled(1));
    // Words count from 1 to 4, so 5 and 0 lie on either side of the range and answer false instead
    // of reading outside it.
    EXPECT_FALSE(values.IsFunctionEnabled(2, 5, 1)) << "there is no word 5";
    EXPECT_FALSE(values.IsFunctionEnabled(2, 0, 1));
    EXPECT_FALSE(values.IsCapabilityBit1());

    const DWORD capability[4] = {(1u << 5) | (1u << 28), 0, 0, 0};
    StoreBytes(u"OEMSupportCapability", capability, sizeof(capability));
    // Word 1 is 1 and word 3 is 4. The object was made before this store and still answers from it
    // below, so printer data is read at each question.
    const DWORD functions[4] = {1, 0, 4, 0};
    StoreBytes(u"OEMEnableFunction", functions, sizeof(functions));
    EXPECT_TRUE(values.IsCapabilityBit5());
    EXPECT_TRUE(values.IsCapabilityBit28());
    EXPECT_FALSE(values.IsCapabilityBit6());
    EXPECT_TRUE(values.IsFunction1Enabled(1));
    // The stored block replaces the default words as a whole: word 1 is now 1, and the 2 of the
    // table no longer shows through.
    EXPECT_FALSE(values.IsFunction2Enabled(1));
    EXPECT_TRUE(values.IsFunctionEnabled(4, 3, 1));
    EXPECT_TRUE(values.IsFunction2Enabled(0)) << "the defaults table keeps its own words";

    CKvpsPDValueDefaults defaults(printer_.get());
    EXPECT_FALSE(defaults.IsCapabilityBit5());
    // The defaults object answers no here, although the values object finds function 2 enabled in
    // data source 0.
    EXPECT_FALSE(defaults.IsFunction2Enabled(0));
    EXPECT_EQ(defaults.GetSpecifyJobOwner(), 7u);
    EXPECT_EQ(defaults.GetSpecifyJobOwner(1), 2u) << "the defaults object reads no printer data";
}

TEST_F(PDValueTest, FavoriteGettersClearTheBuffersAndSayNothingWasRead)
{
    CKvpsPDValue values(printer_.get());
    char16_t index[8];
    std::memset(index, 0x55, sizeof(index));
    // The buffer is written although the call returns false, so a caller must go by the result and
    // not by changed contents.
    EXPECT_FALSE(values.GetFavoriteUserIndex(index, sizeof(index)));
    EXPECT_EQ(index[0], 0);
    EXPECT_EQ(index[7], 0);
    char16_t name[8];
    char16_t value[8];
    std::memset(name, 0x55, sizeof(name));
    std::memset(value, 0x55, sizeof(value));
    EXPECT_FALSE(values.GetFavoriteEntry(3, name, sizeof(name), value, sizeof(value)));
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(value[7], 0);
}

TEST(PDValueAccountTest, DefaultAccountBlockHasFlags28AndNoTexts)
{
    BYTE block[kPDAccountBlockSize];
    // The 0x55 fill proves that the zeros checked below were written by the call.
    std::memset(block, 0x55, sizeof(block));
    // The default block needs no printer, so a null handle is enough.
    CKvpsPDValue values(nullptr);
    ASSERT_TRUE(values.GetDefaultAccountBlock(block));
    DWORD flags = 0;
    // Copied out because a byte array need not be aligned for a DWORD.
    std::memcpy(&flags, block, 4);
    EXPECT_EQ(flags, 28u);
    for (std::size_t i = 4; i < sizeof(block); ++i) ASSERT_EQ(block[i], 0) << i;
}

}  // namespace
}  // namespace Kvpf
