// The common property-sheet UI: callers add pages through the sheet's
// function, one a page of their own and one the standard tree-view page of
// their items; results set by the pages reach their caller and the frame;
// the user edits the items on the tree-view page.
#include "win/compstui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/ui.h"
#include "win/modules.h"
#include "win/scoped.h"
#include "win/commctrl.h"
#include "window_helpers.h"

namespace {

using machine::ui::ModalKind;

// A caller of the sheet: what it adds at INIT, and what it was told.
struct Caller {
    // Runs inside the INIT call. Pages have to be added here, since the sheet refuses to add any
    // once it shows.
    std::function<void(PROPSHEETUI_INFO&)> onInit;
    // What the function returns for INIT. Zero refuses the sheet, and CommonPropertySheetUIW then
    // ends with ERR_CPSUI_GETLASTERROR.
    LONG initAnswer = 1;
    // The sheet is handed a pointer into this string, not a copy, so the Caller must outlive the
    // call that shows the sheet.
    std::u16string title = u"Printing Preferences";
    std::vector<WORD> reasons;
    std::vector<SETRESULT_INFO> results;
    // DESTROY passes TRUE or FALSE, so a remaining -1 means that DESTROY did not arrive.
    LPARAM destroyedWith = -1;
    // Handle and function are kept from INIT so that page procedures and scenarios can call the
    // sheet later. Both values stay here after the sheet has ended, which the first test uses to
    // try a dead handle.
    HANDLE sheet = nullptr;
    PFNCOMPROPSHEET function = nullptr;
};

// One function serves each caller in these tests. It finds its Caller through lParamInit, which is
// the lParam given to CommonPropertySheetUIW, or the second parameter of
// CPSFUNC_ADD_PFNPROPSHEETUIW for an added caller. What lParam means depends on the reason, so
// each case casts it for itself.
LONG CALLBACK CallerFunction(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    auto& caller = *reinterpret_cast<Caller*>(info->lParamInit);
    caller.reasons.push_back(info->Reason);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        caller.sheet = info->hComPropSheet;
        caller.function = info->pfnComPropSheet;
        if (caller.onInit) caller.onInit(*info);
        // onInit has already run by now, so a caller that answers 0 may still have added pages.
        return caller.initAnswer;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = caller.title.data();
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        // The record is copied, because the tests read the results after the sheet has gone.
        const auto& result = *reinterpret_cast<const SETRESULT_INFO*>(lParam);
        caller.results.push_back(result);
        // Passing the page's result on to Result is what makes it leave the sheet: for the
        // outermost caller it comes back from CommonPropertySheetUIW. Without this line the
        // restart test would not see CPSUI_RESTARTWINDOWS.
        info->Result = static_cast<ULONG_PTR>(result.Result);
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: caller.destroyedWith = lParam; return 1;
    default: return 0;
    }
}

// A page of the caller's own: on Apply it sets its result through the
// sheet's function, as the plug-in's pages do.
struct OwnPage {
    // Must be set before the page is applied, because the page procedure takes both the sheet
    // handle and the function from it.
    Caller* caller = nullptr;
    HANDLE handle = nullptr;  // what the sheet answered for it
    // Sent on Apply as the page's result; a test sets another value here before the sheet opens.
    LRESULT result = CPSUI_OK;
    int applied = 0;
};

// The OwnPage travels in the lParam of the PROPSHEETPAGEW. Only WM_INITDIALOG brings that record,
// so the address is put in DWLP_USER there and read back when PSN_APPLY comes. Everything else is
// left to the default handling by returning FALSE.
INT_PTR CALLBACK OwnPageProc(HWND page, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        return TRUE;
    }
    // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY; the short
    // circuit keeps other messages from being read as one.
    if (msg != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != PSN_APPLY) return FALSE;
    auto& own = *reinterpret_cast<OwnPage*>(GetWindowLongPtrW(page, DWLP_USER));
    ++own.applied;
    // The handle names the page that sets the result. The sheet passes the call on to
    // CallerFunction as PROPSHEETUI_REASON_SET_RESULT, where hSetResult is this same handle.
    own.caller->function(own.caller->sheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(own.handle), own.result);
    // A dialog procedure answers a notification through DWLP_MSGRESULT, and the TRUE returned next
    // says that the message was handled. PSNRET_NOERROR lets the sheet go on applying.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
}

// A tree-view page of the test module over the items, its callback given
// the owner as user data.
void DescribeTreePage(COMPROPSHEETUI& sheet, DLGPAGE& page, LPWSTR tabName, OPTITEM* items, WORD count, void* owner,
                      _CPSUICALLBACK callback)
{
    // Only pointers are stored here and below, so the page record, the tab name and the items must
    // live as long as the sheet. Both owners in these tests keep them as members.
    page = DLGPAGE{sizeof(DLGPAGE), 0, nullptr, tabName, 0, {}};
    // A standard template ID replaces a template of the test's own, so the library supplies the
    // tree-view page and its controls.
    page.DlgTemplateID = DP_STD_TREEVIEWPAGE;
    sheet.cbSize = sizeof(COMPROPSHEETUI);
    sheet.hInstCaller = windowtest::TestModule();
    // Comes back as UserData in each callback parameter, where the static callbacks cast it to
    // their own type. The owner passed must therefore be of the type that the callback expects.
    sheet.UserData = reinterpret_cast<ULONG_PTR>(owner);
    sheet.pfnCallBack = callback;
    sheet.pOptItem = items;
    sheet.cOptItem = count;
    sheet.pDlgPage = &page;
    sheet.cDlgPage = 1;
}

