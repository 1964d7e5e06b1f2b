/*
 * Tests the parts of a description object that work without any nodes: splitting a value list,
 * taking the directory from a path and holding the source hash. Each test therefore builds its
 * description on an empty image.
 */
#include "dxd/devicedescription.h"

#include <gtest/gtest.h>

#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdimage.h"
#include "support/case_name.h"

namespace {

using namespace Kvpf;

struct SplitCase {
    const char* name;
    const char* text;
    std::vector<std::string> parts;
};

class SplitValueListTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitValueListTest, SplitsAtDelimitersAndTrimsBlanks)
{
    CDeviceDescription_PlugIn_bin dxd(std::make_unique<CDxdImage>());
    std::vector<std::string> parts;
    ASSERT_TRUE(dxd.SplitValueList(GetParam().text, parts));
    EXPECT_EQ(parts, GetParam().parts);
}

// Parentheses and commas separate parts, and blank parts are dropped. Two cases are less obvious:
// in "A,,B" the second comma becomes a part of its own, and "(A)", with nothing before the
// parenthesis, gives the whole text first and then "A".
INSTANTIATE_TEST_SUITE_P(Values, SplitValueListTest,
                         ::testing::Values(SplitCase{"TypeWithSize", "BYTE(16)", {"BYTE", "16"}},
                                           SplitCase{"ListTrimsBlanks", "LIST( A , B )", {"LIST", "A", "B"}},
                                           SplitCase{"CommaBetweenCommas", "A,,B", {"A", ",", "B"}},
                                           SplitCase{"ParenthesesOnly", "(A)", {"(A)", "A"}},
                                           SplitCase{"SingleWord", "DWORD", {"DWORD"}},
                                           SplitCase{"BlanksOnly", "  \n ", {}},
                                           SplitCase{"Empty", "", {}},
                                           SplitCase{"LineEndsAsBlanks", "A\n(\nB\n)", {"A", "B"}}),
                         testsupport::CaseName());

TEST(DeviceDescriptionTest, SplitValueListRefusesNullText)
{
    CDeviceDescription_PlugIn_bin dxd(std::make_unique<CDxdImage>());
    std::vector<std::string> parts;
    // Null is refused, while the empty text above succeeds with no parts.
    EXPECT_FALSE(dxd.SplitValueList(nullptr, parts));
}

TEST(DeviceDescriptionTest, DirectoryIsThePathUpToItsLastBackslash)
{
    CDeviceDescription_PlugIn_bin dxd(std::make_unique<CDxdImage>());
    dxd.SetDirectoryFromPath(u"C:\\drv\\x.dxd");
    EXPECT_EQ(dxd.GetDirectory(), u"C:\\drv\\");
    // A path without a backslash has no directory part, so the earlier directory stays.
    dxd.SetDirectoryFromPath(u"x.dxd");
    EXPECT_EQ(dxd.GetDirectory(), u"C:\\drv\\");
}

TEST(DeviceDescriptionTest, SourceHashKeepsItsSign)
{
    CDeviceDescription_PlugIn_bin dxd(std::make_unique<CDxdImage>());
    EXPECT_EQ(dxd.GetSourceHash(), 0);
    // A negative value shows that the hash is not widened or returned as unsigned.
    dxd.SetSourceHash(-5);
    EXPECT_EQ(dxd.GetSourceHash(), -5);
}

}  // namespace
