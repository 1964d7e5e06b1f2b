/*
 * Gives dialog controls their common behaviour: it finds a control's windows from the layout,
 * binds it to a feature through a CDspInfo, and handles its state, caption, tool tip, help and
 * actions. Initialize creates the display info; from then on Refresh collects what changed and
 * passes it to OnUpdate, which rewrites the caption after a new binding and shows the value,
 * ending in GetCtrlState and SetCtrlState. Controls share one bold title font, which lives until
 * the last of them is destroyed. The tip functions explain a dimmed control by the constraints
 * first and by the control's own reasons after that. CSubClassBase, at the end, routes a window's
 * messages through an object found by a window property.
 */
#include "controls/ctrlbase.h"

#include <algorithm>
#include <array>
#include <list>
#include <string_view>
#include <vector>

#include "base/guardedcall.h"
#include "base/uihooks.h"
#include "controls/menu.h"
#include "controls/tooltip.h"
#include "cstmessage.h"
#include "controls/dspinfo.h"
#include "base/helpviewer.h"
#include "base/systemuiinfo.h"
#include "cstmessage.h"
#include "cstdmm.h"
#include "icsthandler.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/htmlhelp.h"
#include "win/scoped.h"
#include "win/user.h"

namespace Kvpf {

// Counts the constructed controls so that the destructor of the last one can release the shared
// title font.
std::atomic<long> CCtrlBase::liveControls_{0};

namespace {

// The bold font of all titles of the process; see SetTitleFont.
HFONT g_titleFont = nullptr;

constexpr char16_t kLineFeed = u'\n';
// "%1 is not available with %2.": the control's name, the settings that dim it.
constexpr DWORD kDimmedTipText = 4173;
constexpr DWORD kPrinterSettingTip = 4208;
constexpr int kBoldWeight = 700;
// DoesTextFit measures at most this many characters; a longer text is judged by its beginning.
constexpr int kMaxMeasuredText = 256;

// Tool-tip sources by layout type code: which features are treated apart
// and whether those (or all the others) show the caption or the display name.
enum class TipSource { kDisplayName, kValueText, kEmpty };

// Pairs layout types with tip sources: a listed feature takes namedSource, the others of the same
// type take otherSource. Unused array places are 0 or empty, so neither value can serve as a real
// entry.
struct ToolTipRow {
    std::array<int, 10> typeCodes;  // 0 ends the list
    std::array<std::string_view, 7> features;  // empty ends the list
    TipSource namedSource;
    TipSource otherSource;
};

constexpr ToolTipRow kToolTipRows[] = {
    {{5},
     {"BiFoldSingleTitle", "BiFoldMultipleTitle", "CTriFoldSingleTitle", "ZTriFoldSingleTitle", "2StapleTitle",
      "4StapleTitle", "PrintPositionTitle"},
     TipSource::kValueText,
     TipSource::kEmpty},
    {{9, 10, 11, 12, 13, 15, 18, 19, 22, 23},
     {"BookletFinishing", "BookletLayout", "BindEdge", "Divide", "Units"},
     TipSource::kDisplayName,
     TipSource::kValueText},
    {{14, 25}, {"OK", "Cancel", "Defaults", "DefaultAll", "Help"}, TipSource::kDisplayName, TipSource::kValueText},
};

TipSource ToolTipSourceFor(int typeCode, const std::string& feature)
{
    for (const ToolTipRow& row : kToolTipRows) {
        // The test for 0 is needed because the unused places of typeCodes are 0 and would match a
        // control without a layout type.
        if (std::find(row.typeCodes.begin(), row.typeCodes.end(), typeCode) == row.typeCodes.end() || typeCode == 0)
            continue;
        // An empty feature name would likewise match the unused places of the list, so it counts
        // as not named.
        const bool named = std::find(row.features.begin(), row.features.end(), feature) != row.features.end() &&
                           !feature.empty();
        return named ? row.namedSource : row.otherSource;
    }
    return TipSource::kDisplayName;
}

// The character after the first '&' as UTF-8 (a surrogate pair whole);
// empty when there is none.
std::string AccessKeyOf(const std::u16string& text)
{
    const std::size_t marker = text.find(u'&');
    if (marker == std::u16string::npos || marker + 1 >= text.size()) return {};
    std::size_t length = 1;
    const char16_t first = text[marker + 1];
    // A surrogate pair must be taken whole, because half of one has no valid UTF-8 form.
    if (first >= 0xD800 && first <= 0xDBFF && marker + 2 < text.size() && text[marker + 2] >= 0xDC00 &&
        text[marker + 2] <= 0xDFFF)
        length = 2;
    return WideToUtf8(std::u16string_view(text).substr(marker + 1, length));
}

}  // namespace

// --- Construction

CCtrlBase::CCtrlBase(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind)
    : owner_(owner), dataMgr_(dataMgr), dialog_(dialog), name_(name), textKind_(textKind)
{
    std::u16string library;
    DWORD id = 0;
    // A node without this resource keeps the id and window it started with, and GetDlgItem gives
    // null when the dialog has no such item. That is why the methods below test the windows before
    // they use them.
    if (dataMgr_ != nullptr && dataMgr_->GetLayoutResource(name_, "Resource", library, id)) {
        ctrlId_ = static_cast<int>(id);
        ctrlWindow_ = GetDlgItem(dialog_, ctrlId_);
    }
    id = 0;
    if (dataMgr_ != nullptr && dataMgr_->GetLayoutResource(name_, "Title", library, id)) {
        titleId_ = static_cast<int>(id);
        titleWindow_ = GetDlgItem(dialog_, titleId_);
    }
    ++liveControls_;
}

CCtrlBase::~CCtrlBase()
{
    // The control owns its display info, whether it came from Initialize or from SetDspInfo.
    delete dspInfo_;
    dspInfo_ = nullptr;
    // Titles of other controls may still be drawn with the font, so only the last control gives it
    // up. The pointer is cleared so that a control created later builds a new font.
    if (--liveControls_ == 0 && g_titleFont != nullptr) {
        win::ScopedGdiObject font(g_titleFont);
        g_titleFont = nullptr;
    }
}

HFONT CCtrlBase::TitleFont() { return g_titleFont; }

// --- Binding and state

bool CCtrlBase::Initialize(CToolTip* toolTip)
{
    // A repeated call keeps the existing display info and does not add the tips a second time.
    if (dspInfo_ != nullptr) return true;
    std::string feature;
    if (dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature)) feature.clear();
    dspInfo_ = CDspInfo::CreateDspInfo(dataMgr_, feature, nullptr);
    AddTips(toolTip);
    if (!IsFeatureAvailable()) {
        // A control whose feature is not offered is hidden together with its title, and false
        // tells the caller so.
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

void CCtrlBase::AddTips(CToolTip* toolTip)
{
    if (toolTip == nullptr) return;
    toolTip->AddToolWithArea(ctrlWindow_);
    for (HWND window : TipWindows())
        if (window != nullptr) toolTip->AddToolWithArea(window);
}

void CCtrlBase::SetCtrlState(DWORD state, HWND window)
{
    const int show = state != kCtrlStateHidden ? SW_SHOW : SW_HIDE;
    // A hidden window is disabled as well, because a dialog still honours the access key of a
    // control that is merely hidden.
    const BOOL enable = state != kCtrlStateDisabled && state != kCtrlStateHidden;
    auto apply = [&](HWND target) {
        if (target == nullptr) return;
        ShowWindow(target, show);
        EnableWindow(target, enable);
    };
    // With a window given, the state goes to that one alone; without one, the control and its
    // title change together.
    if (window != nullptr) {
        apply(window);
        return;
    }
    apply(ctrlWindow_);
    apply(titleWindow_);
}

void CCtrlBase::Update() { UpdateCtrlState(nullptr); }

void CCtrlBase::UpdateCtrlState(HWND window) { SetCtrlState(GetCtrlState(), window); }

// An id of 0 stands for a control without a resource, so it must not match.
bool CCtrlBase::IsCtrlID(int id) { return id != 0 && id == ctrlId_; }

bool CCtrlBase::IsCtrlWindow(HWND window) { return window != nullptr && window == ctrlWindow_; }

bool CCtrlBase::IsTitleWindow(HWND window) { return window != nullptr && window == titleWindow_; }

int CCtrlBase::Refresh()
{
    // The state comes first because it also renews the binding; the value is then read for the
    // feature the control has now.
    const int bits = GetDisplayState();
    const bool valueChanged = dspInfo_ != nullptr && dspInfo_->UpdateValue();
    OnUpdate(bits, valueChanged);
    return 0;
}

int CCtrlBase::GetDisplayState()
{
    int bits = 0;
    // The binding is renewed before the states are compared, so the state bits describe the new
    // feature.
    if (ReloadDspInfo()) bits |= kDisplayBinding;
    if (dspInfo_ == nullptr) return bits;
    if (dspInfo_->UpdateState()) bits |= kDisplayState;
    if (dspInfo_->UpdateOptionStates()) bits |= kDisplayOptionStates;
    return bits;
}

void CCtrlBase::InitCtrl(int, bool) { SetTitleText(); }

void CCtrlBase::ShowValue() { Update(); }

void CCtrlBase::OnUpdate(int bits, bool valueChanged)
{
    // The caption belongs to the binding, so it is rewritten only when that changed, and before
    // the value is shown. Without any change nothing is touched.
    if ((bits & kDisplayBinding) != 0) InitCtrl(bits, valueChanged);
    if (bits != 0 || valueChanged) ShowValue();
}

bool CCtrlBase::ReloadDspInfo()
{
    if (dspInfo_ == nullptr) return false;
    // The layout can name another feature for the node than it did before, so the name is looked
    // up anew each time. The result becomes kDisplayBinding in GetDisplayState.
    std::string feature;
    if (dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature)) feature.clear();
    return dspInfo_->Initialize(feature);
}

void CCtrlBase::SetDspInfo(CDspInfo* info)
{
    // Takes ownership of the info and deletes the one held so far. Passing the present one must do
    // nothing, or it would be deleted while still in use.
    if (info == dspInfo_) return;
    delete dspInfo_;
    dspInfo_ = info;
}

std::string CCtrlBase::GetFeatureName() { return dspInfo_ != nullptr ? dspInfo_->GetFeatureName() : std::string(); }

DWORD CCtrlBase::GetDspState() { return dspInfo_ != nullptr ? dspInfo_->GetState() : kCtrlStateNormal; }

std::u16string CCtrlBase::GetDisplayName()
{
    return dspInfo_ != nullptr ? dspInfo_->GetDisplayName() : std::u16string();
}

bool CCtrlBase::IsFeatureAvailable()
{
    if (dataMgr_ == nullptr) return false;
    // The manager's own keyword array: no copy of every name a control.
    const char* const* features = nullptr;
    DWORD count = 0;
    if (dataMgr_->EnumFeatures(&features, &count) != S_OK || features == nullptr || count == 0) return false;
    std::string feature;
    if (!dataMgr_->GetLayoutFeature(name_, feature)) return false;
    return std::any_of(features, features + count,
                       [&](const char* keyword) { return keyword != nullptr && feature == keyword; });
}

// The state for a user without permission. Outside the printer properties the control is dimmed;
// inside them it keeps its state only when its feature is stored per user or belongs to the
// communication with the device.
DWORD CCtrlBase::GetRestrictedState(DWORD state)
{
    if (state > kCtrlStateEnabled) return state;
    if (owner_ == nullptr || owner_->GetMode() != kModePrinterProperties) return kCtrlStateDisabled;
    const std::string feature = GetFeatureName();
    if (dataMgr_ == nullptr) return kCtrlStateDisabled;
    // Values the device itself reports, not the user's settings.
    const FeatureStorage storage = dataMgr_->Context().Storage(feature);
    return storage.PerUser() || storage.IsDeviceCommunication() ? state : kCtrlStateDisabled;
}

DWORD CCtrlBase::GetCtrlState()
{
    // The steps below only take away: each may dim or hide the control, and none makes a dimmed
    // one usable again. A hidden state is kept out of the sheet's dimming, since turning it into a
    // disabled one would bring the control back into view.
    DWORD state = GetDspState();
    if (owner_ != nullptr && owner_->GetPermission() == 0) state = GetRestrictedState(state);
    // Read-only rather than take a value the sheet's OK would drop.
    if (state != kCtrlStateHidden && !IsKeptBySheet()) state = kCtrlStateDisabled;
    state = WithOwnDimming(state);
    // Comes last so that it overrides the steps above: a feature that is not offered hides the
    // control even when it was only dimmed before.
    if (!IsFeatureAvailable()) state = kCtrlStateHidden;
    return state;
}

DWORD CCtrlBase::WithOwnDimming(DWORD state)
{
    if (state == kCtrlStateDisabled || state == kCtrlStateHidden) return state;
    // A non-zero result both dims the control and is the id of the text that DimmedReason shows
    // for it.
    return OwnDimming() != 0 ? kCtrlStateDisabled : state;
}

bool CCtrlBase::IsDimmed()
{
    // The window is asked too, because the missing permission and the sheet's rule dim it through
    // SetCtrlState without changing the state seen here.
    return WithOwnDimming(GetDspState()) == kCtrlStateDisabled ||
           (ctrlWindow_ != nullptr && !IsWindowEnabled(ctrlWindow_));
}

bool CCtrlBase::IsKeptBySheet()
{
    return IsFeatureKeptBySheet(GetFeatureName());
}

bool CCtrlBase::IsFeatureKeptBySheet(const std::string& feature)
{
    if (owner_ == nullptr || owner_->GetMode() == kModePrinterProperties || dataMgr_ == nullptr) return true;
    // Remembers the answer for one feature only; asking for another replaces it. GetCtrlState asks
    // on each update, mostly for the same feature.
    if (keptBySheet_ && keptBySheet_->first == feature) return keptBySheet_->second;
    const bool kept = !IsPrinterDataFeature(*dataMgr_, feature);
    keptBySheet_.emplace(feature, kept);
    return kept;
}

// --- Texts

const std::u16string& CCtrlBase::GetValueText()
{
    // The text kind's string is appended when the library has it. A library
    // without it gives the caption alone, still this node's section of the
    // display name: the other sections are never shown.
    std::u16string suffix;
    if (textKind_ != kTextKindNone &&
        (dataMgr_ == nullptr || !dataMgr_->LoadDescriptionString(static_cast<DWORD>(textKind_), suffix)))
        suffix.clear();
    std::u16string text;
    ExtractCtrlText(text, GetDisplayName());
    // The returned reference is to this member, so the next call or the next tool tip overwrites
    // it; a caller that needs the text for longer must copy it.
    toolTipText_ = text + suffix;
    return toolTipText_;
}

void CCtrlBase::ExtractCtrlText(std::u16string& out, const std::u16string& text)
{
    // Picks this node's wording out of a text made of sections. With "/" for a line feed,
    // "Size/CMB_A/Paper size//Format" gives "Paper size" for the node CMB_A, "Format" from the
    // section without a name for other nodes, and "Size" where such a section is missing too. A
    // text without a line feed is taken whole.
    const std::size_t firstBreak = text.find(kLineFeed);
    if (firstBreak == std::u16string::npos) {
        out = text;
        return;
    }
    const std::u16string_view all(text);
    std::u16string_view fallback;
    bool hasFallback = false;
    std::size_t position = firstBreak + 1;
    // Sections: a name line, then its text up to the next line feed or the
    // end. A name with nothing after its line feed is no section.
    while (position < all.size()) {
        const std::size_t nameEnd = all.find(kLineFeed, position);
        if (nameEnd == std::u16string_view::npos || nameEnd + 1 >= all.size()) break;
        const std::u16string_view name = all.substr(position, nameEnd - position);
        std::size_t textEnd = all.find(kLineFeed, nameEnd + 1);
        if (textEnd == std::u16string_view::npos) textEnd = all.size();
        const std::u16string_view variant = all.substr(nameEnd + 1, textEnd - nameEnd - 1);
        if (name.empty()) {
            // Only remembered, since a section with the node's own name may still follow and takes
            // precedence.
            fallback = variant;
            hasFallback = true;
        } else if (WideToUtf8(name) == name_) {
            out.assign(variant);
            return;
        }
        position = textEnd + 1;
    }
    if (hasFallback && !fallback.empty())
        out.assign(fallback);
    else
        out.assign(all.substr(0, firstBreak));
}

void CCtrlBase::SetTitleText()
{
    // An id of 0 means that there is no caption to write; SetTitleFont then finds no title and
    // leaves the fonts alone.
    if (GetTitleID() != 0) SetDlgItemTextW(dialog_, GetTitleID(), GetValueText().c_str());
    SetTitleFont();
}

int CCtrlBase::SetTitleFont()
{
    // The item the caption is written into: the title, or the text itself
    // for the classes whose title id is the control's.
    HWND title = GetTitleID() != 0 ? GetDlgItem(dialog_, GetTitleID()) : nullptr;
    if (!IsTitleFontBold() || title == nullptr) return 0;
    // The shared font copies the face and size of the first title that needs it and changes only
    // the weight. Later titles get the same font, whatever their own was.
    if (g_titleFont == nullptr) {
        auto current = reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0));
        // Null means that the title uses the system font and there is nothing to copy; the title
        // then stays as it is, and a later one can still supply the font.
        if (current == nullptr) return 0;
        LOGFONTW font{};
        if (GetObjectW(current, sizeof(font), &font) == 0) return 0;
        font.lfWeight = kBoldWeight;
        g_titleFont = CreateFontIndirectW(&font);
        if (g_titleFont == nullptr) return 0;
    }
    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(g_titleFont), FALSE);
    return 1;
}

