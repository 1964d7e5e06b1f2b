// The PCL/PLW document events' job context and the private escapes of the
// Unidrv core driver's renderer. That renderer is another program's: these
// are what the document events send it and the answers they rely on.
//
// Error style: the escapes answer ExtEscape's counts (> 0 done, 0 not
// supported, < 0 failed).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "jobdatablock.h"
#include "watermark/print/hftext.h"
#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;
class CResourceHandler;
class IDeviceModelMgr;

// The renderer's escapes.
inline constexpr DWORD kEscapePclOverlayRequest = 0x5001;  // int32 pass in, 44-byte request out
inline constexpr DWORD kEscapePclWatermark = 0x5003;       // int32 1 before, 0 after a watermark
inline constexpr DWORD kEscapePclRecord = 0x5007;          // the 768-byte header/footer record in
inline constexpr DWORD kEscapePclJobQuery = 0x5028;        // 12 bytes out
inline constexpr DWORD kEscapePclMarkingData = 0x502E;     // {WORD 0} size out, {WORD 1} the bytes out
inline constexpr DWORD kEscapePclOverlayPage = 0x5044;     // int32 1 after StartPage, 0 after EndPage

// The overlay request's passes: at the end of each page, at the end of the
// document.
inline constexpr std::int32_t kOverlayPassEndPage = 0;
inline constexpr std::int32_t kOverlayPassEndDoc = 1;

// The render-data tags of the Unidrv renderer.
inline constexpr std::int32_t kJobDataTagHeaderFooter = kJobDataTagAccepted;
inline constexpr std::int32_t kJobDataTagPclJob = kJobDataTagRawBlock;

// A document name is cut to this many characters.
inline constexpr std::size_t kPclDocumentNameLimit = 260;

// The header/footer record holder of a PCL/PLW document-event object,
// created on first need and kept while the object lives. Its references to
// the object's job device model, description, devmode copy and printer are
// refreshed before every use (the devmode copy is replaced whenever the
// renderer answers the devmode query).
struct PclJobContext {
    PclJobContext();
    ~PclJobContext();
    PclJobContext(const PclJobContext&) = delete;
    PclJobContext& operator=(const PclJobContext&) = delete;

    void Refresh(IDeviceModelMgr* model, CDeviceDescription_PlugIn* description, const DEVMODEW* devmode,
                 HANDLE printer);
    // The description's text library (for the page-number format), made on
    // first need; null without a description.
    CResourceHandler* Resources();

    IDeviceModelMgr* model = nullptr;
    CDeviceDescription_PlugIn* description = nullptr;
    const DEVMODEW* devmode = nullptr;
    std::array<BYTE, kHeaderFooterBlockSize> record{};
    HANDLE printer = nullptr;
    std::u16string documentName;

private:
    std::unique_ptr<CResourceHandler> resources_;
};

}  // namespace Kvpf
