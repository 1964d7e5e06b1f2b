// Access-key markers leave display texts: "(&X)" groups first, then single
// ampersands, a doubled one keeping one.
#include <gtest/gtest.h>

#include <string>

#include "support/accesskeys.h"

namespace {

struct StripCase {
    const char16_t* text;
    const char16_t* stripped;
};

TEST(StripAccessKeysTest, RemovesMarkersAndKeepsLiteralAmpersands)
{
    const StripCase cases[] = {
        {u"&Staple", u"Staple"},
        {u"Print (&P)", u"Print "},
        {u"Fold && Punch", u"Fold & Punch"},
        {u"(&A)(&B)x", u"x"},
        {u"(&A", u"(A"},
        {u"trailing &", u"trailing "},
        {u"", u""},
    };
    for (const StripCase& c : cases) EXPECT_EQ(Kvpf::StripAccessKeys(c.text), c.stripped) << std::u16string(c.text).size();
}

}  // namespace
