/*
 * Puts the current dimensions into the custom entry of a paper-size list, runs that entry's action
 * when it is picked, and words the scale from paper to output size. The combo box installs its own
 * display info in Initialize, and that object supplies the custom caption; OnSelChange tries the
 * custom size first and leaves the rest to CComboBox. The static text rebuilds zoomText_ on each
 * Refresh. Its tooltip reuses that string, so it shows what the last Refresh worked out, with the
 * reason added when the control is dimmed.
 */
#include "pages/zoomtext.h"

#include "cstrecords.h"
#include "idatamgr.h"
#include "pages/papermenus.h"
#include "pages/templatefmt.h"
#include "papergeometry.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/window.h"

namespace Kvpf {
namespace {

// Both percentage texts hold at most 9 characters.
constexpr std::size_t kPercentChars = 9;

// The name cut at its first "(" with the blanks before it.
std::u16string ShortPaperName(const std::u16string& name)
{
    // "A4 (210 x 297 mm)" becomes "A4". A name without a bracket comes back unchanged, and one
    // that starts with a bracket becomes empty.
    const std::size_t open = name.find(u'(');
    if (open == std::u16string::npos) return name;
    std::u16string cut = name.substr(0, open);
    while (!cut.empty() && cut.back() == u' ') cut.pop_back();
    return cut;
}

}  // namespace

// --- Custom-size caption in the combo box.

const std::u16string& CDspInfo_PaperSize::GetOptionDisplayName(DWORD index) const
{
    const std::u16string& stored = CDspInfo_Select::GetOptionDisplayName(index);
    if (GetOption(index) != "SpecifySize") return stored;
    // The text is kept in a member because the function returns a reference; a local string would
    // be gone before the caller read it.
    caption_ = CustomSizeCaption(dataMgr_, stored);
    return caption_;
}

// A display info already set ends the call at once. An unavailable feature still gets its Update
// before false is returned.
bool CComboBox_PaperSize::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    SetDspInfo(new CDspInfo_PaperSize(dataMgr_, nullptr));
    SetToolTip(toolTip);
    if (!IsFeatureAvailable()) {
        Update();
        return false;
    }
    return true;
}

bool SelectCustomPaperSize(CComboBox& box, CMsgInfo& msg)
{
    CDspInfo* info = box.GetDspInfo();
    IDataMgr* dataMgr = box.GetDataMgr();
    // CB_GETCURSEL answers CB_ERR, which is negative, when nothing is selected.
    const LRESULT position = SendMessageW(box.GetCtrlWindow(), CB_GETCURSEL, 0, 0);
    if (info == nullptr || dataMgr == nullptr || position < 0) return false;
    // A position in the list is not an option index, so it is mapped before the option is looked
    // up.
    const DWORD option = info->GetEnabledOption(static_cast<DWORD>(position));
    if (info->GetOption(option) != "SpecifySize") return false;
    CWhyCstInfo why;
    // A failed check or an action above 3 leaves the setting untouched here and returns false, so
    // OnSelChange passes the pick on to CComboBox.
    if (!dataMgr->CheckSelectionFlagged(nullptr, 0, "PaperSize", "SpecifySize", why) || why.GetAction() > 3)
        return false;
    info->SetCurrentIndex(option);
    box.RunOptionAction(option);
    msg.PostUpdateMessage();
    return true;
}

void CComboBox_PaperSize::OnSelChange(CMsgInfo& msg)
{
    if (!SelectCustomPaperSize(*this, msg)) CComboBox::OnSelChange(msg);
}

// --- Zoom text.

std::string CStaticText_ZoomInfo_AdvancePaperSelection::Setting(const std::string& feature, bool& read)
{
    std::string value;
    // `read` is overwritten by each call, and a failed read leaves the value empty. Callers that
    // must tell two reads apart therefore pass separate flags.
    read = SUCCEEDED(dataMgr_->GetOptionA(feature, value));
    if (!read) value.clear();
    return value;
}

bool CStaticText_ZoomInfo_AdvancePaperSelection::IsNupOrBooklet()
{
    bool read = false;
    const std::string nup = Setting("MultipleUp", read);
    // An unreadable "MultipleUp" comes back empty, which is not "None", so it counts as N-up.
    return nup != "None" || Setting("PageLayout", read) == "Booklet";
}

