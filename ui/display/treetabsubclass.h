// The window subclasses of a tree tab (see treetab.h): what the standard
// tree-view page lacks. CButtonSubClass shows one label on the page's push
// buttons and widens a button to its label; CTreeViewSubClass gives the tree
// a context menu and F1 help; CTreeTabSubClass is the hook on the page
// window that the concrete tabs derive from.
//
// Error style: window-procedure results; nothing is thrown.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "controls/ctrlbase.h"

namespace Kvpf {

class CContextMenu;
class CSystemUIInfo;
class IDataMgr;

class CButtonSubClass : public CSubClassBase {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::u16string& GetLabel() const { return label_; }
    void SetLabel(const std::u16string& label) { label_ = label; }
    void AppendLabel(const std::u16string& text) { label_ += text; }
    void ClearLabel() { label_.clear(); }

private:
    std::u16string label_;
};

class CTreeViewSubClass : public CSubClassBase {
public:
    CTreeViewSubClass();
    ~CTreeViewSubClass() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Takes the menu over (the one held before is deleted) and the help path.
    void SetMenu(std::unique_ptr<CContextMenu> menu);
    void SetHelpPath(const std::u16string& path) { helpPath_ = path; }
    const std::u16string& GetHelpPath() const { return helpPath_; }
    CContextMenu* GetMenu() const { return menu_.get(); }

private:
    std::unique_ptr<CContextMenu> menu_;
    std::u16string helpPath_;
};

class CTreeTabSubClass : public CSubClassBase {
public:
    CTreeTabSubClass(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& tabName, HWND page);
    ~CTreeTabSubClass() override;
    // The page window gets its own procedure back.
    void Release();
    virtual bool IsOwnButton(HWND) { return false; }

protected:
    // Shows the tab's context menu ("MN_AdvancedContextMenu" with the tab's
    // help topic) at the screen point of a WM_CONTEXTMENU.
    void ShowTabContextMenu(LPARAM point);

    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
    std::string tabName_;
    HWND page_;
};

// The name of the context menu of both tree tabs.
inline constexpr const char* kAdvancedContextMenu = "MN_AdvancedContextMenu";

// The point of a WM_CONTEXTMENU: x and y as signed 16-bit values.
POINT ContextMenuPoint(LPARAM lParam);

}  // namespace Kvpf
