// The delivered plug-in as the core driver finds it in the driver folder:
// its exports, its one class factory, its unload answer and its manifest.
#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "machine/printcore.h"
#include "ui/fixtures/ui_host_fixture.h"
#include "win/actctx.h"
#include "win/modules.h"
#include "win/printoem.h"
#include "win/scoped.h"
#include "win/resources.h"

namespace {

// Second class id that DllGetClassObject must answer for; the factory table asks once with it and
// otherwise with the UI and rendering class ids.
constexpr CLSID kProviderClass = {0x91723892, 0x45d2, 0x48e2, {0x9e, 0xc9, 0x56, 0x23, 0x79, 0xda, 0xf9, 0x92}};
// An interface id made up for the tests, so a request for it has to end in E_NOINTERFACE with the
// out pointer set to null.
constexpr IID kSomeOtherInterface = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

// Loads the DLL for each test and reaches it through its exports, without COM registration. Every
// object a test obtains has code inside that DLL, so it must be released before TearDown lets the
// module go; scoped pointers local to the test body do this.
class UiModuleTest : public uitest::SamplePrinterUiTest {
protected:
    void SetUp() override
    {
        SamplePrinterUiTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        // Cleared right before the load, because the attach test compares the complete list of
        // debug strings.
        machine::ClearDebugStrings();
        module_.reset(LoadLibraryW((testsupport::DriverFolder() + u"uiplugin.dll").c_str()));
        ASSERT_TRUE(module_) << GetLastError();
        getClassObject_ = machine::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module_.get(), "DllGetClassObject"));
        canUnloadNow_ = machine::ProcAs<HRESULT(STDMETHODCALLTYPE*)()>(GetProcAddress(module_.get(), "DllCanUnloadNow"));
        // The tests call both pointers unchecked. A fatal failure here makes GoogleTest skip the
        // test body, while TearDown still runs.
        ASSERT_NE(getClassObject_, nullptr);
        ASSERT_NE(canUnloadNow_, nullptr);
    }
    void TearDown() override
    {
        // The module goes first and the base fixture last, the reverse of SetUp.
        module_.reset();
        SamplePrinterUiTest::TearDown();
    }

    win::ScopedModule module_;
    // Both pointers lead into module_ and dangle once it is reset.
    LPFNGETCLASSOBJECT getClassObject_ = nullptr;
    HRESULT(STDMETHODCALLTYPE* canUnloadNow_)() = nullptr;
};

TEST_F(UiModuleTest, AttachIsReportedAndOnlyTheComEntriesAreExported)
{
    // The whole list is compared, so an extra message during the load fails the test too.
    EXPECT_EQ(machine::DebugStrings(), (std::vector<std::u16string>{u"UI Process attach.\n"}));
    // The second name is the Itanium-mangled form of Kvpf::IOemUI::GetInfo, so the method is
    // looked up under its plain and its C++ name.
    for (const char* hidden : {"GetInfo", "_ZN4Kvpf6IOemUI7GetInfoEmPvmPm", "CoreDriverKind"})
        EXPECT_EQ(GetProcAddress(module_.get(), hidden), nullptr) << hidden;
    EXPECT_NE(GetProcAddress(module_.get(), "DllMain"), nullptr);
}

