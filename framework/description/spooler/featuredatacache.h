// Feature values that the settings stores keep in the printer data belong to
// one compiled description: "FeatureDataCache_ID" holds the description's
// source hash they were written for, and each cached value starts with an
// 8-byte header whose byte 6 gives the offset of the data.
#pragma once

#include <cstdint>
#include <memory>

#include "win/types.h"

namespace Kvpf {

inline constexpr DWORD kFeatureDataCacheHeaderSize = 8;

// True when "FeatureDataCache_ID" begins with the expected hash; a missing
// value matches only the hash 0.
bool IsFeatureDataCacheIdValid(HANDLE hPrinter, std::int32_t expectedHash);
// The whole value (header included) when the cache is valid and a name is
// given; null otherwise.
std::unique_ptr<BYTE[]> ReadFeatureDataCacheIfValid(HANDLE hPrinter, const WCHAR* name, DWORD& size,
                                                    std::int32_t expectedHash);
// True when "FeatureDataCache_ID" and "FeatureDataCache_ID_Check" begin with
// the same word, a missing value counting as 0.
bool IsFeatureDataCacheIdConfirmed(HANDLE hPrinter);
// Writes the header and the data as one REG_BINARY value.
bool WriteFeatureDataCache(HANDLE hPrinter, const WCHAR* name, const void* data, DWORD length);

}  // namespace Kvpf
