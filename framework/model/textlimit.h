// The one rule for the length of a text setting, which every writer of the
// value keeps to: the edit boxes, the commands that set a value through the
// settings model or into its store, and the device data model's requests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "idevicemodelmgr.h"

namespace Kvpf {

// The most characters (UTF-16 code units) the text feature takes: its
// "*MaxLength:" as its edit box takes it, and never more than its store
// keeps, the size of its "*DataType:" STR(N) less the closing zero; the
// store's room alone where no "*MaxLength:" is given. None when neither is
// given (no text feature, or one without a size).
std::optional<std::size_t> TextLengthLimit(IDeviceModelMgr& manager, const std::string& feature);

// The text has more characters than TextLengthLimit allows (never for a
// feature without a limit).
bool IsTextTooLong(IDeviceModelMgr& manager, const std::string& feature, const std::u16string& text);

// What every road says of a text too long for the feature, after naming
// the text: "has N characters, and FEATURE takes at most M"; empty when
// the text keeps to the limit.
std::string TextLengthExcess(IDeviceModelMgr& manager, const std::string& feature, const std::u16string& text);

}  // namespace Kvpf
