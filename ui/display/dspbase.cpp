/*
 * Prepares a sheet's settings before its pages show them. InitDisplay loads them through the data
 * manager, takes in what the device reports, and for a call from an application moves constrained
 * choices back to their defaults; then it runs the opening checks. The steps share their state
 * through the data manager, each reading what the one before has set, so their order matters. Some
 * messages are shown at once, while the job-type message waits in pending_ until the page asks for
 * it.
 */
#include "display/dspbase.h"

#include <algorithm>
#include <list>

#include "cstmessage.h"
#include "cstmessages.h"
#include "cstrecords.h"
#include "settingsrules.h"
#include "devicemodelmgr.h"
#include "controls/msginfo.h"
#include "base/systemuiinfo.h"
#include "base/uihooks.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "forms.h"
#include "glbinfo.h"
#include "devinfo/adcinfo.h"
#include "display/uicommand.h"
#include "base/docpropertyfile.h"
#include "modifydevmode.h"
#include "papergeometry.h"
#include "profile/preconfiginfo.h"
#include "routines/customization.h"
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/nls.h"
#include "win/spooler.h"
#include "win/user.h"

namespace Kvpf {

CDspBase::CDspBase(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : owner_(owner), dataMgr_(dataMgr), name_(name), canChange_(canChange)
{
}

CDspBase::~CDspBase()
{
    // In a destructor this reaches CDspBase's own DeleteChildren, not an override, so a derived
    // class has to release its own children in its own destructor.
    DeleteChildren();
}

void CDspBase::DeleteChildren()
{
    pending_.clear();
}

bool CDspBase::IsToolTipEnabled()
{
    std::string value;
    // A setting that cannot be read leaves tool tips on; just the exact value "Off" turns them
    // off.
    return !ReadSetting("pfsst_UseToolTip", value) || value != "Off";
}

bool CDspBase::ReadSetting(const std::string& name, std::string& value)
{
    // Cleared first so that a caller which ignores the result, as QueueJobTypeReset does, does not
    // compare against text left from an earlier read.
    value.clear();
    return dataMgr_ != nullptr && dataMgr_->GetOptionA(name, value) == S_OK;
}

void CDspBase::InitDisplay(bool loadSettings, HWND window)
{
    if (dataMgr_ == nullptr || owner_ == nullptr) return;
    // With loadSettings true, settings already loaded end the call before the checks below run a
    // second time over what the user may have changed. With false the whole sequence runs.
    if (loadSettings && dataMgr_->IsLoadedFromSettings()) return;

    // Must come before CheckSettingsOnOpen, which takes the owner's window to post the reload
    // request and to ask for the invocation context.
    owner_->SetWindow(window);
    const std::int32_t context = owner_->GetInvocationContext(window);
    HANDLE printer = dataMgr_->GetPrinterHandle();
    CDocPropFile(printer).CleanUp();
    dataMgr_->LoadSettings(printer, static_cast<DWORD>(context), true, false);

    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (manager != nullptr && manager->GetGlbInfo() != nullptr)
        manager->GetGlbInfo()->Load(printer, static_cast<DWORD>(context));

    // With bidirectional communication on, the page starts from what the
    // device reports; a device that does not answer changes nothing.
    if (IsDeviceCommunicationOn(*dataMgr_)) {
        CADCInfomationControl device(window, dataMgr_);
        std::string address;
        device.Execute(kAdcModeSilent, address);
    }

    if (context == kInvokedApplication) {
        // The cast gives null for a null manager as well as for another implementation, so one
        // test covers both. RestoreCustomizedDefaults follows because it compares the settings as
        // they stand after this step.
        if (auto* model = dynamic_cast<CDeviceModelMgr*>(manager)) ApplyTrueTypeBinPaperFromDevmode(model);
        RestoreCustomizedDefaults();
    }

    CheckSettingsOnOpen();
    CheckHeaderFooterPermission(context);
    StoreDecimalSeparator();
}

void CDspBase::ApplyPublicDevmodeToSettings()
{
    // What an application put into the public devmode (its paper size or
    // custom size, and under the Unidrv core its TrueType choice, paper
    // source and colour) becomes the settings the controls show.
    if (dataMgr_ == nullptr) return;
    if (auto* model = dynamic_cast<CDeviceModelMgr*>(dataMgr_->GetDeviceModelMgr()))
        CModifyDevmode(model).ApplyFromDevmode();
}

void CDspBase::ApplySolutionItems(const CFinalSolutionsInfo& solutions)
{
    // The pairs are set in list order with no further check, so if a feature came twice the later
    // option would stay.
    for (const CstEntry& item : solutions.GetItems()) dataMgr_->SetOptionA(item.feature, item.option);
}

void CDspBase::ApplySolutions(const std::string& feature, const std::string& option)
{
    CFinalSolutionsInfo solutions;
    // The result is not looked at: whatever solutions the check records are set. The given feature
    // and option themselves are not set here, just the pairs found for them.
    dataMgr_->CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions);
    ApplySolutionItems(solutions);
}

void CDspBase::RestoreCustomizedDefaults()
{
    static constexpr const char* kFeatures[] = {"PaperSize", "PaperType",    "Resolution", "Duplex",
                                                "Collate",   "Orientation",  "ColorMode",  "InputBin",
                                                "AppZoomValue", "TTOption",  "ICMMethod",  "ICMIntent"};
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    CCustomizeInfo customize(manager);
    // The printer's stored default devmode, when it has one.
    HANDLE printer = dataMgr_->GetPrinterHandle();
    // The devmode pointer below points into this block, so stored has to stay alive for as long as
    // the loop reads defaults.
    const SpoolerBlock stored = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 2, buffer, capacity, needed); });
    const auto* info = stored.As<PRINTER_INFO_2W>();
    const DEVMODEW* defaults = info != nullptr ? info->pDevMode : nullptr;

    bool messageDue = false;
    for (const char* feature : kFeatures) {
        std::string current;
        if (!ReadSetting(feature, current)) continue;
        std::string wanted;
        // The first source that applies decides: the customized default, then the printer's
        // devmode, then the "DefaultOption" attribute. A devmode that gives no option does not
        // fall through to the attribute; wanted stays empty and the feature is left as it is.
        if (manager != nullptr && customize.HasCustomizedDefault(feature)) {
            customize.GetDefaultOption(feature, wanted);
        } else if (defaults != nullptr) {
            const char* option = nullptr;
            // The size handed over covers the public part and the driver's private part behind it:
            // with dmSize 220 and dmDriverExtra 1000 it is 1220.
            if (dataMgr_->GetOptionFromDevmode(defaults, DWORD{defaults->dmSize} + defaults->dmDriverExtra, feature,
                                               &option) == S_OK &&
                option != nullptr)
                wanted = option;
        } else {
            FirstFeatureAttribute(dataMgr_, feature, "DefaultOption", wanted);
        }
        if (wanted.empty() || wanted == current) continue;

        CWhyCstInfo why;
        dataMgr_->CheckSelectionFlagged(nullptr, 0, feature, current, why);
        // The check was made on the current option, so a choice that differs from the default but
        // breaks no constraint is kept.
        if (why.GetAction() == kCstActionNone) continue;
        dataMgr_->SetOptionA(feature, wanted);
        CFinalSolutionsInfo solutions;
        if (dataMgr_->CheckSelectionWithConstraints(nullptr, 0, feature, current, solutions))
            ApplySolutionItems(solutions);
        else if (manager != nullptr && manager->IsCustomizedDriver() && solutions.GetWarnLocked())
            messageDue = true;
    }
    // Shown after the loop so that several locked features lead to one message, not one each.
    if (messageDue) CCstMessage_113(*dataMgr_, StringLibraryOf(dataMgr_), parentWindow_).Show();
}

