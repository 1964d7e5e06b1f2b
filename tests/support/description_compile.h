// Parses device-description text files of the process's machine and compiles
// them, as the description cache does before it writes a ".dxdc". Needs no
// test framework; parse errors throw as the parser throws them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdimage.h"

namespace testsupport {

// The compiled image of a description text file (with what it includes).
std::unique_ptr<Kvpf::CDxdImage> CompileImage(const std::u16string& path);

// A description object over the compiled image of a text file (the folder of
// the description is not set).
std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> CompileDescription(const std::u16string& path);
// Writes the text file first.
std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> CompileDescription(const std::u16string& path,
                                                                         std::string_view text);

}  // namespace testsupport
