// describe: loads a printer's device description through the description
// cache, as the plug-ins do, and prints its features, options and defaults.
#include <algorithm>
#include <memory>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "dxd/ddattribute.h"
#include "dxd/devicedescription.h"
#include "dxd/dxdaccess.h"
#include "dxd/dxdsingleton.h"
#include "profile/preconfiginfo.h"
#include "resources/resourcehandler.h"
#include "routines/queryroutines.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "host/commands.h"
#include "host/delayed_print.h"
#include "host/coredriver/corepublicdevmode.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/utf8_text.h"
#include "machine/machine.h"

namespace host {
namespace {

using Kvpf::CDeviceDescription_PlugIn;
using Kvpf::DxdNodeHandle;

// The value texts of the children of a node with the key.
std::vector<std::string> ChildValues(CDeviceDescription_PlugIn& dxd, const DxdNodeHandle* parent, const char* key)
{
    const char* const* values = nullptr;
    DWORD count = 0;
    std::vector<std::string> out;
    if (dxd.EnumChildValues(parent, &values, &count, key, false) != S_OK || values == nullptr) return out;
    for (DWORD i = 0; i < count && values[i] != nullptr; ++i) out.emplace_back(values[i]);
    return out;
}

// The first child value with the key, or empty.
bool ChildValue(CDeviceDescription_PlugIn& dxd, const DxdNodeHandle* parent, const char* key, std::string& value)
{
    const char* text = nullptr;
    DWORD size = 0;
    if (dxd.GetChildValue(parent, &text, &size, key, 0) != S_OK || text == nullptr) return false;
    value = text;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What describe needs besides the description: the resource texts and the
// driver's pre-configuration.
struct DescribeContext {
    CDeviceDescription_PlugIn& dxd;
    Kvpf::CResourceHandler& resources;
    const Kvpf::CPreConfigInfo& preConfig;
};

// The display name of a node: the resource text its "*rcNameID:" names, else
// its "*Name:".
std::string DisplayName(const DescribeContext& ctx, const DxdNodeHandle* node)
{
    std::string reference;
    std::u16string text;
    if (ChildValue(ctx.dxd, node, "*rcNameID:", reference) &&
        Kvpf::LoadReferencedText(ctx.dxd, ctx.resources, reference.c_str(), text))
        return ShownName(Kvpf::WideToUtf8(text));
    std::string name;
    ChildValue(ctx.dxd, node, "*Name:", name);
    return name;
}

// The pre-configuration's part in a feature, as a note for its heading line.
std::string PreConfigNote(const DescribeContext& ctx, const std::string& keyword)
{
    std::string note;
    std::string option;
    if (ctx.preConfig.GetEnforcedOption(keyword, option))
        note += "locked to " + option + " by the profile";
    else if (ctx.preConfig.GetDefaultOption(keyword, option))
        note += "default " + option + " from the profile";
    auto display = ctx.preConfig.DisplayMap().find(keyword);
    if (display != ctx.preConfig.DisplayMap().end() && display->second != "SHOW")
        note += std::string(note.empty() ? "" : "; ") + (display->second == "HIDE" ? "hidden" : "dimmed");
    return note.empty() ? note : "  [" + note + "]";
}

// The model id and the code page of the description's texts under the
// default feature set.
void DescribeModelId(CDeviceDescription_PlugIn& dxd, std::ostream& out)
{
    Kvpf::CDXDAccess access(&dxd);
    std::string featureSet;
    std::vector<std::string> codePage;
    DxdNodeHandle feature, option;
    if (access.FindChild(nullptr, "*Feature:", "pfsst_FeatureSet", &feature) &&
        (access.GetChildValue(&feature, "*DefaultOption:", 0, featureSet) ||
         access.GetChildValue(&feature, "*Option:", 0, featureSet)) &&
        access.FindChild(&feature, "*Option:", featureSet, &option))
        access.GetValuesToVector(&option, "*CodePage:", codePage);
    const WORD id = Kvpf::GetDxdModelId(&dxd);
    std::ostringstream hex;
    hex << "0x" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << id;
    out << "Model id: " << hex.str() << " (" << id << "); description code page "
        << Kvpf::CodePageFromAttribute(codePage);
    if (!featureSet.empty()) out << " (feature set " << featureSet << ")";
    out << "\n";
}

void DescribeFeature(const DescribeContext& ctx, const std::string& keyword, std::ostream& out)
{
    CDeviceDescription_PlugIn& dxd = ctx.dxd;
    DxdNodeHandle feature;
    if (dxd.FindChild(nullptr, &feature, "*Feature:", keyword.c_str()) != S_OK) return;
    std::string inputType;
    std::string defaultOption;
    const std::string name = DisplayName(ctx, &feature);
    ChildValue(dxd, &feature, "*InputType:", inputType);
    const bool hasDefault = ChildValue(dxd, &feature, "*DefaultOption:", defaultOption);
    const std::vector<std::string> options = ChildValues(dxd, &feature, "*Option:");
    if (!hasDefault && !options.empty()) defaultOption = options.front();
    // A new devmode takes the paper of the user's measure, and a few
    // features their default of the user's locale, whatever the description
    // names: the mark shows the option every other road starts from.
    std::string localDefault = keyword == "PaperSize" ? InitialPaper() : std::string();
    if (const char* local = Kvpf::LocaleDefaultOption(keyword.c_str())) localDefault = local;
    const bool byLocale =
        !localDefault.empty() && std::find(options.begin(), options.end(), localDefault) != options.end();
    if (byLocale) defaultOption = localDefault;

    out << keyword;
    if (!name.empty()) out << "  " << Quoted(name);
    out << PreConfigNote(ctx, keyword) << (byLocale ? "  [default by the user's locale]" : "") << "\n";
    if (options.empty()) {
        out << "    " << (inputType.empty() ? std::string("value") : inputType) << ", default "
            << Quoted(defaultOption) << TimeNote(keyword, defaultOption) << "\n";
        return;
    }
    size_t width = 0;
    for (const std::string& o : options) width = std::max(width, o.size());
    for (const std::string& option : options) {
        out << (option == defaultOption ? "  * " : "    ") << option;
        DxdNodeHandle node;
        std::string optionName;
        if (dxd.FindChild(&feature, &node, "*Option:", option.c_str()) == S_OK &&
            !(optionName = DisplayName(ctx, &node)).empty())
            out << std::string(width - option.size() + 2, ' ') << optionName;
        out << "\n";
    }
}

std::string Milliseconds(double ms)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << ms << " ms";
    return s.str();
}

}  // namespace

std::string DescriptionLoadFailure(const std::string& printerName, const std::u16string& errorFile,
                                   const std::string& errorText)
{
    // The file being loaded, unless the error already starts with a file of
    // its folder: parse errors name the file (an included one, too) and the
    // line at fault.
    const std::string file = machine::ToUtf8(errorFile);
    const std::string folder = file.substr(0, file.rfind('\\') + 1);
    const bool named = !folder.empty() && errorText.compare(0, folder.size(), folder) == 0;
    const std::string where = file.empty() || named ? std::string() : file + ": ";
    return "the device description of " + ShownText(printerName) + " cannot be loaded: " +
           ControlBytesShown(where + (errorText.empty() ? std::string("unknown error") : errorText));
}

int RunDescribe(const Arguments& args, std::ostream& out)
{
    const std::string& printerName = args[0];
    const win::ScopedPrinter printer = OpenPrinterOrThrow(printerName, PRINTER_ACCESS_USE);

    // The printer is bound once; everything below reads from its context.
    const std::unique_ptr<Kvpf::CPrinterContext> context = Kvpf::CPrinterContext::Bind(printer.get());
    const Kvpf::DxdLoadInfo& info = context->LoadInfo();
    CDeviceDescription_PlugIn* dxd = context->Description();
    if (dxd == nullptr) throw HostError(DescriptionLoadFailure(printerName, info.errorFile, info.errorText));

    std::vector<std::string> features = ChildValues(*dxd, nullptr, "*Feature:");
    std::string model;
    ChildValue(*dxd, nullptr, "*ModelName:", model);
    out << "Printer: " << printerName << "\n";
    if (info.origin == Kvpf::DxdOrigin::CacheFile) {
        out << "Description: loaded from the cache file " << machine::ToUtf8(info.cachePath) << " in "
            << Milliseconds(info.milliseconds) << "\n";
    } else {
        out << "Description: parsed from the text files and compiled in " << Milliseconds(info.milliseconds);
        if (info.cachePath.empty())
            out << " (no cache file could be written)\n";
        else
            out << "; cache written to " << machine::ToUtf8(info.cachePath) << "\n";
    }
    const auto shown = std::count_if(features.begin(), features.end(), [](const std::string& f) { return f != "RESDLL"; });
    out << "Model: " << (model.empty() ? std::string("(unnamed)") : model) << ", " << shown
        << " features (* marks the default)\n";
    DescribeModelId(*dxd, out);
    Kvpf::CResourceHandler resources(dxd->GetDirectory());
    const Kvpf::CPreConfigInfo preConfig(context->ProfilePath(), context->DriverName());
    for (const std::string& line : preConfig.RefusedLines()) {
        out << "warning: " << machine::ToUtf8(preConfig.ProfilePath()) << ", section ["
            << machine::ToUtf8(preConfig.SectionName()) << "]: refused the pre-configuration line " << ListedText(line)
            << " (a value is an option keyword or a number)\n";
    }
    const DescribeContext ctx{*dxd, resources, preConfig};
    for (const std::string& keyword : features) {
        if (keyword == "RESDLL") continue;  // names the resource libraries, not a setting
        out << "\n";
        DescribeFeature(ctx, keyword, out);
    }
    return kExitOk;
}

}  // namespace host