void CDspBase::QueueJobTypeReset()
{
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    CCustomizeInfo customize(manager);
    const bool customized = manager != nullptr && manager->IsCustomizedDriver();
    if (customized && customize.IsNotChangeable("JobType")) return;

    std::string pdl;
    std::string jobType;
    std::string copies;
    ReadSetting("PDLKind", pdl);
    ReadSetting("JobType", jobType);
    ReadSetting("Copies", copies);
    // A single-copy sample print is reset without asking who chose it. With Copies "1" the lookups
    // below are skipped; with "2" the reset also needs a job type nobody fixed or preset and an
    // empty user ID.
    bool reset = pdl == "PLW" && jobType == "SamplePrint" && copies == "1";
    if (!reset) {
        // A job type the administrator or the pre-configuration chose stays.
        bool chosen = false;
        if (manager != nullptr)
            for (const char* held : {"SamplePrint", "SecurePrint"})
                chosen = chosen || customize.IsFixedToOption("JobType", held);
        if (manager != nullptr)
            for (const char* held : {"SamplePrint", "SecurePrint"})
                chosen = chosen || customize.MatchesCustomizedDefault("JobType", held);
        // The pre-configuration is opened just when the customization did not already settle the
        // question.
        if (!chosen) {
            CPreConfigInfo preconfig(dataMgr_->GetPrinterHandle());
            chosen = preconfig.IsDefaultOption("JobType", "SamplePrint", *dataMgr_) ||
                     preconfig.IsEnforcedOption("JobType", "SamplePrint", *dataMgr_) ||
                     preconfig.IsDefaultOption("JobType", "SecurePrint", *dataMgr_) ||
                     preconfig.IsEnforcedOption("JobType", "SecurePrint", *dataMgr_);
        }
        std::u16string user;
        // A user ID that cannot be read counts the same as an empty one.
        const bool noUser = dataMgr_->GetOptionW("SecurePrintUserID", user) != S_OK || user.empty();
        reset = !chosen && pdl == "PLW" && (jobType == "SamplePrint" || jobType == "SecurePrint") && noUser;
    }
    if (!reset) return;
    // JobType is not changed here; the pair goes with the queued message, so the old job type
    // stands until that message is handled.
    const FeatureOptionPairList pairs{{"JobType", "NormalPrint"}};
    pending_.push_back(std::make_unique<CCstMessage_16>(*dataMgr_, StringLibraryOf(dataMgr_), parentWindow_, pairs));
}

