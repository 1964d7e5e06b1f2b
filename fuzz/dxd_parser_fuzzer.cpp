// Feeds arbitrary bytes to the description parser as a text file (which may
// include itself or the fixed file common.dxd), compiles what it built and
// merges the image back into a second tree.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "support/description_compile.h"
#include "support/machine_root.h"

namespace {

// A machine of the fuzzer's own, with C:\fuzz\common.dxd, removed at exit.
void PrepareMachine()
{
    static const testsupport::MachineRoot root("kvpf-fuzz");
    static const testsupport::ScopedRoot use(root);
    static const bool ready = [] {
        testsupport::WriteFile(u"C:\\fuzz\\common.dxd", "*DefaultStringDLL: Default\r\n*Feature: RESDLL\r\n{\r\n"
                                                     "    *Option: Default { *Name: res.dll }\r\n}\r\n");
        return true;
    }();
    (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareMachine();
    testsupport::WriteFile(u"C:\\fuzz\\input.dxd", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const auto image = testsupport::CompileImage(u"C:\\fuzz\\input.dxd");
        Kvpf::CDxdTree merged(u"C:\\fuzz\\common.dxd");
        merged.MergeImage(*image, 0);
    } catch (const std::invalid_argument&) {
        // Parse errors are the expected answer to most inputs.
    } catch (const std::length_error&) {
    }
    return 0;
}
