// The stand-in of the core driver's user interface: SetOptions takes a
// double-zero-terminated list of feature and option texts, refuses what the
// core driver refuses and keeps the flags and bytes of every accepted call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/printcore.h"
#include "support/case_name.h"
#include "win/printcore.h"
#include "win/scoped.h"

namespace {

// Copies through the iterators, so zeros inside the text survive and the result can be compared
// directly with a recorded buffer.
std::vector<BYTE> BytesOf(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

TEST(CoreUISetOptions, RecordsFlagsAndTheWholeBuffer)
{
    win::ScopedInterface<IPrintCoreUI2> ui(machine::CreateCoreUI());
    // The literal is split because "\04096" would be read as the octal escape \040 followed by
    // "96". The length is given since the text holds zeros: 9 + 1 + 4 + 2 = 16 bytes.
    const std::string list("%PSMemory\0" "4096\0\0", 16);
    DWORD result = 99;
    ASSERT_EQ(ui->SetOptions(machine::CoreUIObject(ui.get()), SETOPTIONS_FLAG_KEEP_CONFLICT, list.data(), 16, &result),
              S_OK);
    EXPECT_EQ(result, DWORD{SETOPTIONS_RESULT_NO_CONFLICT});
    const std::vector<machine::CoreUICall> calls = machine::CoreUICalls(ui.get());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, DWORD{SETOPTIONS_FLAG_KEEP_CONFLICT});
    EXPECT_EQ(calls[0].buffer, BytesOf(list));
}

struct RefusedCase {
    const char* name;
    std::string buffer;
    // The length claimed in the call, kept apart from buffer.size() so that a case can cut its
    // list short.
    DWORD size;
    DWORD flags;
    bool foreignObject;
};

class CoreUIRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CoreUIRefuses, WithInvalidArgAndRecordsNothing)
{
    const RefusedCase& c = GetParam();
    win::ScopedInterface<IPrintCoreUI2> ui(machine::CreateCoreUI());
    win::ScopedInterface<IPrintCoreUI2> other(machine::CreateCoreUI());
    DWORD result = 0;
    // A foreign object comes from a live second interface, so what is wrong with it is its owner
    // and not its validity.
    POEMUIOBJ object = machine::CoreUIObject(c.foreignObject ? other.get() : ui.get());
    EXPECT_EQ(ui->SetOptions(object, c.flags, c.buffer.data(), c.size, &result), E_INVALIDARG);
    EXPECT_TRUE(machine::CoreUICalls(ui.get()).empty());
}

// "Duplex\0None\0\0" takes 6 + 1 + 4 + 2 = 13 bytes, so a size of 12 hides the final zero. The
// flag and object cases pass all 13, which leaves the flags or the object as the reason for the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoreUIRefuses,
    ::testing::Values(
        RefusedCase{"list_without_end_inside_size", std::string("Duplex\0None\0\0", 13), 12,
                    SETOPTIONS_FLAG_KEEP_CONFLICT, false},
        RefusedCase{"feature_without_option", std::string("Duplex\0\0", 8), 8, SETOPTIONS_FLAG_KEEP_CONFLICT, false},
        RefusedCase{"empty_list", std::string("\0", 1), 1, SETOPTIONS_FLAG_KEEP_CONFLICT, false},
        RefusedCase{"both_flags", std::string("Duplex\0None\0\0", 13), 13, 3, false},
        RefusedCase{"no_flag", std::string("Duplex\0None\0\0", 13), 13, 0, false},
        RefusedCase{"object_of_another_sheet", std::string("Duplex\0None\0\0", 13), 13,
                    SETOPTIONS_FLAG_RESOLVE_CONFLICT, true}),
    testsupport::CaseName());

TEST(CoreUISetOptions, ArmedFaultFailsTheCallAndRecordsNothing)
{
    win::ScopedInterface<IPrintCoreUI2> ui(machine::CreateCoreUI());
    // The list and flag used below are acceptable ones, so E_FAIL instead of E_INVALIDARG shows
    // that the fault answered and not the argument check.
    machine::SetFault("IPrintCoreUI2::SetOptions", 1, 1);
    const std::string list("Duplex\0None\0\0", 13);
    DWORD result = 0;
    EXPECT_EQ(ui->SetOptions(machine::CoreUIObject(ui.get()), SETOPTIONS_FLAG_KEEP_CONFLICT, list.data(), 13, &result),
              E_FAIL);
    EXPECT_TRUE(machine::CoreUICalls(ui.get()).empty());
    // A plain TEST has no fixture to disarm the fault. The EXPECT checks above do not return
    // early, so this line is reached even when they fail.
    machine::ClearFaults();
}

}  // namespace
