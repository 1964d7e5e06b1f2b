// The identity and configuration items: the driver version (258, packed from
// the version text) and the DEVMODE's structure version (257, 8204, 1793),
// driver version (3), version of the DEVMODE layout (2) and field mask (6); the model
// number (5137, "*ModelID:"), the DEVMODE's device name (1), the driver name
// (259), the network address (8209 without a colon, 8213 with one),
// bidirectional communication (5199) and the installed memory (4355, the
// position of its option). All but the field mask, the address, the bidi
// switch and the memory are read only: a set is accepted and changes nothing.
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include "ddm/ddmadapter.h"

namespace Kvpf {

// The driver's version text.
inline constexpr const char* kDdmDriverVersionText = "6.3.6.1";

KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_DriverVersion, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_DMStructVersion, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_DMDriverVersion, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_SpecVersion, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_DMFields, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_ModelID, 1);
KVPF_DDM_STRING_ADAPTER(CDdmAdpt_DeviceName, 64);
KVPF_DDM_STRING_ADAPTER(CDdmAdpt_ModelName, 64);
KVPF_DDM_STRING_ADAPTER(CDdmAdpt_NetworkAddress, 84);
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_ConfigEnableBidi, 0);
class CDdmAdpt_MemorySelect : public CDdmPositionAdapter {
public:
    explicit CDdmAdpt_MemorySelect(IDeviceModelMgr* manager) : CDdmPositionAdapter(manager, 4355, "InstalledMemory") {}
};

// The 16-bit packed form of a dotted version text: the first three parts
// that a dot follows, in 4, 6 and 6 bits.
std::int32_t DdmPackedVersion(const std::string& text);

}  // namespace Kvpf
