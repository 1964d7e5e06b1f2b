// The core printer driver's property sheet with a user-interface plug-in's
// sheet in it, for the programs that play the core driver (the host program,
// tests, benchmarks): CommonPropertySheetUIW with the core's own caller,
// which adds the plug-in's sheet method (DocumentPropertySheets or
// DevicePropertySheets, its HRESULT made the caller's answer) through
// CPSFUNC_ADD_PFNPROPSHEETUIW with an OEMUIPSPARAM over the devmode, as the
// core driver does.
#pragma once

#if !defined(KVPF_PLATFORM_CONTROL)
#error "machine/coresheet.h is for tests, benchmarks, fuzz targets and the host program (link platform_control)"
#endif

#include <string>

#include "win/printoem.h"
#include "win/types.h"

namespace machine {

// What the core hands the plug-in: the object, the printer, the devmode and
// the plug-in's block inside it (pOEMDM), and which sheet is wanted.
struct CoreSheetRequest {
    IPrintOemUI2* plugin = nullptr;
    IPrintCoreUI2* coreUI = nullptr;  // given as the OEMUIPSPARAM's poemuiobj
    HANDLE printer = nullptr;
    std::u16string printerName;
    HMODULE module = nullptr;
    DEVMODEW* devmode = nullptr;
    void* pluginBlock = nullptr;
    bool document = true;  // printing preferences; false: printer properties
    bool readOnly = false;  // the user may not change the settings (the NOPERMISSION flag)
};

// Runs the sheet to its end: CommonPropertySheetUIW's answer (CPSUI_OK,
// CPSUI_CANCEL, or below 0 when the sheet could not be made) and its result.
PLATFORM_API LONG OpenCoreSheet(const CoreSheetRequest& request, DWORD* result);

}  // namespace machine
