/*
 * Checks the buffers that fetch an information block about a printer or a job from the spooler.
 * Each one is built on an open printer handle, filled by its load call and then read through Get,
 * whose bytes must be cast to the structure of the level in use. After a failed load, Get gives
 * null.
 */
#include "spooler/infobuffers.h"

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/spooler.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

class InfoBufferTest : public testsupport::MachineTest {};

TEST_F(InfoBufferTest, PrinterInfoIsLoadedAndReloaded)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    CPrinterInfoBuffer info(printer.get(), 2);

    ASSERT_TRUE(info.LoadPrinterInfo());
    EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(info.Get())->pDriverName), u"Model X PS");

    // The buffer already holds a block here, so this shows that a failed reload drops the old one.
    machine::SetFault("GetPrinterW", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(info.LoadPrinterInfo());
    EXPECT_EQ(info.Get(), nullptr);
}

TEST_F(InfoBufferTest, PrinterOnlyConstructorReadsLevelFive)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    CPrinterInfoBuffer info(printer.get());
    ASSERT_TRUE(info.LoadPrinterInfo());
    // No level was passed, so this cast depends on 5 being the default.
    const auto* five = reinterpret_cast<const PRINTER_INFO_5W*>(info.Get());
    EXPECT_EQ(std::u16string(five->pPrinterName), u"Office");
}

TEST_F(InfoBufferTest, MissingJobGivesNoBlock)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    CJobInfoBuffer job(printer.get(), 4711, 1);
    EXPECT_FALSE(job.LoadJobInfo());
    EXPECT_EQ(job.Get(), nullptr);
}

}  // namespace
