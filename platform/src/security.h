// The owner record of files: the SID of the user who made a file through the
// platform, kept in the host file's extended attribute "user.kvpf.owner".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The SID of the machine's current user (setting "user"): S-1-5-21 and four
// sub-authorities taken from a hash of the case-folded computer and user
// names, so the same user has the same SID in every process of the machine
// and two users never share one.
std::vector<std::uint8_t> CurrentUserSid();

// The SID of the local Administrators group (S-1-5-32-544): the owner of a
// file that carries no record.
std::vector<std::uint8_t> AdministratorsSid();

// Records the current user as the owner of a file the platform just made
// (an open descriptor). False, errno set, when the record cannot be written
// (a host file system without user extended attributes): the file would
// otherwise read as owned by Administrators.
bool RecordFileOwner(int fd);

// The owner of an open file (`host` names it, for a link opened as itself).
// False, errno set, when the record cannot be read.
bool ReadFileOwner(int fd, const std::string& host, bool isLink, std::vector<std::uint8_t>& sid);

}  // namespace platform
