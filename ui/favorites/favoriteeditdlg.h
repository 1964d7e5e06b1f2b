// The edit-favorites dialog "DLG_D048_EditSetting" of the PCL/PLW interface:
// the stored favorites (presets included) in their order, which the user
// moves, renames, comments, deletes, imports from and exports to ".kvj"
// files, with the settings of the selected favorite in a tree.
//
// Everything happens on the dialog's working copy (CFavoriteEditCache) and
// reaches the favorites store only when the dialog closes with OK: renames
// (through temporary names, so favorites that swap names keep their own
// values and comments), deletions, imported favorites, comments and the
// order. Cancel writes nothing, a deleted favorite included.
//
// Error style: Booleans and the controls' LRESULTs; user errors are the
// numbered constraint messages 24, 36 and 57; store writes report nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/editbox.h"
#include "controls/listbox.h"
#include "controls/dlgclasses/buttons.h"
#include "controls/dlgclasses/edits.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"
#include "display/dspdlg.h"
#include "controls/dspinfo.h"
#include "favorites/favoritecache.h"

namespace Kvpf {

// The working copy of the edit dialog. It remembers which entries stand for
// stored favorites (by object, not by name: names change in the dialog and
// an imported entry may carry the name of a stored one) and which stored
// favorites the user deleted.
class CFavoriteEditCache : public CFavoriteDataCache {
public:
    explicit CFavoriteEditCache(IDataMgr* dataMgr);

    // The entry came from the store when the dialog opened.
    bool IsStoredEntry(const CFavoriteEntry* entry) const { return storedEntries_.count(entry) != 0; }
    bool IsPresetEntry(const CFavoriteEntry* entry);
    // Removes the selected user favorite from the list (the store forgets it
    // on OK); the selection moves to the default preset. False for a preset
    // or without a selection.
    bool RemoveSelected();
    // The selected entry's values and single values by the entry, not by
    // its name: a stored favorite's from the store under its stored name,
    // an imported one's from its value map.
    bool GetSelectedValues(FavoriteValueMap& values) override;
    bool GetSelectedValue(const std::string& feature, std::u16string& value, bool& isDefault) override;
    // True when two entries share a current name; `name` is that name.
    bool HasDuplicateName(std::u16string& name) const;
    // Writes every change of the visit to the store.
    void WriteChanges();
    // The name of the default preset ("FavoriteDefaultList"'s default).
    std::u16string DefaultPresetName();
    IDataMgr* DataMgr() const { return editDataMgr_; }
    // The settings the favorite tree being built shows a line for: each
    // shows once, where the tree first meets it.
    std::set<std::string>& TreeShownFeatures() { return treeShownFeatures_; }

private:
    IDataMgr* editDataMgr_;
    std::set<std::string> treeShownFeatures_;
    std::set<const CFavoriteEntry*> storedEntries_;
    std::vector<std::u16string> deleted_;
};

// The cache a control was handed, when it is the edit dialog's.
CFavoriteEditCache* EditCacheOf(CFavoriteDataCache* cache);

class CDlgEditSetting : public CDspDlg {
public:
    CDlgEditSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    ~CDlgEditSetting() override;

    LRESULT OnDestroy(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;
    CFavoriteEditCache* Cache() const { return cache_.get(); }

private:
    std::unique_ptr<CFavoriteEditCache> cache_;
    bool okPressed_ = false;
};

// The state rules of the dialog's buttons and edit boxes.
class CCstHandler_EditSetting : public CCstHandler_Override {
public:
    CCstHandler_EditSetting(ICstHandler* wrapped, IDataMgr* dataMgr, CFavoriteDataCache* cache)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr), cache_(cache)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;
    // The action for the feature by the rules; also what GetFeatureConstraint
    // answers.
    std::int32_t GetFeatureAction(const std::string& feature);

private:
    IDataMgr* dataMgr_;
    CFavoriteDataCache* cache_;
};

// What every button of the dialog shares: its own state rules.
class CButton_EditSettingBase : public CButton_FavoriteCache, public COwnedCstHandler {
public:
    using CButton_FavoriteCache::CButton_FavoriteCache;
    bool Initialize(CToolTip* toolTip) override;
    // Dimmed for what the list leaves it to act on, as its handler says.
    DWORD OwnDimming() override;

protected:
    CFavoriteEditCache* EditCache() { return EditCacheOf(GetDataCache()); }
};

// Up and Down move the selected entry by one place.
class CButton_FavoriteMove : public CButton_EditSettingBase {
public:
    CButton_FavoriteMove(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         const std::string& pageName, CFavoriteDataCache* cache, int step)
        : CButton_EditSettingBase(owner, dataMgr, dialog, name, pageName, cache), step_(step)
    {
    }
    void Update() override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    int step_;
};

class CButton_FavoriteUp : public CButton_FavoriteMove {
public:
    CButton_FavoriteUp(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       const std::string& pageName, CFavoriteDataCache* cache)
        : CButton_FavoriteMove(owner, dataMgr, dialog, name, pageName, cache, -1)
    {
    }
};

class CButton_FavoriteDown : public CButton_FavoriteMove {
public:
    CButton_FavoriteDown(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         const std::string& pageName, CFavoriteDataCache* cache)
        : CButton_FavoriteMove(owner, dataMgr, dialog, name, pageName, cache, 1)
    {
    }
};

class CButton_FavoriteDelete : public CButton_EditSettingBase {
public:
    using CButton_EditSettingBase::CButton_EditSettingBase;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

// The list's options: one per entry, its current name as the text.
class CDspInfo_SelectFavoriteListEdit : public CDspInfo_SelectFavoriteList {
public:
    using CDspInfo_SelectFavoriteList::CDspInfo_SelectFavoriteList;
    bool Initialize(const std::string& feature) override;
    bool UpdateOptionStates() override;
    bool UpdateValue() override;
    bool SelectOption(CCstMessageCreator* messages, DWORD position) override;
    DWORD GetCurrentIndex() const override { return current_; }
    void SetCurrentIndex(DWORD index) override { current_ = index; }
    virtual void FillOptions();

private:
    DWORD current_ = 0;
};

// The owner-drawn list of the favorites with their icons.
class CListBox_FavoriteList : public CListBox {
public:
    CListBox_FavoriteList(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          int textKind, CFavoriteDataCache* cache)
        : CListBox(owner, dataMgr, dialog, name, textKind), cache_(cache)
    {
    }
    ~CListBox_FavoriteList() override;
    CFavoriteDataCache* GetDataCache() const { return cache_; }

