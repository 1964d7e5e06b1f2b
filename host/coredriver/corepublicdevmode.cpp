#include "host/coredriver/corepublicdevmode.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/coredriver/devicecaps.h"
#include "host/coredriver/corepaper.h"
#include "host/host_error.h"
#include "host/joined_text.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "support/measure.h"
#include "support/wholenumber.h"
#include "win/devcaps.h"
#include "win/devmode.h"
#include "win/spooler.h"

namespace host {

win::ScopedInterface<IPrintCoreHelperPS> OpenPostScriptCore(HANDLE printer, const std::string& printerName)
{
    const Kvpf::CDriverInfo3 info(printer);
    if (info.GetInfo() == nullptr || info.GetInfo()->pDataFile == nullptr)
        throw HostError("the spooler gives no driver information for \"" + printerName +
                        "\": " + WinErrorText(info.GetError()));
    const std::u16string dataFile = info.GetInfo()->pDataFile;
    win::ScopedInterface<IPrintCoreHelperPS> core(
        machine::CreatePostScriptCore(dataFile, machine::FromUtf8(printerName)));
    if (!core)
        throw HostError("the core driver cannot read the printer's data file " +
                        ShownPath(machine::ToUtf8(dataFile)) + ": " + WinErrorText(GetLastError()));
    return core;
}

namespace {

// A data file option of the core's with the public field value it gives.
struct FieldOption {
    const char* option;
    short value;
};

// Two-sided printing: the data file's standard keywords.
constexpr const char* kDuplexFeature = "Duplex";
constexpr FieldOption kDuplexOptions[] = {
    {"None", DMDUP_SIMPLEX}, {"DuplexNoTumble", DMDUP_VERTICAL}, {"DuplexTumble", DMDUP_HORIZONTAL}};

// The colour modes: "Gray" prints in gray, every other mode in colour.
constexpr const char* kColourFeature = "ColorModel";
constexpr const char* kGrayMode = "Gray";

// The paper sources, numbered from DMBIN_USER in the data file's order as
// the core's device capabilities number its bins.
constexpr const char* kSourceFeature = "InputSlot";
constexpr short kFirstSourceNumber = DMBIN_USER;

constexpr const char* kPaperFeature = kCorePaperFeature;
constexpr const char* kCustomPaper = kCoreCustomPaper;
constexpr const char* kResolutionFeature = "Resolution";

// Sets the public two-sided field to the value of the core's "Duplex"
// option; an option without a value leaves the devmode as it is.
void SetPublicDuplex(DEVMODEW* devmode, const std::string& option)
{
    for (const FieldOption& known : kDuplexOptions)
        if (option == known.option) {
            devmode->dmDuplex = known.value;
            devmode->dmFields |= DM_DUPLEX;
        }
}

// The paper the core takes for its page size: its form, or for the custom
// page size a size of the user's own at the devmode's width and length.
void FollowPaper(const CorePapers& papers, DEVMODEW* devmode, const std::string& option)
{
    // Fields that name a paper of that page size (a form of its size, a
    // form on the custom size's road) keep naming it.
    const PaperAsked named = papers.Asked(devmode, option);
    if (named.paper && named.paper->pageSize == option) {
        WritePaperFields(devmode, *named.paper);
        return;
    }
    if (option == kCustomPaper) {
        CorePaper paper;
        paper.pageSize = kCustomPaper;
        paper.width = devmode->dmPaperWidth * 100L;
        paper.length = devmode->dmPaperLength * 100L;
        WritePaperFields(devmode, paper);
        return;
    }
    WritePaperFields(devmode, papers.OfPageSize(option));
}

void FollowPaper(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const std::string& option)
{
    FollowPaper(CorePapers(printer, core), devmode, option);
}

bool HasOption(IPrintCoreHelper* core, const char* feature, const std::string& option)
{
    const std::vector<std::string> options = CoreFeatureOptions(core, feature);
    return std::find(options.begin(), options.end(), option) != options.end();
}

// The core's current settings take the option of the feature when it is
// another than `now` gives and the feature offers it; true when they did.
bool TakeOption(IPrintCoreHelperPS* core, const std::map<std::string, std::string>& now, const std::string& feature,
                const std::string& option)
{
    const auto current = now.find(feature);
    if (current == now.end() || current->second == option || !HasOption(core, feature.c_str(), option)) return false;
    const PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
    DWORD written = 0, result = 0;
    return core->SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result) == S_OK;
}

}  // namespace

