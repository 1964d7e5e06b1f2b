// Staple and punch positions of PCL XL and PLW jobs. The settings name a
// position on the page as the user sees it; the lines name it on the sheet.
#include "pjlattrs.h"

namespace Kvpf {

void CPjlAttrStaple::Write(std::string&) {}
bool CPjlAttrStaple::PjlAttrIsPortraitSheet() { return true; }
bool CPjlAttrStaple::PjlAttrIsLargeMixedSize() { return false; }
void CPjlAttrStaple::PjlAttrWriteStapleSingle(std::string&) {}
void CPjlAttrStaple::PjlAttrWriteStapleDual(std::string&) {}
void CPjlAttrStaple::PjlAttrWriteStapleQuad(std::string&) {}
void CPjlAttrStaple::PjlAttrWriteStaplePosition1(std::string&) {}
void CPjlAttrStaple::PjlAttrWriteStaplePosition2(std::string&) {}
void CPjlAttrStaple::PjlAttrWriteStaplePosition2Quad(std::string&) {}
void PjlAttrWritePunchPosition::Write(std::string&) {}
void PjlAttrWritePunchHoleCount::Write(std::string&) {}

}  // namespace Kvpf
