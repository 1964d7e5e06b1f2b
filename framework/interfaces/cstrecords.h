// The records in which the constraint engine hands its answers back: the
// caller creates one (usually on the stack), passes it in, reads it and lets
// it go. Plain data holders; every list keeps its entries in the order they
// were added, and every search compares keywords exactly.
//
// Error style: none; no operation fails.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Kvpf {

// Constraint action codes. Codes 5, 8 and 9 block a selection, codes 1 to 4
// change other settings; where several lines apply the highest code wins.
enum CstActionCode : std::int32_t {
    kCstActionNone = 0,
    kCstActionSilentChange = 1,
    kCstActionChange = 2,
    kCstActionSelectionChange = 3,
    kCstActionSelection = 4,
    kCstActionNotAllowed = 5,
    kCstActionShow = 6,
    kCstActionChecked = 7,
    kCstActionDimOut = 8,
    kCstActionHide = 9,
};

// One (feature, option) entry of a result record with the code of the line
// that recorded it (0 in the final solutions).
struct CstEntry {
    std::string feature;
    std::string option;
    std::int32_t code = 0;

    bool operator==(const CstEntry&) const = default;
};

using CstEntryList = std::vector<CstEntry>;

namespace cstrecords_detail {

// Lays the incoming entries over the existing ones: a counterpart takes the
// incoming entry unless that would lift a blocking code (5 and above) off in
// favour of a lower one; entries without a counterpart follow at the end.
template <typename Item, typename KeyOf>
void MergeItems(std::vector<Item>& existing, const std::vector<Item>& incoming, KeyOf keyOf)
{
    std::vector<Item> appended;
    for (const Item& item : incoming) {
        auto found = std::find_if(existing.begin(), existing.end(),
                                  [&](const Item& own) { return keyOf(own) == keyOf(item); });
        if (found == existing.end()) {
            appended.push_back(item);
            continue;
        }
        if (item.code < kCstActionNotAllowed && found->code >= kCstActionNotAllowed) continue;
        *found = item;
    }
    existing.insert(existing.end(), appended.begin(), appended.end());
}

}  // namespace cstrecords_detail

// The features constrained as a whole: at most one entry per feature.
class CCstFeaturesInfo {
public:
    struct Item {
        std::string feature;
        std::int32_t code = 0;

        bool operator==(const Item&) const = default;
    };

    virtual ~CCstFeaturesInfo() = default;

    virtual const std::vector<Item>& GetItems() const { return items_; }
    // A feature found again keeps the higher of its codes.
    virtual void AddFeature(const std::string& feature, std::int32_t code)
    {
        for (Item& item : items_) {
            if (item.feature == feature) {
                item.code = std::max(item.code, code);
                return;
            }
        }
        items_.push_back({feature, code});
    }
    virtual void Merge(const CCstFeaturesInfo& other)
    {
        cstrecords_detail::MergeItems(items_, other.items_, [](const Item& item) { return item.feature; });
    }
    virtual void Clear() { items_.clear(); }

private:
    std::vector<Item> items_;
};

// The constrained options of one feature: at most one entry per option.
class CCstOptionsInfo {
public:
    struct Item {
        std::string option;
        std::int32_t code = 0;
        std::string messageName;

        bool operator==(const Item&) const = default;
    };

    virtual ~CCstOptionsInfo() = default;

    virtual const std::vector<Item>& GetItems() const { return items_; }
    // An option found again takes a higher code with its message; an equal
    // or lower code changes nothing.
    virtual void AddOption(const std::string& option, std::int32_t code, const std::string& messageName)
    {
        for (Item& item : items_) {
            if (item.option == option) {
                if (item.code < code) {
                    item.code = code;
                    item.messageName = messageName;
                }
                return;
            }
        }
        items_.push_back({option, code, messageName});
    }
    virtual void Merge(const CCstOptionsInfo& other)
    {
        cstrecords_detail::MergeItems(items_, other.items_, [](const Item& item) { return item.option; });
    }

private:
    std::vector<Item> items_;
};

// The outcome of checking one selection.
class CWhyCstInfo {
public:
    virtual ~CWhyCstInfo() = default;

    virtual void Clear()
    {
        causes_.clear();
        solutions_.clear();
        switchValues_.clear();
        action_ = kCstActionNone;
        messageName_.clear();
    }
    // The other lines of each array that fired, with the value their feature
    // had; at most one entry per feature.
    virtual const CstEntryList& GetCauses() const { return causes_; }
    // Feature and value of each macro switch seen, with the code of the line
    // that recorded it.
    virtual const CstEntryList& GetSwitchValues() const { return switchValues_; }
    // The changes asked for by the lines that fired (repeats kept).
    virtual const CstEntryList& GetSolutions() const { return solutions_; }
    // The highest code of the lines that fired.
    virtual std::int32_t GetAction() const { return action_; }
    // The message of the last line that fired.
    virtual const std::string& GetMessageName() const { return messageName_; }
    virtual void SetAction(std::int32_t code) { action_ = code; }
    virtual void SetMessageName(const std::string& name) { messageName_ = name; }
    // A feature that already has a cause keeps its first one.
    virtual void AddCause(const std::string& feature, const std::string& option, std::int32_t code)
    {
        for (const CstEntry& cause : causes_)
            if (cause.feature == feature) return;
        causes_.push_back({feature, option, code});
    }
    virtual void AddSwitchValue(const std::string& feature, const std::string& value, std::int32_t code)
    {
        switchValues_.push_back({feature, value, code});
    }
    virtual void AddSolution(const std::string& feature, const std::string& option, std::int32_t code)
    {
        solutions_.push_back({feature, option, code});
    }

private:
    std::int32_t action_ = kCstActionNone;
    CstEntryList causes_;
    CstEntryList solutions_;
    std::string messageName_;
    CstEntryList switchValues_;
};

// The changes that resolving a selection needs.
class CFinalSolutionsInfo {
public:
    virtual ~CFinalSolutionsInfo() = default;

    // At most one item per feature.
    virtual const CstEntryList& GetItems() const { return items_; }
    virtual bool ContainsSolution(const std::string& feature, const std::string& option) const
    {
        return std::any_of(items_.begin(), items_.end(), [&](const CstEntry& item) {
            return item.feature == feature && item.option == option;
        });
    }
    // A feature already present gets the new option in its place.
    virtual void AddSolution(const std::string& feature, const std::string& option)
    {
        for (CstEntry& item : items_) {
            if (item.feature == feature) {
                item.option = option;
                return;
            }
        }
        items_.push_back({feature, option, 0});
    }
    // The warning flags stay as they are.
    virtual void Clear() { items_.clear(); }
    // The resolved changes touch features locked by customization.
    virtual void SetWarnLocked(bool warn) { lockWarning_ = warn; }
    virtual bool GetWarnLocked() const { return lockWarning_; }
    // One of those locked features is an installable option.
    virtual bool GetWarnInstallable() const { return installableWarning_; }
    virtual void SetWarnInstallable(bool warn) { installableWarning_ = warn; }

    // The lock check put a replacement paper size into the items; read and
    // set directly by the lock check and the actions.
    bool replacement = false;

private:
    CstEntryList items_;
    bool lockWarning_ = false;
    bool installableWarning_ = false;
};

}  // namespace Kvpf
