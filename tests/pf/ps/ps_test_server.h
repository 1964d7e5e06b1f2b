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

// Whether the shared points formatter gives one inch as 72 points: the
// fit-to-page numbers are written through it, and a build whose formatter
// gives no text has none to compare.
inline bool PointsFormatterWorks()
{
    LengthRecord inch;
    inch.round = true;
    inch.hundredThousandthsOfInch = 100000;
    char text[64] = {};
    FormatPoints(inch, text);
    return std::string(text) == "72";
}

}  // namespace Kvpf
