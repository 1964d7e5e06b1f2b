// DeviceCapabilitiesW of the host's core driver, as an application calls it:
// a count query, then (for a capability that fills a buffer) the buffer query
// with a buffer sized from the count. Each call is one core-driver call: the
// core computes its own answer, then offers the query to the printer's
// user-interface plug-in (IPrintOemUI::DeviceCapabilities) with a plug-in
// object of its own; full replacement takes the plug-in's buffer and result,
// S_OK its result, E_NOTIMPL leaves the core's answer.
//
// Error style: HostError when the plug-in cannot be loaded.
#pragma once

#include <string>
#include <vector>

#include "host/coredriver/coredriverui.h"
#include "win/types.h"

namespace host::coredriver {

// Who answered a call or a whole query.
enum class CapsSource {
    PluginCache,  // the plug-in, in its first attempt: no settings were bound
    Plugin,       // the plug-in, after binding the settings
    CoreDriver,   // the core's own answer
};

const char* CapsSourceName(CapsSource source);

struct DeviceCapsAnswer {
    DWORD result = 0;
    CapsSource source = CapsSource::CoreDriver;
    // The buffer of the buffer query (empty for a count-only capability).
    std::vector<BYTE> output;
};

// Bytes of one output element of the capability; 0 when it fills no buffer.
DWORD CapsElementSize(WORD capability);

// One call: the core's answer offered to the plug-in. `output` may be null
// (count only). `devmode` is the application's (null: none).
DWORD CallDeviceCapabilities(HANDLE printer, const std::string& printerName, CoreKind core, WORD capability,
                             void* output, const DEVMODEW* devmode, CapsSource& source);

// The application's query: count, then buffer. The source is the weakest of
// the calls: the core driver if any call fell back to it, else the plug-in if
// any call bound the settings, else the plug-in's cache.
DeviceCapsAnswer DeviceCapabilitiesW(HANDLE printer, const std::string& printerName, CoreKind core, WORD capability,
                                     const DEVMODEW* devmode);

}  // namespace host::coredriver
