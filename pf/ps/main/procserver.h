// The procedure-set server: the rendering function that serves the core
// driver's injection points for the PostScript feature objects, framing what
// they write in "%-OEMPluginInsertBegin" / "%-OEMPluginInsertEnd".
#pragma once

#include "renderingfunction.h"

namespace Kvpf {

class RFPSProcServer : public RenderingFunction {
public:
    HRESULT Initialize(IKvpsRenderingSystem* system) override;
    HRESULT OnCommand(DWORD index) override;
};

}  // namespace Kvpf
