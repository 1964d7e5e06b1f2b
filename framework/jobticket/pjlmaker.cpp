#include "pjlmaker.h"

#include <memory>

#include "pjlattrs.h"

namespace Kvpf {
namespace {

using GeneratorMaker = std::unique_ptr<CPjlAttr> (*)(IDeviceModelMgr&, JobInfoRecord&);

template <typename Generator>
std::unique_ptr<CPjlAttr> Make(IDeviceModelMgr& manager, JobInfoRecord& record)
{
    return std::make_unique<Generator>(manager, record);
}

// The attributes of PostScript jobs, in the order the device reads them.
constexpr GeneratorMaker kPostScriptList[] = {
    Make<PjlAttrWriteJobId>,
    Make<PjlAttrWriteExtraJobAttr>,
    Make<PjlAttrWriteHostName>,
    Make<PjlAttrWritePagesPerSheet>,
    Make<PjlAttrWriteJobOwnerIfAccounting>,
    Make<PjlAttrWriteJobOwnerPasswordIfAccounting>,
    Make<PjlAttrWriteDefaultAccountId>,
    Make<PjlAttrWriteAccount>,
    Make<PjlAttrWriteDocumentTitle>,
    Make<PjlAttrWriteHoldType>,
    Make<PjlAttrWriteUserNameIfHeld>,
    Make<PjlAttrWriteDocumentName>,
    Make<PjlAttrWriteBannerSheet>,
    Make<PjlAttrWriteJcrq>,
    Make<PjlAttrWriteTabShift>,
    Make<PjlAttrWriteFaxSettings>,
    Make<PjlAttrWriteLoginUserName>,
    Make<PjlAttrWriteJobOffset>,
    Make<PjlAttrWriteCollateSets>,
    Make<PjlAttrWriteBookletTrim>,
    Make<PjlAttrWriteSquareFold>,
};

// The attributes of PCL XL and PLW jobs, in the order the device reads them.
constexpr GeneratorMaker kPclList[] = {
    Make<PjlAttrWriteLoginUserName>,
    Make<PjlAttrWriteHoldType>,
    Make<PjlAttrWriteUserNameIfHeld>,
    Make<PjlAttrWriteDocumentName>,
    Make<PjlAttrWriteJobId>,
    Make<PjlAttrWriteJobOwnerPasswordIfAccounting>,
    Make<PjlAttrWriteDefaultAccountId>,
    Make<PjlAttrWriteAccount>,
    Make<PjlAttrWriteDocumentTitle>,
    Make<PjlAttrWriteBannerSheet>,
    Make<PjlAttrWriteJcrq>,
    Make<PjlAttrWritePagesPerSheet>,
    Make<PjlAttrWriteExtraJobAttr>,
    Make<PjlAttrWriteFaxSettings>,
    Make<PjlAttrWriteJobOwnerIfAccounting>,
    Make<PjlAttrWriteHostName>,
    Make<PjlAttrWriteBookletTrim>,
    Make<PjlAttrWriteSquareFold>,
    Make<PjlAttrWriteJobOffset>,
    Make<PjlAttrWriteTabShift>,
    Make<PjlAttrWriteCollateSets>,
};

}  // namespace

bool CJclMakerBase::WriteAttributes(std::string&)
{
    return true;
}

bool CJclMakerBase::WriteJobEnd(std::string&)
{
    return true;
}

CPJLMaker::CPJLMaker(CDeviceModelMgr& manager, JobInfoRecord& record) : manager_(manager), record_(record)
{
    pdlKind = ReadPdlKind();
}

PdlKind CPJLMaker::ReadPdlKind()
{
    std::string kind;
    if (manager_.GetOptionA("PDLKind", kind) != S_OK) return kPdlPostScript;
    if (kind == "PCL") return kPdlPclXl;
    if (kind == "PLW") return kPdlPlw;
    return kPdlPostScript;
}

bool CPJLMaker::WriteAttributes(std::string& out)
{
    if (outputMode == kJclNoOutput) return true;
    // Every setting read below reflects the constraints of the settings now.
    manager_.EnsureCstHandler();
    auto run = [&](GeneratorMaker make) {
        std::unique_ptr<CPjlAttr> generator = make(manager_, record_);
        out += generator->MakeStringWithLineEnd(outputMode, pdlKind);
    };
    run(Make<PjlAttrWriteUel>);
    if (pdlKind == kPdlPclXl) {
        run(Make<PjlAttrWriteDateTime>);
        run(Make<PjlAttrWriteDocumentNameComment>);
    }
    run(Make<PjlAttrWriteJobMode>);
    if (pdlKind == kPdlPostScript) {
        for (GeneratorMaker make : kPostScriptList) out += make(manager_, record_)->MakeString(outputMode);
    } else {
        for (GeneratorMaker make : kPclList)
            out += make(manager_, record_)->MakeStringWithData(outputMode, pdlKind, bookletTypeValue);
    }
    run(Make<PjlAttrWriteEnterLanguage>);
    return true;
}

bool CPJLMaker::WriteJobEnd(std::string& out)
{
    if (outputMode == kJclNoOutput) return true;
    out += Make<PjlAttrWriteUel>(manager_, record_)->MakeStringWithLineEnd(outputMode, pdlKind);
    out += Make<PjlAttrWriteEoj>(manager_, record_)->MakeStringWithLineEnd(outputMode, pdlKind);
    return true;
}

}  // namespace Kvpf
