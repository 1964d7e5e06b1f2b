// Paper handling of PCL XL and PLW jobs: the bypass tray's feed direction,
// separator sheets between transparencies, duplex and its binding edge, the
// paper colour, skipping blank pages, toner save, printing out to the sheet
// edges and automatic tray change.
#include <cstdint>

#include "pjlattrs.h"
#include "routines/publicfields.h"

namespace Kvpf {

bool PjlAttrIsPclPrintJob(CPjlAttr& generator)
{
    if (generator.Pdl() == kPdlPostScript) return false;
    const JobKind kind = generator.PjlAttrGetJobType();
    return kind != kJobFax && kind != kJobForm;
}

void PjlAttrWritePaperDirection::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string feed;
    if (!Read("pfsst_FeedDirection", feed)) feed = "LR";
    std::string orientation;
    if (!Read("BypassFeedOrientation", orientation)) return;
    // A device that draws bypass sheets left to right feeds a portrait sheet
    // long edge first; one that draws them top to bottom, short edge first.
    const bool longEdge = feed == "LR";
    if (orientation == "Portrait")
        PjlAttrWritePjlSet(out, "PAPERDIRECTION", longEdge ? "LEF" : "SEF", false);
    else if (orientation == "Landscape")
        PjlAttrWritePjlSet(out, "PAPERDIRECTION", longEdge ? "SEF" : "LEF", false);
}

void PjlAttrWriteSlipSheet::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    // Separators go between transparencies of a single copy only.
    std::int32_t copies = 1;
    if (Manager().GetOptionInt("Copies", copies) == S_OK && copies != 1) {
        PjlAttrWritePjlSet(out, "SLIPSHEET", "OFF", false);
        return;
    }
    std::string option;
    if (Pdl() == kPdlPlw) {
        if (!Read("OHPInsertEnabled", option)) return;
        if (option == "Off") {
            PjlAttrWritePjlSet(out, "SLIPSHEET", "OFF", false);
            return;
        }
        if (option != "On" || !Read("OHPInsertPrint", option)) return;
    } else {
        if (!Read("SeparatorOptions", option)) return;
        if (option == "None") {
            PjlAttrWritePjlSet(out, "SLIPSHEET", "OFF", false);
            return;
        }
    }
    static const char* const kSeparator[][2] = {{"Blank", "BLANK"}, {"Printed", "COPY"}};
    const char* value = PjlAttrLookup(kSeparator, option);
    if (value == nullptr) return;
    PjlAttrWritePjlSet(out, "SLIPSHEET", value, false);
    PjlAttrWriteSlipSheetFeeder(out);
}

void PjlAttrWriteSlipSheet::PjlAttrWriteSlipSheetFeeder(std::string& out)
{
    static const char* const kTray[][2] = {
        {"Auto", "AUTO"},     {"Tray1", "TRAY1"},     {"Tray2", "TRAY2"},        {"Tray3", "TRAY3"},
        {"Tray3HC", "TRAY3"}, {"Tray4", "TRAY4"},     {"Tray4HC", "TRAY4"},      {"Tray6", "TRAY6"},
        {"Tray6A3", "TRAY6"}, {"Tray6HCF2", "TRAY6"}, {"Tray6A3HCF35", "TRAY6"}, {"Tray7", "TRAY7"},
        {"Tray7A3", "TRAY7"}, {"Bypass", "SMH"}};
    PjlAttrWriteMapped(*this, out, "OHPPaperTray", PjlLineKind::kPjlSet, "SLIPSHEETFEEDER", kTray);
}

