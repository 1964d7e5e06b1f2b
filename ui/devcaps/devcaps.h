// The base of every capability object: one object answers the queries of the
// capability indexes it handles, either from the result cache (the first
// attempt of a query, before the host binds the settings) or by computing
// from the current settings (the second attempt), and writes what it
// computed into the cache. The same object refreshes its long-time copies
// when the dispatcher invalidates them.
//
// Error style: Booleans (false: no answer, the core driver keeps its own);
// GetResultCode gives the HRESULT the host returns for an answer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "win/types.h"

namespace Kvpf {

class CDevCapsCache;
class IDeviceModelMgr;

// Store selectors of a refresh.
enum CapsStore : int {
    kCapsStorePrinter = 1,  // the printer's data, for every user
    kCapsStoreUser = 2,     // the per-user registry entry of the printer
};

// The change flags ("On" marks a change), in the order they are tested and reset.
inline constexpr const char* kCapsOtherChanged = "CapsOtherChanged";
inline constexpr const char* kCapsInputBinsChanged = "CapsInputBinsChanged";
inline constexpr const char* kCapsExtentChanged = "CapsExtentChanged";
inline constexpr const char* kCapsPapersChanged = "CapsPapersChanged";
inline constexpr const char* kCapsChangedFlags[] = {kCapsOtherChanged, kCapsInputBinsChanged, kCapsExtentChanged,
                                                    kCapsPapersChanged};

// count x element bytes; 0 when the product does not fit 32 bits.
DWORD CapsBufferSize(DWORD count, DWORD element);

class CDevCaps {
public:
    CDevCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT code)
        : manager_(manager), cache_(cache), code_(code)
    {
    }
    CDevCaps(const CDevCaps&) = delete;
    CDevCaps& operator=(const CDevCaps&) = delete;
    virtual ~CDevCaps() = default;

    // One attempt of a query: compute false answers from the cache (or a
    // constant) only, compute true computes and stores.
    virtual bool GetCapability(WORD index, bool compute, void* output, DWORD oldResult, DWORD* result);
    // Renews the long-time copy of the index in the store. True when the
    // answer was computed and every write of the refresh succeeded (or the
    // only-changed flag found nothing to renew).
    virtual bool RefreshCache(WORD index, int store, bool onlyChanged);
    virtual bool Handles(WORD index) const = 0;
    virtual HRESULT GetResultCode() const { return code_; }
    virtual bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) = 0;
    virtual bool ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store);
    virtual bool GetKeyName(WORD index, std::u16string& name) const;
    // Bytes of the output for a result count (0: no output, or a count
    // whose size does not fit).
    virtual DWORD GetDataSize(WORD index, DWORD count) const;
    virtual bool ReadFromCache(WORD index, void* output, DWORD oldResult, DWORD* result);
    virtual bool ReadLongTimeCache(WORD index, void* output, DWORD oldResult, DWORD* result, bool compute);
    virtual void WriteToCache(WORD index, const void* output, DWORD value);
    virtual bool WriteLongTimeCache(WORD index, const void* data, DWORD value, int store);
    virtual bool IsCapsChanged(WORD index, int store);
    virtual bool IsCacheOnly(bool compute) const { return !compute && cache_ != nullptr; }
    // The change flag that marks this capability.
    virtual const char* GetChangeFlag() const { return kCapsOtherChanged; }

protected:
    // The size rule of the stored "Data" beside a stored count (none for a
    // capability without an output buffer).
    std::function<bool(DWORD count, DWORD& size)> StoredDataSize(WORD index) const;
    // The current option of a single setting, read without a devmode; false
    // when it cannot be read.
    bool ReadSetting(const char* feature, std::string& option) const;
    bool IsFlagOn(const char* flag) const;
    // Called by the writes of a refresh that failed.
    void NoteStoreFailure() { storeFailed_ = true; }
    // A zero-filled buffer for the output of `count` entries of the index;
    // null (a failed store) when the size is 0, does not fit or cannot be had.
    std::unique_ptr<BYTE[]> NewStoreBuffer(WORD index, DWORD count);

    IDeviceModelMgr* manager_;
    CDevCapsCache* cache_;

private:
    HRESULT code_;
    bool storeFailed_ = false;
};

// The common ComputeAndStore of the single-value classes (duplex, staple,
// PostScript collate): compute, then the long-time copy when a cache exists;
// the answer is the computation's whatever the store did.
class CDevCaps_SingleValue : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store) override;
};

}  // namespace Kvpf
