// Feeds arbitrary bytes to the description parser as a text file (which may
// include itself or the fixed file common.dxd), compiles what it built and
// merges the image back into a second tree.
//
// Inputs may be up to 200 KB long unless -max_len is given: a description
// needs room for many statements and deep blocks before the parser's limits
// and the compiler's tables come into play, far more than the length
// libFuzzer would pick from the small seeds.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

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
