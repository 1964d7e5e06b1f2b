#include "host/coredriver/corepublicdevmode.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "support/measure.h"
#include "support/wholenumber.h"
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

constexpr const char* kPaperFeature = "PageSize";
constexpr const char* kCustomPaper = "CustomPageSize";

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

struct Form {
    std::u16string name;
    LONG width = 0, length = 0;  // micrometres
    short paperNumber = 0;       // the standard paper number of a built-in form, else 0
};

std::vector<Form> SpoolerForms(HANDLE printer)
{
    std::vector<Form> forms;
    DWORD count = 0;
    const Kvpf::SpoolerBlock block = Kvpf::ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return EnumFormsW(printer, 1, buffer, capacity, needed, &count);
    });
    if (block.As<FORM_INFO_1W>() == nullptr) return forms;
    for (DWORD i = 0; i < count; ++i) {
        FORM_INFO_1W info{};
        std::memcpy(&info, block.data.get() + i * sizeof info, sizeof info);
        const bool builtin = (info.Flags & FORM_BUILTIN) != 0;
        forms.push_back({info.pName != nullptr ? info.pName : u"", info.Size.cx, info.Size.cy,
                         static_cast<short>(builtin ? i + 1 : 0)});
    }
    return forms;
}

std::string OptionText(IPrintCoreHelperPS* core, const char* feature, const char* option)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetOptionAttribute(feature, option, "DisplayName", &type, &data, &size) != S_OK || data == nullptr)
        return {};
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / sizeof(char16_t));
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return machine::ToUtf8(text);
}

// The spooler form of the data file's page size: the one of its name (or
// its text's), else the built-in form of its size.
const Form* FormOfPageSize(IPrintCoreHelperPS* core, const std::vector<Form>& forms, const char* option)
{
    const std::string text = OptionText(core, kPaperFeature, option);
    for (const Form& form : forms) {
        const std::string name = machine::ToUtf8(form.name);
        if (name == option || (!text.empty() && name == text)) return &form;
    }
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetOptionAttribute(kPaperFeature, option, "PaperDimension", &type, &data, &size) != S_OK ||
        data == nullptr || size < 2 * sizeof(LONG))
        return nullptr;
    LONG dimension[2];
    std::memcpy(dimension, data, sizeof dimension);
    for (const Form& form : forms)
        if (form.paperNumber != 0 && std::labs(form.width - dimension[0]) < 1000 &&
            std::labs(form.length - dimension[1]) < 1000)
            return &form;
    return nullptr;
}

void FollowPaper(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const std::string& option)
{
    if (option == kCustomPaper) {
        devmode->dmPaperSize = DMPAPER_USER;
        devmode->dmFormName[0] = 0;
        devmode->dmFields = (devmode->dmFields | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH) & ~DM_FORMNAME;
        return;
    }
    const std::vector<Form> forms = SpoolerForms(printer);
    const Form* form = FormOfPageSize(core, forms, option.c_str());
    if (form == nullptr) return;
    devmode->dmPaperSize = form->paperNumber != 0 ? form->paperNumber : static_cast<short>(DMPAPER_USER);
    std::memset(devmode->dmFormName, 0, sizeof devmode->dmFormName);
    std::memcpy(devmode->dmFormName, form->name.c_str(),
                std::min<std::size_t>(form->name.size(), CCHFORMNAME - 1) * sizeof(char16_t));
    devmode->dmPaperWidth = static_cast<short>(Kvpf::TenthsOfMillimetre(form->width));
    devmode->dmPaperLength = static_cast<short>(Kvpf::TenthsOfMillimetre(form->length));
    devmode->dmFields = (devmode->dmFields | DM_PAPERSIZE | DM_FORMNAME) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
}

std::vector<std::string> OptionsOf(IPrintCoreHelper* core, const char* feature)
{
    LPCSTR* options = nullptr;
    DWORD count = 0;
    if (core->EnumOptions(feature, &options, &count) != S_OK || options == nullptr) return {};
    std::vector<std::string> listed;
    for (DWORD i = 0; i < count; ++i)
        if (options[i] != nullptr) listed.emplace_back(options[i]);
    return listed;
}

bool HasOption(IPrintCoreHelper* core, const char* feature, const std::string& option)
{
    const std::vector<std::string> options = OptionsOf(core, feature);
    return std::find(options.begin(), options.end(), option) != options.end();
}

