/*
 * Runs the four margin boxes of the print-margins dialog. Each box stands for one edge, and its
 * row in the edge table tells which settings to read in either orientation and which printable
 * margin of the paper belongs to it. A value entered by arrows, typing or confirming is checked
 * through ExceedsPaper, which sets the box's value plus the opposite margin against the paper's
 * extent; a refused value gives way to the stored one. While the margins are off, the boxes are
 * dimmed and show a standard margin. A flag shared by all boxes stops focus changes from starting
 * a second check while the extent message is open.
 */
#include "pages/dialogs/marginsboxes.h"

#include <cstdlib>
#include <string>

#include "controls/decimaltext.h"
#include "cstmessages.h"
#include "idatamgr.h"
#include "pages/dialogs/margins.h"
#include "win/commctrl.h"
#include "win/user.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// ReadEntryMargin adds an edge name to this to find the layout entry, and through it the setting
// that box edits.
constexpr const char* kMarginBoxPrefix = "SPN_D071_MarginsEntry_";
// The tip of a margin box dimmed while the margins are not specified.
constexpr DWORD kMarginsOffTip = 4215;

// Set while one box's message 50 is open; the focus loss the box causes
// then passes every box unchecked. User-interface thread only.
bool g_marginsMessageGuard = false;

// Clears the flag on every way out of the scope, exceptions included. The flag is no counter:
// guards must not be nested, since the inner one would clear it for the outer.
class MarginsMessageGuard {
public:
    MarginsMessageGuard() { g_marginsMessageGuard = true; }
    ~MarginsMessageGuard() { g_marginsMessageGuard = false; }
    MarginsMessageGuard(const MarginsMessageGuard&) = delete;
    MarginsMessageGuard& operator=(const MarginsMessageGuard&) = delete;
};

// The edge rows, as the dialog's boxes are placed: left, right, top, bottom.
constexpr MarginEdgeRow kMarginEdgeRows[] = {
    {"Left", "Bottom", "Right", "Top", &CPaperInfo::leftMargin},
    {"Right", "Top", "Left", "Bottom", &CPaperInfo::rightMargin},
    {"Left", "Top", "Right", "Bottom", &CPaperInfo::topMargin},
    {"Right", "Bottom", "Left", "Top", &CPaperInfo::bottomMargin},
};

// Micrometres to tenths of a millimetre.
std::int32_t ToTenths(std::int32_t micrometres) { return (micrometres + 50) / 100; }

}  // namespace

std::string TurnMarginEdgeName(const std::string& name)
{
    static constexpr struct {
        const char* key;
        const char* turned;
    } kTurns[] = {{"Bottom", "Right"}, {"Left", "Bottom"}, {"Right", "Top"}, {"Top", "Left"}};
    for (const auto& turn : kTurns) {
        // Everything from the edge name on is replaced: "MarginsEntry2_Left" becomes
        // "MarginsEntry2_Bottom". The function returns at the first match, so a name is turned
        // once; a name without an edge comes back unchanged.
        const std::size_t at = name.find(turn.key);
        if (at != std::string::npos) return name.substr(0, at) + turn.turned;
    }
    return name;
}

// --- CDspInfo_Margins

bool CDspInfo_Margins::Initialize(const std::string& feature)
{
    // The cached display name belongs to the requested feature and is dropped only when that
    // changes; turning the paper keeps it.
    if (feature != requested_) requestedDisplayName_.clear();
    requested_ = feature;
    const bool portrait = CurrentSettingOrEmpty(GetDataMgr(), "Orientation") == "Portrait";
    // Any orientation other than "Portrait", an unreadable one included, uses the turned feature.
    return CDspInfo_Value::Initialize(portrait ? feature : TurnMarginEdgeName(feature));
}

const std::u16string& CDspInfo_Margins::GetDisplayName() const
{
    // Looked up on first use under the requested feature, not the turned one, so the label stays
    // with the edge the box stands for. A failed lookup leaves the cache empty and is tried again
    // next time.
    if (requestedDisplayName_.empty() && GetDataMgr() != nullptr &&
        !GetDataMgr()->GetFeatureDisplayNameW(requested_, requestedDisplayName_))
        requestedDisplayName_.clear();
    return requestedDisplayName_;
}

// --- CSpinEditBox_PrintMargins

bool CSpinEditBox_PrintMargins::IsMessageGuardSet() { return g_marginsMessageGuard; }

bool CSpinEditBox_PrintMargins::IsSameOrientation()
{
    return CurrentSettingOrEmpty(dataMgr_, "Orientation") == orientation_;
}

bool CSpinEditBox_PrintMargins::AreMarginsOff() { return CurrentSettingOrEmpty(dataMgr_, "SpecifyMargins") == "Off"; }

