// The common dialogs as modal loops the scenario answers.
#include "win/commdlg.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/gdi.h"
#include "window_table.h"

namespace platform::windows {
namespace {

// Runs the open, save, colour and font dialogs as modal loops that end when something else answers
// them. An exported call checks the caller's structure and enters Run, which creates a window,
// lists it in a table shared under a mutex and blocks in machine::ui::RunModal until the entry is
// marked ended. The Choose functions write their answer into the caller's structure first and mark
// the entry last, since marking lets Run go on. Run then takes the result, removes the entry and
// destroys the window. Failure details travel apart from the result, in a per-thread code that
// CommDlgExtendedError returns.
enum class CommonKind { Open, Save, Color, Font };

// The entry of one running dialog. The structure behind data is borrowed, and Run's caller keeps
// it alive by being blocked in the call. A copied entry still points at that same structure, so
// writes through the copy reach the caller.
struct Common {
    CommonKind kind;
    void* data;  // the caller's OPENFILENAMEW, CHOOSECOLORW or CHOOSEFONTW
    // Once this is set, the Choose functions and CommonDialogOk refuse another answer.
    bool ended = false;
    BOOL result = FALSE;
};

// The lock covers the map and the fields of its entries, so a pointer from Lookup may be used only
// while it is held.
struct CommonTable {
    std::mutex lock;
    std::map<HWND, Common> dialogs;
};

CommonTable& Commons()
{
    // Allocated once and never deleted, so the table stays usable while static objects are
    // destroyed at exit.
    static auto* table = new CommonTable;
    return *table;
}

thread_local DWORD t_extendedError = 0;

// The caller must already hold t.lock.
Common* Lookup(CommonTable& t, HWND window)
{
    auto it = t.dialogs.find(window);
    return it == t.dialogs.end() ? nullptr : &it->second;
}

// Only marks the entry; Run does the closing when its loop sees the mark. It takes the lock
// itself, and std::mutex is not recursive, so callers must have released it. A window without an
// entry is ignored.
void End(HWND window, BOOL result)
{
    CommonTable& t = Commons();
    std::lock_guard guard(t.lock);
    if (Common* c = Lookup(t, window)) {
        c->ended = true;
        c->result = result;
    }
}

// The kind must match too: a folder's path gives false when a file is wanted, and the reverse.
bool Exists(const std::u16string& path, bool folder)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return folder ? (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Writes the chosen path into the structure; false (with the extended
// error) when a buffer is too small.
bool StoreFile(OPENFILENAMEW& ofn, std::u16string path)
{
    // Index where the file name starts: 8 for "C:\docs\a.txt", 0 for a path without a separator.
    std::size_t name = path.find_last_of(u"\\/");
    name = name == std::u16string::npos ? 0 : name + 1;
    // The search for a dot starts at the name, so a dotted folder does not count: "C:\v1.2\notes"
    // with "txt" becomes "C:\v1.2\notes.txt".
    if (ofn.lpstrDefExt && ofn.lpstrDefExt[0] && path.find(u'.', name) == std::u16string::npos) {
        path.push_back(u'.');
        path.append(ofn.lpstrDefExt);
    }
    // One more than the length, for the terminating zero: nMaxFile 260 takes at most 259
    // characters.
    if (!ofn.lpstrFile || path.size() + 1 > ofn.nMaxFile) {
        // The size needed goes into the first two bytes of the buffer.
        if (ofn.lpstrFile && ofn.nMaxFile >= 1) ofn.lpstrFile[0] = static_cast<WCHAR>(path.size() + 1);
        t_extendedError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    path.copy(ofn.lpstrFile, path.size());
    ofn.lpstrFile[path.size()] = 0;
    // The first search decides whether the name has a dot at all; if so, the last dot of the path
    // lies in the name as well. "a.tar.gz" gives extension offset 6, and a name without a dot
    // gives the offset of the terminating zero.
    const std::size_t dot = path.find(u'.', name);
    const std::size_t lastDot = path.rfind(u'.');
    ofn.nFileOffset = static_cast<WORD>(name);
    ofn.nFileExtension = static_cast<WORD>(dot == std::u16string::npos ? path.size() : lastDot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        const std::u16string title = path.substr(name);
        // A long title is cut to fit, with one place kept for the zero. The test for a size above
        // 0 keeps this subtraction from wrapping.
        const std::size_t n = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
        title.copy(ofn.lpstrFileTitle, n);
        ofn.lpstrFileTitle[n] = 0;
    }
    return true;
}

BOOL Run(CommonKind kind, HWND owner, const char16_t* title, void* data, UINT_PTR(CALLBACK* hook)(HWND, UINT, WPARAM, LPARAM),
         bool explorerHook = false)
{
    t_extendedError = 0;
    // A null owner is allowed, but a handle that is no window fails before anything is created.
    if (owner && !IsWindow(owner)) {
        t_extendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The owner may be a child control; it is the top-level window around it that gets disabled.
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, u"#32770", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                  0, 0, 400, 300, root, nullptr, nullptr, nullptr);
    if (!window) {
        t_extendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    {
        CommonTable& t = Commons();
        std::lock_guard guard(t.lock);
        // The entry must exist before the hook runs and the loop starts, because the loop's test
        // takes a missing entry for an ended dialog.
        t.dialogs[window] = Common{kind, data};
    }
    // An open or save dialog has its OK button (IDOK), whose text a hook
    // may change and the scenario sees.
    if (kind == CommonKind::Open || kind == CommonKind::Save)
        CreateWindowExW(0, u"Button", kind == CommonKind::Open ? u"&Open" : u"&Save",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 330, 270, 60, 20, window,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDOK)), nullptr, nullptr);
    // An Explorer-style hook runs a child dialog of the common dialog: it is
    // initialised with the structure, then told that the dialog is ready.
    HWND hookWindow = window;
    if (hook && explorerHook)
        hookWindow = CreateWindowExW(0, u"#32770", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window, nullptr, nullptr,
                                     nullptr);
    // The table's lock is not held here, so a hook may call functions that take it.
    if (hook && hookWindow) hook(hookWindow, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(data));
    if (hook && explorerHook && hookWindow) {
        OFNOTIFYW ready{};
        ready.hdr.hwndFrom = window;
        ready.hdr.code = CDN_INITDONE;
        ready.lpOFN = static_cast<LPOPENFILENAMEW>(data);
        hook(hookWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&ready));
    }
    // Remembers whether this call did the disabling, so that an owner already disabled, say by an
    // outer dialog, stays so afterwards.
    const bool disabledOwner = root && IsWindowEnabled(root);
    if (disabledOwner) EnableWindow(root, FALSE);
    const auto ended = [window] {
        CommonTable& t = Commons();
        std::lock_guard guard(t.lock);
        Common* c = Lookup(t, window);
        return !c || c->ended;
    };
    const machine::ui::ModalKind modal = kind == CommonKind::Open   ? machine::ui::ModalKind::OpenFile
                                         : kind == CommonKind::Save ? machine::ui::ModalKind::SaveFile
                                         : kind == CommonKind::Color ? machine::ui::ModalKind::Color
                                                                     : machine::ui::ModalKind::Font;
    // The last argument lets RunModal end the dialog as cancelled. Its return value is only
    // recorded; the result comes from the entry.
    const bool answered = machine::ui::RunModal(modal, window, ended, [window] { End(window, FALSE); });
    BOOL result = FALSE;
    {
        CommonTable& t = Commons();
        std::lock_guard guard(t.lock);
        if (Common* c = Lookup(t, window)) result = c->result;
        t.dialogs.erase(window);
    }
    // The owner is enabled before the dialog goes, so that activation can return to it. It may
    // have been destroyed during the loop, hence the check.
    if (disabledOwner && IsWindow(root)) EnableWindow(root, TRUE);
    DestroyWindow(window);
    machine::ui::Record({modal, window, 0, answered, result});
    return result;
}

// A structure of the size its call knows; else CDERR_STRUCTSIZE.
template <class T>
bool SizeIsKnown(const T* block)
{
    // A null block fails like a wrong size. Success also clears the error left by an earlier call
    // on this thread.
    t_extendedError = block && block->lStructSize == sizeof(T) ? 0 : CDERR_STRUCTSIZE;
    return t_extendedError == 0;
}

// A hook or template flag without its hook procedure or template name:
// CDERR_NOHOOK or CDERR_NOTEMPLATE, before any window is made.
template <class Hook>
bool FlagsAreBacked(DWORD flags, DWORD hookFlag, Hook hook, DWORD templateFlag, LPCWSTR templateName)
{
    // The hook is tested first, so when both are lacking the error is CDERR_NOHOOK.
    if ((flags & hookFlag) && !hook) {
        t_extendedError = CDERR_NOHOOK;
        return false;
    }
    if ((flags & templateFlag) && !templateName) {
        t_extendedError = CDERR_NOTEMPLATE;
        return false;
    }
    return true;
}

BOOL RunFile(LPOPENFILENAMEW ofn, bool save)
{
    // Comes first, since the other fields can be relied on only when the size matches.
    if (!SizeIsKnown(ofn)) return FALSE;
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        t_extendedError = CDERR_NOHOOK;
        return FALSE;
    }
    const char16_t* title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? u"Save As" : u"Open");
    // A hook pointer without OFN_ENABLEHOOK is ignored. OFN_EXPLORER decides whether the hook gets
    // a child window or the dialog itself.
    return Run(save ? CommonKind::Save : CommonKind::Open, ofn->hwndOwner, title, ofn,
               (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr, (ofn->Flags & OFN_EXPLORER) != 0);
}

}  // namespace

// Also true for an ended dialog until Run removes its entry.
bool IsCommonDialog(HWND window)
{
    CommonTable& t = Commons();
    std::lock_guard guard(t.lock);
    return Lookup(t, window) != nullptr;
}

bool CommonDialogCancel(HWND window)
{
    if (!IsCommonDialog(window)) return false;
    End(window, FALSE);
    return true;
}

// A file dialog goes through ChooseFile, so the same path checks apply and false leaves it open.
// Colour and font dialogs accept the structure as it stands.
bool CommonDialogOk(HWND window)
{
    Common copy{};
    {
        CommonTable& t = Commons();
        std::lock_guard guard(t.lock);
        Common* c = Lookup(t, window);
        if (!c || c->ended) return false;
        // Copied so that the lock is free again before ChooseFile or End takes it.
        copy = *c;
    }
    if (copy.kind == CommonKind::Open || copy.kind == CommonKind::Save) {
        // The name already in the file box.
        const auto* ofn = static_cast<const OPENFILENAMEW*>(copy.data);
        if (!ofn->lpstrFile || !ofn->lpstrFile[0]) return false;
        return machine::ui::ChooseFile(window, ofn->lpstrFile);
    }
    End(window, TRUE);
    return true;
}

}  // namespace platform::windows

