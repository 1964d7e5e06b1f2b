// The final-page patch: a rendering function that replaces the core
// driver's final-page procedure in the job's prolog.
#pragma once

#include "renderingfunction.h"

namespace Kvpf {

class CFinalPageReplacer : public RenderingFunction {
public:
    HRESULT OnCommand(DWORD index) override;
};

}  // namespace Kvpf
