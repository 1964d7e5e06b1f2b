// Where the paper comes from and goes to, and how many copies are made: the
// substitute-tray rule, the separator tray, the input tray, whether the
// finisher works, the output bin with its page order, and the copy count
// with collation. The device names its trays and bins with words of its own.
#include <string>

#include "pjlattrs.h"

namespace Kvpf {
namespace {

bool IsPrinterDevice(CPjlAttr& generator)
{
    return generator.Is("pfsst_DeviceType", "Printer");
}

// The option, else the replacement when the setting cannot be read.
std::string ReadOr(CPjlAttr& generator, const char* feature, const char* replacement)
{
    std::string option;
    return generator.Read(feature, option) ? option : replacement;
}

}  // namespace

void PjlAttrWriteSubstituteTray::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    static const char* const kRules[][2] = {
        {"Printer", "AUTO"}, {"Display", "OFF"}, {"BypassTray", "SMH"}, {"Nearest", "NEAR2"}, {"EqualLarger", "BIG1"}};
    PjlAttrWriteMapped(*this, out, "SubstituteTray", PjlLineKind::kJobAttr, "SPSE", kRules);
}

void PjlAttrWriteSeparators::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    static const char* const kTrays[][2] = {
        {"NoSeparators", "NONE"},  {"Tray1", "INTRAY1"},     {"Tray2", "INTRAY2"},       {"Tray3", "INTRAY3"},
        {"Tray3HC", "INTRAY3"},    {"Tray4", "INTRAY4"},     {"Tray4HC", "INTRAY4"},     {"Tray5", "INTRAY5"},
        {"Tray6", "INTRAY6"},      {"Tray6A3", "INTRAY6"},   {"Tray6HCF2", "INTRAY6"},   {"Tray6A3HCF35", "INTRAY6"},
        {"Tray7", "INTRAY7"},      {"Tray7A3", "INTRAY7"},   {"Tray8", "INTRAY8"}};
    PjlAttrWriteMapped(*this, out, "Separators", PjlLineKind::kJobAttr, "SPRT", kTrays);
}

void PjlAttrWriteInputTray::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    // Only a printer is told its tray; a paper type of "None" leaves the
    // choice to the device.
    if (!IsPrinterDevice(*this) || Is("PaperType", "None")) return;
    static const char* const kTrays[][2] = {
        {"Tray1", "INTRAY1"},   {"Tray2", "INTRAY2"},   {"Tray3", "INTRAY3"},         {"Tray3HC", "INTRAY3"},
        {"Tray4", "INTRAY4"},   {"Tray4HC", "INTRAY4"}, {"Tray6", "INTRAY6"},         {"Tray6A3", "INTRAY6"},
        {"Tray6HCF2", "INTRAY6"}, {"Tray6A3HCF35", "INTRAY6"}, {"Tray7", "INTRAY7"}, {"Tray7A3", "INTRAY7"}};
    PjlAttrWriteMapped(*this, out, "InputBin", PjlLineKind::kJobAttr, "INPT", kTrays);
}

void PjlAttrWriteFinisher::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (IsPrinterDevice(*this)) return;
    std::string finisher;
    if (!Read("Finisher", finisher)) return;
    const bool finishing = finisher != "None" && (ReadOr(*this, "StapleInMenu", "Off") != "Off" ||
                                                  ReadOr(*this, "PunchHoleInMenu", "None") != "None" ||
                                                  ReadOr(*this, "FoldingType", "Off") != "Off" ||
                                                  ReadOr(*this, "ZFoldHalfSheet", "Off") != "Off");
    PjlAttrWritePjlSet(out, "FINISH", finishing ? "ON" : "NONE", false);
}

void PjlAttrWriteOutputBin::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    static const char* const kBins[] = {"MAINTRAY", "MAINTRAY2", "MAINTRAY3", "FOLDERTRAY", "BOOKLETTRAY",
                                        "OUTBIN1",  "OUTBIN2",   "OUTBIN3",   "OUTBIN4",    "OUTBIN5",
                                        "OUTBIN6",  "OUTBIN7",   "OUTBIN8",   "OUTBIN9",    "OUTBIN10",
                                        "OUTBIN101", "OUTBIN104"};
    std::string bin;
    if (!Read("PJLOutputBin", bin)) return;
    for (const char* known : kBins) {
        if (bin == known) {
            PjlAttrWritePjlSet(out, "OUTBIN", bin, false);
            PjlAttrWriteJobAttr(out, "PODR", "NORMAL");
            return;
        }
    }
    if (bin != "SIDETRAY") return;
    // The side tray stacks face up unless the hard disk reorders the pages.
    std::string disk;
    if (!Read("HardDisk", disk) || (disk != "True" && disk != "False")) return;
    PjlAttrWritePjlSet(out, "OUTBIN", bin, false);
    PjlAttrWriteJobAttr(out, "PODR", disk == "True" ? "NORMAL" : "INVERSE");
}

void PjlAttrWriteCopies::Write(std::string& out)
{
    // Fax jobs carry their copy count too.
    if (Pdl() == kPdlPostScript || PjlAttrGetJobType() == kJobForm) return;
    std::string copies;
    std::string collate;
    if (!Read("Copies", copies) || !Read("PJLCollate", collate)) return;
    bool deviceCollates = false;
    if (collate != "Off") {
        // Collated sets are the device's copies when it collates itself.
        std::string deviceCollate;
        if (!Read("DeviceCollate", deviceCollate)) return;
        deviceCollates = deviceCollate == "True";
    }
    const bool collated = collate != "Off";
    const std::string one = "1";
    PjlAttrWritePjlSet(out, "COPIES", collated ? one : copies, false);
    PjlAttrWritePjlSet(out, "QTY", deviceCollates ? copies : one, false);
}

}  // namespace Kvpf
