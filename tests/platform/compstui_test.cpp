// The common property-sheet UI: callers add pages through the sheet's
// function, one a page of their own and one the standard tree-view page of
// their items; results set by the pages reach their caller and the frame.
#include "win/compstui.h"

#include <gtest/gtest.h>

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
    std::function<void(PROPSHEETUI_INFO&)> onInit;
    LONG initAnswer = 1;
    std::u16string title = u"Printing Preferences";
    std::vector<WORD> reasons;
    std::vector<SETRESULT_INFO> results;
    LPARAM destroyedWith = -1;
    HANDLE sheet = nullptr;
    PFNCOMPROPSHEET function = nullptr;
};

LONG CALLBACK CallerFunction(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    auto& caller = *reinterpret_cast<Caller*>(info->lParamInit);
    caller.reasons.push_back(info->Reason);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        caller.sheet = info->hComPropSheet;
        caller.function = info->pfnComPropSheet;
        if (caller.onInit) caller.onInit(*info);
        return caller.initAnswer;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = caller.title.data();
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        const auto& result = *reinterpret_cast<const SETRESULT_INFO*>(lParam);
        caller.results.push_back(result);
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
    Caller* caller = nullptr;
    HANDLE handle = nullptr;  // what the sheet answered for it
    LRESULT result = CPSUI_OK;
    int applied = 0;
};

INT_PTR CALLBACK OwnPageProc(HWND page, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        return TRUE;
    }
    if (msg != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != PSN_APPLY) return FALSE;
    auto& own = *reinterpret_cast<OwnPage*>(GetWindowLongPtrW(page, DWLP_USER));
    ++own.applied;
    own.caller->function(own.caller->sheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(own.handle), own.result);
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
}

// The items of a tree-view page: a drop-down list, an up-down number, a
// hidden item and an edit box, two levels deep.
struct Items {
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
    OPTPARAM papers[2] = {};
    OPTTYPE paperType{};
    OPTTYPE copiesType{};
    OPTTYPE ownerType{};
    OPTITEM items[5] = {};
    DLGPAGE page{};
    COMPROPSHEETUI sheet{};
    std::vector<WORD> reasons;  // of the callback
    LONG applyAnswer = CPSUICB_ACTION_NONE;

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
        items[0] = item(0, general, nullptr, 0);
        items[1] = item(1, paper, &paperType, 0);
        items[1].Sel = 1;
        items[2] = item(1, copies, &copiesType, 0);
        items[2].Sel = 3;
        items[3] = item(1, hidden, nullptr, OPTIF_HIDE);
        items[4] = item(1, owner, &ownerType, 0);
        items[4].pSel = ownerName;
        page = DLGPAGE{sizeof(DLGPAGE), 0, nullptr, tabName, 0, {}};
        page.DlgTemplateID = DP_STD_TREEVIEWPAGE;
        sheet.cbSize = sizeof(COMPROPSHEETUI);
        sheet.hInstCaller = windowtest::TestModule();
        sheet.UserData = reinterpret_cast<ULONG_PTR>(this);
        sheet.pfnCallBack = Callback;
        sheet.pOptItem = items;
        sheet.cOptItem = 5;
        sheet.pDlgPage = &page;
        sheet.cDlgPage = 1;
        sheet.pOptItemName = root;
    }

    static LONG CALLBACK Callback(PCPSUICBPARAM param)
    {
        auto& self = *reinterpret_cast<Items*>(param->UserData);
        self.reasons.push_back(param->Reason);
        EXPECT_EQ(param->pOptItem, self.items);
        return param->Reason == CPSUICB_REASON_APPLYNOW ? self.applyAnswer : CPSUICB_ACTION_NONE;
    }
};

// The tree's texts, depth first, indented by level.
std::vector<std::u16string> TreeTexts(HWND tree, HTREEITEM first = TVI_ROOT, int depth = 0)
{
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
        request.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&request));
        texts.push_back(std::u16string(static_cast<std::size_t>(depth) * 2, u' ') + text);
        for (auto& child : TreeTexts(tree, item, depth + 1)) texts.push_back(std::move(child));
    }
    return texts;
}

class CommonSheetTest : public windowtest::UserInterfaceTest {
protected:
    std::vector<BYTE> pageTemplate_ =
        windowtest::DialogBytes(WS_CHILD, 180, 100, u"Basic", {windowtest::Control(0x81, 301, u"", 7, 7, 80, 14)});

