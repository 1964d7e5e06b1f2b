// The rendering function that writes the device description's option
// invocations into the job: section "Prolog" at the start of the prolog,
// "AnySetup" during document setup and on a page whose paper, collation,
// duplex, orientation or source changed.
#pragma once

#include "renderingfunction.h"

namespace Kvpf {

class DXDInvocation : public RenderingFunction {
public:
    HRESULT OnCommand(DWORD index) override;
};

}  // namespace Kvpf
