// Checks of the UTF-8 texts users give on the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/host_error.h"
#include "machine/machine.h"

namespace host {

// The offset of the first byte of the text that does not begin a whole,
// shortest and valid UTF-8 sequence (one of a surrogate or above U+10FFFF
// included); npos when the whole text is valid.
inline std::size_t InvalidUtf8Offset(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The bytes that follow the lead, the lead's bits of the value and
        // the least value that needs that many bytes.
        struct Form {
            unsigned char mask, lead;
            std::size_t follow;
            char32_t least;
        };
        static constexpr Form kForms[] = {{0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};
        const Form* form = nullptr;
        for (const Form& f : kForms)
            if ((lead & f.mask) == f.lead) form = &f;
        if (form == nullptr) return i;
        const std::size_t follow = form->follow;
        const char32_t least = form->least;
        char32_t value = lead & static_cast<unsigned char>(~form->mask);
        if (text.size() - i <= follow) return i;
        for (std::size_t k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return i;
        i += follow + 1;
    }
    return std::string_view::npos;
}

// Drops the UTF-8 byte-order mark an editor may put at the start of a text
// file (of its first line).
inline void DropByteOrderMark(std::string& text)
{
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

// Whether the byte continues a UTF-8 sequence (begins no character).
inline bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The bytes of the text's first `most` characters: a cut there never
// splits a UTF-8 sequence.
inline std::size_t CharactersEnd(std::string_view text, std::size_t most)
{
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < most; ++characters) {
        ++end;
        while (end < text.size() && ContinuesCharacter(text[end])) ++end;
    }
    return end;
}

// The text as a message quotes it: whole when it has at most `most`
// characters, else its first `most` characters and its length, so that a
// megabyte word does not fill the terminal: "abc..." (1048576 bytes); a
// control byte or one that begins no UTF-8 character is written out (\n,
// \x00), so that it neither acts on the terminal nor cuts the message. The
// one quoting of outside text of every message, the machine's own
// included.
inline std::string ShownText(std::string_view text, std::size_t most = 60) { return machine::QuotedText(text, most); }

// A value a listing shows (a setting read back, a name stored), quoted as
// ShownText quotes it but whole: the listing is asked for the value.
inline std::string ListedText(std::string_view text) { return ShownText(text, std::string_view::npos); }

// A text the system made that may hold outside text (a message box's text
// with a value inserted), whole and unquoted, its control bytes written out
// as ShownText writes them.
inline std::string ControlBytesShown(std::string_view text)
{
    const std::string shown = ListedText(text);
    return shown.substr(1, shown.size() - 2);
}

// The longest path the system takes (MAX_PATH, with its closing zero).
inline constexpr std::size_t kMostPathCharacters = 260;

// A path a message names (a file given, the machine's own folders), quoted
// as ShownText quotes it, whole up to the longest path the system takes:
// one of a person's files reads whole, a longer one by its start and its
// length.
inline std::string ShownPath(std::string_view path) { return ShownText(path, kMostPathCharacters); }

// Raises UsageError "WHAT is UTF-8 text; byte offset N of "TEXT" begins no
// character" for a name given that is not valid UTF-8: it would be kept,
// and shown, with U+FFFD in place of what was given.
inline void RequireUtf8Name(std::string_view text, const char* what)
{
    if (const std::size_t bad = InvalidUtf8Offset(text); bad != std::string_view::npos)
        throw UsageError(std::string(what) + " is UTF-8 text; byte offset " + std::to_string(bad) + " of " +
                         ShownText(text) + " begins no character");
}

// A value a message names without quotes where it can: bare when the
// quoting would show it as it is, else quoted (an empty, long or control
// value), so that "Duplex=None" reads as before.
inline std::string ShownValue(std::string_view value)
{
    std::string shown = ShownText(value);
    return !value.empty() && shown.size() == value.size() + 2 ? std::string(value) : shown;
}

// A value a listing shows, as ShownValue shows it but whole: bare where the
// quoting would show it as it is, else quoted as ListedText quotes it.
inline std::string ListedValue(std::string_view value)
{
    std::string shown = ListedText(value);
    return !value.empty() && shown.size() == value.size() + 2 ? std::string(value) : shown;
}

// A setting as a message names it: FEATURE=VALUE, the value as ShownValue
// shows it.
inline std::string SettingText(std::string_view feature, std::string_view value)
{
    return std::string(feature).append("=").append(ShownValue(value));
}

// A message for the terminal: whole up to `most` characters, else cut there
// (between characters) and its length said.
inline std::string BoundedMessage(const std::string& text, std::size_t most = 2000)
{
    const std::size_t end = CharactersEnd(text, most);
    if (end == text.size()) return text;
    std::string bounded(text, 0, end);
    return bounded.append("... (").append(std::to_string(text.size())).append(" bytes in all)");
}

}  // namespace host
