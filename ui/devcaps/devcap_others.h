// Every capability that is neither a paper nor an input-bin query: collate,
// duplex, resolutions, orientation, the smallest and largest paper extents,
// N-up, staple and TrueType. Most read one setting or answer a constant;
// collate, duplex and staple are offered to the PostScript core too (the
// installed options decide them, which its printer description does not
// know).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "devcaps/devcaps.h"

namespace Kvpf {

// DC_COLLATE for the Unidrv core: always 1.
class CDevCap_CollateCaps : public CDevCaps {
public:
    CDevCap_CollateCaps(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
    bool Handles(WORD index) const override { return index == 22; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
};

// DC_COLLATE for the PostScript core: 0 only when the job cannot be spooled
// for collation ("%MetafileSpooling", "HardDisk" and "RamDisk" all "False");
// answered only in the second attempt, with the settings bound.
class CDevCap_CollateCaps_PS : public CDevCap_CollateCaps {
public:
    using CDevCap_CollateCaps::CDevCap_CollateCaps;
    bool GetCapability(WORD index, bool compute, void* output, DWORD oldResult, DWORD* result) override;
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
    bool ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store) override;
};

// DC_DUPLEX: 1 when "DuplexOption" is "True".
class CDevCap_Duplex : public CDevCaps_SingleValue {
public:
    CDevCap_Duplex(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps_SingleValue(manager, cache, S_OK) {}
    bool Handles(WORD index) const override { return index == 7; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
    bool GetKeyName(WORD index, std::u16string& name) const override;
};

// DC_STAPLE: 0 when "Finisher" is "None".
class CDevCap_Staple : public CDevCaps_SingleValue {
public:
    CDevCap_Staple(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps_SingleValue(manager, cache, S_OK) {}
    bool Handles(WORD index) const override { return index == 30; }
    // Without a readable "Finisher" there is no answer (nothing is stored).
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
    bool GetKeyName(WORD index, std::u16string& name) const override;
};

// DC_ENUMRESOLUTIONS: one (x, y) pair of LONGs per "Resolution" option.
class CDevCap_EnumResolutions : public CDevCaps {
public:
    CDevCap_EnumResolutions(IDeviceModelMgr* manager, CDevCapsCache* cache);
    bool Handles(WORD index) const override { return index == 13; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
    bool RefreshCache(WORD index, int store, bool onlyChanged) override;
    bool GetKeyName(WORD index, std::u16string& name) const override;
    DWORD GetDataSize(WORD index, DWORD count) const override;
    bool ReadLongTimeCache(WORD index, void* output, DWORD oldResult, DWORD* result, bool compute) override;

    virtual bool BuildResolutionList();
    virtual void FillResolutions(void* output) const;

    const std::vector<std::pair<std::int32_t, std::int32_t>>& Resolutions() const { return resolutions_; }

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> resolutions_;
};

// DC_ORIENTATION: 90.
class CDevCap_OrientationCaps : public CDevCaps {
public:
    CDevCap_OrientationCaps(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
    bool Handles(WORD index) const override { return index == 17; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
};

// DC_MINEXTENT and DC_MAXEXTENT: length x 65536 + width of the smallest or
// largest paper dimensions, tenths of a millimetre.
class CDevCap_xxxExtentCaps : public CDevCaps {
public:
    CDevCap_xxxExtentCaps(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
    bool Handles(WORD index) const override { return index == 4 || index == 5; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
    bool ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store) override;
    bool GetKeyName(WORD index, std::u16string& name) const override;
    DWORD GetDataSize(WORD index, DWORD count) const override;
    bool IsCapsChanged(WORD index, int store) override;
    const char* GetChangeFlag() const override { return kCapsExtentChanged; }

    virtual bool BuildExtentList();
    virtual void AddExtentEntries(const std::vector<std::string>& keywords);
    virtual bool GetExtentDimension(const std::string& keyword, std::int32_t& width, std::int32_t& length) const;
    virtual DWORD GetMaxExtent() const;
    virtual DWORD GetMinExtent() const;

    void SetExtents(std::vector<std::pair<std::int32_t, std::int32_t>> extents) { extents_ = std::move(extents); }

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> extents_;
};

// DC_NUP: one page per sheet.
class CDevCap_NupCaps : public CDevCaps {
public:
    CDevCap_NupCaps(IDeviceModelMgr* manager, CDevCapsCache* cache);
    bool Handles(WORD index) const override { return index == 33; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
};

// DC_TRUETYPE: DCTT_BITMAP | DCTT_DOWNLOAD | DCTT_SUBDEV.
class CDevCap_TrueType : public CDevCaps {
public:
    CDevCap_TrueType(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, S_OK) {}
    bool Handles(WORD index) const override { return index == 15; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
};

}  // namespace Kvpf
