#include "csthandler_outputbin.h"

#include "icsthandler.h"

namespace Kvpf {

bool CCstHandler_OutputBin::ApplySolutions(const std::string& /*feature*/, const std::string& /*option*/,
                                           CFinalSolutionsInfo& /*solutions*/)
{
    return true;
}

std::unique_ptr<CCstHandler_OutputBin> CreateOutputBinCheck(ICstHandler* handler, IDeviceModelMgr* manager)
{
    return std::make_unique<CCstHandler_OutputBin>(handler, manager);
}

bool ResolveAndCheckLocks(ICstHandler& handler, const std::string& feature, const std::string& option,
                          CFinalSolutionsInfo& solutions)
{
    return handler.ApplySolutions(feature, option, solutions);
}

}  // namespace Kvpf
