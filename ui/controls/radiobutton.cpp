/*
 * Shows a pick-one feature as a group of radio buttons and turns a click into a choice of option.
 * InitCtrl reads the group's layout nodes into radios_, and from then on a record's index is also
 * its option's index, which labels, states, checks and tips rely on. ShowValue checks the current
 * option's button and ends in Update, which sets the state of each button. OnCommand goes the
 * other way: it finds the checked button, selects its option and posts a refresh. The units
 * variant also resets the unit when it is initialized.
 */
#include "controls/radiobutton.h"

#include <algorithm>
#include <list>

#include "controls/tooltip.h"
#include "cstmessage.h"
#include "base/settingscommands.h"
#include "controls/dspinfo.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

// Reads the layout afresh instead of radios_, so it also works before InitCtrl has filled the
// records. A node without a button stays in the result as null, which HideAllButtons depends on.
std::vector<HWND> CRadioButtons::FindButtons()
{
    std::vector<HWND> buttons;
    std::list<std::string> nodes;
    if (dataMgr_ == nullptr || !dataMgr_->EnumLayout(name_, nodes, false)) return buttons;
    for (const std::string& node : nodes) {
        std::u16string library;
        DWORD id = 0;
        buttons.push_back(dataMgr_->GetLayoutResource(node, "Resource", library, id)
                              ? GetDlgItem(dialog_, static_cast<int>(id))
                              : nullptr);
    }
    return buttons;
}

void CRadioButtons::HideAllButtons()
{
    for (HWND button : FindButtons()) {
        if (button != nullptr) {
            SetCtrlState(kCtrlStateHidden, button);
            continue;
        }
        // An option node without its button hides the whole group.
        SetCtrlState(kCtrlStateHidden, ctrlWindow_);
        SetCtrlState(kCtrlStateHidden, titleWindow_);
    }
}

// False means the feature is unavailable and its buttons have been hidden. The records are only
// emptied here; InitCtrl fills them.
bool CRadioButtons::Initialize(CToolTip* toolTip)
{
    CCtrlBase::Initialize(toolTip);
    radios_.clear();
    if (!IsFeatureAvailable()) {
        HideAllButtons();
        return false;
    }
    AddButtonTools(toolTip);
    return true;
}

void CRadioButtons::AddButtonTools(CToolTip* toolTip)
{
    if (toolTip == nullptr) return;
    for (HWND button : FindButtons())
        if (button != nullptr) toolTip->AddToolWithArea(button);
}

void CRadioButtons::InitCtrl(int, bool)
{
    SetTitleText();
    // Cleared before the early return, so a failed layout query leaves no records of an earlier
    // binding.
    radios_.clear();
    std::list<std::string> nodes;
    if (dataMgr_ == nullptr || !dataMgr_->EnumLayout(name_, nodes, false)) return;
    const std::string groupTopic = dataMgr_->GetLayoutAttrID("*HelpTopic:", name_);
    for (const std::string& node : nodes) {
        RadioRecord record;
        std::u16string library;
        DWORD id = 0;
        if (dataMgr_->GetLayoutResource(node, "Resource", library, id)) {
            record.id = static_cast<int>(id);
            record.window = GetDlgItem(dialog_, record.id);
        }
        record.helpTopic = dataMgr_->GetLayoutAttrID("*HelpTopic:", node);
        if (record.helpTopic.empty()) record.helpTopic = groupTopic;
        // Added even when the node has no resource (id 0, null window), since skipping it would
        // shift the later records away from their options.
        radios_.push_back(std::move(record));
    }
    if (dspInfo_ == nullptr) return;
    // A group with more buttons than options labels only the buttons that
    // have an option.
    const std::size_t labelled = std::min<std::size_t>(radios_.size(), dspInfo_->GetOptionCount());
    for (std::size_t n = 0; n < labelled; ++n) {
        std::u16string text;
        ExtractCtrlText(text, dspInfo_->GetOptionDisplayName(static_cast<DWORD>(n)));
        if (radios_[n].id != 0) SetDlgItemTextW(dialog_, radios_[n].id, text.c_str());
    }
}