// The items of a tree-view page: a drop-down list, an up-down number, a
// hidden item and an edit box, two levels deep.
struct Items {
    // The texts are writable arrays because the records take LPWSTR. Each size counts the
    // terminator: "A4" needs 3.
    WCHAR a4[3] = u"A4";
    WCHAR letter[7] = u"Letter";
    WCHAR paper[11] = u"Paper Size";
    WCHAR copies[7] = u"Copies";
    WCHAR hidden[7] = u"Hidden";
    WCHAR owner[11] = u"Job Owner";
    WCHAR ownerName[6] = u"alice";
    WCHAR general[8] = u"General";
    WCHAR tabName[9] = u"Advanced";
    WCHAR root[15] = u"Document Setup";
    // Shared by all three types below. That is enough here, as the tests using these items show
    // the values but do not edit them.
    OPTPARAM papers[2] = {};
    OPTTYPE paperType{};
    OPTTYPE copiesType{};
    OPTTYPE ownerType{};
    OPTITEM items[5] = {};
    DLGPAGE page{};
    COMPROPSHEETUI sheet{};
    std::vector<WORD> reasons;  // of the callback
    // Read at each APPLYNOW, so a scenario can change the answer between two presses of OK.
    LONG applyAnswer = CPSUICB_ACTION_NONE;

    // Wires the records to each other by address: sheet to page and items, items to types, types
    // to options. The object holds pointers into itself, so a copy would still point at the
    // original; build it in place and keep it there.
    Items()
    {
        for (OPTPARAM& p : papers) p.cbSize = sizeof(OPTPARAM);
        papers[0].pData = a4;
        papers[1].pData = letter;
        paperType = OPTTYPE{sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 2, 0, papers, 0, {}, {}};
        copiesType = OPTTYPE{sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, papers, 0, {}, {}};
        ownerType = OPTTYPE{sizeof(OPTTYPE), TVOT_EDITBOX, 0, 2, 0, papers, 0, {}, {}};
        const auto item = [](BYTE level, LPWSTR name, POPTTYPE type, DWORD flags) {
            OPTITEM i{};
            i.cbSize = sizeof(OPTITEM);
            i.Level = level;
            i.Flags = OPTIF_CALLBACK | flags;
            i.pName = name;
            i.pOptType = type;
            return i;
        };
        // With no type this item has no value and serves as a heading. The level 1 items that
        // follow become its children, so order and Level together make the tree.
        items[0] = item(0, general, nullptr, 0);
        items[1] = item(1, paper, &paperType, 0);
        // For a drop-down list Sel is an index into the options: 1 is papers[1], shown as "Paper
        // Size: Letter".
        items[1].Sel = 1;
        items[2] = item(1, copies, &copiesType, 0);
        // For an up-down item Sel is the number itself, shown as "Copies: 3".
        items[2].Sel = 3;
        items[3] = item(1, hidden, nullptr, OPTIF_HIDE);
        items[4] = item(1, owner, &ownerType, 0);
        // An edit box keeps its text through pSel instead of a number in Sel.
        items[4].pSel = ownerName;
        DescribeTreePage(sheet, page, tabName, items, 5, this, Callback);
        // This name becomes the title row above the items, so General stands at depth 1 and its
        // children at depth 2. EditableItems sets no such name and its items start at depth 0.
        sheet.pOptItemName = root;
    }

    static LONG CALLBACK Callback(PCPSUICBPARAM param)
    {
        auto& self = *reinterpret_cast<Items*>(param->UserData);
        self.reasons.push_back(param->Reason);
        // The page must work on the caller's own array and not on a copy, or edits and flag
        // changes would not reach the other side.
        EXPECT_EQ(param->pOptItem, self.items);
        return param->Reason == CPSUICB_REASON_APPLYNOW ? self.applyAnswer : CPSUICB_ACTION_NONE;
    }
};

// The tree's texts, depth first, indented by level.
std::vector<std::u16string> TreeTexts(HWND tree, HTREEITEM first = TVI_ROOT, int depth = 0)
{
    // Asks for the root item at the top call and for the first child in the recursive ones, then
    // follows the siblings. A branch without children gives an empty list. At depth 2 a text gets
    // four spaces, as in "    Copies: 3".
    std::vector<std::u16string> texts;
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, first == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD, reinterpret_cast<LPARAM>(first)));
    for (; item; item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                  reinterpret_cast<LPARAM>(item)))) {
        WCHAR text[64] = {};
        TVITEMW request{};
        request.mask = TVIF_TEXT;
        request.hItem = item;
        request.pszText = text;
        // The size counts characters including the terminator, so a row's text is read up to 63
        // characters.
        request.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&request));
        texts.push_back(std::u16string(static_cast<std::size_t>(depth) * 2, u' ') + text);
        for (auto& child : TreeTexts(tree, item, depth + 1)) texts.push_back(std::move(child));
    }
    return texts;
}

class CommonSheetTest : public windowtest::UserInterfaceTest {
protected:
    // Pages refer to these bytes by pointer, so they are a member that lasts for the whole test.
    // The control ID 301 is how a scenario recognises this page.
    std::vector<BYTE> pageTemplate_ =
        windowtest::DialogBytes(WS_CHILD, 180, 100, u"Basic", {windowtest::Control(0x81, 301, u"", 7, 7, 80, 14)});

    // Describes a page whose procedure finds the given OwnPage again through lParam. That object
    // must outlive the sheet, while the returned record need only last for the call that adds the
    // page.
    PROPSHEETPAGEW OwnPageOf(OwnPage& own) const
    {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        // Makes pResource a template in memory instead of a resource of the module.
        psp.dwFlags = PSP_DLGINDIRECT;
        psp.hInstance = windowtest::TestModule();
        psp.pResource = windowtest::AsTemplate(pageTemplate_);
        psp.pfnDlgProc = OwnPageProc;
        psp.lParam = reinterpret_cast<LPARAM>(&own);
        return psp;
    }
};