CoreOptions ReadCoreOptions(IPrintCoreHelper* core, const DEVMODEW* devmode, DWORD size)
{
    CoreOptions options;
    LPCSTR* features = nullptr;
    DWORD count = 0;
    if (core->EnumFeatures(&features, &count) != S_OK || features == nullptr) return options;
    for (DWORD i = 0; i < count; ++i) {
        LPCSTR option = nullptr;
        if (core->GetOption(devmode, size, features[i], &option) == S_OK && option != nullptr)
            options[features[i]] = option;
    }
    return options;
}

void CopyCoreOptions(IPrintCoreHelper* core, const DEVMODEW* from, DWORD fromSize, DEVMODEW* to, DWORD toSize)
{
    LPCSTR* features = nullptr;
    DWORD count = 0;
    if (core->EnumFeatures(&features, &count) != S_OK) return;
    for (DWORD i = 0; i < count; ++i) {
        LPCSTR option = nullptr;
        if (core->GetOption(from, from != nullptr ? fromSize : 0, features[i], &option) != S_OK) continue;
        const PRINT_FEATURE_OPTION pair{features[i], option};
        DWORD written = 0, result = 0;
        core->SetOptions(to, to != nullptr ? toSize : 0, FALSE, &pair, 1, &written, &result);
    }
}

