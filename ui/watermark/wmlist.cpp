#include "watermark/wmlist.h"

#include <limits>
#include <stdexcept>

#include "display/uicommand.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "watermark/wmpredef.h"
#include "watermark/wmuserdef.h"

namespace Kvpf {

CWaterMarkList* CWaterMarkList::GetInstance(IDataMgr* dataMgr)
{
    static CWaterMarkPreDef predefined(dataMgr);
    static CWaterMarkUserDef user(dataMgr, u"WaterMark");
    static CWaterMarkList list(&predefined, &user);
    return &list;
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
