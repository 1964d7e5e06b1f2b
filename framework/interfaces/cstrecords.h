// The records in which the constraint engine hands its answers back: the
// caller creates one (usually on the stack), passes it in, reads it and lets
// it go. Plain data; every list keeps its entries in the order they were
// added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kvpf {

// Constraint action codes that the settings model reads.
enum CstActionCode : std::int32_t {
    kCstActionNone = 0,
    kCstActionNotAllowed = 5,
    kCstActionDimOut = 8,
    kCstActionHide = 9,
};

// One (feature, option) entry of a result record with the code of the line
// that recorded it (0 in the final solutions).
struct CstEntry {
    std::string feature;
    std::string option;
    std::int32_t code = 0;
};

using CstEntryList = std::vector<CstEntry>;

// The features constrained as a whole: at most one entry per feature.
struct CCstFeaturesInfo {
    struct Item {
        std::string feature;
        std::int32_t code = 0;
    };
    std::vector<Item> items;

    const std::vector<Item>& GetItems() const { return items; }
};

// The constrained options of one feature: at most one entry per option.
struct CCstOptionsInfo {
    struct Item {
        std::string option;
        std::int32_t code = 0;
        std::string messageName;
    };
    std::vector<Item> items;

    const std::vector<Item>& GetItems() const { return items; }
};

// The outcome of checking one selection.
struct CWhyCstInfo {
    // The highest code of the constraint lines that fired.
    std::int32_t action = kCstActionNone;
    // The settings that take part in the constraint, with the value their
    // feature had; at most one entry per feature.
    CstEntryList causes;
    // The changes asked for by the lines that fired.
    CstEntryList solutions;
    // The message of the last line that fired.
    std::string messageName;
    // Feature and value of each macro switch seen.
    CstEntryList switchValues;

    std::int32_t GetAction() const { return action; }
    const CstEntryList& GetCauses() const { return causes; }
    const CstEntryList& GetSolutions() const { return solutions; }
};

// The changes that resolving a selection needs.
struct CFinalSolutionsInfo {
    // At most one entry per feature.
    CstEntryList items;
    // The resolved changes touch features locked by customization.
    bool lockWarning = false;
    // One of those locked features is an installable option.
    bool installableOptionWarning = false;
    // The lock check put a replacement paper size into the items.
    bool replacement = false;

    const CstEntryList& GetItems() const { return items; }
};

}  // namespace Kvpf
