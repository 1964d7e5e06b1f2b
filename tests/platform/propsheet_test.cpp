// The property-sheet frame: pages made on first activation, the page
// notifications and the user's buttons.
#include "win/propsheet.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "window_helpers.h"

namespace {

using machine::ui::ModalKind;
using windowtest::AsTemplate;
using windowtest::Control;
using windowtest::DialogBytes;
using windowtest::TestModule;

// How a page answers, and what it saw.
struct PageScript {
    int refuseLeaving = 0;  // KILLACTIVE answers TRUE this many times
    LRESULT applyAnswer = PSNRET_NOERROR;
    bool refuseCancel = false;
    std::vector<std::pair<UINT, LPARAM>> seen;  // notification codes with their lParam
    LPARAM initParam = 0;  // the page description's lParam as WM_INITDIALOG gave it
    DWORD extra = 0;  // the caller's data after the description, as given
};

// The page description with data of the caller's own after it.
struct PageWithExtra {
    // Must stay the first member: ScriptedPage gets a pointer to the description and casts it back
    // to PageWithExtra.
    PROPSHEETPAGEW psp;
    DWORD extra;
};

// Serves both pages of a sheet. WM_INITDIALOG brings the description, whose lParam points to the
// page's PageScript; that pointer is parked in DWLP_USER, where later WM_NOTIFY messages find it.
// Each notification is logged and then answered from the script.
INT_PTR CALLBACK ScriptedPage(HWND page, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        auto* script = reinterpret_cast<PageScript*>(psp->lParam);
        script->initParam = psp->lParam;
        // Reads past the description only if dwSize says the caller's data is there. A page
        // declared with the plain PROPSHEETPAGEW size leaves extra at 0.
        if (psp->dwSize >= sizeof(PageWithExtra)) script->extra = reinterpret_cast<const PageWithExtra*>(psp)->extra;
        SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
        return TRUE;
    }
    if (msg != WM_NOTIFY) return FALSE;
    auto* script = reinterpret_cast<PageScript*>(GetWindowLongPtrW(page, DWLP_USER));
    const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
    // Logged before the answer is chosen, so refused notifications appear in seen as well.
    script->seen.emplace_back(n->hdr.code, n->lParam);
    LRESULT answer = 0;
    switch (n->hdr.code) {
    case PSN_KILLACTIVE:
        if (script->refuseLeaving > 0) {
            --script->refuseLeaving;
            answer = TRUE;
        }
        break;
    case PSN_APPLY: answer = script->applyAnswer; break;
    case PSN_QUERYCANCEL: answer = script->refuseCancel ? TRUE : FALSE; break;
    default: break;
    }
    // A dialog procedure's return value only says that the message was handled, so the real answer
    // travels in DWLP_MSGRESULT. It is written even when it is 0, so that no earlier answer is
    // left standing.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

std::vector<UINT> Codes(const PageScript& script)
{
    std::vector<UINT> codes;
    for (const auto& [code, param] : script.seen) codes.push_back(code);
    return codes;
}

// Holds the scripts and template bytes as members, because the page descriptions only point to
// them and they must outlive the running sheet. Tests set the scripts before or during Run and
// read what the pages saw afterwards.
class PropertySheetTest : public windowtest::UserInterfaceTest {
protected:
    // Runs a sheet of the two pages with the scenario.
    INT_PTR Run(const std::function<void(HWND sheet)>& scenario, DWORD flags = 0)
    {
        PageWithExtra pages[2] = {};
        PageScript* scripts[2] = {&first_, &second_};
        for (int i = 0; i < 2; ++i) {
            // The size covers the trailing data too, so the sheet's copy of the description
            // carries extra along.
            pages[i].psp.dwSize = sizeof(PageWithExtra);
            pages[i].psp.dwFlags = PSP_DLGINDIRECT;
            pages[i].psp.hInstance = TestModule();
            pages[i].psp.pResource = AsTemplate(templates_[i]);
            pages[i].psp.pfnDlgProc = ScriptedPage;
            pages[i].psp.lParam = reinterpret_cast<LPARAM>(scripts[i]);
            // A different value for each page, 0xC0FFEE00 and 0xC0FFEE01, so that swapped or lost
            // data shows up.
            pages[i].extra = 0xC0FFEE00u + static_cast<DWORD>(i);
        }
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | flags;
        header.hInstance = TestModule();
        header.pszCaption = u"Printing Preferences";
        header.nPages = 2;
        // Points to the first description only; the next one is found dwSize bytes further on,
        // which is why dwSize must equal the array's element size.
        header.ppsp = &pages[0].psp;
        // The scenario is captured by reference and is valid only while Run is active. Before
        // another sheet is shown, the stored scenario has to be replaced or cleared.
        machine::ui::SetScenario([&](ModalKind kind, HWND sheet) {
            ASSERT_EQ(kind, ModalKind::PropertySheet);
            scenario(sheet);
        });
        // The tests see 1 here after OK and 0 after Cancel.
        return PropertySheetW(&header);
    }
    PageScript first_;
    PageScript second_;
    std::vector<BYTE> templates_[2] = {
        DialogBytes(WS_CHILD | WS_CAPTION, 200, 120, u"General", {Control(0x81, 100, u"", 7, 7, 80, 14)}),
        DialogBytes(WS_CHILD | WS_CAPTION, 220, 140, u"Advanced", {Control(0x81, 200, u"", 7, 7, 80, 14)}),
    };
};

TEST_F(PropertySheetTest, PagesAreMadeOnFirstActivationWithTheirDescriptionCopy)
{
    // Starts as a non-null value, so the nullptr expected later must have come from
    // PSM_INDEXTOHWND, asked before the second page was activated.
    HWND secondBefore = reinterpret_cast<HWND>(1);
    const INT_PTR result = Run([&](HWND sheet) {
        secondBefore = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0));
        ASSERT_TRUE(machine::ui::Activate(sheet, 1));
        EXPECT_EQ(machine::ui::Item(sheet, 200), GetFocus());
        EXPECT_FALSE(IsWindowVisible(machine::ui::Item(sheet, 100)));  // the page left is hidden
        machine::ui::Ok(sheet);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(secondBefore, nullptr);
    EXPECT_EQ(first_.initParam, reinterpret_cast<LPARAM>(&first_));
    EXPECT_EQ(first_.extra, 0xC0FFEE00u);
    EXPECT_EQ(second_.extra, 0xC0FFEE01u);
}

TEST_F(PropertySheetTest, ApplyInvalidOnAPageStopsTheRestAndShowsThatPage)
{
    first_.applyAnswer = PSNRET_INVALID;
    bool applied = true;
    HWND shown = nullptr;
    HWND refusing = nullptr;
    Run([&](HWND sheet) {
        // Makes and shows the second page, so that Apply starts from a page other than the one
        // that will refuse.
        machine::ui::Activate(sheet, 1);
        refusing = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 0, 0));
        // Drops the notifications caused by opening the sheet and changing pages; the expected
        // lists start at Apply.
        first_.seen.clear();
        second_.seen.clear();
        applied = machine::ui::Apply(sheet);
        shown = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        // Without this the first page would refuse OK as well, and the sheet could not close that
        // way.
        first_.applyAnswer = PSNRET_NOERROR;
        machine::ui::Ok(sheet);
    });
    EXPECT_FALSE(applied);
    EXPECT_EQ(shown, refusing);
    // The shown page let go, the first refused and was shown, the second
    // was not asked; OK then went through both.
    const std::vector<UINT> firstCodes = {PSN_APPLY, PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY};
    // PSN_KILLACTIVE comes from the Apply that failed and PSN_APPLY from the later OK. Had the
    // failed Apply asked this page too, PSN_APPLY would be listed twice.
    const std::vector<UINT> secondCodes = {PSN_KILLACTIVE, PSN_APPLY};
    EXPECT_EQ(Codes(first_), firstCodes);
    EXPECT_EQ(Codes(second_), secondCodes);
}

