// The "ask for the size, then read" protocol, in one place: a call that
// fills a caller's block (GetPrinterDriverW, GetPrinterW, GetJobW, EnumFormsW,
// GetFormW, EnumPrintersW, GetPrinterDriverDirectoryW, GetPrinterDataExW, and
// outside the spooler RegQueryValueExW, GetTokenInformation and
// GetFileVersionInfoW, and a setting's bytes, which answer the same way) is
// offered a first size, and when it answers that the block
// needs more it is asked again with the size it reported. The size can grow
// between the two calls (another process writes the printer), so the question
// is repeated a few times before giving up. An enumeration's count is the
// call's own output: the lambda keeps it from the call that succeeded.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "win/types.h"

namespace Kvpf {

// A block read from the spooler. On success data holds at least size bytes
// (size may be 0 for an empty value) and error is ERROR_SUCCESS; on failure
// data is null and error is the spooler's error code.
struct SpoolerBlock {
    std::unique_ptr<BYTE[]> data;
    DWORD size = 0;
    DWORD error = ERROR_SUCCESS;
    explicit operator bool() const { return error == ERROR_SUCCESS; }
    // The block as the record it starts with; null when it was not read or
    // is shorter than one record.
    template <class Record>
    const Record* As() const
    {
        return error == ERROR_SUCCESS && size >= sizeof(Record) ? reinterpret_cast<const Record*>(data.get()) : nullptr;
    }
};

namespace detail {

// call(buffer, capacity, &needed) returns the spooler's error code.
template <class Call>
SpoolerBlock ReadSized(Call&& call, DWORD firstOffer)
{
    constexpr int kAttempts = 4;
    SpoolerBlock result;
    DWORD offer = firstOffer;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::unique_ptr<BYTE[]> block = offer != 0 ? std::make_unique<BYTE[]>(offer) : nullptr;
        DWORD needed = 0;
        const DWORD error = call(block.get(), offer, &needed);
        if (error == ERROR_SUCCESS) {
            result.data = block != nullptr ? std::move(block) : std::make_unique<BYTE[]>(1);
            result.size = needed < offer ? needed : offer;
            result.error = ERROR_SUCCESS;
            return result;
        }
        result.error = error;
        // Only a larger size is worth another question: anything else is the
        // call's answer.
        if ((error != ERROR_INSUFFICIENT_BUFFER && error != ERROR_MORE_DATA) || needed <= offer) return result;
        offer = needed;
    }
    return result;
}

}  // namespace detail

// The error of a call that failed and set the thread's last error;
// ERROR_GEN_FAILURE when it set none.
inline DWORD LastCallError()
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

// For the calls that return BOOL and set the last error:
// call(buffer, capacity, &needed) -> BOOL. firstOffer 0 asks for the size
// with no buffer first.
template <class Call>
SpoolerBlock ReadSpoolerBlock(Call&& call, DWORD firstOffer = 0)
{
    return detail::ReadSized(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) -> DWORD {
            return call(buffer, capacity, needed) ? ERROR_SUCCESS : LastCallError();
        },
        firstOffer);
}

// For the calls that return their error code (GetPrinterDataExW):
// call(buffer, capacity, &needed) -> DWORD.
template <class Call>
SpoolerBlock ReadSpoolerValue(Call&& call, DWORD firstOffer = 0)
{
    return detail::ReadSized(std::forward<Call>(call), firstOffer);
}

// A setting's bytes from a settings manager's GetOptionString(feature,
// buffer, &size) -> HRESULT, the size in and out. E_OUTOFMEMORY with the size
// is the answer "too small"; a question without a buffer answered with a
// size, whatever its result, is the first one.
template <class Settings>
SpoolerBlock ReadOptionString(Settings& settings, const std::string& feature)
{
    return detail::ReadSized(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) -> DWORD {
            DWORD size = capacity;
            const HRESULT hr = settings.GetOptionString(feature, buffer, &size);
            *needed = size;
            if (size > capacity && (buffer == nullptr || hr == E_OUTOFMEMORY)) return ERROR_MORE_DATA;
            if (hr == S_OK) return ERROR_SUCCESS;
            return FAILED(hr) ? static_cast<DWORD>(hr) : ERROR_GEN_FAILURE;
        },
        0);
}

}  // namespace Kvpf
