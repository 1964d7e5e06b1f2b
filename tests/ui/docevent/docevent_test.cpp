// The document-event dispatch of the UI plug-in without a printer behind it:
// the event filter, the information context, the devmode copy and its OEM
// part, and the job-data block the render data is read as.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "docevent/docevent.h"
#include "docevent/doceventobject.h"
#include "docevent/rendersenddata.h"
#include "jobdatablock.h"
#include "support/machine_fixture.h"
#include "win/docevent.h"
#include "win/scoped.h"
#include "win/threads.h"

namespace {

using namespace Kvpf;

class DocEventDispatchTest : public testsupport::MachineTest {};

// The filter list the dispatcher writes into room for `allocated` entries.
std::vector<DWORD> QueryFilter(int driverKind, UINT allocated = 14)
{
    std::vector<DWORD> buffer(4 + allocated, 0xEEEEEEEE);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    filter->cbSize = static_cast<UINT>(buffer.size() * sizeof(DWORD));
    filter->cElementsAllocated = allocated;
    filter->cElementsReturned = 99;
    EXPECT_EQ(DispatchDocumentEvent(reinterpret_cast<HANDLE>(0x10), nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                    filter->cbSize, filter, nullptr, driverKind),
              1);
    return std::vector<DWORD>(buffer.begin() + 4, buffer.begin() + 4 + filter->cElementsReturned);
}

TEST_F(DocEventDispatchTest, FilterListsTheKindsEventsAndEscapesOnlyWhileTheMutexExists)
{
    struct Case {
        int kind;
        const char16_t* mutex;  // held by the test, or none
        std::vector<DWORD> events;
    };
    const Case cases[] = {
        {1, nullptr, {1, 4, 5, 6, 10, 13, 14}},
        {3, nullptr, {1, 4, 5, 7, 8, 10, 13, 14}},
        {2, nullptr, {1, 10}},
        {1, kDdmMutexPostScript, {1, 4, 5, 6, 10, 11, 13, 14}},
        {3, kDdmMutexUnidrv, {1, 4, 5, 7, 8, 10, 11, 13, 14}},
        // The other kind's mutex asks for nothing.
        {1, kDdmMutexUnidrv, {1, 4, 5, 6, 10, 13, 14}},
    };
    for (const Case& c : cases) {
        win::ScopedKernelHandle held(c.mutex != nullptr ? CreateMutexW(nullptr, TRUE, c.mutex) : nullptr);
        EXPECT_EQ(QueryFilter(c.kind), c.events) << "kind " << c.kind;
    }
    // The test's own mutex is gone again: nothing was left open.
    EXPECT_EQ(QueryFilter(1), (std::vector<DWORD>{1, 4, 5, 6, 10, 13, 14}));
    EXPECT_EQ(DispatchDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, 0, nullptr, nullptr, 4),
              0);
}

TEST_F(DocEventDispatchTest, FilterNeverWritesPastTheRoomGiven)
{
    EXPECT_EQ(QueryFilter(1, 3), (std::vector<DWORD>{1, 4, 5}));
    // A buffer smaller than it claims: only what fits is written.
    std::vector<DWORD> buffer(4 + 2, 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    filter->cElementsAllocated = 1000;
    ASSERT_EQ(DispatchDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                    static_cast<ULONG>(buffer.size() * sizeof(DWORD)), filter, nullptr, 1),
              1);
    EXPECT_EQ(filter->cElementsReturned, 2u);
}

TEST_F(DocEventDispatchTest, InformationContextGetsNoObject)
{
    const HANDLE printer = reinterpret_cast<HANDLE>(0x20);
    DOCEVENT_CREATEDCPRE pre{nullptr, nullptr, nullptr, TRUE};
    EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, 0, nullptr, nullptr,
                                    1),
              1);
    EXPECT_EQ(DocEventCount(), 0u);
    EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, nullptr, 1), 0);
    EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr, 1), 0);
}

TEST_F(DocEventDispatchTest, SecondCreateReplacesTheObjectAndDeleteLeavesNone)
{
    const HANDLE printer = reinterpret_cast<HANDLE>(0x30);
    ASSERT_NE(CreateDocEvent(printer, 1), nullptr);
    ASSERT_NE(CreateDocEvent(printer, 1), nullptr);
    EXPECT_EQ(DocEventCount(), 1u);
    EXPECT_EQ(CreateDocEvent(printer, 2), nullptr) << "no object for kind 2";
    // DELETEDC that the object does not handle still answers 1.
    EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr, 1), 1);
    EXPECT_EQ(DocEventCount(), 0u);
    EXPECT_FALSE(DeleteDocEvent(printer));
}

