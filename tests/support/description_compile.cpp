/*
 * Parses a description text file into a tree, compiles the tree to an image and hands ownership of
 * that image to the description object.
 */
#include "support/description_compile.h"

#include "dxd/dxdtree.h"
#include "support/machine_root.h"

namespace testsupport {

std::unique_ptr<Kvpf::CDxdImage> CompileImage(const std::u16string& path)
{
    const Kvpf::CDxdTree tree(path);
    return std::make_unique<Kvpf::CDxdImage>(tree);
}

std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> CompileDescription(const std::u16string& path)
{
    return std::make_unique<Kvpf::CDeviceDescription_PlugIn_bin>(CompileImage(path));
}

std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> CompileDescription(const std::u16string& path,
                                                                         std::string_view text)
{
    // The compile reads the text back through the path, so the write has to come first.
    WriteFile(path, text);
    return CompileDescription(path);
}

}  // namespace testsupport
