#include "pages/opencheck.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "pages/dialogs/margins.h"
#include "pages/jobtypecheck.h"
#include "pages/posterfit.h"
#include "pages/secureprint.h"
#include "papergeometry.h"
#include "profile/preconfiginfo.h"

namespace Kvpf {
namespace {

bool ReadOpenSetting(IDataMgr* dataMgr, const std::string& name, std::string& value)
{
    value.clear();
    return dataMgr != nullptr && dataMgr->GetOptionA(name, value) == S_OK;
}

void CheckSecurePrintPasscode(IDataMgr* dataMgr)
{
    std::string jobType;
    if (!ReadOpenSetting(dataMgr, "JobType", jobType) || jobType != "SecurePrint") return;
    std::u16string passcode;
    if (dataMgr->GetOptionW("SecurePrintPasscode", passcode) != S_OK) passcode.clear();
    if (passcode.size() >= static_cast<std::size_t>(CheckPasscodeLength(*dataMgr))) return;
    // A job type the pre-configuration forces stays.
    std::string forced;
    if (CPreConfigInfo(dataMgr->GetPrinterHandle()).GetEnforcedOption("JobType", forced)) return;
    dataMgr->SetOptionA("JobType", "NormalPrint");
}

// Tenths of a millimetre from micrometres, halves upward.
std::int32_t MarginCheckTenths(std::int32_t micrometres) { return (micrometres + 50) / 100; }

bool MarginCheckFitsPaper(IDeviceModelMgr* manager, const RECT& margins, const std::string& paper)
{
    const std::unique_ptr<CPaperInfo> info = CPaperInfo::CreateForPaperSize(manager, paper);
    // A paper whose size cannot be read says nothing against the margins.
    if (!info || info->width <= 0 || info->height <= 0) return true;
    return margins.left + margins.right < MarginCheckTenths(info->width) &&
           margins.top + margins.bottom < MarginCheckTenths(info->height);
}

void CheckPrintMargins(IDataMgr* dataMgr)
{
    std::string pdl;
    if (ReadOpenSetting(dataMgr, "PDLKind", pdl) && pdl == "PS") return;
    IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
    if (manager == nullptr) return;
    if (CForm* forms = CForm::GetInstance(manager)) forms->ReloadForms();
    CMargins margins(dataMgr);
    std::vector<std::string> named;
    for (int entry = 1; entry <= kMarginsNamedEntries; ++entry) {
        const std::string paper = margins.GetPaperSize(entry);
        // An entry whose paper cannot be read holds no paper.
        if (paper.empty() || paper == kMarginsNotDefined) continue;
        named.push_back(paper);
        if (!MarginCheckFitsPaper(manager, margins.GetMargins(entry), paper)) margins.ResetEntry(entry);
    }
    // The other-size entry serves every paper no entry names: one that its
    // margins do not fit resets it.
    std::vector<std::string> papers;
    if (dataMgr->EnumOptionsToVector(MarginsEntryPrefix(1) + "_PaperSize", papers, 0) != S_OK) return;
    for (const std::string& paper : papers) {
        if (paper == kMarginsNotDefined || std::find(named.begin(), named.end(), paper) != named.end()) continue;
        if (!MarginCheckFitsPaper(manager, margins.GetMargins(kMarginsOtherEntry), paper)) {
            margins.ResetEntry(kMarginsOtherEntry);
            return;
        }
    }
}

}  // namespace

void CheckPageSettingsOnOpen(IDataMgr* dataMgr, HWND window)
{
    CheckSecurePrintPasscode(dataMgr);
    CheckPrintMargins(dataMgr);

    // A poster the zoomed page does not fit is reported once, as the
    // document sheet opens, from the settings it opens with.
    CCstPosterChecker poster(dataMgr, window);
    if (poster.TakeSnapshot("DocProp", "OPEN")) poster.CheckAndNotify("DocProp", "OPEN");
}

}  // namespace Kvpf
