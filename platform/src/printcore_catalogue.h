// What a core driver knows of its printer: features with options, defaults,
// groups, order and constraints, and the data file's main keywords. The
// PostScript core reads it from the printer's data file; the Unidrv core
// builds a fixed one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct CoreOption {
    std::string keyword;
    std::string text;        // translation text; the keyword when none
    std::string invocation;  // the PostScript code, quotes removed
};

struct CoreFeature {
    std::string keyword;  // without the '*'
    std::string text;
    std::string uiType;   // PickOne, PickMany, Boolean
    std::string group;    // the *OpenGroup it is declared in, or empty
    std::string defaultOption;
    std::string orderSection;  // *OrderDependency section, e.g. AnySetup
    double orderValue = 0;
    bool hasOrder = false;
    std::vector<CoreOption> options;
};

// "*UIConstraints: *A a *B b": feature A at option a excludes B at b; an
// empty option stands for every option but None, False and Off.
struct CoreConstraint {
    std::string featureA, optionA, featureB, optionB;
};

struct CoreCatalogue {
    std::vector<CoreFeature> features;
    std::vector<CoreConstraint> constraints;
    std::map<std::string, std::string> globals;  // main keyword (no '*') -> value, quotes removed
    // Per PageSize option: "*PaperDimension" ("width height") and
    // "*ImageableArea" ("llx lly urx ury"), in points, quotes removed.
    std::map<std::string, std::string> paperDimensions;
    std::map<std::string, std::string> imageableAreas;
    // "*ParamCustomPageSize" by parameter name: "order type min max".
    std::map<std::string, std::string> customSizeParams;
};

// Parses a PostScript printer data file's text. Lines it does not know are
// skipped; a quoted value may run over several lines.
CoreCatalogue ParsePrinterDataFile(const std::string& text);
// The PostScript core's own features, appended after the file's.
void AddPostScriptCoreFeatures(CoreCatalogue& catalogue);
// The fixed catalogue of the Unidrv core.
CoreCatalogue UnidrvTestCatalogue();

}  // namespace platform
