// The common property-sheet UI: callers add pages through the sheet's
// function while the sheet is being made, then the pages are shown in the
// property-sheet frame; the standard tree-view page (compstui_treepage.cpp)
// lists and edits a caller's items.
#include "win/compstui.h"

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api_call.h"
#include "compstui_treepage.h"
#include "win/commctrl.h"

namespace {

using platform::compstui::TreePage;

// A caller function of the sheet with the record it is called with.
struct Caller {
    PFNPROPSHEETUI function = nullptr;
    PROPSHEETUI_INFO info{};
    std::size_t parent = 0;  // the caller that added it (the first: none)
};

struct Page {
    HANDLE handle = nullptr;
    HPROPSHEETPAGE page = nullptr;  // handed to the frame
    std::size_t caller = 0;         // the caller that added it
};

struct Sheet {
    HWND owner = nullptr;
    std::vector<Caller> callers;
    std::vector<HANDLE> callerHandles;  // by caller index
    std::vector<Page> pages;
    std::vector<std::unique_ptr<TreePage>> treePages;
    bool shown = false;  // pages can no longer be added
    HWND frame = nullptr;
};

// What a handed-out handle names: a caller's sheet handle or a page.
struct HandleEntry {
    std::shared_ptr<Sheet> sheet;
    bool isPage = false;
    std::size_t index = 0;  // caller or page index
};

struct Registry {
    std::recursive_mutex lock;
    std::map<HANDLE, HandleEntry> handles;
    ULONG_PTR next = 0x7C000010;
};

Registry& Handles()
{
    static auto* registry = new Registry;
    return *registry;
}

using Guard = std::lock_guard<std::recursive_mutex>;

HANDLE NewHandle(const std::shared_ptr<Sheet>& sheet, bool isPage, std::size_t index)
{
    Registry& r = Handles();
    Guard guard(r.lock);
    auto handle = reinterpret_cast<HANDLE>(r.next);
    r.next += 4;
    r.handles[handle] = HandleEntry{sheet, isPage, index};
    return handle;
}

bool Lookup(HANDLE handle, HandleEntry& out)
{
    Registry& r = Handles();
    Guard guard(r.lock);
    auto it = r.handles.find(handle);
    if (it == r.handles.end()) return false;
    out = it->second;
    return true;
}

void ForgetHandles(const Sheet* sheet)
{
    Registry& r = Handles();
    Guard guard(r.lock);
    for (auto it = r.handles.begin(); it != r.handles.end();)
        it = it->second.sheet.get() == sheet ? r.handles.erase(it) : std::next(it);
}

// The sheet being made on this thread, so that the frame's callback can
// tell it its window.
thread_local Sheet* g_making = nullptr;

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

LONG CallCaller(Sheet& sheet, std::size_t index, WORD reason, LPARAM lParam)
{
    Caller& caller = sheet.callers[index];
    caller.info.Reason = reason;
    // The record may be written by the caller; a copy keeps ours whole while
    // the caller adds more callers meanwhile.
    PROPSHEETUI_INFO info = caller.info;
    const LONG answer = caller.function(&info, lParam);
    sheet.callers[index].info.UserData = info.UserData;
    sheet.callers[index].info.Result = info.Result;
    return answer;
}

// Adds a caller and calls it with INIT; the caller's handle, or null when
// it refused (it is then told DESTROY).
HANDLE AddCaller(const std::shared_ptr<Sheet>& sheet, std::size_t parent, PFNPROPSHEETUI function, LPARAM initParam)
{
    const std::size_t index = sheet->callers.size();
    HANDLE handle = NewHandle(sheet, false, index);
    Caller caller;
    caller.function = function;
    caller.parent = parent;
    caller.info.cbSize = sizeof(PROPSHEETUI_INFO);
    caller.info.Version = PROPSHEETUI_INFO_VERSION;
    caller.info.hComPropSheet = handle;
    caller.info.pfnComPropSheet = ComPropSheet;
    caller.info.lParamInit = initParam;
    sheet->callers.push_back(caller);
    sheet->callerHandles.push_back(handle);
    if (CallCaller(*sheet, index, PROPSHEETUI_REASON_INIT, initParam) > 0) return handle;
    CallCaller(*sheet, index, PROPSHEETUI_REASON_DESTROY, FALSE);
    // Its pages stay in the list but are not shown: a refused caller is
    // left out as a whole.
    for (Page& page : sheet->pages)
        if (page.caller == index && page.page) {
            DestroyPropertySheetPage(page.page);
            page.page = nullptr;
        }
    return nullptr;
}

HANDLE AddPage(const std::shared_ptr<Sheet>& sheet, std::size_t caller, HPROPSHEETPAGE page)
{
    const std::size_t index = sheet->pages.size();
    HANDLE handle = NewHandle(sheet, true, index);
    sheet->pages.push_back(Page{handle, page, caller});
    return handle;
}

HANDLE AddTreePage(const std::shared_ptr<Sheet>& sheet, std::size_t caller, const COMPROPSHEETUI* cps, LONG* result)
{
    const LONG error = cps ? platform::compstui::CheckTreePage(*cps) : ERR_CPSUI_INVALID_LPARAM;
    if (result) *result = error ? error : 1;
    if (error) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto page = std::make_unique<TreePage>();
    HPROPSHEETPAGE made = platform::compstui::CreateTreePage(*page, *cps);
    if (!made) {
        if (result) *result = ERR_CPSUI_CREATEPROPPAGE_FAILED;
        return nullptr;
    }
    sheet->treePages.push_back(std::move(page));
    return AddPage(sheet, caller, made);
}

// ----- The sheet's function ---------------------------------------------------

LONG_PTR SetResult(const std::shared_ptr<Sheet>& sheet, HANDLE target, LRESULT result)
{
    HandleEntry entry;
    if (!Lookup(target, entry) || entry.sheet != sheet) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERR_CPSUI_GETLASTERROR;
    }
    // The result may be refused (fault switch "CPSFUNC_SET_RESULT"): nobody
    // is told and the caller sees -1 with the armed error.
    if (machine::FaultsArmed()) {
        if (const DWORD error = machine::TakeFault("CPSFUNC_SET_RESULT")) {
            SetLastError(error);
            return ERR_CPSUI_GETLASTERROR;
        }
    }
    // A page's result goes to the caller that added it; a caller's to the
    // caller that added that one (the sheet's own caller has none).
    const std::size_t to = entry.isPage       ? sheet->pages[entry.index].caller
                           : entry.index == 0 ? sheet->callers.size()
                                              : sheet->callers[entry.index].parent;
    if (to < sheet->callers.size()) {
        SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, target, result};
        CallCaller(*sheet, to, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
    }
    if (sheet->frame && IsWindow(sheet->frame)) {
        if (result == CPSUI_RESTARTWINDOWS) SendMessageW(sheet->frame, PSM_RESTARTWINDOWS, 0, 0);
        if (result == CPSUI_REBOOTSYSTEM) SendMessageW(sheet->frame, PSM_REBOOTSYSTEM, 0, 0);
    }
    return 1;
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2)
{
    HandleEntry entry;
    if (!Lookup(hComPropSheet, entry)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERR_CPSUI_GETLASTERROR;
    }
    // Pages and callers hang off a caller's handle; a page's handle only
    // takes its result.
    const std::shared_ptr<Sheet>& sheet = entry.sheet;
    const bool adding = Function == CPSFUNC_ADD_HPROPSHEETPAGE || Function == CPSFUNC_ADD_PROPSHEETPAGEW ||
                        Function == CPSFUNC_ADD_PCOMPROPSHEETUIW || Function == CPSFUNC_ADD_PFNPROPSHEETUIW;
    if (adding && entry.isPage) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (adding && sheet->shown) {
        SetLastError(ERROR_INVALID_STATE);
        return 0;
    }
    switch (Function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
        auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
        if (!page) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return reinterpret_cast<LONG_PTR>(AddPage(sheet, entry.index, page));
    }
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
        if (!psp) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        HPROPSHEETPAGE page = CreatePropertySheetPageW(psp);
        return page ? reinterpret_cast<LONG_PTR>(AddPage(sheet, entry.index, page)) : 0;
    }
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
        return reinterpret_cast<LONG_PTR>(AddTreePage(sheet, entry.index, reinterpret_cast<const COMPROPSHEETUI*>(lParam1),
                                                      reinterpret_cast<LONG*>(lParam2)));
    case CPSFUNC_ADD_PFNPROPSHEETUIW: {
        auto function = reinterpret_cast<PFNPROPSHEETUI>(lParam1);
        if (!function) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return reinterpret_cast<LONG_PTR>(AddCaller(sheet, entry.index, function, lParam2));
    }
    case CPSFUNC_GET_PAGECOUNT: {
        LONG_PTR count = 0;
        for (const Page& page : sheet->pages) count += page.page ? 1 : 0;
        return count;
    }
    case CPSFUNC_SET_RESULT: return SetResult(sheet, reinterpret_cast<HANDLE>(lParam1), static_cast<LRESULT>(lParam2));
    default: SetLastError(ERROR_INVALID_FUNCTION); return ERR_CPSUI_GETLASTERROR;
    }
}