TEST_F(CommonSheetTest, PagesAddedBothWaysShowInOneFrameAndTheirResultsReachTheCaller)
{
    Caller caller;
    OwnPage own{&caller};
    Items items;
    HANDLE treeHandle = nullptr;
    LONG added = 0;
    caller.onInit = [&](PROPSHEETUI_INFO& info) {
        EXPECT_EQ(info.Version, PROPSHEETUI_INFO_VERSION);
        const PROPSHEETPAGEW psp = OwnPageOf(own);
        // The answer is kept before the sheet shows, because the page sends this handle back when
        // it is applied.
        own.handle = reinterpret_cast<HANDLE>(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                                   reinterpret_cast<LPARAM>(&psp), 0));
        treeHandle = reinterpret_cast<HANDLE>(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                                   reinterpret_cast<LPARAM>(&items.sheet),
                                                                   reinterpret_cast<LPARAM>(&added)));
        EXPECT_EQ(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
    };
    std::vector<std::u16string> tree;
    std::u16string title;
    // CommonPropertySheetUIW returns only after the sheet has closed, so the user's part has to be
    // set up beforehand. The scenario copies title and tree into locals, as the windows no longer
    // exist when they are compared.
    machine::ui::SetScenario([&](ModalKind kind, HWND sheet) {
        // A failing ASSERT in here leaves only the lambda, not the test, so the sheet would then
        // get no OK from the scenario.
        ASSERT_EQ(kind, ModalKind::PropertySheet);
        title = machine::ui::Text(sheet);
        EXPECT_NE(machine::ui::Item(sheet, 301), nullptr) << "the caller's own page shows first";
        // Page indexes start at 0 and follow the order of adding, so 1 is the tree-view page.
        // Showing it causes the SETACTIVE callback expected below.
        ASSERT_TRUE(machine::ui::Activate(sheet, 1));
        tree = TreeTexts(machine::ui::Item(sheet, CPSUI_TREEVIEW_ID));
        // Adding once the sheet shows is refused.
        const PROPSHEETPAGEW late = OwnPageOf(own);
        // Cleared first so that the code read afterwards can only come from the refused call.
        SetLastError(0);
        EXPECT_EQ(caller.function(caller.sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&late), 0), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_STATE));
        EXPECT_TRUE(machine::ui::Ok(sheet));
    });

    DWORD result = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), &result), CPSUI_OK);

    ASSERT_NE(own.handle, nullptr);
    ASSERT_NE(treeHandle, nullptr);
    // On success the second parameter of CPSFUNC_ADD_PCOMPROPSHEETUIW receives the number of pages
    // added; on refusal the same place receives an error code.
    EXPECT_EQ(added, 1);
    EXPECT_EQ(title, u"Printing Preferences");
    // The hidden item is missing and each value follows its name after a colon. General, having no
    // type, shows its name alone.
    EXPECT_EQ(tree, (std::vector<std::u16string>{u"Document Setup", u"  General", u"    Paper Size: Letter",
                                                 u"    Copies: 3", u"    Job Owner: alice"}));
    EXPECT_EQ(items.reasons, (std::vector<WORD>{CPSUICB_REASON_SETACTIVE, CPSUICB_REASON_KILLACTIVE,
                                                CPSUICB_REASON_APPLYNOW}));
    EXPECT_EQ(own.applied, 1);
    // Only the caller's own page sets a result; the tree-view page, whose callback answered
    // CPSUICB_ACTION_NONE, adds none.
    ASSERT_EQ(caller.results.size(), 1u);
    EXPECT_EQ(caller.results[0].hSetResult, own.handle);
    EXPECT_EQ(caller.results[0].Result, CPSUI_OK);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK)) << "the caller's Result comes back";
    // The title is asked for once, after INIT. DESTROY comes last, with TRUE because the user
    // pressed OK.
    EXPECT_EQ(caller.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                                 PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}));
    EXPECT_EQ(caller.destroyedWith, TRUE);
    // The handles die with the sheet.
    SetLastError(0);
    EXPECT_EQ(caller.function(caller.sheet, CPSFUNC_GET_PAGECOUNT, 0, 0), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Runs the same sheet with and without OPTIF_COLLAPSE on the General item. Expansion is read while
// the sheet is up, and the title row must be open in both turns.
TEST_F(CommonSheetTest, TreePageOpensEveryBranchButThoseAskedToStartClosed)
{
    struct Case {
        DWORD generalFlags;
        bool generalOpen;
    };
    for (const Case& c : {Case{0, true}, Case{OPTIF_COLLAPSE, false}}) {
        Caller caller;
        Items items;
        // Added with |= to keep the OPTIF_CALLBACK set by the constructor.
        items.items[0].Flags |= c.generalFlags;
        caller.onInit = [&](PROPSHEETUI_INFO& info) {
            info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&items.sheet),
                                 0);
        };
        UINT titleState = 0;
        UINT generalState = 0;
        machine::ui::SetScenario([&](ModalKind, HWND sheet) {
            HWND tree = machine::ui::Item(sheet, CPSUI_TREEVIEW_ID);
            ASSERT_NE(tree, nullptr);
            const LRESULT title = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
            // The first child of the title row is General, since it is the first item of level 0.
            const LRESULT general = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, title);
            // The mask limits the answer to the expanded bit, so the result is either 0 or
            // TVIS_EXPANDED.
            titleState = static_cast<UINT>(SendMessageW(tree, TVM_GETITEMSTATE, static_cast<WPARAM>(title), TVIS_EXPANDED));
            generalState =
                static_cast<UINT>(SendMessageW(tree, TVM_GETITEMSTATE, static_cast<WPARAM>(general), TVIS_EXPANDED));
            machine::ui::Ok(sheet);
        });
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr), CPSUI_OK);
        EXPECT_EQ(titleState, static_cast<UINT>(TVIS_EXPANDED));
        EXPECT_EQ(generalState != 0, c.generalOpen) << std::hex << c.generalFlags;
    }
}

