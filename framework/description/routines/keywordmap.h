// Which of the description's features and options stand for the core
// driver's, read once from the description's keyword maps: a feature's
// "*PPDKeywordMap:" (under the PostScript core) or "*GPDKeywordMap:" (under
// the Unidrv core) names the core's feature it stands for, and each option's
// names the core's option. The description keeps one map per core kind
// (CDeviceDescription_PlugIn::KeywordMap), so every part of the driver that
// translates between the two asks the same object.
//
// Inside the framework: null and false results, no exceptions.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "privatedevmode.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;

class CKeywordMap {
public:
    // A description option -> its core option, in option-name order.
    using OptionMap = std::map<std::string, std::string, std::less<>>;

    // Maps nothing.
    CKeywordMap() = default;
    // Reads every top-level feature of the description (the first of a name
    // counts) under the key of the core: the Unidrv core's for the Unidrv
    // core, the PostScript core's for any other. The description's
    // KeywordMap picks the core for the kind asked (KeywordMapCore).
    CKeywordMap(CDeviceDescription_PlugIn* description, CoreKind core);

    // The keyword-map attribute this map was read from.
    const char* Key() const { return KeyOf(unidrvCore_); }
    static const char* KeyOf(bool unidrvCore) { return unidrvCore ? "*GPDKeywordMap:" : "*PPDKeywordMap:"; }
    bool IsUnidrvCore() const { return unidrvCore_; }

    // Whether the description declares the feature.
    bool HasFeature(std::string_view feature) const;
    // Whether the feature declares the option.
    bool HasOption(std::string_view feature, std::string_view option) const;

    // Feature <-> core feature. The core feature the feature stands for
    // (as the description writes it, possibly empty); null when the feature
    // names none.
    const std::string* FindCoreFeature(std::string_view feature) const;
    // Whether a feature of the description stands for the core's feature.
    bool IsMappedCoreFeature(std::string_view coreFeature) const;
    // The first feature (in description order) that stands for the core's
    // feature; null when none does.
    const std::string* FindFeature(std::string_view coreFeature) const;
    // Whether the feature names a core feature under either core's key: its
    // value is the core driver's to keep, whichever core the printer runs.
    bool MapsOntoEitherCore(std::string_view feature) const;

    // Option <-> core option. The option's core option; null when the option
    // names none.
    const std::string* FindCoreOption(std::string_view feature, std::string_view option) const;
    // The first option (in option-name order) whose core option is the
    // text; null when none is.
    const std::string* FindOption(std::string_view feature, std::string_view coreOption) const;
    // The feature's options that name a core option; null when the
    // description lacks the feature.
    const OptionMap* OptionsOf(std::string_view feature) const;

private:
    struct MappedFeature {
        bool hasCoreFeature = false;
        std::string coreFeature;
        bool eitherCore = false;
        std::vector<std::string> options;  // every option's name, the first of a name
        OptionMap coreOptions;
    };
    const MappedFeature* Find(std::string_view feature) const;
    // Looked up by a view of the name, without making a string of it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    bool unidrvCore_ = false;
    std::unordered_map<std::string, MappedFeature, NameHash, std::equal_to<>> features_;
    // Core feature -> the first feature that stands for it.
    std::map<std::string, std::string, std::less<>> featureOfCore_;
};

}  // namespace Kvpf
