#include "pages/outputbin.h"

#include "csthandler_outputbin.h"
#include "cstrecords.h"
#include "idatamgr.h"

namespace Kvpf {

CStaticText_OutputBin::~CStaticText_OutputBin() = default;

bool CStaticText_OutputBin::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    if (outputBin_ == nullptr && dataMgr_ != nullptr && dataMgr_->GetCstHandler() != nullptr)
        outputBin_ = std::make_unique<CCstHandler_OutputBin>(dataMgr_->GetCstHandler(), dataMgr_->GetDeviceModelMgr());
    return CStaticTextDescription::Initialize(toolTip);
}

int CStaticText_OutputBin::Refresh()
{
    if (outputBin_ != nullptr) outputBin_->Commit();
    return CStaticTextDescription::Refresh();
}

}  // namespace Kvpf
