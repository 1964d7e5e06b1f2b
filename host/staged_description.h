// The description of a driver about to be installed, loaded before any
// installed file is replaced: its text files (and compiled images) are
// staged in a temporary folder of the machine, parsed in the loader's order
// (".dxd"/".dxdb", then ".dxdt", then ".dxds", each in list order, with the
// files they include) and compiled, as the description cache would on first
// use. A description that cannot load never replaces a working one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A file of the driver folder, read before the machine changes.
struct StagedFile {
    std::string name;
    std::string bytes;
};

// The most bytes a description text file of the driver folder may hold
// (".dxd", ".dxdt", ".dxds" and the ".dxi" files they include), as the
// parser takes them; 0 for any other file, which has no such bound.
std::uint64_t DescriptionTextLimit(const std::string& name);
// What install says of a description text file above that limit, before
// reading or staging any of it: the parser's own words for it.
std::string DescriptionTooLarge(const std::string& sourceFolder, const std::string& name);

// Raises HostError naming the driver folder's file and line at fault (as the
// parser names them) when the description files among `files` do not parse
// and compile. Nothing happens without description files.
void CheckStagedDescription(const std::string& sourceFolder, const std::vector<StagedFile>& files);

}  // namespace host