    PROPSHEETPAGEW OwnPageOf(OwnPage& own) const
    {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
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
        own.handle = reinterpret_cast<HANDLE>(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                                   reinterpret_cast<LPARAM>(&psp), 0));
        treeHandle = reinterpret_cast<HANDLE>(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                                   reinterpret_cast<LPARAM>(&items.sheet),
                                                                   reinterpret_cast<LPARAM>(&added)));
        EXPECT_EQ(info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
    };
    std::vector<std::u16string> tree;
    std::u16string title;
    machine::ui::SetScenario([&](ModalKind kind, HWND sheet) {
        ASSERT_EQ(kind, ModalKind::PropertySheet);
        title = machine::ui::Text(sheet);
        EXPECT_NE(machine::ui::Item(sheet, 301), nullptr) << "the caller's own page shows first";
        ASSERT_TRUE(machine::ui::Activate(sheet, 1));
        tree = TreeTexts(machine::ui::Item(sheet, CPSUI_TREEVIEW_ID));
        // Adding once the sheet shows is refused.
        const PROPSHEETPAGEW late = OwnPageOf(own);
        SetLastError(0);
        EXPECT_EQ(caller.function(caller.sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&late), 0), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_STATE));
        EXPECT_TRUE(machine::ui::Ok(sheet));
    });

    DWORD result = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), &result), CPSUI_OK);

    ASSERT_NE(own.handle, nullptr);
    ASSERT_NE(treeHandle, nullptr);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(title, u"Printing Preferences");
    EXPECT_EQ(tree, (std::vector<std::u16string>{u"Document Setup", u"  General", u"    Paper Size: Letter",
                                                 u"    Copies: 3", u"    Job Owner: alice"}));
    EXPECT_EQ(items.reasons, (std::vector<WORD>{CPSUICB_REASON_SETACTIVE, CPSUICB_REASON_KILLACTIVE,
                                                CPSUICB_REASON_APPLYNOW}));
    EXPECT_EQ(own.applied, 1);
    ASSERT_EQ(caller.results.size(), 1u);
    EXPECT_EQ(caller.results[0].hSetResult, own.handle);
    EXPECT_EQ(caller.results[0].Result, CPSUI_OK);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK)) << "the caller's Result comes back";
    EXPECT_EQ(caller.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                                 PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}));
    EXPECT_EQ(caller.destroyedWith, TRUE);
    // The handles die with the sheet.
    SetLastError(0);
    EXPECT_EQ(caller.function(caller.sheet, CPSFUNC_GET_PAGECOUNT, 0, 0), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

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
        ASSERT_TRUE(machine::ui::Activate(sheet, 1));
        firstOkRefused = !machine::ui::Ok(sheet);
        items.applyAnswer = CPSUICB_ACTION_ITEMS_APPLIED;
        EXPECT_TRUE(machine::ui::Ok(sheet));
    });
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
              CPSUI_RESTARTWINDOWS);
    EXPECT_TRUE(firstOkRefused);
    ASSERT_FALSE(caller.results.empty());
    EXPECT_EQ(caller.results.back().Result, CPSUI_RESTARTWINDOWS);
}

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
    EXPECT_TRUE(root.results.empty());
    EXPECT_EQ(child.reasons.back(), PROPSHEETUI_REASON_DESTROY);
    EXPECT_EQ(root.reasons.back(), PROPSHEETUI_REASON_DESTROY);
}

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
        Items items;
        c.spoil(items);
        Caller caller;
        LONG code = 0;
        LONG_PTR handle = -1;
        caller.onInit = [&](PROPSHEETUI_INFO& info) {
            handle = info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                          reinterpret_cast<LPARAM>(&items.sheet), reinterpret_cast<LPARAM>(&code));
        };
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
                  ERR_CPSUI_NO_PROPSHEETPAGE)
            << c.name;
        EXPECT_EQ(handle, 0) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST_F(CommonSheetTest, SheetFailsOrCancelsAsItsCallerAndTheUserDecide)
{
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
        unused.caller = &caller;
        caller.initAnswer = c.initAnswer;
        caller.onInit = [&](PROPSHEETUI_INFO& info) {
            if (!c.addPage) return;
            const PROPSHEETPAGEW psp = OwnPageOf(unused);
            info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&psp), 0);
        };
        if (c.scenario) machine::ui::SetScenario([](ModalKind, HWND sheet) { machine::ui::Ok(sheet); });
        else machine::ui::ClearScenario();
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
                  c.expected)
            << c.name;
        EXPECT_EQ(caller.destroyedWith, c.destroyedWith) << c.name;
    }

    SetLastError(0);
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, nullptr), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    machine::SetFault("CommonPropertySheetUIW", ERROR_NOT_ENOUGH_MEMORY, 1);
    Caller caller;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, CallerFunction, reinterpret_cast<LPARAM>(&caller), nullptr),
              ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(caller.reasons.empty()) << "a failed call calls no caller";
}

TEST_F(CommonSheetTest, SheetIsFoundInItsLibraryByName)
{
    win::ScopedModule library(LoadLibraryW(u"compstui.dll"));
    ASSERT_TRUE(library) << GetLastError();
    EXPECT_EQ(machine::ProcAs<decltype(&CommonPropertySheetUIW)>(GetProcAddress(library.get(), "CommonPropertySheetUIW")),
              &CommonPropertySheetUIW);
}

}  // namespace