using namespace platform::windows;

namespace machine::ui {

// True means that the dialog ended, not that the path was stored: with a buffer too small it ends
// with FALSE and FNERR_BUFFERTOOSMALL.
bool ChooseFile(HWND dialog, std::u16string_view path, DWORD filterIndex)
{
    Common copy{};
    {
        CommonTable& t = Commons();
        std::lock_guard guard(t.lock);
        Common* c = Lookup(t, dialog);
        if (!c || c->ended || (c->kind != CommonKind::Open && c->kind != CommonKind::Save)) return false;
        copy = *c;
    }
    auto& ofn = *static_cast<OPENFILENAMEW*>(copy.data);
    // The copy is needed because CommonDialogOk passes a view of lpstrFile, the very buffer
    // StoreFile overwrites.
    std::u16string chosen(path);
    if (chosen.empty()) return false;
    // The dialog stays open (as it does after telling the user) on a file
    // or folder that must exist and does not.
    const std::size_t cut = chosen.find_last_of(u"\\/");
    const std::u16string folder = cut == std::u16string::npos ? std::u16string() : chosen.substr(0, cut);
    // "C:\a.txt" leaves the folder "C:", which the second condition accepts as a drive without
    // looking it up.
    if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() && !Exists(folder, true) &&
        !(folder.size() == 2 && folder[1] == u':'))
        return false;
    if (copy.kind == CommonKind::Open && (ofn.Flags & OFN_FILEMUSTEXIST) && !Exists(chosen, false)) return false;
    // Zero keeps the filter the caller set.
    if (filterIndex) ofn.nFilterIndex = filterIndex;
    // The path is stored before End marks the entry, as Run may return to the caller from then on.
    End(dialog, StoreFile(ofn, chosen) ? TRUE : FALSE);
    return true;
}

