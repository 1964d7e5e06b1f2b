// The user's own watermarks: below HKEY_CURRENT_USER, the key "WaterMark"
// of the description's per-user key holds one sub-key per watermark, named
// by the watermark's name with every UTF-16 unit as four lower-case hex
// digits ("Ab" is 00410062). Each sub-key keeps its 0-based "Order" in the
// list and the fourteen "wm" values of the watermark; the name lives only in
// the key name. Nothing is cached: every operation reads the registry anew.
//
// Error style: HRESULT (S_OK or E_FAIL) where named so, else values.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class IDataMgr;

class CWaterMarkUserDef {
public:
    // The store key: the per-user key of the data manager's printer, "\" and
    // the key name.
    CWaterMarkUserDef(IDataMgr* dataMgr, const std::u16string& keyName);
    virtual ~CWaterMarkUserDef() = default;

    // Computes the store key anew for another data manager's printer.
    void Build(IDataMgr* dataMgr, const std::u16string& keyName);
    const std::u16string& KeyPath() const { return keyPath_; }

    virtual bool Exists(const std::u16string& name);
    // The current settings differ from the copy stored under "wmName" (an
    // unreadable copy counts as different).
    virtual bool IsModified(IDataMgr* dataMgr);
    // Reload: the stored copy of "wmName" into the settings; else the
    // settings over the stored copy.
    virtual HRESULT SaveOrReloadCurrent(IDataMgr* dataMgr, bool reload);
    // Removes every entry and the store key.
    virtual HRESULT DeleteAll();
    // Deletes the entry and closes the gap in the "Order" values (put back
    // when the deletion fails).
    virtual HRESULT Remove(const std::u16string& name);
    // The current settings under the name; a new name goes to the end of
    // the list and needs room (GetMaxCount). E_FAIL when a setting cannot be
    // read or a value cannot be written.
    virtual HRESULT Save(IDataMgr* dataMgr, const std::u16string& name);
    // The stored copy into the settings ("wmName" the name). E_FAIL, nothing
    // set, when the entry is missing or one of its values is unreadable.
    virtual HRESULT ReadEntry(IDataMgr* dataMgr, const std::u16string& name);
    virtual DWORD GetCount();
    // Options of "Watermark" minus the one that means none; 0 without options.
    virtual DWORD GetMaxCount(IDataMgr* dataMgr);
    // The names in "Order"; entries whose "Order" is missing, repeated or not
    // below the entry count follow the others in enumeration order.
    virtual HRESULT EnumKeys(std::vector<std::u16string>& names);
    virtual HRESULT Delete(const std::u16string& name);

private:
    std::u16string EntryPath(const std::u16string& name) const;

    std::u16string keyPath_;
};

}  // namespace Kvpf
