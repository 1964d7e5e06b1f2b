// The job's colour as the pictures show it: see printcolour.h.
#include "controls/printcolour.h"

#include <cstdint>
#include <span>
#include <string>

#include "idatamgr.h"
#include "routines/publicfields.h"
#include "win/devmode.h"

namespace Kvpf {

namespace {

// The value of the public field the feature's option stands for; 0 when
// the feature holds none of the options.
std::int32_t FieldValueOf(IDataMgr* dataMgr, const char* feature, std::span<const PublicFieldOption> options)
{
    std::string value;
    if (dataMgr == nullptr || dataMgr->GetOptionA(feature, value) != S_OK) return 0;
    for (const PublicFieldOption& row : options)
        if (value == row.option) return row.value;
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

}  // namespace Kvpf