// The callback refuses the first OK and accepts the second, so one run shows both that the sheet
// stays open and that the other page's restart result still gets out.
TEST_F(CommonSheetTest, TreePageRefusingApplyKeepsTheSheetOpenAndARestartResultReachesTheFrame)
{
    Caller caller;
    OwnPage own{&caller};
    own.result = CPSUI_RESTARTWINDOWS;
    Items items;
    items.applyAnswer = CPSUICB_ACTION_NO_APPLY_EXIT;
    caller.onInit = [&](PROPSHEETUI_INFO& info) {
        const PROPSHEETPAGEW psp = OwnPageOf(own);
        own.handle = reinterpret_cast<HANDLE>(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                                   reinterpret_cast<LPARAM>(&psp), 0));
        info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&items.sheet), 0);
    };
    bool firstOkRefused = false;
    machine::ui::SetScenario([&](ModalKind, HWND sheet) {
        // A page that has not been shown has no window yet and gets no PSN_APPLY, so the tree-view
        // page is opened first to let its callback have a say.
        ASSERT_TRUE(machine::ui::Activate(sheet, 1));
        firstOkRefused = !machine::ui::Ok(sheet);
        // Callback reads the member at the time of the call, so the second OK gets this new
        // answer.
        items.applyAnswer = CPSUICB_ACTION_ITEMS_APPLIED;
        EXPECT_TRUE(machine::ui::Ok(sheet));
    });
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
              CPSUI_RESTARTWINDOWS);
    EXPECT_TRUE(firstOkRefused);
    ASSERT_FALSE(caller.results.empty());
    // Only the last result is compared. The caller's own page may be applied at the refused OK as
    // well, so the test leaves the count open.
    EXPECT_EQ(caller.results.back().Result, CPSUI_RESTARTWINDOWS);
}

// Nests one caller in another: root adds no page itself but adds a second function, whose INIT
// adds the page. The result must stop at the child, and both callers must be told of the end.
TEST_F(CommonSheetTest, PageOfAnAddedCallerSetsItsResultWithThatCallerOnly)
{
    Caller root;
    Caller child;
    OwnPage own{&child};
    HANDLE childHandle = nullptr;
    child.onInit = [&](PROPSHEETUI_INFO& info) {
        const PROPSHEETPAGEW psp = OwnPageOf(own);
        own.handle = reinterpret_cast<HANDLE>(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                                   reinterpret_cast<LPARAM>(&psp), 0));
    };
    root.onInit = [&](PROPSHEETUI_INFO& info) {
        // The first parameter is the function to add and the second becomes its lParamInit. That
        // is why CallerFunction can serve both callers and still record into separate Callers.
        childHandle = reinterpret_cast<HANDLE>(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                                                    reinterpret_cast<LPARAM>(CallerFunction),
                                                                    reinterpret_cast<LPARAM>(&child)));
    };
    machine::ui::SetScenario([](ModalKind, HWND sheet) { machine::ui::Ok(sheet); });
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&root), nullptr), CPSUI_OK);
    ASSERT_NE(childHandle, nullptr);
    EXPECT_NE(child.sheet, root.sheet) << "the added caller has a handle of its own";
    ASSERT_EQ(child.results.size(), 1u);
    EXPECT_EQ(child.results[0].hSetResult, own.handle);
    // root is not told of the child's result and leaves its own Result alone; the sheet still ends
    // with CPSUI_OK.
    EXPECT_TRUE(root.results.empty());
    EXPECT_EQ(child.reasons.back(), PROPSHEETUI_REASON_DESTROY);
    EXPECT_EQ(root.reasons.back(), PROPSHEETUI_REASON_DESTROY);
}

// Each case starts from valid Items and spoils one field, so the code names exactly that field.
// The checks have to reach down the chain: paperType hangs off items[1], and papers[1] off
// paperType.
TEST_F(CommonSheetTest, WrongTreePageRecordsAreRefusedWithTheirCode)
{
    struct {
        const char* name;
        std::function<void(Items&)> spoil;
        LONG code;
    } const cases[] = {
        {"sheet record size", [](Items& i) { i.sheet.cbSize = 120; }, ERR_CPSUI_INVALID_PDATA},
        {"no caller instance", [](Items& i) { i.sheet.hInstCaller = nullptr; }, ERR_CPSUI_NULL_HINST},
        {"a page of a template of its own", [](Items& i) { i.page.DlgTemplateID = 300; }, ERR_CPSUI_INVALID_PDLGPAGE},
        {"page record size", [](Items& i) { i.page.cbSize = 32; }, ERR_CPSUI_INVALID_DLGPAGE_CBSIZE},
        {"no items array", [](Items& i) { i.sheet.pOptItem = nullptr; }, ERR_CPSUI_NULL_POPTITEM},
        {"item size", [](Items& i) { i.items[2].cbSize = 80; }, ERR_CPSUI_INVALID_OPTITEM_CBSIZE},
        {"type size", [](Items& i) { i.paperType.cbSize = 40; }, ERR_CPSUI_INVALID_OPTTYPE_CBSIZE},
        {"drop-down list without options", [](Items& i) { i.paperType.Count = 0; }, ERR_CPSUI_INVALID_OPTTYPE_COUNT},
        {"option size", [](Items& i) { i.papers[1].cbSize = 44; }, ERR_CPSUI_INVALID_OPTPARAM_CBSIZE},
    };
    for (const auto& c : cases) {
        // Built anew in each turn, so what one case spoils does not carry over to the next.
        Items items;
        c.spoil(items);
        Caller caller;
        LONG code = 0;
        // Starts at -1, so the 0 expected below proves that the call was made and answered.
        LONG_PTR handle = -1;
        caller.onInit = [&](PROPSHEETUI_INFO& info) {
            handle = info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                          reinterpret_cast<LPARAM>(&items.sheet), reinterpret_cast<LPARAM>(&code));
        };
        // The refused page was the only one, so the sheet itself fails for want of pages. The
        // precise reason is found in code, not in this return value.
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
                  ERR_CPSUI_NO_PROPSHEETPAGE)
            << c.name;
        EXPECT_EQ(handle, 0) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

