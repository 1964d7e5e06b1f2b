// Feeds arbitrary bytes to the description parser as a text file (which may
// include itself or the fixed file common.dxd), compiles what it built and
// merges the image back into a second tree.
//
// Inputs may be up to 200 KB long unless -max_len is given: a description
// needs room for many statements and deep blocks before the parser's limits
// and the compiler's tables come into play, far more than the length
// libFuzzer would pick from the small seeds.
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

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

constexpr char kDefaultMaxLen[] = "-max_len=204800";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::string_view((*argv)[i]).rfind("-max_len=", 0) == 0) return 0;
    // libFuzzer reads its flags from the argument list after this call.
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(const_cast<char*>(kDefaultMaxLen));
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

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
