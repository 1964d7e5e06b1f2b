#include "pages/posterbooklet.h"

#include <memory>
#include <utility>

#include "controls/dlgclasses/ownedparts.h"
#include "controls/dlgclasses/radios.h"
#include "controls/dlgclasses/spins.h"
#include "controls/dlgclasses/texts.h"
#include "cstmessages.h"
#include "cstrecords.h"
#include "pages/pageclasses.h"
#include "idatamgr.h"
#include "pages/booklet.h"

namespace Kvpf {

namespace {

// The setting could be read and holds the option; an unread one is
// neither this option nor another.
enum class PosterBookletRead { kIs, kIsNot, kUnread };

PosterBookletRead PosterBookletCompare(IDataMgr* dataMgr, const char* feature, const char* option)
{
    std::string value;
    if (dataMgr == nullptr || dataMgr->GetOptionA(feature, value) != S_OK) return PosterBookletRead::kUnread;
    return value == option ? PosterBookletRead::kIs : PosterBookletRead::kIsNot;
}

// The base initialisation, then the control's own handler over the data
// manager's and its display info built with it.
template <class Handler, class Control, class BaseInit>
bool InitializeBookletUnits(Control& control, IDataMgr* dataMgr, BaseInit baseInit)
{
    if (control.HasDspInfo()) return true;
    if (!baseInit()) return false;
    if (dataMgr == nullptr) return false;
    InstallOwnedHandler(control, dataMgr, std::make_unique<Handler>(dataMgr->GetCstHandler(), dataMgr));
    return true;
}

}  // namespace

// --- The dialog

LRESULT CDlgPosterBooklet::OnInitDialog(CMsgInfo& msg)
{
    SetOpenState("True");
    return CDspDlg::OnInitDialog(msg);
}

// --- Centre-margin information

int CStaticText_CenterMarginInfo::Refresh()
{
    GetDisplayState();
    std::u16string text;
    std::string maximum;
    if (dataMgr_ != nullptr && dataMgr_->GetOptionA("MaxBookletNumber", maximum) == S_OK) {
        std::u16string number;
        if (!dataMgr_->GetFeatureDisplayNameW("CenterMarginInfo", text)) text.clear();
        if (!dataMgr_->GetOptionDisplayNameW("MaxBookletNumber", maximum, number)) number.clear();
        const std::size_t insert = text.find(u"%s");
        if (insert != std::u16string::npos) {
            std::u16string filled = text.substr(0, insert);
            filled.append(number).append(text, insert + 2, std::u16string::npos);
            text = std::move(filled);
        }
    }
    SetDlgItemTextW(dialog_, GetCtrlID(), text.c_str());
    Update();
    return 1;
}

// --- Sheets per subset

bool CSpinEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& msg)
{
    std::u16string previous;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionW("SheetsPerSubsets", previous) != S_OK) previous.clear();
    const bool result = CSpinEditBox::OnKillFocus(msg);
    if (dataMgr_ == nullptr || !IsSubsetAboveFoldStapleMax(*dataMgr_)) return result;

    CCstMessage_08 message(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
    std::string sheets;
    if (dataMgr_->GetOptionA("SheetsPerSubsets", sheets) != S_OK) sheets.clear();
    CWhyCstInfo causes;
    causes.AddCause("SheetsPerSubsets", sheets, kCstActionSelectionChange);
    causes.AddCause("PageLayout", "Booklet", kCstActionNone);
    causes.AddCause("Divide", "CustomSubsets", kCstActionNone);
    causes.AddCause("BookletFinishing", "FoldAndStaple", kCstActionNone);
    CFinalSolutionsInfo solutions;
    solutions.AddSolution("BookletFinishing", "Off");
    solutions.AddSolution("FoldingType", "Off");
    if (message.Show("SheetsPerSubsets", sheets, causes.GetCauses(), solutions.GetItems())) {
        dataMgr_->SetOptionA("BookletFinishing", "Off");
        dataMgr_->SetOptionA("FoldingType", "Off");
        PostMessageW(dialog_, WM_APP + 1, 0, 0);
    } else {
        SetDlgItemTextW(dialog_, GetCtrlID(), previous.c_str());
        dataMgr_->SetOptionW("SheetsPerSubsets", previous);
    }
    return result;
}

// --- Unit controls of the booklet dialogs

namespace {

// The tip of a booklet dialog's unit buttons dimmed outside a booklet.
constexpr DWORD kBookletUnitsDimmedTip = 4211;

// Why a booklet dialog's unit buttons are dimmed: the page layout is no
// booklet; 0 while it is one (or cannot be read).
DWORD BookletUnitsDimming(IDataMgr* dataMgr)
{
    return PosterBookletCompare(dataMgr, "PageLayout", "Booklet") == PosterBookletRead::kIsNot ? kBookletUnitsDimmedTip
                                                                                               : 0;
}

// The tip of a booklet dialog's unit text dimmed without a centre margin.
constexpr DWORD kBookletUnitsTextDimmedTip = 4224;

// Why the unit text beside the centre margin's width is dimmed: the centre
// margin is off; 0 while it is not.
DWORD BookletUnitsTextDimming(IDataMgr* dataMgr)
{
    return PosterBookletCompare(dataMgr, "CenterMargin", "Off") == PosterBookletRead::kIs ? kBookletUnitsTextDimmedTip
                                                                                         : 0;
}

}  // namespace

std::int32_t CCstHandler_BookletUnitsRule::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t inner = CCstHandler_Override::GetFeatureConstraint(feature);
    return BookletUnitsDimming(dataMgr_) != 0 ? kCstActionDimOut : inner;
}

std::int32_t CCstHandler_BookletUnitsTextRule::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t inner = CCstHandler_Override::GetFeatureConstraint(feature);
    return BookletUnitsTextDimming(dataMgr_) != 0 ? kCstActionDimOut : inner;
}

DWORD CStaticText_BookletFinishingUnits::OwnDimming() { return BookletUnitsTextDimming(dataMgr_); }

DWORD CStaticText_BookletCreationUnits::OwnDimming() { return BookletUnitsTextDimming(dataMgr_); }

DWORD CRadioButtons_BookletFinishingUnits::OwnDimming() { return BookletUnitsDimming(dataMgr_); }

DWORD CRadioButtons_BookletCreationUnits::OwnDimming() { return BookletUnitsDimming(dataMgr_); }

bool CRadioButtons_BookletFinishingUnits::Initialize(CToolTip* toolTip)
{
    return InitializeBookletUnits<CCstHandler_BookletFinishingUnits>(
        *this, dataMgr_, [&] { return CRadioButtons_Units::Initialize(toolTip); });
}

bool CRadioButtons_BookletCreationUnits::Initialize(CToolTip* toolTip)
{
    return InitializeBookletUnits<CCstHandler_BookletCreationUnits>(
        *this, dataMgr_, [&] { return CRadioButtons_Units::Initialize(toolTip); });
}

bool CStaticText_BookletFinishingUnits::Initialize(CToolTip* toolTip)
{
    return InitializeBookletUnits<CCstHandler_BookletFinishingUnitsText>(
        *this, dataMgr_, [&] { return CCtrlBase::Initialize(toolTip); });
}

bool CStaticText_BookletCreationUnits::Initialize(CToolTip* toolTip)
{
    return InitializeBookletUnits<CCstHandler_BookletCreationUnitsText>(
        *this, dataMgr_, [&] { return CCtrlBase::Initialize(toolTip); });
}

}  // namespace Kvpf
