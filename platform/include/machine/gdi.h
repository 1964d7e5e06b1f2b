// Controls of the drawing layer for the programs that set the machine up and
// drive it (tests, the host program): the journal of calls each device
// context keeps, the font folder, and the printer drivers that printer
// contexts hand their documents to.
#pragma once

#if !defined(KVPF_PLATFORM_CONTROL)
#error "machine/gdi.h is for tests, benchmarks, fuzz targets and the host program (link platform_control)"
#endif

#include <memory>
#include <string>
#include <vector>

#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

namespace machine {

// ----- Journal -------------------------------------------------------------

// One call a context received. Text calls ("TextOutW", "ExtTextOutW",
// "DrawTextW") keep their text, reference point or rectangle, flags (the
// ETO_ options or DT_ format), the realised face and the font's height and
// weight, and whether a path was open. Printer calls ("StartDocW",
// "StartPage", "EndPage", "EndDoc", "AbortDoc", "ExtEscape") keep the
// document name (in text), the escape code (in flags) and its input bytes;
// "DrawIconEx" keeps its position, the drawn rectangle and the DI_ flags;
// "StretchDIBits" its destination rectangle and raster operation (in
// flags); "Ellipse" its bounding rectangle and "Polygon" the bounds of its
// points and their count (in flags), both with whether a path was open;
// every entry keeps the call's answer.
struct DcCall {
    std::string call;
    std::u16string text;
    POINT at{0, 0};
    RECT rect{0, 0, 0, 0};
    UINT flags = 0;
    std::u16string face;       // the face the text was drawn with
    std::u16string askedFace;  // the face the selected font asked for
    LONG fontHeight = 0;
    LONG fontWeight = 0;
    bool fontItalic = false;
    COLORREF textColor = 0;
    bool inPath = false;
    std::vector<BYTE> input;
    int result = 0;
};

// The context's calls, oldest first; empty for a bad handle. A context keeps
// the latest 16,384 calls and 16 MB of their input, so a long document prints
// in bounded memory.
PLATFORM_API std::vector<DcCall> DcJournal(HDC dc);
PLATFORM_API void ClearDcJournal(HDC dc);

// ----- Fonts ---------------------------------------------------------------

// The host folder the outline faces are read from; an empty text goes back
// to the system's folder ("/usr/share/fonts/truetype/dejavu"). Faces already
// opened are dropped.
PLATFORM_API void SetFontFolder(const std::string& hostFolder);
PLATFORM_API std::string FontFolder();

// ----- Printer drivers -------------------------------------------------------

// What the driver tells GDI about its device (device pixels).
struct PrinterSurface {
    int dpiX = 600;
    int dpiY = 600;
    int physicalWidth = 5100;   // the whole sheet
    int physicalHeight = 6600;
    int offsetX = 0;            // the printable area's top left corner
    int offsetY = 0;
    int printableWidth = 5100;
    int printableHeight = 6600;
    int bitsPerPixel = 1;
};

// A font built into the device: its face name and the NEWTEXTMETRICW flags
// it is enumerated with (NTM_PS_OPENTYPE for a PostScript OpenType face).
struct PrinterDeviceFont {
    std::u16string name;
    DWORD metricFlags = 0;
};

// One printer context's device, made by the driver for that context. GDI
// calls it without holding any lock of its own, from the thread that called
// GDI, one call at a time per context.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual PrinterSurface Surface() const = 0;
    // The spooler's job is made before StartDoc and ended after EndDoc; a
    // false answer fails the GDI call (the job is ended then).
    virtual bool StartDoc(const std::u16string& documentName, DWORD jobId) = 0;
    virtual bool StartPage() = 0;
    virtual bool SendPage() = 0;
    virtual bool EndDoc(bool aborted) = 0;
    // ExtEscape's answer: > 0 done, 0 not supported, < 0 failed.
    // Arguments: the escape code, its input block and size, its output block
    // and size.
    virtual int Escape(DWORD, const void*, DWORD, void*, DWORD) { return 0; }
    // ResetDCW's devmode, between its RESETDCPRE and RESETDCPOST events: the
    // device works with it from now on (the driver may have changed it in
    // RESETDCPRE). False fails ResetDCW; the device keeps its devmode then.
    virtual bool Reset(const DEVMODEW* /*devmode*/) { return true; }
    // The device's own fonts, enumerated on its context as DEVICE_FONTTYPE.
    virtual std::vector<PrinterDeviceFont> DeviceFonts() const { return {}; }
};

// A printer driver as its host registers it.
class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    // The driver's user interface hears the spooler's document events of
    // every printer context (win/docevent.h), called from the thread that
    // called GDI with the context's own printer handle and its DC (null
    // before the context exists): DOCUMENTEVENT_QUERYFILTER once per context
    // (an answer of DOCUMENTEVENT_SUCCESS limits the context's events to
    // those listed, any other answer lets all through); CREATEDCPRE (a
    // DOCEVENT_CREATEDCPRE) before Open and CREATEDCPOST (a pointer to the
    // devmode pointer) after it; STARTDOC (a pointer to the DOCINFOW
    // pointer) before the spooler's job is made; STARTDOCPOST (the job id)
    // after the device's StartDoc; STARTPAGE, ENDPAGE, ENDDOC, ENDDOCPOST,
    // ABORTDOC; RESETDCPRE and RESETDCPOST (a pointer to the devmode
    // pointer) around ResetDCW, which hands the devmode to the device
    // (PrinterDevice::Reset) between them; ESCAPE (a DOCEVENT_ESCAPE) before an
    // application's ExtEscape reaches the device (not for escapes the
    // driver's user interface sends while it handles an event); DELETEDC
    // before DeleteDC ends the context. DOCUMENTEVENT_FAILURE at
    // CREATEDCPRE fails CreateDCW, at STARTDOC or STARTDOCPOST fails
    // StartDocW (the job is deleted), at STARTPAGE fails StartPage. The
    // driver may call GDI on the same context and make contexts of its own
    // from inside an event. A driver without a user interface answers
    // DOCUMENTEVENT_UNSUPPORTED.
    virtual int DocumentEvent(HANDLE /*printer*/, HDC /*dc*/, int /*event*/, ULONG /*inputSize*/, void* /*input*/,
                              ULONG /*outputSize*/, void* /*output*/)
    {
        return 0;
    }
    // The device of a new context of the printer (its name and the context's
    // own printer handle, valid while the device lives; the devmode is the
    // one given to CreateDCW or the printer's default, null when it has
    // none). Null refuses the context: CreateDCW fails with the last error
    // the driver set (ERROR_INVALID_PARAMETER when it set none).
    virtual std::unique_ptr<PrinterDevice> Open(HANDLE printer, const std::u16string& printerName,
                                                const DEVMODEW* devmode) = 0;
};

// Registers the driver for a driver name (compared without regard to case)
// in this process, replacing an earlier one; a null driver removes it.
// Contexts already made keep their device.
PLATFORM_API void RegisterPrinterDriver(const std::u16string& driverName, std::shared_ptr<PrinterDriver> driver);

}  // namespace machine
