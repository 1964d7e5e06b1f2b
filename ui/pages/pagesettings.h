// Small setting tests the pages of the Basic and Paper/Output tabs lean on:
// whether a feature currently holds an option, and the vertical shift some
// Paper/Output controls take when the device has no finisher.
//
// Error style: Booleans; a setting that cannot be read matches nothing.
#pragma once

#include <cstdint>
#include <string>

#include "controls/printcolour.h"  // PrintsInColour, which the pages' pictures follow
#include "settingread.h"
#include "win/types.h"

namespace Kvpf {

class CCtrlBase;
class IDataMgr;

// The text id of the no-finisher shift (a decimal number of dialog units).
inline constexpr DWORD kNoFinisherOffsetText = 35251;

// The feature's current option equals `option` byte for byte (case and
// length included); false when it cannot be read.
bool IsSettingValue(IDataMgr*& dataMgr, const std::string& feature, const std::string& option);

// The text library's string `id` (LoadDescriptionString); empty when there
// is none.
std::u16string DescriptionTextOrEmpty(IDataMgr* dataMgr, DWORD id);

// A shift in dialog units: horizontal, then vertical.
struct LayoutOffset {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Clears the offset; true with the vertical shift of text 35251 when the
// no-finisher layout applies ("PDLKind" not "PLW", "Finisher" "None",
// feature set "MQ", "CoilPunch" not "True"). A text that is not a number
// gives 0.
bool GetNoFinisherLayoutOffset(IDataMgr*& dataMgr, LayoutOffset& offset);
// Moves the control (and, withTitle, its title) by the no-finisher offset.
void ApplyNoFinisherOffset(CCtrlBase& control, IDataMgr* dataMgr, bool withTitle);

}  // namespace Kvpf
