// The header/footer of the PCL/PLW path: up to six items (user name, user
// ID, document name, page number, date, time) at six places, one font and
// colour for all. The 768-byte block goes to the renderer as render data at
// the start of the document (BuildHeaderFooterText) and, after each page,
// the items are drawn on the printer context between the overlay escapes
// (GenerateHeaderFooter), from the renderer's block or one collected from
// the spooler's record of the job.
//
// Error style: bool, and the overlay's 1 / 0 / -1 answers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "watermark/print/hftext.h"
#include "watermark/print/overlayplace.h"
#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;
class IResourceHandler;

inline constexpr int kEscapeOverlayLayout = 0x5001;
inline constexpr int kEscapeRendererBlock = 0x5006;
inline constexpr int kEscapeOverlayDrawing = 0x5008;
inline constexpr int kEscapePageNumber = 0x500D;
inline constexpr int kEscapeJobId = 0x5043;

// The colour of a header/footer colour keyword ("Black", "Red", "Orange",
// "Yellow", "Green", "Blue", "Purple"); false for any other keyword.
bool HeaderFooterColour(const std::string& keyword, COLORREF& colour);

class HeaderFooterInfo {
public:
    HeaderFooterInfo(IDeviceModelMgr* manager, IResourceHandler* resources, const DEVMODEW* devmode, HANDLE printer)
        : manager_(manager), resources_(resources), devmode_(devmode), printer_(printer)
    {
    }

    bool IsOptionValue(const char* feature, const char* value) const;
    bool LookupOptionCode(const char* feature, std::int16_t& code) const;
    bool LookupFontColor(const char* feature, COLORREF& colour) const;
    bool GetHeaderFooterFont(LOGFONTW& font) const;
    // 1, or -1 when the user ID is on but no text for it was found.
    int BuildHeaderFooterText();
    bool CollectHeaderFooterFields(HDC dc, BYTE* out);
    // 1 done or nothing to print, 0 a drawing or layout query failed, -1 no
    // block or the renderer refused the overlay.
    int GenerateHeaderFooter(HDC dc, OverlayLayout& layout, std::int32_t pageArgument);

    const std::array<BYTE, kHeaderFooterBlockSize>& Block() const { return block_; }
    std::u16string documentName;

private:
    std::u16string ReadWide(const char* feature) const;
    // The user ID under the account settings; false when no setting applies.
    bool AccountOwnerName(std::u16string& text) const;
    std::u16string Field(std::size_t offset, std::size_t units) const;

    IDeviceModelMgr* manager_;
    IResourceHandler* resources_;
    const DEVMODEW* devmode_;
    HANDLE printer_;
    std::array<BYTE, kHeaderFooterBlockSize> block_{};
};

// The date in the user's short-date order (LOCALE_IDATE 0 month first, 1
// day first, 2 year first; above 2 or unreadable: 2), at most 10 characters.
std::u16string FormatHeaderFooterDate(const SYSTEMTIME& time);

}  // namespace Kvpf
