// Feeds arbitrary bytes to the compiled-image loader, reads every node and
// string of an image it accepts, and merges the file into a tree.
#include <cstdint>
#include <stdexcept>

#include "framework/description/dxdimage.h"
#include "framework/description/dxdtree.h"
#include "fuzz_machine.h"

namespace {

fuzzsupport::FuzzMachine& Machine()
{
    static fuzzsupport::FuzzMachine machine;
    return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Machine().Write("input.dxdc", data, size);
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
