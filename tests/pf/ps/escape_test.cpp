// The private escapes as the UI plug-in sends them: a device with its OEM
// PDEV and document state, the answers, the state they change, and the
// bounds every escape keeps on the caller's buffers.
#include "escape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ddihook.h"
#include "documentinfo.h"
#include "handoverfile.h"
#include "jobdatablock.h"
#include "jobinforecord.h"
#include "privatedevmode.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/gdi.h"

namespace Kvpf {
namespace {

// Stands apart from the two other kinds of answer: 0 leaves the escape to the core driver, and 1
// or a byte count means it was handled.
constexpr ULONG kRefused = static_cast<ULONG>(-1);

// A PDEV whose settings accessor is not needed by these escapes.
class TestPdev : public COemPDEVPS {
public:
    CDeviceModelMgrPS* GetSettingsAccessor() override { return nullptr; }
};

// Packs the values in host byte order without padding, since the escapes judge their input by its
// exact size: Dwords({1, 0}) is 8 bytes, Dwords({1}) is 4.
std::vector<BYTE> Dwords(std::initializer_list<DWORD> values)
{
    std::vector<BYTE> bytes(values.size() * 4);
    std::size_t at = 0;
    for (DWORD v : values) {
        std::memcpy(bytes.data() + at, &v, 4);
        at += 4;
    }
    return bytes;
}

// One 'FPDo' chunk as the sender makes it: header and zero-filled room.
std::vector<BYTE> Chunk(DWORD continuation, WORD index, const std::string& text)
{
    // The zeros left behind the text are its terminator. The copy below checks no length, so a
    // caller has to pass text shorter than kInjectionChunkRoom.
    std::vector<BYTE> chunk(sizeof(EscapeChunkHeader) + kInjectionChunkRoom, 0);
    EscapeChunkHeader header{continuation, 0x10000, index, 0};
    std::memcpy(chunk.data(), &header, sizeof(header));
    std::memcpy(chunk.data() + sizeof(header), text.data(), text.size());
    return chunk;
}

class EscapeTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // DoEscape gets only the surface and reaches the PDEV through two links: dhpdev carries
        // the DEVOBJ, and its pdevOEM points to pdev_. Both have to be set for a test to see in
        // pdev_ what an escape changed.
        devobj_.pdevOEM = &pdev_;
        surface_.dhpdev = reinterpret_cast<DHPDEV>(&devobj_);
    }

    ULONG Send(ULONG code, const std::vector<BYTE>& input, ULONG outputSize = 0, void* output = nullptr)
    {
        // An empty vector is sent as a null pointer with size 0, because data() of an empty vector
        // need not be null.
        return Send(code, static_cast<ULONG>(input.size()), input.empty() ? nullptr : input.data(), outputSize,
                    output);
    }
    ULONG Send(ULONG code, ULONG inputSize, const void* input, ULONG outputSize = 0, void* output = nullptr)
    {
        // Every call gets a new CEscapePS, so whatever must last from one escape to the next, such
        // as the first chunk of a long text, has to live outside it. The tests look for it in
        // pdev_.
        CEscapePS escape;
        return escape.DoEscape(&surface_, code, inputSize, const_cast<void*>(input), outputSize, output);
    }
    DWORD Query(DWORD code)
    {
        // No test expects the filler as an answer, so an escape that reports 8 bytes without
        // writing them is noticed by the caller's comparison.
        DWORD out[2] = {0xEEEE, 0xEEEE};
        EXPECT_EQ(Send(kEscapeQuery, Dwords({code, 0}), 8, out), 8u);
        return out[0];
    }
    // Tests that need a document call this themselves, since the state before it has answers of
    // its own: query code 5 is refused, while job data and serialised records are acknowledged and
    // dropped.
    void StartDocument()
    {
        pdev_.documentInfo_ = std::make_unique<DocumentInfoPS>();
        JobInfoCreate(pdev_.documentInfo_->jobSettings.record);
    }

    TestPdev pdev_;
    DEVOBJ devobj_{};
    SURFOBJ surface_{};
};

