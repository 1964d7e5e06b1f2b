// The bounded fill-in of outside templates: arguments taken in order,
// missing ones empty, never more characters than allowed.
#include <gtest/gtest.h>

#include <string>

#include "pages/templatefmt.h"

namespace {

std::string FilledNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(TemplateFill, ConversionsTakeTheArgumentsInOrderAndMissingOnesAreEmpty)
{
    const struct {
        const char16_t* format;
        std::size_t limit;
        const char* expected;
    } cases[] = {
        {u"Custom (%s x %s mm)", 255, "Custom (210 x 297 mm)"},
        {u"%ls by %ls", 255, "210 by 297"},
        {u"%d%%", 9, "210%"},
        {u"%5.2ld!", 255, "210!"},
        // More conversions than arguments: the extra ones read nothing.
        {u"%s %s %s %s", 255, "210 297  "},
        {u"%n and 100%", 255, "%n and 100%"},
        {u"trailing %", 255, "trailing %"},
        {u"Zoom: %d%% of the page", 9, "Zoom: 210"},
        {u"%s%s", 4, "2102"},
        {u"", 9, ""},
    };
    for (const auto& c : cases) {
        const std::u16string out = Kvpf::FillTemplate(c.format, {u"210", u"297"}, c.limit);
        EXPECT_EQ(FilledNarrow(out), c.expected) << FilledNarrow(c.format);
        EXPECT_LE(out.size(), c.limit);
    }
}

TEST(TemplateFill, WithoutArgumentsEveryConversionIsEmpty)
{
    EXPECT_EQ(FilledNarrow(Kvpf::FillTemplate(u"[%s|%d|%x]", {}, 255)), "[||]");
    EXPECT_EQ(FilledNarrow(Kvpf::DecimalText(-71)), "-71");
}

}  // namespace
