// The device description over a compiled image: node queries compare the
// stored 16-bit hashes before any text, features are found through a hash
// index, another keyed child of a large group (a macro among the top-level
// nodes) through a hash index of that group, and value lists are cached as
// arrays of pointers into the image's string pool, found by the group's
// index and the key without building a text, so repeated queries neither
// copy nor allocate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dxd/devicedescription.h"
#include "support/criticalsection2.h"

namespace Kvpf {

class CDxdImage;
struct DxdImageNode;

class CDeviceDescription_PlugIn_bin : public CDeviceDescription_PlugIn {
public:
    // Takes the image over.
    explicit CDeviceDescription_PlugIn_bin(std::unique_ptr<CDxdImage> image);
    ~CDeviceDescription_PlugIn_bin() override;

    HRESULT FindNode(const DxdNodeHandle* parent, const char* key, std::vector<DxdNodeHandle>& nodes) override;
    HRESULT ListChildren(const DxdNodeHandle* parent, std::vector<DxdChild>& children) override;
    HRESULT CollectValues(const DxdNodeHandle* parent, std::vector<std::string>& values, const char* key,
                          bool prefix) override;
    HRESULT EnumChildValues(const DxdNodeHandle* parent, const char* const** values, DWORD* count, const char* key,
                            bool prefix) override;
    std::uint64_t GetFirstChildIndex(const DxdNodeHandle* node) const override;
    HRESULT FindChild(const DxdNodeHandle* parent, DxdNodeHandle* node, const char* key, const char* value) override;
    HRESULT FindChildByKey(const DxdNodeHandle* parent, DxdNodeHandle* node, const char* key, DWORD n) override;
    const char* GetValueByIndex(std::uint64_t index) const override;
    const char* GetValueText(const DxdNodeHandle* node) const override;
    HRESULT GetNodeValue(const DxdNodeHandle* node, const char** text, DWORD* size) override;
    HRESULT GetChildValue(const DxdNodeHandle* parent, const char** text, DWORD* size, const char* key,
                          DWORD n) override;

    // The number of matching children and, when an array is asked for and
    // the count is not 0, a new null-terminated array of their value texts.
    virtual DWORD CollectValueArray(const DxdNodeHandle* parent, std::unique_ptr<const char*[]>* values,
                                    const char* key, bool prefix);
    // Sets the handle to the first top-level node (index 1); true.
    virtual bool GetRootNode(DxdNodeHandle* node);
    // The first child of the parent (null parent: the root node); false when
    // there is none.
    virtual bool GetFirstChildNode(const DxdNodeHandle* parent, DxdNodeHandle* child);

    const CDxdImage& GetImage() const { return *image_; }

private:
    struct ValueArray {
        std::unique_ptr<const char*[]> values;
        DWORD count = 0;
    };

    // The node at the index, or null outside the node table.
    const DxdImageNode* Node(std::uint64_t index) const;
    // The text of a string id ("" for id 0 or an id outside the table).
    const char* StringText(WORD id) const;
    // The index of the next node of the group after `index`, or 0 at its end.
    std::uint64_t NextSibling(std::uint64_t index) const;
    // Calls fn(index, node) for every node of the group that starts at the
    // first child of the parent whose key matches; stops when fn returns false.
    template <typename Fn>
    void ForEachMatch(const DxdNodeHandle* parent, const char* key, bool prefix, Fn&& fn) const;
    // A group's nodes by key, then by value: the index of the first node of
    // each pair.
    using GroupIndex = std::unordered_map<std::string_view, std::unordered_map<std::string_view, std::uint64_t>>;
    // A group is searched in order until it has been searched
    // kSearchesBeforeIndex times (a run that asks it a few things does not
    // pay for an index); then it is indexed when it has kIndexedGroupSize
    // nodes or more, else searched in order for good.
    static constexpr std::uint8_t kSearchesBeforeIndex = 16;
    static constexpr std::uint8_t kSmallGroup = 0xFE;
    static constexpr std::uint8_t kIndexedGroup = 0xFF;
    static constexpr std::size_t kIndexedGroupSize = 32;
    // Counts a search of the group that starts at `first` (a node of the
    // table); its index, or null while it is searched in order.
    const GroupIndex* IndexOfGroup(std::uint64_t first);
    void BuildFeatureIndex();

    // A value list by its group's first node, the key asked for and the
    // mode; the key points at its text in keyTexts_.
    struct ValuesKey {
        std::uint64_t first;
        std::string_view key;
        bool prefix;
        bool operator==(const ValuesKey& other) const
        {
            return first == other.first && prefix == other.prefix && key == other.key;
        }
    };
    struct ValuesKeyHash {
        std::size_t operator()(const ValuesKey& at) const
        {
            const std::size_t text = std::hash<std::string_view>()(at.key);
            return text ^ (std::hash<std::uint64_t>()(at.first * 2 + (at.prefix ? 1 : 0)) + 0x9e3779b97f4a7c15ULL +
                           (text << 6) + (text >> 2));
        }
    };

    std::unique_ptr<CDxdImage> image_;
    // The key texts the cache was asked with, each once; a set's nodes
    // stay where they are, so the cache's views stay valid.
    std::unordered_set<std::string> keyTexts_;
    std::unordered_map<ValuesKey, ValueArray, ValuesKeyHash> childValues_;
    std::unordered_map<std::string_view, std::uint64_t> featureIndex_;
    bool featureIndexBuilt_ = false;
    // By a group's first node: the searches made so far, kSmallGroup or
    // kIndexedGroup (made at the first search, one byte a node).
    std::vector<std::uint8_t> groupStates_;
    // By the group's first node; keys and values point into the image.
    std::unordered_map<std::uint64_t, GroupIndex> groupIndexes_;
    CCriticalSection2 lock_;
};

}  // namespace Kvpf
