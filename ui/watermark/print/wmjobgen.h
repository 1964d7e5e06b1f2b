// The watermark of a PostScript job: at every page start the document-event
// handler asks CWMJobGenerator::Generate for the page's three texts (the
// background for the end of the page setup, on the first page the procedure
// for the end of the document setup, the foreground for the showpage point)
// and each goes to the rendering plug-in with the private escape 'FPDo' in
// 65,535-byte pieces. RenderWatermarkBody paints the watermark record with the
// watermark painter through the PostScript back-end; its text is the body the
// page blocks wrap.
//
// Error style: bool; an empty body when it cannot be rendered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "watermark/minigdi/minigdi.h"
#include "watermark/print/wmpagecontext.h"
#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;

inline constexpr DWORD kEscapeWatermarkText = 0x4650446F;  // 'FPDo'
inline constexpr std::size_t kInjectionHeaderSize = 12;
inline constexpr std::size_t kInjectionTextRoom = 0x10000;
inline constexpr std::size_t kInjectionBufferSize = kInjectionHeaderSize + kInjectionTextRoom;  // 65,548
inline constexpr std::size_t kInjectionPieceMax = 65535;
inline constexpr WORD kInjectEndSetup = 17;
inline constexpr WORD kInjectEndPageSetup = 102;
inline constexpr WORD kInjectShowPage = 105;

// What Generate needs of the PostScript document-event handler.
struct WatermarkJobHandler {
    HDC dc = nullptr;
    IDeviceModelMgr* manager = nullptr;
    const DEVMODEW* devmode = nullptr;
    HANDLE printer = nullptr;
    std::uint16_t pageIndex = 0;
    // The handler's 'FPDo' buffer, allocated on first use.
    std::unique_ptr<BYTE[]>* buffer = nullptr;
    // Sends one filled buffer; unset: ExtEscape on dc.
    std::function<int(const BYTE* buffer, std::size_t size)> send;
};

class CWMJobGenerator {
public:
    CWMJobGenerator() : info(std::make_unique<GDIInfo>()) {}
    virtual ~CWMJobGenerator() = default;
    CWMJobGenerator(const CWMJobGenerator&) = delete;
    CWMJobGenerator& operator=(const CWMJobGenerator&) = delete;

    // False when no watermark is selected or the imageable area cannot be
    // read (nothing sent then); true after the texts were sent.
    static bool Generate(WatermarkJobHandler& handler);
    // The text in pieces; answers the last escape's result.
    static int SendInjectionData(WatermarkJobHandler& handler, WORD point, const std::string& text, WORD page);
    // The "ImageableArea" of the devmode's paper, micrometres (x0, y0, x1, y1).
    static bool GetImageableArea(const WatermarkJobHandler& handler, WmArea& out);

    // Appends the PostScript body of the current watermark for a page of the
    // size and imageable area (micrometres) to out.
    void RenderWatermarkBody(std::string& out, IDeviceModelMgr* manager, const WmSize& pageSize,
                             const WmArea& area, HANDLE printer, const DEVMODEW* devmode);

    std::unique_ptr<GDIInfo> info;
};

}  // namespace Kvpf