void PublicFieldsFollowOptions(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const CoreOptions& now,
                               const CoreOptions* before)
{
    const auto changed = [&](const char* feature) -> const std::string* {
        const auto found = now.find(feature);
        if (found == now.end()) return nullptr;
        if (before != nullptr) {
            const auto old = before->find(feature);
            if (old != before->end() && old->second == found->second) return nullptr;
        }
        return &found->second;
    };
    if (const std::string* paper = changed(kPaperFeature)) FollowPaper(printer, core, devmode, *paper);
    if (const std::string* duplex = changed(kDuplexFeature)) SetPublicDuplex(devmode, *duplex);
    if (const std::string* source = changed(kSourceFeature)) {
        const std::vector<std::string> sources = CoreFeatureOptions(core, kSourceFeature);
        const auto at = std::find(sources.begin(), sources.end(), *source);
        if (at != sources.end()) {
            devmode->dmDefaultSource = static_cast<short>(kFirstSourceNumber + (at - sources.begin()));
            devmode->dmFields |= DM_DEFAULTSOURCE;
        }
    }
    if (const std::string* colour = changed(kColourFeature)) {
        devmode->dmColor = static_cast<short>(*colour == kGrayMode ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
        devmode->dmFields |= DM_COLOR;
    }
    if (const std::string* resolution = changed(kResolutionFeature)) {
        // The option keyword names its resolution by its leading digits
        // ("600dpi"): the number is read up to the first other character,
        // and a keyword without one leaves the fields as they are.
        const std::int32_t dpi = Kvpf::LeadingDecimal(*resolution);
        if (dpi > 0) {
            devmode->dmPrintQuality = static_cast<short>(dpi);
            devmode->dmYResolution = static_cast<short>(dpi);
            devmode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        }
    }
}

void PublicFieldsFollowCore(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const CoreOptions* before)
{
    PublicFieldsFollowOptions(printer, core, devmode, ReadCoreOptions(core, nullptr, 0), before);
}

void PublicFieldsHoldCore(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const std::string& paperBefore)
{
    CoreOptions paper;
    if (!paperBefore.empty()) paper[kPaperFeature] = paperBefore;
    PublicFieldsFollowOptions(printer, core, devmode, ReadCoreOptions(core, nullptr, 0), &paper);
}

std::string InitialPaper()
{
    return Kvpf::IsUsMeasure() ? "Letter" : "A4";
}

void ResolveInitialDefaults(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, DWORD size)
{
    const std::string paper = InitialPaper();
    if (!HasOption(core, kPaperFeature, paper)) return;
    const PRINT_FEATURE_OPTION pair{kPaperFeature, paper.c_str()};
    DWORD written = 0, result = 0;
    if (core->SetOptions(devmode, size, FALSE, &pair, 1, &written, &result) == S_OK)
        FollowPaper(printer, core, devmode, paper);
}

namespace {

// A public field's value with what it means, for the notes that name the
// values a field takes.
struct FieldMeaning {
    short value;
    const char* meaning;
};
constexpr FieldMeaning kOrientationMeanings[] = {{DMORIENT_PORTRAIT, "portrait"}, {DMORIENT_LANDSCAPE, "landscape"}};
constexpr FieldMeaning kDuplexMeanings[] = {
    {DMDUP_SIMPLEX, "one-sided"}, {DMDUP_VERTICAL, "on the long edge"}, {DMDUP_HORIZONTAL, "on the short edge"}};
constexpr FieldMeaning kColourMeanings[] = {{DMCOLOR_MONOCHROME, "black and white"}, {DMCOLOR_COLOR, "colour"}};
constexpr FieldMeaning kCollateMeanings[] = {{DMCOLLATE_FALSE, "off"}, {DMCOLLATE_TRUE, "on"}};
constexpr FieldMeaning kTrueTypeMeanings[] = {{DMTT_BITMAP, "as pictures"},
                                              {DMTT_DOWNLOAD, "sent to the printer"},
                                              {DMTT_SUBDEV, "the printer's fonts in their place"},
                                              {DMTT_DOWNLOAD_OUTLINE, "sent as outlines"}};

// The core's defaults of the fields that no feature of the data file keeps.
constexpr short kDefaultCopies = 1;
constexpr short kDefaultScale = 100;

template <std::size_t N>
bool IsMeaningful(const FieldMeaning (&meanings)[N], short value)
{
    return std::any_of(std::begin(meanings), std::end(meanings),
                       [value](const FieldMeaning& m) { return m.value == value; });
}

// "FIELD VALUE is no value of WHAT (1 portrait, 2 landscape)".
template <std::size_t N>
std::string NoValueOf(const char* field, short value, const char* what, const FieldMeaning (&meanings)[N])
{
    std::string listed;
    for (const FieldMeaning& m : meanings)
        listed += (listed.empty() ? "" : ", ") + std::to_string(m.value) + " " + m.meaning;
    return std::string(field) + " " + std::to_string(value) + " is no value of " + what + " (" + listed + ")";
}

// The paper sources an application is offered, as "N NAME" each: the
// numbers of the printer's answer to DC_BINS, which its plug-in gives (an
// option not installed is none of them), each named as the data file names
// the core's source of that number; empty when they cannot be had.
std::vector<std::string> OfferedSources(HANDLE printer, IPrintCoreHelperPS* core,
                                        const std::vector<std::string>& sources)
{
    const Kvpf::SpoolerBlock block = Kvpf::ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 4, buffer, capacity, needed); });
    const auto* info = block.As<PRINTER_INFO_4W>();
    if (info == nullptr || info->pPrinterName == nullptr) return {};
    try {
        const coredriver::DeviceCapsAnswer bins = coredriver::DeviceCapabilitiesW(
            printer, machine::ToUtf8(info->pPrinterName), coredriver::CoreKind::PostScript, DC_BINS, nullptr);
        std::vector<std::string> offered;
        for (std::size_t i = 0; i < bins.result && 2 * i + 2 <= bins.output.size(); ++i) {
            WORD number = 0;
            std::memcpy(&number, bins.output.data() + 2 * i, 2);
            const int index = number - kFirstSourceNumber;
            if (index < 0 || static_cast<std::size_t>(index) >= sources.size()) continue;
            offered.push_back(std::to_string(number) + " " +
                              CoreDisplayName(core, kSourceFeature, sources[static_cast<std::size_t>(index)].c_str()));
        }
        return offered;
    } catch (const HostError&) {
        return {};
    }
}

