// The device-capability dispatcher: one capability object per capability
// index, made on first use from a constant factory table, each answering a
// query in two attempts (from the result cache first, then computed after the
// host bound the settings), and the refresh of the stored answers when
// settings are applied or the printer is set up. Also the refresh check of
// the printer's stored answers and the font-substitution table of a printer.
//
// Error style: Booleans and null objects; a capability object's
// GetResultCode is the HRESULT the host returns for an answer.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devcaps/devcaps.h"
#include "devcaps/devcapscache.h"
#include "devcaps/fontsubstitute.h"
#include "win/types.h"

struct DEVMODEW;

namespace Kvpf {

class CDeviceModelMgr;
class IDataMgr;
class IDeviceModelMgr;

class CDevCaps_Handler {
public:
    // printerTime: whether refreshes into the printer store stamp the
    // printer copies' "UpdateTime" (which invalidates the per-user copies).
    CDevCaps_Handler(IDeviceModelMgr* manager, bool postScript, HANDLE printer, bool printerTime);
    CDevCaps_Handler(const CDevCaps_Handler&) = delete;
    CDevCaps_Handler& operator=(const CDevCaps_Handler&) = delete;
    // Deletes the capability objects, then the cache.
    virtual ~CDevCaps_Handler();

    // One attempt of a query; true when the capability answered.
    virtual bool DeviceCapabilities(bool compute, WORD index, void* output, DWORD oldResult, DWORD* result);
    // Renews the stored answers of the supported indexes of the list in the
    // store. In only-changed mode only the changed ones, and afterwards each
    // change flag whose refreshes all succeeded is reset to "Off".
    virtual void Invalidate(const WORD* indexes, std::size_t count, int store, bool onlyChanged);

    // The first object that handles the index, else a new one from the
    // table; null for an index without a class.
    CDevCaps* FindOrCreateCap(WORD index);
    std::unique_ptr<CDevCaps> CreateCap(WORD index);
    // Sets the four change flags to "Off".
    void ResetCapsChangedFlags();

    CDevCapsCache* Cache() const { return cache_.get(); }
    IDeviceModelMgr* Manager() const { return manager_; }

protected:
    // Only the flags whose refreshes succeeded.
    void ResetCapsChangedFlags(const std::vector<const char*>& failed);

    IDeviceModelMgr* manager_;
    std::vector<std::unique_ptr<CDevCaps>> caps_;
    bool postScript_;
    HANDLE printer_;
    std::unique_ptr<CDevCapsCache> cache_;
};

// The dispatcher of a printer-level refresh: it computes from the printer's
// global default devmode (a copy, with a device model of its own) rather than
// from the devmode of the sheet being closed. Without a usable default
// devmode it refreshes from the live manager.
class CDevCaps_HandlerForDevice : public CDevCaps_Handler {
public:
    CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, bool postScript, HANDLE printer);
    ~CDevCaps_HandlerForDevice() override;

    // Whether the refresh computes from the printer's default devmode copy.
    bool UsesDefaultDevmode() const { return ownManager_ != nullptr; }

private:
    std::unique_ptr<CDeviceModelMgr> ownManager_;
    std::vector<BYTE> devmode_;
};

// True when the printer's stored answers need a refresh: a change flag is
// "On", or the printer's "FormDBTime" is not the forms key's last-write time.
bool IsDevCapsRefreshNeeded(HANDLE printer, IDeviceModelMgr* manager);

}  // namespace Kvpf