bool CCtrlBase::IsTitleFontBold()
{
    std::string value;
    // Bold is the default: only an attribute that can be read and says "True" turns it off.
    return dataMgr_ == nullptr || dataMgr_->GetGlobalAttributeString("*SetTitleFont_NonBold:", value) != S_OK ||
           value != "True";
}

bool CCtrlBase::IsToolTipEnabled()
{
    std::string value;
    // Tips are on unless the setting can be read and says "Off".
    return dataMgr_ == nullptr || dataMgr_->GetOptionA("pfsst_UseToolTip", value) != S_OK || value != "Off";
}

std::string CCtrlBase::GetAccessKeys()
{
    if (dspInfo_ == nullptr) return {};
    const DWORD state = dspInfo_->GetState();
    if (state == kCtrlStateDisabled || state == kCtrlStateHidden) return {};
    std::u16string caption;
    ExtractCtrlText(caption, dspInfo_->GetDisplayName());
    // A key in the caption stands for the whole control, and the options are not looked at.
    // Otherwise their keys are joined in order: "&Left" and "&Right" give "LR".
    if (caption.find(u'&') != std::u16string::npos) return AccessKeyOf(caption);
    if (!dspInfo_->HasOptions()) return {};
    std::string keys;
    for (DWORD i = 0; i < dspInfo_->GetOptionCount(); ++i) {
        const DWORD optionState = dspInfo_->GetOptionState(i);
        if (optionState == kCtrlStateDisabled || optionState == kCtrlStateHidden) continue;
        std::u16string text;
        ExtractCtrlText(text, dspInfo_->GetOptionDisplayName(i));
        // The first usable option without a key ends the list; the keys found before it are kept.
        if (text.find(u'&') == std::u16string::npos) break;
        keys += AccessKeyOf(text);
    }
    return keys;
}

