// Fax transmission settings, banner sheet, pages per sheet, tab margin
// shift, offset stacking, numbering of collated sets, booklet trim and
// square fold.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/convert.h"
#include "target.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

// The job kinds that most of the finishing writers below leave alone.
bool IsFaxOrForm(JobKind kind)
{
    return kind == kJobFax || kind == kJobForm;
}

// Appends the prepared job-control text line by line. A line is written only
// when it ends with a line feed, holds no escape byte and no carriage return
// except one right before its line feed, and fits a line; it goes out with
// the header's own line end.
void WritePreparedLines(CPjlAttr& generator, std::string& out, std::string_view text)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t feed = text.find('\n', start);
        // Text after the last line feed is not a finished line and is dropped.
        if (feed == std::string_view::npos) break;
        std::string_view line = text.substr(start, feed - start);
        start = feed + 1;
        // One carriage return before the line feed is removed, so "A\r\n" goes out as "A", while
        // "A\rB\n" still holds one and is skipped. An escape byte could begin a control sequence
        // such as the universal exit, so such a line is skipped too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_of("\r\x1B") != std::string_view::npos) continue;
        generator.WriteLine(out, line);
    }
}

// True when the macro evaluates and its options do not hold the value.
bool ForbiddenByMacro(CPjlAttr& generator, const char* macro, const std::string& value)
{
    std::vector<std::string> options;
    IDeviceModelMgr& manager = generator.Manager();
    if (!EvaluateCstExpression(manager.GetDeviceDescription(), &manager, macro, "", options)) return false;
    return std::find(options.begin(), options.end(), value) == options.end();
}

// True when paper or finishing rules out offset stacking. The paper checks apply only with a
// finisher installed; booklet finishing and folding count either way. A setting that cannot be
// read forbids nothing.
bool IsOffsetStackingForbidden(CPjlAttr& generator)
{
    std::string finisher;
    if (generator.Read("Finisher", finisher) && finisher != "None") {
        std::string inputBin;
        std::string paperType;
        // Sheets from the bypass have their paper type in a feature of their own, so the tray
        // decides which one is tested.
        if (generator.Read("InputBin", inputBin) &&
            generator.Read(inputBin == "Bypass" ? "BypassPaperType" : "PaperType", paperType) &&
            ForbiddenByMacro(generator, "@CM_PaperType_CanOutput_OutputMethod_LargeStack", paperType))
            return true;
        std::string outputSize;
        if (generator.Read("OutputPaperSize", outputSize)) {
            std::string size = outputSize;
            // SameAsPaperSize is no real size: the macro's options are compared with the value of
            // PaperSize instead. If that cannot be read, the size check is skipped.
            const bool haveSize = outputSize != "SameAsPaperSize" || generator.Read("PaperSize", size);
            if (haveSize && ForbiddenByMacro(generator, "@CM_PaperSize_CanOutput_OutputMethod_LargeStack", size))
                return true;
        }
    }
    std::string booklet;
    if (generator.Read("BookletFinishing", booklet) && booklet != "Off") return true;
    std::string folding;
    return generator.Read("FoldingType", folding) && folding != "Off";
}

// The first "*Value:", read as the description's values are: its leading
// digits, as atoi reads them.
std::int32_t FirstNumber(const std::vector<std::string>& values)
{
    return values.empty() ? 0 : LeadingDecimal(values.front());
}

}  // namespace

// Writes resolution, report and sender marker, each only when its option is known, and then the
// job's prepared lines.
void PjlAttrWriteFaxSettings::Write(std::string& out)
{
    if (PjlAttrGetJobType() != kJobFax) return;
    static const char* const kResolution[][2] = {
        {"Standard", "200"}, {"Fine", "200"}, {"Superfine400dpi", "400"}, {"Superfine600dpi", "600"}};
    // Must hold the same options as kResolution: below, only the lookup in kResolution is tested
    // for null before both values are written. Both tables are needed because Standard and Fine
    // share 200 and differ only in FARE, as NORMAL and FINE.
    static const char* const kFare[][2] = {
        {"Standard", "NORMAL"}, {"Fine", "FINE"}, {"Superfine400dpi", "SUPERFINE"}, {"Superfine600dpi", "ULTRAFINE"}};
    static const char* const kReport[][2] = {{"Always", "ON"}, {"OnError", "ONERROR"}, {"NoReport", "OFF"}};
    static const char* const kMarker[][2] = {{"On", "ON"}, {"Off", "OFF"}};
    std::string value;
    if (Read("FaxResolution", value) && PjlAttrLookup(kResolution, value) != nullptr) {
        PjlAttrWritePjlSet(out, "RESOLUTION", PjlAttrLookup(kResolution, value), false);
        PjlAttrWriteJobAttr(out, "FARE", PjlAttrLookup(kFare, value));
    }
    if (Read("FaxPrintReport", value) && PjlAttrLookup(kReport, value) != nullptr)
        PjlAttrWriteJobAttr(out, "TRRE", PjlAttrLookup(kReport, value));
    if (Read("FaxSendMarker", value) && PjlAttrLookup(kMarker, value) != nullptr)
        PjlAttrWriteJobAttr(out, "TXHE", PjlAttrLookup(kMarker, value));
    // Runs whatever the settings above gave, so the prepared lines are sent even when no fax
    // option was recognised.
    WritePreparedLines(*this, out, JobInfoGetString(Record(), kJobInfoJobControlText));
}

