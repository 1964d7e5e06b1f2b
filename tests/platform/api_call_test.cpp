// The one wrapper every platform call runs through: an armed fault and an
// exception from the body both become the call's error, in the form of the
// call's family.
#include "api_call.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "machine/machine.h"
#include "support/machine_fixture.h"

namespace {

using ApiCallTest = testsupport::MachineTest;

struct ThrowCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // that captured would not convert.
    void (*raise)();
    DWORD expected;
};

// The rows cover a database error that carries its own code, two standard exceptions with a code
// of their own, and a runtime_error standing for all others, which ends as the general failure.
const ThrowCase kThrowCases[] = {
    {"database error keeps its code", [] { throw machinedb::Error(ERROR_REGISTRY_CORRUPT, "corrupt"); },
     ERROR_REGISTRY_CORRUPT},
    {"memory runs out", [] { throw std::bad_alloc(); }, ERROR_NOT_ENOUGH_MEMORY},
    {"bad argument", [] { throw std::invalid_argument("x"); }, ERROR_INVALID_PARAMETER},
    {"anything else", [] { throw std::runtime_error("x"); }, ERROR_GEN_FAILURE},
};

TEST_F(ApiCallTest, AnExceptionFromTheBodyBecomesTheCallsErrorInEveryForm)
{
    for (const ThrowCase& c : kThrowCases) {
        SetLastError(0);
        // The second argument is the value returned on failure, and the code goes to the last
        // error. The body always throws, so TRUE would show that the exception was lost.
        const BOOL ok = platform::LastErrorCall("TestCall", FALSE, [&]() -> BOOL {
            c.raise();
            return TRUE;
        });
        EXPECT_EQ(ok, FALSE) << c.name;
        EXPECT_EQ(GetLastError(), c.expected) << c.name;

        // 77 is a marker unlike any expected code. It must still be there afterwards, because this
        // form reports through its return value alone.
        SetLastError(77);
        const LONG code = platform::CodeCall("TestCall", [&]() -> LONG {
            c.raise();
            return ERROR_SUCCESS;
        });
        EXPECT_EQ(code, static_cast<LONG>(c.expected)) << c.name;
        EXPECT_EQ(GetLastError(), 77u) << c.name << ": a code call leaves the last error alone";

        // This form reports twice, so the return value and the last error must both hold the code.
        const int both = platform::CodeAndLastErrorCall("TestCall", [&]() -> int {
            c.raise();
            return 0;
        });
        EXPECT_EQ(both, static_cast<int>(c.expected)) << c.name;
        EXPECT_EQ(GetLastError(), c.expected) << c.name;

        // The code is wrapped as a Win32 HRESULT; ERROR_NOT_ENOUGH_MEMORY, which is 8, comes back
        // as 0x80070008.
        const HRESULT hr = platform::HResultCall("TestCall", [&]() -> HRESULT {
            c.raise();
            return S_OK;
        });
        EXPECT_EQ(hr, HRESULT_FROM_WIN32(c.expected)) << c.name;
    }
}

TEST_F(ApiCallTest, AnArmedFaultFailsTheCallWithoutRunningTheBody)
{
    // The count of 4 matches the four call forms below, each of which uses up one. Adding or
    // removing a call here means changing the count too.
    machine::SetFault("TestCall", ERROR_ACCESS_DENIED, 4);
    int ran = 0;
    auto body = [&]() -> int {
        ++ran;
        return 1;
    };
    SetLastError(0);
    EXPECT_EQ(platform::LastErrorCall("TestCall", 0, body), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(platform::CodeCall("TestCall", body), ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform::CodeAndLastErrorCall("TestCall", body), ERROR_ACCESS_DENIED);
    // The inner lambda only adapts the int result to HRESULT; it would still count in ran if it
    // were entered.
    EXPECT_EQ(platform::HResultCall("TestCall", [&]() -> HRESULT { return body(); }),
              HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ran, 0);

    // The fault was armed for four calls; the fifth runs.
    EXPECT_EQ(platform::LastErrorCall("TestCall", 0, body), 1);
    // Exactly one run shows that the body was skipped while the fault lasted and reached once it
    // was used up.
    EXPECT_EQ(ran, 1);
}

}  // namespace
