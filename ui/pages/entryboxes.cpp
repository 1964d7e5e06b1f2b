// The e-mail and web-address dialogs' fields and OK buttons: see
// entryboxes.h.
#include "pages/entryboxes.h"

#include <algorithm>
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

// Set-up of an OK button whose state comes from its own handler, which
// reads the text of the button's dialog.
template <class Handler, class Button>
bool InitializeEntryOk(Button& button, IDataMgr* dataMgr, HWND dialog, CToolTip* toolTip)
{
    if (button.GetDspInfo() != nullptr) return true;
    ICstHandler* wrapped = dataMgr != nullptr ? dataMgr->GetCstHandler() : nullptr;
    return InitializeWithOwnedHandler(button, dataMgr, std::make_unique<Handler>(wrapped, dataMgr, dialog), toolTip);
}

// The dialog item of a layout entry; null without one.
HWND EntryItem(IDataMgr* dataMgr, HWND dialog, const char* entry)
{
    std::u16string library;
    DWORD id = 0;
    if (dataMgr == nullptr || !dataMgr->GetLayoutResource(entry, "Resource", library, id)) return nullptr;
    return GetDlgItem(dialog, static_cast<int>(id));
}

// The OK's own reason to be dimmed, from the text the field shows (the
// setting is written only when the field loses the focus); without the
// field, from the setting. A setting that cannot be read holds no address
// (it is not stored before the first one is typed).
DWORD EntryOkDimming(IDataMgr* dataMgr, HWND dialog, const EntryDialogNames& names)
{
    if (dataMgr == nullptr) return 0;
    std::u16string text;
    if (HWND field = EntryItem(dataMgr, dialog, names.fieldEntry)) {
        text.assign(static_cast<std::size_t>(std::max(GetWindowTextLengthW(field), 0)) + 1, u'\0');
        const int read = GetWindowTextW(field, text.data(), static_cast<int>(text.size()));
        text.resize(static_cast<std::size_t>(std::max(read, 0)));
    } else if (dataMgr->GetOptionW(names.setting, text) != S_OK) {
        text.clear();
    }
    return EntryOkDimming(names, text);
}

}  // namespace

DWORD EntryOkDimming(const EntryDialogNames& names, const std::u16string& text)
{
    return text.empty() ? names.emptyTip : 0;
}

void UpdateEntryOkButton(IDataMgr* dataMgr, HWND dialog, const EntryDialogNames& names, const std::u16string& text)
{
    if (HWND ok = EntryItem(dataMgr, dialog, names.okEntry))
        EnableWindow(ok, EntryOkDimming(names, text) == 0 ? TRUE : FALSE);
}

std::int32_t CCstHandler_EntryOk::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    return EntryOkDimming(dataMgr_, dialog_, names_) != 0 ? kDimmedAction : code;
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
    return InitializeEntryOk<CCstHandler_EmailAddressOk>(*this, dataMgr_, dialog_, toolTip);
}

bool CButton_URLOk::Initialize(CToolTip* toolTip)
{
    return InitializeEntryOk<CCstHandler_URLOk>(*this, dataMgr_, dialog_, toolTip);
}

DWORD CButton_EmailAddressOk::OwnDimming() { return EntryOkDimming(dataMgr_, dialog_, kEmailEntryDialog); }

DWORD CButton_URLOk::OwnDimming() { return EntryOkDimming(dataMgr_, dialog_, kUrlEntryDialog); }

}  // namespace Kvpf
