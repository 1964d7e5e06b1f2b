#include "host/coredriver/corepublicdevmode.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "devmodehandler.h"
#include "dxd/dxdsingleton.h"
#include "forms.h"
#include "machine/machine.h"
#include "profile/preconfiginfo.h"
#include "routines/keywordmap.h"
#include "routines/publicfields.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "win/devmode.h"
#include "win/spooler.h"

namespace host {
namespace {

using Kvpf::CoreFieldOption;

// The core driver's keyword and options of a described public field under
// the printer's description, each option with the field value it gives.
struct DescribedCore {
    std::string feature;
    std::vector<CoreFieldOption> options;
};

DescribedCore DescribedCoreOf(HANDLE printer, const Kvpf::DescribedPublicField& field)
{
    Kvpf::CDeviceDescription_PlugIn* description = Kvpf::CDXDSingleton::GetInstance()->GetDxd(printer);
    if (description == nullptr) return {};
    const Kvpf::CKeywordMap& map = description->KeywordMap(false);
    return {Kvpf::CoreFeatureOf(map, field), Kvpf::CoreOptionsOf(map, field)};
}

// The option whose name (its core option, or the description's option)
// is `text`; null when none is.
const CoreFieldOption* FindOption(const std::vector<CoreFieldOption>& options, std::string CoreFieldOption::*name,
                                  const std::string& text)
{
    for (const CoreFieldOption& known : options)
        if (known.*name == text) return &known;
    return nullptr;
}

// Sets the public two-sided field to the value of the core's "Duplex"
// option; an option without a value leaves the devmode as it is.
void SetPublicDuplex(DEVMODEW* devmode, const std::vector<CoreFieldOption>& duplexes, const std::string& option)
{
    if (const CoreFieldOption* known = FindOption(duplexes, &CoreFieldOption::coreOption, option)) {
        devmode->dmDuplex = static_cast<short>(known->value);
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
    const std::string text = OptionText(core, "PageSize", option);
    for (const Form& form : forms) {
        const std::string name = machine::ToUtf8(form.name);
        if (name == option || (!text.empty() && name == text)) return &form;
    }
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetOptionAttribute("PageSize", option, "PaperDimension", &type, &data, &size) != S_OK ||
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
    if (option == "CustomPageSize") {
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

bool HasOption(IPrintCoreHelperPS* core, const char* feature, const std::string& option)
{
    LPCSTR* options = nullptr;
    DWORD count = 0;
    if (core->EnumOptions(feature, &options, &count) != S_OK || options == nullptr) return false;
    for (DWORD i = 0; i < count; ++i)
        if (options[i] != nullptr && option == options[i]) return true;
    return false;
}

// The job fields of the public model; the paper's fields are marked by
// FollowPaper.
constexpr const Kvpf::PublicField* kJobFields[] = {
    Kvpf::FindPublicField("Orientation"), Kvpf::FindPublicField("AppZoomValue"), Kvpf::FindPublicField("Copies"),
    Kvpf::FindPublicField("InputBin"),    Kvpf::FindPublicField("PrintQuality"), Kvpf::FindPublicField("ColorMode"),
    Kvpf::FindPublicField("Duplex"),      Kvpf::FindPublicField("YResolution"),  Kvpf::FindPublicField("TTOption"),
    Kvpf::FindPublicField("Collate"),     Kvpf::FindPublicField("ICMMethod"),    Kvpf::FindPublicField("ICMIntent"),
    Kvpf::FindPublicField("PaperType")};
static_assert(std::find(std::begin(kJobFields), std::end(kJobFields), nullptr) == std::end(kJobFields),
              "every job field is a field of the public field table");

const Kvpf::PublicField* FindJobField(const std::string& keyword)
{
    for (const Kvpf::PublicField* field : kJobFields)
        if (keyword == field->keyword) return field;
    return nullptr;
}

}  // namespace

DWORD PublicFieldBit(const std::string& field)
{
    const Kvpf::PublicField* row = FindJobField(field);
    return row != nullptr ? row->bit : 0;
}

void MarkSetPublicFields(DEVMODEW* devmode, const DEVMODEW& before)
{
    const auto* now = reinterpret_cast<const BYTE*>(devmode);
    const auto* old = reinterpret_cast<const BYTE*>(&before);
    for (const Kvpf::PublicField* row : kJobFields)
        if (std::memcmp(now + row->offset, old + row->offset, row->size) != 0) devmode->dmFields |= row->bit;
}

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

void PublicFieldsFollowCore(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, const CoreOptions* before)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    const auto changed = [&](const char* feature) -> const std::string* {
        const auto found = now.find(feature);
        if (found == now.end()) return nullptr;
        if (before != nullptr) {
            const auto old = before->find(feature);
            if (old != before->end() && old->second == found->second) return nullptr;
        }
        return &found->second;
    };
    if (const std::string* paper = changed("PageSize")) FollowPaper(printer, core, devmode, *paper);
    const DescribedCore duplexes = DescribedCoreOf(printer, Kvpf::kDescribedDuplex);
    if (const std::string* duplex = changed(duplexes.feature.c_str())) SetPublicDuplex(devmode, duplexes.options, *duplex);
    const DescribedCore modes = DescribedCoreOf(printer, Kvpf::kDescribedColour);
    if (const std::string* color = changed(modes.feature.c_str())) {
        // Every colour mode but a gray one prints in colour.
        const CoreFieldOption* known = FindOption(modes.options, &CoreFieldOption::coreOption, *color);
        devmode->dmColor = static_cast<short>(known != nullptr ? known->value : DMCOLOR_COLOR);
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

std::string InitialPaper() { return Kvpf::CDevmodeHandler::IsUsMeasure() ? "Letter" : "A4"; }

void ResolveInitialDefaults(HANDLE printer, IPrintCoreHelperPS* core, DEVMODEW* devmode, DWORD size)
{
    const auto select = [&](const char* feature, const std::string& option) {
        if (!HasOption(core, feature, option)) return false;
        const PRINT_FEATURE_OPTION pair{feature, option.c_str()};
        DWORD written = 0, result = 0;
        return core->SetOptions(devmode, size, FALSE, &pair, 1, &written, &result) == S_OK;
    };
    const std::string paper = InitialPaper();
    if (select("PageSize", paper)) FollowPaper(printer, core, devmode, paper);
    std::string colour;
    const Kvpf::CPreConfigInfo preConfig(printer);
    if (!preConfig.GetEnforcedOption(Kvpf::kDescribedColour.feature, colour))
        preConfig.GetDefaultOption(Kvpf::kDescribedColour.feature, colour);
    const DescribedCore modes = DescribedCoreOf(printer, Kvpf::kDescribedColour);
    const CoreFieldOption* mode = FindOption(modes.options, &CoreFieldOption::option, colour);
    if (mode != nullptr && select(modes.feature.c_str(), mode->coreOption)) {
        devmode->dmColor = static_cast<short>(mode->value);
        devmode->dmFields |= DM_COLOR;
    }
    // The two-sided printing the printer was set up with, as the sheet
    // applies it to a new user's settings.
    const std::string duplex = Kvpf::CDevmodeHandler::PreConfiguredCoreDuplex(printer, true);
    const DescribedCore duplexes = DescribedCoreOf(printer, Kvpf::kDescribedDuplex);
    if (!duplex.empty() && select(duplexes.feature.c_str(), duplex)) SetPublicDuplex(devmode, duplexes.options, duplex);
}

void CoreFollowsPublicFields(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    std::vector<std::pair<std::string, std::string>> wanted;
    if ((devmode->dmFields & DM_DUPLEX) != 0) {
        const DescribedCore duplexes = DescribedCoreOf(printer, Kvpf::kDescribedDuplex);
        for (const CoreFieldOption& known : duplexes.options)
            if (devmode->dmDuplex == known.value) wanted.emplace_back(duplexes.feature, known.coreOption);
    }
    const DescribedCore modes = DescribedCoreOf(printer, Kvpf::kDescribedColour);
    if ((devmode->dmFields & DM_COLOR) != 0 && now.count(modes.feature) != 0) {
        // A colour devmode asks for the colour mode proper, not the
        // automatic one, and only of a core that prints in gray.
        const CoreFieldOption* gray = FindOption(modes.options, &CoreFieldOption::option, "Gray");
        const CoreFieldOption* colour = FindOption(modes.options, &CoreFieldOption::option, "Color");
        const bool isGray = gray != nullptr && now.at(modes.feature) == gray->coreOption;
        if (gray != nullptr && devmode->dmColor == DMCOLOR_MONOCHROME && !isGray)
            wanted.emplace_back(modes.feature, gray->coreOption);
        if (colour != nullptr && devmode->dmColor == DMCOLOR_COLOR && isGray)
            wanted.emplace_back(modes.feature, colour->coreOption);
    }
    if ((devmode->dmFields & DM_PRINTQUALITY) != 0 && devmode->dmPrintQuality > 0)
        wanted.emplace_back("Resolution", std::to_string(devmode->dmPrintQuality) + "dpi");
    if ((devmode->dmFields & DM_FORMNAME) != 0 && devmode->dmFormName[0] != 0) {
        const std::u16string form(devmode->dmFormName,
                                  std::find(devmode->dmFormName, devmode->dmFormName + CCHFORMNAME, u'\0'));
        const std::string name = machine::ToUtf8(form);
        LPCSTR* options = nullptr;
        DWORD count = 0;
        if (core->EnumOptions("PageSize", &options, &count) == S_OK && options != nullptr)
            for (DWORD i = 0; i < count; ++i)
                if (options[i] != nullptr && (name == options[i] || name == OptionText(core, "PageSize", options[i])))
                    wanted.emplace_back("PageSize", options[i]);
    }
    for (const auto& [feature, option] : wanted) {
        const auto current = now.find(feature);
        if (current == now.end() || current->second == option || !HasOption(core, feature.c_str(), option)) continue;
        const PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
        DWORD written = 0, result = 0;
        core->SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result);
    }
}

void PaperFollowsCustomSize(IPrintCoreHelper* core, DEVMODEW* devmode, std::int32_t width, std::int32_t length)
{
    const CoreOptions now = ReadCoreOptions(core, nullptr, 0);
    const auto paper = now.find("PageSize");
    if (paper == now.end() || paper->second != "CustomPageSize" || width <= 0 || length <= 0) return;
    devmode->dmPaperWidth = static_cast<short>(width);
    devmode->dmPaperLength = static_cast<short>(length);
}

}  // namespace host
