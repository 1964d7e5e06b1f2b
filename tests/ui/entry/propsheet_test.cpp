// The printing-preferences and printer-properties sheets as the core
// driver's user interface opens them: CommonPropertySheetUIW with a caller
// that adds the plug-in's sheet (CPSFUNC_ADD_PFNPROPSHEETUIW with an
// OEMUIPSPARAM), on the installed sample printer.
#include "entry/propsheet.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "currentuserregaccess.h"
#include "entry/classfactory.h"
#include "machine/coresheet.h"
#include "machine/machine.h"
#include "layout/layouthandler.h"
#include "machine/printcore.h"
#include "machine/ui.h"
#include "privatedevmode.h"
#include "spooler/printercontext.h"
#include "ui/fixtures/sheet_fixture.h"
#include "win/printoem.h"
#include "win/propsheet.h"
#include "win/scoped.h"

namespace {

// Expected page counts come from the printer's own layout description, not from fixed numbers, so
// the tests follow the sample when its tabs change. The base fixture supplies the printer, the
// core objects, the in-process plug-in and the request that opens a sheet.
class PropSheetTest : public uitest::PluginSheetTest {
protected:
    // The sample's tabs of one sheet, as the layout lists them.
    std::list<std::string> Tabs(const char* sheet)
    {
        // A printer without a description, or a layout that fails to initialize, gives an empty
        // list. Tests therefore check that the list is not empty before comparing, as zero pages
        // would otherwise match zero tabs.
        auto context = Kvpf::CPrinterContext::Bind(printer_.get());
        Kvpf::CLayoutHandler layout;
        std::list<std::string> names;
        if (context->Description() != nullptr && layout.Initialize(context->Description(), nullptr))
            layout.EnumTabs(sheet, names);
        return names;
    }

    // Opens the sheet; the scenario counts its pages and reads the bidi
    // count while it is open, then presses OK or Cancel.
    LONG Open(bool document, bool ok, int& pages, DWORD& openCount)
    {
        // pages and openCount are written only when a property sheet appears. Callers start them
        // at impossible values such as -1 and 99, so a sheet that never opened fails the later
        // comparisons.
        return OpenSheet(document, [&](machine::ui::ModalKind kind, HWND window) {
            if (kind != machine::ui::ModalKind::PropertySheet) return;
            pages = 0;
            // A page that has not been shown yet may have no window, so its page handle also
            // counts as proof that the index exists. With three pages, indexes 0 to 2 answer,
            // index 3 answers neither message, and pages ends at 3.
            while (SendMessageW(window, PSM_INDEXTOHWND, static_cast<WPARAM>(pages), 0) != 0 ||
                   SendMessageW(window, PSM_INDEXTOPAGE, static_cast<WPARAM>(pages), 0) != 0)
                ++pages;
            openCount = 0;
            // Must be read before the button is pressed, since closing the sheet takes the counter
            // back down.
            Kvpf::CBidiRecord(printer_.get(), Kvpf::kBidiSubKey).ReadDword(u"ReferenceCounter", openCount);
            ok ? machine::ui::Ok(window) : machine::ui::Cancel(window);
        });
    }
};

TEST_F(PropSheetTest, DocumentSheetAddsOnePagePerDocumentTabAndCountsItselfWhileOpen)
{
    const std::size_t tabs = Tabs("DOCPROP").size();
    // Without this guard an unreadable layout would let the page comparison pass with 0 on both
    // sides.
    ASSERT_GT(tabs, 0u);
    int pages = -1;
    DWORD openCount = 99;
    EXPECT_EQ(Open(true, true, pages, openCount), CPSUI_OK);
    EXPECT_EQ(static_cast<std::size_t>(pages), tabs);
    EXPECT_EQ(openCount, 1u) << "one printing-preferences sheet open";
    // Starts at 99 so that the check below passes only if the read really stores a 0.
    DWORD closed = 99;
    Kvpf::CBidiRecord(printer_.get(), Kvpf::kBidiSubKey).ReadDword(u"ReferenceCounter", closed);
    EXPECT_EQ(closed, 0u);
}

TEST_F(PropSheetTest, ClosingTheSheetLeavesNoWindowControlFontBitmapOrIcon)
{
    using machine::GdiObjectKind;
    const GdiObjectKind kinds[] = {GdiObjectKind::DeviceContext, GdiObjectKind::Bitmap, GdiObjectKind::Font,
                                   GdiObjectKind::Icon};
    // The counts before opening are the baseline, because the fixture may already hold objects of
    // these kinds. before[i] belongs to kinds[i].
    std::vector<std::size_t> before;
    for (GdiObjectKind kind : kinds) before.push_back(machine::GdiObjectCount(kind));
    const std::size_t windows = machine::ui::WindowCount();
    long liveWhileOpen = 0;
    machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
        if (kind != machine::ui::ModalKind::PropertySheet) return;
        // Visits each page so that its window and controls get created; pages that were never
        // shown would leave nothing to clean up and prove little.
        for (int page = 0; SendMessageW(window, PSM_INDEXTOPAGE, static_cast<WPARAM>(page), 0) != 0; ++page)
            machine::ui::Activate(window, page);
        // Taken before Cancel, while the controls still exist.
        liveWhileOpen = Kvpf::CCtrlBase::LiveControls();
        machine::ui::Cancel(window);
    });
    DWORD result = 0;
    EXPECT_EQ(machine::OpenCoreSheet(request_, &result), CPSUI_CANCEL);
    // The scenario refers to locals of this test, so it is removed before they go out of scope.
    machine::ui::ClearScenario();
    // Shows that there were controls to destroy; otherwise the zero below would say nothing.
    EXPECT_GT(liveWhileOpen, 0);
    EXPECT_EQ(Kvpf::CCtrlBase::LiveControls(), 0);
    EXPECT_EQ(Kvpf::CCtrlBase::TitleFont(), nullptr);
    EXPECT_EQ(machine::ui::WindowCount(), windows);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(machine::GdiObjectCount(kinds[i]), before[i]) << "kind " << i;
}

