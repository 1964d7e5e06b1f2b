// Locale information. The user's locale (also the system's: the machine has
// one) is the locale named by the setting "language" with the user's own
// choices from the settings "country", "measure", "decimal" and "thousand";
// other locales answer the values of the built-in table.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "api_call.h"
#include "machine/machine.h"
#include "win/nls.h"

namespace {

// One built-in locale. The text members point at string literals, so a row needs no cleanup.
// measure is 0 for metric and 1 for U.S. units; dateOrder is 0 for month-day-year, 1 for
// day-month-year and 2 for year-month-day, as LOCALE_IDATE reports them.
struct LocaleRow {
    const char* name;
    LANGID langId;
    DWORD country;
    DWORD measure;
    const char16_t* decimal;
    const char16_t* thousand;
    DWORD dateOrder;
    UINT ansiCodePage;
    UINT oemCodePage;
};

// Rows are filled by position, so a new member of LocaleRow has to be added to each row in the
// same place. Both lookups return the first match, so a name or langId must stay unique.
const LocaleRow kLocales[] = {
    {"en-US", 0x0409, 1, 1, u".", u",", 0, 1252, 437},
    {"en-GB", 0x0809, 44, 0, u".", u",", 1, 1252, 850},
    {"en-CA", 0x1009, 2, 0, u".", u",", 2, 1252, 850},
    {"en-AU", 0x0C09, 61, 0, u".", u",", 1, 1252, 850},
    {"de-DE", 0x0407, 49, 0, u",", u".", 1, 1252, 850},
    {"fr-FR", 0x040C, 33, 0, u",", u"\u202F", 1, 1252, 850},
    {"it-IT", 0x0410, 39, 0, u",", u".", 1, 1252, 850},
    {"es-ES", 0x0C0A, 34, 0, u",", u".", 1, 1252, 850},
    {"nl-NL", 0x0413, 31, 0, u",", u".", 1, 1252, 850},
    {"pt-BR", 0x0416, 55, 0, u",", u".", 1, 1252, 850},
    {"sv-SE", 0x041D, 46, 0, u",", u"\u00A0", 2, 1252, 850},
    {"pl-PL", 0x0415, 48, 0, u",", u"\u00A0", 1, 1250, 852},
    {"cs-CZ", 0x0405, 420, 0, u",", u"\u00A0", 1, 1250, 852},
    {"ru-RU", 0x0419, 7, 0, u",", u"\u00A0", 1, 1251, 866},
    {"ja-JP", 0x0411, 81, 0, u".", u",", 2, 932, 932},
    {"zh-CN", 0x0804, 86, 0, u".", u",", 2, 936, 936},
    {"zh-TW", 0x0404, 886, 0, u".", u",", 2, 950, 950},
    {"zh-HK", 0x0C04, 852, 0, u".", u",", 1, 950, 950},
    {"ko-KR", 0x0412, 82, 0, u".", u",", 2, 949, 949},
};

// Folds ASCII letters only and by hand, so the result does not depend on the C locale. The length
// test comes first and keeps b[i] inside b.
bool SameNameNoCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The result points into the static table and stays valid for the life of the process; null means
// the name is not listed.
const LocaleRow* RowByName(const std::string& name)
{
    for (const LocaleRow& row : kLocales)
        if (SameNameNoCase(name, row.name)) return &row;
    return nullptr;
}

const LocaleRow* RowById(LANGID id)
{
    for (const LocaleRow& row : kLocales)
        if (row.langId == id) return &row;
    return nullptr;
}

// An owned copy of a row, so that the user's settings can replace single values without touching
// the shared table.
struct LocaleData {
    std::string name;  // "en-US"
    LANGID langId;
    DWORD country;
    DWORD measure;
    std::u16string decimal;
    std::u16string thousand;
    DWORD dateOrder;
    UINT ansiCodePage;
    UINT oemCodePage;
};

LocaleData FromRow(const LocaleRow& row)
{
    return {row.name,     row.langId,    row.country,       row.measure,    row.decimal,
            row.thousand, row.dateOrder, row.ansiCodePage, row.oemCodePage};
}

// The user's locale: the language's values overridden by the settings.
LocaleData UserLocale()
{
    std::string name = machine::Setting("language");
    const LocaleRow* row = RowByName(name);
    // A language outside the table still gives a usable locale: the custom-default id with "." and
    // "," as separators. The zero code pages are placeholders that are replaced below.
    LocaleData data = row ? FromRow(*row) : LocaleData{name, LOCALE_CUSTOM_DEFAULT, 1, 1, u".", u",", 0, 0, 0};
    // RowByName ignores case, so this keeps the spelling of the setting rather than that of the
    // row.
    data.name = name;
    // Country and measure come from the settings unconditionally, whereas an empty separator
    // setting leaves the language's own value in place.
    data.country = machine::SettingNumber("country");
    data.measure = machine::SettingNumber("measure") != 0 ? 1 : 0;
    std::u16string decimal = machine::FromUtf8(machine::Setting("decimal"));
    if (!decimal.empty()) data.decimal = decimal;
    std::u16string thousand = machine::FromUtf8(machine::Setting("thousand"));
    if (!thousand.empty()) data.thousand = thousand;
    // Equal separators would make numbers ambiguous. With "en-US" and the decimal setting ",", the
    // thousand separator is still "," from the row and becomes "."; with "de-DE" and decimal ".",
    // it becomes ",".
    if (data.thousand == data.decimal) data.thousand = data.decimal == u"," ? u"." : u",";
    data.ansiCodePage = GetACP();
    data.oemCodePage = GetOEMCP();
    return data;
}

LANGID UserLangId()
{
    const LocaleRow* row = RowByName(machine::Setting("language"));
    return row ? row->langId : static_cast<LANGID>(LOCALE_CUSTOM_DEFAULT);
}

// The locale an LCID names; none when it is unknown.
std::optional<LocaleData> LocaleById(LCID locale, bool noUserOverride)
{
    // Drops the sort order, so LCIDs that differ only in sorting find the same locale.
    LANGID id = LANGIDFROMLCID(locale);
    LANGID user = UserLangId();
    if (id == LOCALE_NEUTRAL || id == LOCALE_USER_DEFAULT || id == LOCALE_SYSTEM_DEFAULT ||
        id == LOCALE_CUSTOM_DEFAULT)
        id = user;
    const LocaleRow* row = RowById(id);
    // Must precede the test for a missing row: a user language outside the table has no built-in
    // values, so the user's locale answers even when overrides are declined.
    if (id == user && !(noUserOverride && row)) return UserLocale();
    if (!row) return std::nullopt;
    return FromRow(*row);
}

std::optional<LocaleData> LocaleByName(LPCWSTR name, bool noUserOverride)
{
    if (!name || std::u16string_view(name) == LOCALE_NAME_SYSTEM_DEFAULT)
        return LocaleById(LOCALE_USER_DEFAULT, noUserOverride);
    const LocaleRow* row = RowByName(machine::ToUtf8(name));
    if (!row) return std::nullopt;
    // Going on by id lets the user's own language, when asked for by name, pick up the user's
    // overrides too.
    return LocaleById(row->langId, noUserOverride);
}

std::u16string Decimal(DWORD n) { return machine::FromUtf8(std::to_string(n)); }

// Returns the 0 that reports failure in these calls, so a caller can set the error and leave in
// one statement.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Answers one information type of a locale with the size protocol.
int Answer(const LocaleData& data, LCTYPE type, LPWSTR out, int cch)
{
    // Read before the modifier flags are stripped, since the switch compares the bare type. The
    // override flag has already been applied by the callers when they chose the data.
    bool asNumber = (type & LOCALE_RETURN_NUMBER) != 0;
    type &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    std::optional<DWORD> number;
    std::u16string text;
    switch (type) {
    case LOCALE_ILANGUAGE: {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "%04x", static_cast<unsigned>(data.langId));
        // Sets both forms because the text is hexadecimal: 0x0409 reads "0409", while the decimal
        // fallback below would give "1033".
        number = data.langId;
        text = machine::FromUtf8(hex);
        break;
    }
    case LOCALE_ICOUNTRY:
        number = data.country;
        break;
    case LOCALE_IDEFAULTCODEPAGE:
        number = data.oemCodePage;
        break;
    case LOCALE_IDEFAULTANSICODEPAGE:
        number = data.ansiCodePage;
        break;
    case LOCALE_IMEASURE:
        number = data.measure;
        break;
    case LOCALE_IDATE:
        number = data.dateOrder;
        break;
    case LOCALE_SDECIMAL:
        text = data.decimal;
        break;
    case LOCALE_STHOUSAND:
        text = data.thousand;
        break;
    case LOCALE_SISO639LANGNAME:
        // Without a dash, find gives npos and substr keeps the whole name.
        text = machine::FromUtf8(data.name.substr(0, data.name.find('-')));
        break;
    case LOCALE_SISO3166CTRYNAME: {
        // Searches from the end, so a name with a script part, such as "zh-Hant-TW", still gives
        // "TW".
        size_t dash = data.name.rfind('-');
        text = dash == std::string::npos ? std::u16string() : machine::FromUtf8(data.name.substr(dash + 1));
        break;
    }
    case LOCALE_SNAME:
        text = machine::FromUtf8(data.name);
        break;
    default:
        return Fail(ERROR_INVALID_FLAGS);
    }
    if (asNumber) {
        // Types that set only text, such as the separators and names, cannot be returned as a
        // number.
        if (!number) return Fail(ERROR_INVALID_FLAGS);
        // Sizes count WCHARs, so a DWORD takes 4 / 2 = 2 of them.
        constexpr int kNeeded = sizeof(DWORD) / sizeof(WCHAR);
        if (cch == 0) return kNeeded;
        if (cch < kNeeded) return Fail(ERROR_INSUFFICIENT_BUFFER);
        DWORD value = *number;
        // Copied bytewise because the caller's buffer is only guaranteed to be aligned for WCHAR.
        std::memcpy(out, &value, sizeof(value));
        return kNeeded;
    }
    if (number && text.empty()) text = Decimal(*number);
    // Counts the terminator: country 49 becomes "49" and needs 3. A smaller buffer fails without
    // being written to.
    int needed = static_cast<int>(text.size()) + 1;
    if (cch == 0) return needed;
    if (cch < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, text.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
    return needed;
}

}  // namespace

