// The cover sheet's page writers: the PostScript page frame for the paper
// and resolution, and the PCL XL page bytes by paper.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docevent/faxcoversheet.h"

namespace {

// The text is taken by the used length and not up to a terminator, because the PCL XL pages hold
// zero bytes that would cut a C string short.
std::string Text(const std::unique_ptr<Kvpf::CharBuffer>& buffer)
{
    return std::string(buffer->bytes.get(), buffer->used);
}

// The size is width and height in thousandths of a millimetre; the header is the whole text that
// BeginPage must leave in a fresh buffer.
struct PostScriptFrameCase {
    const char* name;
    Kvpf::CoverPaperSize size;
    std::int32_t resolution[2];
    const char* header;
};

class CoverPostScriptFrameTest : public ::testing::TestWithParam<PostScriptFrameCase> {};

TEST_P(CoverPostScriptFrameTest, HeaderAndTrailerFrameThePage)
{
    const PostScriptFrameCase& c = GetParam();
    std::unique_ptr<Kvpf::CharBuffer> out;
    Kvpf::InitCharBuffer(out);
    Kvpf::CDFaxCoverSheetInjection_PS writer;
    writer.BeginPage("", c.size, c.resolution, out);
    EXPECT_EQ(Text(out), c.header);
    // EndPage appends to the same buffer, so the header is still there, and its save is paired
    // with the restore of the trailer.
    writer.EndPage(out);
    EXPECT_EQ(Text(out), std::string(c.header) + "showpage\r\nrestore\r\n");
}

// Sizes become points at 72 to the inch: 210000 / 25400 * 72 = 595.28 is written as 595, and
// 297000 gives 841.89, written as 842. The last scale is 72 / resolution per axis, 0.12 for 600
// and 0.24 for 300, so the unequal pair would show swapped axes.
INSTANTIATE_TEST_SUITE_P(
    Papers, CoverPostScriptFrameTest,
    ::testing::Values(
        PostScriptFrameCase{"A4At600", {210000, 297000}, {600, 600},
                            "%%DFax Cover Sheet\r\nsave\r\n<</PageSize [595 842]>>setpagedevice\r\n0 842 translate\r\n"
                            "1.00 -1.00 scale\r\n0.12 0.12 scale\r\n"},
        PostScriptFrameCase{"LetterAt300By600", {215900, 279400}, {300, 600},
                            "%%DFax Cover Sheet\r\nsave\r\n<</PageSize [612 792]>>setpagedevice\r\n0 792 translate\r\n"
                            "1.00 -1.00 scale\r\n0.24 0.12 scale\r\n"}),
    [](const ::testing::TestParamInfo<PostScriptFrameCase>& info) { return std::string(info.param.name); });

struct PclPageCase {
    const char* paper;
    std::string bytes;  // header and trailer
};

class CoverPclPageTest : public ::testing::TestWithParam<PclPageCase> {};

TEST_P(CoverPclPageTest, PageBytesFollowThePaper)
{
    const PclPageCase& c = GetParam();
    std::unique_ptr<Kvpf::CharBuffer> out;
    Kvpf::InitCharBuffer(out);
    Kvpf::CDFaxCoverSheetInjection_PCL writer;
    const std::int32_t resolution[2] = {600, 600};
    // The size stays that of A4 even in the Letter case, so a difference in the bytes can come
    // from the paper name alone.
    writer.BeginPage(c.paper, {210000, 297000}, resolution, out);
    writer.EndPage(out);
    EXPECT_EQ(Text(out), c.bytes);
}

// The lengths are spelled out because the second byte is zero and a string made from the bare
// literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Papers, CoverPclPageTest,
    ::testing::Values(
        PclPageCase{"A4", std::string("\xC0\x00\xF8\x28\xC0\x02\xF8\x25\xC0\x01\xF8\x26\x43\x61\x60\x44", 16)},
        PclPageCase{"Letter", std::string("\xC0\x00\xF8\x28\xC0\x00\xF8\x25\xC0\x01\xF8\x26\x43\x61\x60\x44", 16)},
        // No media size for a paper the record does not name.
        PclPageCase{"", std::string("\xC0\x00\xF8\x28\xC0\x01\xF8\x26\x43\x61\x60\x44", 12)}),
    [](const ::testing::TestParamInfo<PclPageCase>& info) {
        return std::string(*info.param.paper != 0 ? info.param.paper : "NoPaper");
    });

}  // namespace
