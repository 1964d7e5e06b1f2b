/*
 * Scans a template once from left to right, copying plain characters and replacing each conversion
 * with the next argument text, until the template or the character limit is reached.
 */
#include "pages/templatefmt.h"

#include <string_view>

namespace Kvpf {
namespace {

constexpr std::u16string_view kFlagsAndWidth = u"-+ #0123456789.*";
constexpr std::u16string_view kLengths = u"hlLqjzt";
constexpr std::u16string_view kConversions = u"sSdiuxXoc";

}  // namespace

std::u16string FillTemplate(const std::u16string& format, std::initializer_list<std::u16string> args,
                            std::size_t maxChars)
{
    std::u16string out;
    const std::u16string* next = args.begin();
    auto append = [&](std::u16string_view part) {
        // The limit is enforced here for literals and arguments alike: with 3 characters of room
        // left, a 5-character argument adds its first 3.
        if (out.size() >= maxChars) return;
        out.append(part.substr(0, maxChars - out.size()));
    };
    for (std::size_t i = 0; i < format.size() && out.size() < maxChars;) {
        if (format[i] != u'%') {
            append(std::u16string_view(format).substr(i, 1));
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            append(u"%");
            i += 2;
            continue;
        }
        // For "%-5ls" the first scan passes "-5" and the second "l", leaving end on "s".
        std::size_t end = i + 1;
        while (end < format.size() && kFlagsAndWidth.find(format[end]) != std::u16string_view::npos) ++end;
        while (end < format.size() && kLengths.find(format[end]) != std::u16string_view::npos) ++end;
        if (end >= format.size() || kConversions.find(format[end]) == std::u16string_view::npos) {
            // Not a conversion: the "%" is plain text.
            append(u"%");
            // Only the "%" is consumed, so the characters after it are scanned again as ordinary
            // text.
            ++i;
            continue;
        }
        // A conversion without an argument is still skipped, and adds nothing.
        if (next != args.end()) {
            append(*next);
            ++next;
        }
        i = end + 1;
    }
    return out;
}

std::u16string DecimalText(long long value)
{
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace Kvpf
