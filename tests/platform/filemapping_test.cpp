// File mappings of the stand-in platform: sections over files, views, their
// errors, and what a view does to the file it maps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "win/filemapping.h"
#include "win/files.h"
#include "win/scoped.h"

namespace {

// At namespace scope because ReadSection and the failure cases, which are not members of the
// fixture, open the same file.
const std::u16string kMappedFile = u"C:\\maps\\data.bin";
// Sixteen bytes; the failure cases rely on that length when they ask for 17 bytes or for a
// 4096-byte section.
const std::string kMappedBytes = "0123456789abcdef";

class FileMappingTest : public testsupport::MachineTest {
protected:
    // The file is written anew for each test, so a case that empties or shortens it does not
    // affect the next one.
    void SetUp() override
    {
        MachineTest::SetUp();
        WriteHostFile(Host(kMappedFile), kMappedBytes);
    }

    // The returned object owns the handle. The default share mode allows other readers but no
    // writer, and the test of a rewrite under a view depends on that.
    static win::ScopedFile Open(DWORD access, DWORD share = FILE_SHARE_READ)
    {
        return win::ScopedFile(
            CreateFileW(kMappedFile.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
};

TEST_F(FileMappingTest, ReadViewShowsTheFileAndOutlivesItsHandles)
{
    // Kept outside the block so that the address survives while the file and section handles are
    // closed at its end.
    LPVOID base = nullptr;
    {
        win::ScopedFile file = Open(GENERIC_READ);
        const win::ScopedKernelHandle section(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        ASSERT_TRUE(section);
        // A length of 0 maps everything from the offset to the end of the section.
        base = MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0);
        ASSERT_NE(base, nullptr);
    }
    const win::ScopedView view(base);

    EXPECT_EQ(std::string(static_cast<const char*>(view.get()), kMappedBytes.size()), kMappedBytes);
}

TEST_F(FileMappingTest, CopyViewWritesStayOutOfTheFile)
{
    win::ScopedFile file = Open(GENERIC_READ);
    // Copy-on-write protection needs only read access to the file, since changed pages become
    // private to the view.
    const win::ScopedKernelHandle section(CreateFileMappingW(file.get(), nullptr, PAGE_WRITECOPY, 0, 0, nullptr));
    const win::ScopedView view(MapViewOfFile(section.get(), FILE_MAP_COPY, 0, 0, 0));
    ASSERT_TRUE(view);

    std::memcpy(view.get(), "XY", 2);

    EXPECT_EQ(std::string(static_cast<const char*>(view.get()), 4), "XY23");
    // Read on the host side, past the mapping, to show that the two changed bytes stayed in the
    // view.
    EXPECT_EQ(ReadHostFile(Host(kMappedFile)), kMappedBytes);
}

TEST_F(FileMappingTest, MappedFileIsNotRewrittenUnderItsView)
{
    win::ScopedView view;
    {
        win::ScopedFile file = Open(GENERIC_READ);
        const win::ScopedKernelHandle section(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        view.reset(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(view);
    }

    // The view holds the file with the share mode of the handle it came
    // from (reading only): a writer that would truncate it is refused.
    SetLastError(0);
    // CREATE_ALWAYS would cut the file to nothing beneath the mapped bytes, so the refusal has to
    // come before any truncation.
    const HANDLE writer = CreateFileW(kMappedFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(std::string(static_cast<const char*>(view.get()), kMappedBytes.size()), kMappedBytes);

    view.reset();
    // With the view gone nothing holds the file any more and a writer may open it. The temporary
    // handle closes at the end of the statement.
    EXPECT_TRUE(Open(GENERIC_WRITE));
}

struct MappingFailure {
    const char* name;
    // Makes the failing call on the test file; returns whether it failed.
    std::function<bool()> call;
    DWORD error;
};

// Built on FileMappingTest so that each case starts with the sixteen-byte file in place.
class FileMappingFailureTest : public FileMappingTest, public ::testing::WithParamInterface<MappingFailure> {};

TEST_P(FileMappingFailureTest, FailsWithTheRealError)
{
    SetLastError(0);

    EXPECT_TRUE(GetParam().call());

    // The cases close their scoped handles and views before this line, so the check relies on
    // successful clean-up leaving the last error as the failing call set it.
    EXPECT_EQ(GetLastError(), GetParam().error);
}

// A section of `size` bytes (0: the file's) over the test file opened for
// reading; null when it fails.
HANDLE ReadSection(DWORD protect, DWORD size)
{
    const win::ScopedFile file(CreateFileW(kMappedFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The file handle closes when this returns; the section stays usable because it does not
    // depend on that handle. The caller owns the section.
    return CreateFileMappingW(file.get(), nullptr, protect, 0, size, nullptr);
}

// Whether MapViewOfFile fails on a section of the whole file.
bool ViewFails(DWORD access, DWORD offset, SIZE_T bytes)
{
    const win::ScopedKernelHandle section(ReadSection(PAGE_READONLY, 0));
    const LPVOID view = MapViewOfFile(section.get(), access, 0, offset, bytes);
    if (view == nullptr) return true;
    // An unexpected success is unmapped here, so the wrong outcome does not leave a view behind.
    UnmapViewOfFile(view);
    return false;
}

// Numbers behind the cases: a read-only section cannot extend 16 bytes to 4096; a view of 17 bytes
// passes the end by one; offset 4096 is a whole page but not a multiple of the 64 KB allocation
// granularity, which view offsets must be.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileMappingFailureTest,
    ::testing::Values(
        MappingFailure{"SectionLongerThanAFileItMayNotExtend",
                       [] { return ReadSection(PAGE_READONLY, 4096) == nullptr; }, ERROR_NOT_ENOUGH_MEMORY},
        MappingFailure{"WritableSectionOverAReadHandle",
                       [] { return ReadSection(PAGE_READWRITE, 0) == nullptr; }, ERROR_ACCESS_DENIED},
        MappingFailure{"UnknownProtection", [] { return ReadSection(0x40, 0) == nullptr; }, ERROR_INVALID_PARAMETER},
        MappingFailure{"NotAFileHandle",
                       [] {
                           return CreateFileMappingW(reinterpret_cast<HANDLE>(0x7FFC), nullptr, PAGE_READONLY, 0, 0,
                                                     nullptr) == nullptr;
                       },
                       ERROR_INVALID_HANDLE},
        MappingFailure{"EmptyFileAtItsOwnSize",
                       [] {
                           // Size 0 asks for the file's own length, which is now 0 as well, and an
                           // empty section cannot be made.
                           testsupport::WriteHostFile(testsupport::HostPath(kMappedFile), "");
                           return ReadSection(PAGE_READONLY, 0) == nullptr;
                       },
                       ERROR_FILE_INVALID},
        MappingFailure{"ViewPastTheSectionsEnd", [] { return ViewFails(FILE_MAP_READ, 0, 17); }, ERROR_ACCESS_DENIED},
        MappingFailure{"WritableViewOfAReadOnlySection", [] { return ViewFails(FILE_MAP_WRITE, 0, 0); },
                       ERROR_ACCESS_DENIED},
        MappingFailure{"OffsetOffTheGranularity", [] { return ViewFails(FILE_MAP_READ, 4096, 0); },
                       ERROR_MAPPED_ALIGNMENT},
        MappingFailure{"FileCutOnTheHostBelowTheSection",
                       [] {
                           const win::ScopedKernelHandle section(ReadSection(PAGE_READONLY, 0));
                           // The section was made for 16 bytes and the file now has 4, so mapping
                           // has to compare with the current length and not trust the one seen
                           // earlier.
                           testsupport::WriteHostFile(testsupport::HostPath(kMappedFile), "0123");
                           return MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0) == nullptr;
                       },
                       ERROR_FILE_INVALID},
        MappingFailure{"UnmapOfAnAddressInsideAView",
                       [] {
                           const win::ScopedKernelHandle section(ReadSection(PAGE_READONLY, 0));
                           const win::ScopedView view(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0));
                           // Unmapping needs the exact base address, so base + 1 is refused. The
                           // view remains mapped and is released by its owner.
                           return !UnmapViewOfFile(static_cast<const char*>(view.get()) + 1);
                       },
                       ERROR_INVALID_ADDRESS}),
    testsupport::CaseName());

}  // namespace