// Takes the ways in which no OK is reached: refusal at INIT, no pages, and a sheet that nobody
// answers. After the table come a null function and an injected failure, both of which end before
// INIT.
TEST_F(CommonSheetTest, SheetFailsOrCancelsAsItsCallerAndTheUserDecide)
{
    // Its result does not come into play, as no case gets as far as applying the page.
    OwnPage unused;
    struct {
        const char* name;
        LONG initAnswer;
        bool addPage;
        bool scenario;  // else nobody answers: Cancel
        LONG expected;
        LPARAM destroyedWith;
    } const cases[] = {
        {"caller refuses INIT", 0, true, true, ERR_CPSUI_GETLASTERROR, FALSE},
        {"caller adds no page", 1, false, true, ERR_CPSUI_NO_PROPSHEETPAGE, FALSE},
        {"sheet left without an answer is cancelled", 1, true, false, CPSUI_CANCEL, FALSE},
    };
    for (const auto& c : cases) {
        Caller caller;
        // Set in each turn, since the Caller is new every time while the page object is shared.
        unused.caller = &caller;
        caller.initAnswer = c.initAnswer;
        caller.onInit = [&](PROPSHEETUI_INFO& info) {
            if (!c.addPage) return;
            const PROPSHEETPAGEW psp = OwnPageOf(unused);
            info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&psp), 0);
        };
        // The scenario outlasts a turn, so the last case must clear the one set before it, or that
        // one would press OK.
        if (c.scenario) machine::ui::SetScenario([](ModalKind, HWND sheet) { machine::ui::Ok(sheet); });
        else machine::ui::ClearScenario();
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
                  c.expected)
            << c.name;
        // FALSE rather than the initial -1 shows that DESTROY arrives even for a caller that
        // refused INIT.
        EXPECT_EQ(caller.destroyedWith, c.destroyedWith) << c.name;
    }

    SetLastError(0);
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, nullptr), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Makes the next call fail with the given error; the empty reasons below show that this
    // happens before the caller is reached.
    machine::SetFault("CommonPropertySheetUIW", ERROR_NOT_ENOUGH_MEMORY, 1);
    Caller caller;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
              ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(caller.reasons.empty()) << "a failed call calls no caller";
}

// ----- Editing items on the tree-view page -----------------------------------

// A callback call as the page made it.
struct CallbackCall {
    WORD reason;
    // Kept as an index so that expectations can name items by their place in the array.
    int item;  // index of pCurItem
    LONG oldSel;
    std::u16string oldText;  // for the edit box item
};

// Items of every kind the page edits: a drop-down list with a hidden and a
// disabled option, a number from 1 to 99, an edit box of 8 characters, a
// push button calling a function of its own, an item with an extended check
// box and one with an extended push button.
struct EditableItems {
    // In the order of the items array. Only the last one is hidden, so tree rows 0 to 5 equal item
    // indexes 0 to 5 as long as nothing else is hidden.
    WCHAR names[7][12] = {u"Paper Size", u"Copies", u"Job Owner", u"Settings", u"Stapling", u"Booklet", u"Hidden"};
    WCHAR optionTexts[4][8] = {u"A4", u"Letter", u"Legal", u"Tabloid"};
    // Room for 7 characters and the terminator. The page writes edited text straight into this
    // buffer, so its size must agree with the one given in ownerParams[1].
    WCHAR owner[8] = u"alice";
    WCHAR checkTitle[8] = u"Reverse";
    WCHAR pushTitle[10] = u"Details..";
    WCHAR tabName[9] = u"Advanced";
    OPTPARAM papers[4] = {};
    OPTPARAM range[2] = {};
    OPTPARAM ownerParams[2] = {};
    OPTPARAM button[1] = {};
    OPTTYPE paperType{}, copiesType{}, ownerType{}, buttonType{}, onOffType{};
    EXTCHKBOX check{};
    EXTPUSH push{};
    OPTITEM items[7] = {};
    DLGPAGE page{};
    COMPROPSHEETUI sheet{};
    std::vector<CallbackCall> calls;
    std::vector<CallbackCall> buttonCalls;  // through the push button's own function
    // Decides the page callback's answer and may change the items. Left empty, it counts as
    // CPSUICB_ACTION_NONE.
    std::function<LONG(CPSUICBPARAM&)> answer;

