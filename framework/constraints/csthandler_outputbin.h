// The output-bin check that runs when a job starts: over the constraint
// handler and the device-model manager it works out the output bin that the
// rules require and proposes ("OutputBin", that bin) when the current bin
// differs. The rules of the required bin are not part of this engine yet:
// the check built by CreateOutputBinCheck proposes nothing.
//
// Error style: Booleans; the check itself always succeeds.
#pragma once

#include <memory>
#include <string>

#include "cstrecords.h"

namespace Kvpf {

class ICstHandler;
class IDeviceModelMgr;

class CCstHandler_OutputBin {
public:
    // Neither pointer is owned.
    CCstHandler_OutputBin(ICstHandler* handler, IDeviceModelMgr* manager) : handler_(handler), manager_(manager) {}
    CCstHandler_OutputBin(const CCstHandler_OutputBin&) = delete;
    CCstHandler_OutputBin& operator=(const CCstHandler_OutputBin&) = delete;
    virtual ~CCstHandler_OutputBin() = default;

    // Adds the output-bin correction to the record; true.
    virtual bool ApplySolutions(const std::string& feature, const std::string& option,
                                CFinalSolutionsInfo& solutions);

protected:
    ICstHandler* Handler() const { return handler_; }
    IDeviceModelMgr* Manager() const { return manager_; }

private:
    ICstHandler* handler_;
    IDeviceModelMgr* manager_;
};

// The output-bin check of this engine.
std::unique_ptr<CCstHandler_OutputBin> CreateOutputBinCheck(ICstHandler* handler, IDeviceModelMgr* manager);

// The resolution of a selection that the user interface commits: the
// handler's ApplySolutions. Locked features are not checked by this engine
// yet. False (and nothing added) when the selection is refused.
bool ResolveAndCheckLocks(ICstHandler& handler, const std::string& feature, const std::string& option,
                          CFinalSolutionsInfo& solutions);

}  // namespace Kvpf