bool ChooseColor(HWND dialog, COLORREF color)
{
    Common copy{};
    {
        CommonTable& t = Commons();
        std::lock_guard guard(t.lock);
        Common* c = Lookup(t, dialog);
        if (!c || c->ended || c->kind != CommonKind::Color) return false;
        copy = *c;
    }
    // Keeps the three colour bytes and clears the top one: 0x01FF0000 becomes 0x00FF0000.
    static_cast<CHOOSECOLORW*>(copy.data)->rgbResult = color & 0x00FFFFFFu;
    End(dialog, TRUE);
    return true;
}

bool ChooseFont(HWND dialog, std::u16string_view face, int points, bool bold)
{
    Common copy{};
    {
        CommonTable& t = Commons();
        std::lock_guard guard(t.lock);
        Common* c = Lookup(t, dialog);
        if (!c || c->ended || c->kind != CommonKind::Font) return false;
        copy = *c;
    }
    auto* cf = static_cast<CHOOSEFONTW*>(copy.data);
    // A refused font leaves the dialog open and the structure untouched. The face must be shorter
    // than LF_FACESIZE to leave room for its zero.
    if (face.empty() || face.size() >= LF_FACESIZE || points <= 0) return false;
    if ((cf->Flags & CF_LIMITSIZE) && (points < cf->nSizeMin || points > cf->nSizeMax)) return false;
    LOGFONTW& font = *cf->lpLogFont;
    // Clearing the whole array also supplies the terminating zero, which copy does not write.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), WCHAR{0});
    face.copy(font.lfFaceName, face.size());
    constexpr int kScreenDpi = 96;
    // A negative height asks for character height rather than cell height: 12 points give 12 * 96
    // / 72 = 16, stored as -16.
    font.lfHeight = -MulDiv(points, kScreenDpi, 72);
    font.lfWidth = 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // Held in tenths of a point, so 12 points are 120.
    cf->iPointSize = points * 10;
    End(dialog, TRUE);
    return true;
}

}  // namespace machine::ui

