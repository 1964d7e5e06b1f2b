// The fax cover sheet: when the fax library's record asks for one, the
// plug-in draws that page itself at the start of the document and hands it
// to the rendering side, which puts it in front of the job. The texts are
// laid out with GDI text calls on a memory context, recorded as paths and
// filled through the mini-GDI's printer back-end, so they reach the page as
// filled outlines in PostScript or PCL XL; a page writer chosen by
// "PDLKind" puts the page header in front and the trailer behind.
//
// Error style: bool inside; Generate leaves an empty buffer when there is
// no page to make.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devinfo/faxproxy.h"
#include "pjlstring.h"
#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class CGraphics;
class GDIInfo;
class IDataMgr;
class IDeviceModelMgr;

// Resource strings of the cover sheet.
inline constexpr DWORD kCoverSenderHeading = 22547;
inline constexpr DWORD kCoverRecipientHeading = 22548;
inline constexpr DWORD kCoverMessageHeading = 22549;
inline constexpr DWORD kCoverLabel22550 = 22550;
inline constexpr DWORD kCoverLabel22551 = 22551;

// A paper size in micrometres.
struct CoverPaperSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class IDFaxCoverSheetInjection {
public:
    virtual ~IDFaxCoverSheetInjection() = default;
    virtual void BeginPage(const std::string& paper, const CoverPaperSize& size, const std::int32_t resolution[2],
                           std::unique_ptr<CharBuffer>& out) = 0;
    virtual void EndPage(std::unique_ptr<CharBuffer>& out) = 0;
};

class CDFaxCoverSheetInjection_PS : public IDFaxCoverSheetInjection {
public:
    void BeginPage(const std::string& paper, const CoverPaperSize& size, const std::int32_t resolution[2],
                   std::unique_ptr<CharBuffer>& out) override;
    void EndPage(std::unique_ptr<CharBuffer>& out) override;
};

class CDFaxCoverSheetInjection_PCL : public IDFaxCoverSheetInjection {
public:
    void BeginPage(const std::string& paper, const CoverPaperSize& size, const std::int32_t resolution[2],
                   std::unique_ptr<CharBuffer>& out) override;
    void EndPage(std::unique_ptr<CharBuffer>& out) override;
};

// What one generation draws with (built for one DrawCoverSheet).
struct CoverSheetDrawContext;

class CFaxCoverSheetJobGenerator {
public:
    CFaxCoverSheetJobGenerator();
    CFaxCoverSheetJobGenerator(const CFaxCoverSheetJobGenerator&) = delete;
    CFaxCoverSheetJobGenerator& operator=(const CFaxCoverSheetJobGenerator&) = delete;
    virtual ~CFaxCoverSheetJobGenerator();

    // Fills `out` with the whole page (header, drawing, trailer); leaves it
    // empty when there is no device model, printer or devmode, the printer
    // cannot be read or "PDLKind" is neither "PS" nor "PCL".
    void Generate(std::unique_ptr<CharBuffer>& out, IDataMgr* data, HANDLE printer,
                  const FaxCoverSheetHolder& holder, const DEVMODEW* devmode);

    static bool GetPaperSize(IDeviceModelMgr* model, const FaxCoverSheetHolder& holder, CoverPaperSize& size);
    static std::string GetPaperName(const FaxCoverSheetHolder& holder);

    bool DrawCoverSheet(CoverSheetDrawContext& context);
    bool HasSenderInfo(const CoverSheetDrawContext& context) const;
    bool DrawSenderBlock(CoverSheetDrawContext& context);
    bool DrawRecipientBlock(CoverSheetDrawContext& context);
    bool DrawRecipientText(CoverSheetDrawContext& context);
    bool DrawRecipientList(CoverSheetDrawContext& context);
    bool DrawMessageBlock(CoverSheetDrawContext& context);
    // A block's bold heading on the next line; false when nothing was drawn.
    bool DrawHeading(CoverSheetDrawContext& context, DWORD textId);
    bool DrawTextLine(CoverSheetDrawContext& context, const std::u16string& text);
    // The drawn height in screen pixels; 0 when nothing could be drawn.
    int DrawTextBlock(CoverSheetDrawContext& context, RECT box, int weight, const std::u16string& text, UINT format);

private:
    std::unique_ptr<GDIInfo> screen_;
};

}  // namespace Kvpf
