// The IOemUI object over the installed sample printer, driven as the core
// PostScript driver drives it.
#include "entry/oemui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "entry/classfactory.h"
#include "machine/printcore.h"
#include "privatedevmode.h"
#include "spooler/printerdata.h"
#include "spooler/printerid.h"
#include "ui/fixtures/ui_host_fixture.h"
#include "win/devcaps.h"
#include "win/spooler.h"

namespace {

using uitest::kUiTestPrinter;

// Drives the plug-in object through the interface the core driver calls. Tests start either with a
// bare object or with one that already knows its PostScript helper, since several methods depend
// on which core has been published.
class OemUiTest : public uitest::SamplePrinterUiTest {
protected:
    void SetUp() override
    {
        SamplePrinterUiTest::SetUp();
    }

    // A new object from the factory, as the core driver gets one.
    static win::ScopedInterface<IPrintOemUI2> NewUi()
    {
        win::ScopedInterface<IPrintOemUI2> ui;
        // The factory is needed just for the one call. Its reference is given back right after,
        // and the object must live on without it.
        auto* factory = new Kvpf::CClassFactory();
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.outVoid()), S_OK);
        factory->Release();
        return ui;
    }

    // An object with the PostScript core helper published.
    win::ScopedInterface<IPrintOemUI2> PublishedUi()
    {
        auto ui = NewUi();
        // The helper is kept in the fixture so that it outlives this call. A second call replaces
        // it, so a test that needs both helpers must move the first out of core_ before.
        core_ = PostScriptCore();
        EXPECT_EQ(ui->PublishDriverInterface(core_.get()), S_OK);
        return ui;
    }

    win::ScopedInterface<IPrintCoreHelperPS> core_;
};

