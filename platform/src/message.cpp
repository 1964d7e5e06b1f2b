// FormatMessageW over a caller's format text: escapes, numbered inserts with
// optional printf formats, argument arrays and va_lists, allocated output.
#include "win/message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "widetext.h"
#include "machine/machine.h"
#include "win/memory.h"
#include "win/nls.h"

namespace {

// One insert "%n" or "%n!fmt!" of the format text.
struct Insert {
    int number = 0;          // 1 to 99
    std::string flags;       // printf flags, width and precision, as written
    bool wide64 = false;     // "ll" or "I64"
    bool narrowText = false; // "hs" or "S": the argument is narrow text
    char type = 's';
    std::u16string written;  // the insert as it stands in the text
};

// The format text cut into literal runs and inserts, in order.
using Piece = std::variant<std::u16string, Insert>;

bool IsFlagChar(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0' || c == u'.'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads "fmt!" after "%n!" at text[i]; false for a format this stand-in does
// not print (a '*' width, an unknown type, no closing '!').
bool ParseInsertFormat(std::u16string_view text, size_t& i, Insert& insert)
{
    while (i < text.size() && (IsFlagChar(text[i]) || IsDigit(text[i]))) insert.flags.push_back(static_cast<char>(text[i++]));
    if (text.substr(i, 3) == u"I64") {
        insert.wide64 = true;
        i += 3;
    } else if (text.substr(i, 2) == u"ll") {
        insert.wide64 = true;
        i += 2;
    } else if (i < text.size() && (text[i] == u'l' || text[i] == u'h')) {
        insert.narrowText = text[i] == u'h';
        ++i;
    }
    if (i >= text.size()) return false;
    char16_t type = text[i++];
    if (type == u'S') {
        insert.narrowText = true;
        type = u's';
    }
    if (std::u16string_view(u"sdiuxXoc").find(type) == std::u16string_view::npos) return false;
    if (type != u's') insert.narrowText = false;
    insert.type = static_cast<char>(type);
    if (i >= text.size() || text[i] != u'!') return false;
    ++i;
    return true;
}

// Cuts the text into pieces; nullopt for an insert format that cannot be
// printed. Escapes are resolved here; "%0" ends the text.
std::optional<std::vector<Piece>> ParseFormat(std::u16string_view text, bool ignoreInserts)
{
    std::vector<Piece> pieces;
    std::u16string literal;
    auto flush = [&] {
        if (!literal.empty()) pieces.emplace_back(std::move(literal));
        literal.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i++];
        if (c != u'%') {
            literal.push_back(c);
            continue;
        }
        if (i >= text.size()) break;  // a lone '%' at the end adds nothing
        char16_t next = text[i];
        if (next == u'0') break;
        if (IsDigit(next)) {
            size_t start = i - 1;
            Insert insert;
            insert.number = next - u'0';
            ++i;
            if (i < text.size() && IsDigit(text[i])) insert.number = insert.number * 10 + (text[i++] - u'0');
            if (i < text.size() && text[i] == u'!') {
                ++i;
                if (!ParseInsertFormat(text, i, insert)) return std::nullopt;
            }
            insert.written = std::u16string(text.substr(start, i - start));
            if (ignoreInserts) {
                literal += insert.written;
            } else {
                flush();
                pieces.emplace_back(std::move(insert));
            }
            continue;
        }
        ++i;
        switch (next) {
        case u'n': literal += u"\r\n"; break;
        case u'r': literal.push_back(u'\r'); break;
        case u't': literal.push_back(u'\t'); break;
        case u'b': literal.push_back(u' '); break;
        default: literal.push_back(next); break;  // "%%", "%.", "%!", "% " and the rest
        }
    }
    flush();
    return pieces;
}

std::u16string AsciiToWide(const char* text)
{
    std::u16string out;
    for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
    return out;
}

// The insert printed from its raw argument (a DWORD_PTR-sized slot).
std::u16string PrintInsert(const Insert& insert, DWORD_PTR argument)
{
    if (insert.type == 's') {
        std::u16string text;
        if (argument == 0) {
            text = u"(null)";
        } else if (insert.narrowText) {
            text = platform::AnsiToWide(reinterpret_cast<const char*>(argument));
        } else {
            text = reinterpret_cast<const WCHAR*>(argument);
        }
        // Width and precision of a string: at most `precision` characters,
        // padded with spaces to `width` (on the right with '-').
        bool left = insert.flags.find('-') != std::string::npos;
        size_t dot = insert.flags.find('.');
        std::string widthPart = insert.flags.substr(0, dot);
        size_t width = 0;
        for (char c : widthPart)
            if (c >= '0' && c <= '9') width = width * 10 + static_cast<size_t>(c - '0');
        // Lenient: the precision is the digits after the '.', as printf reads
        // them; a format without digits there cuts the text to nothing.
        if (dot != std::string::npos) text = text.substr(0, std::strtoul(insert.flags.c_str() + dot + 1, nullptr, 10));
        if (text.size() < width) {
            std::u16string pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        return text;
    }
    if (insert.type == 'c') return std::u16string(1, static_cast<char16_t>(argument));
    std::string conversion = "%" + insert.flags + (insert.wide64 ? "ll" : "") + insert.type;
    char buffer[128];
    bool isSigned = insert.type == 'd' || insert.type == 'i';
    if (insert.wide64) {
        if (isSigned)
            std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<long long>(argument));
        else
            std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<unsigned long long>(argument));
    } else if (isSigned) {
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<int>(static_cast<std::int32_t>(argument)));
    } else {
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<unsigned>(static_cast<std::uint32_t>(argument)));
    }
    return AsciiToWide(buffer);
}