int CALLBACK FrameMade(HWND frame, UINT message, LPARAM)
{
    if (message == PSCB_INITIALIZED && g_making) g_making->frame = frame;
    return 0;
}

LONG ResultOf(INT_PTR sheetResult)
{
    switch (sheetResult) {
    case 0: return CPSUI_CANCEL;
    case ID_PSRESTARTWINDOWS: return CPSUI_RESTARTWINDOWS;
    case ID_PSREBOOTSYSTEM: return CPSUI_REBOOTSYSTEM;
    default: return CPSUI_OK;
    }
}

// Tells every caller, the last added first, that the sheet is gone.
void Destroy(Sheet& sheet, bool ok)
{
    for (std::size_t i = sheet.callers.size(); i-- > 0;) CallCaller(sheet, i, PROPSHEETUI_REASON_DESTROY, ok);
}

// Makes the sheet with its callers' pages and shows it.
LONG Show(const std::shared_ptr<Sheet>& sheet, PFNPROPSHEETUI function, LPARAM lParam, LPDWORD pResult)
{
    const HWND owner = sheet->owner;
    const auto release = [&sheet] {
        for (Page& page : sheet->pages)
            if (page.page) DestroyPropertySheetPage(std::exchange(page.page, nullptr));
    };
    if (!AddCaller(sheet, 0, function, lParam)) {
        release();
        return ERR_CPSUI_GETLASTERROR;
    }
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = owner;
    if (CallCaller(*sheet, 0, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) <= 0) {
        Destroy(*sheet, false);
        release();
        return ERR_CPSUI_GETLASTERROR;
    }
    std::vector<HPROPSHEETPAGE> pages;
    for (const Page& page : sheet->pages)
        if (page.page) pages.push_back(page.page);
    if (pages.empty()) {
        Destroy(*sheet, false);
        return ERR_CPSUI_NO_PROPSHEETPAGE;
    }
    std::u16string title = header.pTitle ? header.pTitle : u"";
    PROPSHEETHEADERW frame{};
    frame.dwSize = sizeof frame;
    frame.dwFlags = PSH_USECALLBACK | ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0) |
                    ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0);
    frame.hwndParent = owner;
    frame.hInstance = header.hInst;
    frame.pszCaption = title.c_str();
    frame.nPages = static_cast<UINT>(pages.size());
    frame.phpage = pages.data();
    frame.pfnCallback = FrameMade;
    sheet->shown = true;
    Sheet* outer = std::exchange(g_making, sheet.get());
    const INT_PTR shown = PropertySheetW(&frame);  // the frame destroys the pages
    g_making = outer;
    sheet->frame = nullptr;
    for (Page& page : sheet->pages) page.page = nullptr;
    if (shown < 0) {
        const DWORD error = GetLastError();
        Destroy(*sheet, false);
        SetLastError(error);
        return ERR_CPSUI_CREATEPROPPAGE_FAILED;
    }
    const LONG result = ResultOf(shown);
    Destroy(*sheet, result != CPSUI_CANCEL);
    if (pResult) *pResult = static_cast<DWORD>(sheet->callers[0].info.Result);
    return result;
}

LONG Run(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, LPDWORD pResult)
{
    if (!function) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return ERR_CPSUI_GETLASTERROR;
    }
    auto sheet = std::make_shared<Sheet>();
    sheet->owner = owner;
    const LONG result = Show(sheet, function, lParam, pResult);
    ForgetHandles(sheet.get());
    return result;
}

}  // namespace

extern "C" {

LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult)
{
    return platform::LastErrorCall("CommonPropertySheetUIW", LONG{ERR_CPSUI_GETLASTERROR},
                                   [&] { return Run(hWndOwner, pfnPropSheetUI, lParam, pResult); });
}

}  // extern "C"

namespace {

// The library the core driver's user interface links for the sheet.
const machine::SystemModuleRegistration kCompstui{
    u"compstui.dll", {{"CommonPropertySheetUIW", machine::ExportOf(&CommonPropertySheetUIW)}}};

}  // namespace
