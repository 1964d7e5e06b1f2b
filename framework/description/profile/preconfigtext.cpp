#include "profile/preconfigtext.h"

#include "profile/preconfiginfo.h"

namespace Kvpf {

std::u16string MakePreConfigDescriptionFile(HANDLE hPrinter, const std::u16string& profilePath)
{
    if (profilePath.empty()) return {};
    CPreConfigInfo info(hPrinter, &profilePath);
    std::u16string path;
    if (!info.MakeTempDxd(path)) return {};
    return path;
}

}  // namespace Kvpf
