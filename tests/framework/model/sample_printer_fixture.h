// The sample printer as the plug-ins meet it: its driver installed on a fresh
// machine, its description bound, the PostScript core over its data file (or
// the Unidrv core), a devmode with the core's data and the plug-in's block,
// and the device-model manager initialised over all of it. The forms
// registry of the process starts empty for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "devicemodelmgr.h"
#include "forms.h"
#include "machine/printcore.h"
#include "printerdriversettings.h"
#include "privatedevmode.h"
#include "spooler/printercontext.h"
#include "spooler/userregistrypath.h"
#include "support/convert.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/scoped.h"

namespace Kvpf::papertest {

class SamplePrinterTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        CForm::DestroyInstance();
        driverName_ = testsupport::InstallSampleDriver();
        printer_ = testsupport::AddPrinter(u"Sample Printer", driverName_);
        context_ = CPrinterContext::Bind(printer_.get());
        ASSERT_TRUE(context_ && context_->Description() != nullptr);
    }
    void TearDown() override
    {
        manager_.reset();
        CForm::DestroyInstance();
        MachineTest::TearDown();
    }

    // The manager over the PostScript core (or the Unidrv core), after a
    // load of the document's settings.
    void Start(bool unidrv = false)
    {
        if (unidrv) {
            uni_.reset(machine::CreateUnidrvCore());
        } else {
            // The core driver reads the sample's printer data file.
            const std::u16string dataFile = u"C:\\sample\\kv5500.ppd";
            WriteHostFile(Host(dataFile), ReadHostFile(testsupport::SamplePrinterFolder() + "/kv5500.ppd"));
            ps_.reset(machine::CreatePostScriptCore(dataFile));
            ASSERT_TRUE(ps_);
        }
        IPrintCoreHelper* core = unidrv ? static_cast<IPrintCoreHelper*>(uni_.get()) : ps_.get();
        CPrinterDriverSettings probe(context_->Description(), printer_.get(), nullptr,
                                     unidrv ? kCoreUnidrv : kCorePostScript, context_->GetPasswordKey());
        const DWORD values = probe.Store(0).GetRequiredSize();
        const WORD coreSize = machine::CoreDevmodeSize(core);
        devmode_.assign(sizeof(DEVMODEW) + coreSize + kOemDevmodeHeaderSize + values, 0);
        ASSERT_TRUE(machine::InitCoreDevmode(core, Devmode(), static_cast<DWORD>(devmode_.size())));
        Devmode()->dmDriverExtra = static_cast<WORD>(coreSize + kOemDevmodeHeaderSize + values);
        Devmode()->dmFields = DM_PAPERSIZE;
        Devmode()->dmPaperSize = 9;
        auto* block = reinterpret_cast<OemPrivateDevmode*>(devmode_.data() + sizeof(DEVMODEW) + coreSize);
        block->size = block->sizeCopy = kOemDevmodeHeaderSize + values;
        block->signature = block->signatureCopy = kOemDevmodeSignature;

        manager_ = std::make_unique<CDeviceModelMgr>();
        if (unidrv)
            manager_->SetCoreHelperUni(uni_.get());
        else
            manager_->SetCoreHelperPS(ps_.get());
        manager_->SetPublicDevmode(Devmode());
        manager_->SetPrinterHandle(printer_.get());
        manager_->SetOemDevmode(block);
        manager_->SetDeviceDescription(context_->Description());
        manager_->SetPasswordKey(context_->GetPasswordKey());
        ASSERT_EQ(manager_->Initialize(1), S_OK);
        manager_->LoadSettings(printer_.get(), 1, false, false);
    }

    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
    CDeviceModelMgr& Manager() { return *manager_; }
    HANDLE Printer() { return printer_.get(); }

    std::vector<std::string> Options(const char* feature, DWORD flags)
    {
        std::vector<std::string> options;
        if (FAILED(manager_->EnumOptionsToVector(feature, options, flags))) return {"<failed>"};
        return options;
    }
    std::string Current(const char* feature)
    {
        std::string value;
        if (FAILED(manager_->GetOptionA(feature, value))) return "<failed>";
        return value;
    }

    // A spooler form (sizes in micrometres, no margins).
    bool AddSpoolerForm(const std::u16string& name, LONG width, LONG length, DWORD flags = FORM_USER)
    {
        std::u16string copy = name;
        FORM_INFO_1W form{flags, copy.data(), {width, length}, {0, 0, width, length}};
        return AddFormW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&form)) != FALSE;
    }
    // A local form written straight into the user's registry.
    void AddRegistryForm(const std::u16string& name, DWORD width, DWORD length)
    {
        const std::u16string key = LocalFormsKey() + u"\\" + EscapeToHex4(name);
        ASSERT_TRUE(WriteCurrentUserDword(key, u"FormLength", length));
        ASSERT_TRUE(WriteCurrentUserDword(key, u"FormWidth", width));
    }
    std::u16string LocalFormsKey() { return GetUserRegistryPath(printer_.get()) + u"\\CustomForms"; }

    std::u16string driverName_;
    win::ScopedPrinter printer_;
    std::unique_ptr<CPrinterContext> context_;
    win::ScopedInterface<IPrintCoreHelperPS> ps_;
    win::ScopedInterface<IPrintCoreHelperUni> uni_;
    std::vector<BYTE> devmode_;
    std::unique_ptr<CDeviceModelMgr> manager_;
};

}  // namespace Kvpf::papertest
