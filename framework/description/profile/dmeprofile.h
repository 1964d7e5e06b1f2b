// The devmode-emulation profile of the driver's ".cfg" file (section "DME,1"):
// which public devmode field bits to keep or drop, and how the collate, paper
// source and media type values that applications wrote for other printers
// translate into this driver's values. All memory comes from the global
// allocator; owners free a profile with FreeDmeProfile (ScopedDmeProfile
// does so for them).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf {

struct DmeMapping {
    std::int32_t to;    // the value to use
    std::int32_t from;  // the incoming value
    std::uint8_t differs;
};

struct DmeField {
    std::uint16_t id;
    std::int16_t merge;
    std::int16_t defaultValue;  // "default": 0 keeps the incoming value
    std::int16_t mode;
    std::int16_t WindowsValue;  // 1: the built-in translations replace the initial ones
    std::uint16_t translationCount;
    DmeMapping* translations;
};

struct DmeProfile {
    std::uint32_t enabled;
    std::uint8_t formdbMode;
    std::uint16_t fieldCount;  // always kDmeFieldCount
    DmeField* fields;
};

// Field positions in a profile.
enum DmeFieldIndex : int {
    kDmeFields = 0,
    kDmeCollate = 1,
    kDmeResolution = 2,
    kDmeBin = 3,
    kDmeMedia = 4,
    kDmeColor = 5,
    kDmeFieldCount = 6,
};

// Result codes of the profile operations.
enum DmeResult : int {
    kDmeOk = 1,
    kDmeMissing = -1,
    kDmeBadIndex = -2,
    kDmeNoMemory = -3,
    kDmeNoTranslation = -4,
    kDmeUnexpectedField = -5,
};

struct DmeBinPair {
    std::int32_t to;
    std::int32_t from;
};

// Reads the profile of the ".cfg" file; null when there is no path or no file,
// or when memory runs out. A file without the "DME,1" section gives the
// initial table with enabled 0. The second argument is not used.
DmeProfile* LoadDmeProfile(const WCHAR* cfgPath, int unused = 0);
// Frees the profile the pointer holds (null is ignored) and clears the pointer.
void FreeDmeProfile(DmeProfile** profile);

// Owns a profile of LoadDmeProfile and frees it with FreeDmeProfile.
struct DmeProfileFree {
    void operator()(DmeProfile* profile) const { FreeDmeProfile(&profile); }
};
using ScopedDmeProfile = std::unique_ptr<DmeProfile, DmeProfileFree>;

// The `merge` of field 1 to 4 (collate, resolution, bin, media).
int GetDmeFieldMerge(const DmeProfile* profile, int index, std::int16_t& merge);
// The translation of an incoming value: first the translations that differ,
// then all; without a hit the field's default when it is not 0, else the value.
int MapDmeValue(const DmeField* field, std::int32_t value, std::int32_t& result);
// Applies the "fields" rules and the merge rules of collate, resolution, bin
// and media to a dmFields mask.
int ApplyDmeFieldMask(const DmeProfile* profile, DWORD fields, std::int16_t collate, DWORD& result);
// Replaces dmCollate, dmDefaultSource and dmMediaType by their translations.
int MapDmeDevmodeValues(const DmeProfile* profile, DEVMODEW* devmode);
// The bin translations that differ, in a new global block the caller frees with
// GlobalFree; count 0 and no block when there are none.
int GetDmeBinMap(const DmeProfile* profile, int unused, DWORD& count, DmeBinPair*& pairs);

// Adds or replaces the translation whose `from` equals the given one.
int SetDmeMapping(DmeField* field, std::int32_t to, std::int32_t from);
// Decimal digits, or "0x"/"0X" with hexadecimal digits; nothing else.
bool ParseDmeNumber(std::u16string_view text, std::uint32_t& value);

}  // namespace Kvpf
