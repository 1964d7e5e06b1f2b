/*
 * Reads the watermarks predefined in the device description and copies a chosen one into the
 * current settings. Build enumerates the options once and keeps two views of them: the display
 * names in list order and a map from name to option keyword. Load finds the keyword by name, pulls
 * the attributes through GetStringValue, which can fall back to the default of the matching
 * setting, and writes the results through the data manager. Font attributes take their own path,
 * ReadFont, where symbolic GDI names and flag lists become LOGFONTW numbers.
 */
#include "watermark/wmpredef.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "featurepaper.h"
#include "idatamgr.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// Pairs an attribute key with the setting whose default stands in for it. The key must be spelled
// exactly as callers pass it, star and colon included, because settingOfKey_ is searched with the
// same text.
struct PreDefSettingRow {
    const char* key;
    const char* setting;
};

// The attributes that fill one setting each.
constexpr PreDefSettingRow kPreDefSettingRows[] = {
    {"*Name:", "wmName"},
    {"*Type:", "wmType"},
    {"*Text:", "wmText"},
    {"*Bitmap:", "wmBitmap"},
    {"*TimeFormat:", "wmTimeFormat"},
    {"*Color:", "wmColor"},
    {"*Angle:", "wmAngle"},
    {"*Density:", "wmDensity"},
    {"*Scale:", "wmScale"},
    {"*Position:", "wmPosition"},
    {"*Horizontal:", "wmHorizontal"},
    {"*Vertical:", "wmVertical"},
    {"*IsRepeatOnWholePage:", "wmRepeatOnWholePage"},
    {"*Border:", "wmBorder"},
};

// The name is only a view, so it must point at storage that outlives the lookup table; the string
// literals below do.
struct FontConstantRow {
    std::string_view name;
    int value;
};

