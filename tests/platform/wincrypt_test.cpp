// CryptProtectData / CryptUnprotectData: only the user (or machine) that
// sealed a blob opens it; a damaged blob or other entropy fails as the real
// call does, and the output is the caller's to LocalFree.
#include "win/wincrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/memory.h"

namespace {

class DataProtectionTest : public testsupport::MachineTest {
protected:
    // Seals the text; the blob's bytes.
    std::vector<BYTE> Seal(const std::string& text, const char16_t* description = nullptr, DWORD flags = 0,
                           DATA_BLOB* entropy = nullptr)
    {
        DATA_BLOB in{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
        DATA_BLOB out{};
        EXPECT_TRUE(CryptProtectData(&in, description, entropy, nullptr, nullptr, flags, &out)) << GetLastError();
        std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
        LocalFree(out.pbData);
        return blob;
    }
    // Opens the blob: true with its text and description, else false with
    // the last error in `error`.
    bool Open(std::vector<BYTE> blob, std::string& text, std::u16string* description = nullptr,
              DATA_BLOB* entropy = nullptr)
    {
        DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
        DATA_BLOB out{};
        LPWSTR shown = nullptr;
        if (!CryptUnprotectData(&in, description ? &shown : nullptr, entropy, nullptr, nullptr, 0, &out)) {
            error = GetLastError();
            return false;
        }
        text.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        if (description) {
            *description = shown;
            LocalFree(shown);
        }
        return true;
    }
    DWORD error = 0;
};

TEST_F(DataProtectionTest, TheSameUserOpensWhatItSealedWithItsDescription)
{
    const std::vector<BYTE> blob = Seal("public", u"community name");
    const std::string sealed(blob.begin(), blob.end());
    EXPECT_EQ(sealed.find("public"), std::string::npos) << "the text is not kept in the clear";
    std::string text;
    std::u16string description;
    ASSERT_TRUE(Open(blob, text, &description));
    EXPECT_EQ(text, "public");
    EXPECT_EQ(description, u"community name");
    // Sealing twice gives two blobs (a new nonce each time).
    EXPECT_NE(Seal("public"), Seal("public"));
    ASSERT_TRUE(Open(Seal(""), text));
    EXPECT_EQ(text, "");
}

TEST_F(DataProtectionTest, AnotherUsersBlobIsRefusedWithTheKeyStateError)
{
    ASSERT_TRUE(machine::SetSetting("user", "Alice"));
    const std::vector<BYTE> alices = Seal("secret");
    const std::vector<BYTE> machines = Seal("shared", nullptr, CRYPTPROTECT_LOCAL_MACHINE);
    ASSERT_TRUE(machine::SetSetting("user", "Bob"));
    std::string text;
    EXPECT_FALSE(Open(alices, text));
    EXPECT_EQ(error, static_cast<DWORD>(NTE_BAD_KEY_STATE));
    // The machine's key serves every user.
    ASSERT_TRUE(Open(machines, text));
    EXPECT_EQ(text, "shared");
    ASSERT_TRUE(machine::SetSetting("user", "Alice"));
    ASSERT_TRUE(Open(alices, text));
    EXPECT_EQ(text, "secret");
}

TEST_F(DataProtectionTest, DamagedTruncatedOrOtherEntropyBlobsFailAsBadData)
{
    BYTE salt[] = {1, 2, 3};
    DATA_BLOB entropy{sizeof salt, salt};
    const std::vector<BYTE> blob = Seal("secret", u"d", 0, &entropy);
    std::string text;
    ASSERT_TRUE(Open(blob, text, nullptr, &entropy));
    EXPECT_FALSE(Open(blob, text));
    EXPECT_EQ(error, static_cast<DWORD>(NTE_BAD_DATA));

    // Every byte matters: magic, version, nonce, description, cipher text
    // and tag (a changed key id or key flag names another key instead).
    for (std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{30}, std::size_t{50}, blob.size() - 1}) {
        std::vector<BYTE> damaged = blob;
        damaged[at] ^= 0x01;
        error = 0;
        EXPECT_FALSE(Open(damaged, text, nullptr, &entropy)) << at;
        EXPECT_EQ(error, static_cast<DWORD>(NTE_BAD_DATA)) << at;
    }
    std::vector<BYTE> truncated(blob.begin(), blob.begin() + 40);
    EXPECT_FALSE(Open(truncated, text, nullptr, &entropy));
    EXPECT_EQ(error, static_cast<DWORD>(NTE_BAD_DATA));
    // A description length that runs past the end.
    std::vector<BYTE> longer = blob;
    longer[49] = 0x7F;
    EXPECT_FALSE(Open(longer, text, nullptr, &entropy));
    EXPECT_EQ(error, static_cast<DWORD>(NTE_BAD_DATA));
}

TEST_F(DataProtectionTest, MissingBlobsAreInvalidParameters)
{
    DATA_BLOB out{};
    EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DATA_BLOB dangling{4, nullptr};
    EXPECT_FALSE(CryptUnprotectData(&dangling, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    BYTE data = 1;
    DATA_BLOB in{1, &data};
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
