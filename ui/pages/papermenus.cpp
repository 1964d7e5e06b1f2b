/*
 * Builds the captions of the paper-size and input-tray entries and, for the paper sizes, places
 * one separator and turns a clicked command id back into an option. HasSeparatorAfter records the
 * id the separator takes, and IdToIndex later takes that id out of the count, so the menu has to
 * be filled before a click is translated. OnSelect then either runs the custom size's own action
 * or selects through the display info. Tray captions join the tray's name with whatever paper
 * settings can be read for its number.
 */
#include "pages/papermenus.h"

#include <cstring>
#include <vector>

#include "cstmessage.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "pages/templatefmt.h"
#include "pages/traypaper.h"

namespace Kvpf {
namespace {

constexpr std::size_t kCaptionChars = 255;

// The comma goes in only between two parts, so a missing one leaves no gap: "A4", then nothing
// found, then "Plain" gives "A4, Plain".
void AppendPart(std::u16string& text, bool found, const std::u16string& part)
{
    if (!found || part.empty()) return;
    if (!text.empty()) text += u", ";
    text += part;
}

}  // namespace

std::u16string CustomSizeCaption(IDataMgr* dataMgr, const std::u16string& format)
{
    std::int32_t width = 0, length = 0;
    // Each dimension falls back to 0 on its own, so one unreadable value leaves the other in the
    // caption.
    if (dataMgr == nullptr || FAILED(dataMgr->GetOptionInt("CustomPageWidth", width))) width = 0;
    if (dataMgr == nullptr || FAILED(dataMgr->GetOptionInt("CustomPageLength", length))) length = 0;
    // Integer division drops the last digit of the stored value: 2159 is shown as 215.
    return FillTemplate(format, {DecimalText(width / 10), DecimalText(length / 10)}, kCaptionChars);
}

// --- Paper sizes.

void CMenuItems_PaperSize::GetItemText(std::u16string& text, DWORD option)
{
    text = dspInfo_->GetOptionDisplayName(option);
    // The display name just read is itself the template, so it is passed in and then overwritten
    // by the filled caption.
    if (dspInfo_->GetOption(option) == "SpecifySize") text = CustomSizeCaption(dataMgr_, text);
}

bool CMenuItems_PaperSize::ReadFormType(DWORD option, std::int32_t& type)
{
    DWORD kind = 0, size = 0;
    const BYTE* data = nullptr;
    const std::string& name = dspInfo_->GetOption(option);
    if (dataMgr_->GetOptionAttribute(GetFeatureName().c_str(), name.c_str(), "FormType", &kind, &data, &size) !=
            S_OK ||
        data == nullptr || size < sizeof type)
        return false;
    // Copied bytewise, as a BYTE pointer need not be aligned for a 32-bit integer.
    std::memcpy(&type, data, sizeof type);
    return true;
}

bool CMenuItems_PaperSize::HasSeparatorAfter(DWORD option)
{
    if (separatorId_ != 0) return false;
    std::int32_t type = 0;
    if (!ReadFormType(option, type) || type != 0) return false;
    // Hidden options are skipped so that the comparison is with the next visible entry. With types
    // 0, 0, (hidden), 2 the first option gets no separator and the second does.
    DWORD next = option + 1;
    while (next < dspInfo_->GetOptionCount() && dspInfo_->GetOptionState(next) == kCtrlStateHidden) ++next;
    if (next >= dspInfo_->GetOptionCount() || !ReadFormType(next, type)) return false;
    if (type < 1 || type > 3) return false;
    separatorId_ = nextId_;
    return true;
}

DWORD CMenuItems_PaperSize::IdToIndex(DWORD offset)
{
    // With firstId_ 100 and separatorId_ 103, offsets 0 to 2 stay as they are and offset 4 becomes
    // 3.
    if (separatorId_ == 0 || offset < static_cast<DWORD>(separatorId_ - firstId_)) return offset;
    return offset - 1;
}

bool CMenuItems_PaperSize::OnSelect(UINT id)
{
    if (!OwnsId(id) || dspInfo_ == nullptr) return false;
    // `position` counts menu entries and `option` indexes the full list; SelectOption takes the
    // first, RunOptionAction the second.
    const DWORD position = IdToIndex(id - firstId_);
    const DWORD option = dspInfo_->GetEnabledOption(position);
    if (dspInfo_->GetOption(option) == "SpecifySize") {
        RunOptionAction(option);
        return true;
    }
    CCstMessageCreator messages(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
    dspInfo_->SelectOption(&messages, position);
    return true;
}

// --- Input trays.

void CMenuItems_InputBin::GetItemText(std::u16string& text, DWORD option)
{
    const std::string& name = dspInfo_->GetOption(option);
    if (name == "Auto" || name == "Auto_Type_Color" || name == "Bypass") {
        text = dspInfo_->GetOptionDisplayName(option);
        return;
    }
    GetTrayItemText(text, *dspInfo_, option);
}

void CMenuItems_InputBin::GetTrayItemText(std::u16string& text, CDspInfo& info, DWORD option)
{
    ExtractCtrlText(text, info.GetOptionDisplayName(option));
    std::vector<std::string> options;
    for (DWORD i = 0; i < info.GetOptionCount(); ++i) options.push_back(info.GetOption(i));
    const int tray = GetTrayNumber(*dataMgr_, info, options, option);
    std::u16string paper, part;
    // `part` is reused by the four lookups, so `found` travels with it and keeps a failed lookup
    // from repeating the previous text.
    bool found = GetPaperSizeDisplayName(TrayKey("PaperSize_Tray", tray), part, dataMgr_);
    AppendPart(paper, found, part);
    found = GetFeedDirectionText(TrayKey("PaperDirection_Tray", tray), part, dataMgr_);
    AppendPart(paper, found, part);
    found = GetPaperTypeDisplayName(TrayKey("PaperType_Tray", tray), part, dataMgr_);
    AppendPart(paper, found, part);
    found = GetPaperColorDisplayName(TrayKey("PaperColor_Tray", tray), part, dataMgr_);
    AppendPart(paper, found, part);
    if (!paper.empty()) text += u" - " + paper;
}

}  // namespace Kvpf
