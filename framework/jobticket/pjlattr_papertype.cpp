// Paper type of PCL XL and PLW jobs: the paper-type keywords of the device
// description in the device's own words, for the bypass tray and the job.
#include "pjlattrs.h"

namespace Kvpf {
namespace {

// Keywords are matched whole and with case; several share a word, and the
// words do not follow the keywords by any rule.
constexpr const char* kPaperTypeWords[][2] = {
    {"None", "OFF"},
    {"Bond", "HIGHQUALITY"},
    {"BondBackside", "HIGHQUALITYREV"},
    {"Plain", "NORMAL"},
    {"PlainS1", "NORMALS1"},
    {"PlainBackside", "USED"},
    {"PlainBacksideS1", "USEDS1"},
    {"Recycled", "RECYCLE"},
    {"RecycledS1", "RECYCLES1"},
    {"RecycledBackside", "RECYCLEREV"},
    {"Thin", "THIN"},
    {"Thick", "THICK"},
    {"Thick1", "THICK"},
    {"Thick1Backside", "THICKSIDE2"},
    {"Thick1S1", "THICKS1"},
    {"Thick1A", "THICK1A"},
    {"Thick1ABackside", "THICK1AREV"},
    {"Thick1B", "THICK1B"},
    {"Thick1BBackside", "THICK1BREV"},
    {"Thick1C", "THICK1C"},
    {"Thick1CBackside", "THICK1CREV"},
    {"Thick1S", "THICK1S"},
    {"Thick1SBackside", "THICK1SREV"},
    {"Thick2", "SUPERTHICK"},
    {"Thick2Backside", "SUPERTHICKSIDE2"},
    {"Thick2S1", "SUPERTHICKS1"},
    {"Thick2A", "THICK2A"},
    {"Thick2ABackside", "THICK2AREV"},
    {"Thick2B", "THICK2B"},
    {"Thick2BBackside", "THICK2BREV"},
    {"Thick2C", "THICK2C"},
    {"Thick2CBackside", "THICK2CREV"},
    {"Thick2D", "THICK2D"},
    {"Thick2DBackside", "THICK2DREV"},
    {"Thick2S", "THICK2S"},
    {"Thick2SBackside", "THICK2SREV"},
    {"Thick3", "THICK3"},
    {"Thick3Backside", "THICK3REV"},
    {"Thick_F", "THICK1FINISHER"},
    {"Thick_FA", "THICK1FINISHERA"},
    {"Thick_FB", "THICK1FINISHERB"},
    {"Thick_FC", "THICK1FINISHERC"},
    {"Thick_FS", "THICK1FINISHERS"},
    {"OHP", "TRANSPARENCY"},
    {"Punched", "PREPUNCHED"},
    {"LetterHead", "LETTERHEAD"},
    {"PrePrinted", "PREPRINTED"},
    {"Label", "LABELPAPER"},
    {"Label1", "LABELPAPER1"},
    {"Label2", "LABELPAPER2"},
    {"Label3", "LABELPAPER3"},
    {"Tab1", "TABTHICK1"},
    {"Tab2", "TABTHICK2"},
    {"Coated", "COATEDPAPER"},
    {"CoatedBackside", "COATEDPAPERREV"},
    {"Coated1", "COATEDPAPER"},
    {"Coated1Backside", "COATEDPAPERREV"},
    {"Coated1A", "COATEDPAPERA"},
    {"Coated1B", "COATEDPAPERB"},
    {"Coated2", "COATEDPAPER2"},
    {"Coated2Backside", "COATEDPAPER2REV"},
    {"Coated3", "COATEDPAPER3"},
    {"Coated3Backside", "COATEDPAPER3REV"},
    {"Coated_F", "COATING1FINISHER"},
    {"TackFilm", "TACKFILM"},
    {"Envelope", "ENVELOPE"},
    {"EnvelopeBackside", "ENVELOPEREV"},
    {"Hagaki", "POSTCARD"},
    {"HagakiBackside", "POSTCARDREV"},
    {"Glossy", "EXLUSTERPAPER"},
    {"GlossyBackside", "EXLUSTERPAPERREV"},
    {"Custom_PaperType01", "USER1"},
    {"Custom_PaperType02", "USER2"},
    {"Custom_PaperType03", "USER3"},
    {"Custom_PaperType04", "USER4"},
    {"Custom_PaperType05", "USER5"},
    {"Other", "OTHER"},
};

}  // namespace

void PjlAttrWriteBypassPaperType::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    PjlAttrWriteMapped(*this, out, "BypassPaperType", PjlLineKind::kJobAttr, "MSIP", kPaperTypeWords);
}

void PjlAttrWritePaperType::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    if (PjlAttrGetJobType() == kJobMailbox) {
        // A stored job takes its paper when it is printed from the box.
        PjlAttrWriteJobAttr(out, "APSP", "OFF");
        return;
    }
    // Only the bypass tray takes envelopes on their back side.
    std::string option;
    if (!Read("PaperType", option) || option == "EnvelopeBackside") return;
    if (const char* value = PjlAttrLookup(kPaperTypeWords, option)) PjlAttrWriteJobAttr(out, "APSP", value);
}

}  // namespace Kvpf