LRESULT CCtrlBase::OnToolTipText(CMsgInfo& msg)
{
    // Works in three steps: choose the source text by layout type, reduce it to this node's
    // section without mnemonics, and replace it with the reason when the control is dimmed and a
    // reason is known.
    if (msg.lParam == 0) return 0;
    auto* record = reinterpret_cast<NMTTDISPINFOW*>(msg.lParam);
    const int typeCode = dataMgr_ != nullptr ? dataMgr_->GetLayoutTypeID(name_) : 0;
    std::u16string source;
    switch (ToolTipSourceFor(typeCode, GetFeatureName())) {
    case TipSource::kDisplayName:
        source = GetDisplayName();
        break;
    case TipSource::kValueText:
        source = GetValueText();
        break;
    case TipSource::kEmpty:
        break;
    }
    std::u16string variant;
    ExtractCtrlText(variant, source);
    toolTipText_ = StripMnemonics(variant);
    // Kept in a string of its own, because the name passed in is toolTipText_ itself, which must
    // stay intact until the reason is built.
    const std::u16string why = IsDimmed() ? DimmedReason(toolTipText_) : std::u16string();
    if (!why.empty()) toolTipText_ = why;
    // The tip control reads the text through this pointer after the handler has returned, so it
    // must point into a member and not into a local string.
    record->lpszText = toolTipText_.data();
    return 0;
}

