// The paper capabilities DC_PAPERS (2), DC_PAPERSIZE (3) and DC_PAPERNAMES
// (16): one list of paper entries built once from the "PaperSize" options.
// The PostScript variant names papers by their spooler form names, ends the
// list with the user-defined size (256) and adds an alias entry for a paper
// whose "*dmPaperSize:" names another spooler form than its own id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devcaps/devcaps.h"

namespace Kvpf {

struct CapsPaperEntry {
    std::int32_t id = 0;
    std::int32_t width = 0;   // tenths of a millimetre
    std::int32_t length = 0;  // tenths of a millimetre
    std::int32_t formType = 0;
    std::string keyword;
    std::u16string formName;
    std::u16string displayName;
};

// Characters of a DC_PAPERNAMES slot, the terminator included.
inline constexpr DWORD kCapsPaperNameLength = 64;

class CDevCap_PaperCaps : public CDevCaps {
public:
    CDevCap_PaperCaps(IDeviceModelMgr* manager, CDevCapsCache* cache);

    bool Handles(WORD index) const override;
    bool Compute(WORD index, void* output, DWORD oldResult, DWORD* result) override;
    bool ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store) override;
    bool GetKeyName(WORD index, std::u16string& name) const override;
    DWORD GetDataSize(WORD index, DWORD count) const override;
    bool ReadLongTimeCache(WORD index, void* output, DWORD oldResult, DWORD* result, bool compute) override;
    bool IsCapsChanged(WORD index, int store) override;
    const char* GetChangeFlag() const override { return kCapsPapersChanged; }

    virtual bool BuildPaperList();
    virtual void AddPaperEntries(const std::vector<std::string>& keywords);
    virtual bool AddPaperEntry(const std::string& keyword);
    virtual void FillOutput(WORD index, void* output) const;
    virtual void FillPaperIds(void* output) const;
    virtual void FillPaperNames(void* output) const;
    virtual void FillPaperSizes(void* output) const;
    virtual void ScaleDimension(std::int32_t& width, std::int32_t& length) const;
    virtual bool GetFormName(const std::string& keyword, std::u16string& name) const;
    virtual bool GetDisplayName(const std::string& keyword, std::u16string& name) const;
    virtual const std::u16string& GetEntryName(const CapsPaperEntry& entry) const { return entry.displayName; }
    virtual bool GetPaperDimension(const std::string& keyword, std::int32_t& width, std::int32_t& length) const;
    virtual bool GetFormId(const std::string& keyword, std::int32_t& id) const;
    virtual std::int32_t GetFormType(const std::string& keyword) const;
    virtual bool WriteIndexData(WORD index, void* buffer, DWORD count, int store);
    virtual bool WriteAllPaperData(DWORD count, int store);

    const std::vector<CapsPaperEntry>& Papers() const { return papers_; }

protected:
    // The common list: every "PaperSize" option of the paper classes.
    bool BuildCommonPaperList();

    std::vector<CapsPaperEntry> papers_;
};

class CDevCap_PaperCaps_Uni : public CDevCap_PaperCaps {
public:
    using CDevCap_PaperCaps::CDevCap_PaperCaps;
    // The user size from "PaperWidth"/"PaperLength" while "SpecifySize" is
    // selected; no answer calls it.
    virtual bool GetSpecifiedDimension(const std::string& keyword, std::int32_t& width, std::int32_t& length) const;
};

class CDevCap_PaperCaps_PS : public CDevCap_PaperCaps {
public:
    struct SpoolerForm {
        std::u16string name;
        std::int32_t width = 0;   // thousandths of a millimetre
        std::int32_t length = 0;
    };

    // The spooler's forms of the printer are listed on the first computation.
    CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache, HANDLE printer);

    bool BuildPaperList() override;
    bool AddPaperEntry(const std::string& keyword) override;
    const std::u16string& GetEntryName(const CapsPaperEntry& entry) const override { return entry.formName; }

private:
    // For every form EnumForms (level 1) gives, in order: its name and size.
    void LoadSpoolerForms();

    std::vector<SpoolerForm> forms_;
    HANDLE printer_;
};

}  // namespace Kvpf
