// The document-property file that a property sheet records in
// "DocPropFileName": an INI file whose path comes from settings, so it is
// used only when it names a plain file by an absolute path.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

// True for an absolute drive path ("C:\...") without empty, "." or ".."
// parts inside the user's own profile folder that names neither a folder nor
// a link (a missing file is made by the first write).
bool IsUsableDocPropPath(const std::u16string& path);

}  // namespace Kvpf