std::u16string CCtrlBase::DimmedReason(const std::u16string& name, const std::string& option)
{
    if (dataMgr_ == nullptr) return {};
    // The constraints are asked first, as they can name the settings to change. For a single
    // option theirs is the only reason looked for; the reasons further down concern the whole
    // control.
    const std::u16string why = ConstraintDimmedReason(*dataMgr_, GetFeatureName(), name, ctrlWindow_, option);
    if (!why.empty() || !option.empty()) return why;
    // A setting of the printer's data, which the printing preferences show
    // read-only.
    if (!IsKeptBySheet()) return OwnDimmedReason(dataMgr_, kPrinterSettingTip, name);
    const DWORD own = OwnDimming();
    return own != 0 ? OwnDimmedReason(dataMgr_, own, name) : std::u16string();
}

namespace {

// A button's name without the dots that say it opens a dialog.
std::u16string WithoutDialogDots(std::u16string name)
{
    while (!name.empty() && (name.back() == u'.' || name.back() == u'\u2026')) name.pop_back();
    return name;
}

// When no option of the cause's feature that would lift the dimming can be
// chosen now (each is refused or dimmed itself), why each cannot: the tip
// then names what would make the control act and why that is not to be
// had on this printer. Empty when one of them can be chosen.
std::u16string BlockedLiftReason(IDataMgr& dataMgr, ICstHandler& handler, const std::string& feature,
                                 const CstEntry& cause, HWND window)
{
    CCstDMM* model = handler.GetDataModel();
    std::vector<std::string> options;
    if (model == nullptr || FAILED(model->EnumOptions(cause.feature, options, 0))) return {};
    std::u16string reasons;
    for (const std::string& option : options) {
        // The present option is the one that causes the dimming, so it cannot lift it.
        if (option == cause.option) continue;
        // What if the cause's feature had this option: is the feature still dimmed?
        model->SetOption(cause.feature, option);
        // The trial value must be taken back before anything else happens, also when the option is
        // skipped, or the checks below would run on a setting nobody chose.
        CWhyCstInfo still;
        const bool dimmed = handler.ExplainFeatureConstraint(feature, still);
        model->ResetOption(cause.feature);
        // This option would not help either, so its own refusal is of no interest to the user.
        if (dimmed) continue;
        CWhyCstInfo refusal;
        handler.CheckSelectionFlagged(cause.feature, option, refusal);
        // One option that can be chosen is enough: the user can lift the dimming, and the reasons
        // gathered so far are dropped.
        if (handler.IsSelectableAction(refusal.GetAction())) return {};
        std::u16string optionName;
        if (!dataMgr.GetOptionDisplayNameW(cause.feature, option, optionName)) optionName = Utf8ToWide(option);
        // Passing an option keeps ConstraintDimmedReason from calling this function again, so the
        // search goes one level deep. For a cause with options A (set), B and C, where C would not
        // help and B is refused, the result is B's reason alone.
        const std::u16string why =
            ConstraintDimmedReason(dataMgr, cause.feature, StripMnemonics(optionName), window, option);
        // Without an explanation for each blocked option the list would be incomplete, so nothing
        // is added at all.
        if (why.empty()) return {};
        reasons += u" " + why;
    }
    return reasons;
}

}  // namespace

