/*
 * Answers queries on a tree of key and value nodes in a compiled image. The children of one parent
 * lie side by side as a group closed by an entry with key id 0, so a query finds the group's first
 * index and steps forward from there. Index 0 means no node, and a null parent means the top-level
 * group at index 1. Exact lookups can use indexes built on demand, and value arrays are cached;
 * both point into the image, which must outlive them. The methods that use this shared state hold
 * lock_.
 */
#include "dxd/devicedescriptionbin.h"

#include <cstring>

#include "dxd/dxdimage.h"

namespace Kvpf {

namespace {

// The array handed out for a query without matches: never null, never freed.
const char* const kNoValues[1] = {nullptr};

}  // namespace

// A null image is replaced by a default one, so image_ is never null and the other methods use it
// without a test.
CDeviceDescription_PlugIn_bin::CDeviceDescription_PlugIn_bin(std::unique_ptr<CDxdImage> image)
    : image_(image != nullptr ? std::move(image) : std::make_unique<CDxdImage>())
{
}

CDeviceDescription_PlugIn_bin::~CDeviceDescription_PlugIn_bin()
{
    // The cache's arrays and the indexes point into the image: drop them first.
    CriticalSectionGuard guard(lock_);
    // The keys of childValues_ are views of the texts in keyTexts_, so the lists go before the
    // texts. The guard ends with this body, before lock_ itself is destroyed.
    childValues_.clear();
    keyTexts_.clear();
    featureIndex_.clear();
    groupIndexes_.clear();
    groupStates_.clear();
}

const DxdImageNode* CDeviceDescription_PlugIn_bin::Node(std::uint64_t index) const
{
    // Slot 0 is refused although it lies inside the table, since 0 stands for "no node" in handles
    // and walks. With a node count of 10, indexes 1 to 9 give a node.
    if (index == 0 || index >= image_->NodeCount()) return nullptr;
    return image_->Nodes() + index;
}

// The result is never null: callers pass it straight to strcmp, strlen and string_view, none of
// which accepts null.
const char* CDeviceDescription_PlugIn_bin::StringText(WORD id) const
{
    const char* text = image_->Text(id);
    return text != nullptr ? text : "";
}

// A group stores no length, so its end is found by looking at the entry after the index. The entry
// at the index itself is not tested: a walk must first check that the group does not start with
// its end entry, or it would step over that entry into the nodes behind it.
std::uint64_t CDeviceDescription_PlugIn_bin::NextSibling(std::uint64_t index) const
{
    const DxdImageNode* next = Node(index + 1);
    return (next != nullptr && next->keyId != 0) ? index + 1 : 0;
}

std::uint64_t CDeviceDescription_PlugIn_bin::GetFirstChildIndex(const DxdNodeHandle* node) const
{
    // A null node selects the top-level group, while a handle with index 0 selects nothing. The 1
    // is not checked against the table here; walks do that through Node.
    if (node == nullptr) return 1;
    if (node->index == 0) return 0;
    const DxdImageNode* entry = Node(node->index);
    return entry != nullptr ? entry->firstChild : 0;
}

template <typename Fn>
void CDeviceDescription_PlugIn_bin::ForEachMatch(const DxdNodeHandle* parent, const char* key, bool prefix,
                                                 Fn&& fn) const
{
    const std::size_t keyLength = std::strlen(key);
    const WORD keyHash = DxdNodeHash(std::string_view(key, keyLength));
    std::uint64_t i = GetFirstChildIndex(parent);
    // An empty group is a lone end entry: nothing to visit.
    if (const DxdImageNode* first = Node(i); first == nullptr || first->keyId == 0) return;
    for (; i != 0; i = NextSibling(i)) {
        const DxdImageNode* node = image_->Nodes() + i;
        bool match;
        if (prefix) {
            // A hash of the whole key says nothing about how a key begins, so this mode compares
            // text at every node. An empty key has length 0 and matches them all.
            match = std::strncmp(StringText(node->keyId), key, keyLength) == 0;
        } else {
            // Different keys can share a 16-bit hash, so equal hashes still need the text
            // comparison; unequal ones skip it.
            match = node->keyHash == keyHash && std::strcmp(StringText(node->keyId), key) == 0;
        }
        if (match && !fn(i, *node)) return;
    }
}

// Appends to the vector without clearing it. A null key is S_OK with nothing added, the same
// answer as a key without matches.
HRESULT CDeviceDescription_PlugIn_bin::FindNode(const DxdNodeHandle* parent, const char* key,
                                                std::vector<DxdNodeHandle>& nodes)
{
    if (key == nullptr) return S_OK;
    CriticalSectionGuard guard(lock_);
    ForEachMatch(parent, key, false, [&](std::uint64_t index, const DxdImageNode&) {
        DxdNodeHandle handle;
        handle.index = index;
        nodes.push_back(handle);
        return true;
    });
    return S_OK;
}

HRESULT CDeviceDescription_PlugIn_bin::ListChildren(const DxdNodeHandle* parent, std::vector<DxdChild>& children)
{
    CriticalSectionGuard guard(lock_);
    std::uint64_t i = GetFirstChildIndex(parent);
    // An empty group is a lone end entry: nothing to list.
    if (const DxdImageNode* first = Node(i); first == nullptr || first->keyId == 0) return S_OK;
    for (; i != 0; i = NextSibling(i)) {
        DxdChild child;
        child.key = StringText(image_->Nodes()[i].keyId);
        child.node.index = i;
        children.push_back(child);
    }
    return S_OK;
}

// Copies the texts, so the strings do not depend on this object's lifetime as the pointers from
// EnumChildValues do. With prefix set, the key "Ab" takes the values of "Ab" and "Abc"; without
// it, only those of "Ab".
HRESULT CDeviceDescription_PlugIn_bin::CollectValues(const DxdNodeHandle* parent, std::vector<std::string>& values,
                                                     const char* key, bool prefix)
{
    if (key == nullptr) return S_OK;
    CriticalSectionGuard guard(lock_);
    ForEachMatch(parent, key, prefix, [&](std::uint64_t, const DxdImageNode& node) {
        values.emplace_back(StringText(node.valueId));
        return true;
    });
    return S_OK;
}

// Walks the group twice, to count and then to fill, so the array is allocated once at its exact
// size: 3 matches give 4 slots, the last one for the null. It takes no lock itself;
// EnumChildValues calls it with lock_ held.
DWORD CDeviceDescription_PlugIn_bin::CollectValueArray(const DxdNodeHandle* parent,
                                                       std::unique_ptr<const char*[]>* values, const char* key,
                                                       bool prefix)
{
    if (key == nullptr) return 0;
    DWORD count = 0;
    ForEachMatch(parent, key, prefix, [&](std::uint64_t, const DxdImageNode&) {
        ++count;
        return true;
    });
    if (values == nullptr || count == 0) return count;
    auto array = std::make_unique<const char*[]>(count + 1);
    DWORD at = 0;
    ForEachMatch(parent, key, prefix, [&](std::uint64_t, const DxdImageNode& node) {
        array[at++] = StringText(node.valueId);
        return true;
    });
    array[count] = nullptr;
    *values = std::move(array);
    return count;
}

// The array handed out belongs to this object and must not be freed by the caller. A key without
// matches is still S_OK, with count 0 and an array that holds just the null.
HRESULT CDeviceDescription_PlugIn_bin::EnumChildValues(const DxdNodeHandle* parent, const char* const** values,
                                                       DWORD* count, const char* key, bool prefix)
{
    if (key == nullptr) return E_FAIL;
    CriticalSectionGuard guard(lock_);
    DWORD found = 0;
    const char* const* array = nullptr;
    if (const std::uint64_t first = GetFirstChildIndex(parent); first != 0) {
        const ValuesKey asked{first, std::string_view(key), prefix};
        if (const auto hit = childValues_.find(asked); hit != childValues_.end()) {
            array = hit->second.values.get();
            found = hit->second.count;
        } else {
            std::unique_ptr<const char*[]> made;
            found = CollectValueArray(parent, values != nullptr ? &made : nullptr, key, prefix);
            // A count-only call is not cached: its entry would have no array, and a later caller
            // asking for one would get null from the hit. Keys without matches are not cached
            // either and are walked again each time.
            if (found != 0 && values != nullptr) {
                // The caller's key may be gone after this call, so the stored entry views the copy
                // in keyTexts_. When the same key was cached for another group or mode, emplace
                // returns the text already there.
                const std::string_view kept = *keyTexts_.emplace(key).first;
                ValueArray& entry = childValues_[ValuesKey{first, kept, prefix}];
                entry.values = std::move(made);
                entry.count = found;
                array = entry.values.get();
            }
        }
    }
    if (found == 0) array = kNoValues;
    if (values != nullptr) *values = array;
    if (count != nullptr) *count = found;
    return S_OK;
}

void CDeviceDescription_PlugIn_bin::BuildFeatureIndex()
{
    // The flag, not an empty index, records that the walk was made, so an image without features
    // is not walked again at every lookup.
    featureIndexBuilt_ = true;
    DxdNodeHandle* top = nullptr;
    ForEachMatch(top, "*Feature:", false, [&](std::uint64_t index, const DxdImageNode& node) {
        featureIndex_.emplace(std::string_view(StringText(node.valueId)), index);  // the first one stays
        return true;
    });
}

const CDeviceDescription_PlugIn_bin::GroupIndex* CDeviceDescription_PlugIn_bin::IndexOfGroup(std::uint64_t first)
{
    if (groupStates_.empty()) groupStates_.assign(image_->NodeCount(), 0);
    std::uint8_t& state = groupStates_[first];
    if (state == kIndexedGroup) return &groupIndexes_[first];
    // Searches 1 to 15 raise the count and return null; the 16th brings it to 16 and goes on to
    // settle the group's state. The count therefore never reaches the two marker values.
    if (state == kSmallGroup || ++state < kSearchesBeforeIndex) return nullptr;
    std::size_t size = 0;
    // Counting stops at 32, enough to decide, so a very large group is not walked to its end here.
    for (std::uint64_t i = first; i != 0 && size < kIndexedGroupSize; i = NextSibling(i)) ++size;
    if (size < kIndexedGroupSize) {
        state = kSmallGroup;
        return nullptr;
    }
    state = kIndexedGroup;
    GroupIndex& index = groupIndexes_[first];
    for (std::uint64_t i = first; i != 0; i = NextSibling(i)) {
        const DxdImageNode& node = image_->Nodes()[i];
        // The first node of a key and value stays, as a search in order finds it.
        index[std::string_view(StringText(node.keyId))].emplace(std::string_view(StringText(node.valueId)), i);
    }
    return &index;
}

// The indexed and the ordered search must agree: when a key and value pair occurs more than once,
// both give the node with the lowest index. The node handle is written only on success.
HRESULT CDeviceDescription_PlugIn_bin::FindChild(const DxdNodeHandle* parent, DxdNodeHandle* node, const char* key,
                                                 const char* value)
{
    if (node == nullptr || key == nullptr || value == nullptr) return E_FAIL;
    if (*key == '\0') return E_INVALIDARG;
    CriticalSectionGuard guard(lock_);
    // Features are top-level nodes whatever the parent, found by their own
    // index (the lookup made most); a missing one is E_FAIL.
    if (std::strcmp(key, "*Feature:") == 0) {
        if (!featureIndexBuilt_) BuildFeatureIndex();
        const auto it = featureIndex_.find(std::string_view(value));
        if (it == featureIndex_.end()) return E_FAIL;
        node->index = it->second;
        node->reserved = 0;
        return S_OK;
    }
    const std::uint64_t first = GetFirstChildIndex(parent);
    // An empty group is a lone end entry: nothing to find.
    if (const DxdImageNode* entry = Node(first); entry == nullptr || entry->keyId == 0) return E_INVALIDARG;
    // This has to follow the check above, because IndexOfGroup uses the index to address
    // groupStates_ without testing it.
    if (const GroupIndex* index = IndexOfGroup(first); index != nullptr) {
        const auto withKey = index->find(std::string_view(key));
        if (withKey == index->end()) return E_INVALIDARG;
        const auto found = withKey->second.find(std::string_view(value));
        if (found == withKey->second.end()) return E_INVALIDARG;
        node->index = found->second;
        node->reserved = 0;
        return S_OK;
    }
    const WORD valueHash = DxdNodeHash(value);
    HRESULT result = E_INVALIDARG;
    ForEachMatch(parent, key, false, [&](std::uint64_t index, const DxdImageNode& entry) {
        // The key already matches here. Returning true moves on to the next node, returning false
        // ends the walk.
        if (entry.valueHash != valueHash || std::strcmp(StringText(entry.valueId), value) != 0) return true;
        node->index = index;
        node->reserved = 0;
        result = S_OK;
        return false;
    });
    return result;
}

HRESULT CDeviceDescription_PlugIn_bin::FindChildByKey(const DxdNodeHandle* parent, DxdNodeHandle* node,
                                                      const char* key, DWORD n)
{
    if (node == nullptr || key == nullptr) return E_FAIL;
    if (*key == '\0') return E_INVALIDARG;
    CriticalSectionGuard guard(lock_);
    HRESULT result = E_INVALIDARG;
    DWORD seen = 0;
    ForEachMatch(parent, key, false, [&](std::uint64_t index, const DxdImageNode&) {
        // Counts the matches passed so far: for n = 2, those numbered 0 and 1 are skipped and the
        // third is taken. With n or fewer matches the result stays E_INVALIDARG and the handle is
        // untouched.
        if (seen++ != n) return true;
        node->index = index;
        node->reserved = 0;
        result = S_OK;
        return false;
    });
    return result;
}

// Null means that the index names no node, while a node without a text gives "". GetNodeValue
// relies on this difference to refuse a handle.
const char* CDeviceDescription_PlugIn_bin::GetValueByIndex(std::uint64_t index) const
{
    const DxdImageNode* node = Node(index);
    return node != nullptr ? StringText(node->valueId) : nullptr;
}

const char* CDeviceDescription_PlugIn_bin::GetValueText(const DxdNodeHandle* node) const
{
    return node != nullptr ? GetValueByIndex(node->index) : nullptr;
}

HRESULT CDeviceDescription_PlugIn_bin::GetNodeValue(const DxdNodeHandle* node, const char** text, DWORD* size)
{
    // Missing arguments give S_OK with nothing written, so S_OK alone does not prove that there is
    // a text.
    if (node == nullptr || text == nullptr) return S_OK;
    CriticalSectionGuard guard(lock_);
    // A handle that names no node of this description is refused rather
    // than answered with a null text.
    const char* value = GetValueByIndex(node->index);
    if (value == nullptr) return E_INVALIDARG;
    *text = value;
    // The size includes the terminating null: "abc" gives 4.
    if (size != nullptr) *size = static_cast<DWORD>(std::strlen(value) + 1);
    return S_OK;
}

HRESULT CDeviceDescription_PlugIn_bin::GetChildValue(const DxdNodeHandle* parent, const char** text, DWORD* size,
                                                     const char* key, DWORD n)
{
    if (text == nullptr || key == nullptr || *key == '\0') return E_INVALIDARG;
    CriticalSectionGuard guard(lock_);
    DxdNodeHandle found;
    // This call and GetNodeValue take lock_ again on the same thread, so the lock has to be
    // re-entrant.
    const HRESULT result = FindChildByKey(parent, &found, key, n);
    if (result == S_OK) GetNodeValue(&found, text, size);
    return result;
}

bool CDeviceDescription_PlugIn_bin::GetRootNode(DxdNodeHandle* node)
{
    if (node == nullptr) return false;
    node->index = 1;
    node->reserved = 0;
    return true;
}

bool CDeviceDescription_PlugIn_bin::GetFirstChildNode(const DxdNodeHandle* parent, DxdNodeHandle* child)
{
    if (parent == nullptr) return GetRootNode(child);
    if (child == nullptr || parent->index == 0) return false;
    const std::uint64_t first = GetFirstChildIndex(parent);
    // 0 covers both a node without children and a handle outside the table; the child handle is
    // left as it was.
    if (first == 0) return false;
    child->index = first;
    child->reserved = 0;
    return true;
}

}  // namespace Kvpf
