// The procedure-set server on a device of the test: a settings model, a
// devmode and a DEVOBJ stand for the rendering system's current device, and
// what the server writes is kept in order.
#pragma once

#include <string>

#include "procserver.h"
#include "renderingfunction.h"

namespace Kvpf {

class ServerOnTestDevice : public RFPSProcServer {
public:
    ServerOnTestDevice(IDeviceModelMgr* settings, DEVMODEW* devmode, PDEVOBJ devobj)
        : settings_(settings), devmode_(devmode), devobj_(devobj)
    {
    }
    bool Create() { return CreateFeatures(settings_); }

    std::string written;

protected:
    bool Bind(Binding& binding) override
    {
        binding.settings = settings_;
        binding.devmode = devmode_;
        binding.devobj = devobj_;
        return true;
    }
    bool Emit(const std::string& text) override
    {
        written += text;
        return true;
    }

private:
    IDeviceModelMgr* settings_;
    DEVMODEW* devmode_;
    PDEVOBJ devobj_;
};

}  // namespace Kvpf