void CRadioButtons::ShowValue()
{
    if (!radios_.empty() && dspInfo_ != nullptr) {
        const DWORD current = dspInfo_->GetCurrentIndex();
        if (current < radios_.size() && current < dspInfo_->GetOptionCount() && radios_[current].id != 0) {
            // CheckRadioButton clears the ids from the first record's to the last's before setting
            // one, so the current button's id must lie in that range.
            CheckRadioButton(dialog_, radios_.front().id, radios_.back().id, radios_[current].id);
        } else {
            // The current option has no button: none is set.
            for (const RadioRecord& record : radios_)
                if (record.id != 0) CheckDlgButton(dialog_, record.id, BST_UNCHECKED);
        }
    }
    Update();
}

// Hidden outranks disabled, whichever side it comes from: a disabled feature with a hidden option
// gives a hidden button. A button beyond the last option counts as normal on the option side and
// follows the feature alone.
DWORD CRadioButtons::GetRadioState(std::size_t index)
{
    const DWORD feature = WithOwnDimming(GetDspState());
    const DWORD option = dspInfo_ != nullptr && index < dspInfo_->GetOptionCount()
                             ? dspInfo_->GetOptionState(static_cast<DWORD>(index))
                             : kCtrlStateNormal;
    DWORD state = kCtrlStateNormal;
    if (feature == kCtrlStateHidden || option == kCtrlStateHidden)
        state = kCtrlStateHidden;
    else if (feature == kCtrlStateDisabled || option == kCtrlStateDisabled)
        state = kCtrlStateDisabled;
    // Applied last, so the restriction works on the combined state rather than on one side of it.
    if (owner_ != nullptr && owner_->GetPermission() == 0) state = GetRestrictedState(state);
    return state;
}

void CRadioButtons::Update()
{
    UpdateCtrlState(nullptr);
    for (std::size_t n = 0; n < radios_.size(); ++n)
        if (radios_[n].window != nullptr) SetCtrlState(GetRadioState(n), radios_[n].window);
    // Comes after the loop, because the states set there could show buttons of an unavailable
    // feature again.
    if (!IsFeatureAvailable()) HideAllButtons();
}

bool CRadioButtons::IsCtrlID(int id)
{
    if (CCtrlBase::IsCtrlID(id)) return true;
    return id != 0 && std::any_of(radios_.begin(), radios_.end(), [&](const RadioRecord& r) { return r.id == id; });
}

bool CRadioButtons::IsCtrlWindow(HWND window)
{
    if (CCtrlBase::IsCtrlWindow(window)) return true;
    return window != nullptr &&
           std::any_of(radios_.begin(), radios_.end(), [&](const RadioRecord& r) { return r.window == window; });
}

LRESULT CRadioButtons::OnCommand(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return 1;
    // The button's position among the buttons whose options are not hidden.
    DWORD position = 0;
    bool found = false;
    for (std::size_t n = 0; n < radios_.size() && n < dspInfo_->GetOptionCount(); ++n) {
        if (radios_[n].id != 0 && IsDlgButtonChecked(dialog_, radios_[n].id) == BST_CHECKED) {
            found = true;
            break;
        }
        // SelectOption is given a position that skips hidden options. With option 0 hidden and the
        // button of option 2 checked, only option 1 is counted and the position is 1.
        if (dspInfo_->GetOptionState(static_cast<DWORD>(n)) != kCtrlStateHidden) ++position;
    }
    if (!found) return 1;
    std::unique_ptr<CCstMessageCreator> messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
    dspInfo_->SelectOption(messages.get(), position);
    msg.PostUpdateMessage();
    return 1;
}