void CDspBase::CheckOutputPaperSize()
{
    std::string pdl;
    std::string leafwise;
    std::string output;
    if (!ReadSetting("PDLKind", pdl) || pdl != "PLW" || !ReadSetting("LeafwisePrint", leafwise) ||
        leafwise != "On" || !ReadSetting("OutputPaperSize", output))
        return;
    std::list<std::string> allowed;
    // The macro's result is not tested. If it leaves the list empty, no size is found in it, and
    // the output size is reset and LeafwisePrint turned off.
    dataMgr_->EvaluateMacro("@CM_OutputPaperSize_CanSelectPaperSize", "OutputPaperSize", allowed);
    if (std::find(allowed.begin(), allowed.end(), output) == allowed.end()) {
        std::string fallback;
        if (FirstFeatureAttribute(dataMgr_, "OutputPaperSize", "DefaultOption", fallback))
            dataMgr_->SetOptionA("OutputPaperSize", fallback);
        // Turned off even when no default output size could be read, so the refused combination
        // does not stay in force.
        dataMgr_->SetOptionA("LeafwisePrint", "Off");
        return;
    }
    // Just this option makes the output follow the paper size, so just here can the paper itself
    // be the problem. The list below has the opposite sense of the one above: a paper found in it
    // is refused.
    if (output != "SameAsPaperSize") return;
    std::list<std::string> refused;
    std::string paper;
    if (dataMgr_->EvaluateMacro("@CM_PaperSize_ForcePaperType_CannotSelectBy_BypassPaperType", "PaperSize",
                                refused) &&
        ReadSetting("PaperSize", paper) && std::find(refused.begin(), refused.end(), paper) != refused.end()) {
        std::string fallback;
        if (FirstFeatureAttribute(dataMgr_, "PaperSize", "DefaultOption", fallback))
            dataMgr_->SetOptionA("PaperSize", fallback);
    }
}

bool CDspBase::IsPrinterPropertyFeature(const std::string& feature)
{
    // Pseudo-settings and PDLKind are left out even when their storage says printer property, so
    // they alone never cause the refusal below.
    return dataMgr_->Context().Storage(feature).IsPrinterProperty() && !IsPseudoSetting(feature) &&
           feature != "PDLKind";
}

bool CDspBase::RefusesLockedPrinterProperty(const CFinalSolutionsInfo& solutions)
{
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (manager == nullptr) return false;
    CCustomizeInfo customize(manager);
    for (const CstEntry& item : solutions.GetItems()) {
        if (!customize.IsNotChangeable(item.feature)) continue;
        std::string option;
        if (!ReadSetting(item.feature, option)) continue;
        CWhyCstInfo why;
        // Evaluated with the option set now, not the one the solution would bring, to learn which
        // features stand behind the conflict.
        dataMgr_->EvaluateSwitchMap(nullptr, 0, item.feature, option, why);
        auto names = [this](const CstEntryList& list) {
            return std::any_of(list.begin(), list.end(),
                               [this](const CstEntry& entry) { return IsPrinterPropertyFeature(entry.feature); });
        };
        if (names(why.GetCauses()) || names(why.GetSolutions())) {
            // Shown at once rather than queued. The first match ends the loop, so the user sees
            // one message, and the true result makes the opening check turn the resolution down.
            CCstMessage_114(*dataMgr_, StringLibraryOf(dataMgr_), parentWindow_).Show();
            owner_->SetPermission(0);
            return true;
        }
    }
    return false;
}

