// Feeds arbitrary files to the form-file analysis: whatever the bytes, it
// answers without reading outside the file, and a form it accepts has its
// body start after a language line, its body end on a universal exit within
// the last 1024 bytes, and offsets inside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "docevent/formfile.h"
#include "support/machine_root.h"

namespace {

struct FormFuzzFixture {
    FormFuzzFixture() { testsupport::UseOwnMachine("kvpf-fuzz-form"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FormFuzzFixture fixture;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    testsupport::WriteHostFile(testsupport::HostPath(u"C:\\fuzz\\form.prn"), bytes);
    Kvpf::CKvFormFile file;
    if (!file.Open(u"C:\\fuzz\\form.prn", Kvpf::CKvFile::kRead)) std::abort();
    if (!file.Analyze()) return 0;
    if (file.FileSize() != size || file.BodyStart() > size || file.BodyEnd() + 9 > size) std::abort();
    if (size - file.BodyEnd() > 1024) std::abort();
    if (bytes.compare(file.BodyEnd(), 9, "\x1b%-12345X") != 0) std::abort();
    if (file.BodyStart() == 0 || bytes[file.BodyStart() - 1] != '\n') std::abort();
    if (file.Kind() < 1 || file.Kind() > 3) std::abort();
    return 0;
}
