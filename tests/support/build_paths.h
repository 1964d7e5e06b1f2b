// Where the build tree and the checkout are, found when a program runs rather
// than written into it, so that the compiled objects of the tests, benchmarks
// and fuzz targets are the same in every clone of the repository (and a clone
// in another folder is rebuilt from the compiler cache).
//
// Every program of the build tree is below the folder that holds its
// "CMakeCache.txt"; that file names the checkout the tree was configured from.
// Paths handed in are relative to the build tree's root; the answers are kept
// for the life of the process.
#pragma once

namespace testsupport {

// The absolute path of RELATIVE inside the build tree of the running program.
const char* BuildTreePath(const char* relative);

// The absolute path of the checkout the build tree was configured from.
const char* SourceTreePath();

}  // namespace testsupport
