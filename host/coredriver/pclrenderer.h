// The host's Unidrv core driver with a stand-in of its PCL renderer, which
// is another maker's program. The driver's user-interface half is the
// PostScript core driver's (coredriver.h) with the user-interface plug-in
// given the Unidrv core's helper, so its document events run under driver
// kind 3. In place of our rendering plug-in each context gets the renderer
// stand-in: it answers the private escapes the document events send (the
// 'FPD' requests of the rendering side and the renderer's own 0x50xx ones)
// as its script says, and writes into the job what it received, one line
// each: the escapes in order, the job-data block's records by tag and size,
// the pages, so the job's bytes show the road the job took.
//
// Escapes the stand-in answers (all values little-endian):
//   'FPDl' 1; 'FPDm' request 3 the context's devmode (size, then bytes),
//   request 2 {1} (begun), request 6 {1} once the document started,
//   request 5 0 (no settings block); 'FPDj' 1;
//   0x5028 12 bytes {1, dpi, 0}; 0x502E {WORD 0} the size of its
//   security-marking data, {WORD 1} the bytes; 0x5007 1 for a 768-byte
//   record; 0x502B 1; 0x5003 1 (4 bytes out); 0x5044 1, and while an overlay
//   page is open (between {1} and {0}) 0x5001 answers 0;
//   0x5001 {pass} the scripted 44-byte request of the pass (three flags,
//   then the page's printable rectangle twice), 0 for a pass without one;
//   0x5008 1; 0x5004 1; 0x500D the page number; 0x5043 the job id;
//   0x5006 0 (it keeps no header/footer block, so the painter collects one
//   from the spooler's job). Any other escape, or one the script refuses: 0
//   (-1 for a refused one).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/coredriver/coredriver.h"

namespace host::coredriver {

// The three flags of an overlay request: draw the watermark in the pass,
// draw it on the current page at once, draw the header/footer.
using OverlayFlags = std::array<std::int32_t, 3>;

struct PclRendererScript {
    std::string pdl = "PCL";  // "PCL" or "PLW", the job's first line
    std::map<std::int32_t, OverlayFlags> overlay;  // by pass (0 end of page, 1 end of document)
    std::vector<DWORD> refusedEscapes;             // answered -1
};

class UnidrvCoreDriver : public PostScriptCoreDriver {
public:
    explicit UnidrvCoreDriver(PclRendererScript script)
        : PostScriptCoreDriver(CoreKind::Unidrv), script_(std::move(script))
    {
    }

    std::unique_ptr<machine::PrinterDevice> Open(HANDLE printer, const std::u16string& printerName,
                                                 const DEVMODEW* devmode) override;

private:
    PclRendererScript script_;
};

// "0x5001" for the renderer's escapes, "'FPDm'" for four characters.
std::string EscapeName(DWORD escape);

}  // namespace host::coredriver
