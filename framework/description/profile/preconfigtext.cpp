/*
 * Reads the profile into an object that lives for one call and hands back only the path it wrote.
 */
#include "profile/preconfigtext.h"

#include "profile/preconfiginfo.h"

namespace Kvpf {

std::u16string MakePreConfigDescriptionFile(const std::u16string& profilePath, const std::u16string& driverName)
{
    if (profilePath.empty()) return {};
    CPreConfigInfo info(profilePath, driverName);
    std::u16string path;
    if (!info.MakeTempDxd(path)) return {};
    return path;
}

}  // namespace Kvpf