// Several names share a value, such as FW_NORMAL and FW_REGULAR (both 400), so the table works
// from name to number and not back.
constexpr FontConstantRow kFontConstantRows[] = {
    {"FW_DONTCARE", FW_DONTCARE},
    {"FW_THIN", FW_THIN},
    {"FW_EXTRALIGHT", FW_EXTRALIGHT},
    {"FW_ULTRALIGHT", FW_ULTRALIGHT},
    {"FW_LIGHT", FW_LIGHT},
    {"FW_NORMAL", FW_NORMAL},
    {"FW_REGULAR", FW_REGULAR},
    {"FW_MEDIUM", FW_MEDIUM},
    {"FW_SEMIBOLD", FW_SEMIBOLD},
    {"FW_DEMIBOLD", FW_DEMIBOLD},
    {"FW_BOLD", FW_BOLD},
    {"FW_EXTRABOLD", FW_EXTRABOLD},
    {"FW_ULTRABOLD", FW_ULTRABOLD},
    {"FW_HEAVY", FW_HEAVY},
    {"FW_BLACK", FW_BLACK},
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"BALTIC_CHARSET", BALTIC_CHARSET},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {"GB2312_CHARSET", GB2312_CHARSET},
    {"GREEK_CHARSET", GREEK_CHARSET},
    {"HANGUL_CHARSET", HANGUL_CHARSET},
    {"MAC_CHARSET", MAC_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
    {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {"TURKISH_CHARSET", TURKISH_CHARSET},
    {"VIETNAMESE_CHARSET", VIETNAMESE_CHARSET},
    {"JOHAB_CHARSET", JOHAB_CHARSET},
    {"ARABIC_CHARSET", ARABIC_CHARSET},
    {"HEBREW_CHARSET", HEBREW_CHARSET},
    {"THAI_CHARSET", THAI_CHARSET},
    {"OUT_CHARACTER_PRECIS", OUT_CHARACTER_PRECIS},
    {"OUT_DEFAULT_PRECIS", OUT_DEFAULT_PRECIS},
    {"OUT_DEVICE_PRECIS", OUT_DEVICE_PRECIS},
    {"OUT_OUTLINE_PRECIS", OUT_OUTLINE_PRECIS},
    {"OUT_PS_ONLY_PRECIS", OUT_PS_ONLY_PRECIS},
    {"OUT_RASTER_PRECIS", OUT_RASTER_PRECIS},
    {"OUT_STRING_PRECIS", OUT_STRING_PRECIS},
    {"OUT_STROKE_PRECIS", OUT_STROKE_PRECIS},
    {"OUT_TT_ONLY_PRECIS", OUT_TT_ONLY_PRECIS},
    {"OUT_TT_PRECIS", OUT_TT_PRECIS},
    {"CLIP_CHARACTER_PRECIS", CLIP_CHARACTER_PRECIS},
    {"CLIP_DEFAULT_PRECIS", CLIP_DEFAULT_PRECIS},
    {"CLIP_DFA_DISABLE", CLIP_DFA_DISABLE},
    {"CLIP_EMBEDDED", CLIP_EMBEDDED},
    {"CLIP_LH_ANGLES", CLIP_LH_ANGLES},
    {"CLIP_MASK", CLIP_MASK},
    {"CLIP_DFA_OVERRIDE", CLIP_DFA_OVERRIDE},
    {"CLIP_STROKE_PRECIS", CLIP_STROKE_PRECIS},
    {"CLIP_TT_ALWAYS", CLIP_TT_ALWAYS},
    {"ANTIALIASED_QUALITY", ANTIALIASED_QUALITY},
    {"CLEARTYPE_QUALITY", CLEARTYPE_QUALITY},
    {"DEFAULT_QUALITY", DEFAULT_QUALITY},
    {"DRAFT_QUALITY", DRAFT_QUALITY},
    {"NONANTIALIASED_QUALITY", NONANTIALIASED_QUALITY},
    {"PROOF_QUALITY", PROOF_QUALITY},
    {"DEFAULT_PITCH", DEFAULT_PITCH},
    {"FIXED_PITCH", FIXED_PITCH},
    {"VARIABLE_PITCH", VARIABLE_PITCH},
    {"FF_DECORATIVE", FF_DECORATIVE},
    {"FF_DONTCARE", FF_DONTCARE},
    {"FF_MODERN", FF_MODERN},
    {"FF_ROMAN", FF_ROMAN},
    {"FF_SCRIPT", FF_SCRIPT},
    {"FF_SWISS", FF_SWISS},
};
// Adding or removing a row needs this count changed too, or the build stops.
static_assert(std::size(kFontConstantRows) == 68);

// Builds the lookup table on the first call and returns the same one afterwards.
const std::unordered_map<std::string_view, int>& FontConstants()
{
    static const std::unordered_map<std::string_view, int> table = [] {
        std::unordered_map<std::string_view, int> built;
        for (const FontConstantRow& row : kFontConstantRows) built.emplace(row.name, row.value);
        return built;
    }();
    return table;
}

std::string FirstWatermarkValue(const std::vector<std::string>& values)
{
    // An empty list gives an empty text, which the number parser then reads as 0.
    return values.empty() ? std::string() : values.front();
}

// The description keeps these option attributes as wide (resource) texts.
bool IsWideOptionAttribute(const std::string& key)
{
    return key == "*Name:" || key == "*Text:" || key == "*Bitmap:" || key == "*FontFaceName:";
}

}  // namespace