// The input is the code asked about, as one DWORD. Input too short to hold it is answered 0 like
// an unknown code, unlike the private escapes, which answer short input with kRefused.
TEST_F(EscapeTest, QueryEscSupportAnswersOnlyThePrivateCodes)
{
    struct Case {
        const char* name;
        std::vector<BYTE> input;
        ULONG answer;
    };
    const Case cases[] = {
        {"injection text", Dwords({kEscapeInjectionText}), 1},
        {"serialised record", Dwords({kEscapeSettings}), 1},
        {"job data", Dwords({kEscapeJobData}), 1},
        {"query", Dwords({kEscapeQuery}), 1},
        {"announce", Dwords({kEscapeAnnounce}), 1},
        {"stream file", Dwords({kEscapeStreamFile}), 1},
        {"a code of the core driver's", Dwords({0x1000}), 0},
        {"no code", {}, 0},
        {"a code cut to two bytes", {0x6F, 0x44}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(QUERYESCSUPPORT, c.input), c.answer);
    }
}

TEST_F(EscapeTest, EscapesOfNoDeviceOrForeignCodesGoOnToTheCoreDriver)
{
    CEscapePS escape;
    // This is the announcement that would be accepted, so the 0 can only come from the missing
    // device or the unknown code.
    auto input = Dwords({1, 0});
    EXPECT_EQ(escape.DoEscape(nullptr, kEscapeAnnounce, 8, input.data(), 0, nullptr), 0u);
    SURFOBJ orphan{};
    EXPECT_EQ(escape.DoEscape(&orphan, kEscapeAnnounce, 8, input.data(), 0, nullptr), 0u);
    EXPECT_EQ(Send(0x12345678, input), 0u);
    EXPECT_EQ(pdev_.announcement_, kAnnounceNone);
}

TEST_F(EscapeTest, AnnouncementTakesOnlyTheOneForm)
{
    struct Case {
        const char* name;
        std::vector<BYTE> input;
        ULONG answer;
        std::int32_t state;
    };
    // The cases share one pdev_, so the accepted form has to stand last. Placed earlier it would
    // leave kAnnounceHeard behind, and the refused cases could no longer find kAnnounceNone.
    const Case cases[] = {
        {"{2, 0}", Dwords({2, 0}), kRefused, kAnnounceNone},
        {"four bytes", Dwords({1}), kRefused, kAnnounceNone},
        {"no input", {}, kRefused, kAnnounceNone},
        {"{1, 0}", Dwords({1, 0}), 1, kAnnounceHeard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(kEscapeAnnounce, c.input), c.answer);
        EXPECT_EQ(pdev_.announcement_, c.state);
    }
}

// Both codes read the one announcement state. Code 2 answers 2 for kAnnounceHeard, and 0 before it
// and after it was processed. Code 6 answers 0 until the start of document has left
// kAnnounceProcessed or kAnnounceNotHeard, then 1.
TEST_F(EscapeTest, HandshakeAndStartOfDocumentQueriesFollowTheAnnouncement)
{
    EXPECT_EQ(Query(2), 0u);
    EXPECT_EQ(Query(6), 0u) << "no start of document yet";
    ASSERT_EQ(Send(kEscapeAnnounce, Dwords({1, 0})), 1u);
    EXPECT_EQ(Query(2), 2u);
    EXPECT_EQ(Query(6), 0u);
    pdev_.announcement_ = kAnnounceProcessed;  // the start of document took it
    EXPECT_EQ(Query(2), 0u);
    EXPECT_EQ(Query(6), 1u);
    pdev_.announcement_ = kAnnounceNotHeard;
    EXPECT_EQ(Query(6), 1u);
}