LRESULT CRadioButtons::OnToolTipText(CMsgInfo& msg)
{
    if (msg.lParam == 0 || dspInfo_ == nullptr) return 0;
    // A dimmed button takes no mouse: the pointer over it is over its area
    // of the dialog (the tool of the button's id), whose tip says why the
    // choice is dimmed, as a dimmed box's does: the whole group's, named by
    // its caption, or the one option's.
    HWND target = msg.GetTargetWindow();
    // The target may be a window handle or a button id cast to one, depending on how the tool was
    // registered, so both are compared. Records with id 0 are kept out of the id test.
    auto found = std::find_if(radios_.begin(), radios_.end(), [&](const RadioRecord& r) {
        const auto id = reinterpret_cast<UINT_PTR>(target);
        return target != nullptr && (r.window == target || (r.id != 0 && id == static_cast<UINT_PTR>(r.id)));
    });
    // Without a match this equals radios_.size(), so `found` must be checked before the index is
    // used.
    const auto index = static_cast<DWORD>(found - radios_.begin());
    std::u16string text;
    if (found != radios_.end() && index < dspInfo_->GetOptionCount()) {
        std::u16string variant;
        ExtractCtrlText(variant, dspInfo_->GetOptionDisplayName(index));
        text = StripMnemonics(variant);
        text.erase(0, text.find_first_not_of(u' ') == std::u16string::npos ? text.size() : text.find_first_not_of(u' '));
    }
    std::u16string why;
    if (WithOwnDimming(GetDspState()) == kCtrlStateDisabled) {
        // One extra character leaves room for the terminator; the resize then cuts the string to
        // the length actually read.
        std::u16string caption(static_cast<std::size_t>(std::max(GetWindowTextLengthW(ctrlWindow_), 0)) + 1, u'\0');
        caption.resize(static_cast<std::size_t>(
            std::max(GetWindowTextW(ctrlWindow_, caption.data(), static_cast<int>(caption.size())), 0)));
        why = DimmedReason(StripMnemonics(caption.empty() ? GetDisplayName() : caption));
    } else if (!text.empty() && GetRadioState(index) == kCtrlStateDisabled) {
        // A non-empty text also proves that a button was found and that its index is a valid
        // option.
        why = DimmedReason(text, dspInfo_->GetOption(index));
    }
    if (!why.empty()) {
        // The tip reads the text through the pointer after this method returns, so it is kept in a
        // member; a local string would be gone by then.
        toolTipText_ = why;
        reinterpret_cast<NMTTDISPINFOW*>(msg.lParam)->lpszText = toolTipText_.data();
        return 0;
    }
    if (found == radios_.end() || index >= dspInfo_->GetOptionCount()) return 0;
    auto* record = reinterpret_cast<NMTTDISPINFOW*>(msg.lParam);
    // One element of szText is kept for the terminator and longer names are cut: an array of 80
    // holds 79 characters.
    const std::size_t room = std::size(record->szText) - 1;
    const std::size_t length = std::min(text.size(), room);
    std::copy_n(text.begin(), length, record->szText);
    record->szText[length] = 0;
    record->lpszText = record->szText;
    return 0;
}

// Only a button's own window selects its topic; for other targets, or without a message, the base
// class decides.
void CRadioButtons::GetHelpTopic(std::string& topic, CMsgInfo* msg)
{
    HWND target = msg != nullptr ? msg->GetTargetWindow() : nullptr;
    for (const RadioRecord& record : radios_) {
        if (target != nullptr && record.window == target) {
            topic = record.helpTopic;
            return;
        }
    }
    CCtrlBase::GetHelpTopic(topic, msg);
}

bool CRadioButtons_Units::Initialize(CToolTip* toolTip)
{
    // Returning here skips ResetUnits, so a repeated call does not throw away the unit chosen
    // meanwhile.
    if (HasDspInfo()) return true;
    if (!CRadioButtons::Initialize(toolTip)) return false;
    ResetUnits(dataMgr_);
    return true;
}

void CRadioButtons_Units::OnUpdate(int bits, bool valueChanged)
{
    // The records are rebuilt only when the binding bit is set, and before ShowValue, which needs
    // them.
    if ((bits & kDisplayBinding) != 0) InitCtrl(bits, valueChanged);
    ShowValue();
}

}  // namespace Kvpf
