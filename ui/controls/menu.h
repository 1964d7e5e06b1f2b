// Popup menus built from the layout: a menu entry (layout type 24) lists
// option lists and action entries (25), separators (26) and nested menus
// (24). Every entry is a control without a window that owns the menu items
// it contributes and the range of command ids they carry. A menu is built
// when a button, summary box or right click opens it, tracked once with
// TrackPopupMenu and destroyed; the chosen id goes to the entry that owns it.
//
// Error style: Booleans; an entry that cannot be made is skipped.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "layout/layoutkinds.h"
#include "win/user.h"

namespace Kvpf {

// Masks and states of the items the entries add.
inline constexpr UINT kMenuItemMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;               // 19
inline constexpr UINT kMenuCaptionMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;  // 23

class CMenuEntry : public CCtrlBase {
public:
    // Binds the entry's feature at once, so it knows its state and value.
    CMenuEntry(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstId);
    ~CMenuEntry() override;

    // Entries are rebuilt for every opening, never refreshed.
    int Refresh() override { return 0; }

    virtual void Build() {}
    virtual WORD GetNextId() const { return nextId_; }
    virtual void InsertIntoMenu(HMENU menu);
    // True when the id is the entry's own (and was handled).
    virtual bool OnSelect(UINT id);
    virtual void AddMenuItem(UINT mask, UINT type, UINT state, const char16_t* text);
    virtual UINT StateToMenuState(DWORD state);
    // Pads the first item's text with blanks to about `width` pixels.
    virtual bool PadTextToWidth(HWND window, int width);
    virtual void CreateOwnItems() = 0;

    WORD GetFirstId() const { return firstId_; }
    const std::vector<std::unique_ptr<MENUITEMINFOW>>& Items() const { return items_; }

protected:
    bool OwnsId(UINT id) const { return id >= firstId_ && id < nextId_; }
    // The display info's state; 0 for an entry without a feature.
    DWORD EntryState();

    WORD firstId_;
    WORD nextId_;
    std::vector<std::unique_ptr<MENUITEMINFOW>> items_;
    std::u16string paddedCaption_;
};

class CMenu : public CMenuEntry {
public:
    using CMenuEntry::CMenuEntry;

    void Build() override;
    // Nested: the caption item opening a popup of the children's items.
    void InsertIntoMenu(HMENU menu) override;
    bool OnSelect(UINT id) override;
    void CreateOwnItems() override;
    // Tracks the children's items at the screen point; true when a chosen
    // item was handled.
    virtual bool TrackMenu(POINT point);
    // Opens the menu under the anchor window.
    virtual bool ShowAt(HWND anchor);
    virtual void CreateItems();
    virtual void DeleteItems();
    virtual void GetCaption(std::u16string& caption);
    virtual const std::list<std::unique_ptr<CMenuEntry>>& GetChildren() const { return children_; }
    virtual void AddChild(CMenuEntry* entry);

protected:
    std::list<std::unique_ptr<CMenuEntry>> children_;
    std::u16string caption_;
};

// "MN_ContextMenu": the help, context-help and versions entries of a right
// click, carrying the control's help topic.
class CContextMenu : public CMenu {
public:
    CContextMenu(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstId,
                 const std::string& helpTopic);

    void Build() override { CreateItems(); }
    void CreateItems() override;

private:
    std::string helpTopic_;
};

// One item per visible option of the entry's feature; choosing one selects
// the option under the constraints.
class CMenuItems : public CMenuEntry {
public:
    using CMenuEntry::CMenuEntry;

    void Build() override { CreateOwnItems(); }
    bool OnSelect(UINT id) override;
    void CreateOwnItems() override;
    virtual void GetItemText(std::u16string& text, DWORD option);
    virtual bool HasSeparatorAfter(DWORD) { return false; }
    virtual DWORD IdToIndex(DWORD offset) { return offset; }

protected:
    std::list<std::u16string> texts_;
};

// One item that runs the feature's "*Action:" (OpenDialog).
class CMenuAction : public CMenuEntry {
public:
    using CMenuEntry::CMenuEntry;

    void Build() override { CreateOwnItems(); }
    bool OnSelect(UINT id) override;
    void CreateOwnItems() override;
    virtual void GetCaption(std::u16string& caption);
    virtual UINT GetMenuState();

protected:
    std::u16string caption_;
};

// Opens the help topic it carries, whether F1 was used or not.
class CMenuActionHelp : public CMenuAction {
public:
    CMenuActionHelp(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstId,
                    const std::string& helpTopic);

    bool OnSelect(UINT id) override;

private:
    std::string helpTopic_;
};

class CMenuAction_OpenVersions : public CMenuAction {
public:
    using CMenuAction::CMenuAction;

    const std::u16string& GetValueText() override;
};

class CMenuSeparator : public CMenuEntry {
public:
    CMenuSeparator(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstId,
                   int = 0)
        : CMenuEntry(owner, dataMgr, dialog, name, firstId)
    {
    }

    void Build() override { CreateOwnItems(); }
    void CreateOwnItems() override;
};

}  // namespace Kvpf