TEST_F(EscapeTest, QueriesRefuseWrongSizesAndUnknownCodes)
{
    DWORD out[4] = {};
    struct Case {
        const char* name;
        std::vector<BYTE> input;
        ULONG outputSize;
        void* output;
    };
    // The output size has to match exactly, not just suffice: code 6 is refused with 16 bytes as
    // code 2 is with 4. The code 5 case has sound sizes and fails only for want of a document.
    const Case cases[] = {
        {"input of 12 bytes", Dwords({2, 0, 0}), 8, out},
        {"input of 4 bytes", Dwords({2}), 8, out},
        {"handshake into 4 bytes", Dwords({2, 0}), 4, out},
        {"handshake into no buffer", Dwords({2, 0}), 8, nullptr},
        {"start of document into 16 bytes", Dwords({6, 0}), 16, out},
        {"code 0", Dwords({0, 0}), 8, out},
        {"code 1", Dwords({1, 0}), 8, out},
        {"code 7", Dwords({7, 0}), 8, out},
        {"OEM data without a document", Dwords({5, 0}), 8, out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(kEscapeQuery, c.input, c.outputSize, c.output), kRefused);
    }
    EXPECT_EQ(out[0], 0u);
}

// A public devmode with the core's private part (its own size at byte 8)
// and the plug-in's block behind it.
class DevmodeQueryTest : public EscapeTest {
protected:
    // Both sizes are in bytes and make a driver extra of 40 + 36 = 76. The core part is a WORD
    // because BuildDevmode copies it into the devmode as two raw bytes.
    static constexpr WORD kCorePart = 40;
    static constexpr DWORD kBlockSize = 36;

