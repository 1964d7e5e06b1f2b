// Paper handling of PCL XL and PLW jobs: the bypass tray's feed direction,
// separator sheets between transparencies, duplex and its binding edge, the
// paper colour, skipping blank pages, toner save, printing out to the sheet
// edges and automatic tray change.
#include "pjlattrs.h"

namespace Kvpf {

void PjlAttrWritePaperDirection::Write(std::string&) {}
void PjlAttrWriteSlipSheet::Write(std::string&) {}
void PjlAttrWriteSlipSheet::PjlAttrWriteSlipSheetFeeder(std::string&) {}
void PjlAttrWriteDuplex::Write(std::string&) {}
void PjlAttrWritePaperColor::Write(std::string&) {}
void PjlAttrWriteSkipBlankPages::Write(std::string&) {}
void PjlAttrWriteTonerSave::Write(std::string&) {}
void PjlAttrWriteImageExtend::Write(std::string&) {}
void PjlAttrWriteTrayChange::Write(std::string&) {}

}  // namespace Kvpf
