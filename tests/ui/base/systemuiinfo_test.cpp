/*
 * Builds the object that describes how a property sheet was opened, with and without the caller's
 * parameters, and checks what it derives from them. With parameters, the mode passed to the
 * constructor decides both which permission flag counts and which invocation context is reported.
 */
#include "base/systemuiinfo.h"

#include <gtest/gtest.h>

#include "support/oshelpers.h"
#include "ui/fixtures/ui_host_fixture.h"

namespace {

class SystemUIInfoTest : public uitest::SamplePrinterUiTest {};

TEST_F(SystemUIInfoTest, PermissionFollowsTheNoPermissionFlagOfTheSheetsKind)
{
    // Mode 1 heeds only DM_NOPERMISSION and mode 2 only DPS_NOPERMISSION. The crossed pairs, such
    // as mode 1 with DPS_NOPERMISSION, keep permission 1.
    const struct {
        std::int32_t mode;
        DWORD flags;
        std::int32_t permission;
    } cases[] = {
        {1, DM_NOPERMISSION, 0}, {1, DPS_NOPERMISSION, 1}, {2, DPS_NOPERMISSION, 0}, {2, DM_NOPERMISSION, 1}, {1, 0, 1},
    };
    for (const auto& c : cases) {
        OEMUIPSPARAM param{};
        param.cbSize = sizeof param;
        param.hPrinter = printer_.get();
        param.pPrinterName = const_cast<PWSTR>(uitest::kUiTestPrinter);
        param.dwFlags = c.flags;
        Kvpf::CSystemUIInfo info(nullptr, &param, nullptr, c.mode);
        EXPECT_EQ(info.GetPermission(), c.permission) << "mode " << c.mode << " flags " << c.flags;
        EXPECT_EQ(info.GetPrinterName(), uitest::kUiTestPrinter);
        EXPECT_TRUE(info.HasParameters());
    }
}

TEST_F(SystemUIInfoTest, ContextIsComputedOnceFromTheCallersKind)
{
    OEMUIPSPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer_.get();
    Kvpf::CSystemUIInfo device(nullptr, &param, nullptr, 2);
    EXPECT_EQ(device.GetInvocationContext(nullptr), Kvpf::kInvokedPrinterProperties);
    Kvpf::CSystemUIInfo application(nullptr, &param, nullptr, 1);
    EXPECT_EQ(application.GetInvocationContext(nullptr), Kvpf::kInvokedApplication);

    // With only a printer handle there are no flags or caller's kind to go by, so permission and
    // mode both come out as 1.
    Kvpf::CPrintingUIInfo printing(printer_.get());
    EXPECT_EQ(printing.GetInvocationContext(nullptr), Kvpf::kInvokedWithoutParameters);
    EXPECT_EQ(printing.GetPrinterName(), uitest::kUiTestPrinter) << "read from the spooler";
    EXPECT_EQ(printing.GetPermission(), 1);
    EXPECT_EQ(printing.GetMode(), 1);
}

}  // namespace
