// Colour balance and image quality of PCL XL and PLW jobs: the toners'
// balance, printing colours as gray, smoothing, the gray guarantee, image
// enhancement and trapping.
#include "devicemodelmgr.h"
#include "pjlattrs.h"

namespace Kvpf {

bool PjlAttrIsOptionSelectable(CPjlAttr& generator, const std::string& feature)
{
    auto* model = dynamic_cast<CDeviceModelMgr*>(&generator.Manager());
    return model == nullptr || model->IsOptionSelectable(feature);
}

void PjlAttrWriteColorBalance::Write(std::string&) {}
void PjlAttrWritePrintAsGray::Write(std::string&) {}
void PjlAttrWriteTextSmoothing::Write(std::string&) {}
void PjlAttrWriteLineSmoothing::Write(std::string&) {}
void PjlAttrWriteBitmapSmoothing::Write(std::string&) {}
void PjlAttrWriteGrayGuarantee::Write(std::string&) {}
void PjlAttrWriteImageEnhancement::Write(std::string&) {}
void PjlAttrWriteTrapping::Write(std::string&) {}

}  // namespace Kvpf