std::u16string CStaticText_ZoomInfo_AdvancePaperSelection::ShortText()
{
    std::u16string text;
    if (IsNupOrBooklet()) {
        if (!dataMgr_->LoadDescriptionString(kIdsZoomNupBooklet, text)) text.clear();
        return text;
    }
    bool paperRead = false, targetRead = false;
    const std::string paper = Setting("PaperSize", paperRead);
    bool read = false;
    const std::string target =
        Setting("FitToNewPage", read) == "On" ? Setting("OutputPaperSize", targetRead) : Setting("PaperSize", targetRead);
    // Without both sizes there is no scale to show, and the text stays empty. Unless
    // "FitToNewPage" is "On", the target is the document's own paper.
    if (!paperRead || !targetRead) return text;
    const std::int32_t percent = CPaperInfo::GetScalePercent(dataMgr_->GetDeviceModelMgr(), paper, target);
    return FillTemplate(u"%d%%", {DecimalText(percent)}, kPercentChars);
}

std::u16string CStaticText_ZoomInfo_AdvancePaperSelection::DetailedText()
{
    std::u16string text;
    bool paperRead = false, outputRead = false, read = false;
    const std::string paper = Setting("PaperSize", paperRead);
    const std::string output = Setting("OutputPaperSize", outputRead);
    if (!paperRead || !outputRead) return text;
    std::u16string name;
    if (!dataMgr_->GetOptionDisplayNameW("PaperSize", paper, name)) name.clear();
    text = ShortPaperName(name);
    // With the same paper for output, one name is enough; otherwise the joint and the second name
    // follow, each left out if its text cannot be loaded.
    if (output != "SameAsPaperSize") {
        std::u16string joint, outputName;
        if (!dataMgr_->LoadDescriptionString(kIdsZoomJoint, joint)) joint.clear();
        if (!dataMgr_->GetOptionDisplayNameW("OutputPaperSize", output, outputName)) outputName.clear();
        text += joint + ShortPaperName(outputName);
    }
    if (IsNupOrBooklet()) {
        std::u16string fixed;
        if (dataMgr_->LoadDescriptionString(kIdsZoomNupBooklet, fixed)) text += fixed;
        return text;
    }
    std::int32_t percent = 0;
    if (Setting("ApplicationZoom", read) == "On") {
        // A zoom set by hand is shown as it is, not calculated from the sizes. If its value cannot
        // be read, the paper names are returned without a percentage.
        if (FAILED(dataMgr_->GetOptionInt("SpecifyZoomValue", percent))) return text;
    } else {
        percent = CPaperInfo::GetScalePercent(dataMgr_->GetDeviceModelMgr(), paper, output);
    }
    std::u16string format;
    if (!dataMgr_->LoadDescriptionString(kIdsZoomPercent, format)) format.clear();
    return text + FillTemplate(format, {DecimalText(percent)}, kPercentChars);
}

std::u16string CStaticText_ZoomInfo_AdvancePaperSelection::BuildZoomText()
{
    bool read = false;
    return Setting("PDLKind", read) == "PLW" ? DetailedText() : ShortText();
}

int CStaticText_ZoomInfo_AdvancePaperSelection::Refresh()
{
    GetDisplayState();
    zoomText_ = BuildZoomText();
    SetDlgItemTextW(dialog_, ctrlId_, zoomText_.c_str());
    Update();
    return 1;
}

LRESULT CStaticText_ZoomInfo_AdvancePaperSelection::OnToolTipText(CMsgInfo& msg)
{
    if (msg.lParam == 0) return 0;
    auto* record = reinterpret_cast<NMTTDISPINFOW*>(msg.lParam);
    toolTipText_ = zoomText_;
    // Dimmed, the zoom says why, by the name of the setting it follows.
    if (IsDimmed()) {
        std::u16string name;
        if (dataMgr_ != nullptr && dataMgr_->GetFeatureDisplayNameW(GetFeatureName(), name)) {
            const std::u16string why = DimmedReason(PlainDisplayName(name));
            if (!why.empty()) toolTipText_ = zoomText_ + u" " + why;
        }
    }
    // The record keeps only a pointer, which is read after this handler returns, so the text has
    // to live in a member.
    record->lpszText = toolTipText_.data();
    return 0;
}

bool CStaticText_ZoomInfo_AdvancePaperSelection::IsToolTipEnabled()
{
    bool read = false;
    // Under "PLW" these four items have a tooltip in any case; other names and other kinds follow
    // the base class.
    const std::string& name = GetName();
    if (Setting("PDLKind", read) == "PLW" &&
        (name == "TXT_T013_PaperSizeZoomInfo" || name == "TXT_T016_PaperSizeZoomInfo" ||
         name == "TXT_D061_PaperSizeZoomInfo" || name == "TXT_D060_PaperSizeZoomInfo"))
        return true;
    return CStaticText::IsToolTipEnabled();
}

}  // namespace Kvpf
