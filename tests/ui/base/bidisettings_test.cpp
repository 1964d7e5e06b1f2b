// The values the status program reads under the user's "Printer Bidi" key:
// the community name is sealed for the user, never stored in the clear, and
// only that user opens it again.
#include "base/bidiexe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "machine/machine.h"
#include "support/map_settings_model.h"
#include "ui/fixtures/ui_host_fixture.h"

namespace {

class BidiSettingsTest : public uitest::SamplePrinterUiTest {
protected:
    // The base fixture opens the printer, so its SetUp runs before the model takes the handle.
    void SetUp() override
    {
        SamplePrinterUiTest::SetUp();
        model_.printer = printer_.get();
        model_.options = {{"NetworkAddress", "192.0.2.7"}, {"CommunityName", "hush-hush"}};
        model_.globalAttributes = {{"*BidiDAT:", "kvbidi.dat"}, {"*DeviceDLL:", "kvdevice.dll"}};
    }

    testsupport::MapDeviceModelMgr model_;
};

TEST_F(BidiSettingsTest, TheCommunityNameIsSealedForTheUser)
{
    // The user is chosen before the settings are read, because the name is sealed for whoever is
    // current at that moment.
    ASSERT_TRUE(machine::SetSetting("user", "Alice"));
    testsupport::MapDataMgr data(&model_);
    Kvpf::CBidiRecord record(printer_.get(), Kvpf::kBidiSubKey);
    ASSERT_TRUE(Kvpf::CBidiExe::ReadBidiSettings(record, data));

    std::vector<BYTE> stored;
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_.get(), Kvpf::kBidiSubKey,
                                                                       u"SNMPCNString", stored));
    const std::u16string clear = u"hush-hush";
    const std::string bytes(stored.begin(), stored.end());
    // The stored value is raw bytes, so the wide text is searched for as bytes too: 9 characters
    // make 18 bytes. The length is passed explicitly because every second byte is zero and would
    // otherwise end the string after one letter.
    EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(clear.data()), clear.size() * 2)),
              std::string::npos);
    // A narrow copy has no zero bytes between its letters, so the search above would miss it.
    EXPECT_EQ(bytes.find("hush-hush"), std::string::npos);
    std::u16string address;
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess::ReadPrinterString(printer_.get(), Kvpf::kBidiSubKey, u"DeviceAddress",
                                                               address));
    EXPECT_EQ(address, u"192.0.2.7");

    std::u16string opened;
    // Opening it as Alice shows that the bytes are sealed and not merely garbled or lost.
    ASSERT_TRUE(record.ReadProtectedString(u"SNMPCNString", opened));
    EXPECT_EQ(opened, clear);

    // Another user's copy of the sealed bytes does not open.
    ASSERT_TRUE(machine::SetSetting("user", "Bob"));
    // Bob gets the same bytes under the same value name, so the read below has something to open
    // and can't fail just because the value is absent.
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess::WritePrinterBinary(printer_.get(), Kvpf::kBidiSubKey, u"SNMPCNString",
                                                                stored.data(), static_cast<DWORD>(stored.size())));
    EXPECT_FALSE(record.ReadProtectedString(u"SNMPCNString", opened));
}

}  // namespace
