// What the resource functions need of the module loader: the resources of a
// loaded library, kept alive for as long as a caller holds them.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "resource_file.h"
#include "win/types.h"

namespace platform {

// The resources of one library, built once when it is loaded and never
// changed afterwards, so that entry and data pointers stay valid until the
// library is freed. `bytes` holds the memory the entries' data point into
// (the view of the resource file) and is let go with the table.
class ResourceTable {
public:
    ResourceTable(std::vector<ResourceEntry> entries, std::shared_ptr<const void> bytes);
    // The index points into the entries: a table is never copied.
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

    // The entry of this type and name: in the language when it is not
    // neutral, else one of its primary language; then a neutral one; then
    // one in the user's UI language (or its primary language); then US
    // English; then the first of the file. Null with the last error set
    // (ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND).
    const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, LANGID language) const;
    bool Holds(const void* entry) const;

private:
    std::shared_ptr<const void> bytes_;
    std::vector<ResourceEntry> entries_;
    // The entries of each type and name, in the order of the file, and the
    // types there are, by the keys of KeyOf (resources.cpp).
    std::unordered_map<std::u16string, std::vector<const ResourceEntry*>> byTypeAndName_;
    std::unordered_set<std::u16string> types_;
};

// The resources of a loaded library. Null with the last error set:
// ERROR_MOD_NOT_FOUND for a handle that is not loaded,
// ERROR_RESOURCE_DATA_NOT_FOUND for a library (or the program) without any.
std::shared_ptr<const ResourceTable> ModuleResources(HMODULE module);
// The resources of whichever loaded library holds the entry, or null.
std::shared_ptr<const ResourceTable> ResourcesHolding(const void* entry);

// Keeps the message of a resource file that failed to load for
// machine::LastResourceError and writes it to stderr unless that echo is off.
void RecordResourceError(const std::string& message);

}  // namespace platform
