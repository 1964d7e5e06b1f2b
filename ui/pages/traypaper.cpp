/*
 * Turns the per-tray settings into display texts and finds the tray number that completes their
 * keys. Each text function reads its setting through one helper, where an empty result stands for
 * no value, and then looks up a name for it. Size and type names finally lose their bracketed
 * ending. A false result tells the caller to leave that part out.
 */
#include "pages/traypaper.h"

#include <algorithm>
#include <cstdint>

#include "controls/ctrlbase.h"
#include "controls/menu_paperindevice.h"
#include "controls/dspinfo.h"
#include "featurepaper.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"

namespace Kvpf {
namespace {

constexpr char kCustomSizePrefix[] = "*Size:";

// A null data manager and a failed read both give an empty string, so a caller holding a non-empty
// value also knows that the manager is not null.
std::string TraySettingValue(IDataMgr* dataMgr, const std::string& key)
{
    std::string value;
    if (dataMgr == nullptr || FAILED(dataMgr->GetOptionA(key, value))) value.clear();
    return value;
}

// A custom size in the description's default unit; no text when that unit
// cannot be read or names nothing.
bool CustomTraySizeText(IDataMgr& data, const std::string& value, std::u16string& text)
{
    std::int32_t width = 0, length = 0;
    if (!ParseTraySizeText(value, width, length)) return false;
    std::vector<std::string> unit;
    // The unit is only checked for presence here; its value is not passed on to CustomSizeText.
    if (FAILED(data.GetFeatureAttributeList("Units", "*DefaultOption:", unit)) || unit.empty()) return false;
    text = CustomSizeText(data, width, length);
    return true;
}

// The name of a type or colour option: a custom option's user name, else
// its display name (shortened by the parentheses `id`, 0 for none).
bool PaperOptionName(IDataMgr* dataMgr, const char* feature, const std::string& key, DWORD id,
                     std::u16string& text)
{
    const std::string value = TraySettingValue(dataMgr, key);
    if (value.empty()) return false;
    // A custom option without a user name falls through to the ordinary display name.
    if (value.rfind("Custom", 0) == 0 && GetCustomOptionName(dataMgr, value, text)) return true;
    if (!dataMgr->GetOptionDisplayNameW(feature, value, text) || text == u"unknown") return false;
    if (id != 0) RemoveLastParenthesis(text, id, dataMgr);
    return true;
}

}  // namespace

bool GetPaperSizeDisplayName(const std::string& key, std::u16string& text, IDataMgr* dataMgr)
{
    const std::string stored = TraySettingValue(dataMgr, key);
    if (stored.empty()) return false;
    // The stored value is first mapped to an option, and the custom prefix is tested on the mapped
    // value.
    const std::string value = TrayPaperSizeOption(*dataMgr, stored);
    if (value.rfind(kCustomSizePrefix, 0) == 0) return CustomTraySizeText(*dataMgr, value, text);
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // The attribute arrives as raw bytes with a size, so a null pointer counts as a failure even
    // when the call succeeds.
    if (dataMgr->GetOptionAttribute("PaperSize", value.c_str(), "DisplayNameBase", &type, &data, &size) != S_OK ||
        data == nullptr)
        return false;
    text = WideAttributeText(data, size);
    if (text == u"unknown") return false;
    RemoveLastParenthesis(text, kIdsSizeParentheses, dataMgr);
    return true;
}

bool GetFeedDirectionText(const std::string& key, std::u16string& text, IDataMgr* dataMgr)
{
    const std::string value = TraySettingValue(dataMgr, key);
    if (value != "LEF" && value != "SEF") return false;
    const bool frontBack = TraySettingValue(dataMgr, "pfsst_FeedDirection") == "FB";
    const bool longEdge = value == "LEF";
    // The inequality acts as an exclusive or: "LEF" gives the long-edge text normally and the
    // short-edge text under "FB", while "SEF" under "FB" gives the long-edge text.
    const DWORD id = longEdge != frontBack ? kIdsLongEdgeFeed : kIdsShortEdgeFeed;
    return dataMgr->LoadDescriptionString(id, text);
}

bool GetPaperTypeDisplayName(const std::string& key, std::u16string& text, IDataMgr* dataMgr)
{
    return PaperOptionName(dataMgr, "PaperType", key, kIdsTypeParentheses, text);
}

bool GetPaperColorDisplayName(const std::string& key, std::u16string& text, IDataMgr* dataMgr)
{
    return PaperOptionName(dataMgr, "PaperColor", key, 0, text);
}

void RemoveLastParenthesis(std::u16string& text, DWORD id, IDataMgr* dataMgr)
{
    std::u16string pair;
    // If the bracket pair cannot be loaded, the name stays unchanged.
    if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(id, pair)) return;
    StripBracketedPart(text, pair);
}

int GetTrayNumber(IDataMgr& data, const CDspInfo& inputBin, const std::vector<std::string>& options,
                  DWORD position)
{
    int count = static_cast<int>(inputBin.CountEnabledOptions(position));
    // With three enabled options counted and "Auto_Type_Color" listed, 2 is passed on to the tray
    // mapping.
    if (std::find(options.begin(), options.end(), "Auto_Type_Color") != options.end()) --count;
    return GetTrayPaperNumber(data, count);
}

// The prefix "PaperSize_Tray" with tray 2 gives "PaperSize_Tray2".
std::string TrayKey(const char* prefix, int tray) { return prefix + std::to_string(tray); }

}  // namespace Kvpf
