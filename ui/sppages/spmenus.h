// The popup menus of the special papers: the paper options of a set (with
// "NoChange" in front in a multiple edit), the papers in the device's trays
// applied to a set, the no-change entry and the tray-8 inserter. Choosing a
// paper switches the inserters off; with "CoverOptions" "Both" both covers
// follow the choice.
//
// Error style: Booleans; an unreadable setting counts as not "On".
#pragma once

#include <string>

#include "controls/menu.h"
#include "controls/menu_paperindevice.h"

namespace Kvpf {

class CMenuItems_SPPaper : public CMenuItems {
public:
    using CMenuItems::CMenuItems;
    void Build() override
    {
        CreatePaperDspInfo();
        CreateOwnItems();
    }
    bool OnSelect(UINT id) override;
    bool HasSeparatorAfter(DWORD option) override;
    // The separator after "NoChange" took one id.
    DWORD IdToIndex(DWORD offset) override;
    // Installs the paper info of the entry's feature (the no-change one in
    // a multiple edit) and binds it.
    virtual bool CreatePaperDspInfo();
    virtual bool IsEditingSeveral();
};

class CMenuItems_SPPaperInDevice : public CMenuItems_PaperInDevice {
public:
    using CMenuItems_PaperInDevice::CMenuItems_PaperInDevice;
    void SetFeatureNames() override;
    bool IsCurrentSelection(const TrayPaperRecord& record) override;
    bool ApplyTrayPaper(const TrayPaperRecord& record) override;

private:
    // The tray's paper on the set the feature names denote, a custom size
    // to that set's own custom width and length.
    bool ApplyToSet(const TrayPaperRecord& record, bool secondSet);
};

class CMenuAction_SPNoChange : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    bool OnSelect(UINT id) override;
    void CreateOwnItems() override;
    UINT GetMenuState() override;
    virtual bool IsNoChangeSet();
    virtual void SetNoChange();
};

class CMenuAction_SPTray8Inserter : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    bool OnSelect(UINT id) override;
    UINT GetMenuState() override;
};

}  // namespace Kvpf
