// The overlay pages of the PCL/PLW document events: the renderer says, at
// the end of each page and at the end of the document, what it wants drawn
// (escape 0x5001); the watermark and the header/footer are then drawn on the
// application's context, onto the current page or onto an overlay page that
// is opened and closed here. At most one overlay page is open at a time and
// it is closed before the call returns.
#include <cstring>

#include "docevent/doceventobject.h"
#include "resources/resourcehandler.h"
#include "watermark/minigdi/minigdi.h"
#include "watermark/print/hfinfo.h"
#include "watermark/print/overlayplace.h"
#include "watermark/print/wmpsgen.h"
#include "watermark/watermarkinfo.h"
#include "win/gdi.h"

namespace Kvpf {

namespace {

constexpr int kOverlayWatermarkFailed = 255;

// The request's int32 at the offset.
std::int32_t OverlayRequestValue(const BYTE* request, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, request + offset, sizeof value);
    return value;
}

// Which request values say what: draw the watermark in this pass, draw it
// on the current page at once, draw the header/footer.
constexpr std::size_t kOverlayAskWatermarkInPass = 0;
constexpr std::size_t kOverlayAskWatermarkNow = 4;
constexpr std::size_t kOverlayAskHeaderFooter = 8;

}  // namespace

bool CDocEventPCLPLW::BeginOverlayPage()
{
    StartPage(dc_);
    const std::int32_t open = 1;
    return SendEscape(kEscapePclOverlayPage, &open, sizeof open, nullptr, 0) > 0;
}

bool CDocEventPCLPLW::EndOverlayPage()
{
    EndPage(dc_);
    const std::int32_t close = 0;
    return SendEscape(kEscapePclOverlayPage, &close, sizeof close, nullptr, 0) > 0;
}

int CDocEventPCLPLW::DrawWatermark(const BYTE* request)
{
    std::int32_t answer = 0;
    const std::int32_t before = 1, after = 0;
    const bool opened = SendEscape(kEscapePclWatermark, &before, sizeof before, &answer, sizeof answer) > 0;
    bool drawn = false;
    if (opened) {
        OverlayLayout layout{};
        std::memcpy(&layout, request, sizeof layout);
        const auto* devmode =
            devmodeCopy_.size() >= sizeof(DEVMODEW) ? reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data()) : nullptr;
        const DriverContext context{&jobDeviceModel_, devmode, dc_};
        drawn = CWatermarkInfo::DrawOnDC(context, layout);
    }
    const bool closed = SendEscape(kEscapePclWatermark, &after, sizeof after, &answer, sizeof answer) > 0;
    return opened && drawn && closed ? kEventSuccess : kOverlayWatermarkFailed;
}

int CDocEventPCLPLW::GenerateOverlayPages(std::int32_t pass)
{
    static_assert(sizeof(OverlayLayout) == kOverlayRequestSize);
    if (dc_ == nullptr) return kEventFailure;
    BYTE request[kOverlayRequestSize] = {};
    if (SendEscape(kEscapePclOverlayRequest, &pass, sizeof pass, request, sizeof request) < 1) return kEventSuccess;

    int result = kEventSuccess;
    bool pageOpen = false;
    // An overlay page that cannot be opened is closed again at once.
    auto openPage = [&] {
        if (BeginOverlayPage()) return pageOpen = true;
        EndOverlayPage();
        return false;
    };
    if (GetWatermarkName(&jobDeviceModel_)) {
        if (OverlayRequestValue(request, kOverlayAskWatermarkNow) != 0) result = DrawWatermark(request);
        if (OverlayRequestValue(request, kOverlayAskWatermarkInPass) != 0) {
            if (pass == kOverlayPassEndDoc && !openPage()) return result;
            result = DrawWatermark(request);
        }
    }
    if (OverlayRequestValue(request, kOverlayAskHeaderFooter) != 0) {
        if (pass == kOverlayPassEndDoc && !pageOpen && !openPage()) return result;
        PclJobContext& context = RefreshJobContext();
        HeaderFooterInfo headerFooter(context.model, context.Resources(), context.devmode, context.printer);
        headerFooter.documentName = context.documentName;
        OverlayLayout layout{};
        std::memcpy(&layout, request, sizeof layout);
        result = headerFooter.GenerateHeaderFooter(dc_, layout, pass);
    }
    if (pageOpen) EndOverlayPage();
    return result;
}

}  // namespace Kvpf
