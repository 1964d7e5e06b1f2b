// Folding and booklet making of PCL XL and PLW jobs: the fold, the booklet's
// subsets and their size, its binding edge and the booklet type.
#include "pjlattrs.h"

namespace Kvpf {

void PjlAttrWriteFoldType::Write(std::string&) {}
void PjlAttrWriteBooklet::Write(std::string&) {}
void PjlAttrWriteBookletDivision::Write(std::string&) {}
void PjlAttrWriteBookletBinding::Write(std::string&) {}
void PjlAttrWriteBookletType::Write(std::string&) {}

}  // namespace Kvpf