    // Stores addresses of its own members throughout, so the object must not be copied or moved
    // afterwards.
    EditableItems()
    {
        for (OPTPARAM* p : {papers, papers + 1, papers + 2, papers + 3, range, range + 1, ownerParams, ownerParams + 1,
                            button})
            p->cbSize = sizeof(OPTPARAM);
        for (int k = 0; k < 4; ++k) papers[k].pData = optionTexts[k];
        // With Legal hidden the list shows A4, Letter and Tabloid. Rows and option indexes part
        // from there: row 2 is option 3.
        papers[2].Flags = OPTPF_HIDE;
        papers[3].Flags = OPTPF_DISABLED;
        // The second parameter of an up-down item carries the range, the low end in IconID and the
        // high end in lParam.
        range[1].IconID = 1;
        range[1].lParam = 99;
        // For an edit box the same field gives the buffer size in characters, terminator included.
        // With 0 the page does not know the size and leaves the text as it is.
        ownerParams[1].IconID = 8;
        button[0].Style = PUSHBUTTON_TYPE_CALLBACK;
        // pData is declared as a text pointer, but for PUSHBUTTON_TYPE_CALLBACK it carries the
        // function to call, hence the cast through an integer.
        button[0].pData = reinterpret_cast<LPWSTR>(reinterpret_cast<std::uintptr_t>(&ButtonFunction));
        paperType = OPTTYPE{sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 4, 0, papers, 0, {}, {}};
        copiesType = OPTTYPE{sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, range, 0, {}, {}};
        ownerType = OPTTYPE{sizeof(OPTTYPE), TVOT_EDITBOX, 0, 2, 0, ownerParams, 0, {}, {}};
        buttonType = OPTTYPE{sizeof(OPTTYPE), TVOT_PUSHBUTTON, 0, 1, 0, button, 0, {}, {}};
        // Count 2 takes only the first two papers, A4 and Letter. Sel stays 0, so both items using
        // this type show "A4".
        onOffType = OPTTYPE{sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 2, 0, papers, 0, {}, {}};
        check = EXTCHKBOX{sizeof(EXTCHKBOX), 0, checkTitle, nullptr, checkTitle, 0, {}, {}};
        push.cbSize = sizeof(EXTPUSH);
        push.pTitle = pushTitle;
        POPTTYPE types[7] = {&paperType, &copiesType, &ownerType, &buttonType, &onOffType, &onOffType, nullptr};
        for (int i = 0; i < 7; ++i) {
            items[i].cbSize = sizeof(OPTITEM);
            items[i].Flags = OPTIF_CALLBACK;
            items[i].pName = names[i];
            items[i].pOptType = types[i];
        }
        items[0].Sel = 1;
        items[1].Sel = 3;
        items[2].pSel = owner;
        items[4].pExtChkBox = &check;
        // Check box and push button pointers share one place in OPTITEM, and this flag says which
        // of them it holds. Set without the other, the page would misread the record.
        items[5].Flags |= OPTIF_EXT_IS_EXTPUSH;
        items[5].pExtPush = &push;
        items[6].Flags |= OPTIF_HIDE;
        DescribeTreePage(sheet, page, tabName, items, 7, this, Callback);
    }

    CallbackCall Recorded(const CPSUICBPARAM& param) const
    {
        // pCurItem points into the caller's array, so the distance from its start is the index.
        const int index = static_cast<int>(param.pCurItem - items);
        // OldSel and pOldSel share storage, so the pointer is followed only for the edit box item
        // in a SEL_CHANGED call, the one case where it is a text. In that case oldSel holds no
        // meaningful number.
        return {param.Reason, index, param.OldSel,
                index == 2 && param.Reason == CPSUICB_REASON_SEL_CHANGED && param.pOldSel ? param.pOldSel : u""};
    }

    static LONG CALLBACK Callback(PCPSUICBPARAM param)
    {
        auto& self = *reinterpret_cast<EditableItems*>(param->UserData);
        // Recorded before the answer runs, as that function may change the items.
        self.calls.push_back(self.Recorded(*param));
        return self.answer ? self.answer(*param) : CPSUICB_ACTION_NONE;
    }
    static LONG CALLBACK ButtonFunction(PCPSUICBPARAM param)
    {
        // The button's function receives the same UserData as the page's callback, so both can
        // record into one object.
        auto& self = *reinterpret_cast<EditableItems*>(param->UserData);
        self.buttonCalls.push_back(self.Recorded(*param));
        return CPSUICB_ACTION_NONE;
    }

    // The calls of one reason.
    std::vector<CallbackCall> Calls(WORD reason) const
    {
        std::vector<CallbackCall> picked;
        for (const CallbackCall& c : calls)
            if (c.reason == reason) picked.push_back(c);
        return picked;
    }
};

class TreePageEditTest : public CommonSheetTest {
protected:
    // Shows the sheet with the items' page and runs `drive` on the page.
    void Run(EditableItems& items, const std::function<void(HWND sheet, HWND page)>& drive)
    {
        // The tree-view page is the only page, so it shows at once and needs no activating. The OK
        // follows drive even when an ASSERT inside it fails, because that leaves only drive's own
        // lambda; the sheet therefore closes normally.
        Caller caller;
        caller.onInit = [&](PROPSHEETUI_INFO& info) {
            info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&items.sheet),
                                 0);
        };
        machine::ui::SetScenario([&](ModalKind, HWND sheet) {
            HWND tree = machine::ui::Item(sheet, CPSUI_TREEVIEW_ID);
            ASSERT_NE(tree, nullptr);
            // The tree's parent is the page dialog, which GetDlgItem needs to find the other
            // controls.
            drive(sheet, GetParent(tree));
            machine::ui::Ok(sheet);
        });
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr), CPSUI_OK);
    }
    static HWND Control(HWND page, int id) { return GetDlgItem(page, id); }
    // Selects the item on the row of the tree (display order, no title row).
    static void Pick(HWND page, int row) { ASSERT_TRUE(machine::ui::SelectItem(Control(page, CPSUI_TREEVIEW_ID), row)); }
};

