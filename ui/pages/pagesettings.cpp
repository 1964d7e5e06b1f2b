// Setting tests of the pages: see pagesettings.h.
#include "pages/pagesettings.h"

#include <span>

#include "controls/ctrlbase.h"
#include "idatamgr.h"
#include "routines/publicfields.h"
#include "support/convert.h"

namespace Kvpf {

bool IsSettingValue(IDataMgr*& dataMgr, const std::string& feature, const std::string& option)
{
    std::string value;
    return dataMgr != nullptr && dataMgr->GetOptionA(feature, value) == S_OK && value == option;
}

namespace {

// The value of the public field the feature's option stands for; 0 when
// the feature holds none of the options.
std::int32_t FieldValueOf(IDataMgr* dataMgr, const char* feature, std::span<const PublicFieldOption> options)
{
    for (const PublicFieldOption& row : options)
        if (IsSettingValue(dataMgr, feature, row.option)) return row.value;
    return 0;
}

}  // namespace

bool PrintsInColour(IDataMgr* dataMgr)
{
    const PublicField* colourMode = FindPublicField(kDescribedColour.keyword);
    const std::int32_t field =
        colourMode != nullptr ? FieldValueOf(dataMgr, kDescribedColour.keyword, colourMode->options) : 0;
    const std::int32_t described = FieldValueOf(dataMgr, kDescribedColour.feature, kDescribedColour.options);
    return field != DMCOLOR_MONOCHROME && !(field == DMCOLOR_COLOR && described == DMCOLOR_MONOCHROME);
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
    if (!IsSettingValue(dataMgr, "Finisher", "None") || !IsSettingValue(dataMgr, "pfsst_FeatureSet", "MQ") ||
        IsSettingValue(dataMgr, "CoilPunch", "True"))
        return false;
    std::u16string text;
    std::int32_t shift = 0;
    if (dataMgr->LoadDescriptionString(kNoFinisherOffsetText, text) && !ParseWholeNumber(WideToUtf8(text), shift))
        shift = 0;
    offset.y = shift;
    return true;
}

void ApplyNoFinisherOffset(CCtrlBase& control, IDataMgr* dataMgr, bool withTitle)
{
    LayoutOffset offset;
    if (!GetNoFinisherLayoutOffset(dataMgr, offset)) return;
    const POINT shift{offset.x, offset.y};
    control.OffsetWindow(shift, control.GetCtrlWindow());
    if (withTitle && control.GetTitleWindow() != nullptr) control.OffsetWindow(shift, control.GetTitleWindow());
}

}  // namespace Kvpf