void PjlAttrWriteBannerSheet::Write(std::string& out)
{
    const JobKind kind = PjlAttrGetJobType();
    if (IsFaxOrForm(kind)) return;
    // These held jobs turn the banner off whatever the setting says. Sample jobs are not among
    // them and follow the BannerSheet option.
    if (kind == kJobSecure || kind == kJobDelayed || kind == kJobMailbox) {
        PjlAttrWriteJobAttr(out, "BANR", "OFF");
        return;
    }
    static const char* const kBanner[][2] = {{"Printer", "DEVICE"}, {"StartPage", "START"}, {"None", "OFF"}};
    std::string value;
    if (Read("BannerSheet", value) && PjlAttrLookup(kBanner, value) != nullptr)
        PjlAttrWriteJobAttr(out, "BANR", PjlAttrLookup(kBanner, value));
}

void PjlAttrWritePagesPerSheet::Write(std::string& out)
{
    // Booklet and poster are handled here only for these two languages; a PostScript job goes
    // straight to the page count below.
    if (Pdl() == kPdlPclXl || Pdl() == kPdlPlw) {
        std::string layout;
        if (Read("PageLayout", layout)) {
            if (layout == "Booklet") {
                PjlAttrWriteJobAttr(out, "NLPP", "N2");
                return;
            }
            if (layout == "Poster") {
                // The value is the number of sheets that make up the poster, so 1x4 and 2x2 both
                // give P4.
                static const char* const kPoster[][2] = {{"1x2", "P2"}, {"1x3", "P3"}, {"1x4", "P4"},
                                                         {"2x2", "P4"}, {"3x3", "P9"}, {"4x4", "P16"}};
                std::string poster;
                if (Read("PosterMode", poster) && PjlAttrLookup(kPoster, poster) != nullptr)
                    PjlAttrWriteJobAttr(out, "NLPP", PjlAttrLookup(kPoster, poster));
                // A poster mode that is unreadable or not in the table writes nothing; it does not
                // fall through to the page count.
                return;
            }
        }
    }
    std::uint16_t pages = 0;
    JobInfoGetWord(Record(), kJobInfoPagesPerSheet, pages);
    // Counts of 0 and 1 both give "1" without the letter, while 4 gives "N4".
    std::string value = "1";
    if (pages >= 2) {
        value = "N";
        value += std::to_string(pages);
    }
    PjlAttrWriteJobAttr(out, "NLPP", value);
}

void PjlAttrWriteTabShift::Write(std::string& out)
{
    if (IsFaxOrForm(PjlAttrGetJobType())) return;
    std::string shift;
    if (!Read("TabMarginShift", shift)) return;
    if (shift == "NoShift") {
        PjlAttrWriteJobAttr(out, "TABS", "OFF");
        return;
    }
    std::string value;
    // The shift's leading digits, written again as a plain number (a text
    // without any gives 0): the printer takes no other form.
    if (Read("TabMarginShiftValue", value)) PjlAttrWriteJobAttr(out, "TABS", std::to_string(LeadingDecimal(value)));
}

// The restrictions come first and override the user's choice with an explicit OFF and a zero
// offset; only then is OffsetStacking read.
void PjlAttrWriteJobOffset::Write(std::string& out)
{
    if (IsFaxOrForm(PjlAttrGetJobType())) return;
    if (IsOffsetStackingForbidden(*this)) {
        PjlAttrWritePjlSet(out, "JOBOFFSET", "OFF", false);
        PjlAttrWriteJobAttr(out, "OCSN", "0");
        return;
    }
    std::string stacking;
    if (!Read("OffsetStacking", stacking)) return;
    // None, OffsetPerSet and OffsetPerJob are written only for PCL XL and PLW. For PostScript
    // those choices leave the header without a JOBOFFSET line.
    const bool pcl = Pdl() == kPdlPclXl || Pdl() == kPdlPlw;
    std::string offset;
    if (stacking == "OffsetPerPage") {
        PjlAttrWritePjlSet(out, "JOBOFFSET", "PAGES", false);
        Read("PageOffset", offset);
        PjlAttrWriteJobAttr(out, "OCSN", offset);
    } else if (stacking == "OffsetPerCollate") {
        PjlAttrWritePjlSet(out, "JOBOFFSET", "COPIES", false);
        Read("CollateOffset", offset);
        PjlAttrWriteJobAttr(out, "OCSN", offset);
    } else if (pcl && stacking == "None") {
        PjlAttrWritePjlSet(out, "JOBOFFSET", "OFF", false);
        PjlAttrWriteJobAttr(out, "OCSN", "0");
    } else if (pcl && stacking == "OffsetPerSet") {
        // Stacking by set or by job sends no OCSN, unlike the page and copy variants, which have
        // an offset setting of their own.
        PjlAttrWritePjlSet(out, "JOBOFFSET", "SET", false);
    } else if (pcl && stacking == "OffsetPerJob") {
        PjlAttrWritePjlSet(out, "JOBOFFSET", "ON", false);
    }
}

