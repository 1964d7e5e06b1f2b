// Paper type of PCL XL and PLW jobs: the paper-type keywords of the device
// description in the device's own words, for the bypass tray and the job.
#include "pjlattrs.h"

namespace Kvpf {

void PjlAttrWriteBypassPaperType::Write(std::string&) {}
void PjlAttrWritePaperType::Write(std::string&) {}

}  // namespace Kvpf
