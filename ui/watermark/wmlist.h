// The named watermarks as the pages show them: the predefined ones of the
// description first, then the user's in their stored order. GetInstance
// gives the list of the data manager's printer (its user store key and its
// description's folder): made on the printer's first call, its stores
// rebuilt from the call's data manager on later ones, kept until the process
// ends. Printers of other descriptions never see each other's watermarks.
// Every operation takes the data manager it works on.
//
// Error style: HRESULT (S_OK or E_FAIL) where named so, else values. The
// list shows no messages; the pages do.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CWaterMarkPreDef;
class CWaterMarkUserDef;
class IDataMgr;

class CWaterMarkList {
public:
    // Borrows both stores.
    CWaterMarkList(CWaterMarkPreDef* predefined, CWaterMarkUserDef* user) : predefined_(predefined), user_(user) {}
    virtual ~CWaterMarkList() = default;

    // The list of the data manager's printer.
    static CWaterMarkList* GetInstance(IDataMgr* dataMgr);

    virtual bool ExistsPredefined(const std::u16string& name);
    virtual bool ExistsUser(const std::u16string& name);
    // The user store first, then the predefined one.
    virtual bool Exists(const std::u16string& name);
    virtual bool IsCurrentUserModified(IDataMgr* dataMgr);
    virtual HRESULT SaveOrReloadCurrent(IDataMgr* dataMgr, bool reload);
    // Resets the edit dialog's settings, then loads the named watermark (a
    // predefined one before a user one of the same name). An empty name
    // chooses no watermark.
    virtual HRESULT Select(IDataMgr* dataMgr, const std::u16string& name);
    // Deletes a user watermark and chooses no watermark.
    virtual HRESULT DeleteUser(IDataMgr* dataMgr, const std::u16string& name);
    virtual HRESULT DeleteAllUser(IDataMgr* dataMgr);
    // The current settings as a user watermark; refused for an empty or a
    // predefined name.
    virtual HRESULT SaveUser(IDataMgr* dataMgr, const std::u16string& name);
    // Predefined count plus the user maximum (never past the largest DWORD).
    virtual DWORD GetCapacity(IDataMgr* dataMgr);
    virtual DWORD GetMaxUserCount(IDataMgr* dataMgr);
    virtual DWORD GetCount();
    virtual HRESULT GetAllNames(std::vector<std::u16string>& names);
    // Every feature laid out on the watermark edit dialog to its default.
    virtual void ResetToDefaults(IDataMgr* dataMgr);

    CWaterMarkPreDef* Predefined() { return predefined_; }
    CWaterMarkUserDef* User() { return user_; }

private:
    CWaterMarkPreDef* predefined_;
    CWaterMarkUserDef* user_;
};

// The key below the driver's per-user key that holds the user watermarks.
inline constexpr const char16_t* kUserWatermarkKeyName = u"WaterMark";

// The layout of the watermark edit dialog.
inline constexpr const char* kEditWatermarkDialog = "DLG_D026_EditWatermark";

}  // namespace Kvpf
