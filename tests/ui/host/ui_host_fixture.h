// A fresh machine with the sample printer's driver installed in this
// process, a printer of it, and the PostScript core driver over the
// printer's data file, as the user-interface plug-in's tests need them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/printcore.h"
#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "support/machine_root.h"
#include "win/printoem.h"
#include "win/scoped.h"

namespace uitest {

inline constexpr char16_t kUiTestPrinter[] = u"UI Printer";

class SamplePrinterUiTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        driverName_ = testsupport::InstallSampleDriver();
        printer_ = testsupport::AddPrinter(kUiTestPrinter, driverName_);
        // The core reads the sample's own printer description (the installed
        // driver's data file is a stand-in).
        dataFile_ = u"C:\\Drivers\\kv5500.ppd";
        testsupport::WriteFile(dataFile_, testsupport::ReadHostFile(testsupport::SamplePrinterFolder() + "/kv5500.ppd"));
    }
    void TearDown() override
    {
        printer_.reset();
        MachineTest::TearDown();
    }

    // A new PostScript core helper over the printer's data file.
    win::ScopedInterface<IPrintCoreHelperPS> PostScriptCore()
    {
        win::ScopedInterface<IPrintCoreHelperPS> core(machine::CreatePostScriptCore(dataFile_));
        EXPECT_TRUE(core) << "no core over the data file: " << GetLastError();
        return core;
    }

    // OEMDM_SIZE then OEMDM_DEFAULT over the core's default devmode: the
    // default block.
    std::vector<BYTE> DefaultBlock(IPrintOemUI2* ui, IPrintCoreHelperPS* core)
    {
        std::vector<BYTE> coreDefaults = machine::BuildCoreDevmode(core, nullptr, nullptr, 0);
        OEMDMPARAM param{};
        param.cbSize = sizeof param;
        param.hPrinter = printer_.get();
        EXPECT_EQ(ui->DevMode(OEMDM_SIZE, &param), S_OK);
        std::vector<BYTE> block(param.cbBufSize, 0);
        param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(coreDefaults.data());
        param.pOEMDMOut = block.data();
        EXPECT_EQ(ui->DevMode(OEMDM_DEFAULT, &param), S_OK);
        return block;
    }

    std::u16string driverName_;
    win::ScopedPrinter printer_;
    std::u16string dataFile_;
};

}  // namespace uitest