    bool Initialize(CToolTip* toolTip) override;
    void OnUpdate(int bits, bool valueChanged) override;
    DWORD GetCtrlState() override;
    LRESULT OnSelChange(CMsgInfo& msg) override;
    void DrawItemIcon(const DRAWITEMSTRUCT& item, DWORD option) override;
    void DrawItemText(const DRAWITEMSTRUCT& item, DWORD option) override;

private:
    CFavoriteDataCache* cache_;
    std::int32_t rowHeight_ = 0;
    std::unique_ptr<CDspInfo> ownedInfo_;
};

// The name and comment boxes' display information: the selected entry's
// name or comment.
class CDspInfo_FavoriteNameEdit : public CDspInfo_Text {
public:
    CDspInfo_FavoriteNameEdit(IDataMgr* dataMgr, ICstHandler* handler, CFavoriteDataCache* cache)
        : CDspInfo_Text(dataMgr, handler), cache_(cache)
    {
    }
    bool UpdateValue() override;

private:
    CFavoriteDataCache* cache_;
};

class CDspInfo_FavoriteCommentEdit : public CDspInfo_Text {
public:
    CDspInfo_FavoriteCommentEdit(IDataMgr* dataMgr, ICstHandler* handler, CFavoriteDataCache* cache)
        : CDspInfo_Text(dataMgr, handler), cache_(cache)
    {
    }
    bool UpdateValue() override;
    bool ApplyValue() override;

private:
    CFavoriteDataCache* cache_;
};

// What both edit boxes share: their own state rules and display
// information, and the cut of typed text to the feature's byte limit.
class CEditBox_FavoriteEditBase : public CEditBoxMBCS_FavoriteCache, public COwnedCstHandler {
public:
    using CEditBoxMBCS_FavoriteCache::CEditBoxMBCS_FavoriteCache;
    bool Initialize(CToolTip* toolTip) override;
    // Dimmed for what the list leaves it to act on, as its handler says.
    DWORD OwnDimming() override;
    bool OnChange(CMsgInfo& msg) override;
    // Alt+D does not leave a box whose text does not validate; other keys
    // take the usual hot-key path.
    LRESULT WindowProc(CMsgInfo& msg) override;

protected:
    virtual CDspInfo* MakeDspInfo(ICstHandler* handler) = 0;
    CFavoriteEditCache* EditCache() { return EditCacheOf(GetDataCache()); }
    // Shows a message with the guard flag set, then gives the box the focus.
    void Refuse(int message, const std::u16string& name);
};

class CEditBox_SettingName : public CEditBox_FavoriteEditBase {
public:
    using CEditBox_FavoriteEditBase::CEditBox_FavoriteEditBase;
    bool Validate() override;
    bool OnKillFocus(CMsgInfo& msg) override;
    // Length, characters and not all blanks.
    virtual bool IsValidLength(const std::u16string& text);

protected:
    CDspInfo* MakeDspInfo(ICstHandler* handler) override;
};

class CEditBox_CommentEdit : public CEditBox_FavoriteEditBase {
public:
    using CEditBox_FavoriteEditBase::CEditBox_FavoriteEditBase;
    bool Validate() override;
    bool OnKillFocus(CMsgInfo& msg) override;

protected:
    CDspInfo* MakeDspInfo(ICstHandler* handler) override;
};

}  // namespace Kvpf
