// The security-marking link of the PCL/PLW document events: the check at
// the start of document post, its message, and the marking blocks of the
// render data.
#include <cstring>
#include <string>
#include <vector>

#include "cstmessages.h"
#include "ddm/glbhandler.h"
#include "docevent/doceventobject.h"
#include "docevent/jobchecks.h"
#include "docevent/rendersenddata.h"
#include "glbinfo.h"
#include "jobdatablock.h"
#include "watermark/print/wmpsgen.h"

namespace Kvpf {

namespace {

constexpr const char* kMarkingHeaderFooterItems[] = {"HFUserNameToPrint",   "HFUserIDToPrint", "HFDocNameToPrint",
                                                     "HFPageNumberToPrint", "HFDateToPrint",   "HFTimeToPrint"};

bool MarkingOptionIs(IDeviceModelMgr& model, const char* feature, const char* option)
{
    std::string value;
    return model.GetOptionA(feature, value) == S_OK && value == option;
}

}  // namespace

bool CDocEventPCLPLW::CheckGlimsure()
{
    if (!IsInPrintHost32() || Mode() == kJobDataLater) return false;
    for (const char* item : kMarkingHeaderFooterItems)
        if (MarkingOptionIs(jobDeviceModel_, item, "On")) return true;
    if (GetWatermarkName(&jobDeviceModel_)) return true;
    // Marking asked for cannot be given from here, whether or not the
    // product could mark the job: it is refused rather than printed
    // without its marks.
    return MarkingOptionIs(jobDeviceModel_, "PDLKind", "PLW") && MarkingOptionIs(jobDeviceModel_, "Glimsure", "On");
}

void CDocEventPCLPLW::ShowMessage()
{
    CJobCheckContext context(description_, jobDeviceModel_);
    CCstMessage_111(context.Data(), context.Library(), context.Owner()).Show();
}

int CDocEventPCLPLW::AddGlimsureData(CRenderSendData& data)
{
    CGlbHandler handler(printer_, &jobDeviceModel_);
    const bool asked = MarkingOptionIs(jobDeviceModel_, "Glimsure", "On");
    if (rendererMarkingData_.empty() && !asked) return kEventSuccess;

    std::vector<BYTE> settings;
    if (CGlbInfo* info = jobDeviceModel_.GetGlbInfo()) settings = info->GetBlob();
    if (settings.empty()) settings = rendererMarkingData_;

    std::int32_t values[2] = {0, 0};  // enabled, number of outputs
    std::int32_t outputs = 0;
    if (handler.IsInteractionEnabled() && handler.SetGlbSettings(settings, rendererMarkingData_, outputs)) {
        values[0] = 1;
        values[1] = outputs;
    }
    if (settings.empty() || values[0] != 1) return asked ? kEventFailure : kEventSuccess;
    data.Write(kJobDataTagBlock2005, static_cast<DWORD>(settings.size()), settings.data());
    if (!rendererMarkingData_.empty())
        data.Write(kJobDataTagBlock2006, static_cast<DWORD>(rendererMarkingData_.size()), rendererMarkingData_.data());
    data.Write(kJobDataTagValues2007, sizeof values, values);
    return kEventSuccess;
}

}  // namespace Kvpf