    void SetUp() override
    {
        EscapeTest::SetUp();
        BuildDevmode();
    }
    // May be called again within a test: assign clears the buffer, all fields are written anew,
    // and both DEVOBJ pointers are set again because they must point into the current storage of
    // bytes_. A block hung on pdev_.privateDevmode_ is not undone.
    void BuildDevmode()
    {
        bytes_.assign(sizeof(DEVMODEW) + kCorePart + kBlockSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes_.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = kCorePart + kBlockSize;
        dm->dmDeviceName[0] = u'P';
        std::memcpy(bytes_.data() + sizeof(DEVMODEW) + 8, &kCorePart, 2);
        // Bytes 10 to 39 hold their own index, so a copy with the core part shifted or left out
        // cannot compare equal to bytes_.
        for (WORD i = 10; i < kCorePart; ++i) bytes_[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i);
        auto* block = reinterpret_cast<OemPrivateDevmode*>(bytes_.data() + sizeof(DEVMODEW) + kCorePart);
        block->size = block->sizeCopy = kBlockSize;
        block->signature = block->signatureCopy = kOemDevmodeSignature;
        devobj_.pPublicDM = dm;
        devobj_.pOEMDM = block;
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(bytes_.data()); }

    std::vector<BYTE> bytes_;
};

TEST_F(DevmodeQueryTest, SizeFirstThenTheDevmodeWithItsBlock)
{
    const ULONG needed = sizeof(DEVMODEW) + kCorePart + kBlockSize;
    EXPECT_EQ(Send(kEscapeQuery, Dwords({3, 0}), 0, nullptr), needed);
    std::vector<BYTE> small(needed - 1, 0xAB);
    // One byte too few is answered with the full size, not with a refusal. A caller learns that
    // nothing was copied only by comparing the answer with its own buffer size.
    EXPECT_EQ(Send(kEscapeQuery, Dwords({3, 0}), needed - 1, small.data()), needed);
    EXPECT_EQ(small, std::vector<BYTE>(needed - 1, 0xAB)) << "a short buffer stays untouched";

    std::vector<BYTE> copy(needed);
    ASSERT_EQ(Send(kEscapeQuery, Dwords({3, 0}), needed, copy.data()), needed);
    EXPECT_EQ(copy, bytes_);

    // The PDEV's own copy of the block wins over the DEVOBJ's.
    auto* own = static_cast<OemPrivateDevmode*>(std::calloc(1, kBlockSize + 8));
    own->size = own->sizeCopy = kBlockSize + 8;
    own->signature = own->signatureCopy = kOemDevmodeSignature;
    pdev_.privateDevmode_ = own;
    // The block now counts with its own 36 + 8 = 44 bytes, although the driver extra of the
    // devmode still says 76. The answer therefore grows by 8.
    EXPECT_EQ(Send(kEscapeQuery, Dwords({3, 0}), 0, nullptr), needed + 8);
    // Code 4 reads the core's size at byte 114, which this devmode does not
    // reach: the public part alone.
    EXPECT_EQ(Send(kEscapeQuery, Dwords({4, 0}), 0, nullptr), sizeof(DEVMODEW) + kBlockSize + 8);
}

TEST_F(DevmodeQueryTest, SizesThatLeaveTheDevmodeOrTheBlockAreRefused)
{
    struct Case {
        const char* name;
        WORD corePart;
        DWORD blockSize;
        DWORD blockSizeCopy;
    };
    // Measured against the driver extra of 76 bytes: a core part of 200 does not fit at all, and a
    // core part of 40 with a block of 37 ends at 77, one byte too far.
    const Case cases[] = {
        {"core part longer than the driver extra", 200, kBlockSize, kBlockSize},
        {"block running past the devmode", kCorePart, kBlockSize + 1, kBlockSize + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildDevmode();
        std::memcpy(bytes_.data() + sizeof(DEVMODEW) + 8, &c.corePart, 2);
        auto* block = static_cast<OemPrivateDevmode*>(devobj_.pOEMDM);
        block->size = c.blockSize;
        block->sizeCopy = c.blockSizeCopy;
        // The buffer is far larger than any size involved, so the refusal comes from the sizes
        // inside the devmode and not from lack of room.
        std::vector<BYTE> out(4096, 0xAB);
        EXPECT_EQ(Send(kEscapeQuery, Dwords({3, 0}), static_cast<ULONG>(out.size()), out.data()), kRefused);
        EXPECT_EQ(out[0], 0xAB);
    }

    // A block kept apart from the devmode must agree with its own header.
    BuildDevmode();
    auto* apart = static_cast<OemPrivateDevmode*>(std::calloc(1, 64));
    // Only the second size matches the 64 bytes allocated. Copying by the first would read 4096
    // bytes from them.
    apart->size = 4096;
    apart->sizeCopy = 64;
    pdev_.privateDevmode_ = apart;
    EXPECT_EQ(Send(kEscapeQuery, Dwords({3, 0}), 0, nullptr), kRefused);
}

TEST_F(EscapeTest, OemDataQueryAnswersTheKeptBlock)
{
    StartDocument();
    EXPECT_EQ(Send(kEscapeQuery, Dwords({5, 0}), 0, nullptr), 0u) << "no block: the core driver answers";
    // The length is given because the literal would otherwise end at its first null. The name
    // takes 8 bytes, the value 5, and a last null closes the list: 14.
    const std::string pairs("Collate\0True\0\0", 14);
    pdev_.documentInfo_->jobSettings.oemData.assign(pairs.begin(), pairs.end());
    std::vector<char> out(32, 'x');
    EXPECT_EQ(Send(kEscapeQuery, Dwords({5, 0}), 4, out.data()), 14u);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(Send(kEscapeQuery, Dwords({5, 0}), 32, out.data()), 14u);
    EXPECT_EQ(std::string(out.data(), 14), pairs);
}

TEST_F(EscapeTest, InjectionTextArrivesInChunksPerInjectionPoint)
{
    // The 70000 characters travel as 65535 and 4465. A chunk with continuation 0 replaces the text
    // of its injection point and one with 1 appends to it, so the order of the two sends matters.
    const std::string text(70000, 'w');
    const std::string first = text.substr(0, 65535);
    const std::string rest = text.substr(65535);
    ASSERT_EQ(Send(kEscapeInjectionText, Chunk(0, PSINJECT_ENDPAGESETUP, first)), 1u);
    ASSERT_EQ(Send(kEscapeInjectionText, Chunk(1, PSINJECT_ENDPAGESETUP, rest)), 1u);
    EXPECT_EQ(pdev_.endPageSetupText_, text);

    ASSERT_EQ(Send(kEscapeInjectionText, Chunk(0, PSINJECT_SHOWPAGE, "show")), 1u);
    ASSERT_EQ(Send(kEscapeInjectionText, Chunk(0, PSINJECT_ENDSETUP, "setup")), 1u);
    EXPECT_EQ(pdev_.showPageText_, "show");
    EXPECT_EQ(pdev_.endSetupText_, "setup");

    EXPECT_EQ(Send(kEscapeInjectionText, Chunk(0, 103, "elsewhere")), 1u) << "another point is ignored";
    EXPECT_EQ(Send(kEscapeInjectionText, Chunk(0, PSINJECT_SHOWPAGE, "")), 1u);
    EXPECT_EQ(pdev_.showPageText_, "") << "an empty first chunk empties the text";
    EXPECT_EQ(pdev_.endPageSetupText_, text);
}

TEST_F(EscapeTest, InjectionTextWithoutItsHeaderOrTerminatorIsRefused)
{
    // The refused chunk names this text with continuation 0, so it would replace "kept" if it were
    // taken.
    pdev_.endSetupText_ = "kept";
    std::vector<BYTE> unterminated(sizeof(EscapeChunkHeader) + 8, 'z');
    EscapeChunkHeader header{0, 0x10000, PSINJECT_ENDSETUP, 0};
    std::memcpy(unterminated.data(), &header, sizeof(header));
    EXPECT_EQ(Send(kEscapeInjectionText, unterminated), kRefused);
    std::vector<BYTE> headerOnly(unterminated.begin(), unterminated.begin() + sizeof(header));
    EXPECT_EQ(Send(kEscapeInjectionText, headerOnly), kRefused);
    EXPECT_EQ(Send(kEscapeInjectionText, std::vector<BYTE>(8, 0)), kRefused);
    EXPECT_EQ(pdev_.endSetupText_, "kept");
}

TEST_F(EscapeTest, SerialisedRecordIsReadIntoTheDocumentsRecord)
{
    EXPECT_EQ(Send(kEscapeSettings, std::vector<BYTE>{0x53, 0x50}), kRefused) << "shorter than its code";
    EXPECT_EQ(Send(kEscapeSettings, Dwords({kSerializedRecordMagic})), 1u) << "no document: answered, ignored";

    StartDocument();
    JobInfoRecord sent;
    JobInfoCreate(sent);
    ASSERT_TRUE(JobInfoSetString(sent, kJobInfoDocumentName, "Quarterly"));
    std::vector<BYTE> input = Dwords({kSerializedRecordMagic});
    // Kept as an offset, here 4, because the resize below may move the storage and leave a pointer
    // dangling.
    const std::size_t at = input.size();
    input.resize(at + JobInfoSerializedSize(sent));
    ASSERT_NE(JobInfoSerialize(sent, input.data() + at, input.size() - at), 0u);
    EXPECT_EQ(Send(kEscapeSettings, input), 1u);
    EXPECT_STREQ(JobInfoGetString(pdev_.documentInfo_->jobSettings.record, kJobInfoDocumentName), "Quarterly");

    // Records the plug-in does not take are refused, not acknowledged.
    std::vector<BYTE> otherKind = input;
    otherKind[0] ^= 0xFF;
    EXPECT_EQ(Send(kEscapeSettings, otherKind), kRefused) << "another record kind";
    // Seven bytes remain: the whole code and three bytes of the record. The code alone would pass,
    // so the refusal comes from the record.
    std::vector<BYTE> cut(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(at + 3));
    EXPECT_EQ(Send(kEscapeSettings, cut), kRefused) << "a record cut short";
    EXPECT_STREQ(JobInfoGetString(pdev_.documentInfo_->jobSettings.record, kJobInfoDocumentName), "Quarterly");
}

TEST_F(EscapeTest, JobDataIsParsedWholeOrRefused)
{
    JobDataBlockWriter writer;
    // Both records are temporaries that live until the end of this statement, so the pointer is
    // good only during the call. The size comes from a second record with equal content.
    writer.AddRecord(kJobDataTagCoverSheet, MakeCoverSheetRecord("%cover").data(),
                     static_cast<std::uint32_t>(MakeCoverSheetRecord("%cover").size()));
    const std::vector<BYTE> block = writer.Finish();
    EXPECT_EQ(Send(kEscapeJobData, block), 1u) << "no document: ignored";

    StartDocument();
    std::vector<BYTE> cut(block.begin(), block.end() - 8);
    EXPECT_EQ(Send(kEscapeJobData, cut), kRefused) << "no end record";
    EXPECT_EQ(Send(kEscapeJobData, block), 1u);
    EXPECT_EQ(pdev_.documentInfo_->jobSettings.faxCoverSheet, MakeCoverSheetRecord("%cover"));
}

// The UI plug-in's own job: 'FPDn' names the hand-over file, 'FPDj' fills it.
class StreamFileTest : public EscapeTest {
protected:
    void SetUp() override
    {
        EscapeTest::SetUp();
        ASSERT_NO_THROW(testsupport::TempFolder()) << "the user's temporary folder exists";
    }
    static std::vector<BYTE> Name(const std::u16string& name)
    {
        std::vector<BYTE> bytes((name.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), name.data(), name.size() * 2);
        return bytes;
    }
    // The accepted form: 166 hexadecimal digits and the extension, 170 characters in all. With its
    // terminator Name makes 342 bytes of it.
    const std::u16string good_ = std::u16string(166, u'A') + u".fif";
};

TEST_F(StreamFileTest, OnlyTheJobsBareFileNameIsOpened)
{
    EXPECT_EQ(Send(kEscapeStreamFile, Name(good_)), 1u) << "outside the UI plug-in's job: answered";
    EXPECT_FALSE(pdev_.pendingStreamFile_);

    pdev_.uiCreatedJob_ = 1;
    std::vector<BYTE> unterminated = Name(good_);
    unterminated.resize(unterminated.size() - 2);
    std::vector<BYTE> odd = Name(good_);
    odd.push_back(0);
    struct Case {
        const char* name;
        std::vector<BYTE> input;
    };
    // Each name breaks one rule. The one climbing up has 3 + 163 characters before its extension,
    // as many as the good name, so a check of the length alone would let it through.
    const Case cases[] = {
        {"with a folder", Name(u"C:\\Windows\\" + good_)},
        {"climbing up", Name(u"..\\" + std::u16string(163, u'A') + u".fif")},
        {"one digit short", Name(std::u16string(165, u'A') + u".fif")},
        {"not hexadecimal", Name(std::u16string(165, u'A') + u"G.fif")},
        {"another extension", Name(std::u16string(166, u'A') + u".tmp")},
        {"no terminator", unterminated},
        {"odd size", odd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(kEscapeStreamFile, c.input), kRefused);
        EXPECT_FALSE(pdev_.pendingStreamFile_);
    }
}

TEST_F(StreamFileTest, JobDataFillsTheFileWhichGetsItsNameWhenWhole)
{
    pdev_.uiCreatedJob_ = 1;
    ASSERT_EQ(Send(kEscapeStreamFile, Name(good_)), 1u);
    ASSERT_TRUE(pdev_.pendingStreamFile_);
    std::u16string folder;
    ASSERT_TRUE(GetHandOverFolder(folder));
    EXPECT_EQ(GetFileAttributesW((folder + good_).c_str()), INVALID_FILE_ATTRIBUTES)
        << "the job's name appears only when the file is whole";

    JobDataBlockWriter writer;
    writer.AddRecord(kJobDataTagBlock2005, "abc");
    const std::vector<BYTE> block = writer.Finish();
    // The file receives the block exactly as sent, end record included. No document was started in
    // this test, so filling the file does not depend on one.
    EXPECT_EQ(Send(kEscapeJobData, block), 1u);
    EXPECT_FALSE(pdev_.pendingStreamFile_);
    const std::string written = ReadHostFile(Host(folder + good_));
    EXPECT_EQ(written, std::string(block.begin(), block.end()));
}

}  // namespace
}  // namespace Kvpf
