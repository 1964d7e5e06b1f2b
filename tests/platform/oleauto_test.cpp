// BSTR, VARIANT and its conversions, and the COM task allocator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/oleauto.h"
#include "win/scoped.h"

namespace {

using OleAutoTest = testsupport::MachineTest;

// Four things are pinned down here: the byte count in front of the characters, the two length
// functions, the terminator behind them, and how null is taken.
TEST_F(OleAutoTest, BstrCarriesItsByteCountBeforeTheCharactersAndANulAfter)
{
    const char16_t text[] = u"ab\0cd";  // an embedded NUL is a character like any other
    // The length is given because SysAllocString would stop at the embedded NUL and make a string
    // of two characters.
    win::ScopedBstr s(SysAllocStringLen(text, 5));
    ASSERT_TRUE(s);
    std::uint32_t prefix = 0;
    // The count sits in the four bytes before the address a BSTR points to. Five characters of two
    // bytes give 10; the terminator is not counted.
    std::memcpy(&prefix, reinterpret_cast<const unsigned char*>(s.get()) - 4, 4);
    EXPECT_EQ(prefix, 10u);
    EXPECT_EQ(SysStringLen(s.get()), 5u);
    EXPECT_EQ(SysStringByteLen(s.get()), 10u);
    // Both strings are built with a length of 5, so the comparison runs past the NUL. Built from
    // the pointers alone, both would end at "ab".
    EXPECT_EQ(std::u16string(s.get(), 5), std::u16string(text, 5));
    EXPECT_EQ(s.get()[5], u'\0');

    win::ScopedBstr whole(SysAllocString(u"Letter"));
    EXPECT_EQ(SysStringLen(whole.get()), 6u);
    EXPECT_EQ(std::u16string(whole.get()), u"Letter");

    win::ScopedBstr zeros(SysAllocStringLen(nullptr, 3));  // room to fill, zeroed
    ASSERT_TRUE(zeros);
    EXPECT_EQ(SysStringLen(zeros.get()), 3u);
    EXPECT_EQ(zeros.get()[0], u'\0');

    // A null source gives a null BSTR, not an empty one. Null in turn counts as length 0 and may
    // be freed, so callers need no check of their own.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST_F(OleAutoTest, AllocationsFailWhenMemoryRunsOut)
{
    // The last argument arms the fault for one call.
    machine::SetFault("SysAllocString", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(SysAllocString(u"x"), nullptr);
    machine::SetFault("CoTaskMemAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(CoTaskMemAlloc(16), nullptr);
    // The fault armed above was used up by the failed call, so this one goes through.
    win::ScopedTaskMem block(CoTaskMemAlloc(0));  // a block of its own, even empty
    EXPECT_TRUE(block);
}

// The value of a variant, written for comparison.
std::string Describe(const VARIANT& v)
{
    // The type is part of the text, so equal numbers of different types compare unequal: "i4 42"
    // is not "ui4 42".
    switch (v.vt) {
    case VT_EMPTY: return "empty";
    case VT_I4: return "i4 " + std::to_string(v.lVal);
    case VT_UI4: return "ui4 " + std::to_string(v.ulVal);
    // VARIANT_TRUE is -1. A conversion that stored 1 would show as "bad" here instead of passing
    // for true.
    case VT_BOOL: return std::string("bool ") + (v.boolVal == VARIANT_TRUE ? "true" : v.boolVal ? "bad" : "false");
    case VT_R8: return "r8 " + std::to_string(v.dblVal);
    // The length comes from the BSTR itself, so embedded NULs survive. A null bstrVal has length 0
    // and reads the same as an empty string.
    case VT_BSTR: return "bstr " + machine::ToUtf8(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)));
    default: return "vt " + std::to_string(v.vt);
    }
}

// One row of the conversion table. The source type decides whether text or number is read;
// VT_EMPTY and VT_NULL use neither.
struct Conversion {
    const char* name;
    VARTYPE from;
    const char16_t* text;  // for VT_BSTR sources
    double number;         // for the others (VT_BOOL: nonzero is true)
    USHORT flags;
    VARTYPE to;
    HRESULT expected;
    const char* result;  // Describe() of the destination on success
};

// Builds the source a row describes. A VT_BSTR source gets a newly allocated string, so the caller
// has to clear the variant afterwards.
void Fill(VARIANT& v, const Conversion& c)
{
    VariantInit(&v);
    v.vt = c.from;
    switch (c.from) {
    case VT_BSTR: v.bstrVal = SysAllocString(c.text); break;
    case VT_I4: v.lVal = static_cast<LONG>(c.number); break;
    case VT_UI4: v.ulVal = static_cast<ULONG>(c.number); break;
    case VT_BOOL: v.boolVal = c.number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_R8: v.dblVal = c.number; break;
    // VT_EMPTY and VT_NULL carry no value; the type set above is all they need.
    default: break;
    }
}

class VariantChangeTypeTest : public testsupport::MachineTest, public ::testing::WithParamInterface<Conversion> {};

// Each row runs twice, first into a separate destination and then in place. The second run needs
// the source as Fill made it, so the first must not change it.
TEST_P(VariantChangeTypeTest, ConvertsOrFailsAsTheRealCall)
{
    const Conversion& c = GetParam();
    VARIANT src, dest;
    Fill(src, c);
    VariantInit(&dest);
    // The destination starts as a valid value of its own, so a failing call that cleared or half
    // wrote it would no longer read "i4 77".
    dest.vt = VT_I4;
    dest.lVal = 77;  // what a failure must leave alone
    EXPECT_EQ(VariantChangeType(&dest, &src, c.flags, c.to), c.expected);
    if (SUCCEEDED(c.expected))
        EXPECT_EQ(Describe(dest), c.result);
    else
        EXPECT_EQ(Describe(dest), "i4 77");
    VariantClear(&dest);

    // In place: the source itself becomes the result, or stays.
    std::string before = Describe(src);
    EXPECT_EQ(VariantChangeType(&src, &src, c.flags, c.to), c.expected);
    // After a failure the source must read as before: u"ten" is still "bstr ten" after the type
    // mismatch.
    EXPECT_EQ(Describe(src), SUCCEEDED(c.expected) ? std::string(c.result) : before);
    VariantClear(&src);
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 2147483648 is one more than a
// LONG holds, while 4294967295 still fits a ULONG. True becomes -1 both as a number and as text,
// unless VARIANT_ALPHABOOL asks for the word.
const Conversion kConversions[] = {
    {"TextToI4", VT_BSTR, u" 42 ", 0, 0, VT_I4, S_OK, "i4 42"},
    {"NegativeTextToI4", VT_BSTR, u"-7", 0, 0, VT_I4, S_OK, "i4 -7"},
    {"FractionTextRoundsHalfToEven", VT_BSTR, u"2.5", 0, 0, VT_I4, S_OK, "i4 2"},
    {"WordToI4IsMismatch", VT_BSTR, u"ten", 0, 0, VT_I4, DISP_E_TYPEMISMATCH, ""},
    {"EmptyTextToI4IsMismatch", VT_BSTR, u"", 0, 0, VT_I4, DISP_E_TYPEMISMATCH, ""},
    {"HexTextToI4IsMismatch", VT_BSTR, u"0x10", 0, 0, VT_I4, DISP_E_TYPEMISMATCH, ""},
    {"TextPastI4Overflows", VT_BSTR, u"2147483648", 0, 0, VT_I4, DISP_E_OVERFLOW, ""},
    {"HugeTextOverflowsR8", VT_BSTR, u"1e999", 0, 0, VT_R8, DISP_E_OVERFLOW, ""},
    {"TextToUI4", VT_BSTR, u"4294967295", 0, 0, VT_UI4, S_OK, "ui4 4294967295"},
    {"NegativeI4ToUI4Overflows", VT_I4, nullptr, -1, 0, VT_UI4, DISP_E_OVERFLOW, ""},
    {"LargeUI4ToI4Overflows", VT_UI4, nullptr, 3000000000.0, 0, VT_I4, DISP_E_OVERFLOW, ""},
    {"R8ToI4RoundsHalfToEven", VT_R8, nullptr, 3.5, 0, VT_I4, S_OK, "i4 4"},
    {"R8PastI4Overflows", VT_R8, nullptr, 3e9, 0, VT_I4, DISP_E_OVERFLOW, ""},
    {"I4ToText", VT_I4, nullptr, -123, 0, VT_BSTR, S_OK, "bstr -123"},
    {"R8ToText", VT_R8, nullptr, 0.25, 0, VT_BSTR, S_OK, "bstr 0.25"},
    {"BoolToTextIsNumber", VT_BOOL, nullptr, 1, 0, VT_BSTR, S_OK, "bstr -1"},
    {"BoolToTextAlpha", VT_BOOL, nullptr, 0, VARIANT_ALPHABOOL, VT_BSTR, S_OK, "bstr False"},
    {"TrueTextToBool", VT_BSTR, u"true", 0, 0, VT_BOOL, S_OK, "bool true"},
    {"ZeroTextToBool", VT_BSTR, u"0", 0, 0, VT_BOOL, S_OK, "bool false"},
    {"WordToBoolIsMismatch", VT_BSTR, u"yes", 0, 0, VT_BOOL, DISP_E_TYPEMISMATCH, ""},
    {"I4ToBool", VT_I4, nullptr, 5, 0, VT_BOOL, S_OK, "bool true"},
    {"BoolToI4", VT_BOOL, nullptr, 1, 0, VT_I4, S_OK, "i4 -1"},
    {"EmptyToI4", VT_EMPTY, nullptr, 0, 0, VT_I4, S_OK, "i4 0"},
    {"EmptyToText", VT_EMPTY, nullptr, 0, 0, VT_BSTR, S_OK, "bstr "},
    {"NullIsMismatch", VT_NULL, nullptr, 0, 0, VT_I4, DISP_E_TYPEMISMATCH, ""},
    {"UnknownTargetType", VT_I4, nullptr, 1, 0, 0x7FF, DISP_E_BADVARTYPE, ""},
};

// The row's name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, VariantChangeTypeTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OleAutoTest, VariantCopyDuplicatesTheTextAndClearFreesIt)
{
    win::ScopedVariant a, b;
    a.get()->vt = VT_BSTR;
    a.get()->bstrVal = SysAllocString(u"Duplex");
    ASSERT_EQ(VariantCopy(b.get(), a.get()), S_OK);
    ASSERT_EQ(b->vt, VT_BSTR);
    // The copy must have a string of its own; with a shared one, clearing both variants would free
    // it twice.
    EXPECT_NE(b->bstrVal, a->bstrVal);
    EXPECT_EQ(std::u16string(b->bstrVal), u"Duplex");
    EXPECT_EQ(VariantClear(b.get()), S_OK);
    EXPECT_EQ(b->vt, VT_EMPTY);

    VARIANT bad;
    VariantInit(&bad);
    // VariantClear refuses a type it does not know and leaves the type field as it was, rather
    // than marking the variant empty.
    bad.vt = 0x7FF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(bad.vt, 0x7FF);
}

}  // namespace
