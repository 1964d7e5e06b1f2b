// The special-pages tab and the separator dialogs: what they do beyond the
// generic tab and dialog.
#include "cstmessages.h"
#include "sppages/spclasses.h"
#include "idatamgr.h"
#include "sppages/checker/spconstraintmgr.h"
#include "sppages/spdisplayinfo.h"
#include "win/window.h"

namespace Kvpf {

namespace {

constexpr int kMaxSeparatorFieldText = 256;

}  // namespace

// Constraints and the element model are brought up to date before the base class activates the
// tab. The model is the shared instance 0, the one the summary list reads through SPModel.
LRESULT CTabSepcialPage::OnSetActive(CMsgInfo& msg)
{
    CSPConstraintMgr::GetInstance()->Refresh(dataMgr_);
    CSP_ListViewDisplayInfo::GetInstance(0)->Load(dataMgr_);
    return CDspTab::OnSetActive(msg);
}

LRESULT CDlgSeparatorsCovers::OnInitDialog(CMsgInfo& msg)
{
    SetOpenState("True");
    return CDspDlg::OnInitDialog(msg);
}

// With separators switched on, an empty or missing locations field shows message 68 and returns
// before the base class handles OK. Focus goes back to the field if it exists. With separators
// off, or the setting unreadable, the field is not looked at.
LRESULT CDlgSeparatorsCovers::OnOK(CMsgInfo& msg)
{
    std::string insert;
    if (dataMgr_ != nullptr && dataMgr_->GetOptionA("InsertSeparators", insert) == S_OK && insert == "On") {
        std::u16string library;
        DWORD id = 0;
        HWND field = dataMgr_->GetLayoutResource("EDT_D008_SeparatorLocations", "Resource", library, id)
                         ? GetDlgItem(window_, static_cast<int>(id))
                         : nullptr;
        WCHAR text[kMaxSeparatorFieldText + 1] = {};
        // Only whether the field holds text matters here, so a long entry cut to the buffer still
        // passes.
        if (field == nullptr || GetWindowTextW(field, text, kMaxSeparatorFieldText) == 0) {
            CCstMessage_68(*dataMgr_, StringLibraryOf(dataMgr_), window_).Show();
            if (field != nullptr) SetFocus(field);
            return 0;
        }
    }
    return CDspDlg::OnOK(msg);
}

LRESULT CDlgTransparencySeparators::OnInitDialog(CMsgInfo& msg)
{
    SetOpenState("True");
    return CDspDlg::OnInitDialog(msg);
}

// "PLW" forces tooltips on; any other or unreadable kind leaves the decision to the base class.
bool CDlgTransparencySeparators::IsToolTipEnabled()
{
    std::string pdl;
    if (dataMgr_ != nullptr && dataMgr_->GetOptionA("PDLKind", pdl) == S_OK && pdl == "PLW") return true;
    return CDspDlg::IsToolTipEnabled();
}

}  // namespace Kvpf