std::int32_t CSpinEditBox_PrintMargins::ReadEntryMargin(const char* entry)
{
    std::string feature;
    std::int32_t value = 0;
    // A missing layout entry or an unreadable setting counts as a margin of 0.
    if (entry == nullptr || dataMgr_ == nullptr ||
        !dataMgr_->GetLayoutFeature(std::string(kMarginBoxPrefix) + entry, feature) ||
        dataMgr_->GetOptionInt(feature, value) != S_OK)
        return 0;
    return value;
}

bool CSpinEditBox_PrintMargins::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    SetDspInfo(new CDspInfo_Margins(dataMgr_, nullptr));
    ReloadDspInfo();
    AddTips(toolTip);
    // Update still runs for an unavailable feature, so the windows take on their state before the
    // failure is returned.
    if (!IsFeatureAvailable()) {
        Update();
        return false;
    }
    return true;
}

DWORD CSpinEditBox_PrintMargins::OwnDimming() { return AreMarginsOff() ? kMarginsOffTip : 0; }

void CSpinEditBox_PrintMargins::Update()
{
    if (OwnDimming() == 0) {
        CSpinEditBox_Decimal::Update();
        return;
    }
    // Box, title and arrows are shown but disabled together, bypassing the base class's own state
    // handling.
    for (HWND window : {ctrlWindow_, titleWindow_, GetSpinWindow()}) {
        if (window == nullptr) continue;
        ShowWindow(window, SW_SHOW);
        EnableWindow(window, FALSE);
    }
}

void CSpinEditBox_PrintMargins::SetNumberText(std::int32_t display)
{
    if (!AreMarginsOff()) {
        CSpinEditBox_Decimal::SetNumberText(display);
        return;
    }
    // The number passed in is ignored while the margins are off: the box shows 0 for "None", else
    // the standard margin, already in display units.
    const std::int32_t shown = CurrentSettingOrEmpty(dataMgr_, "Margins") == "None" ? 0 : GetStandardMargin();
    SetText(FormatValue(shown));
}

std::unique_ptr<CPaperInfo> CSpinEditBox_PrintMargins::GetEntryPaperInfo()
{
    const std::string entry = CurrentSettingOrEmpty(dataMgr_, "MarginsEntryList");
    // An empty result tells the caller that no paper is known; the other-size entry and an entry
    // without a paper have none to offer.
    if (entry.empty()) return nullptr;
    const std::string paper = CurrentSettingOrEmpty(dataMgr_, entry);
    if (paper.empty() || paper == kMarginsNotDefined || dataMgr_ == nullptr) return nullptr;
    return CPaperInfo::CreateForPaperSize(dataMgr_->GetDeviceModelMgr(), paper);
}

std::int32_t CSpinEditBox_PrintMargins::GetStoredMargin()
{
    const MarginEdgeRow* row = GetEdgeRow();
    if (row == nullptr) return 0;
    return ReadEntryMargin(IsSameOrientation() ? row->ownSame : row->ownOther);
}

std::int32_t CSpinEditBox_PrintMargins::GetAxisMarginSum()
{
    const MarginEdgeRow* row = GetEdgeRow();
    if (row == nullptr) return 0;
    // current_ is in display units and is converted first, so both terms are tenths of a
    // millimetre. It is the box's own value, which need not be stored yet.
    return ToStored(current_) + ReadEntryMargin(IsSameOrientation() ? row->oppositeSame : row->oppositeOther);
}

std::int32_t CSpinEditBox_PrintMargins::GetStandardMargin()
{
    const MarginEdgeRow* row = GetEdgeRow();
    if (row == nullptr) return 0;
    std::int32_t margin = GetStoredMargin();
    // The stored margin is only the fallback for an entry whose paper is unknown; otherwise the
    // paper's printable margin replaces it.
    if (std::unique_ptr<CPaperInfo> paper = GetEntryPaperInfo()) margin = ToTenths((*paper).*(row->printableMargin));
    if (GetUnits() != kDisplayUnitInch) return margin;
    // Tenths of a millimetre to hundredths of an inch, rounded: 42 gives 42000 / 254 = 165, then
    // 170 / 10 = 17, that is 0.17 inch. Working on the absolute value rounds negative margins the
    // same way.
    const std::int32_t hundredths = (std::abs(margin) * 1000 / 254 + 5) / 10;
    return margin < 0 ? -hundredths : hundredths;
}

std::int32_t CSpinEditBox_PrintMargins::GetPaperExtent(const std::string& paper)
{
    if (dataMgr_ == nullptr) return 0;
    std::unique_ptr<CPaperInfo> info = CPaperInfo::CreateForPaperSize(dataMgr_->GetDeviceModelMgr(), paper);
    if (!info) return 0;
    // Uses the same orientation test as GetAxisMarginSum, so that sum and extent are measured
    // along the same axis. The two must change together.
    return ToTenths(IsSameOrientation() ? info->width : info->height);
}