std::u16string OwnDimmedReason(IDataMgr* dataMgr, DWORD textId, const std::u16string& name)
{
    std::u16string format;
    if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(textId, format)) return {};
    return FormatInserts(format, {WithoutDialogDots(name)});
}

std::u16string ConstraintDimmedReason(IDataMgr& dataMgr, const std::string& feature, const std::u16string& name,
                                      HWND window, const std::string& option)
{
    ICstHandler* handler = dataMgr.GetCstHandler();
    CWhyCstInfo why;
    std::u16string format;
    if (handler == nullptr) return {};
    // Stays true on the path for a single option, where the list of causes alone decides whether
    // there is something to explain.
    bool explained = true;
    if (option.empty())
        explained = handler->ExplainFeatureConstraint(feature, why);
    else
        // The check refuses the dimmed option; its causes are the reason.
        handler->CheckSelectionFlagged(feature, option, why);
    if (!explained || why.GetCauses().empty() || !dataMgr.LoadDescriptionString(kDimmedTipText, format))
        return {};
    const std::u16string settings = NameSettings(dataMgr, why.GetCauses(), window);
    // The sentence needs both inserts; without names for the settings there is no tip rather than
    // half of one.
    if (settings.empty()) return {};
    std::u16string reason = FormatInserts(format, {WithoutDialogDots(name), settings});
    // Only the tip of a whole feature goes on to tell why its causes cannot be changed.
    if (option.empty())
        for (const CstEntry& cause : why.GetCauses()) reason += BlockedLiftReason(dataMgr, *handler, feature, cause, window);
    return reason;
}

