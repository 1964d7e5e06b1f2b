// The Basic tab and the tabs built on the same generic page (Paper/Output,
// Configuration): see tabbasic.h.
#include "pages/tabbasic.h"

#include <algorithm>
#include <list>
#include <vector>

#include "devinfo/adcinfo.h"
#include "controls/msginfo.h"
#include "base/bidiexe.h"
#include "base/systemuiinfo.h"
#include "base/uihooks.h"
#include "idatamgr.h"
#include "pages/jobtypecheck.h"
#include "pages/pagesettings.h"

namespace Kvpf {
namespace {

constexpr const char* kAccountDisplayAdmin = "DisplayPreviousAccountSettings_Admin";
constexpr const char* kAccountDisplayUser = "DisplayPreviousAccountSettings_User";
constexpr const char* kUserDetailsDialog = "DLG_D030_EnterUserDetails";
// The storage kind of the pop-up dialogs' settings.
constexpr DWORD kPopupSettingsKind = 4;

}  // namespace

// The values are written before the launch because the program reads them from that record. If
// Init fails nothing is launched, and without a data manager neither step happens.
void CBidiADCInitializer::LaunchBidiProgram()
{
    if (dataMgr_ == nullptr) return;
    CBidiRecord record(dataMgr_->GetPrinterHandle(), kBidiSubKey);
    CBidiExe::ReadBidiSettings(record, *dataMgr_);
    CBidiExe program;
    if (program.Init(*dataMgr_)) program.Launch(false);
}

CTabBasic::CTabBasic(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : CDspTab(owner, dataMgr, name, canChange), bidi_(dataMgr)
{
}

CTabBasic::~CTabBasic() = default;

// Returns 0 only when the generic page fails to start; with communication off, the page still
// succeeds. The owner is asked for the start last, so a page whose feature set is not "MQ" does
// not use up the sheet's single start.
LRESULT CTabBasic::OnInitDialog(CMsgInfo& msg)
{
    if (!CDspTab::OnInitDialog(msg)) return 0;
    if (dataMgr_ == nullptr || !IsDeviceCommunicationOn(*dataMgr_)) return 1;
    // The program watches the device for the whole sheet: both tabs start
    // it, the first of them to initialise does.
    if (IsSettingValue(dataMgr_, "pfsst_FeatureSet", "MQ") && (owner_ == nullptr || owner_->TakeBidiProgramStart()))
        bidi_.LaunchBidiProgram();
    return 1;
}

bool CTabBasic::ValidateOnApply(CMsgInfo& msg)
{
    // The job-type check comes second, so it only sees values that each control has already
    // accepted.
    if (!ValidateAllCtrls(msg)) return false;
    if (ValidateJobTypeSettings(dataMgr_, owner_, window_)) return true;
    msg.PostUpdateMessage();
    return false;
}

LRESULT CTabBasic::OnApply(CMsgInfo& msg)
{
    // The hook is optional, and when set it runs before the generic apply.
    if (auto follow = CurrentUiHooks().currentFavoriteFollows) follow(dataMgr_);
    return CDspTab::OnApply(msg);
}

LRESULT CTabConfiguration::OnInitDialog(CMsgInfo& msg)
{
    admin_ = CurrentSettingOrEmpty(dataMgr_, kAccountDisplayAdmin);
    user_ = CurrentSettingOrEmpty(dataMgr_, kAccountDisplayUser);
    return CDspTab::OnInitDialog(msg);
}

// Needs a data manager, which OnApply checks before calling. One feature may sit in several layout
// nodes, but sorting and removing duplicates is done per node, so a feature shared by two nodes is
// set twice, to the same default.
void CTabConfiguration::ResetUserDetails()
{
    std::list<std::string> nodes;
    dataMgr_->EnumLayout(kUserDetailsDialog, nodes, true);
    for (const std::string& node : nodes) {
        std::vector<std::string> features;
        if (!dataMgr_->EnumLayoutFeatures(node, features)) continue;
        std::sort(features.begin(), features.end());
        features.erase(std::unique(features.begin(), features.end()), features.end());
        for (const std::string& feature : features) {
            std::vector<std::string> defaults;
            // Features with no default or with several keep their current value.
            if (dataMgr_->GetFeatureAttributeList(feature, "DefaultOption", defaults) == S_OK && defaults.size() == 1)
                dataMgr_->SetOptionA(feature, defaults.front());
        }
    }
}

LRESULT CTabConfiguration::OnApply(CMsgInfo& msg)
{
    if (dataMgr_ != nullptr) {
        std::string admin = CurrentSettingOrEmpty(dataMgr_, kAccountDisplayAdmin);
        std::string user = CurrentSettingOrEmpty(dataMgr_, kAccountDisplayUser);
        if (admin != admin_ || user != user_) {
            // The reset has to come before the save, or the old user details would be stored.
            ResetUserDetails();
            dataMgr_->SaveSettings(owner_ != nullptr ? owner_->GetPrinter() : dataMgr_->GetPrinterHandle(),
                                   kPopupSettingsKind);
            // The new values become the baseline, so a second Apply without a further change
            // resets nothing.
            admin_ = std::move(admin);
            user_ = std::move(user);
        }
    }
    return CDspTab::OnApply(msg);
}

}  // namespace Kvpf