TEST_F(OemUiTest, GetInfoAnswersEachModeAsTheCoreDriverExpects)
{
    auto ui = NewUi();
    // The value needed starts at 99 in each round, so an expected 99 means that GetInfo left it
    // alone, while the expected 0 for the publisher information means that it was written. A
    // buffer that is too short still learns the size it should have: 3 bytes offered, 4 needed.
    const struct {
        const char* what;
        DWORD mode;
        DWORD size;
        HRESULT expected;
        DWORD needed;
        DWORD error;  // when failing
    } cases[] = {
        {"signature", OEMGI_GETSIGNATURE, 4, S_OK, 4, 0},
        {"signature, 3-byte buffer", OEMGI_GETSIGNATURE, 3, E_FAIL, 4, ERROR_INSUFFICIENT_BUFFER},
        {"interface version", OEMGI_GETINTERFACEVERSION, 4, E_FAIL, 99, ERROR_INVALID_PARAMETER},
        {"driver version", OEMGI_GETVERSION, 4, S_OK, 4, 0},
        {"publisher information", OEMGI_GETPUBLISHERINFO, 4, E_FAIL, 0, ERROR_NOT_SUPPORTED},
        {"helper interfaces", OEMGI_GETREQUESTEDHELPERINTERFACES, 4, S_OK, 4, 0},
    };
    for (const auto& c : cases) {
        DWORD value = 0, needed = 99;
        // The last error is cleared first, so a code found after a failure comes from this call
        // and not from the round before.
        SetLastError(0);
        EXPECT_EQ(ui->GetInfo(c.mode, &value, c.size, &needed), c.expected) << c.what;
        EXPECT_EQ(needed, c.needed) << c.what;
        if (c.expected != S_OK) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
    }
    DWORD value = 0, needed = 0;
    ASSERT_EQ(ui->GetInfo(OEMGI_GETSIGNATURE, &value, 4, &needed), S_OK);
    // The four letters are the bytes 4B, 56, 50 and 46 from the top down.
    EXPECT_EQ(value, 0x4B565046u) << "KVPF, its K in the top byte";
    ASSERT_EQ(ui->GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, &value, 4, &needed), S_OK);
    EXPECT_EQ(value, static_cast<DWORD>(OEMPUBLISH_IPRINTCOREHELPER));
    SetLastError(0);
    // The pointer for the needed size is required, even when the buffer itself is large enough.
    EXPECT_EQ(ui->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(OemUiTest, HelperThenCoreUiArePublishedOnce)
{
    auto ui = NewUi();
    core_ = PostScriptCore();
    ASSERT_EQ(ui->PublishDriverInterface(core_.get()), S_OK);
    // The kind is asked without naming an object, so it is shared by them all and follows the
    // latest helper. Publishing the Unidrv helper on another object below changes the answer,
    // although the first object still exists.
    EXPECT_EQ(Kvpf::CoreDriverKind(), Kvpf::kCoreDriverKindPostScript);
    win::ScopedInterface<IPrintCoreUI2> coreUI(machine::CreateCoreUI());
    EXPECT_EQ(ui->PublishDriverInterface(coreUI.get()), S_OK);
    win::ScopedInterface<IPrintCoreUI2> second(machine::CreateCoreUI());
    // The object already has a core UI, so a second one is refused rather than put in its place.
    EXPECT_EQ(ui->PublishDriverInterface(second.get()), E_FAIL);

    auto unidrv = NewUi();
    win::ScopedInterface<IPrintCoreHelperUni> uni(machine::CreateUnidrvCore());
    ASSERT_EQ(unidrv->PublishDriverInterface(uni.get()), S_OK);
    EXPECT_EQ(Kvpf::CoreDriverKind(), Kvpf::kCoreDriverKindUnidrv);
}

TEST_F(OemUiTest, UnservedMethodsLeaveTheWorkToTheCoreDriver)
{
    auto ui = PublishedUi();
    // E_NOTIMPL is the answer by which a plug-in tells the core driver to go on by itself, so
    // turning one of these into S_OK would suppress the core's own work.
    EXPECT_EQ(ui->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(ui->DriverEvent(0, 0, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(ui->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(ui->FontInstallerDlgProc(nullptr, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(ui->UpdateExternalFonts(nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(ui->HideStandardUI(OEMCUIP_DOCPROP), S_OK);
    EXPECT_EQ(ui->PrinterEvent(const_cast<PWSTR>(kUiTestPrinter), PRINTER_EVENT_CACHE_REFRESH, 0, 0), E_NOTIMPL);
    DWORD result = 7;
    EXPECT_EQ(ui->DeviceCapabilities(nullptr, printer_.get(), nullptr, DC_ENUMRESOLUTIONS, nullptr, nullptr, nullptr, 0,
                                     &result),
              E_NOTIMPL)
        << "the PostScript core answers the resolutions itself";

    OEMCUIPPARAM items{};
    items.cbSize = sizeof items;
    // A count other than zero goes in, so the zero found afterwards must have been written by the
    // call.
    items.cOEMOptItems = 5;
    EXPECT_EQ(ui->CommonUIProp(OEMCUIP_DOCPROP, &items), S_OK);
    EXPECT_EQ(items.cOEMOptItems, 0u) << "the plug-in adds no items";
    SetLastError(0);
    // 3 is neither the document nor the printer property mode, so it is refused with an error
    // code.
    EXPECT_EQ(ui->CommonUIProp(3, &items), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The odd starting value shows that the method writes the answer itself: the call succeeds,
    // yet the answer becomes 0 as there is no object to pass the event to.
    INT answer = -5;
    // A page event of a context whose creation the plug-in never heard of.
    EXPECT_EQ(ui->DocumentEvent(printer_.get(), nullptr, 6, 0, nullptr, 0, nullptr, &answer), S_OK);
    EXPECT_EQ(answer, 0) << "no document-event object for the printer handle";
}

TEST_F(OemUiTest, DevmodeWithoutPrinterFailsInsteadOfClaimingSuccess)
{
    auto ui = NewUi();
    // No helper has been published here, and the null parameter block must be reported before it
    // is used.
    EXPECT_EQ(ui->DevMode(OEMDM_SIZE, nullptr), E_POINTER);
}

// Size, default and merge from two threads on two objects: the requests run
// one after another and each thread gets the same blocks.
TEST_F(OemUiTest, DevmodeRequestsOfTwoObjectsOnTwoThreadsAgree)
{
    auto first = PublishedUi();
    // The next PublishedUi overwrites core_, so the first helper is moved out to keep each object
    // with its own.
    auto firstCore = std::move(core_);
    auto second = PublishedUi();
    const std::vector<BYTE> reference = DefaultBlock(first.get(), firstCore.get());
    ASSERT_GE(reference.size(), Kvpf::kOemDevmodeHeaderSize);
    const auto* header = reinterpret_cast<const Kvpf::OemPrivateDevmode*>(reference.data());
    EXPECT_EQ(header->signature, Kvpf::kOemDevmodeSignature);
    // The size in the header covers the whole block, header included, and not just the data behind
    // it.
    EXPECT_EQ(header->size, reference.size());

    // Each thread has its own object, helper and result; the printer handle is what they share.
    // Only the merge of the last round is kept for the comparison.
    auto work = [&](IPrintOemUI2* ui, IPrintCoreHelperPS* core, std::vector<BYTE>& merged) {
        for (int round = 0; round < 5; ++round) {
            std::vector<BYTE> block = DefaultBlock(ui, core);
            std::vector<BYTE> devmode = machine::BuildCoreDevmode(core, nullptr, block.data(),
                                                                  static_cast<DWORD>(block.size()));
            // The output starts as a copy of the input, so it already holds a private block at the
            // right place for pOEMDMOut. The two private pointers are looked up separately because
            // each must point into its own buffer.
            std::vector<BYTE> output = devmode;
            OEMDMPARAM param{};
            param.cbSize = sizeof param;
            param.hPrinter = printer_.get();
            param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(devmode.data());
            param.pOEMDMIn = Kvpf::GetOemPrivateDevmode(param.pPublicDMIn, Kvpf::kCorePostScript);
            param.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
            param.pOEMDMOut = Kvpf::GetOemPrivateDevmode(param.pPublicDMOut, Kvpf::kCorePostScript);
            param.cbBufSize = static_cast<DWORD>(block.size());
            EXPECT_EQ(ui->DevMode(OEMDM_MERGE, &param), S_OK);
            merged = output;
        }
    };
    std::vector<BYTE> mergedA, mergedB;
    // A thread copies its arguments, so the result vectors go in by std::ref. They may be read
    // only after both joins.
    std::thread a(work, first.get(), firstCore.get(), std::ref(mergedA));
    std::thread b(work, second.get(), core_.get(), std::ref(mergedB));
    a.join();
    b.join();
    // Two empty results would also be equal, so the comparison alone would not show that a merge
    // took place.
    EXPECT_FALSE(mergedA.empty());
    EXPECT_EQ(mergedA, mergedB);
}

TEST_F(OemUiTest, PrinterInitializationRecordsTheUsersSubPath)
{
    auto ui = PublishedUi();
    EXPECT_EQ(ui->PrinterEvent(const_cast<PWSTR>(kUiTestPrinter), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
    std::u16string subPath;
    ASSERT_TRUE(Kvpf::GetPrinterDataString(printer_.get(), u"", u"UserEntrySubPath", subPath));
    std::u16string printerId;
    ASSERT_TRUE(Kvpf::EnsurePrinterId(printer_.get(), &printerId));
    // With an empty id the check below would shrink to comparing a single backslash.
    ASSERT_FALSE(printerId.empty());
    // The recorded path must end with a backslash and the id, so the tail taken is one character
    // longer than the id.
    EXPECT_EQ(subPath.substr(subPath.size() - printerId.size() - 1), u"\\" + printerId);

    // A printer that cannot be opened ends quietly.
    EXPECT_EQ(ui->PrinterEvent(const_cast<PWSTR>(u"No Such Printer"), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
}

TEST_F(OemUiTest, JobAttributesAtLevelFourSendNoExtraDuplexPage)
{
    auto maker = PublishedUi();
    const std::vector<BYTE> block = DefaultBlock(maker.get(), core_.get());
    // The job's devmode goes to an object of its own, as a spooler's query.
    auto ui = PublishedUi();
    // The second PublishedUi has replaced core_, so the devmode is built with the helper of the
    // object that is asked, around the private block the first object made.
    std::vector<BYTE> job =
        machine::BuildCoreDevmode(core_.get(), nullptr, block.data(), static_cast<DWORD>(block.size()));
    ATTRIBUTE_INFO_4 attributes{};
    attributes.dwDrvNumberOfCopies = 3;
    EXPECT_EQ(ui->QueryJobAttributes(printer_.get(), reinterpret_cast<DEVMODEW*>(job.data()), 4,
                                     reinterpret_cast<LPBYTE>(&attributes)),
              S_OK);
    // The structure started out zeroed, so the flag can only have been set by the call.
    EXPECT_TRUE(attributes.dwDuplexFlags & DONT_SEND_EXTRA_PAGES_FOR_DUPLEX);

    auto unidrv = NewUi();
    win::ScopedInterface<IPrintCoreHelperUni> uni(machine::CreateUnidrvCore());
    ASSERT_EQ(unidrv->PublishDriverInterface(uni.get()), S_OK);
    ATTRIBUTE_INFO_4 other{};
    other.dwDrvNumberOfCopies = 3;
    // No devmode is passed, and under Unidrv the request must succeed without one.
    EXPECT_EQ(unidrv->QueryJobAttributes(printer_.get(), nullptr, 4, reinterpret_cast<LPBYTE>(&other)), S_OK);
    EXPECT_TRUE(other.dwDuplexFlags & DONT_SEND_EXTRA_PAGES_FOR_DUPLEX);
    EXPECT_EQ(other.dwDrvNumberOfCopies, 3u) << "under Unidrv only the duplex flag is set";
}

}  // namespace