// A devmode of `publicSize` + `extra` bytes whose PostScript core part states
// `coreSize` at driver-extra offset 114 and whose OEM header at dmSize +
// coreSize states `oemSize` and `signature`.
std::vector<BYTE> MakeDevmode(WORD extra, WORD coreSize, DWORD oemSize, DWORD signature)
{
    const WORD publicSize = sizeof(DEVMODEW);
    std::vector<BYTE> bytes(publicSize + extra, 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    devmode->dmSize = publicSize;
    devmode->dmDriverExtra = extra;
    if (extra >= 116) std::memcpy(bytes.data() + publicSize + 114, &coreSize, sizeof coreSize);
    const std::size_t at = publicSize + coreSize;
    if (at + 8 <= bytes.size()) {
        std::memcpy(bytes.data() + at, &oemSize, sizeof oemSize);
        std::memcpy(bytes.data() + at + 4, &signature, sizeof signature);
    }
    return bytes;
}

TEST_F(DocEventDispatchTest, OemPartIsTakenOnlyWhenItLiesInsideTheCopyWithTheSignature)
{
    struct Case {
        const char* name;
        std::vector<BYTE> devmode;
        DWORD given;  // the size the caller answered, 0: the devmode's own
        bool oemPart;
        std::size_t oemOffset;
        DWORD copied;
    };
    const DWORD publicSize = sizeof(DEVMODEW);
    const Case cases[] = {
        {"core part of 200 bytes, then the block", MakeDevmode(260, 200, 60, kOemDevmodeSignature), 0, true,
         publicSize + 200, publicSize + 260},
        // 116 bytes of driver extra hold no readable size: the block comes
        // right after the public part.
        {"driver extra of 116", MakeDevmode(116, 0, 116, kOemDevmodeSignature), 0, true, publicSize,
         publicSize + 116},
        {"foreign signature", MakeDevmode(260, 200, 60, 0x41424344), 0, false, 0, publicSize + 260},
        {"stated size runs past the copy", MakeDevmode(260, 200, 61, kOemDevmodeSignature), 0, false, 0,
         publicSize + 260},
        {"header runs past the copy", MakeDevmode(260, 250, 28, kOemDevmodeSignature), 0, false, 0,
         publicSize + 260},
        {"core size beyond the driver extra", MakeDevmode(260, 0xFFF0, 0, 0), 0, false, 0, publicSize + 260},
    };
    for (const Case& c : cases) {
        CDocEventPS event(nullptr);
        const DWORD size = c.given != 0 ? c.given : static_cast<DWORD>(c.devmode.size());
        EXPECT_EQ(event.StoreDevmodeCopy(reinterpret_cast<const DEVMODEW*>(c.devmode.data()), false, size), c.copied)
            << c.name;
        ASSERT_EQ(event.OemPart() != nullptr, c.oemPart) << c.name;
        if (c.oemPart) {
            EXPECT_EQ(reinterpret_cast<const BYTE*>(event.OemPart()) - event.DevmodeCopy().data(),
                      static_cast<std::ptrdiff_t>(c.oemOffset))
                << c.name;
        }
    }
}

TEST_F(DocEventDispatchTest, DevmodeLargerThanTheAnswerIsNotCopied)
{
    CDocEventPS event(nullptr);
    const std::vector<BYTE> devmode = MakeDevmode(260, 200, 60, kOemDevmodeSignature);
    // The renderer answered fewer bytes than the devmode claims.
    EXPECT_EQ(event.StoreDevmodeCopy(reinterpret_cast<const DEVMODEW*>(devmode.data()), false,
                                     static_cast<DWORD>(devmode.size() - 1)),
              0u);
    EXPECT_TRUE(event.DevmodeCopy().empty());
    EXPECT_EQ(event.StoreDevmodeCopy(nullptr, false), 0u);
}

TEST_F(DocEventDispatchTest, RenderDataReadsAsOneJobDataBlock)
{
    CRenderSendData data;
    DWORD size = 0;
    const BYTE* block = nullptr;
    EXPECT_EQ(data.Read(&size, &block), 0u) << "no records";
    EXPECT_EQ(data.Write(0x1002, 0, "x"), 0u);
    EXPECT_EQ(data.Write(0x1002, 5, "abcde"), 5u);
    ASSERT_EQ(data.Read(&size, &block), 44u);
    const std::vector<BYTE> first(block, block + size);
    auto dword = [&](std::size_t at) {
        DWORD value = 0;
        std::memcpy(&value, first.data() + at, sizeof value);
        return value;
    };
    EXPECT_EQ(dword(0), 0xFFFFFFFEu);
    EXPECT_EQ(dword(4), 12u);
    EXPECT_EQ(dword(8), 0x10000u);
    EXPECT_EQ(dword(12), 1u);
    EXPECT_EQ(dword(16), 16u) << "records size: 8 + 5 rounded up";
    EXPECT_EQ(dword(20), 0x1002u);
    EXPECT_EQ(dword(24), 5u);
    EXPECT_EQ(std::memcmp(first.data() + 28, "abcde", 5), 0);
    EXPECT_EQ(dword(36), 0xFFFFFFFFu);
    EXPECT_EQ(dword(40), 0u);
    // Read again without a write: the same block.
    const BYTE* again = nullptr;
    EXPECT_EQ(data.Read(&size, &again), 44u);
    EXPECT_EQ(again, block);
    EXPECT_EQ(data.Read(nullptr, &again), 0u);
}

// Under the Unidrv core: no overlay request without a device context, and
// an end of document outside a document draws nothing.
TEST_F(DocEventDispatchTest, PclOverlayPagesNeedADeviceContextAndADocument)
{
    CDocEventPCLPLW event(nullptr);
    EXPECT_EQ(event.GenerateOverlayPages(0), -1);
    EXPECT_EQ(event.GenerateOverlayPages(1), -1);
    EXPECT_EQ(event.OnEndDoc(0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(event.JobContext(), nullptr) << "made on first need only";
}

}  // namespace
