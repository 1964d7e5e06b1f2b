// The registry's keys and values in the machine database, shared by the
// registry calls and by the spooler (whose printer data are registry keys).
// Every function runs inside the caller's machinedb::Transaction and throws
// machinedb::Error on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine_db.h"
#include "win/types.h"

namespace regstore {

using KeyId = std::int64_t;
inline constexpr KeyId kLocalMachine = 1;
inline constexpr KeyId kUsers = 2;
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;

// The case-folded UTF-8 form used for lookups and ordering.
std::string Fold(std::u16string_view name);

// Splits "a\b\c" into its components. An empty path gives none; a leading
// '\' or an empty component is ERROR_BAD_PATHNAME, a component longer than 255
// characters ERROR_INVALID_PARAMETER (thrown). One trailing '\' is ignored.
std::vector<std::u16string> SplitPath(std::u16string_view path);

bool Exists(machinedb::Transaction& tx, KeyId key);
// 0 when the path does not exist.
KeyId FindPath(machinedb::Transaction& tx, KeyId from, std::u16string_view path);
// Creates missing keys along the path; *created tells whether the last was new.
KeyId CreatePath(machinedb::Transaction& tx, KeyId from, std::u16string_view path, bool* created);

struct Value {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};
std::optional<Value> GetValue(machinedb::Transaction& tx, KeyId key, std::u16string_view name);
void SetValue(machinedb::Transaction& tx, KeyId key, std::u16string_view name, DWORD type, const BYTE* data,
              size_t size);
// False when there was no such value.
bool DeleteValue(machinedb::Transaction& tx, KeyId key, std::u16string_view name);
// The values in enumeration order (case-insensitive name order).
std::vector<Value> Values(machinedb::Transaction& tx, KeyId key);
std::optional<Value> ValueAt(machinedb::Transaction& tx, KeyId key, DWORD index);

struct SubKey {
    std::u16string name;
    std::int64_t written = 0;
};
std::optional<SubKey> SubKeyAt(machinedb::Transaction& tx, KeyId key, DWORD index);

struct KeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLength = 0;  // characters
    DWORD values = 0;
    DWORD maxValueNameLength = 0;  // characters
    DWORD maxValueSize = 0;        // bytes
    std::int64_t written = 0;
};
KeyInfo Info(machinedb::Transaction& tx, KeyId key);
bool HasSubKeys(machinedb::Transaction& tx, KeyId key);

// Deletes everything below the key, and the key itself when includeSelf.
void DeleteTree(machinedb::Transaction& tx, KeyId key, bool includeSelf);

// Copies `data` into the caller's buffer of `capacity` bytes when it fits:
// ERROR_SUCCESS, else ERROR_MORE_DATA with nothing written.
LONG CopyOut(const std::vector<BYTE>& data, BYTE* buffer, DWORD capacity);

}  // namespace regstore
