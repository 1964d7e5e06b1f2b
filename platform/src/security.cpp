// Security identifiers, access tokens and file owners.
#include "win/security.h"

#include "security.h"

#include <sodium.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "api_call.h"
#include "fileobject.h"
#include "filepath.h"
#include "handles.h"
#include "registry_store.h"
#include "win/memory.h"

namespace platform {
namespace {

// Builds binary SIDs, keeps a file's owner as such a SID in an extended attribute, and answers the
// Win32 token and owner queries from them. The current user's SID is computed from the machine
// settings. OpenProcessToken stores it in a token object that GetTokenInformation later copies
// out, while RecordFileOwner writes it to a file and ReadFileOwner brings it back for
// GetSecurityInfo.
constexpr const char* kSecurityOwnerAttribute = "user.kvpf.owner";
constexpr BYTE kSecurityNtAuthority[6] = {0, 0, 0, 0, 0, 5};

std::vector<std::uint8_t> SecurityMakeSid(const std::vector<DWORD>& subAuthorities)
{
    // Eight header bytes (revision, count, six authority bytes) come before the 4-byte
    // sub-authorities: {32, 544} makes 16 bytes. Callers must keep the count within
    // SID_MAX_SUB_AUTHORITIES, or SecuritySidLength refuses the result.
    std::vector<std::uint8_t> sid(8 + 4 * subAuthorities.size());
    sid[0] = SID_REVISION;
    sid[1] = static_cast<std::uint8_t>(subAuthorities.size());
    std::memcpy(sid.data() + 2, kSecurityNtAuthority, sizeof kSecurityNtAuthority);
    std::memcpy(sid.data() + 8, subAuthorities.data(), 4 * subAuthorities.size());
    return sid;
}

// A SID's size from its header, 0 when it is not a valid SID.
DWORD SecuritySidLength(const void* sid)
{
    if (sid == nullptr) return 0;
    const auto* bytes = static_cast<const BYTE*>(sid);
    // Only these two bytes are read, so the answer is the length the SID claims, not the memory
    // that is really there.
    if (bytes[0] != SID_REVISION || bytes[1] > SID_MAX_SUB_AUTHORITIES) return 0;
    return 8u + 4u * bytes[1];
}

// An open token: the user's SID as it was at opening, and the access asked for then. A later
// change of the user setting does not reach it.
class SecurityTokenObject : public HandleObject {
public:
    SecurityTokenObject(std::vector<std::uint8_t> user, DWORD access)
        : HandleObject(HandleKind::Token), user_(std::move(user)), access_(access)
    {
    }
    const std::vector<std::uint8_t>& User() const { return user_; }
    bool CanQuery() const { return (access_ & TOKEN_QUERY) != 0; }

private:
    std::vector<std::uint8_t> user_;
    DWORD access_;
};

}  // namespace

std::vector<std::uint8_t> CurrentUserSid()
{
    const std::vector<std::string> names = machine::Settings({"computer", "user"});
    // The separator keeps computer AB with user C apart from computer A with user BC.
    const std::string account =
        regstore::Fold(machine::FromUtf8(names[0])) + '\\' + regstore::Fold(machine::FromUtf8(names[1]));
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(account.data()), account.size());
    std::vector<DWORD> parts = {21, 0, 0, 0, 0};
    // The first 16 of the 32 digest bytes overwrite the four zeros after 21, giving five
    // sub-authorities and a SID of 8 + 4 * 5 = 28 bytes.
    std::memcpy(&parts[1], digest, 16);
    return SecurityMakeSid(parts);
}

std::vector<std::uint8_t> AdministratorsSid() { return SecurityMakeSid({32, 544}); }

bool RecordFileOwner(int fd)
{
    const std::vector<std::uint8_t> sid = CurrentUserSid();
    return ::fsetxattr(fd, kSecurityOwnerAttribute, sid.data(), sid.size(), 0) == 0;
}

bool ReadFileOwner(int fd, const std::string& host, bool isLink, std::vector<std::uint8_t>& sid)
{
    sid.assign(SECURITY_MAX_SID_SIZE, 0);
    // lgetxattr reads the attribute of the link itself, not of its target. A record longer than
    // the buffer fails instead of being cut.
    const ssize_t got = isLink ? ::lgetxattr(host.c_str(), kSecurityOwnerAttribute, sid.data(), sid.size())
                               : ::fgetxattr(fd, kSecurityOwnerAttribute, sid.data(), sid.size());
    if (got < 0 && (errno == ENODATA || errno == ENOTSUP)) {
        sid = AdministratorsSid();
        return true;
    }
    if (got < 0) return false;
    sid.resize(static_cast<std::size_t>(got));
    // The length the header gives must equal the stored size: five sub-authorities need exactly 28
    // bytes, so 27 or 29 are refused.
    if (SecuritySidLength(sid.data()) != sid.size()) {
        errno = EINVAL;
        return false;
    }
    return true;
}

}  // namespace platform

