/*
 * Checks the loop that reads a spooler block of unknown size: offer a buffer, learn the needed
 * size, and ask again with that size. ReadSpoolerBlock works with calls that return a BOOL and
 * leave their reason in the last error, ReadSpoolerValue with calls that return the error code
 * itself. Both give a block of data, size and error, with null data on failure.
 */
#include "spooler/spoolerblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/driver_install.h"
#include "spooler/printerdata.h"
#include "support/machine_fixture.h"
#include "win/registry.h"
#include "win/spooler.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

// A spooler call whose stored block changes size while it is being read, as
// when another process writes the printer between the size question and the
// read: each call reports the size of the next entry in `sizes`.
struct GrowingBlock {
    std::vector<DWORD> sizes;
    int calls = 0;
    BOOL operator()(BYTE* buffer, DWORD capacity, DWORD* needed)
    {
        // Once the list is used up, its last size is repeated, so {100} describes a block that
        // never changes.
        const DWORD size = sizes[std::min<std::size_t>(calls, sizes.size() - 1)];
        ++calls;
        *needed = size;
        // Like the spooler's own calls, this one has already reported the size when it refuses,
        // and that is what lets the caller try again.
        if (capacity < size || buffer == nullptr) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memset(buffer, 0xAB, size);
        return TRUE;
    }
};

struct GrowthCase {
    const char* name;
    std::vector<DWORD> sizes;
    // Capacity of the first buffer; 0 makes the first call a pure size question.
    DWORD firstOffer;
    DWORD expectedError;
    // 0 when the read gives up, although sizes were reported on the way.
    DWORD expectedSize;
    int expectedCalls;
};

TEST(SpoolerBlockTest, AsksAgainWithTheReportedSizeABoundedNumberOfTimes)
{
    // In the third case the offers are 0, 100 and 300: the second falls short because the block
    // grew to 300, and the third fits. In the last case the offers 0, 100, 200 and 300 meet sizes
    // of 100, 200, 300 and 400, so the fourth refusal ends the loop.
    const GrowthCase cases[] = {
        {"fits the first offer", {100}, 4096, ERROR_SUCCESS, 100, 1},
        {"size question, then read", {100}, 0, ERROR_SUCCESS, 100, 2},
        {"grows once between the calls", {100, 300, 300}, 0, ERROR_SUCCESS, 300, 3},
        {"keeps growing: gives up", {100, 200, 300, 400, 500, 600}, 0, ERROR_INSUFFICIENT_BUFFER, 0, 4},
    };
    for (const GrowthCase& c : cases) {
        GrowingBlock call{c.sizes};
        // The callable must be used by reference; with a copy, the count checked below would stay
        // 0.
        const SpoolerBlock block = ReadSpoolerBlock(call, c.firstOffer);
        EXPECT_EQ(block.error, c.expectedError) << c.name;
        EXPECT_EQ(block.size, c.expectedSize) << c.name;
        EXPECT_EQ(call.calls, c.expectedCalls) << c.name;
        EXPECT_EQ(block.data != nullptr, c.expectedError == ERROR_SUCCESS) << c.name;
    }
}

TEST(SpoolerBlockTest, AnErrorOtherThanTooSmallIsTheAnswer)
{
    int calls = 0;
    const SpoolerBlock block = ReadSpoolerBlock([&](BYTE*, DWORD, DWORD* needed) {
        ++calls;
        *needed = 64;  // a size that must not tempt another question
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    });
    EXPECT_EQ(block.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(calls, 1);
}

class SpoolerValueTest : public testsupport::MachineTest {};

TEST_F(SpoolerValueTest, ReadsAStoredValueWholeWithItsType)
{
    InstallDriver(u"Model X PS", {{u"a.dxd", "*A: 1\n"}});
    win::ScopedPrinter printer = AddPrinter(u"Office", u"Model X PS");
    std::vector<BYTE> stored(10000);
    // The factor 7 is odd, so the bytes run through 256 different values before they repeat, and a
    // piece copied to a wrong place would show.
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<BYTE>(i * 7);
    ASSERT_TRUE(SetPrinterDataBinary(printer.get(), u"", u"Big", stored));

    DWORD type = 0;
    const SpoolerBlock block = ReadSpoolerValue([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterDataExW(printer.get(), u"PrinterDriverData", u"Big", &type, buffer, capacity, needed);
    });
    ASSERT_TRUE(block);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(block.size, stored.size());
    EXPECT_EQ(std::memcmp(block.data.get(), stored.data(), stored.size()), 0);

    const SpoolerBlock missing = ReadSpoolerValue([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterDataExW(printer.get(), u"PrinterDriverData", u"Absent", &type, buffer, capacity, needed);
    });
    EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing.data, nullptr);
}

}  // namespace
