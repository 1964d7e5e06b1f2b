/*
 * Holds the common path of a capability query. GetCapability first tries ReadLongTimeCache, which
 * either computes and stores at once or, for a cache-only call, reads a stored "_LONGTIME" entry.
 * If that gives nothing, a cache-only call may still use a current user entry, while other calls
 * run Compute and store its answer. RefreshCache renews the long-time entries apart from a query,
 * and storeFailed_ carries a failed write back to it.
 */
#include "devcaps/devcaps.h"

#include <cstdint>
#include <new>

#include "devcaps/devcapscache.h"
#include "idevicemodelmgr.h"

namespace Kvpf {

namespace {

constexpr char16_t kCapsLongTimeSuffix[] = u"_LONGTIME";

bool IsCapsPaperIndex(WORD index)
{
    return index == 2 || index == 3 || index == 16;
}

}  // namespace

DWORD CapsBufferSize(DWORD count, DWORD element)
{
    // The product is formed in 64 bits: 40000000 names of 128 bytes make 5120000000, which exceeds
    // 32 bits and gives 0 instead of a wrapped, too small size.
    const std::uint64_t size = std::uint64_t{count} * element;
    return size > 0xFFFFFFFFu ? 0 : static_cast<DWORD>(size);
}

bool CDevCaps::GetCapability(WORD index, bool compute, void* output, DWORD oldResult, DWORD* result)
{
    if (result == nullptr) return false;
    if (ReadLongTimeCache(index, output, oldResult, result, compute)) return true;
    if (IsCacheOnly(compute)) {
        std::u16string key;
        // A cache-only call never computes, so without a key name or a current entry it has no
        // answer.
        if (!GetKeyName(index, key) || !cache_->IsUserEntryCurrent(key)) return false;
        return ReadFromCache(index, output, oldResult, result);
    }
    if (!Compute(index, output, oldResult, result)) return false;
    if (cache_ != nullptr) WriteToCache(index, output, *result);
    return true;
}

CapsSizeOfCount CDevCaps::StoredDataSize(WORD index) const
{
    // Only a capability that fills a buffer stores "Data"; its count and its
    // data are read against each other, the count query's included.
    if (GetResultCode() == S_OK) return {};
    // The function holds this object's pointer and must not outlive it.
    return [this, index](DWORD count, DWORD& size) {
        size = GetDataSize(index, count);
        return true;
    };
}

bool CDevCaps::ReadLongTimeCache(WORD index, void* output, DWORD oldResult, DWORD* result, bool compute)
{
    // The default ComputeAndStore returns false, which sends GetCapability on to its own Compute.
    if (!IsCacheOnly(compute)) return ComputeAndStore(index, output, oldResult, result, kCapsStoreUser);
    std::u16string key;
    if (!GetKeyName(index, key)) return false;
    key += kCapsLongTimeSuffix;
    const CapsSizeOfCount sizeOf = StoredDataSize(index);
    // A capability without an output buffer reads "Result" only.
    void* data = GetResultCode() != S_OK ? output : nullptr;
    DWORD length = 0;
    std::u16string userRoot;
    // Once the user has a key for the printer, that store alone decides: an invalid entry there
    // ends the read without trying the printer's.
    if (cache_->GetUserPrinterKey(userRoot)) {
        if (!cache_->IsEntryValid(userRoot, key, IsCapsPaperIndex(index))) return false;
        return cache_->ReadUserEntry(key, data, sizeOf, length, *result);
    }
    if (IsCapsPaperIndex(index) && !cache_->IsFormDBCurrent()) return false;
    return cache_->ReadPrinterEntry(key, data, sizeOf, length, *result);
}

bool CDevCaps::ReadFromCache(WORD index, void* output, DWORD, DWORD* result)
{
    std::u16string key;
    if (cache_ == nullptr || result == nullptr || !GetKeyName(index, key)) return false;
    const CapsSizeOfCount sizeOf = StoredDataSize(index);
    void* data = GetResultCode() != S_OK ? output : nullptr;
    DWORD length = 0;
    return cache_->ReadUserEntry(key, data, sizeOf, length, *result);
}

void CDevCaps::WriteToCache(WORD index, const void* output, DWORD value)
{
    std::u16string key;
    if (!GetKeyName(index, key)) return;
    // Only a capability that fills a buffer stores one.
    const void* data = GetResultCode() != S_OK ? output : nullptr;
    const DWORD size = GetDataSize(index, value);
    // Data of unknown or overflowing size is not stored. Capabilities without a buffer pass, since
    // data is null for them.
    if (data != nullptr && size == 0) return;
    if (cache_ == nullptr) return;
    // A count-only answer of a buffer-filling capability does not renew the
    // entry's time: the buffer query that follows must find the whole answer.
    const bool stamp = !(GetResultCode() != S_OK && output == nullptr);
    cache_->WriteUserEntry(key, data, size, value, stamp);
}

bool CDevCaps::WriteLongTimeCache(WORD index, const void* data, DWORD value, int store)
{
    const DWORD size = GetDataSize(index, value);
    std::u16string key;
    bool written = false;
    if ((data == nullptr || size != 0) && GetKeyName(index, key) && cache_ != nullptr) {
        key += kCapsLongTimeSuffix;
        if (store == kCapsStorePrinter) {
            written = cache_->WritePrinterEntry(key, data, size, value, false);
            // The time is written only after the entry itself succeeded. If only the time fails,
            // the method still returns true but the failure is noted.
            if (written && !cache_->WritePrinterUpdateTime(key)) NoteStoreFailure();
        } else if (store == kCapsStoreUser) {
            written = cache_->WriteUserEntry(key, data, size, value, false);
            if (written) cache_->CopyPrinterTimeToUser(key);
        }
    }
    if (!written) NoteStoreFailure();
    return written;
}

std::unique_ptr<BYTE[]> CDevCaps::NewStoreBuffer(WORD index, DWORD count)
{
    const DWORD size = GetDataSize(index, count);
    // The empty parentheses zero the bytes. A size of 0 and a failed allocation both end in a null
    // pointer, noted as a store failure.
    std::unique_ptr<BYTE[]> buffer(size != 0 ? new (std::nothrow) BYTE[size]() : nullptr);
    if (!buffer) NoteStoreFailure();
    return buffer;
}

bool CDevCaps::ComputeAndStore(WORD, void*, DWORD, DWORD*, int)
{
    return false;
}

bool CDevCaps::RefreshCache(WORD index, int store, bool onlyChanged)
{
    if (onlyChanged && !IsCapsChanged(index, store)) return true;
    // A capability without a result cache has nothing to renew.
    if (cache_ == nullptr) return true;
    // Cleared before the computation, because ComputeAndStore can return true although a write
    // failed; the flag is then the only trace of it.
    storeFailed_ = false;
    DWORD scratch = 0;
    // No output buffer is passed, so a capability that stores data must provide its own, as the
    // paper classes do through NewStoreBuffer.
    const bool computed = ComputeAndStore(index, nullptr, 0, &scratch, store);
    return computed && !storeFailed_;
}

bool CDevCaps::GetKeyName(WORD, std::u16string&) const
{
    return false;
}

DWORD CDevCaps::GetDataSize(WORD, DWORD) const
{
    return 0;
}

bool CDevCaps::IsCapsChanged(WORD, int)
{
    return IsFlagOn(GetChangeFlag());
}

bool CDevCaps::ReadSetting(const char* feature, std::string& option) const
{
    const char* value = nullptr;
    if (manager_ == nullptr || manager_->GetOptionFromDevmode(nullptr, 0, feature, &value) != S_OK ||
        value == nullptr)
        return false;
    option = value;
    return true;
}

bool CDevCaps::IsFlagOn(const char* flag) const
{
    std::string value;
    // Only the exact text "On" counts; a missing manager or an unreadable flag means off.
    return manager_ != nullptr && manager_->GetOptionA(flag, value) == S_OK && value == "On";
}

bool CDevCaps_SingleValue::ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store)
{
    if (!Compute(index, output, oldResult, result)) return false;
    // The write's result is dropped, so the caller gets the computed value even when storing
    // fails.
    if (cache_ != nullptr) WriteLongTimeCache(index, output, *result, store);
    return true;
}

}  // namespace Kvpf
