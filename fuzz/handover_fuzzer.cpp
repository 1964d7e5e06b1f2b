// Writes arbitrary bytes as a job's hand-over file and lets the rendering
// side read, parse and delete it. The file must be gone afterwards, and the
// answer must be the file's size exactly when its block parses whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentinfo.h"
#include "escape.h"
#include "handoverfile.h"
#include "jobinforecord.h"
#include "support/machine_root.h"
#include "win/files.h"

namespace {

// The job's hand-over file, on a machine of the target's own.
const std::u16string& HandOverPath()
{
    static const std::u16string path = [] {
        testsupport::UseOwnMachine("kvpf-fuzz-handover");
        std::u16string folder;
        if (!Kvpf::GetHandOverFolder(folder)) std::abort();
        return folder + std::u16string(166, u'C') + u".fif";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string& path = HandOverPath();
    if (size > Kvpf::kHandOverMaxSize) return 0;
    if (!Kvpf::WriteHandOverFile(path, data, static_cast<DWORD>(size))) std::abort();

    Kvpf::DocumentInfoPS document;
    Kvpf::JobInfoCreate(document.jobSettings.record);
    Kvpf::CEscapeStreamData stream;
    const std::int32_t answer = stream.ReadAndDeleteFile(nullptr, &document, path);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) std::abort();

    Kvpf::DocumentInfoPS again;
    Kvpf::JobInfoCreate(again.jobSettings.record);
    const std::int32_t parsed = again.ParseJobData(nullptr, static_cast<DWORD>(size), data, nullptr);
    const bool whole = parsed == static_cast<std::int32_t>(size);
    if (whole != (answer == static_cast<std::int32_t>(size))) std::abort();
    if (!whole && answer != -1) std::abort();
    return 0;
}
