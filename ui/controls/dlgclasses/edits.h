// The edit boxes of particular tabs and dialogs: free-text boxes that check
// their characters against the device's codes (single-byte: passwords, IDs,
// addresses, form names; multi-byte: names, comments, user IDs, document
// names) and number boxes, each bound to one feature. What they check beyond
// the generic boxes comes with the page that uses them.
#pragma once

#include <string>

#include "controls/editbox.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

class CFavoriteDataCache;

// The user-ID boxes: multi-byte text under the user-ID rules of the job
// dialogs. A refused text shows message 24 on devices of type "MF", else
// message 05 with the box's title (as the document-name boxes).
class CEditBoxMBCS_UserID : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    void ShowInputError() override;
};

// The zoom value of the Basic tab: read-only while the application zoom is
// off; an accepted value is checked against the poster settings. A text that
// is no whole number within the zoom's range is refused whatever the
// application zoom holds (the base test), so nothing else is ever stored.
class CEditBox_ApplicationZoom : public CEditBox_Value {
public:
    using CEditBox_Value::CEditBox_Value;
    void OnUpdate(int bits, bool valueChanged) override;
    bool OnKillFocus(CMsgInfo& msg) override;
};
KVPF_SPECIFIC_CONTROL(CEditBox_FormFolder, CEditBoxMBCS);

// The name and comment boxes of the favorites editing dialog work on its
// data cache.
class CEditBoxMBCS_FavoriteCache : public CEditBoxMBCS {
public:
    CEditBoxMBCS_FavoriteCache(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               CFavoriteDataCache* cache)
        : CEditBoxMBCS(owner, dataMgr, dialog, name), cache_(cache)
    {
    }
    CFavoriteDataCache* GetDataCache() const { return cache_; }

private:
    CFavoriteDataCache* cache_;
};


}  // namespace Kvpf
