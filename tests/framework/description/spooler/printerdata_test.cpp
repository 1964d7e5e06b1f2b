/*
 * Checks the typed reads and writes of values kept in a printer's spooler data. Values go in
 * through the typed setters or, where a test needs bytes or types those would not produce, through
 * the fixture's Store, which calls the spooler directly. They come back through getters that
 * return false for a missing value or a wrong type and then leave the caller's output as it was.
 * Faults set on the machine stand for spooler errors.
 */
#include "spooler/printerdata.h"

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/registry.h"
#include "win/spooler.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

class PrinterDataTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the driver and the printer are added on top of it.
        MachineTest::SetUp();
        InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}});
        printer_ = AddPrinter(u"Office", u"Model X PS");
    }
    HANDLE P() const { return printer_.get(); }
    // Stores a value with the spooler directly, under "PrinterDriverData".
    void Store(const std::u16string& name, DWORD type, const std::vector<BYTE>& bytes)
    {
        // ASSERT_EQ returns from Store only, so a test goes on after a failed store and shows it
        // again in its own checks.
        ASSERT_EQ(SetPrinterDataExW(P(), u"PrinterDriverData", name.c_str(), type, bytes.data(),
                                    static_cast<DWORD>(bytes.size())),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }

    win::ScopedPrinter printer_;
};

TEST_F(PrinterDataTest, TypedValuesRoundTripInKeyAndSubkey)
{
    // The empty subkey stands for "PrinterDriverData" itself, which is where the direct spooler
    // calls in this fixture find such values.
    for (const std::u16string subkey : {u"", u"DriverSettings"}) {
        ASSERT_TRUE(SetPrinterDataString(P(), subkey, u"Text", u"Ünïcode text"));
        ASSERT_TRUE(SetPrinterDataMultiSz(P(), subkey, u"List", {u"one", u"two"}));
        ASSERT_TRUE(SetPrinterDataDword(P(), subkey, u"Number", 0x12345678u));
        ASSERT_TRUE(SetPrinterDataBinary(P(), subkey, u"Bytes", {1, 2, 3}));

        std::u16string text;
        // The list and the bytes start with old content to show that a read replaces it and does
        // not append.
        std::vector<std::u16string> list{u"stale"};
        DWORD number = 0;
        std::vector<BYTE> bytes{9};
        EXPECT_TRUE(GetPrinterDataString(P(), subkey, u"Text", text));
        EXPECT_TRUE(GetPrinterDataMultiSz(P(), subkey, u"List", list));
        EXPECT_TRUE(GetPrinterDataDword(P(), subkey, u"Number", number));
        EXPECT_TRUE(GetPrinterDataBinary(P(), subkey, u"Bytes", bytes));
        EXPECT_EQ(text, u"Ünïcode text");
        EXPECT_EQ(list, (std::vector<std::u16string>{u"one", u"two"}));
        EXPECT_EQ(number, 0x12345678u);
        EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3}));
    }
}