TEST_F(TreePageEditTest, EachKindOfItemIsEditedAndReportedWithItsOldValue)
{
    EditableItems items;
    std::vector<std::u16string> tree;
    std::vector<HWND> changedPages;
    std::u16string shownNumber;
    Run(items, [&](HWND sheet, HWND page) {
        // Nothing is edited before an item is selected.
        EXPECT_FALSE(machine::ui::Reachable(Control(page, CPSUI_TV_COMBOBOX_ID)));
        EXPECT_FALSE(machine::ui::Reachable(Control(page, CPSUI_TV_EDIT_ID)));

        Pick(page, 0);
        HWND combo = Control(page, CPSUI_TV_COMBOBOX_ID);
        ASSERT_TRUE(machine::ui::Reachable(combo));
        EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3) << "the hidden option is not listed";
        // The selection goes from 1 to 0, and the callback must report the old value 1.
        ASSERT_TRUE(machine::ui::SelectItem(combo, 0));  // A4

        Pick(page, 1);
        // Two steps up from 3 give 5. Each step is a change of its own, with old values 3 and then
        // 4.
        ASSERT_TRUE(machine::ui::Spin(Control(page, CPSUI_TV_UPDOWN_ID), 2));
        shownNumber = machine::ui::Text(Control(page, CPSUI_TV_EDIT_ID));

        Pick(page, 2);
        // The letter lands in front of the existing text, which turns "alice" into "xalice".
        ASSERT_TRUE(machine::ui::Type(Control(page, CPSUI_TV_EDIT_ID), u"x"));

        Pick(page, 3);
        EXPECT_EQ(machine::ui::Text(Control(page, CPSUI_TV_PUSHBUTTON_ID)), u"Settings");
        ASSERT_TRUE(machine::ui::Click(Control(page, CPSUI_TV_PUSHBUTTON_ID)));

        Pick(page, 4);
        EXPECT_FALSE(machine::ui::Reachable(Control(page, CPSUI_TV_EXTPUSH_ID)));
        EXPECT_EQ(machine::ui::Text(Control(page, CPSUI_TV_EXTCHKBOX_ID)), u"Reverse");
        ASSERT_TRUE(machine::ui::Click(Control(page, CPSUI_TV_EXTCHKBOX_ID)));

        Pick(page, 5);
        EXPECT_FALSE(machine::ui::Reachable(Control(page, CPSUI_TV_EXTCHKBOX_ID)));
        ASSERT_TRUE(machine::ui::Click(Control(page, CPSUI_TV_EXTPUSH_ID)));

        tree = TreeTexts(Control(page, CPSUI_TREEVIEW_ID));
        changedPages = machine::ui::SheetChanges(sheet);
    });

    EXPECT_EQ(items.items[0].Sel, 0);
    EXPECT_EQ(items.items[1].Sel, 5);
    EXPECT_EQ(shownNumber, u"5");
    EXPECT_EQ(std::u16string(items.owner), u"xalice");
    EXPECT_NE(items.items[4].Flags & OPTIF_ECB_CHECKED, 0u);
    for (int i : {0, 1, 2, 4}) EXPECT_NE(items.items[i].Flags & OPTIF_CHANGEONCE, 0u) << "item " << i;
    EXPECT_EQ(items.items[3].Flags & OPTIF_CHANGEONCE, 0u) << "a button press changes nothing";
    EXPECT_EQ(tree, (std::vector<std::u16string>{u"Paper Size: A4", u"Copies: 5", u"Job Owner: xalice", u"Settings",
                                                 u"Stapling: A4", u"Booklet: A4"}));
    // One for the list, two for the arrow steps, one for the text and one for the extended check
    // box. The two push buttons add none.
    EXPECT_EQ(changedPages.size(), 5u) << "one mark per change";

    const auto changes = items.Calls(CPSUICB_REASON_SEL_CHANGED);
    // One less than the marks above, because the extended check box reports
    // CPSUICB_REASON_ECB_CHANGED instead.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].item, 0);
    EXPECT_EQ(changes[0].oldSel, 1);
    EXPECT_EQ(changes[1].item, 1);
    EXPECT_EQ(changes[1].oldSel, 3);
    EXPECT_EQ(changes[2].oldSel, 4) << "each arrow step is a change";
    EXPECT_EQ(changes[3].item, 2);
    EXPECT_EQ(changes[3].oldText, u"alice");
    const auto focus = items.Calls(CPSUICB_REASON_OPTITEM_SETFOCUS);
    // One for each Pick, so entry 3 belongs to the push button item.
    ASSERT_EQ(focus.size(), 6u);
    EXPECT_EQ(focus[3].item, 3);
    ASSERT_EQ(items.buttonCalls.size(), 1u) << "the button's own function, not the page's callback";
    EXPECT_EQ(items.buttonCalls[0].reason, CPSUICB_REASON_PUSHBUTTON);
    EXPECT_EQ(items.buttonCalls[0].item, 3);
    EXPECT_TRUE(items.Calls(CPSUICB_REASON_PUSHBUTTON).empty());
    ASSERT_EQ(items.Calls(CPSUICB_REASON_ECB_CHANGED).size(), 1u);
    EXPECT_EQ(items.Calls(CPSUICB_REASON_ECB_CHANGED)[0].item, 4);
    ASSERT_EQ(items.Calls(CPSUICB_REASON_EXTPUSH).size(), 1u);
    EXPECT_EQ(items.Calls(CPSUICB_REASON_EXTPUSH)[0].item, 5);
}

// Each digit typed is taken as it comes (2, then 25); showing the number
// taken again must not move the caret, or the next digit lands in front.
TEST_F(TreePageEditTest, ANumberTypedDigitByDigitIsKeptAsTyped)
{
    EditableItems items;
    std::u16string shown;
    Run(items, [&](HWND, HWND page) {
        Pick(page, 1);
        HWND edit = Control(page, CPSUI_TV_EDIT_ID);
        // Emptied first, otherwise the digits would join the 3 already shown.
        SetWindowTextW(edit, u"");
        ASSERT_TRUE(machine::ui::Type(edit, u"25"));
        shown = machine::ui::Text(edit);
    });
    EXPECT_EQ(shown, u"25");
    EXPECT_EQ(items.items[1].Sel, 25);
}

