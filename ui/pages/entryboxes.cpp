// The e-mail and web-address dialogs' fields and OK buttons: see
// entryboxes.h.
#include "pages/entryboxes.h"

#include <memory>

#include "controls/tooltip.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "win/user.h"

namespace Kvpf {
namespace {

// The constraint action that shows a control disabled.
constexpr std::int32_t kDimmedAction = 8;

bool EntryOnChange(CEditBox& box, IDataMgr* dataMgr, HWND dialog, const EntryDialogNames& names, bool changed)
{
    std::u16string text;
    box.GetText(text);
    UpdateEntryOkButton(dataMgr, dialog, names, text);
    return changed;
}

// Set-up of an OK button whose state comes from its own handler.
template <class Handler, class Button>
bool InitializeEntryOk(Button& button, IDataMgr* dataMgr, CToolTip* toolTip)
{
    if (button.GetDspInfo() != nullptr) return true;
    ICstHandler* wrapped = dataMgr != nullptr ? dataMgr->GetCstHandler() : nullptr;
    return InitializeWithOwnedHandler(button, dataMgr, std::make_unique<Handler>(wrapped, dataMgr), toolTip);
}

}  // namespace

void UpdateEntryOkButton(IDataMgr* dataMgr, HWND dialog, const EntryDialogNames& names, const std::u16string& text)
{
    if (dataMgr == nullptr) return;
    std::u16string library;
    DWORD id = 0;
    if (!dataMgr->GetLayoutResource(names.okEntry, "Resource", library, id)) return;
    if (HWND ok = GetDlgItem(dialog, static_cast<int>(id))) EnableWindow(ok, text.empty() ? FALSE : TRUE);
}

std::int32_t CCstHandler_EntryOk::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    std::u16string value;
    // A setting that cannot be read holds no address either (it is not
    // stored before the first one is typed).
    if (dataMgr_ != nullptr && (dataMgr_->GetOptionW(names_.setting, value) != S_OK || value.empty()))
        return kDimmedAction;
    return code;
}

bool CEditBox_EmailAddress::OnChange(CMsgInfo& msg)
{
    return EntryOnChange(*this, dataMgr_, dialog_, kEmailEntryDialog, CEditBoxSBCS::OnChange(msg));
}

bool CEditBox_URL::OnChange(CMsgInfo& msg)
{
    return EntryOnChange(*this, dataMgr_, dialog_, kUrlEntryDialog, CEditBoxSBCS::OnChange(msg));
}

bool CButton_EmailAddressOk::Initialize(CToolTip* toolTip)
{
    return InitializeEntryOk<CCstHandler_EmailAddressOk>(*this, dataMgr_, toolTip);
}

bool CButton_URLOk::Initialize(CToolTip* toolTip)
{
    return InitializeEntryOk<CCstHandler_URLOk>(*this, dataMgr_, toolTip);
}

}  // namespace Kvpf