extern "C" {

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW unnamedParam1) { return RunFile(unnamedParam1, false); }

BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW unnamedParam1) { return RunFile(unnamedParam1, true); }

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW unnamedParam1)
{
    if (!SizeIsKnown(unnamedParam1)) return FALSE;
    auto* cc = unnamedParam1;
    if (!FlagsAreBacked(cc->Flags, CC_ENABLEHOOK, cc->lpfnHook, CC_ENABLETEMPLATE, cc->lpTemplateName)) return FALSE;
    // Without CC_RGBINIT the colour starts as black, which is what a plain OK then returns.
    if (!(cc->Flags & CC_RGBINIT)) cc->rgbResult = 0;
    return Run(CommonKind::Color, cc->hwndOwner, u"Color", cc, (cc->Flags & CC_ENABLEHOOK) ? cc->lpfnHook : nullptr);
}

BOOL WINAPI ChooseFontW(LPCHOOSEFONTW unnamedParam1)
{
    if (!SizeIsKnown(unnamedParam1)) return FALSE;
    auto* cf = unnamedParam1;
    // ChooseFont writes through this pointer without testing it, so null has to be refused here.
    if (!cf->lpLogFont) {
        t_extendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!FlagsAreBacked(cf->Flags, CF_ENABLEHOOK, cf->lpfnHook, CF_ENABLETEMPLATE, cf->lpTemplateName)) return FALSE;
    // No size could satisfy such limits.
    if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMin > cf->nSizeMax) {
        t_extendedError = CFERR_MAXLESSTHANMIN;
        return FALSE;
    }
    return Run(CommonKind::Font, cf->hwndOwner, u"Font", cf, (cf->Flags & CF_ENABLEHOOK) ? cf->lpfnHook : nullptr);
}

// Reading does not clear the code; the next dialog call on this thread replaces it.
DWORD WINAPI CommDlgExtendedError() { return t_extendedError; }

}  // extern "C"