TEST_F(PropSheetTest, DeviceSheetAddsTheDeviceTabs)
{
    const std::size_t tabs = Tabs("DEVPROP").size();
    ASSERT_GT(tabs, 0u);
    int pages = -1;
    // The scenario sets this to 0 before reading the counter, so 99 here would mean that it never
    // ran.
    DWORD openCount = 99;
    EXPECT_EQ(Open(false, false, pages, openCount), CPSUI_CANCEL);
    EXPECT_EQ(static_cast<std::size_t>(pages), tabs);
    EXPECT_EQ(openCount, 0u) << "printer properties are not counted";
}

// Every page the delivered plug-in makes from its own dialog templates is
// made under the plug-in's manifest (its own activation context each),
// which lives as long as the page; the common tree pages are the core's and
// carry none.
TEST_F(PropSheetTest, PagesAreMadeUnderThePlugInsManifestAndReleaseItWithThem)
{
    // Declared before the interface taken from it. Locals are destroyed in reverse order, so the
    // object is released while the library holding its code is still loaded.
    win::ScopedModule module(LoadLibraryW((testsupport::DriverFolder() + u"uiplugin.dll").c_str()));
    ASSERT_TRUE(module) << GetLastError();
    auto getClassObject = machine::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module.get(), "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    win::ScopedInterface<IPrintOemUI2> delivered;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, delivered.outVoid()), S_OK);
    factory->Release();
    ASSERT_EQ(delivered->PublishDriverInterface(core_.get()), S_OK);
    ASSERT_EQ(delivered->PublishDriverInterface(coreUI_.get()), S_OK);
    // The request now uses the object from the library instead of the fixture's own plug-in, which
    // is put back at the end.
    request_.plugin = delivered.get();

    for (const bool document : {true, false}) {
        SCOPED_TRACE(document);
        std::size_t templatePages = 0;
        // The two excluded tabs are the tree pages, which have no activation context to count.
        for (const std::string& tab : Tabs(document ? "DOCPROP" : "DEVPROP"))
            if (tab != "TAB_T007_Advanced" && tab != "TAB_T008_AdvancedConfiguration") ++templatePages;
        // A set, so a context shared by two pages counts once and makes the size fall short of
        // templatePages. liveWhileOpen counts visits instead.
        std::set<HANDLE> contexts;
        std::size_t liveWhileOpen = 0;
        OpenSheet(document, [&](machine::ui::ModalKind kind, HWND window) {
            if (kind != machine::ui::ModalKind::PropertySheet) return;
            for (int page = 0; SendMessageW(window, PSM_INDEXTOPAGE, static_cast<WPARAM>(page), 0) != 0; ++page) {
                machine::ui::Activate(window, page);
                HWND shown = PropSheet_GetCurrentPageHwnd(window);
                // A null context means a page without its own manifest, which is skipped.
                if (HANDLE context = machine::ui::PageActivationContext(shown)) {
                    contexts.insert(context);
                    if (machine::ui::ActivationContextLive(context)) ++liveWhileOpen;
                }
            }
            machine::ui::Cancel(window);
        });
        EXPECT_GT(templatePages, 0u);
        EXPECT_EQ(contexts.size(), templatePages);
        EXPECT_EQ(liveWhileOpen, templatePages);
        // After closing, the handles serve only as keys to ask whether each context is gone.
        for (HANDLE context : contexts) EXPECT_FALSE(machine::ui::ActivationContextLive(context));
    }
    // Put back before delivered is reset, so the request does not point at a released object.
    request_.plugin = ui_.get();
    delivered.reset();
}

