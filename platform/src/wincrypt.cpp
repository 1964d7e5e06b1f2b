// Data protection: see win/wincrypt.h.
#include "win/wincrypt.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "api_call.h"
#include "machine_db.h"
#include "win/littleendian.h"
#include "win/memory.h"
#include "win/registry.h"

namespace {

using machinedb::Mode;
using machinedb::Transaction;

// Encrypts a caller's bytes into a self-describing blob and opens such a blob again, with a key
// kept in the registry of the user or the machine. Protecting loads or makes the key, builds a
// header with key id, nonce and description, and encrypts the data behind it. Unprotecting checks
// that header first, loads the key its flag byte names, compares the key ids and then decrypts.
// Header and optional entropy are bound to the tag, so both directions must build them
// identically. Failures travel as exceptions up to a wrapper that turns them into the last error
// and FALSE.
constexpr BYTE kMagic[4] = {'K', 'V', 'D', 'P'};
constexpr BYTE kVersion = 1;
// The three sizes come from libsodium: a 32-byte key, a 24-byte nonce and a 16-byte tag.
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kKeyIdBytes = 16;
// Offsets of the header's fields.
constexpr std::size_t kFlagsAt = 5;
constexpr std::size_t kKeyIdAt = 6;
// Each offset follows from the one before: key id at 6 to 21, nonce at 22 to 45, description size
// at 46 to 49, description from 50. Stored blobs depend on this layout, so a changed field also
// needs a new kVersion.
constexpr std::size_t kNonceAt = kKeyIdAt + kKeyIdBytes;
constexpr std::size_t kDescriptionSizeAt = kNonceAt + kNonceBytes;
constexpr std::size_t kFixedHeader = kDescriptionSizeAt + 4;
static_assert(kFixedHeader == 50, "the blob's fixed header");
// A description longer than this is refused (bytes of UTF-16).
constexpr std::size_t kMaxDescription = 0x10000;

// The same path is used under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE; the root alone tells the
// two keys apart.
constexpr WCHAR kKeyPath[] = u"Software\\DataProtection";
constexpr WCHAR kKeyValue[] = u"UserKey";

using Key = std::array<BYTE, kKeyBytes>;

// Carries a Windows error code out of nested helpers to Protected, which makes it the last error.
struct Failure : std::runtime_error {
    explicit Failure(DWORD code) : std::runtime_error("data protection"), code(code) {}
    DWORD code;
};

// A registry failure becomes a machinedb::Error, not a Failure, so it passes the catch in
// Protected and reaches platform::LastErrorCall.
void Check(LONG status)
{
    if (status != ERROR_SUCCESS) throw machinedb::Error(static_cast<DWORD>(status), "data protection key");
}

// The key of the user (or the machine), made on first use; one write
// transaction so that two processes never make two keys.
Key LoadKey(bool machineKey)
{
    // sodium_init gives 0 the first time and 1 when already done; both may go on, a negative value
    // may not.
    if (sodium_init() < 0) throw Failure(ERROR_GEN_FAILURE);
    Transaction tx(Mode::Write);
    HKEY key = nullptr;
    Check(RegCreateKeyExW(machineKey ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kKeyPath, 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    Key result{};
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(result.size());
    LONG status = RegQueryValueExW(key, kKeyValue, nullptr, &type, result.data(), &size);
    // A missing value, another type or a length other than 32 bytes all count as no key, and a
    // fresh one is written over it. Blobs made with an earlier key then fail the key id
    // comparison.
    if (status != ERROR_SUCCESS || type != REG_BINARY || size != result.size()) {
        randombytes_buf(result.data(), result.size());
        status = RegSetValueExW(key, kKeyValue, 0, REG_BINARY, result.data(), static_cast<DWORD>(result.size()));
    }
    // The handle is closed before the status is checked, because Check may throw and would skip
    // the close. Commit is reached only when the key was read or stored.
    RegCloseKey(key);
    Check(status);
    tx.Commit();
    return result;
}

// Hashes the key to 16 bytes, so that a blob can name its key without containing it. Changing the
// context text would change the ids and make existing blobs fail with NTE_BAD_KEY_STATE.
std::array<BYTE, kKeyIdBytes> KeyId(const Key& key)
{
    std::array<BYTE, kKeyIdBytes> id{};
    static constexpr char kContext[] = "key id";
    crypto_generichash(id.data(), id.size(), key.data(), key.size(), reinterpret_cast<const BYTE*>(kContext),
                       sizeof kContext - 1);
    return id;
}

// The additional data the tag binds: the header, then the entropy.
std::vector<BYTE> BoundData(const BYTE* header, std::size_t headerSize, const DATA_BLOB* entropy)
{
    std::vector<BYTE> data(header, header + headerSize);
    // Null and empty entropy add nothing, so a blob protected with an empty one also opens with
    // none.
    if (entropy != nullptr && entropy->cbData != 0) data.insert(data.end(), entropy->pbData, entropy->pbData + entropy->cbData);
    return data;
}

bool ValidBlob(const DATA_BLOB* blob) { return blob != nullptr && (blob->cbData == 0 || blob->pbData != nullptr); }

// Returns memory the caller of the API owns and releases with LocalFree. Empty data still gets one
// byte, so a successful result has a non-null pointer.
BYTE* LocalCopy(const BYTE* data, std::size_t size)
{
    auto* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size == 0 ? 1 : size));
    if (out == nullptr) throw Failure(ERROR_NOT_ENOUGH_MEMORY);
    if (size != 0) std::memcpy(out, data, size);
    return out;
}

template <class Body>
BOOL Protected(const char* fault, Body&& body)
{
    return platform::LastErrorCall(fault, FALSE, [&]() -> BOOL {
        try {
            return body();
        } catch (const Failure& failure) {
            SetLastError(failure.code);
            return FALSE;
        }
    });
}

}  // namespace

