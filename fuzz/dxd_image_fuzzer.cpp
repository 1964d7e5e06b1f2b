// Feeds arbitrary bytes to the compiled-image loader, reads every node and
// string of an image it accepts, and merges the file into a tree.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "support/machine_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine();
    testsupport::WriteFile(u"C:\\fuzz\\input.dxdc", std::string_view(reinterpret_cast<const char*>(data), size));
    const Kvpf::CDxdImage image(u"C:\\fuzz\\input.dxdc");
    std::size_t total = 0;
    for (DWORD i = 0; i < image.NodeCount(); ++i) {
        const Kvpf::DxdImageNode& node = image.Nodes()[i];
        total += image.String(node.keyId).size() + image.String(node.valueId).size();
    }
    for (WORD id = 0; id < image.StringCount(); ++id) total += image.String(id).size();
    if (total == static_cast<std::size_t>(-1)) return 0;  // keeps the reads
    try {
        // Text inputs reach the parser here; that is its own fuzzer's job,
        // its errors are expected.
        const Kvpf::CDxdTree tree(u"C:\\fuzz\\input.dxdc");
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
