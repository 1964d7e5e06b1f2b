/*
 * Builds the strings a header or footer prints and packs them into fixed fields of a byte block. A
 * format is first split into literal and placeholder items, and the fill step then replaces the
 * placeholders from the arguments, so the numbering is settled before output begins. Names are cut
 * by their ANSI length but handed back in UTF-16. The functions share no state and need no order
 * of calls.
 */
#include "watermark/print/hftext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/nls.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/sysinfo.h"

namespace Kvpf {

namespace {

// A placeholder is accepted while fewer than 19 items exist, so the twentieth slot can hold
// nothing but literal text, where the rest of a long format ends up as written.
constexpr std::size_t kMaxItems = 20;
constexpr std::size_t kPlaceholderItemLimit = 19;

struct FormatItem {
    bool placeholder = false;
    char16_t kind = 0;  // s S d D
    std::size_t number = 0;
    std::u16string text;  // literal text, or the placeholder as written
};

bool IsKind(char16_t c) { return c == u's' || c == u'S' || c == u'd' || c == u'D'; }

// Joins neighbouring literals into one item, so a%%b costs a single slot of the item limit.
void AppendLiteral(std::vector<FormatItem>& items, std::u16string_view text)
{
    if (items.empty() || items.back().placeholder) {
        if (items.size() >= kMaxItems) return;
        items.push_back({});
    }
    items.back().text.append(text);
}

// The order of the tests matters: %% is consumed as a pair first, so %%s stays the text %s. In
// %2s-%d the second placeholder gets number 2, since numbered ones are counted too.
std::vector<FormatItem> SplitFormat(std::u16string_view format)
{
    std::vector<FormatItem> items;
    std::size_t placeholders = 0;
    for (std::size_t i = 0; i < format.size();) {
        const char16_t c = format[i];
        const bool room = items.size() < kPlaceholderItemLimit;
        if (c == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            AppendLiteral(items, u"%");
            i += 2;
        } else if (c == u'%' && room && i + 2 < format.size() && format[i + 1] >= u'1' && format[i + 1] <= u'9' &&
                   IsKind(format[i + 2])) {
            items.push_back({true, format[i + 2], static_cast<std::size_t>(format[i + 1] - u'0'),
                             std::u16string(format.substr(i, 3))});
            ++placeholders;
            i += 3;
        } else if (c == u'%' && room && i + 1 < format.size() && IsKind(format[i + 1])) {
            items.push_back({true, format[i + 1], placeholders + 1, std::u16string(format.substr(i, 2))});
            ++placeholders;
            i += 2;
        } else {
            AppendLiteral(items, format.substr(i, 1));
            ++i;
        }
    }
    return items;
}

std::u16string Decimal(std::int32_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

bool IsBlank(const std::u16string& name)
{
    for (char16_t c : name)
        if (c != u' ' && c != u'\u3000') return false;
    return true;
}

}  // namespace

std::u16string FormatPositionalString(std::size_t capacity, std::u16string_view format,
                                      std::span<const PositionalArg> args)
{
    const std::vector<FormatItem> items = SplitFormat(format);
    std::size_t count = 0;
    for (const FormatItem& item : items) count += item.placeholder ? 1 : 0;
    std::u16string out;
    for (const FormatItem& item : items) {
        std::u16string text;
        // A number above the count of placeholders refers to nothing and is written as it stands:
        // a lone %3s has count 1 and prints %3s.
        if (!item.placeholder || item.number > count) {
            text = item.text;
        } else if (item.kind == u's' || item.kind == u'd') {
            const std::size_t index = item.number - 1;
            if (index < args.size()) {
                if (item.kind == u's' && std::holds_alternative<std::u16string_view>(args[index]))
                    text = std::get<std::u16string_view>(args[index]);
                else if (item.kind == u'd' && std::holds_alternative<std::int32_t>(args[index]))
                    text = Decimal(std::get<std::int32_t>(args[index]));
            }
        }
        // Reaching the capacity is already too long, which leaves room for a terminator. With
        // capacity 11 and 8 units written, a text of 3 is skipped and one of 2 fits; later items
        // are still tried.
        if (capacity != 0 && out.size() + text.size() >= capacity) continue;
        out += text;
    }
    return out;
}

std::u16string FormatPageNumber(std::u16string_view format, std::int32_t page)
{
    std::u16string out;
    const std::u16string number = Decimal(page);
    // There is no escape for the percent sign here: on page 5, %%d gives %5.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd') {
            out += number;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Converts one character at a time so that the cut splits neither a multibyte sequence nor a
// surrogate pair. With limit 5 and three characters of two bytes, two are kept and the answer is
// 4.
std::size_t CopyTruncatedAnsi(std::u16string_view source, std::u16string& out, std::size_t limit)
{
    std::string kept;
    for (std::size_t i = 0; i < source.size();) {
        std::size_t units = 1;
        if (source[i] >= 0xD800 && source[i] < 0xDC00 && i + 1 < source.size() && source[i + 1] >= 0xDC00 &&
            source[i + 1] < 0xE000)
            units = 2;
        char bytes[8] = {};
        const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(source.data() + i),
                                          static_cast<int>(units), bytes, sizeof bytes, nullptr, nullptr);
        if (n <= 0 || kept.size() + static_cast<std::size_t>(n) > limit) break;
        kept.append(bytes, static_cast<std::size_t>(n));
        i += units;
    }
    out.clear();
    if (!kept.empty()) {
        std::u16string wide(kept.size(), u'\0');
        const int n = MultiByteToWideChar(CP_ACP, 0, kept.data(), static_cast<int>(kept.size()),
                                          reinterpret_cast<LPWSTR>(wide.data()), static_cast<int>(wide.size()));
        if (n > 0) out.assign(wide.data(), static_cast<std::size_t>(n));
    }
    return kept.size();
}

bool GetLoginUserName(std::u16string& name)
{
    WCHAR buffer[1024] = {};
    DWORD length = 1024;
    bool fromLogin = false;
    name.clear();
    if (GetUserNameW(buffer, &length)) {
        name = reinterpret_cast<const char16_t*>(buffer);
        // SYSTEM is the account services run under, not a person's login, so the registry is asked
        // instead.
        fromLogin = name != u"SYSTEM";
    }
    if (!fromLogin) {
        name.clear();
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                          KEY_READ, &raw) == ERROR_SUCCESS) {
            win::ScopedKey key(raw);
            // One unit longer than the 1024 bytes offered to the query. A stored string may or may
            // not count its terminator in size, hence the trimming below.
            WCHAR value[513] = {};
            DWORD type = 0, size = 1024;
            if (RegQueryValueExW(key.get(), u"DefaultUserName", nullptr, &type, reinterpret_cast<BYTE*>(value),
                                 &size) == ERROR_SUCCESS &&
                type == REG_SZ && size <= 1024)
                name.assign(reinterpret_cast<const char16_t*>(value), size / 2);
            while (!name.empty() && name.back() == u'\0') name.pop_back();
        }
    }
    if (IsBlank(name)) name = u"UnknownUser";
    return fromLogin;
}

// Clears the whole field first so that nothing of an earlier, longer text stays behind the new
// one. The field must lie inside the block and have at least 1 unit; 11 units keep 10 characters.
void WriteBlockText(BYTE* block, std::size_t offset, std::size_t units, std::u16string_view text)
{
    std::memset(block + offset, 0, units * 2);
    const std::size_t n = std::min(text.size(), units - 1);
    for (std::size_t i = 0; i < n; ++i) {
        block[offset + 2 * i] = static_cast<BYTE>(text[i] & 0xFF);
        block[offset + 2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
}

}  // namespace Kvpf