// Gives a number for any text and has no way to report a bad one: "12pt" is 12, while "abc" and "
// 5" are both 0, since a leading blank already ends the number.
int ParseWatermarkInteger(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping in every round keeps a long run of digits from overflowing the long long. The
        // cap is one above INT_MAX so that "-2147483648" still comes out exactly; a positive value
        // at the cap is brought down to 2147483647 by the clamp below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

CWaterMarkPreDef::CWaterMarkPreDef(IDataMgr* dataMgr) { Build(dataMgr); }

// May be called again at any time to start over; references obtained from GetNames show the new
// list afterwards.
void CWaterMarkPreDef::Build(IDataMgr* dataMgr)
{
    // Cleared before anything can fail, so a null manager or a failed enumeration leaves an empty
    // list and not the previous one.
    names_.clear();
    keywords_.clear();
    settingOfKey_.clear();
    std::vector<std::string> options;
    if (dataMgr != nullptr && dataMgr->EnumOptionsToVector(listFeature_, options, 0) == S_OK) {
        for (const std::string& option : options) {
            // An option without a name offers nothing to choose.
            std::string text;
            if (!ReadAttribute(dataMgr, option, "*Name:", text)) continue;
            const std::u16string name = Utf8ToWide(text);
            // The first option with a given name wins. Skipping later ones keeps names_ and
            // keywords_ the same size, so each listed name can be loaded.
            if (name.empty() || keywords_.count(name) != 0) continue;
            names_.push_back(name);
            keywords_.emplace(name, option);
        }
    }
    // Filled even when the list could not be read, because GetStringValue needs this map for its
    // defaults and the clear above emptied it.
    for (const PreDefSettingRow& row : kPreDefSettingRows) settingOfKey_.emplace(row.key, row.setting);
}

// Changes text only on success. The manager is used without a null check, so callers must have
// made sure of it.
bool CWaterMarkPreDef::ReadAttribute(IDataMgr* dataMgr, const std::string& option, const std::string& key,
                                     std::string& text)
{
    // A wide attribute that cannot be fetched this way is not given up yet; control falls through
    // to the plain list query below.
    if (IsWideOptionAttribute(key)) {
        DWORD type = 0;
        DWORD size = 0;
        const BYTE* data = nullptr;
        if (dataMgr->GetOptionAttribute(listFeature_.c_str(), option.c_str(), key.c_str(), &type, &data, &size) ==
                S_OK &&
            data != nullptr) {
            text = WideToUtf8(WideAttributeText(data, size));
            return true;
        }
    }
    std::vector<std::string> values;
    if (dataMgr->GetOptionAttributeList(listFeature_, option, key, values) != S_OK || values.empty()) return false;
    // Of an attribute with several values only the first counts.
    text = values.front();
    return true;
}

bool CWaterMarkPreDef::Exists(const std::u16string& name) { return keywords_.count(name) != 0; }

DWORD CWaterMarkPreDef::GetCount() { return static_cast<DWORD>(names_.size()); }

DWORD CWaterMarkPreDef::GetCountForCapacity() { return GetCount(); }

const std::vector<std::u16string>& CWaterMarkPreDef::GetNames() { return names_; }

// An attribute that is present wins even when its text is empty; the default is used only when the
// option lacks the attribute.
std::string CWaterMarkPreDef::GetStringValue(IDataMgr* dataMgr, const std::string& option, const std::string& key)
{
    std::string text;
    if (ReadAttribute(dataMgr, option, key, text)) return text;
    const auto setting = settingOfKey_.find(key);
    // Font attributes have no row in the settings table, so for them a missing attribute ends here
    // as an empty text.
    if (setting == settingOfKey_.end()) return std::string();
    std::vector<std::string> values;
    if (dataMgr->GetFeatureAttributeList(setting->second, "DefaultOption", values) != S_OK) return std::string();
    return FirstWatermarkValue(values);
}

std::u16string CWaterMarkPreDef::GetKeywordValue(IDataMgr* dataMgr, const std::string& option, const std::string& key)
{
    return Utf8ToWide(GetStringValue(dataMgr, option, key));
}

bool CWaterMarkPreDef::IsValueTrue(const std::string& text) { return text == "True"; }

int CWaterMarkPreDef::GetIntegerValue(const std::string& text) { return ParseWatermarkInteger(text); }

// The lookup is exact, including case and blanks. "FW_BOLD" and "700" both give 700, while an
// unknown name falls to the integer parser and gives 0.
int CWaterMarkPreDef::ParseFontConstant(const std::string& text)
{
    const auto& table = FontConstants();
    const auto found = table.find(text);
    return found != table.end() ? found->second : ParseWatermarkInteger(text);
}

int CWaterMarkPreDef::ParseFlagList(const std::string& text)
{
    int value = 0;
    std::size_t start = 0;
    // A missing bar is taken as one at the end of the text, so the last part is handled like the
    // others and start then passes the size, which ends the loop. "VARIABLE_PITCH|FF_SWISS" gives
    // 2 | 32 = 34.
    while (start <= text.size()) {
        const std::size_t bar = std::min(text.find('|', start), text.size());
        if (bar > start) value |= ParseFontConstant(text.substr(start, bar - start));
        start = bar + 1;
    }
    return value;
}

void CWaterMarkPreDef::ReadFont(IDataMgr* dataMgr, const std::string& option, LOGFONTW& font)
{
    // Zeroing the whole structure ends the face name with a terminator after the copy below, and
    // leaves no stray bytes for Load, which stores the structure as raw memory.
    std::memset(&font, 0, sizeof(font));
    // A missing attribute reads as empty, so its field becomes 0 or false; no setting default is
    // consulted for fonts.
    auto attribute = [&](const char* key) {
        std::string text;
        if (!ReadAttribute(dataMgr, option, key, text)) text.clear();
        return text;
    };
    font.lfHeight = GetIntegerValue(attribute("*FontHeight:"));
    font.lfWidth = GetIntegerValue(attribute("*FontWidth:"));
    font.lfEscapement = GetIntegerValue(attribute("*FontEscapement:"));
    font.lfOrientation = GetIntegerValue(attribute("*FontOrientation:"));
    font.lfWeight = ParseFontConstant(attribute("*FontWeight:"));
    font.lfItalic = IsValueTrue(attribute("*FontItalic:")) ? 1 : 0;
    font.lfUnderline = IsValueTrue(attribute("*FontUnderline:")) ? 1 : 0;
    font.lfStrikeOut = IsValueTrue(attribute("*FontStrikeOut:")) ? 1 : 0;
    // The narrow fields keep just the low eight bits of the parsed number.
    font.lfCharSet = static_cast<BYTE>(ParseFontConstant(attribute("*FontCharSet:")));
    font.lfOutPrecision = static_cast<BYTE>(ParseFontConstant(attribute("*FontOutPrecision:")));
    font.lfClipPrecision = static_cast<BYTE>(ParseFlagList(attribute("*FontClipPrecision:")));
    font.lfQuality = static_cast<BYTE>(ParseFontConstant(attribute("*FontQuality:")));
    font.lfPitchAndFamily = static_cast<BYTE>(ParseFlagList(attribute("*FontPitchAndFamily:")));
    // At most 31 units and the terminator; a longer face name is cut.
    const std::u16string face = Utf8ToWide(attribute("*FontFaceName:"));
    const std::size_t length = std::min<std::size_t>(face.size(), std::size(font.lfFaceName) - 1);
    std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(length), font.lfFaceName);
}