// Compares the number of the installed ROM option with that of Marlow2c and accepts an equal one.
// An option without a value counts as 0, and an unreadable ROMVersion gives false.
bool PjlAttrCheckRomVersion(CPjlAttr& generator)
{
    std::string rom;
    if (!generator.Read("ROMVersion", rom)) return false;
    std::vector<std::string> installed;
    std::vector<std::string> required;
    generator.Manager().GetOptionAttributeList("ROMVersion", rom, "*Value:", installed);
    generator.Manager().GetOptionAttributeList("ROMVersion", "Marlow2c", "*Value:", required);
    return FirstNumber(installed) >= FirstNumber(required);
}

void PjlAttrWriteCollateSets::Write(std::string& out)
{
    if (IsFaxOrForm(PjlAttrGetJobType())) return;
    std::string value;
    // The ROM test comes first, so an older device gets no MDOC line whatever the setting.
    if (PjlAttrCheckRomVersion(*this) && Read("NumberInSequence", value)) PjlAttrWriteJobAttr(out, "MDOC", value);
}

// Half the longer paper side, less the trim width. With sides 42000 and 29700 and a trim of 10,
// 42050 / 100 gives 420, half is 210 and the result 200. Any failed read returns 0, which the
// caller takes as no size.
std::int32_t PjlAttrGetTrimmedPaperSize(CPjlAttr& generator)
{
    std::string sizeFeature;
    std::string paper;
    // Read in two steps: StandardPaperSize holds the name of the feature that in turn holds the
    // paper.
    if (!generator.Read("StandardPaperSize", sizeFeature) || !generator.Read(sizeFeature.c_str(), paper)) return 0;
    std::vector<std::string> dimensions;
    if (generator.Manager().GetOptionAttributeList("PaperSize", paper, "PaperDimension", dimensions) != S_OK ||
        dimensions.size() < 2)
        return 0;
    std::int32_t trim = 0;
    if (generator.Manager().GetOptionInt("TrimWidth", trim) != S_OK) return 0;
    // The paper numbers are read as atoi reads them, as everywhere else.
    const long long longer = std::max(LeadingDecimal(dimensions[0]), LeadingDecimal(dimensions[1]));
    // Adding 50 rounds the first division to the nearest whole number; the halving then drops a
    // remainder, so 297 gives 148.
    return static_cast<std::int32_t>((longer + 50) / 100 / 2 - trim);
}

void PjlAttrWriteBookletTrim::Write(std::string& out)
{
    if (IsFaxOrForm(PjlAttrGetJobType())) return;
    std::string trim;
    if (!Read("BookletTrim", trim)) return;
    if (trim == "Off") {
        PjlAttrWriteJobAttr(out, "TRMR", "0");
        return;
    }
    const std::int32_t width = PjlAttrGetTrimmedPaperSize(*this);
    // A trim as wide as half the sheet or wider gives zero or less, and like a failed read it
    // writes no line, because 0 is the value that stands for Off.
    if (width > 0) PjlAttrWriteJobAttr(out, "TRMR", std::to_string(width));
}

// Off is sent explicitly. For any other readable value the strength decides the level, from Weaker
// as LEVEL1 to Stronger as LEVEL5, and an unknown strength writes nothing.
void PjlAttrWriteSquareFold::Write(std::string& out)
{
    if (IsFaxOrForm(PjlAttrGetJobType())) return;
    std::string fold;
    if (!Read("SquareFold", fold)) return;
    if (fold == "Off") {
        PjlAttrWriteJobAttr(out, "SQFD", "OFF");
        return;
    }
    static const char* const kStrength[][2] = {
        {"Stronger", "LEVEL5"}, {"Strong", "LEVEL4"}, {"Normal", "LEVEL3"}, {"Weak", "LEVEL2"}, {"Weaker", "LEVEL1"}};
    std::string strength;
    if (Read("Strength", strength) && PjlAttrLookup(kStrength, strength) != nullptr)
        PjlAttrWriteJobAttr(out, "SQFD", PjlAttrLookup(kStrength, strength));
}

}  // namespace Kvpf
