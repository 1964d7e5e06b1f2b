// The session's watermark lists over the watermark settings of the model:
// the predefined list of the description and the user's store.
#include "ddm/ddmwatermarks.h"

#include <algorithm>
#include <cstring>

#include "datamgr.h"
#include "support/convert.h"
#include "watermark/watermarkinfo.h"
#include "watermark/wmpredef.h"
#include "watermark/wmuserdef.h"

namespace Kvpf {

// Moves watermarks between the model's settings, the predefined list and the user store, with the
// settings as the place of exchange. An entry is loaded into the settings and read from there as a
// record, or a record is put into the settings and stored from there. Loading and saving lists
// therefore disturb the current watermark, and a backup object restores it when the function ends.
// Records are copied byte by byte, so the two record types must have the same size, which is
// checked here at compile time.
static_assert(sizeof(WatermarkRecord) == kDdmWatermarkRecordSize);

namespace {

constexpr char16_t kUserWatermarkKey[] = u"WaterMark";

// The watermark settings and "wmName" as they were, put back when the
// object goes (when they could be saved).
class CWatermarkSettingsBackup {
public:
    // Holds a reference, so the manager must outlive the backup. Nothing is saved until Save is
    // called.
    explicit CWatermarkSettingsBackup(CDeviceModelMgr& manager) : manager_(manager) {}
    CWatermarkSettingsBackup(const CWatermarkSettingsBackup&) = delete;
    CWatermarkSettingsBackup& operator=(const CWatermarkSettingsBackup&) = delete;
    ~CWatermarkSettingsBackup() { Restore(); }

    void Save()
    {
        CWatermarkInfo info(&manager_);
        // Both reads must succeed; a partial backup is never written back.
        saved_ = info.GetRecord(record_) && SUCCEEDED(manager_.GetOptionA("wmName", name_));
    }
    void Restore()
    {
        if (!saved_) return;
        CWatermarkInfo info(&manager_);
        info.record_ = record_;
        info.SaveToSettings();
        manager_.SetOptionA("wmName", name_);
        // Makes a second call do nothing, such as the destructor's after an explicit Restore.
        saved_ = false;
    }

private:
    CDeviceModelMgr& manager_;
    WatermarkRecord record_{};
    std::string name_;
    bool saved_ = false;
};

bool CurrentRecord(CDeviceModelMgr& manager, DdmWatermarkRecord& record)
{
    CWatermarkInfo info(&manager);
    WatermarkRecord read{};
    if (!info.GetRecord(read)) return false;
    // Reached only after a successful read, so a failure leaves the caller's record as it was.
    std::memcpy(record.data(), &read, sizeof read);
    return true;
}

}  // namespace

void DdmLoadWatermarks(CDeviceModelMgr& manager, HANDLE, DdmWatermarkMap& predefined, DdmWatermarkMap& user,
                       std::vector<std::string>& unread)
{
    CDataMgr data;
    data.SetDeviceModelMgr(&manager);
    CWatermarkSettingsBackup backup(manager);
    // Must precede the first Load, which replaces the settings that are to be kept.
    backup.Save();
    CWaterMarkPreDef predefinedList(&data);
    for (const std::u16string& name : predefinedList.GetNames()) {
        DdmWatermarkRecord record{};
        // Load puts the entry into the settings and CurrentRecord takes it out, so the order is
        // fixed. A predefined entry that fails is left out without a report.
        if (SUCCEEDED(predefinedList.Load(&data, name)) && CurrentRecord(manager, record))
            predefined[WideToAnsi(name)] = record;
    }
    CWaterMarkUserDef store(&data, kUserWatermarkKey);
    std::vector<std::u16string> names;
    if (SUCCEEDED(store.EnumKeys(names)))
        for (const std::u16string& name : names) {
            DdmWatermarkRecord record{};
            // A name that fails is reported, so that a caller can pass it as `keep` when saving
            // and the entry is not removed from the store.
            if (SUCCEEDED(store.ReadEntry(&data, name)) && CurrentRecord(manager, record))
                user[WideToAnsi(name)] = record;
            else
                unread.push_back(WideToAnsi(name));
        }
}

bool DdmApplyWatermark(CDeviceModelMgr& manager, const DdmWatermarkRecord& record)
{
    CWatermarkInfo info(&manager);
    std::memcpy(&info.record_, record.data(), sizeof info.record_);
    // No backup here: the change is meant to stay.
    return info.SaveToSettings();
}

bool DdmCurrentWatermark(CDeviceModelMgr& manager, DdmWatermarkRecord& record)
{
    return CurrentRecord(manager, record);
}

bool DdmSaveUserWatermarks(CDeviceModelMgr& manager, HANDLE, const DdmWatermarkMap& user,
                           const std::vector<std::string>& keep)
{
    CDataMgr data;
    data.SetDeviceModelMgr(&manager);
    CWatermarkSettingsBackup backup(manager);
    backup.Save();
    CWaterMarkUserDef store(&data, kUserWatermarkKey);
    bool all = true;
    std::vector<std::u16string> stored;
    if (SUCCEEDED(store.EnumKeys(stored)))
        for (const std::u16string& name : stored) {
            const std::string ansi = WideToAnsi(name);
            // The comparison uses ANSI names because the map and `keep` hold those; removal uses
            // the stored wide name.
            if (user.count(ansi) != 0 || std::find(keep.begin(), keep.end(), ansi) != keep.end()) continue;
            // The call stands before `all`, so later names are still removed after one has failed.
            all = SUCCEEDED(store.Remove(name)) && all;
        }
    for (const auto& [name, record] : user) {
        CWatermarkInfo info(&manager);
        std::memcpy(&info.record_, record.data(), sizeof info.record_);
        // Save takes no record and stores what the settings hold, so it runs only when they were
        // written. With `all` last, one failure does not stop the remaining entries.
        all = info.SaveToSettings() && SUCCEEDED(store.Save(&data, AnsiToWide(name))) && all;
    }
    return all;
}

}  // namespace Kvpf
