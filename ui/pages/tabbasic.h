// What the Basic tab ("TAB_T013_Basic"), the Paper/Output tab
// ("TAB_T003_PaperOutput") and the Configuration tab of the printer
// properties ("TAB_T001_Configuration") add to the generic page: the
// job-type check before the page is applied or left, the record of the
// applied values in the favorite of the previous settings, the start of the
// device's bidirectional-communication program, and the reset of the
// user-details fields when the account-display policy changes.
#pragma once

#include <map>
#include <string>

#include "display/dsptab.h"

namespace Kvpf {

// Starts the device's bidirectional-communication program for the printer
// of the data manager, after writing the values it reads under the user's
// "Printer Bidi" key. Never reports: a program that cannot be started
// simply does not run.
class CBidiADCInitializer {
public:
    explicit CBidiADCInitializer(IDataMgr* dataMgr) : dataMgr_(dataMgr) {}
    virtual ~CBidiADCInitializer() = default;

    void LaunchBidiProgram();

private:
    IDataMgr* dataMgr_;
    std::map<std::string, std::string> unused_;
};

class CTabBasic : public CDspTab {
public:
    CTabBasic(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    ~CTabBasic() override;

    // The Basic tab shows tool tips whatever "pfsst_UseToolTip" holds.
    bool IsToolTipEnabled() override { return true; }
    // With bidirectional communication on and the "MQ" feature set, starts
    // the bidi program, once per sheet.
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // The values the page accepts before it is applied or left: every
    // control, then the job type's values.
    bool ValidateOnApply(CMsgInfo& msg) override;
    // Records the applied values in the favorite of the previous settings.
    LRESULT OnApply(CMsgInfo& msg) override;

protected:
    CBidiADCInitializer bidi_;
};

// The Paper/Output tab: the Basic tab's hooks, with tool tips as
// "pfsst_UseToolTip" says.
class CTabPaperOutput : public CTabBasic {
public:
    using CTabBasic::CTabBasic;
    bool IsToolTipEnabled() override { return CDspBase::IsToolTipEnabled(); }
};

class CTabConfiguration : public CDspTab {
public:
    using CDspTab::CDspTab;

    // Keeps the account-display settings as the page starts.
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // When an account-display setting changed since: resets the user-details
    // features that have a single default and saves the pop-up settings.
    LRESULT OnApply(CMsgInfo& msg) override;

private:
    // Sets every feature of the user-details dialog whose "DefaultOption"
    // is a single value to that value.
    void ResetUserDetails();

    std::string admin_;
    std::string user_;
};

}  // namespace Kvpf