TEST_F(PrinterDataTest, StoredSizesFollowTheValueTypes)
{
    ASSERT_TRUE(SetPrinterDataString(P(), u"", u"Text", u"ab"));
    ASSERT_TRUE(SetPrinterDataMultiSz(P(), u"", u"Empty", {}));
    ASSERT_TRUE(SetPrinterDataBinary(P(), u"", u"NoBytes", {}));
    struct Case {
        const char16_t* name;
        DWORD type;
        DWORD size;
    };
    // "ab" takes three UTF-16 units with its terminator, so 6 bytes. An empty list is still one
    // terminating unit, 2 bytes, while empty binary data has no bytes at all.
    for (const Case& c : {Case{u"Text", REG_SZ, 6}, Case{u"Empty", REG_MULTI_SZ, 2}, Case{u"NoBytes", REG_BINARY, 0}}) {
        // The size starts at 99 so that the 0 expected for "NoBytes" must have been written by the
        // call.
        DWORD type = 0, size = 99;
        const DWORD rc = GetPrinterDataExW(P(), u"PrinterDriverData", c.name, &type, nullptr, 0, &size);
        // A size question without a buffer may end in ERROR_MORE_DATA; a value of no bytes can
        // succeed outright. Type and size are reported either way.
        EXPECT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(PrinterDataTest, ReadsRefuseOtherTypesAndLeaveOutputs)
{
    // These bytes are the well-formed UTF-16 text "%x" with its terminator, so only the type can
    // be the reason for refusing it.
    Store(u"Expand", REG_EXPAND_SZ, {'%', 0, 'x', 0, 0, 0});
    // Five bytes are one more than a DWORD holds; the read must refuse them and not cut them to
    // four.
    Store(u"Long", REG_BINARY, {1, 2, 3, 4, 5});
    std::u16string text = u"kept";
    DWORD number = 7;
    EXPECT_FALSE(GetPrinterDataString(P(), u"", u"Expand", text));
    EXPECT_FALSE(GetPrinterDataDword(P(), u"", u"Long", number));
    EXPECT_FALSE(GetPrinterDataString(P(), u"", u"Missing", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(number, 7u);
    std::vector<BYTE> bytes;
    EXPECT_FALSE(GetPrinterDataBinary(P(), u"", u"Expand", bytes));
}

TEST_F(PrinterDataTest, DwordReadsShortBinaryValuesWithZeroHighBytes)
{
    Store(u"Four", REG_BINARY, {0x78, 0x56, 0x34, 0x12});
    Store(u"Two", REG_BINARY, {0x34, 0x12});
    // `two` starts with all bits set, so 0x1234 comes out only if the two bytes that are not
    // stored are cleared. The stored order is low byte first: 34 12 gives 0x1234.
    DWORD four = 0, two = 0xFFFFFFFF;
    EXPECT_TRUE(GetPrinterDataDword(P(), u"", u"Four", four));
    EXPECT_TRUE(GetPrinterDataDword(P(), u"", u"Two", two));
    EXPECT_EQ(four, 0x12345678u);
    EXPECT_EQ(two, 0x1234u);
}

TEST_F(PrinterDataTest, LongStringIsReadPastTheStackBuffer)
{
    // With its terminator this text takes 6,002 bytes.
    const std::u16string longText(3000, u'x');
    ASSERT_TRUE(SetPrinterDataString(P(), u"", u"Long", longText));
    std::u16string text;
    ASSERT_TRUE(GetPrinterDataString(P(), u"", u"Long", text));
    EXPECT_EQ(text, longText);
}

TEST_F(PrinterDataTest, StringWithoutTerminatorIsReadToItsEnd)
{
    // The value ends right after 'b', so the reader has to take the end from the stored size and
    // not from a zero.
    Store(u"Bare", REG_SZ, {'a', 0, 'b', 0});
    std::u16string text;
    ASSERT_TRUE(GetPrinterDataString(P(), u"", u"Bare", text));
    EXPECT_EQ(text, u"ab");
}

TEST_F(PrinterDataTest, BufferTooSmallReportsTheSizeThenSucceeds)
{
    ASSERT_TRUE(SetPrinterDataBuffer(P(), u"", u"Block", "\x01\x02\x03\x04\x05\x06", 6));
    BYTE buffer[8] = {};
    // The size is the capacity on the way in and the stored size on the way out: 2 is refused and
    // becomes 6, which then serves as the capacity of the second call.
    DWORD size = 2;
    EXPECT_FALSE(GetPrinterDataBuffer(P(), u"", u"Block", size, buffer));
    EXPECT_EQ(size, 6u);
    // A refused read copies nothing, not even the two bytes that would have fitted.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(GetPrinterDataBuffer(P(), u"", u"Block", size, buffer));
    EXPECT_EQ(buffer[5], 6);
}

TEST_F(PrinterDataTest, BufferQueryWithoutABufferReportsTheSize)
{
    ASSERT_TRUE(SetPrinterDataBuffer(P(), u"", u"Block", "\x01\x02\x03", 3));
    // Without a buffer the capacity of 100 counts for nothing; the call still returns false and
    // only reports the 3 bytes.
    DWORD size = 100;
    EXPECT_FALSE(GetPrinterDataBuffer(P(), u"", u"Block", size, nullptr));
    EXPECT_EQ(size, 3u);
}

TEST_F(PrinterDataTest, BufferReadOfAMissingEmptyOrOtherValueKeepsTheSize)
{
    ASSERT_TRUE(SetPrinterDataBinary(P(), u"", u"Empty", {}));
    ASSERT_TRUE(SetPrinterDataDword(P(), u"", u"Number", 5));
    // "Number" holds four bytes, yet the size stays 0. A caller can thus tell a block that is too
    // large for its buffer from one that is not there.
    for (const char16_t* name : {u"Missing", u"Empty", u"Number"}) {
        BYTE buffer[8] = {};
        DWORD size = 0;
        EXPECT_FALSE(GetPrinterDataBuffer(P(), u"", name, size, buffer)) << machine::ToUtf8(name);
        EXPECT_EQ(size, 0u) << machine::ToUtf8(name);
    }
}

TEST_F(PrinterDataTest, AllocReadsAnyTypeIntoANewBlock)
{
    ASSERT_TRUE(SetPrinterDataRaw(P(), u"Raw", "\xAA\xBB\xCC", 3));
    DWORD size = 0;
    std::unique_ptr<BYTE[]> block = GetPrinterDataAlloc(P(), u"Raw", size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(block[2], 0xCC);
    EXPECT_EQ(GetPrinterDataAlloc(P(), u"Missing", size), nullptr);
}

TEST_F(PrinterDataTest, WritesWithoutNameOrDataFailBeforeTheSpooler)
{
    // An armed fault would be used up by a spooler call; it stays armed.
    machine::SetFault("SetPrinterDataExW", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(SetPrinterDataRaw(P(), nullptr, "x", 1));
    EXPECT_FALSE(SetPrinterDataRaw(P(), u"Raw", nullptr, 1));
    EXPECT_FALSE(SetPrinterDataRaw(P(), u"Raw", "x", 0));
    // An empty name is refused here just as a null name is in the raw form.
    EXPECT_FALSE(SetPrinterDataBuffer(P(), u"", u"", "x", 1));
    EXPECT_FALSE(SetPrinterDataBuffer(P(), u"", u"Buf", nullptr, 1));
    EXPECT_FALSE(DeletePrinterDataValue(P(), u"", u""));
    EXPECT_EQ(machine::TakeFault("SetPrinterDataExW"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(PrinterDataTest, DeleteRemovesTheValue)
{
    ASSERT_TRUE(SetPrinterDataDword(P(), u"Sub", u"Gone", 1));
    EXPECT_TRUE(DeletePrinterDataValue(P(), u"Sub", u"Gone"));
    DWORD value = 0;
    EXPECT_FALSE(GetPrinterDataDword(P(), u"Sub", u"Gone", value));
    // Deleting a value that is already gone counts as a failure.
    EXPECT_FALSE(DeletePrinterDataValue(P(), u"Sub", u"Gone"));
}

TEST_F(PrinterDataTest, SpoolerFailureIsReportedAsFalse)
{
    machine::SetFault("SetPrinterDataExW", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetPrinterDataString(P(), u"", u"Text", u"x"));
    machine::ClearFaults();
    std::u16string text = u"kept";
    // Nothing was stored by the failed write, so the read finds no value and keeps the old text.
    EXPECT_FALSE(GetPrinterDataString(P(), u"", u"Text", text));
    EXPECT_EQ(text, u"kept");
}

}  // namespace