TEST_F(PropertySheetTest, CancelAsksTheShownPageThenResetsEveryMadePage)
{
    second_.refuseCancel = true;
    bool firstCancel = true;
    const INT_PTR result = Run([&](HWND sheet) {
        machine::ui::Activate(sheet, 1);
        firstCancel = machine::ui::Cancel(sheet);
        // The script is read at each notification, so changing it between the two calls lets the
        // second Cancel through.
        second_.refuseCancel = false;
        EXPECT_TRUE(machine::ui::Cancel(sheet));
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(firstCancel);
    EXPECT_EQ(Codes(first_).back(), PSN_RESET);
    // PSN_SETACTIVE comes from the activation, then each Cancel asks once. The single PSN_RESET at
    // the end shows that the refused Cancel reset nothing on this page.
    const std::vector<UINT> secondCodes = {PSN_SETACTIVE, PSN_QUERYCANCEL, PSN_QUERYCANCEL, PSN_RESET};
    EXPECT_EQ(Codes(second_), secondCodes);
    EXPECT_TRUE(machine::ui::ModalRecords().back().answered);
}

TEST_F(PropertySheetTest, ChangesAreRecordedAndSheetWithoutScenarioIsCancelled)
{
    std::vector<HWND> changes;
    std::vector<HWND> pages;
    Run([&](HWND sheet) {
        machine::ui::Activate(sheet, 1);
        pages = {reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 0, 0)),
                 reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0))};
        // Reported in the reverse of page order, so the check below tells the order of the calls
        // from the order of the pages.
        PropSheet_Changed(sheet, pages[1]);
        PropSheet_Changed(sheet, pages[0]);
        changes = machine::ui::SheetChanges(sheet);
        machine::ui::Ok(sheet);
    });
    EXPECT_EQ(changes, (std::vector<HWND>{pages[1], pages[0]}));

    // Run's scenario refers to objects that are gone by now. The next sheet is built by hand
    // because Run would install a scenario again.
    machine::ui::ClearScenario();
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT;
    page.hInstance = TestModule();
    page.pResource = AsTemplate(templates_[0]);
    page.pfnDlgProc = ScriptedPage;
    page.lParam = reinterpret_cast<LPARAM>(&first_);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.nPages = 1;
    header.ppsp = &page;
    EXPECT_EQ(PropertySheetW(&header), 0);
    // Tells a sheet closed for want of a scenario from one the scenario cancelled itself, since
    // PropertySheetW returns 0 for both.
    EXPECT_FALSE(machine::ui::ModalRecords().back().answered);
}

