// Setting tests of the pages: see pagesettings.h.
#include "pages/pagesettings.h"

#include "controls/ctrlbase.h"
#include "idatamgr.h"
#include "support/convert.h"

namespace Kvpf {

// False also covers a null manager and a failed read, so a negated test passes for a setting that
// could not be read.
bool IsSettingValue(IDataMgr*& dataMgr, const std::string& feature, const std::string& option)
{
    std::string value;
    return dataMgr != nullptr && dataMgr->GetOptionA(feature, value) == S_OK && value == option;
}

std::u16string DescriptionTextOrEmpty(IDataMgr* dataMgr, DWORD id)
{
    std::u16string text;
    if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(id, text)) text.clear();
    return text;
}

bool GetNoFinisherLayoutOffset(IDataMgr*& dataMgr, LayoutOffset& offset)
{
    offset = LayoutOffset{};
    if (dataMgr == nullptr || IsSettingValue(dataMgr, "PDLKind", "PLW")) return false;
    // An unreadable Finisher or pfsst_FeatureSet therefore means no offset, while an unreadable
    // CoilPunch does not prevent it.
    if (!IsSettingValue(dataMgr, "Finisher", "None") || !IsSettingValue(dataMgr, "pfsst_FeatureSet", "MQ") ||
        IsSettingValue(dataMgr, "CoilPunch", "True"))
        return false;
    std::u16string text;
    std::int32_t shift = 0;
    // A missing or unparsable text gives a shift of 0, and the result is still true.
    if (dataMgr->LoadDescriptionString(kNoFinisherOffsetText, text) && !ParseWholeNumber(WideToUtf8(text), shift))
        shift = 0;
    // Only y comes from the text; x keeps its default.
    offset.y = shift;
    return true;
}

void ApplyNoFinisherOffset(CCtrlBase& control, IDataMgr* dataMgr, bool withTitle)
{
    LayoutOffset offset;
    if (!GetNoFinisherLayoutOffset(dataMgr, offset)) return;
    const POINT shift{offset.x, offset.y};
    control.OffsetWindow(shift, control.GetCtrlWindow());
    // The title gets the same shift, so it keeps its distance to the control.
    if (withTitle && control.GetTitleWindow() != nullptr) control.OffsetWindow(shift, control.GetTitleWindow());
}

}  // namespace Kvpf
