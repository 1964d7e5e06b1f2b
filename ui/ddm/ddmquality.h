// The image-quality and colour items: gamma correction (288) and colour
// temperature (287) in the feature of the page-description language, toner
// saving (1320, 29199), the twelve colour densities as bit masks (392-403),
// the colour-management mode (293), negative printing (29215), the per-object
// adjustment summary (273) and the DEVMODE's resolution fields (14, 20, 21).
// The input colour profile (1304, 1305) is a two-item table (ddmadapters.h).
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include <span>

#include "ddm/ddmadapter.h"

namespace Kvpf {

// An item whose options, in a fixed order, stand for the values 0, 1, ...;
// the feature is one for PostScript models and another for the others.
class CDdmPdlScaleAdapter : public CDdmAdapter {
public:
    HRESULT SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value) override;
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
    bool GetValueList(WORD id, std::vector<std::int32_t>& values) override;

protected:
    CDdmPdlScaleAdapter(IDeviceModelMgr* manager, WORD item, const char* psFeature, const char* otherFeature,
                        std::span<const char* const> options);

private:
    // The feature of the request's language; E_FAIL when "PDLKind" cannot
    // be read.
    HRESULT Feature(DEVMODEW* devmode, DWORD size, const char*& feature);

    WORD item_;
    const char* psFeature_;
    const char* otherFeature_;
    std::span<const char* const> options_;
};

class CDdmAdpt_GammaCorrection : public CDdmPdlScaleAdapter {
public:
    explicit CDdmAdpt_GammaCorrection(IDeviceModelMgr* manager);
};
class CDdmAdpt_ColorTemperature : public CDdmPdlScaleAdapter {
public:
    explicit CDdmAdpt_ColorTemperature(IDeviceModelMgr* manager);
};

KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_TonerSave, 0);
// Density levels -3..3 as one bit each, shifted by 0, 8 or 16 for low,
// middle and high density.
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_FixedQuality, 1);
// 1 CMS adjustment, 2 general, 3 ICM adjustment, 4 complementary colours;
// a setting that is none of these fails instead of answering a stale value.
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_ICMMode, 0);
// Listed only for a monochrome imager ("pfsst_ImagerType" "Mono").
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_NegativeImage, 0);
// Read only: which object kinds have an adjustment (bits 1, 2, 4).
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_AdjustObject, 0);
// Items 20 (dmPrintQuality) and 21 (dmYResolution).
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_ResolutionPQYR, 0);
// Item 14: dmPrintQuality in the high half, dmYResolution in the low half;
// a set changes dmPrintQuality only.
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_PrintQuality, 0);

}  // namespace Kvpf
