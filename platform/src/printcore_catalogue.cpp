// Reading a PostScript printer data file into a core catalogue.
#include "printcore_catalogue.h"

#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

// Carriage returns count as blank too: getline splits at '\n' only, so a file with CRLF line ends
// leaves a '\r' on each line, which would otherwise hide a closing quote.
std::string Trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string Unquote(const std::string& value)
{
    // Strips one pair of quotes, and only when both ends have one. The size check keeps a lone
    // quote, which is front and back at once, from being cut as a pair.
    std::string v = Trim(value);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

// "Key opt/Text" -> key, option and text; the key keeps no '*'.
void SplitKeyPart(const std::string& part, std::string& key, std::string& option, std::string& text)
{
    std::size_t space = part.find_first_of(" \t");
    // For "PageSize A4/A4 Sheet" this gives key "PageSize", option "A4" and text "A4 Sheet". With
    // no blank, npos makes substr take the whole part as key, and option and text come out empty.
    key = part.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : Trim(part.substr(space));
    std::size_t slash = rest.find('/');
    option = Trim(rest.substr(0, slash));
    text = slash == std::string::npos ? std::string() : Trim(rest.substr(slash + 1));
}

// The pointer leads into catalogue.features, so it holds only until the next push_back there. Null
// when no feature has the keyword.
CoreFeature* Find(CoreCatalogue& catalogue, const std::string& keyword)
{
    for (CoreFeature& f : catalogue.features)
        if (f.keyword == keyword) return &f;
    return nullptr;
}

std::string StripStar(const std::string& s) { return !s.empty() && s[0] == '*' ? s.substr(1) : s; }

// A PickOne feature whose options are shown by their keywords.
void AddPickOne(CoreCatalogue& catalogue, const char* keyword, std::vector<std::string> options,
                const char* defaultOption)
{
    // Neither a repeated keyword nor a default missing from the options is checked here; the
    // caller must pass consistent values.
    CoreFeature f;
    f.keyword = keyword;
    f.text = keyword;
    f.uiType = "PickOne";
    f.defaultOption = defaultOption;
    for (std::string& o : options) f.options.push_back({o, o, {}});
    catalogue.features.push_back(std::move(f));
}

}  // namespace