// One plug-in object serves printing preferences and then printer
// properties: each call kind gets the pages of its own sheet.
TEST_F(PropSheetTest, PrinterPropertiesAfterPreferencesShowTheDeviceTabs)
{
    const std::size_t documentTabs = Tabs("DOCPROP").size();
    const std::size_t deviceTabs = Tabs("DEVPROP").size();
    // With equal counts the test could not tell one sheet's pages from the other's.
    ASSERT_NE(documentTabs, deviceTabs);
    int pages = -1;
    DWORD openCount = 99;
    EXPECT_EQ(Open(true, false, pages, openCount), CPSUI_CANCEL);
    EXPECT_EQ(static_cast<std::size_t>(pages), documentTabs);
    EXPECT_EQ(Open(false, false, pages, openCount), CPSUI_CANCEL);
    EXPECT_EQ(static_cast<std::size_t>(pages), deviceTabs);
}

// In the browser's protected mode the plug-in cannot write the user's
// stores, and it never deletes them either.
TEST_F(PropSheetTest, ProtectedModeKeepsTheUsersPrinterSettings)
{
    ASSERT_TRUE(machine::SetSetting("ie_protected_mode", "1"));
    ASSERT_TRUE(Kvpf::CCurrentUserRegAccess::WritePrinterString(printer_.get(), u"", u"Kept", u"yes"));
    int pages = -1;
    DWORD openCount = 0;
    // Opening and cancelling is the step under test: the marker string written above must still be
    // there afterwards.
    EXPECT_EQ(Open(true, false, pages, openCount), CPSUI_CANCEL);
    std::u16string kept;
    EXPECT_TRUE(Kvpf::CCurrentUserRegAccess::ReadPrinterString(printer_.get(), u"", u"Kept", kept));
    EXPECT_EQ(kept, u"yes");
}

TEST_F(PropSheetTest, BadInfoRecordIsRefusedAndHeaderNamesThePlugIn)
{
    OEMUIPSPARAM param{};
    param.cbSize = sizeof param;
    Kvpf::CDevicePropSheet sheet(nullptr, &param, nullptr, 2, nullptr);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    // The size is right and the version is not PROPSHEETUI_INFO_VERSION, so the size cannot be the
    // reason for the refusal.
    info.Version = 0x0200;
    info.Result = 77;
    // Cleared so that the error checked below can only come from this call.
    SetLastError(0);
    EXPECT_EQ(sheet.DispatchPropSheet(&info, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The return value is 0 for the refused call and for the accepted one below, so the untouched
    // Result and the last error are what show the refusal.
    EXPECT_EQ(info.Result, 77u);

    // The same record with the accepted version now gets through. For this reason code the LPARAM
    // carries the header to fill in.
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    PROPSHEETUI_INFO_HEADER header{};
    EXPECT_EQ(sheet.DispatchPropSheet(&info, reinterpret_cast<LPARAM>(&header)), 0);
    ASSERT_NE(header.pTitle, nullptr);
    EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
}

}  // namespace
