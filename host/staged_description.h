// The description of a driver about to be installed, loaded before any
// installed file is replaced: its text files (and compiled images) are
// staged in a temporary folder of the machine, parsed in the loader's order
// (".dxd"/".dxdb", then ".dxdt", then ".dxds", each in list order, with the
// files they include) and compiled, as the description cache would on first
// use. A description that cannot load never replaces a working one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host_error.h"

namespace host {

// A file install copies, checked before the machine changes: a stand-in
// held whole, or a file of the driver folder, which is opened only while its
// content is handed out (one file at a time, however many the driver has)
// and a block at a time, so that no file is ever read into memory whole.
struct StagedFile {
    std::string name;
    std::string bytes;   // the content, unless `source` is set
    std::string source;  // the driver folder's file (a host path)
    HostFileStamp checked;  // that file as it was checked
    std::string named;   // how messages name it

    std::uint64_t Size() const { return source.empty() ? bytes.size() : checked.size; }
    // Hands the content to `take` in order, in blocks of at most a megabyte;
    // the first block is at most half of it (a test may stop the program
    // between the first part and the rest). Raises HostError when the file
    // cannot be read whole, or is no longer the file that was checked, as it
    // was then.
    void ForEachBlock(const std::function<void(const char* block, std::size_t size)>& take) const;
};

// The most bytes any other file of a driver folder may hold: far more than
// the largest a driver needs (its user-interface plug-in, near 60 MB when built
// with the sanitizers), and refused by its size before it is read.
inline constexpr std::uint64_t kMaxDriverFileBytes = std::uint64_t{256} << 20;
// The most bytes the files of a driver may hold together: the sample
// driver's come to near 110 MB built with the sanitizers (near 35 MB
// without), so this is over four times what a driver needs and room for two
// files of the largest size; checked as the files are come to, by their
// sizes, before any is read.
inline constexpr std::uint64_t kMaxDriverBytes = std::uint64_t{512} << 20;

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