bool CSpinEditBox_PrintMargins::ExceedsPaper()
{
    const std::string entry = CurrentSettingOrEmpty(dataMgr_, "MarginsEntryList");
    // The other-size entry has no paper to measure against, so its margins are not limited here.
    if (entry.empty() || entry == kMarginsOtherSize) return false;
    const std::string paper = CurrentSettingOrEmpty(dataMgr_, entry);
    if (paper.empty() || paper == kMarginsNotDefined) return false;
    // Equality is refused too, since nothing would be left to print on: on a width of 2100,
    // margins of 1000 and 1100 fail, while 1000 and 1099 pass.
    return GetAxisMarginSum() >= GetPaperExtent(paper);
}

void CSpinEditBox_PrintMargins::ShowExtentMessage()
{
    if (dataMgr_ == nullptr) return;
    // The message takes the focus from the box, so the guard must be set before it opens.
    MarginsMessageGuard guard;
    validating_ = true;
    CCstMessage_50(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show();
    validating_ = false;
}

LRESULT CSpinEditBox_PrintMargins::OnDeltaPos(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || msg.lParam == 0) return 1;
    current_ = ComputeDeltaValue(*reinterpret_cast<const NMUPDOWN*>(msg.lParam));
    if (ExceedsPaper()) {
        // A stepped margin that the paper refuses is not kept either: the
        // arrows end where typing and confirming end, at the last accepted
        // value.
        ShowExtentMessage();
        ShowStoredValue();
        current_ = ToDisplay(dspInfo_->GetNumber());
        return 1;
    }
    // Stored only after the paper check; the refresh is posted once the new value is applied.
    dspInfo_->SetNumberValue(ToStored(current_));
    dspInfo_->ApplyValue();
    msg.PostUpdateMessage();
    return 1;
}

bool CSpinEditBox_PrintMargins::OnKillFocus(CMsgInfo& msg)
{
    if (g_marginsMessageGuard) return true;
    // A dimmed box shows a standard margin instead of its setting, so its text must not be checked
    // or stored.
    if (AreMarginsOff() || dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    const bool refused = IsInvalidNumber(text);
    if (refused && CanValidate(&msg)) {
        SetSettingA("IsDeltaPosActive", "False");
        validating_ = true;
        ShowInputError();
        validating_ = false;
        ShowStoredValue();
        SetFocus(ctrlWindow_);
        return false;
    }
    // The extent is checked only for a valid number. The stored value is put back before the
    // message opens, so the refused one is no longer shown behind it.
    if (!refused && ExceedsPaper() && CanValidate(&msg)) {
        ShowStoredValue();
        current_ = ToDisplay(dspInfo_->GetNumber());
        ShowExtentMessage();
        SetFocus(ctrlWindow_);
        return false;
    }
    return CSpinEditBox_Decimal::OnKillFocus(msg);
}

bool CSpinEditBox_PrintMargins::Validate()
{
    if (dspInfo_ == nullptr || AreMarginsOff()) return true;
    const DWORD state = GetDspState();
    std::u16string text;
    GetText(text);
    // Taken before any check, while the box still shows the user's text.
    const bool unchanged = ShowsStoredValue(text);
    if (state == kCtrlStateNormal || state == kCtrlStateDisabled || state == kCtrlStateHidden) {
        const bool invalid = IsInvalidNumber(text);
        // A stored value that now reaches across the paper (another entry or
        // edge changed since) is refused as well.
        const bool exceeds = !invalid && ExceedsPaper();
        // Either failure restores the stored value and returns the focus before its message
        // appears; false then reports the refusal to the caller.
        if (invalid || exceeds) {
            ShowStoredValue();
            current_ = ToDisplay(dspInfo_->GetNumber());
            SetFocus(ctrlWindow_);
            if (exceeds) {
                ShowExtentMessage();
            } else {
                validating_ = true;
                ShowInputError();
                validating_ = false;
            }
            return false;
        }
    } else if (IsInvalidNumber(text)) {
        // In the remaining states an invalid text does not block the caller, but it is not stored
        // either.
        return true;
    }
    if (unchanged) return true;
    dspInfo_->SetNumberValue(ToStored(current_));
    dspInfo_->ApplyValue();
    return true;
}

template <int Edge>
const MarginEdgeRow* CSpinEditBox_MarginEdge<Edge>::GetEdgeRow() const
{
    // Edge is used as an index without a check, so it must be 0 to 3, in the order of the table.
    return &kMarginEdgeRows[Edge];
}

// GetEdgeRow is defined in this source file, so the four boxes are instantiated here for other
// sources to link against. A further edge would need both a table row and a line here.
template class CSpinEditBox_MarginEdge<0>;
template class CSpinEditBox_MarginEdge<1>;
template class CSpinEditBox_MarginEdge<2>;
template class CSpinEditBox_MarginEdge<3>;

}  // namespace Kvpf