// The data file's page size of the devmode's marked paper number: a custom
// size (DMPAPER_USER) with a width and a length, or the page size whose
// spooler form is the built-in form of that number. Empty when there is
// none.
std::string PageSizeOfPaperNumber(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode)
{
    if ((devmode->dmFields & DM_PAPERSIZE) == 0 || devmode->dmPaperSize <= 0) return {};
    if (devmode->dmPaperSize == DMPAPER_USER)
        return devmode->dmPaperWidth > 0 && devmode->dmPaperLength > 0 && HasOption(core, kPaperFeature, kCustomPaper)
                   ? kCustomPaper
                   : std::string();
    const std::vector<Form> forms = SpoolerForms(printer);
    for (const std::string& option : OptionsOf(core, kPaperFeature)) {
        const Form* form = FormOfPageSize(core, forms, option.c_str());
        if (form != nullptr && form->paperNumber == devmode->dmPaperSize) return option;
    }
    return {};
}

// The data file's page size whose name (or display name) is the devmode's
// marked form name; empty when there is none.
std::string PageSizeOfFormName(IPrintCoreHelperPS* core, const DEVMODEW* devmode)
{
    if ((devmode->dmFields & DM_FORMNAME) == 0 || devmode->dmFormName[0] == 0) return {};
    const std::u16string form(devmode->dmFormName,
                              std::find(devmode->dmFormName, devmode->dmFormName + CCHFORMNAME, u'\0'));
    const std::string name = machine::ToUtf8(form);
    for (const std::string& option : OptionsOf(core, kPaperFeature))
        if (name == option || name == OptionText(core, kPaperFeature, option.c_str())) return option;
    return {};
}

// The data file's page size of the devmode's marked paper: its number, as
// an application sets it, names it first; a form name the data file knows
// names it when the number names none. Empty when neither does.
std::string PageSizeOfPublicPaper(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode)
{
    std::string paper = PageSizeOfPaperNumber(printer, core, devmode);
    if (paper.empty()) paper = PageSizeOfFormName(core, devmode);
    return paper;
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
        const std::vector<std::string> sources = OptionsOf(core, kSourceFeature);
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
    if (const std::string* resolution = changed("Resolution")) {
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

void CoreFollowsPublicFields(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    std::vector<std::pair<std::string, std::string>> wanted;
    if ((devmode->dmFields & DM_DUPLEX) != 0)
        for (const FieldOption& known : kDuplexOptions)
            if (devmode->dmDuplex == known.value) wanted.emplace_back(kDuplexFeature, known.option);
    if ((devmode->dmFields & DM_COLOR) != 0 && now.count(kColourFeature) != 0) {
        // A colour devmode asks for the first colour mode of the data file
        // that is not gray, and only of a core that prints in gray.
        const bool isGray = now.at(kColourFeature) == kGrayMode;
        if (devmode->dmColor == DMCOLOR_MONOCHROME && !isGray) wanted.emplace_back(kColourFeature, kGrayMode);
        if (devmode->dmColor == DMCOLOR_COLOR && isGray)
            for (const std::string& mode : OptionsOf(core, kColourFeature))
                if (mode != kGrayMode) {
                    wanted.emplace_back(kColourFeature, mode);
                    break;
                }
    }
    if ((devmode->dmFields & DM_DEFAULTSOURCE) != 0 && devmode->dmDefaultSource >= kFirstSourceNumber) {
        const std::vector<std::string> sources = OptionsOf(core, kSourceFeature);
        const auto index = static_cast<std::size_t>(devmode->dmDefaultSource - kFirstSourceNumber);
        if (index < sources.size()) wanted.emplace_back(kSourceFeature, sources[index]);
    }
    if ((devmode->dmFields & DM_PRINTQUALITY) != 0 && devmode->dmPrintQuality > 0)
        wanted.emplace_back("Resolution", std::to_string(devmode->dmPrintQuality) + "dpi");
    const std::string paper = PageSizeOfPublicPaper(printer, core, devmode);
    if (!paper.empty()) wanted.emplace_back(kPaperFeature, paper);
    for (const auto& [feature, option] : wanted) TakeOption(core, now, feature, option);
}

bool CoreFollowsPublicPaper(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode)
{
    const std::string paper = PageSizeOfPublicPaper(printer, core, devmode);
    if (paper.empty() || !TakeOption(core, ReadCoreOptions(core, nullptr, 0), kPaperFeature, paper)) return false;
    FollowPaper(printer, core, devmode, paper);
    return true;
}

void PaperFollowsCustomSize(IPrintCoreHelper* core, DEVMODEW* devmode, std::int32_t width, std::int32_t length)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    const auto paper = now.find(kPaperFeature);
    if (paper == now.end() || paper->second != kCustomPaper || width <= 0 || length <= 0) return;
    devmode->dmPaperWidth = static_cast<short>(width);
    devmode->dmPaperLength = static_cast<short>(length);
}

}  // namespace host