// The options the devmode's marked public fields ask of the core's
// features (`own` their options now), each one the core has, and what it
// makes of the paper; a marked value no setting has is a note, when notes
// are asked.
struct AskedOptions {
    std::vector<std::pair<std::string, std::string>> wanted;
    PaperAsked paper;
};

// "Paper Source stays Tray 1": the setting and its option as the data file
// names them.
std::string Stays(IPrintCoreHelperPS* core, const char* feature, const std::string& option)
{
    return CoreDisplayName(core, feature) + " stays " + CoreDisplayName(core, feature, option.c_str());
}

// The options of the feature as the data file names them, one after another.
std::string ListedNames(IPrintCoreHelperPS* core, const char* feature, const std::vector<std::string>& options)
{
    std::string text;
    for (const std::string& option : options)
        text += (text.empty() ? "" : ", ") + CoreDisplayName(core, feature, option.c_str());
    return text;
}

AskedOptions OptionsAsked(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode, const CoreOptions& own,
                          std::vector<std::string>* notes)
{
    AskedOptions asked;
    std::vector<std::string> unsaid;
    std::vector<std::string>& said = notes != nullptr ? *notes : unsaid;
    const auto marked = [devmode](DWORD bit) { return (devmode->dmFields & bit) != 0; };
    // The feature's option the core keeps; null when the data file has no
    // such feature.
    const auto kept = [&own](const char* feature) -> const std::string* {
        const auto found = own.find(feature);
        return found != own.end() ? &found->second : nullptr;
    };
    if (const std::string* duplex = kept(kDuplexFeature); duplex != nullptr && marked(DM_DUPLEX)) {
        if (IsMeaningful(kDuplexMeanings, devmode->dmDuplex)) {
            for (const FieldOption& known : kDuplexOptions)
                if (devmode->dmDuplex == known.value) asked.wanted.emplace_back(kDuplexFeature, known.option);
        } else {
            said.push_back(NoValueOf("dmDuplex", devmode->dmDuplex, "two-sided printing", kDuplexMeanings) + ": " +
                           Stays(core, kDuplexFeature, *duplex));
        }
    }
    if (const std::string* colour = kept(kColourFeature); colour != nullptr && marked(DM_COLOR)) {
        // A colour devmode asks for the first colour mode of the data file
        // that is not gray, and only of a core that prints in gray.
        const bool isGray = *colour == kGrayMode;
        if (devmode->dmColor == DMCOLOR_MONOCHROME && !isGray) {
            asked.wanted.emplace_back(kColourFeature, kGrayMode);
        } else if (devmode->dmColor == DMCOLOR_COLOR && isGray) {
            for (const std::string& mode : CoreFeatureOptions(core, kColourFeature))
                if (mode != kGrayMode) {
                    asked.wanted.emplace_back(kColourFeature, mode);
                    break;
                }
        } else if (!IsMeaningful(kColourMeanings, devmode->dmColor)) {
            said.push_back(NoValueOf("dmColor", devmode->dmColor, "colour", kColourMeanings) + ": " +
                           Stays(core, kColourFeature, *colour));
        }
    }
    if (const std::string* source = kept(kSourceFeature); source != nullptr && marked(DM_DEFAULTSOURCE)) {
        const std::vector<std::string> sources = CoreFeatureOptions(core, kSourceFeature);
        const int index = devmode->dmDefaultSource - kFirstSourceNumber;
        if (index >= 0 && static_cast<std::size_t>(index) < sources.size())
            asked.wanted.emplace_back(kSourceFeature, sources[static_cast<std::size_t>(index)]);
        else if (notes != nullptr) {
            // The sentence is built only where it is said: asking the
            // offered sources loads the plug-in.
            const std::vector<std::string> offered = OfferedSources(printer, core, sources);
            // The sources the application was offered, by their numbers and
            // names, else the core's.
            const std::string listed =
                !offered.empty() ? Join(offered, ", ")
                                 : std::to_string(kFirstSourceNumber) + " to " +
                                       std::to_string(kFirstSourceNumber + static_cast<int>(sources.size()) - 1) +
                                       ": " + ListedNames(core, kSourceFeature, sources);
            notes->push_back("dmDefaultSource " + std::to_string(devmode->dmDefaultSource) +
                             " is no paper source of the printer (" + listed + "): " +
                             Stays(core, kSourceFeature, *source));
        }
    }
    if (const std::string* resolution = kept(kResolutionFeature); resolution != nullptr && marked(DM_PRINTQUALITY)) {
        const std::vector<std::string> resolutions = CoreFeatureOptions(core, kResolutionFeature);
        const bool yMarked = marked(DM_YRESOLUTION) && devmode->dmYResolution > 0;
        // A negative quality is a level (draft to high), no resolution: the
        // y resolution the devmode marks beside it names the resolution.
        const short dpi = devmode->dmPrintQuality < 0 && yMarked ? devmode->dmYResolution : devmode->dmPrintQuality;
        const std::string option = std::to_string(dpi) + "dpi";
        const bool listed = dpi > 0 && std::find(resolutions.begin(), resolutions.end(), option) != resolutions.end();
        if (listed) asked.wanted.emplace_back(kResolutionFeature, option);
        const std::string choices = " (" + ListedNames(core, kResolutionFeature, resolutions) + ")";
        if (!listed)
            said.push_back("dmPrintQuality " + std::to_string(devmode->dmPrintQuality) +
                           " is no resolution of the printer" + choices + ": " +
                           Stays(core, kResolutionFeature, *resolution));
        else if (devmode->dmPrintQuality > 0 && yMarked && devmode->dmYResolution != dpi)
            // The printer's resolutions are the same across and down: the
            // pair is none of them, and the one across prints.
            said.push_back("dmPrintQuality " + std::to_string(devmode->dmPrintQuality) + " with dmYResolution " +
                           std::to_string(devmode->dmYResolution) + " is no resolution of the printer" + choices +
                           ": " + CoreDisplayName(core, kResolutionFeature, option.c_str()) + " is taken");
    }
    if (const std::string* ownPaper = kept(kPaperFeature)) {
        asked.paper = CorePapers(printer, core)
                          .Asked(devmode, CoreDisplayName(core, kPaperFeature, ownPaper->c_str()));
        if (notes != nullptr) notes->insert(notes->end(), asked.paper.notes.begin(), asked.paper.notes.end());
        if (asked.paper.paper) asked.wanted.emplace_back(kPaperFeature, asked.paper.paper->pageSize);
    }
    return asked;
}

}  // namespace