// --- Help and context menu

void CCtrlBase::GetHelpTopic(std::string& topic, CMsgInfo*)
{
    topic = dataMgr_ != nullptr ? dataMgr_->GetLayoutAttrID("*HelpTopic:", name_) : std::string();
}

LRESULT CCtrlBase::OnHelp(CMsgInfo& msg)
{
    std::string pressed;
    // F1 is down when the hot-key handler of a box saw it, or when the help
    // request comes from the key itself (controls without a handler).
    const bool helpKey = (dataMgr_ != nullptr && dataMgr_->GetOptionA("IsHelpHotKeyDown", pressed) == S_OK &&
                          pressed == "True") ||
                         (GetKeyState(VK_F1) & 0x8000) != 0;
    if (helpKey) {
        std::u16string helpFile;
        std::string topic;
        GetHelpTopic(topic, &msg);
        // HTML Help addresses a page as the file name, "::" and the topic. When either part is
        // missing nothing opens, yet the request still counts as handled.
        if (owner_ != nullptr && owner_->GetHelpFile(helpFile) && !topic.empty())
            ShowHtmlHelpOnThread(GetDesktopWindow(), helpFile + u"::" + Utf8ToWide(topic), HH_DISPLAY_TOPIC, 0);
        return 0;
    }
    // Without F1 no topic is shown: the flag is reset and the focus goes to the control.
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA("IsHelpHotKeyDown", "False");
    if (ctrlWindow_ != nullptr) SetFocus(ctrlWindow_);
    return 0;
}