extern "C" {

// A constant that stands for the calling process; it needs no closing, and it is the one process
// handle OpenProcessToken accepts.
PLATFORM_API HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1)); }

PLATFORM_API BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle)
{
    return platform::LastErrorCall("OpenProcessToken", FALSE, [&]() -> BOOL {
        if (TokenHandle == nullptr) {
            SetLastError(ERROR_NOACCESS);
            return FALSE;
        }
        *TokenHandle = nullptr;
        if (ProcessHandle != GetCurrentProcess()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        *TokenHandle = platform::RegisterHandle(
            std::make_unique<platform::SecurityTokenObject>(platform::CurrentUserSid(), DesiredAccess));
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                             LPVOID TokenInformation, DWORD TokenInformationLength,
                                             PDWORD ReturnLength)
{
    return platform::LastErrorCall("GetTokenInformation", FALSE, [&]() -> BOOL {
        auto token = platform::AcquireAs<platform::SecurityTokenObject>(TokenHandle, platform::HandleKind::Token);
        if (!token) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (!token->CanQuery()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (TokenInformationClass != TokenUser) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (ReturnLength == nullptr) {
            SetLastError(ERROR_NOACCESS);
            return FALSE;
        }
        const std::vector<std::uint8_t>& sid = token->User();
        // The SID goes right behind the structure in the caller's buffer: 16 + 28 = 44 bytes with
        // 64-bit pointers. The size is reported even when the buffer is too small, so a caller can
        // ask first and allocate after.
        const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
        *ReturnLength = needed;
        if (TokenInformation == nullptr || TokenInformationLength < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* out = static_cast<BYTE*>(TokenInformation);
        std::memcpy(out + sizeof(TOKEN_USER), sid.data(), sid.size());
        TOKEN_USER user{};
        // This points into the caller's own buffer, so a byte copy of that buffer would still
        // refer to the first one.
        user.User.Sid = out + sizeof(TOKEN_USER);
        std::memcpy(out, &user, sizeof user);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    });
}

PLATFORM_API BOOL WINAPI IsValidSid(PSID pSid) { return platform::SecuritySidLength(pSid) != 0; }

PLATFORM_API DWORD WINAPI GetLengthSid(PSID pSid) { return platform::SecuritySidLength(pSid); }

PLATFORM_API BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2)
{
    const DWORD length = platform::SecuritySidLength(pSid1);
    if (length == 0 || platform::SecuritySidLength(pSid2) == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    // Clearing the last error lets a caller tell two different SIDs from an invalid one, as both
    // return FALSE.
    SetLastError(ERROR_SUCCESS);
    // Lengths are compared first so that memcmp does not read past the shorter SID.
    return length == platform::SecuritySidLength(pSid2) && std::memcmp(pSid1, pSid2, length) == 0;
}

PLATFORM_API DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE ObjectType,
                                          SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                                          PACL* ppDacl, PACL* ppSacl, PSECURITY_DESCRIPTOR* ppSecurityDescriptor)
{
    return platform::CodeCall("GetSecurityInfo", [&]() -> DWORD {
        // Outputs are cleared before any check, so a failed call leaves no stale pointers.
        if (ppsidOwner != nullptr) *ppsidOwner = nullptr;
        if (ppsidGroup != nullptr) *ppsidGroup = nullptr;
        if (ppDacl != nullptr) *ppDacl = nullptr;
        if (ppSacl != nullptr) *ppSacl = nullptr;
        if (ppSecurityDescriptor != nullptr) *ppSecurityDescriptor = nullptr;
        if (ObjectType != SE_FILE_OBJECT) return ERROR_CALL_NOT_IMPLEMENTED;
        // The descriptor is required because it is the block the caller must free, and the owner
        // pointer lies inside it.
        if (ppSecurityDescriptor == nullptr || SecurityInfo != OWNER_SECURITY_INFORMATION)
            return ERROR_INVALID_PARAMETER;
        auto file = platform::AcquireAs<platform::FileObject>(handle, platform::HandleKind::File);
        if (!file) return ERROR_INVALID_HANDLE;
        std::vector<std::uint8_t> owner;
        if (!platform::ReadFileOwner(file->Fd(), file->HostPath(), file->isLink, owner))
            return platform::ErrorFromErrno(errno, file->HostPath());
        const std::size_t size = sizeof(SECURITY_DESCRIPTOR_RELATIVE) + owner.size();
        auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, size));
        if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
        SECURITY_DESCRIPTOR_RELATIVE header{};
        header.Revision = 1;
        header.Control = SE_SELF_RELATIVE;
        // Self-relative descriptors hold offsets, not pointers: the owner follows the 20-byte
        // header, so a 28-byte SID makes a block of 48. The offsets left at zero mean no group and
        // no lists.
        header.Owner = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
        std::memcpy(block, &header, sizeof header);
        std::memcpy(block + header.Owner, owner.data(), owner.size());
        *ppSecurityDescriptor = block;
        if (ppsidOwner != nullptr) *ppsidOwner = block + header.Owner;
        return ERROR_SUCCESS;
    });
}

}  // extern "C"
