// The paper loaded in a tray, in words: the size, feed direction, paper type
// and colour that the device reports in the per-tray settings
// ("PaperSize_Tray" + n, "PaperDirection_Tray" + n, "PaperType_Tray" + n,
// "PaperColor_Tray" + n), and the tray number n of an "InputBin" option.
// The paper summary and the input-tray menu describe trays with them.
//
// Error style: Booleans; an unreadable setting, attribute or text only
// removes its part of a description.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CDspInfo;
class IDataMgr;

// Texts of the resource library: the feed directions in the device's normal
// convention, and the two-character parenthesis pairs of size and type
// names.
inline constexpr DWORD kIdsLongEdgeFeed = 35089;
inline constexpr DWORD kIdsShortEdgeFeed = 35090;
inline constexpr DWORD kIdsSizeParentheses = 35091;
inline constexpr DWORD kIdsTypeParentheses = 35092;

// The text of a tray's paper-size setting `key`: a custom size
// ("*Size:" width "," length in micrometres) in the description's default
// unit, else the size's "DisplayNameBase" without its last parenthesised
// part. False for an empty value and for "unknown".
bool GetPaperSizeDisplayName(const std::string& key, std::u16string& text, IDataMgr* dataMgr);
// "LEF" and "SEF" as texts 35089 and 35090, swapped when
// "pfsst_FeedDirection" is "FB".
bool GetFeedDirectionText(const std::string& key, std::u16string& text, IDataMgr* dataMgr);
// A paper type or colour: the user's name of a "Custom..." option, else the
// option's display name (a type's without its last parenthesised part).
bool GetPaperTypeDisplayName(const std::string& key, std::u16string& text, IDataMgr* dataMgr);
bool GetPaperColorDisplayName(const std::string& key, std::u16string& text, IDataMgr* dataMgr);
// Cuts the part between the last opening and the last closing character of
// the two-character text `id` (and one blank before it) out of the name.
void RemoveLastParenthesis(std::u16string& text, DWORD id, IDataMgr* dataMgr);

// The tray number of the "InputBin" option at `position`: the options
// before it that `inputBin` does not hide, less one when "Auto_Type_Color"
// is among `options`, mapped through the tray composition.
int GetTrayNumber(IDataMgr& data, const CDspInfo& inputBin, const std::vector<std::string>& options,
                  DWORD position);
// The setting key of tray n: the prefix followed by n in decimal.
std::string TrayKey(const char* prefix, int tray);

}  // namespace Kvpf
