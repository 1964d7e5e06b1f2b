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

// The printer's table of device fonts that replace TrueType fonts.
class CFontSubstitute {
public:
    virtual ~CFontSubstitute() = default;
    // The table of the printer, owned by the caller.
    static std::unique_ptr<CFontSubstitute> Create(IDataMgr* data, HANDLE printer);
    // Called once after creation and again after ResetTable.
    virtual void LoadTable() {}
    virtual void ResetTable() {}
    // The TrueType and device font lists the table is checked against.
    virtual void BuildFontLists() {}
    // The table (TrueType font -> device font) replaces the caller's map; a
    // printer without a table gives an empty map.
    virtual void GetTable(std::map<std::u16string, std::u16string>& table) { table.clear(); }
    // The object takes the caller's pairs as its table and empties the map.
    virtual void SetTable(std::map<std::u16string, std::u16string>& table) { table.clear(); }
    // Writes the table; a printer without a table writes nothing.
    virtual bool SaveTable() { return true; }
    // After the substitutes of the changed fonts are set.
    virtual void Commit() {}
    // 0 and the TrueType font names of the system, sorted.
    virtual int GetTrueTypeFonts(std::vector<std::u16string>& fonts);
    // The printer's font names, the choice that substitutes nothing first.
    virtual void GetDeviceFonts(std::vector<std::u16string>& fonts) { fonts.clear(); }
    // 0 and the device font that replaces the TrueType font (empty: none).
    virtual int GetSubstitute(const std::u16string&, std::u16string& deviceFont)
    {
        deviceFont.clear();
        return 0;
    }
    // The no-substitution choice removes the font's substitute.
    virtual void SetSubstitute(const std::u16string&, const std::u16string&) {}
};

}  // namespace Kvpf