TEST_F(TreePageEditTest, CallbackAnswerShowsTheItemsAsTheCallerLeftThem)
{
    EditableItems items;
    // Choosing A4 hides the copies; choosing Letter again is refused by the
    // caller, who puts the selection back.
    items.answer = [&](CPSUICBPARAM& param) -> LONG {
        // Calls about other items or for other reasons pass through without touching anything.
        if (param.Reason != CPSUICB_REASON_SEL_CHANGED || param.pCurItem != &items.items[0]) return CPSUICB_ACTION_NONE;
        if (param.pCurItem->Sel == 0) {
            // OPTIF_CHANGED marks the item whose record the callback altered; the answer returned
            // below tells the page to look for such marks.
            items.items[1].Flags |= OPTIF_HIDE | OPTIF_CHANGED;
        } else {
            // OldSel is 0 here, as A4 was chosen before, so the attempt to return to Letter ends
            // at A4 again.
            param.pCurItem->Sel = param.OldSel;
            param.pCurItem->Flags |= OPTIF_CHANGED;
        }
        return CPSUICB_ACTION_OPTIF_CHANGED;
    };
    std::vector<std::u16string> afterHiding, afterRefusal;
    LRESULT comboRow = -1;
    Run(items, [&](HWND, HWND page) {
        Pick(page, 0);
        HWND combo = Control(page, CPSUI_TV_COMBOBOX_ID);
        ASSERT_TRUE(machine::ui::SelectItem(combo, 0));
        afterHiding = TreeTexts(Control(page, CPSUI_TREEVIEW_ID));
        ASSERT_TRUE(machine::ui::SelectItem(combo, 1));
        afterRefusal = TreeTexts(Control(page, CPSUI_TREEVIEW_ID));
        // Read from the control itself: the user had moved it to row 1, so 0 shows that the page
        // set it back.
        comboRow = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    });
    EXPECT_EQ(afterHiding, (std::vector<std::u16string>{u"Paper Size: A4", u"Job Owner: alice", u"Settings",
                                                        u"Stapling: A4", u"Booklet: A4"}));
    EXPECT_EQ(afterRefusal.front(), u"Paper Size: A4");
    EXPECT_EQ(comboRow, 0) << "the list shows the selection the caller kept";
    EXPECT_EQ(items.items[0].Sel, 0);
    EXPECT_EQ(items.items[1].Flags & OPTIF_CHANGED, 0u) << "the page clears the marks it has shown";
}

TEST_F(TreePageEditTest, DisabledItemsAndOptionsAndUnsizedTextsCannotBeChanged)
{
    EditableItems items;
    items.items[1].Flags |= OPTIF_DISABLED;
    items.ownerParams[1].IconID = 0;  // the buffer's size is not given
    items.items[4].Flags |= OPTIF_EXT_DISABLED;
    Run(items, [&](HWND, HWND page) {
        Pick(page, 0);
        // Row 2 is Tabloid, option 3, which is disabled but still listed. The choice succeeds in
        // the control, yet the page does not take it and Sel stays 1.
        EXPECT_TRUE(machine::ui::SelectItem(Control(page, CPSUI_TV_COMBOBOX_ID), 2)) << "the list offers it";
        Pick(page, 1);
        EXPECT_FALSE(machine::ui::Spin(Control(page, CPSUI_TV_UPDOWN_ID), 1));
        EXPECT_FALSE(machine::ui::Reachable(Control(page, CPSUI_TV_EDIT_ID)));
        Pick(page, 2);
        // The return value is ignored on purpose: what counts is that the buffer still holds
        // "alice" afterwards.
        machine::ui::Type(Control(page, CPSUI_TV_EDIT_ID), u"mallory-with-a-long-name");
        Pick(page, 4);
        EXPECT_FALSE(machine::ui::Click(Control(page, CPSUI_TV_EXTCHKBOX_ID)));
    });
    EXPECT_EQ(items.items[0].Sel, 1) << "the disabled option was refused";
    EXPECT_EQ(items.items[1].Sel, 3);
    EXPECT_EQ(std::u16string(items.owner), u"alice");
    EXPECT_EQ(items.items[4].Flags & OPTIF_ECB_CHECKED, 0u);
    // Refused edits must be silent too, so that a caller does not hear of a change that did not
    // happen.
    EXPECT_TRUE(items.Calls(CPSUICB_REASON_SEL_CHANGED).empty());
    EXPECT_TRUE(items.Calls(CPSUICB_REASON_ECB_CHANGED).empty());
}

TEST_F(TreePageEditTest, TextLongerThanTheItemsBufferIsCut)
{
    EditableItems items;
    Run(items, [&](HWND, HWND page) {
        Pick(page, 2);
        // A text set by a program is not limited the way typing is.
        SetWindowTextW(Control(page, CPSUI_TV_EDIT_ID), u"a-name-far-too-long");
    });
    // The buffer holds 8 characters, so 7 are kept and the terminator takes the last place:
    // "a-name-far-too-long" becomes "a-name-".
    EXPECT_EQ(std::u16string(items.owner), u"a-name-");
    // Cutting the text must not count as a second change.
    ASSERT_EQ(items.Calls(CPSUICB_REASON_SEL_CHANGED).size(), 1u);
}

TEST_F(CommonSheetTest, SheetIsFoundInItsLibraryByName)
{
    win::ScopedModule library(LoadLibraryW(u"compstui.dll"));
    ASSERT_TRUE(library) << GetLastError();
    // The address looked up by name must equal the one the test is linked to, so callers who load
    // the library at run time reach the same function.
    EXPECT_EQ(machine::ProcAs<decltype(&CommonPropertySheetUIW)>(GetProcAddress(library.get(), "CommonPropertySheetUIW")),
              &CommonPropertySheetUIW);
}

}  // namespace
