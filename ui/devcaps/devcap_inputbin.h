// The input-bin capabilities DC_BINS (6) and DC_BINNAMES (12) of the Unidrv
// core: one list of bins built once from the "InputBin" options, each
// numbered by its "*DdmMap:"; the automatic selection (15) first while trays
// are chosen by the application, bins renumbered by the profile's devmode
// emulation, and bins a constraint hides left out. Under the PostScript core
// the bins are those of the core's paper sources, numbered as the core
// numbers them, less the ones the installed options hide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devcaps/devcaps.h"
#include "profile/dmeprofile.h"
#include "routines/keywordmap.h"

namespace Kvpf {

// Characters of a DC_BINNAMES slot, the terminator included.
inline constexpr DWORD kCapsBinNameLength = 24;

struct CapsBinEntry {
    WORD id = 0;
    std::u16string name;
};

class CDevCap_InputBinCaps : public CDevCaps {
public:
    CDevCap_InputBinCaps(IDeviceModelMgr* manager, CDevCapsCache* cache);

    bool Handles(WORD index) const override { return index == 6 || index == 12; }
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
    bool ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store) override;
    bool GetKeyName(WORD index, std::u16string& name) const override;
    DWORD GetDataSize(WORD index, DWORD count) const override;
    bool IsCapsChanged(WORD index, int store) override;
    const char* GetChangeFlag() const override { return kCapsInputBinsChanged; }

    virtual bool BuildBinList();
    virtual void CollectBins(const std::vector<std::string>& keywords, std::vector<CapsBinEntry>& bins);
    virtual void FillOutput(WORD index, void* output) const;
    virtual void FillBinIds(void* output) const;
    virtual void FillBinNames(void* output) const;

    void AddFormSourceEntry(std::vector<CapsBinEntry>& bins) const;
    // The profile's bin emulation pairs ({to, from}: the bin `to` is listed
    // again as `from`); none when emulation is off or incomplete.
    std::vector<DmeBinPair> ReadDevmodeEmulation() const;
    virtual bool GetBinId(const std::string& keyword, std::int32_t& id) const;
    static void ApplyDevmodeEmulation(const std::vector<DmeBinPair>& pairs, const std::vector<CapsBinEntry>& working,
                                      std::vector<CapsBinEntry>& bins);
    void RemoveHiddenBins(std::vector<CapsBinEntry>& bins) const;
    bool WriteIndexData(WORD index, void* buffer, DWORD count, int store);
    bool WriteAllBinData(DWORD count, int store);

    const std::vector<CapsBinEntry>& Bins() const { return bins_; }

private:
    std::vector<CapsBinEntry> bins_;
};

// DC_BINS and DC_BINNAMES under the PostScript core. The core numbers the
// paper sources of its printer description from 256 (DMBIN_USER) in their
// order and takes an application's paper source by that number; the
// plug-in's paper sources name theirs in the description's keyword map for
// that core (CKeywordMap, the one reader of "*PPDKeywordMap:"). Answered
// with the bound settings only (the second attempt) and never stored: the
// numbers are the core's, not the ones the Unidrv core's answers store.
class CDevCap_InputBinCaps_PS : public CDevCap_InputBinCaps {
public:
    using CDevCap_InputBinCaps::CDevCap_InputBinCaps;

    bool GetCapability(WORD index, bool compute, void* output, DWORD oldResult, DWORD* result) override;
    void CollectBins(const std::vector<std::string>& keywords, std::vector<CapsBinEntry>& bins) override;
    bool GetBinId(const std::string& keyword, std::int32_t& id) const override;

private:
    // The description's keyword map for the PostScript core; null without a
    // description.
    const CKeywordMap* CoreKeywordMap() const;

    // The core's paper sources in its order; filled once.
    std::vector<std::string> coreSources_;
};

}  // namespace Kvpf
