// The fax library's cover-sheet record copied into one self-contained block:
// its size, the texts it carries after the header, and a block too small.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devinfo/faxproxy.h"

namespace {

using Kvpf::CDFaxHandlerProxy;
using Kvpf::FaxCoverRecord;
using Kvpf::FaxCoverSheetHolder;

// A record's texts and the block size they need. Null texts add nothing to the 72-byte header,
// while an empty text still costs its two-byte terminator.
struct RecordSizeCase {
    const char* name;
    std::u16string recipients;  // with its closing empty string; empty: none
    const char16_t* message;
    const char16_t* senderLine1;
    std::size_t size;
};

class FaxRecordSizeTest : public ::testing::TestWithParam<RecordSizeCase> {};

TEST_P(FaxRecordSizeTest, CopyHoldsEveryTextAfterTheHeader)
{
    const RecordSizeCase& c = GetParam();
    FaxCoverRecord record{};
    record.wanted = 1;
    record.paper = 1;
    record.recipientForm = 1;
    record.senderWanted = 1;
    // A value other than 0 makes it visible if this byte were copied after all.
    record.unused = 0x5A;
    record.recipients = c.recipients.empty() ? nullptr : c.recipients.c_str();
    record.message = c.message;
    record.senderLine1 = c.senderLine1;
    // The size is asserted first because the block below is allocated from it.
    ASSERT_EQ(CDFaxHandlerProxy::GetFaxRecordSize(&record), c.size);

    FaxCoverSheetHolder holder;
    {
        // The copy must not lean on the library's strings, which go away.
        std::vector<char16_t> source(c.recipients.c_str(), c.recipients.c_str() + c.recipients.size() + 1);
        FaxCoverRecord transient = record;
        transient.recipients = c.recipients.empty() ? nullptr : source.data();
        // The trailing parentheses zero the block, so a header byte that CopyFaxRecord skips reads
        // as 0.
        holder.copy.reset(new BYTE[c.size]());
        ASSERT_TRUE(CDFaxHandlerProxy::CopyFaxRecord(transient, holder.copy.get(), c.size));
        // Wiping the source spoils any pointer still aimed at it. Only the recipients come from
        // this buffer; for the message, the range check below shows that it was copied.
        std::fill(source.begin(), source.end(), u'#');
    }
    const FaxCoverRecord* copy = holder.Record();
    EXPECT_EQ(copy->wanted, 1);
    EXPECT_EQ(copy->paper, 1);
    EXPECT_EQ(copy->unused, 0) << "the fourth byte is not copied";
    const auto* begin = holder.copy.get();
    // A copied text must start behind the header and before the end of the block.
    auto inside = [&](const char16_t* text) {
        const auto* at = reinterpret_cast<const BYTE*>(text);
        return at >= begin + sizeof(FaxCoverRecord) && at < begin + c.size;
    };
    std::vector<std::u16string> list;
    CDFaxHandlerProxy::MultiSzToStringList(holder, list);
    if (c.recipients.empty()) {
        EXPECT_EQ(copy->recipients, nullptr);
        EXPECT_TRUE(list.empty());
    } else {
        EXPECT_TRUE(inside(copy->recipients));
        // The names are fixed here, so every case with recipients has to list exactly these two.
        EXPECT_EQ(list, (std::vector<std::u16string>{u"Ann", u"Bobby"}));
    }
    if (c.message == nullptr) {
        EXPECT_EQ(copy->message, nullptr);
    } else {
        ASSERT_TRUE(inside(copy->message));
        EXPECT_EQ(std::u16string(copy->message), c.message);
    }
    EXPECT_EQ(copy->recipientText, nullptr);
    EXPECT_EQ(copy->senderLine3, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Records, FaxRecordSizeTest,
    ::testing::Values(
        // 72 + (8 + 12 + 2) + 10
        RecordSizeCase{"TwoRecipientsAndAMessage", std::u16string(u"Ann\0Bobby\0", 10), u"Note", nullptr, 104},
        RecordSizeCase{"MessageAlone", u"", u"Hi", nullptr, 78},
        RecordSizeCase{"EmptySenderLineKeepsItsTerminator", u"", nullptr, u"", 74},
        RecordSizeCase{"NoTexts", u"", nullptr, nullptr, 72}),
    [](const ::testing::TestParamInfo<RecordSizeCase>& info) { return std::string(info.param.name); });

TEST(FaxRecordCopyTest, ABlockTooSmallForTheTextsIsRefused)
{
    const std::u16string message = u"A longer message";
    FaxCoverRecord record{};
    record.message = message.c_str();
    const std::size_t needed = CDFaxHandlerProxy::GetFaxRecordSize(&record);
    // The message has 16 characters, so 72 + 17 * 2 = 106 bytes are needed and the block has 114.
    // The copy is told 105, which makes byte 105 the first one it must leave at 0xEE.
    std::vector<BYTE> block(needed + 8, 0xEE);
    EXPECT_FALSE(CDFaxHandlerProxy::CopyFaxRecord(record, block.data(), needed - 1));
    EXPECT_EQ(block[needed - 1], 0xEE) << "nothing is written past the size given";
    // At 71 bytes not even the header fits.
    EXPECT_FALSE(CDFaxHandlerProxy::CopyFaxRecord(record, block.data(), 71));
    EXPECT_EQ(CDFaxHandlerProxy::GetFaxRecordSize(nullptr), 0u);
}

}  // namespace
