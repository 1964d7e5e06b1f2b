// Feeds arbitrary bytes to the description parser as a text file (which may
// include itself or the fixed file common.dxd), compiles what it built and
// merges the image back into a second tree.
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "framework/description/dxdimage.h"
#include "framework/description/dxdtree.h"
#include "fuzz_machine.h"

namespace {

fuzzsupport::FuzzMachine& Machine()
{
    static fuzzsupport::FuzzMachine machine;
    static const bool ready = [] {
        const char common[] = "*DefaultStringDLL: Default\r\n*Feature: RESDLL\r\n{\r\n"
                              "    *Option: Default { *Name: res.dll }\r\n}\r\n";
        machine.Write("common.dxd", reinterpret_cast<const std::uint8_t*>(common), std::strlen(common));
        return true;
    }();
    (void)ready;
    return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Machine().Write("input.dxd", data, size);
    try {
        const Kvpf::CDxdTree tree(u"C:\\fuzz\\input.dxd");
        const Kvpf::CDxdImage image(tree);
        Kvpf::CDxdTree merged(u"C:\\fuzz\\common.dxd");
        merged.MergeImage(image, 0);
    } catch (const std::invalid_argument&) {
        // Parse errors are the expected answer to most inputs.
    } catch (const std::length_error&) {
    }
    return 0;
}
