// The context of a bound printer.
#include "spooler/printercontext.h"

#include <gtest/gtest.h>

#include "support/driver_install.h"
#include "dxd/dxdfilelist.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

class PrinterContextTest : public testsupport::MachineTest {};

TEST_F(PrinterContextTest, BindingGathersWhatTheLayersAboveNeed)
{
    // The two files feed different fields: the registry subkey comes from the .dxd, the password
    // key from the .cfg.
    InstallDriver(u"Keyed PS", {{u"keyed.dxd", "*RegSubKey: \"Drivers\\Keyed\"\n*Feature: A\n{\n}\n"},
                                {u"keyed.cfg", "[Security]\r\nPasswordKey=0A0B0C0D\r\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Keyed", u"Keyed PS");
    CDXDSingleton cache;

    const std::unique_ptr<CPrinterContext> context = CPrinterContext::Bind(printer.get(), cache);

    ASSERT_NE(context->Description(), nullptr) << context->LoadInfo().errorText;
    EXPECT_EQ(context->Printer(), printer.get());
    // The cache must answer with the same description for the same printer, so the context shares
    // it and holds no second copy.
    EXPECT_EQ(context->Description(), cache.GetDxd(printer.get()));
    ASSERT_NE(context->Driver(), nullptr);
    EXPECT_EQ(context->Driver()->GetFilePath(0), DriverFolder() + u"keyed.dxd");
    EXPECT_EQ(context->DriverName(), u"Keyed PS");
    EXPECT_EQ(context->ProfilePath(), DriverFolder() + u"keyed.cfg");
    // The description names the key without "Software\"; that prefix is added when the root is
    // built.
    EXPECT_EQ(context->UserRegistryRoot(), u"Software\\Drivers\\Keyed");
    // Each pair of hex digits in the .cfg becomes one byte, in reading order.
    EXPECT_EQ(context->GetPasswordKey(), PasswordKey(PasswordKey::Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
    // A search from the back that may start only at position 0 is a test for a prefix.
    EXPECT_EQ(context->PrinterId().rfind(u"Keyed PS:", 0), 0u);
    // The identifier is the printer's: binding again finds the same one.
    EXPECT_EQ(CPrinterContext::Bind(printer.get(), cache)->PrinterId(), context->PrinterId());
}

TEST_F(PrinterContextTest, PrinterWithoutDescriptionGetsAContextWithTheReason)
{
    // With no .dxd there is nothing to describe the printer, yet Bind must still return a context,
    // because the checks below use it without a null test.
    InstallDriver(u"Bare PS", {{u"bare.cfg", "[DEFAULT]\r\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Bare", u"Bare PS");
    CDXDSingleton cache;

    const std::unique_ptr<CPrinterContext> context = CPrinterContext::Bind(printer.get(), cache);

    EXPECT_EQ(context->Description(), nullptr);
    EXPECT_NE(context->LoadInfo().errorText, "");
    EXPECT_EQ(context->ProfilePath(), DriverFolder() + u"bare.cfg");
    EXPECT_EQ(context->UserRegistryRoot(), u"Software\\Undefined\\Print Driver Data");
    EXPECT_EQ(context->GetPasswordKey(), PasswordKey());
}

}  // namespace