TEST_F(UiModuleTest, OneFactoryServesBothClassIds)
{
    const struct {
        const char* what;
        CLSID classId;
        IID interfaceId;
        HRESULT expected;
    } cases[] = {
        {"UI class, IClassFactory", CLSID_OEMUI, IID_IClassFactory, S_OK},
        {"UI class, IUnknown", CLSID_OEMUI, IID_IUnknown, S_OK},
        {"provider class, IClassFactory", kProviderClass, IID_IClassFactory, S_OK},
        {"UI class, another interface", CLSID_OEMUI, kSomeOtherInterface, E_NOINTERFACE},
        {"the rendering class", CLSID_OEMRENDER, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        // Starts non-null so that the null check for the refused rows proves the callee cleared
        // the pointer.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(getClassObject_(c.classId, c.interfaceId, &object), c.expected) << c.what;
        if (c.expected == S_OK) {
            // Fatal, because the next step calls Release through the pointer.
            ASSERT_NE(object, nullptr) << c.what;
            // The caller holds the only reference.
            EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u) << c.what;
        } else {
            EXPECT_EQ(object, nullptr) << c.what;
        }
    }
    EXPECT_EQ(getClassObject_(CLSID_OEMUI, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(canUnloadNow_(), S_OK) << "no factory is left behind";
}

// Under a PostScript core the print-ticket interface is nobody's: while the
// helper last published in the process is the PostScript one, the factory
// refuses it.
TEST_F(UiModuleTest, TheProviderIsRefusedWhileAPostScriptCoreIsTheLastPublished)
{
    win::ScopedInterface<IClassFactory> factory;
    ASSERT_EQ(getClassObject_(CLSID_OEMPTPROVIDER, IID_IClassFactory, factory.outVoid()), S_OK);
    win::ScopedInterface<IPrintOemUI2> ui;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.outVoid()), S_OK);
    win::ScopedInterface<IPrintCoreHelperPS> helper = PostScriptCore();
    ASSERT_NE(helper.get(), nullptr);
    ASSERT_EQ(ui->PublishDriverInterface(helper.get()), S_OK);
    // Non-null again, so that the null check below shows the refusing call wrote the pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    // A Unidrv core published later in the process serves the provider again.
    win::ScopedInterface<IPrintOemUI2> unidrvUi;
    // The first UI object, with its PostScript helper, is still alive here. The provider is served
    // all the same, so the latest publication decides and not the existence of an earlier one.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, unidrvUi.outVoid()), S_OK);
    win::ScopedInterface<IPrintCoreHelperUni> unidrv(machine::CreateUnidrvCore());
    ASSERT_EQ(unidrvUi->PublishDriverInterface(unidrv.get()), S_OK);
    win::ScopedInterface<IPrintOemPrintTicketProvider> provider;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, provider.outVoid()), S_OK);
    EXPECT_NE(provider.get(), nullptr);
}

TEST_F(UiModuleTest, FactoryBuildsTheUiObjectAndRefusesWhatNoObjectServes)
{
    win::ScopedInterface<IClassFactory> factory;
    ASSERT_EQ(getClassObject_(CLSID_OEMUI, IID_IClassFactory, factory.outVoid()), S_OK);
    win::ScopedInterface<IPrintOemUI2> ui;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.outVoid()), S_OK);
    // The UI object is what makes the answer S_FALSE: further down, with the factory still held
    // but no object left, it is S_OK.
    EXPECT_EQ(canUnloadNow_(), S_FALSE) << "an object is alive";
    void* object = nullptr;
    // An interface neither the UI object nor the print-ticket provider has.
    EXPECT_EQ(factory->CreateInstance(nullptr, kSomeOtherInterface, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Before a PostScript core binds, the provider's interface is served by a
    // provider object, which counts as alive while it is held.
    win::ScopedInterface<IPrintOemPrintTicketProvider> provider;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, provider.outVoid()), S_OK);
    EXPECT_NE(provider.get(), nullptr);
    // Given back before the unload check below, which expects S_OK and so needs the provider gone
    // as well as the UI object.
    provider.reset();
    // A non-null first argument asks for aggregation. The UI object merely stands in as the outer
    // unknown.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(ui.get()), IID_IPrintOemUI2, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, nullptr), E_POINTER);
    ui.reset();
    // `factory` is still held at this point, so a reference to the factory alone does not keep the
    // module loaded.
    EXPECT_EQ(canUnloadNow_(), S_OK);

    // Each LockServer(TRUE) needs its LockServer(FALSE); until then the module refuses to unload
    // even with no object alive.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a server lock is held";
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(UiModuleTest, ManifestMakesTheModulesActivationContext)
{
    ACTCTXW request{};
    request.cbSize = sizeof request;
    // The flags declare hModule and lpResourceName valid, so the manifest is taken from the
    // resources of the loaded module and not from a file path.
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = module_.get();
    request.lpResourceName = MAKEINTRESOURCEW(ISOLATIONAWARE_MANIFEST_RESOURCE_ID);
    const HANDLE context = CreateActCtxW(&request);
    // CreateActCtxW reports failure as INVALID_HANDLE_VALUE, so a null check would miss it.
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    ReleaseActCtx(context);

    HRSRC manifest = FindResourceW(module_.get(), MAKEINTRESOURCEW(2), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    // Resource data has no terminating null, so the length must come from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module_.get(), manifest))),
                           SizeofResource(module_.get(), manifest));
    for (const char* part : {"Vantor.PrinterDriver.PLUGINDLL", "5.1.0.0", "Printer Driver Plug-in DLL",
                             "Microsoft.Windows.Common-Controls", "6595b64144ccf1df"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(UiModuleTest, DetachIsReported)
{
    // Drops the handle early to make the detach message appear inside the test. The exported
    // function pointers must not be used after this.
    module_.reset();
    EXPECT_EQ(machine::DebugStrings().back(), u"UI Process detach.\n");
}

}  // namespace