extern "C" {

int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    return platform::LastErrorCall("GetLocaleInfoW", 0, [&]() -> int {
        // A null buffer is accepted only with size 0, the size query; Answer relies on this and
        // does not test the pointer itself.
        if (cchData < 0 || (cchData > 0 && !lpLCData)) return Fail(ERROR_INVALID_PARAMETER);
        std::optional<LocaleData> data = LocaleById(Locale, (LCType & LOCALE_NOUSEROVERRIDE) != 0);
        if (!data) return Fail(ERROR_INVALID_PARAMETER);
        return Answer(*data, LCType, lpLCData, cchData);
    });
}

int WINAPI GetLocaleInfoEx(LPCWSTR lpLocaleName, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    return platform::LastErrorCall("GetLocaleInfoEx", 0, [&]() -> int {
        if (cchData < 0 || (cchData > 0 && !lpLCData)) return Fail(ERROR_INVALID_PARAMETER);
        std::optional<LocaleData> data = LocaleByName(lpLocaleName, (LCType & LOCALE_NOUSEROVERRIDE) != 0);
        if (!data) return Fail(ERROR_INVALID_PARAMETER);
        return Answer(*data, LCType, lpLCData, cchData);
    });
}

// LocaleById undoes this packing, so the LCID returned here leads back to the user's locale.
LCID WINAPI GetUserDefaultLCID() { return MAKELCID(UserLangId(), SORT_DEFAULT); }
LCID WINAPI GetSystemDefaultLCID() { return MAKELCID(UserLangId(), SORT_DEFAULT); }
LANGID WINAPI GetUserDefaultLangID() { return UserLangId(); }
LANGID WINAPI GetSystemDefaultLangID() { return UserLangId(); }
LANGID WINAPI GetUserDefaultUILanguage() { return UserLangId(); }
LANGID WINAPI GetSystemDefaultUILanguage() { return UserLangId(); }

int WINAPI GetUserDefaultLocaleName(LPWSTR lpLocaleName, int cchLocaleName)
{
    if (cchLocaleName < 0 || (cchLocaleName > 0 && !lpLocaleName)) return Fail(ERROR_INVALID_PARAMETER);
    // Answer would take 0 as a size query and succeed, so it has to be caught first.
    if (cchLocaleName == 0) return Fail(ERROR_INSUFFICIENT_BUFFER);  // no size query here
    return Answer(UserLocale(), LOCALE_SNAME, lpLocaleName, cchLocaleName);
}

}  // extern "C"