HRESULT CWaterMarkPreDef::Load(IDataMgr* dataMgr, const std::u16string& name)
{
    // Both checks come before the first write, so a failure leaves the settings untouched.
    const auto found = keywords_.find(name);
    if (dataMgr == nullptr || found == keywords_.end()) return E_FAIL;
    // This refers into keywords_, so Build must not run until the writes are done.
    const std::string& option = found->second;
    LOGFONTW font;
    ReadFont(dataMgr, option, font);
    auto text = [&](const char* key) { return GetStringValue(dataMgr, option, key); };
    // Numbers also pass through GetStringValue, so the setting's default applies to them before
    // the text is parsed.
    auto number = [&](const char* key) { return GetIntegerValue(text(key)); };
    dataMgr->SetOptionW("wmName", GetKeywordValue(dataMgr, option, "*Name:"));
    dataMgr->SetOptionA("wmType", text("*Type:"));
    dataMgr->SetOptionW("wmText", GetKeywordValue(dataMgr, option, "*Text:"));
    dataMgr->SetOptionW("wmBitmap", GetKeywordValue(dataMgr, option, "*Bitmap:"));
    dataMgr->SetOptionA("wmTimeFormat", text("*TimeFormat:"));
    // The font is stored as the bytes of a LOGFONTW; whoever reads this setting must expect
    // exactly that layout and size.
    dataMgr->SetOptionString("wmLogfont", reinterpret_cast<const BYTE*>(&font), sizeof(font));
    dataMgr->SetOptionInt("wmColor", number("*Color:"));
    dataMgr->SetOptionInt("wmAngle", number("*Angle:"));
    dataMgr->SetOptionInt("wmDensity", number("*Density:"));
    dataMgr->SetOptionInt("wmScale", number("*Scale:"));
    dataMgr->SetOptionA("wmPosition", text("*Position:"));
    dataMgr->SetOptionInt("wmHorizontal", number("*Horizontal:"));
    dataMgr->SetOptionInt("wmVertical", number("*Vertical:"));
    dataMgr->SetOptionA("wmRepeatOnWholePage", text("*IsRepeatOnWholePage:"));
    dataMgr->SetOptionA("wmBorder", text("*Border:"));
    return S_OK;
}

}  // namespace Kvpf