void CoreFollowsPublicFields(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    for (const auto& [feature, option] : OptionsAsked(printer, core, devmode, now, nullptr).wanted)
        TakeOption(core, now, feature, option);
}

std::vector<std::string> TakeApplicationDevmode(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, DWORD size)
{
    std::vector<std::string> notes;
    CopyCoreOptions(core, devmode, size, nullptr, 0);
    const CoreOptions own = ReadCoreOptions(core, nullptr, 0);
    const AskedOptions asked = OptionsAsked(printer, core, devmode, own, &notes);
    for (const auto& [feature, option] : asked.wanted) TakeOption(core, own, feature, option);
    CopyCoreOptions(core, nullptr, 0, devmode, size);
    const PaperAsked& paper = asked.paper;
    // A paper value the core did not take does not stand beside the paper
    // taken.
    if (paper.formNameRefused) devmode->dmFields &= ~DWORD{DM_FORMNAME};
    if (paper.numberRefused && paper.formNameLeft) devmode->dmFields &= ~DWORD{DM_PAPERSIZE};
    const auto marked = [devmode](DWORD bit) { return (devmode->dmFields & bit) != 0; };

    // The public fields of the core's features hold the core's options; the
    // paper's name the paper taken, and stay as they are where the form
    // name is left to the plug-in.
    const std::string pageSize = ReadCoreOptions(core, nullptr, 0)[kPaperFeature];
    if (paper.paper) WritePaperFields(devmode, *paper.paper);
    PublicFieldsHoldCore(printer, core, devmode, paper.paper || paper.formNameLeft ? pageSize : std::string());

    // The fields no feature keeps.
    if (!marked(DM_ORIENTATION)) {
        devmode->dmOrientation = DMORIENT_PORTRAIT;
    } else if (!IsMeaningful(kOrientationMeanings, devmode->dmOrientation)) {
        notes.push_back(NoValueOf("dmOrientation", devmode->dmOrientation, "Orientation", kOrientationMeanings) +
                        ": portrait is taken");
        devmode->dmOrientation = DMORIENT_PORTRAIT;
    }
    if (!marked(DM_COLLATE)) {
        devmode->dmCollate = DMCOLLATE_TRUE;
    } else if (!IsMeaningful(kCollateMeanings, devmode->dmCollate)) {
        notes.push_back(NoValueOf("dmCollate", devmode->dmCollate, "Collate", kCollateMeanings) + ": on is taken");
        devmode->dmCollate = DMCOLLATE_TRUE;
    }
    if (!marked(DM_TTOPTION)) {
        devmode->dmTTOption = DMTT_SUBDEV;
    } else if (!IsMeaningful(kTrueTypeMeanings, devmode->dmTTOption)) {
        notes.push_back(NoValueOf("dmTTOption", devmode->dmTTOption, "the TrueType fonts' handling",
                                  kTrueTypeMeanings) +
                        ": " + std::to_string(DMTT_SUBDEV) + " is taken");
        devmode->dmTTOption = DMTT_SUBDEV;
    }
    // The copies and the scale the plug-in brings into its ranges.
    if (!marked(DM_COPIES)) devmode->dmCopies = kDefaultCopies;
    if (!marked(DM_SCALE)) devmode->dmScale = kDefaultScale;
    devmode->dmFields |= DM_ORIENTATION | DM_COLLATE | DM_TTOPTION | DM_COPIES | DM_SCALE;
    return notes;
}

