// Device capabilities as the user-interface host asks for them: the handler
// that answers and caches them, the refresh check of the cache, and the
// font-substitution table of a printer.
//
// The answers themselves are not built yet: no capability has an object
// (FindOrCreateCap gives null), so every query falls back to the core
// driver, a refresh has nothing to renew and the cache is never out of date.
//
// Error style: Booleans and null objects; GetCacheMode answers the HRESULT
// the capability declares.
#pragma once

#include <cstddef>
#include <memory>

#include "win/types.h"

namespace Kvpf {

class IDataMgr;
class IDeviceModelMgr;

// One capability's answers.
class CDevCaps {
public:
    virtual ~CDevCaps() = default;
    // The result its queries declare (E_NOTIMPL when not served).
    virtual HRESULT GetCacheMode() { return E_NOTIMPL; }
};

class CDevCaps_Handler {
public:
    CDevCaps_Handler(IDeviceModelMgr* manager, bool postScript, HANDLE printer, int withCache);
    CDevCaps_Handler(const CDevCaps_Handler&) = delete;
    CDevCaps_Handler& operator=(const CDevCaps_Handler&) = delete;
    virtual ~CDevCaps_Handler();

    // Mode 0 answers from the cache only, mode 1 computes; true when the
    // query was answered.
    virtual bool DeviceCapabilities(int mode, WORD capability, void* output, DWORD oldResult, DWORD* result);
    // The capability's object, made on first request; null when the
    // capability has none.
    virtual CDevCaps* FindOrCreateCap(WORD capability);
    // Renews the cached answers of the served capabilities of the list; with
    // `flush` the cache is written at the end.
    virtual void Invalidate(const WORD* capabilities, std::size_t count, int mode, bool flush);

protected:
    IDeviceModelMgr* manager_;
    bool postScript_;
    HANDLE printer_;
    int withCache_;
};

// The per-printer handler, which honours the printer's caps-changed flags.
class CDevCaps_HandlerForDevice : public CDevCaps_Handler {
public:
    CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, bool postScript, HANDLE printer);
};

// True when the printer's cached capabilities are out of date.
bool IsDevCapsRefreshNeeded(HANDLE printer, IDeviceModelMgr* manager);

// The printer's table of device fonts that replace TrueType fonts.
class CFontSubstitute {
public:
    virtual ~CFontSubstitute() = default;
    // The table of the printer, owned by the caller.
    static std::unique_ptr<CFontSubstitute> Create(IDataMgr* data, HANDLE printer);
    // Called once after creation and again after ResetTable.
    virtual void LoadTable() {}
    virtual void ResetTable() {}
};

}  // namespace Kvpf
