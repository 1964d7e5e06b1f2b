// Access tokens, security identifiers and the owner of files: a file made
// through the platform belongs to the user who made it, one put in place from
// outside to the Administrators group.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/memory.h"
#include "win/security.h"

namespace {

// Compares owners as raw SID bytes. One helper copies the SID out of the process token, another
// copies it out of a file's security descriptor, and both return vectors that outlive the handles
// and buffers behind them. The tests change the machine's "user" setting between calls, so a token
// opened afterwards speaks for another user while files made earlier must keep their first owner.
// The last test walks through refused calls and the error each one gives.
class SecurityTest : public testsupport::MachineTest {
protected:
    // The SID of the current process's token, as the caller of the real
    // calls gets it (size query first).
    static std::vector<BYTE> UserSid()
    {
        HANDLE token = nullptr;
        EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        DWORD needed = 0;
        // A null buffer of length 0 has to fail with ERROR_INSUFFICIENT_BUFFER and still report
        // the size, which the second call then uses.
        EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed));
        EXPECT_TRUE(CloseHandle(token));
        // The SID pointer is read from the buffer, which dies with this function, so the bytes are
        // copied out. IsValidSid comes first because GetLengthSid means nothing for a malformed
        // SID.
        PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        if (!IsValidSid(sid)) return {};
        const auto* bytes = static_cast<const BYTE*>(sid);
        return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
    }

    // The owner of a file, opened for reading; empty when it cannot be told.
    static std::vector<BYTE> Owner(const std::u16string& path)
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        // GetSecurityInfo returns its error code directly instead of through GetLastError. The
        // owner pointer leads into the descriptor, which is memory of its own, so the file can be
        // closed before the SID is read.
        const DWORD rc = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                         nullptr, &descriptor);
        CloseHandle(file);
        if (rc != ERROR_SUCCESS) return {};
        const auto* bytes = static_cast<const BYTE*>(owner);
        // The copy must be made before LocalFree, which takes the owner's bytes away with the
        // descriptor. LocalFree answers null on success.
        std::vector<BYTE> sid(bytes, bytes + GetLengthSid(owner));
        EXPECT_EQ(LocalFree(descriptor), nullptr) << "the descriptor is one local block";
        return sid;
    }

    static void MakeFile(const std::u16string& path)
    {
        // CREATE_NEW refuses an existing file, so a success means that this call made it and the
        // current user is its maker.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
};

