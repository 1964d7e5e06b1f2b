#include "watermark/wmlist.h"

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "display/uicommand.h"
#include "dxd/devicedescription.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "support/convert.h"
#include "watermark/wmpredef.h"
#include "watermark/wmuserdef.h"

namespace Kvpf {

namespace {

// One list with its two stores per printer identity.
struct PrinterWatermarks {
    explicit PrinterWatermarks(IDataMgr* dataMgr)
        : predefined(dataMgr), user(dataMgr, kUserWatermarkKeyName), list(&predefined, &user)
    {
    }
    CWaterMarkPreDef predefined;
    CWaterMarkUserDef user;
    CWaterMarkList list;
};

struct WatermarkLists {
    std::mutex lock;
    std::map<std::u16string, std::unique_ptr<PrinterWatermarks>> lists;
};

WatermarkLists& Lists()
{
    static WatermarkLists lists;
    return lists;
}

// The printer's user store key and the folder of its description: printers
// that share both share their watermarks.
std::u16string PrinterIdentity(IDataMgr* dataMgr)
{
    std::u16string identity = CWaterMarkUserDef(dataMgr, kUserWatermarkKeyName).KeyPath();
    IDeviceModelMgr* manager = dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr;
    CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
    identity += u'|';
    if (description != nullptr) identity += description->GetDirectory();
    return identity;
}

}  // namespace

CWaterMarkList* CWaterMarkList::GetInstance(IDataMgr* dataMgr)
{
    const std::u16string identity = PrinterIdentity(dataMgr);
    WatermarkLists& lists = Lists();
    std::lock_guard guard(lists.lock);
    std::unique_ptr<PrinterWatermarks>& entry = lists.lists[identity];
    if (!entry) {
        entry = std::make_unique<PrinterWatermarks>(dataMgr);
    } else {
        // The stores follow the description and the store key as they are
        // now: a printer set up again under the same names starts from what
        // it holds, not from what an earlier one held.
        entry->predefined.Build(dataMgr);
        entry->user.Build(dataMgr, kUserWatermarkKeyName);
    }
    return &entry->list;
}

bool CWaterMarkList::ExistsPredefined(const std::u16string& name) { return predefined_->Exists(name); }

bool CWaterMarkList::ExistsUser(const std::u16string& name) { return user_->Exists(name); }

bool CWaterMarkList::Exists(const std::u16string& name) { return user_->Exists(name) || predefined_->Exists(name); }

bool CWaterMarkList::IsCurrentUserModified(IDataMgr* dataMgr)
{
    std::string name;
    if (dataMgr == nullptr || dataMgr->GetOptionA("wmName", name) != S_OK) return false;
    if (!user_->Exists(Utf8ToWide(name))) return false;
    return user_->IsModified(dataMgr);
}

HRESULT CWaterMarkList::SaveOrReloadCurrent(IDataMgr* dataMgr, bool reload)
{
    std::string name;
    if (dataMgr == nullptr || dataMgr->GetOptionA("wmName", name) != S_OK || !user_->Exists(Utf8ToWide(name)))
        return E_FAIL;
    return user_->SaveOrReloadCurrent(dataMgr, reload);
}

HRESULT CWaterMarkList::Select(IDataMgr* dataMgr, const std::u16string& name)
{
    ResetToDefaults(dataMgr);
    if (name.empty()) return S_OK;
    if (predefined_->Load(dataMgr, name) == S_OK) return S_OK;
    return user_->ReadEntry(dataMgr, name);
}

HRESULT CWaterMarkList::DeleteUser(IDataMgr* dataMgr, const std::u16string& name)
{
    if (name.empty() || !user_->Exists(name)) return E_FAIL;
    if (user_->Remove(name) != S_OK) return E_FAIL;
    Select(dataMgr, std::u16string());
    return S_OK;
}

HRESULT CWaterMarkList::DeleteAllUser(IDataMgr* dataMgr)
{
    if (user_->DeleteAll() != S_OK) return E_FAIL;
    Select(dataMgr, std::u16string());
    return S_OK;
}

HRESULT CWaterMarkList::SaveUser(IDataMgr* dataMgr, const std::u16string& name)
{
    if (name.empty() || predefined_->Exists(name)) return E_FAIL;
    return user_->Save(dataMgr, name);
}

DWORD CWaterMarkList::GetCapacity(IDataMgr* dataMgr)
{
    const DWORD predefined = predefined_->GetCountForCapacity();
    const DWORD user = user_->GetMaxCount(dataMgr);
    if (user > std::numeric_limits<DWORD>::max() - predefined) return std::numeric_limits<DWORD>::max();
    return predefined + user;
}

DWORD CWaterMarkList::GetMaxUserCount(IDataMgr* dataMgr) { return user_->GetMaxCount(dataMgr); }

DWORD CWaterMarkList::GetCount() { return predefined_->GetCount() + user_->GetCount(); }

HRESULT CWaterMarkList::GetAllNames(std::vector<std::u16string>& names)
{
    names.clear();
    if (user_->EnumKeys(names) != S_OK) return E_FAIL;
    const std::vector<std::u16string>& predefined = predefined_->GetNames();
    names.insert(names.begin(), predefined.begin(), predefined.end());
    return S_OK;
}

void CWaterMarkList::ResetToDefaults(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    static const std::string dialog = kEditWatermarkDialog;
    try {
        CUICmd_Default(dataMgr, 1, dialog).Execute();
    } catch (const std::invalid_argument&) {
        // A description without the edit dialog has no watermark defaults
        // to restore.
    }
    // The defaults command passes over a text whose default is empty, but
    // an empty "wmName" is what means no watermark: without it a name just
    // deleted or dropped would come back on the next activation.
    std::vector<std::string> defaults;
    if (dataMgr->GetFeatureAttributeList("wmName", "DefaultOption", defaults) != S_OK) defaults.clear();
    dataMgr->SetOptionA("wmName", defaults.empty() ? std::string() : defaults.front());
}

}  // namespace Kvpf