// Logs the messages into the vector that the page's lParam points to. The non-zero return matters
// for PSPCB_CREATE, where 0 would keep the page from being made.
UINT CALLBACK PageCallback(HWND, UINT msg, PROPSHEETPAGEW* psp)
{
    reinterpret_cast<std::vector<UINT>*>(psp->lParam)->push_back(msg);
    return 1;
}

TEST_F(PropertySheetTest, PageHandlesLiveUntilTheSheetEndsAndStaleOnesAreRefused)
{
    std::vector<UINT> calls;
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK;
    page.hInstance = TestModule();
    page.pResource = AsTemplate(templates_[0]);
    // ScriptedPage would not do here: it takes lParam for a PageScript, while this page's lParam
    // points to the vector of calls.
    page.pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    page.pfnCallback = PageCallback;
    page.lParam = reinterpret_cast<LPARAM>(&calls);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
    ASSERT_NE(handle, nullptr);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // Without PSH_PROPSHEETPAGE in dwFlags the pages are taken from phpage, as handles.
    header.nPages = 1;
    header.phpage = &handle;
    machine::ui::SetScenario([](ModalKind, HWND sheet) { machine::ui::Ok(sheet); });
    EXPECT_EQ(PropertySheetW(&header), 1);
    // PSPCB_ADDREF belongs to making the handle, PSPCB_CREATE to making the page's window and
    // PSPCB_RELEASE to the end of the page.
    EXPECT_EQ(calls, (std::vector<UINT>{PSPCB_ADDREF, PSPCB_CREATE, PSPCB_RELEASE}));
    // The sheet took over the handle and destroyed it on closing, so neither destroying it again
    // nor showing it in a second sheet may succeed.
    EXPECT_FALSE(DestroyPropertySheetPage(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(PropertySheetW(&header), -1);

    // A sheet none of whose pages can be made (a control's class is not
    // registered) fails.
    auto unknown = Control(0x80, 1, u"", 0, 0, 10, 10);
    unknown.windowClass = platform::dialogs::NameOrOrdinal{u"NoSuchControl", 0, false};
    const auto orphanTemplate = DialogBytes(WS_CHILD, 100, 50, u"Orphan", {unknown});
    PROPSHEETPAGEW orphan = page;
    // Leaves out PSP_USECALLBACK, which the copied description had set, so PageCallback plays no
    // part in this failure.
    orphan.dwFlags = PSP_DLGINDIRECT;
    orphan.pResource = AsTemplate(orphanTemplate);
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.ppsp = &orphan;
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

    PROPSHEETPAGEW tooShort = page;
    // Far too small for a page description, so the size must be refused before the other fields
    // count.
    tooShort.dwSize = 12;
    EXPECT_EQ(CreatePropertySheetPageW(&tooShort), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