TEST_F(SecurityTest, EachUserHasOneSidOfTheLocalAccountForm)
{
    const std::vector<BYTE> user = UserSid();
    // A SID is an 8-byte head followed by 4 bytes for each subauthority, so five of them give 28
    // bytes.
    ASSERT_EQ(user.size(), 8u + 4u * 5u);
    // Revision 1, five subauthorities, then the authority 5 as six bytes with the highest first.
    const BYTE ntAuthority[8] = {1, 5, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(std::memcmp(user.data(), ntAuthority, 8), 0);
    DWORD first = 0;
    // Subauthorities are little-endian, unlike the authority before them. The first one starts at
    // offset 8.
    std::memcpy(&first, user.data() + 8, 4);
    EXPECT_EQ(first, 21u) << "S-1-5-21-...";
    EXPECT_EQ(UserSid(), user) << "the same in every token";

    const std::string name = machine::Setting("user");
    ASSERT_TRUE(machine::SetSetting("user", "Someone Else"));
    EXPECT_NE(UserSid(), user);
    std::string shouted = name;
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(machine::SetSetting("user", shouted));
    EXPECT_EQ(UserSid(), user) << "user names do not depend on case";
}

TEST_F(SecurityTest, AFileBelongsToTheUserWhoMadeItAndKeepsItsOwnerWhenMoved)
{
    const std::vector<BYTE> user = UserSid();
    MakeFile(u"C:\\mine.txt");
    EXPECT_EQ(Owner(u"C:\\mine.txt"), user);
    // Copied while the first user is still set, so the copy must show that user's SID after the
    // switch below.
    ASSERT_TRUE(CopyFileW(u"C:\\mine.txt", u"C:\\copy.txt", TRUE));

    ASSERT_TRUE(machine::SetSetting("user", "Someone Else"));
    const std::vector<BYTE> other = UserSid();
    MakeFile(u"C:\\theirs.txt");
    ASSERT_TRUE(MoveFileExW(u"C:\\mine.txt", u"C:\\moved.txt", 0));
    EXPECT_EQ(Owner(u"C:\\moved.txt"), user) << "a rename keeps the owner";
    EXPECT_EQ(Owner(u"C:\\copy.txt"), user);
    EXPECT_EQ(Owner(u"C:\\theirs.txt"), other);
    // Both temporary vectors live until the whole expression ends, so the data() pointers stay
    // good during the call.
    EXPECT_FALSE(EqualSid(Owner(u"C:\\moved.txt").data(), Owner(u"C:\\theirs.txt").data()));
    // EqualSid answers FALSE both for different SIDs and for broken ones. Only the last error
    // tells them apart, so it is read before any other call.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "unequal, not invalid";

    // Rewriting someone's file does not make it one's own.
    HANDLE file = CreateFileW(u"C:\\moved.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // CREATE_ALWAYS emptied the file while the second user was set, yet the owner is still the
    // first one.
    EXPECT_EQ(Owner(u"C:\\moved.txt"), user);

    // A new read-only file is its maker's too, and stays read-only.
    HANDLE readOnly =
        CreateFileW(u"C:\\fixed.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    // The read-only attribute restrains later opens, not the handle that creates the file, so
    // asking for GENERIC_WRITE here succeeds.
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    CloseHandle(readOnly);
    EXPECT_EQ(Owner(u"C:\\fixed.txt"), other);
    EXPECT_NE(GetFileAttributesW(u"C:\\fixed.txt") & FILE_ATTRIBUTE_READONLY, 0u);

    // A file put in place from outside belongs to the Administrators group.
    WriteHostFile(Host(u"C:\\installed.txt"), "x");
    // S-1-5-32-544: two subauthorities, 32 and then 0x20, 0x02, which read little-endian as 0x0220
    // = 544. The length is 8 + 2 * 4 = 16 bytes.
    const std::vector<BYTE> administrators = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};
    EXPECT_EQ(Owner(u"C:\\installed.txt"), administrators);
}

TEST_F(SecurityTest, CallsFailAsTheRealOnesDo)
{
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
    EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &token));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Opening without TOKEN_QUERY succeeds; the missing right shows only when the token is
    // queried.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &token));
    std::vector<BYTE> buffer(256);
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, buffer.data(), 256, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "opened without TOKEN_QUERY";
    CloseHandle(token);
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // This token may be queried, so the refusal comes from the information class.
    EXPECT_FALSE(GetTokenInformation(token, TokenPrivileges, buffer.data(), 256, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(CloseHandle(token));
    // The variable still holds the old handle value. Opening another handle before this line could
    // bring that value back into use and spoil the check.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, buffer.data(), 256, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "a closed token";

    // Only the revision byte, 7 instead of 1, is wrong. The count of one subauthority fits the 12
    // bytes, 8 + 4.
    const BYTE notASid[12] = {7, 1, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0};
    const std::vector<BYTE> user = UserSid();
    EXPECT_FALSE(EqualSid(const_cast<BYTE*>(notASid), const_cast<BYTE*>(user.data())));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));

    MakeFile(u"C:\\f.txt");
    HANDLE file = CreateFileW(u"C:\\f.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts non-null, so finding null after the first case shows that the failing call cleared
    // it.
    PSID owner = reinterpret_cast<PSID>(1);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    struct Case {
        const char* name;
        HANDLE handle;
        SE_OBJECT_TYPE type;
        SECURITY_INFORMATION what;
        PSECURITY_DESCRIPTOR* descriptor;
        DWORD error;
    };
    // Each row differs in one argument from a call that would succeed, so its error can be put
    // down to that argument.
    const Case cases[] = {
        {"no descriptor to give", file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, nullptr, ERROR_INVALID_PARAMETER},
        {"the access list", file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, &descriptor, ERROR_INVALID_PARAMETER},
        {"not a file", GetCurrentProcess(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &descriptor,
         ERROR_INVALID_HANDLE},
        {"a kernel object", file, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &descriptor,
         ERROR_CALL_NOT_IMPLEMENTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetSecurityInfo(c.handle, c.type, c.what, &owner, nullptr, nullptr, nullptr, c.descriptor),
                  c.error);
        EXPECT_EQ(owner, nullptr) << "nothing handed out";
        EXPECT_EQ(descriptor, nullptr);
    }
    CloseHandle(file);
    EXPECT_EQ(GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                              &descriptor),
              static_cast<DWORD>(ERROR_INVALID_HANDLE))
        << "a closed file";
}

}  // namespace
