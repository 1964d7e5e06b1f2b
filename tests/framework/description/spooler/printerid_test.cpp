/*
 * Checks how a printer gets an identifier that lasts. EnsurePrinterId reads the value "PRNID" from
 * the printer's data and, if there is none, makes one from the driver name and a UUID and stores
 * it. WritePrinterId puts a given one in place, which later calls must return unchanged.
 */
#include "spooler/printerid.h"

#include <gtest/gtest.h>

#include <regex>

#include "machine/machine.h"
#include "spooler/printerdata.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

class PrinterIdTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}});
        printer_ = AddPrinter(u"Office", u"Model X PS");
    }
    win::ScopedPrinter printer_;
};

TEST_F(PrinterIdTest, MissingIdentifierIsCreatedOnceAsDriverNameAndUuid)
{
    std::u16string first, second;
    ASSERT_TRUE(EnsurePrinterId(printer_.get(), &first));
    // A fresh UUID would differ, so equality shows that the second call read the stored value.
    ASSERT_TRUE(EnsurePrinterId(printer_.get(), &second));

    EXPECT_EQ(first, second);
    const std::string text = machine::ToUtf8(first);
    // regex_match has to cover the whole text, so nothing may follow the UUID.
    const std::regex form("Model X PS:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    std::u16string stored;
    ASSERT_TRUE(GetPrinterDataString(printer_.get(), u"", u"PRNID", stored));
    EXPECT_EQ(stored, first);
}

TEST_F(PrinterIdTest, StoredIdentifierIsKept)
{
    ASSERT_TRUE(WritePrinterId(printer_.get(), u"Given:1234"));
    std::u16string id;
    ASSERT_TRUE(EnsurePrinterId(printer_.get(), &id));
    EXPECT_EQ(id, u"Given:1234");
    // The output is optional.
    EXPECT_TRUE(EnsurePrinterId(printer_.get()));
}

TEST_F(PrinterIdTest, FailedWriteReportsFalseAndLeavesTheOutput)
{
    machine::SetFault("SetPrinterDataExW", ERROR_ACCESS_DENIED);
    std::u16string id = u"untouched";
    // An identifier that could not be stored is not handed out, since the next call would return
    // another.
    EXPECT_FALSE(EnsurePrinterId(printer_.get(), &id));
    EXPECT_EQ(id, u"untouched");
    machine::ClearFaults();
    std::u16string stored;
    EXPECT_FALSE(GetPrinterDataString(printer_.get(), u"", u"PRNID", stored));
}

}  // namespace