int HighestInsert(const std::vector<Piece>& pieces)
{
    int highest = 0;
    for (const Piece& piece : pieces)
        if (const Insert* insert = std::get_if<Insert>(&piece)) highest = std::max(highest, insert->number);
    return highest;
}

// Reads the va_list arguments in insert-number order, each as its format
// says, into DWORD_PTR slots (slot n - 1 for insert n).
std::vector<DWORD_PTR> ReadVaList(const std::vector<Piece>& pieces, va_list* arguments)
{
    std::vector<const Insert*> byNumber(100, nullptr);
    const int highest = HighestInsert(pieces);
    for (const Piece& piece : pieces)
        if (const Insert* insert = std::get_if<Insert>(&piece))
            if (!byNumber[static_cast<size_t>(insert->number)]) byNumber[static_cast<size_t>(insert->number)] = insert;
    std::vector<DWORD_PTR> slots(static_cast<size_t>(highest), 0);
    for (int n = 1; n <= highest; ++n) {
        const Insert* insert = byNumber[static_cast<size_t>(n)];
        DWORD_PTR& slot = slots[static_cast<size_t>(n - 1)];
        if (!insert || insert->type == 's') {
            slot = reinterpret_cast<DWORD_PTR>(va_arg(*arguments, void*));
        } else if (insert->wide64) {
            slot = static_cast<DWORD_PTR>(va_arg(*arguments, unsigned long long));
        } else {
            slot = static_cast<DWORD_PTR>(static_cast<std::uint32_t>(va_arg(*arguments, unsigned int)));
        }
    }
    return slots;
}

// The elements of an argument array that starts a block of the local or
// global allocator; nullopt for an array elsewhere, whose end no one but the
// caller knows.
std::optional<size_t> ArrayLength(const DWORD_PTR* array)
{
    const DWORD saved = GetLastError();
    std::optional<size_t> length;
    if (HGLOBAL block = GlobalHandle(array)) length = GlobalSize(block) / sizeof(DWORD_PTR);
    SetLastError(saved);
    return length;
}

DWORD Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

}  // namespace

extern "C" {

PLATFORM_API DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD, DWORD, LPWSTR lpBuffer, DWORD nSize,
                                         va_list* Arguments)
{
    if (DWORD fault = machine::TakeFault("FormatMessageW")) return Fail(fault);
    if (!lpBuffer) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) return Fail(ERROR_MR_MID_NOT_FOUND);
    if (dwFlags & FORMAT_MESSAGE_FROM_HMODULE) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (!(dwFlags & FORMAT_MESSAGE_FROM_STRING) || !lpSource) return Fail(ERROR_INVALID_PARAMETER);

    const bool ignoreInserts = (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    std::u16string_view format(static_cast<const WCHAR*>(lpSource));
    std::optional<std::vector<Piece>> pieces = ParseFormat(format, ignoreInserts);
    if (!pieces) return Fail(ERROR_INVALID_PARAMETER);

    bool hasInserts = false;
    for (const Piece& piece : *pieces) hasInserts = hasInserts || std::holds_alternative<Insert>(piece);
    if (hasInserts && !Arguments) return Fail(ERROR_INVALID_PARAMETER);

    std::vector<DWORD_PTR> slots;
    const DWORD_PTR* array = nullptr;
    if (hasInserts) {
        if (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
            array = reinterpret_cast<const DWORD_PTR*>(Arguments);
            std::optional<size_t> length = ArrayLength(array);
            if (length && static_cast<size_t>(HighestInsert(*pieces)) > *length) return Fail(ERROR_INVALID_PARAMETER);
        } else {
            slots = ReadVaList(*pieces, Arguments);
            array = slots.data();
        }
    }

    std::u16string out;
    for (const Piece& piece : *pieces) {
        if (const auto* literal = std::get_if<std::u16string>(&piece))
            out += *literal;
        else {
            const Insert& insert = std::get<Insert>(piece);
            out += PrintInsert(insert, array[insert.number - 1]);
        }
    }

    if (out.empty()) {
        if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) *reinterpret_cast<LPWSTR*>(lpBuffer) = nullptr;
        SetLastError(ERROR_SUCCESS);
        return 0;
    }
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        size_t chars = std::max<size_t>(out.size() + 1, nSize);
        auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
        if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        out.copy(block, out.size());
        block[out.size()] = 0;
        *reinterpret_cast<LPWSTR*>(lpBuffer) = block;
    } else {
        if (out.size() + 1 > nSize) return Fail(ERROR_INSUFFICIENT_BUFFER);
        out.copy(lpBuffer, out.size());
        lpBuffer[out.size()] = 0;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(out.size());
}

}  // extern "C"