extern "C" {

BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                             CRYPTPROTECT_PROMPTSTRUCT*, DWORD dwFlags, DATA_BLOB* pDataOut)
{
    return Protected("CryptProtectData", [&]() -> BOOL {
        // Without entropy the input blob is simply tested twice, which keeps ValidBlob itself
        // strict about null.
        if (!ValidBlob(pDataIn) || pDataOut == nullptr || !ValidBlob(pOptionalEntropy == nullptr ? pDataIn : pOptionalEntropy))
            throw Failure(ERROR_INVALID_PARAMETER);
        std::size_t descriptionBytes = 0;
        // Counts in bytes, two for each character: "ab" gives 4. The limit of 0x10000 bytes thus
        // allows 32768 characters.
        if (szDataDescr != nullptr)
            while (szDataDescr[descriptionBytes / 2] != 0) descriptionBytes += 2;
        if (descriptionBytes > kMaxDescription) throw Failure(ERROR_INVALID_PARAMETER);

        const Key key = LoadKey((dwFlags & CRYPTPROTECT_LOCAL_MACHINE) != 0);
        // With the description "ab" and 10 bytes of data this is 50 + 4 + 10 + 16 = 80 bytes.
        std::vector<BYTE> blob(kFixedHeader + descriptionBytes + pDataIn->cbData + kTagBytes);
        std::memcpy(blob.data(), kMagic, sizeof kMagic);
        blob[4] = kVersion;
        blob[kFlagsAt] = (dwFlags & CRYPTPROTECT_LOCAL_MACHINE) != 0 ? 1 : 0;
        const auto id = KeyId(key);
        std::memcpy(blob.data() + kKeyIdAt, id.data(), id.size());
        // Each call draws a new nonce, since one key serves many blobs; equal input therefore
        // gives different blobs.
        randombytes_buf(blob.data() + kNonceAt, kNonceBytes);
        // Size and characters are stored low byte first, as LoadLe32 and LoadLe16 read them back:
        // a size of 4 becomes 04 00 00 00.
        for (int i = 0; i < 4; ++i) blob[kDescriptionSizeAt + i] = static_cast<BYTE>(descriptionBytes >> (8 * i));
        for (std::size_t i = 0; i < descriptionBytes / 2; ++i) {
            blob[kFixedHeader + 2 * i] = static_cast<BYTE>(szDataDescr[i] & 0xFF);
            blob[kFixedHeader + 2 * i + 1] = static_cast<BYTE>(szDataDescr[i] >> 8);
        }
        const std::size_t headerSize = kFixedHeader + descriptionBytes;
        // This copies the header, so every field must be final here. A byte changed afterwards
        // would make the tag check fail on opening.
        const std::vector<BYTE> bound = BoundData(blob.data(), headerSize, pOptionalEntropy);
        unsigned long long written = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(blob.data() + headerSize, &written, pDataIn->pbData,
                                                   pDataIn->cbData, bound.data(), bound.size(), nullptr,
                                                   blob.data() + kNonceAt, key.data());
        pDataOut->pbData = LocalCopy(blob.data(), blob.size());
        pDataOut->cbData = static_cast<DWORD>(blob.size());
        sodium_memzero(blob.data(), blob.size());
        return TRUE;
    });
}

BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                               CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* pDataOut)
{
    return Protected("CryptUnprotectData", [&]() -> BOOL {
        if (!ValidBlob(pDataIn) || pDataOut == nullptr || !ValidBlob(pOptionalEntropy == nullptr ? pDataIn : pOptionalEntropy))
            throw Failure(ERROR_INVALID_PARAMETER);
        const BYTE* in = pDataIn->pbData;
        const std::size_t size = pDataIn->cbData;
        // The smallest blob is 66 bytes, header plus tag. This test must come first, as the reads
        // below and the subtraction in the description check rely on it.
        if (size < kFixedHeader + kTagBytes || std::memcmp(in, kMagic, sizeof kMagic) != 0 || in[4] != kVersion ||
            in[kFlagsAt] > 1)
            throw Failure(static_cast<DWORD>(NTE_BAD_DATA));
        const std::size_t descriptionBytes = win::LoadLe32({in, size}, kDescriptionSizeAt);
        if (descriptionBytes % 2 != 0 || descriptionBytes > size - kFixedHeader - kTagBytes)
            throw Failure(static_cast<DWORD>(NTE_BAD_DATA));
        // The blob's own flag chooses the key, not the caller's flags. If no key exists yet, one
        // is made here and the id comparison then refuses the blob.
        const Key key = LoadKey(in[kFlagsAt] == 1);
        const auto id = KeyId(key);
        if (std::memcmp(in + kKeyIdAt, id.data(), id.size()) != 0) throw Failure(static_cast<DWORD>(NTE_BAD_KEY_STATE));

        const std::size_t headerSize = kFixedHeader + descriptionBytes;
        const std::vector<BYTE> bound = BoundData(in, headerSize, pOptionalEntropy);
        // The extra byte keeps the buffer non-empty when the protected data was empty.
        std::vector<BYTE> plain(size - headerSize - kTagBytes + 1);
        unsigned long long plainSize = 0;
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainSize, nullptr, in + headerSize,
                                                       size - headerSize, bound.data(), bound.size(),
                                                       in + kNonceAt, key.data()) != 0)
            throw Failure(static_cast<DWORD>(NTE_BAD_DATA));
        LPWSTR description = nullptr;
        if (ppszDataDescr != nullptr) {
            // LPTR memory is zeroed, so the last character already serves as the terminator.
            description = static_cast<LPWSTR>(LocalAlloc(LPTR, descriptionBytes + sizeof(WCHAR)));
            if (description == nullptr) throw Failure(ERROR_NOT_ENOUGH_MEMORY);
            for (std::size_t i = 0; i < descriptionBytes / 2; ++i)
                description[i] = static_cast<WCHAR>(win::LoadLe16({in, size}, kFixedHeader + 2 * i));
        }
        try {
            pDataOut->pbData = LocalCopy(plain.data(), static_cast<std::size_t>(plainSize));
        } catch (...) {
            // The description has no owner yet, so it is released here when the data copy fails;
            // the caller's pointers are still untouched.
            LocalFree(description);
            throw;
        }
        pDataOut->cbData = static_cast<DWORD>(plainSize);
        // Wipes the working copy of the plain text; the caller keeps the one from LocalCopy.
        sodium_memzero(plain.data(), plain.size());
        if (ppszDataDescr != nullptr) *ppszDataDescr = description;
        return TRUE;
    });
}

}  // extern "C"