bool CoreFollowsPublicPaper(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    const auto own = now.find(kPaperFeature);
    if (own == now.end()) return false;
    const CorePapers papers(printer, core);
    const PaperAsked asked = papers.Asked(devmode, own->second);
    if (!asked.paper) {
        // Fields that name no paper any more (a form name the plug-in did
        // not take left them) name the core's.
        constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH;
        if ((devmode->dmFields & kPaperFields) != 0) return false;
        FollowPaper(papers, devmode, own->second);
        return true;
    }
    const bool taken = TakeOption(core, now, kPaperFeature, asked.paper->pageSize);
    const DEVMODEW before = *devmode;
    WritePaperFields(devmode, *asked.paper);
    return taken || std::memcmp(&before, devmode, sizeof before) != 0;
}

void PaperFollowsCustomSize(IPrintCoreHelper* core, DEVMODEW* devmode, std::int32_t width, std::int32_t length)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    const auto paper = now.find(kPaperFeature);
    if (paper == now.end() || paper->second != kCustomPaper || width <= 0 || length <= 0) return;
    // A form on the custom size's road keeps its own size.
    if ((devmode->dmFields & DM_FORMNAME) != 0 && devmode->dmPaperSize != DMPAPER_USER) return;
    devmode->dmPaperWidth = static_cast<short>(width);
    devmode->dmPaperLength = static_cast<short>(length);
}

}  // namespace host