void CDspBase::CheckSettingsOnOpen()
{
    // Runs before the mode test, so it applies to sheets of other modes too; everything after the
    // test is for document properties alone.
    ApplySolutions("AllProp", "OPEN");
    if (owner_->GetMode() != kModeDocumentProperties) return;

    QueueJobTypeReset();
    // Posted, not sent: it waits in the message queue while initialisation goes on, and the
    // message queued just above can be shown when it is handled.
    PostMessageW(owner_->GetWindow(), kMsgReloadRequest, 0, 0);

    CheckOutputPaperSize();
    // Tray selection: an application's document properties that leave the
    // paper source to the application start from the automatic tray.
    std::string pdl;
    std::string method;
    std::string source;
    ReadSetting("PDLKind", pdl);
    // A PDLKind that could not be read is empty and so passes as not "PS". The tray changes just
    // when all the conditions hold; a source the application did set to something else is kept.
    if (pdl != "PS" && owner_->GetInvocationContext(owner_->GetWindow()) == kInvokedApplication &&
        ReadSetting("PaperTraySelectionMethod", method) && method == "Application" &&
        ReadSetting("DefaultSource", source) && source == "FormSource")
        dataMgr_->SetOptionA("InputBin", "Auto");

    // The opening rules, then the output tray, which follows the finisher
    // installed now (one changed on the printer's sheet since these
    // settings were kept): the sheet opens on the settings and the tray a
    // job would print, and the first change a person makes does not report
    // a tray moved by something else. A resolution that would change a
    // printer setting the administrator fixed is not applied (message 114).
    // Each change the rules make of what was kept is given out on the debug
    // output (kRuleChangeNotePrefix), for the program that shows the sheet
    // to say before its first page.
    CSettingsRules rules(*dataMgr_);
    rules.SetOpeningCheck([this](bool resolved, const CFinalSolutionsInfo& solutions) {
        // The order of the tests matters, because RefusesLockedPrinterProperty shows a message and
        // takes away the change permission. It is reached just for an unresolved check that
        // reports a locked feature.
        return resolved || !solutions.GetWarnLocked() || !RefusesLockedPrinterProperty(solutions);
    });
    const bool applied = rules.Apply(kRulesOfOpening);
    // Given out before the result is tested, so changes recorded by a run that was turned down are
    // reported as well.
    GiveOutRuleChanges(rules.Changes());
    if (!applied) return;

    // The page settings' own checks: passcode, margins, poster.
    if (auto check = CurrentUiHooks().checkPagesOnOpen) check(dataMgr_, owner_->GetWindow());
}

void CDspBase::CheckHeaderFooterPermission(std::int32_t context)
{
    std::string pdl;
    if (ReadSetting("PDLKind", pdl) && pdl == "PS") return;
    bool administrator = false;
    std::u16string name = owner_->GetPrinterName();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // Opening with PRINTER_ALL_ACCESS serves as the rights test: it fails for a user without full
    // access to the printer. The handle has no other use and is closed at once. An empty printer
    // name counts as no administrator.
    if (!name.empty() && OpenPrinterW(name.data(), &printer, &defaults)) {
        administrator = true;
        ClosePrinter(printer);
    }
    std::string limit;
    if ((context == kInvokedApplication || !administrator) && ReadSetting("HeaderFooterLimit", limit) && limit == "On")
        dataMgr_->SetOptionA("IsEnableChangeHF", "True");
}

void CDspBase::StoreDecimalSeparator()
{
    WCHAR separator[8] = {};
    // The count includes the terminating null: "," gives 2, a separator of two characters gives 3
    // and a failure gives 0, so just the first is stored.
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    // One character whose first byte no double-byte code page takes as the
    // start of a pair.
    if (length != 2) return;
    const std::string utf8 = WideToUtf8(std::u16string(1, separator[0]));
    // The test looks at the first UTF-8 byte: "," is 0x2C, below the range of lead bytes, and is
    // accepted.
    if (utf8.empty() || IsDBCSLeadByte(static_cast<BYTE>(utf8[0]))) return;
    dataMgr_->SetOptionW("DecimalComma", std::u16string(1, separator[0]));
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (CForm* forms = manager != nullptr ? CForm::GetInstance(manager) : nullptr) forms->ReloadForms();
}

}  // namespace Kvpf
