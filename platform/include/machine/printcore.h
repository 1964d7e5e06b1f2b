// The core printer drivers of the simulated machine, for the programs that
// play the spooler and the core driver (tests and the host program): they
// make the helper objects a core driver publishes to its plug-ins and read
// back what the plug-ins asked of them.
//
// The PostScript core reads the printer's data file: its *OpenUI features
// with their options, *Default values, *OrderDependency, *OpenGroup groups,
// *UIConstraints and main keywords; it adds its own "%" features
// ("%AddEuro", "%PageOrder", "%CtrlDAfter", "%OutputFormat", "%PagePerSheet",
// "%PagesOnSheetOrder": the order in which an N-up sheet's pages fill it).
// A file with "*CustomPageSize True"
// lists "CustomPageSize" as the last option of PageSize; PageSize options
// answer "PaperDimension" and "ImageableArea" in micrometres, and
// "CustomPageSize" also "ParamCustomPageSize" and "HWMargins"; SetOptions takes
// the pseudo-feature "%CustomPageSize" ("width length offsets orientation"). The Unidrv core serves a small
// fixed catalogue (Orientation, PaperSize, InputBin, Duplex, ColorMode, with
// InputBin MANUAL constraining Duplex VERTICAL).
//
// Both keep the hidden option "IsSetByPrintTicket" (win/printcore.h) and
// make the XML objects of CreateInstanceOfMSXMLObject.
//
// Every call a core receives is recorded ("GetOption Duplex", "EnumFeatures",
// "SetOptions Duplex=None", ...). Its fault switches are named
// "IPrintCoreHelper::<operation>" (machine::SetFault); an armed one makes the
// call raise win::CoreAccessViolation, as a fault inside the core would.
#pragma once

#if !defined(KVPF_PLATFORM_CONTROL)
#error "machine/printcore.h is for tests, benchmarks, fuzz targets and the host program (link platform_control)"
#endif

#include <string>
#include <vector>

#include "machine/gdi.h"
#include "win/printcore.h"
#include "win/types.h"

namespace machine {

// A new PostScript core over the printer data file at the Windows path, with
// one reference. Null with the last error set when the file cannot be read
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND) or holds no *OpenUI feature
// (ERROR_INVALID_DATA).
PLATFORM_API IPrintCoreHelperPS* CreatePostScriptCore(const std::u16string& dataFile);
// The same core bound to the printer: it starts from the font substitution
// table stored with the printer (printer data "CoreFontSubstitutes", UTF-16
// names each ended by a zero, TrueType name then device font, an empty name
// ending the table) and stores every change there. A change the printer data
// refuses (no right to administer the printer) fails with that error and
// leaves the table as it was.
PLATFORM_API IPrintCoreHelperPS* CreatePostScriptCore(const std::u16string& dataFile,
                                                      const std::u16string& printerName);
// The fonts a PostScript printer data file at the Windows path declares
// ("*Font NAME: ..." lines), in file order, as its printer contexts
// enumerate them; none when the file cannot be read.
PLATFORM_API std::vector<PrinterDeviceFont> PostScriptDataFileFonts(const std::u16string& dataFile);
// A new Unidrv core over the fixed catalogue, with one reference.
PLATFORM_API IPrintCoreHelperUni* CreateUnidrvCore();

// The calls the core received, oldest first (the latest 4,096 of them);
// ClearCoreCalls forgets them.
// Empty for an object that is not one of these cores.
PLATFORM_API std::vector<std::string> CoreCalls(IPrintCoreHelper* core);
PLATFORM_API void ClearCoreCalls(IPrintCoreHelper* core);

// Bytes of the core's private data in a devmode (0 for a foreign object).
PLATFORM_API WORD CoreDevmodeSize(IPrintCoreHelper* core);
// Fills a devmode for this core: the public part (dmSize 220, dmSpecVersion,
// dmDriverExtra = the core's private size) and the core private data with
// every feature at its default. False when the buffer is smaller than
// 220 + CoreDevmodeSize or the object is not one of these cores.
PLATFORM_API bool InitCoreDevmode(IPrintCoreHelper* core, DEVMODEW* devmode, DWORD bufferSize);

// A devmode as the core lays it out for its plug-in: the public part and
// the core's private data taken from `from` when that devmode carries this
// core's data (a devmode whose core data the core cannot read gives its
// public part, with the core's data at the defaults; none at all: a devmode
// at the core's defaults), then the plug-in's
// private block of blockSize bytes (none for 0) right behind the core's
// data, where the size field of the core's data points. dmDriverExtra
// counts both. Empty when the object is not one of these cores or the
// block does not fit in dmDriverExtra.
PLATFORM_API std::vector<BYTE> BuildCoreDevmode(IPrintCoreHelper* core, const DEVMODEW* from, const void* block,
                                                DWORD blockSize);

// The private block a plug-in keeps in a devmode this core laid out (as
// BuildCoreDevmode lays it out): right behind the core's data, when the
// block's header (its size, then its signature) carries the signature the
// plug-in gave the core (OEMGI_GETSIGNATURE) and its size fits within
// dmDriverExtra. Null otherwise, and for an object that is not one of these
// cores.
PLATFORM_API BYTE* PluginBlockOf(IPrintCoreHelper* core, const DEVMODEW* devmode, DWORD signature);

// The core driver's user interface as a sheet sees it, with one reference.
// Its SetOptions checks its arguments as the core driver does and records
// every accepted call; its fault switch "IPrintCoreUI2::SetOptions" makes
// a call fail with E_FAIL and record nothing, as a core driver that cannot
// apply the settings does.
PLATFORM_API IPrintCoreUI2* CreateCoreUI();
// The object a core driver passes with its user interface.
PLATFORM_API POEMUIOBJ CoreUIObject(IPrintCoreUI2* coreUI);

// One accepted IPrintCoreUI2::SetOptions call: its flags and its buffer's
// cbIn bytes.
struct CoreUICall {
    DWORD flags = 0;
    std::vector<BYTE> buffer;
};
// The accepted calls, oldest first (empty for a foreign object).
PLATFORM_API std::vector<CoreUICall> CoreUICalls(IPrintCoreUI2* coreUI);

}  // namespace machine