LRESULT CCtrlBase::OnContextMenu(CMsgInfo& msg)
{
    std::string topic;
    GetHelpTopic(topic, &msg);
    // The menu is built around a help topic, so a control without one has no menu and 0 is
    // returned.
    if (topic.empty() || dataMgr_ == nullptr) return 0;
    CContextMenu menu(owner_, dataMgr_, dialog_, "MN_ContextMenu", 1, topic);
    menu.CreateItems();
    // These macros give signed values, which matters on screens to the left of or above the main
    // one, where coordinates are negative.
    const POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    return menu.TrackMenu(point) ? 1 : 0;
}

// --- Actions

bool CCtrlBase::GetAction(std::string& action)
{
    action.clear();
    std::vector<std::string> values;
    // An attribute that cannot be read gives true with an empty action; false means that it was
    // read and holds nothing. Callers therefore have to look at the action as well.
    if (dataMgr_ == nullptr || dataMgr_->GetFeatureAttributeList(GetFeatureName(), "*Action:", values) != S_OK)
        return true;
    if (values.empty()) return false;
    action = values.front();
    return true;
}

bool CCtrlBase::HasOpenAction()
{
    std::string action;
    return GetAction(action) && (action == "OpenDialog" || action == "OpenMenu");
}

INT_PTR CCtrlBase::RunOptionAction(DWORD option)
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr || option >= dspInfo_->GetOptionCount()) return 0;
    std::vector<std::string> values;
    if (dataMgr_->GetOptionAttributeList(GetFeatureName(), dspInfo_->GetOption(option), "*Action:", values) != S_OK)
        return 0;
    // The list has to hold "OpenDialog" followed by the dialog's name; anything else runs nothing
    // and gives 0.
    if (values.size() < 2 || values.front() != "OpenDialog") return 0;
    return OpenActionDialog(values[1]);
}

INT_PTR CCtrlBase::OpenActionDialog(const std::string& dialogName)
{
    // Without an owner the dialog is opened as one that cannot change settings.
    const BYTE canChange = owner_ != nullptr && owner_->GetPermission() != 0 ? 1 : 0;
    auto run = CurrentUiHooks().runActionDialog;
    if (run == nullptr) {
        // Not "no dialog can be made" (0): nothing could even try.
        ReportMissingHook("CCtrlBase::OpenActionDialog", "runActionDialog");
        return -1;
    }
    return run(owner_, dataMgr_, canChange, dialogName, dialog_, ctrlWindow_);
}

// --- Geometry

bool CCtrlBase::DoesTextFit(HWND window)
{
    // Without a window or a device context nothing can be measured, and the text counts as
    // fitting.
    if (window == nullptr) return true;
    std::array<WCHAR, kMaxMeasuredText + 1> buffer{};
    const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    win::ScopedWindowDc dc(window);
    if (dc.get() == nullptr) return true;
    // Measured in the window's own font, as the text is drawn.
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font != nullptr ? SelectObject(dc.get(), font) : nullptr;
    RECT measured{};
    // DT_CALCRECT only fills in the rectangle and draws nothing.
    DrawTextW(dc.get(), buffer.data(), length, &measured, DT_CALCRECT | DT_SINGLELINE);
    // The font belongs to the window, so the old one is selected back before the context is
    // released.
    if (previous != nullptr) SelectObject(dc.get(), previous);
    RECT client{};
    GetClientRect(window, &client);
    // The text has to be narrower than the window: 100 pixels of text in a client area of 100 do
    // not fit.
    return measured.right - measured.left < client.right - client.left;
}

