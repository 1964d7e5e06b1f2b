// The watermark map model whose devmode holds the same options as its
// current settings: the devmode readers of the print-time code find them.
#pragma once

#include "../watermark_fixture.h"

namespace wmprinttest {

class DevmodeMapModel : public watermarktest::WatermarkModel {
public:
    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override
    {
        auto found = options.find(feature);
        if (found == options.end()) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
};

}  // namespace wmprinttest
