// The rendering side of the hand-over file: the job's file found in the job
// owner's temporary folder, read under the hand-over rules, parsed into the
// document state and deleted.
#include <vector>

#include "ddihook.h"
#include "documentinfo.h"
#include "escape.h"
#include "handoverfile.h"

namespace Kvpf {

bool CEscapeStreamData::Receive(PDEVOBJ devobj, DWORD jobId)
{
    COemPDEVPS* pdev = PdevOf(devobj);
    if (pdev == nullptr) return false;
    std::u16string path;
    if (!GetFilePath(devobj->hPrinter, jobId, path)) return false;
    return ReadAndDeleteFile(pdev->GetSettingsAccessor(), pdev->GetDocumentInfo(), path) >= 0;
}

bool CEscapeStreamData::GetFilePath(HANDLE printer, DWORD jobId, std::u16string& path)
{
    return GetHandOverFilePath(printer, jobId, path);
}

std::int32_t CEscapeStreamData::ReadAndDeleteFile(CDeviceModelMgrPS* accessor, DocumentInfoPS* document,
                                                  const std::u16string& path)
{
    std::vector<BYTE> bytes;
    switch (ReadHandOverFile(path, bytes)) {
    case HandOverRead::kNoFile:
        return 0;
    case HandOverRead::kRefused:
        return -1;
    case HandOverRead::kRead:
        break;
    }
    if (document == nullptr) return -1;
    const auto size = static_cast<DWORD>(bytes.size());
    // A block that does not parse whole is a failed hand-over, even though
    // the records before the fault were applied.
    if (document->ParseJobData(accessor, size, bytes.data(), nullptr) != static_cast<std::int32_t>(size)) return -1;
    return static_cast<std::int32_t>(size);
}

}  // namespace Kvpf