// Moves a window left and up by an offset in dialog-like units; negative values move it right and
// down. The size stays the same.
void CCtrlBase::OffsetWindow(POINT offset, HWND window)
{
    if (window == nullptr) return;
    TEXTMETRICW metrics{};
    int resolution = 96;
    {
        win::ScopedWindowDc dc(dialog_);
        if (dc.get() == nullptr || !GetTextMetricsW(dc.get(), &metrics)) return;
        resolution = GetDeviceCaps(dc.get(), LOGPIXELSY);
    }
    // Units come from the average character, a quarter of its width and an eighth of its height.
    // With 8 by 16 pixels at 96 dpi both are 2, so an offset of (10, 5) moves the window 20 pixels
    // left and 10 up. The division drops fractions: a width of 7 gives 1.
    const int unitX = MulDiv(metrics.tmAveCharWidth, resolution, 96) / 4;
    const int unitY = MulDiv(metrics.tmHeight, resolution, 96) / 8;
    RECT frame{};
    if (!GetWindowRect(window, &frame)) return;
    // GetWindowRect answers in screen coordinates while MoveWindow expects those of the parent's
    // client area; the 2 converts both corners.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&frame), 2);
    MoveWindow(window, frame.left - offset.x * unitX, frame.top - offset.y * unitY, frame.right - frame.left,
               frame.bottom - frame.top, TRUE);
}

// --- Window subclassing

namespace {

// The window property holding the pointer to the object; SubClassWndProc has no other way to find
// it.
constexpr char16_t kSubClassProperty[] = u"KvpfSubClassInfo";

}  // namespace

bool CSubClassBase::Subclass(HWND window)
{
    if (window == nullptr) return false;
    window_ = window;
    // Set before the procedure is exchanged, so that the first message to reach SubClassWndProc
    // already finds its object.
    SetPropW(window, kSubClassProperty, reinterpret_cast<HANDLE>(this));
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    // When the procedure is already in place it must not be saved as the previous one, or
    // WindowProc would call it back without end.
    if (current != &SubClassWndProc) {
        savedProc_ = current;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubClassWndProc));
    }
    return true;
}

bool CSubClassBase::Unsubclass()
{
    // A window that is gone has nothing left to restore, which counts as success.
    if (window_ == nullptr || !IsWindow(window_)) return true;
    RemovePropW(window_, kSubClassProperty);
    // Another subclass may have been put on top since. Restoring the saved procedure would then
    // cut that one off, so it is left alone and false is returned.
    const bool onTop = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC)) == &SubClassWndProc;
    if (onTop && savedProc_ != nullptr) SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedProc_));
    window_ = nullptr;
    return onTop;
}

LRESULT CSubClassBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A derived class passes on the messages it does not handle through this method, so that the
    // window's original procedure still sees them.
    if (savedProc_ != nullptr) return CallWindowProcW(savedProc_, window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK SubClassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* object = reinterpret_cast<CSubClassBase*>(GetPropW(window, kSubClassProperty));
    if (object == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = GuardedCall<LRESULT>(
        "SubClassWndProc", 0, [&] { return object->WindowProc(window, message, wParam, lParam); });
    // The window is going away, so the procedure and the property are removed after the object has
    // seen the message. A null window_ means that Unsubclass has already done this. The object is
    // read again here and so must not be deleted while it handles a message.
    if (message == WM_DESTROY && object->window_ != nullptr) {
        if (object->savedProc_ != nullptr)
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(object->savedProc_));
        RemovePropW(window, kSubClassProperty);
    }
    return result;
}

std::unique_ptr<CCstMessageCreator> CreateCtrlMessageCreator(IDataMgr* dataMgr, HWND dialog)
{
    if (dataMgr == nullptr) return nullptr;
    return std::make_unique<CCstMessageCreator>(*dataMgr, StringLibraryOf(dataMgr), dialog);
}

bool GetCustomOptionName(IDataMgr* dataMgr, const std::string& name, std::u16string& text)
{
    std::u16string value;
    // The name is kept in a setting of its own: "Abc" is looked up as "Abc_CustomName". When it is
    // missing or empty the caller's text stays untouched.
    if (dataMgr == nullptr || dataMgr->GetOptionW(name + "_CustomName", value) != S_OK || value.empty()) return false;
    text = value;
    return true;
}

}  // namespace Kvpf