void PjlAttrWriteDuplex::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (PjlAttrGetJobType() == kJobMailbox) {
        // A stored job is printed from the box with the box's own settings.
        PjlAttrWritePjlSet(out, "DUPLEX", "OFF", false);
        PjlAttrWritePjlSet(out, "BINDING", "LONGEDGE", false);
        return;
    }
    if (Is("PageLayout", "Booklet")) {
        PjlAttrWritePjlSet(out, "DUPLEX", "ON", false);
        PjlAttrWritePjlSet(out, "BINDING", "SHORTEDGE", false);
        return;
    }
    std::string duplex;
    if (!Read(kDescribedDuplex.feature, duplex)) return;
    const PublicFieldOption* sides = FindFieldOption(kDescribedDuplex.options, duplex);
    if (sides == nullptr) return;
    if (sides->value == DMDUP_SIMPLEX) {
        PjlAttrWritePjlSet(out, "DUPLEX", "OFF", false);
        PjlAttrWritePjlSet(out, "BINDING", "LONGEDGE", false);
        return;
    }
    std::string binding = sides->value == DMDUP_VERTICAL ? "LONGEDGE" : "SHORTEDGE";
    // With sizes mixed, the device lines the smaller sheets up on the
    // binding edge.
    if (Is("EnableMixSizePrint", "True")) binding += "ADJ";
    PjlAttrWritePjlSet(out, "DUPLEX", "ON", false);
    PjlAttrWritePjlSet(out, "BINDING", binding, false);
}

void PjlAttrWritePaperColor::Write(std::string& out)
{
    if (Mode() == kJclBareAttributes || !PjlAttrIsPclPrintJob(*this)) return;
    static const char* const kColor[][2] = {
        {"White", "White"},       {"Blue", "Blue"},         {"Yellow", "Yellow"},     {"Green", "Green"},
        {"Pink", "Pink"},         {"Clear", "Clear"},       {"Ivory", "Ivory"},       {"Gray", "Gray"},
        {"Buff", "Buff"},         {"Goldenrod", "Goldenrod"}, {"Red", "Red"},         {"Orange", "Orange"},
        {"Other", "Other"},       {"Custom01", "Custom1"},  {"Custom02", "Custom2"},  {"Custom03", "Custom3"},
        {"Custom04", "Custom4"},  {"Custom05", "Custom5"},  {"Auto", "Unspecified"}};
    std::string option;
    if (!Read("PaperColor", option)) return;
    const char* name = PjlAttrLookup(kColor, option);
    if (name == nullptr) return;
    // The block quotes the name, which the attribute writers never do; the
    // name comes from the table above, never from the setting itself.
    WriteLine(out, "@PJL COMMENT QRAbegin");
    WriteLine(out, std::string("@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"") + name + "\";");
    WriteLine(out, "@PJL COMMENT QRAend");
}

void PjlAttrWriteSkipBlankPages::Write(std::string& out)
{
    if (Pdl() == kPdlPostScript || PjlAttrGetJobType() == kJobForm) return;
    std::string option;
    if (Read("SkipBlankPages", option)) PjlAttrWriteJobAttr(out, "SBKP", option == "On" ? "ON" : "OFF");
}

void PjlAttrWriteTonerSave::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    static const char* const kEconomy[][2] = {
        {"On", "ON"}, {"Off", "OFF"}, {"Light", "MODE1"}, {"Lighter", "MODE2"}, {"Lightest", "MODE3"}};
    PjlAttrWriteMapped(*this, out, "TonerSave", PjlLineKind::kPjlSet, "ECONOMODE", kEconomy);
}

void PjlAttrWriteImageExtend::Write(std::string& out)
{
    if (Pdl() == kPdlPostScript || PjlAttrGetJobType() == kJobForm) return;
    std::string option;
    if (Read("Margins", option)) {
        static const char* const kMargins[][2] = {{"Standard", "STANDARD"}, {"None", "EXTEND"}};
        if (const char* value = PjlAttrLookup(kMargins, option)) PjlAttrWriteJobAttr(out, "IEXT", value);
        return;
    }
    // Without a margins setting, a shifted tab margin is what prints out to
    // the edge.
    if (Read("TabMarginShift", option)) PjlAttrWriteJobAttr(out, "IEXT", option == "NoShift" ? "STANDARD" : "EXTEND");
}

void PjlAttrWriteTrayChange::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string option;
    if (Read("InputBin", option)) PjlAttrWriteJobAttr(out, "TRCH", option == "Auto" ? "ON" : "OFF");
}

}  // namespace Kvpf
