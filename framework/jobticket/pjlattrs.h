// The job-control line generators: the fixed lines of the header frame and
// the attribute generators of job identity, owner and account, held jobs,
// fax, banner, layout, job offset and booklet finishing, and the comment
// lines of PCL jobs; for PCL XL and PLW jobs also paper handling, staples
// and punch, paper type, folding and booklet, colour balance and image
// quality. Each writes its lines by the rules of its own file:
// pjlattr_frame.cpp, pjlattr_identity.cpp, pjlattr_hold.cpp,
// pjlattr_layout.cpp, pjlattr_comments.cpp, pjlattr_paper.cpp,
// pjlattr_staple.cpp, pjlattr_papertype.cpp, pjlattr_folding.cpp and
// pjlattr_colorbalance.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "pjlattr.h"

namespace Kvpf {

#define KVPF_PJL_GENERATOR(Name)                  \
    class Name : public CPjlAttr {                \
    public:                                       \
        using CPjlAttr::CPjlAttr;                 \
        void Write(std::string& out) override;    \
    }

// Frame.
KVPF_PJL_GENERATOR(PjlAttrWriteUel);
KVPF_PJL_GENERATOR(PjlAttrWriteJobMode);
KVPF_PJL_GENERATOR(PjlAttrWriteEnterLanguage);
KVPF_PJL_GENERATOR(PjlAttrWriteEoj);

// Job identity, owner, account and document name.
class PjlAttrWriteJobId : public CPjlAttr {
public:
    using CPjlAttr::CPjlAttr;
    void Write(std::string& out) override;
    // The document monitor's identifier (field 10) when the monitor is on.
    virtual bool PjlAttrWriteDocMonJobId(std::string& out);
    // The "JobID" setting.
    virtual bool PjlAttrWriteDriverJobId(std::string& out);
    virtual bool PjlAttrWriteJobClientId(std::string& out, const std::string& value);
};
KVPF_PJL_GENERATOR(PjlAttrWriteExtraJobAttr);
KVPF_PJL_GENERATOR(PjlAttrWriteHostName);
KVPF_PJL_GENERATOR(PjlAttrWriteJobOwnerIfAccounting);
KVPF_PJL_GENERATOR(PjlAttrWriteJobOwnerPasswordIfAccounting);
KVPF_PJL_GENERATOR(PjlAttrWriteDefaultAccountId);
KVPF_PJL_GENERATOR(PjlAttrWriteAccount);
KVPF_PJL_GENERATOR(PjlAttrWriteDocumentTitle);
KVPF_PJL_GENERATOR(PjlAttrWriteLoginUserName);
KVPF_PJL_GENERATOR(PjlAttrWriteJcrq);

// Held, secure, delayed and mailbox jobs.
KVPF_PJL_GENERATOR(PjlAttrWriteHoldType);
KVPF_PJL_GENERATOR(PjlAttrWriteUserNameIfHeld);
KVPF_PJL_GENERATOR(PjlAttrWriteDocumentName);

// Fax, banner, layout, job offset and booklet finishing.
KVPF_PJL_GENERATOR(PjlAttrWriteFaxSettings);
KVPF_PJL_GENERATOR(PjlAttrWriteBannerSheet);
KVPF_PJL_GENERATOR(PjlAttrWritePagesPerSheet);
KVPF_PJL_GENERATOR(PjlAttrWriteTabShift);
KVPF_PJL_GENERATOR(PjlAttrWriteJobOffset);
KVPF_PJL_GENERATOR(PjlAttrWriteCollateSets);
KVPF_PJL_GENERATOR(PjlAttrWriteBookletTrim);
KVPF_PJL_GENERATOR(PjlAttrWriteSquareFold);

// Comment lines of PCL jobs.
KVPF_PJL_GENERATOR(PjlAttrWriteDateTime);
KVPF_PJL_GENERATOR(PjlAttrWriteDocumentNameComment);

// Account predicates.
bool PjlAttrIsAccountingOn(CPjlAttr& generator);
bool PjlAttrIsAccountIdSelected(CPjlAttr& generator);
bool PjlAttrIsAccountPopup(CPjlAttr& generator);

// The release time of a delayed job: the next local time of day at
// hour:minute, today when it is not earlier than `now` (to the minute),
// else tomorrow; as "YYYY:MM:DD:hh:mm".
std::string DelayedReleaseTime(const SYSTEMTIME& now, int hour, int minute);

// The booklet's trimmed width: the longer paper side to the nearest hundred
// of its unit, halved, less "TrimWidth"; 0 when a read fails.
std::int32_t PjlAttrGetTrimmedPaperSize(CPjlAttr& generator);
bool PjlAttrCheckRomVersion(CPjlAttr& generator);

// --- Generators of PCL XL and PLW jobs only; a PostScript job gets none of
// their lines.

// Paper handling: bypass feed direction, transparency separators, duplex,
// paper colour, blank pages, toner save, image extension and tray change.
KVPF_PJL_GENERATOR(PjlAttrWritePaperDirection);
class PjlAttrWriteSlipSheet : public CPjlAttr {
public:
    using CPjlAttr::CPjlAttr;
    void Write(std::string& out) override;
    // The tray of the separator sheets, right after a "BLANK" or "COPY"
    // separator line.
    void PjlAttrWriteSlipSheetFeeder(std::string& out);
};
KVPF_PJL_GENERATOR(PjlAttrWriteDuplex);
KVPF_PJL_GENERATOR(PjlAttrWritePaperColor);
KVPF_PJL_GENERATOR(PjlAttrWriteSkipBlankPages);
KVPF_PJL_GENERATOR(PjlAttrWriteTonerSave);
KVPF_PJL_GENERATOR(PjlAttrWriteImageExtend);
KVPF_PJL_GENERATOR(PjlAttrWriteTrayChange);

// Staples and punch. The staple generator's steps are virtual so that each
// can be replaced on its own; its Write is the staple line's rule.
class CPjlAttrStaple : public CPjlAttr {
public:
    using CPjlAttr::CPjlAttr;
    void Write(std::string& out) override;
    // Whether the sheet lies in portrait position once the N-up layout has
    // turned the pages.
    virtual bool PjlAttrIsPortraitSheet();
    // The large size of mixed-size printing is one of the large sizes.
    virtual bool PjlAttrIsLargeMixedSize();
    virtual void PjlAttrWriteStapleSingle(std::string& out);
    virtual void PjlAttrWriteStapleDual(std::string& out);
    virtual void PjlAttrWriteStapleQuad(std::string& out);
    virtual void PjlAttrWriteStaplePosition1(std::string& out);
    virtual void PjlAttrWriteStaplePosition2(std::string& out);
    virtual void PjlAttrWriteStaplePosition2Quad(std::string& out);
};
// The staple generator under the name of its line in the generator lists.
using PjlAttrWriteStaple = CPjlAttrStaple;
KVPF_PJL_GENERATOR(PjlAttrWritePunchPosition);
KVPF_PJL_GENERATOR(PjlAttrWritePunchHoleCount);

// Paper type of the bypass tray and of the job.
KVPF_PJL_GENERATOR(PjlAttrWriteBypassPaperType);
KVPF_PJL_GENERATOR(PjlAttrWritePaperType);

// Folding and booklet making.
KVPF_PJL_GENERATOR(PjlAttrWriteFoldType);
KVPF_PJL_GENERATOR(PjlAttrWriteBooklet);
KVPF_PJL_GENERATOR(PjlAttrWriteBookletDivision);
KVPF_PJL_GENERATOR(PjlAttrWriteBookletBinding);
KVPF_PJL_GENERATOR(PjlAttrWriteBookletType);

// Colour balance and image quality.
KVPF_PJL_GENERATOR(PjlAttrWriteColorBalance);
KVPF_PJL_GENERATOR(PjlAttrWritePrintAsGray);
KVPF_PJL_GENERATOR(PjlAttrWriteTextSmoothing);
KVPF_PJL_GENERATOR(PjlAttrWriteLineSmoothing);
KVPF_PJL_GENERATOR(PjlAttrWriteBitmapSmoothing);
KVPF_PJL_GENERATOR(PjlAttrWriteGrayGuarantee);
KVPF_PJL_GENERATOR(PjlAttrWriteImageEnhancement);
KVPF_PJL_GENERATOR(PjlAttrWriteTrapping);

// Whether no constraint dims or hides the feature's current option; a
// manager that keeps no constraints counts every option as selectable.
bool PjlAttrIsOptionSelectable(CPjlAttr& generator, const std::string& feature);

// A PCL XL or PLW job whose job type is neither "Fax" nor "Form".
bool PjlAttrIsPclPrintJob(CPjlAttr& generator);

// The value paired with `key` in a table of (option, line value) rows; null
// when no row holds the key.
template <std::size_t N>
const char* PjlAttrLookup(const char* const (&table)[N][2], std::string_view key)
{
    for (const auto& row : table)
        if (key == row[0]) return row[1];
    return nullptr;
}

// A job attribute or an unquoted PJL setting.
enum class PjlLineKind { kJobAttr, kPjlSet };
inline void PjlAttrWriteKeyValue(CPjlAttr& generator, std::string& out, PjlLineKind kind, std::string_view key,
                                 std::string_view value)
{
    if (kind == PjlLineKind::kJobAttr)
        generator.PjlAttrWriteJobAttr(out, key, value);
    else
        generator.PjlAttrWritePjlSet(out, key, value, false);
}

// Reads the setting and writes `key` with the table's value for its option;
// nothing when the setting cannot be read or its option has no row.
template <std::size_t N>
void PjlAttrWriteMapped(CPjlAttr& generator, std::string& out, const char* feature, PjlLineKind kind,
                        std::string_view key, const char* const (&table)[N][2])
{
    std::string option;
    if (!generator.Read(feature, option)) return;
    if (const char* value = PjlAttrLookup(table, option)) PjlAttrWriteKeyValue(generator, out, kind, key, value);
}

// Screens and colour conversion (pjlattr_screens.cpp).
KVPF_PJL_GENERATOR(PjlAttrWriteScreens);
KVPF_PJL_GENERATOR(PjlAttrWriteColorConversion);

// Resolution and image processing (pjlattr_resolution.cpp).
KVPF_PJL_GENERATOR(PjlAttrWriteResolution);
KVPF_PJL_GENERATOR(PjlAttrWriteRenderMode);
KVPF_PJL_GENERATOR(PjlAttrWriteMtfCorrection);
KVPF_PJL_GENERATOR(PjlAttrWriteBarcodeMode);
KVPF_PJL_GENERATOR(PjlAttrWriteTransparency);
KVPF_PJL_GENERATOR(PjlAttrWriteGradationCorrection);
KVPF_PJL_GENERATOR(PjlAttrWriteEcoMode);

// Trays, finisher, output bin and copies (pjlattr_trays.cpp).
KVPF_PJL_GENERATOR(PjlAttrWriteSubstituteTray);
KVPF_PJL_GENERATOR(PjlAttrWriteSeparators);
KVPF_PJL_GENERATOR(PjlAttrWriteInputTray);
KVPF_PJL_GENERATOR(PjlAttrWriteFinisher);
KVPF_PJL_GENERATOR(PjlAttrWriteOutputBin);
KVPF_PJL_GENERATOR(PjlAttrWriteCopies);

#undef KVPF_PJL_GENERATOR

// The image-quality settings of a job reduced to bit values; a field is 0
// when its setting cannot be read or has an option the tables do not know.
struct ScreenKey {
    std::uint16_t mode, colour, quality, imageType, screen, guarantee, halftone;
};
// Masks in key order (255 takes every value), then the TSCR, GSCR and ISCR
// numbers.
struct ScreenRow {
    ScreenKey masks;
    std::int32_t tscr, gscr, iscr;
};
struct ColorConversionKey {
    std::uint16_t mode, colour, quality, imageType, guarantee;
};
// Masks in key order, then the TCPR, GCPR, ICPR, TUCR, GUCR, IUCR numbers.
struct ColorConversionRow {
    ColorConversionKey masks;
    std::int32_t values[6];
};
struct ResolutionKey {
    std::uint16_t quality, colour, halftone, guarantee;
};
// Masks in key order, then the resolution, the bits per pixel, the raster
// mode (1 RASTER, 2 TSLFAST, 4 TSLQUALITY, else none) and the quality mode
// (1 STANDARD, else none).
struct ResolutionRow {
    ResolutionKey masks;
    std::int32_t resolution, bitsPerPixel, rasterMode, qualityMode;
};

// Each writes the numbers of the first row whose every mask shares a bit
// with its key field (a field of 0 matches no row), leaving out numbers of
// 0; nothing when no row matches.
void PjlAttrLookupScreens(CPjlAttr& generator, std::string& out, const ScreenRow* rows, int count, ScreenKey key);
void PjlAttrLookupColorConversion(CPjlAttr& generator, std::string& out, const ColorConversionRow* rows, int count,
                                  ColorConversionKey key);
void PjlAttrLookupResolution(CPjlAttr& generator, std::string& out, const ResolutionRow* rows, int count,
                             ResolutionKey key);

}  // namespace Kvpf