// Works in one pass, with the current group as running state. Order in the file matters: options,
// defaults and order entries attach only to a feature whose OpenUI line has already been read. The
// custom page size and the default fallback wait until the whole text is read.
CoreCatalogue ParsePrinterDataFile(const std::string& text)
{
    CoreCatalogue catalogue;
    std::istringstream in(text);
    std::string line;
    std::string group;
    bool customPageSize = false;
    std::string customPageSizeCode;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[0] != '*' || line[1] == '%') continue;
        // The first colon ends the key part; later ones stay in the value. Lines without a colon,
        // such as a closing "*End", are dropped.
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string keyPart = Trim(line.substr(1, colon - 1));
        std::string value = Trim(line.substr(colon + 1));
        // A quoted value that does not close on its line runs on.
        if (!value.empty() && value.front() == '"' && (value.size() == 1 || value.back() != '"')) {
            std::string more;
            while (std::getline(in, more)) {
                // Each further line is trimmed, so its indentation is lost, but the line break is
                // kept. The value ends at the first line holding a quote anywhere, or at the end
                // of the text.
                value += '\n' + Trim(more);
                if (more.find('"') != std::string::npos) break;
            }
        }
        std::string key, option, optionText;
        SplitKeyPart(keyPart, key, option, optionText);

        if (key == "OpenGroup") {
            group = Trim(value.substr(0, value.find('/')));
        } else if (key == "CloseGroup") {
            group.clear();
        } else if (key == "OpenUI") {
            // "*OpenUI *Feature/Text: PickOne"
            CoreFeature feature;
            feature.keyword = StripStar(option);
            feature.text = optionText.empty() ? feature.keyword : optionText;
            feature.uiType = value;
            feature.group = group;
            // The first declaration of a feature wins; options under a repeated one are added to
            // the first.
            if (!feature.keyword.empty() && Find(catalogue, feature.keyword) == nullptr)
                catalogue.features.push_back(std::move(feature));
        } else if (key == "OrderDependency") {
            // "*OrderDependency: 10 AnySetup *Feature"
            std::istringstream parts(value);
            std::string number, section, feature;
            parts >> number >> section >> feature;
            // A line with too few words leaves the feature name empty, which finds nothing, as no
            // feature is stored without a keyword.
            if (CoreFeature* f = Find(catalogue, StripStar(feature))) {
                f->orderValue = std::strtod(number.c_str(), nullptr);
                f->orderSection = section;
                f->hasOrder = true;
            }
        } else if (key == "UIConstraints") {
            std::istringstream parts(value);
            std::vector<std::string> words;
            for (std::string w; parts >> w;) words.push_back(w);
            // Four words, or three/two when an option is left out.
            CoreConstraint c;
            std::size_t i = 0;
            // Reads an optional starred feature, then an optional plain option, moving i past what
            // it used. "*Duplex *InputBin Manual" gives Duplex with an empty option, then InputBin
            // with Manual.
            auto take = [&](std::string& feature, std::string& opt) {
                if (i < words.size() && words[i][0] == '*') feature = StripStar(words[i++]);
                if (i < words.size() && words[i][0] != '*') opt = words[i++];
            };
            take(c.featureA, c.optionA);
            take(c.featureB, c.optionB);
            // The features need not be declared yet, as they are kept by name only.
            if (!c.featureA.empty() && !c.featureB.empty()) catalogue.constraints.push_back(c);
        } else if (key == "PaperDimension" && !option.empty()) {
            catalogue.paperDimensions[option] = Unquote(value);
        } else if (key == "ImageableArea" && !option.empty()) {
            catalogue.imageableAreas[option] = Unquote(value);
        } else if (key == "ParamCustomPageSize" && !option.empty()) {
            catalogue.customSizeParams[option] = Trim(value);
        } else if (key == "CustomPageSize" && option == "True") {
            // A printer that takes custom sizes lists them as one more page
            // size, as the core driver shows it.
            customPageSize = true;
            customPageSizeCode = Unquote(value);
        } else if (key.rfind("Default", 0) == 0 && option.empty() && Find(catalogue, key.substr(7)) != nullptr) {
            // "DefaultPageSize" less its first seven characters names the feature PageSize. When
            // no such feature is declared yet, the line goes on to the globals under its full key.
            Find(catalogue, key.substr(7))->defaultOption = value;
        } else if (CoreFeature* f = Find(catalogue, key); f != nullptr && !option.empty()) {
            f->options.push_back({option, optionText.empty() ? option : optionText, Unquote(value)});
        } else if (option.empty() && catalogue.globals.count(key) == 0) {
            // The first value of a repeated keyword stays, unlike the paper maps above, where the
            // last one wins.
            catalogue.globals[key] = Unquote(value);
        }
    }
    // Done before the fallback below, so that a default of "CustomPageSize" counts as known.
    // Without a PageSize feature the entry is dropped.
    if (customPageSize) {
        if (CoreFeature* pageSize = Find(catalogue, "PageSize"))
            pageSize->options.push_back({"CustomPageSize", "Custom Page Size", customPageSizeCode});
    }
    // A default that names no option falls back to the first option.
    for (CoreFeature& f : catalogue.features) {
        bool known = false;
        for (const CoreOption& o : f.options) known = known || o.keyword == f.defaultOption;
        // With options A4 and Legal and a default of Letter, the default becomes A4. A feature
        // without options keeps what it had.
        if (!known && !f.options.empty()) f.defaultOption = f.options.front().keyword;
    }
    return catalogue;
}

// Appends without looking for existing entries, so call it once per catalogue, after parsing,
// since the parser returns a new one.
void AddPostScriptCoreFeatures(CoreCatalogue& catalogue)
{
    AddPickOne(catalogue, "%AddEuro", {"True", "False"}, "True");
    AddPickOne(catalogue, "%PageOrder", {"FrontToBack", "BackToFront"}, "FrontToBack");
    AddPickOne(catalogue, "%CtrlDAfter", {"True", "False"}, "False");
    AddPickOne(catalogue, "%OutputFormat", {"Speed", "Portability", "EPS", "Archive"}, "Speed");
    AddPickOne(catalogue, "%PagePerSheet", {"1", "2", "4", "6", "9", "16", "Booklet"}, "1");
    AddPickOne(catalogue, "%PagesOnSheetOrder", {"RightThenDown", "LeftThenDown", "DownThenRight", "DownThenLeft"},
               "RightThenDown");
}

CoreCatalogue UnidrvTestCatalogue()
{
    CoreCatalogue catalogue;
    AddPickOne(catalogue, "Orientation", {"PORTRAIT", "LANDSCAPE_CC90"}, "PORTRAIT");
    AddPickOne(catalogue, "PaperSize", {"LETTER", "A4", "LEGAL"}, "LETTER");
    AddPickOne(catalogue, "InputBin", {"AUTO", "UPPER", "MANUAL"}, "AUTO");
    AddPickOne(catalogue, "Duplex", {"NONE", "VERTICAL", "HORIZONTAL"}, "NONE");
    AddPickOne(catalogue, "ColorMode", {"Mono", "Color"}, "Color");
    // Rules out only this pair: MANUAL with HORIZONTAL stays allowed, and the defaults AUTO and
    // NONE do not conflict.
    catalogue.constraints.push_back({"InputBin", "MANUAL", "Duplex", "VERTICAL"});
    return catalogue;
}

}  // namespace platform
