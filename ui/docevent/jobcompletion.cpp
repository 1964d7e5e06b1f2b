// The job completion after the application's start of document: the form
// job on a shared network printer, the job information completed with the
// prompted account details, the destination text and the job id, and the
// document-monitor job.
#include <cstring>
#include <string>

#include "cstmessages.h"
#include "base/devicekeyword.h"
#include "devinfo/docmon.h"
#include "docevent/doceventobject.h"
#include "docevent/faxcoversheet.h"
#include "docevent/jobchecks.h"
#include "docevent/jobinfojob.h"
#include "jobinforecord.h"
#include "support/accesskeys.h"
#include "win/msgbox.h"

namespace Kvpf {

namespace {

// The text between the mailbox's name and its number.
constexpr DWORD kMailboxDestinationSeparator = 26100;

}  // namespace

bool CDocEvent::IsFormJobOnSharedPrinter()
{
    // The type is turned into a std::string because comparing the bare pointer with a literal
    // would compare addresses. The shared-printer query comes last, so other jobs do not cause it.
    if (std::string(JobInfoGetString(jobInfo_, kJobInfoJobType)) != "Form" || jobDataMode_ != kJobDataLater)
        return false;
    bool known = false;
    return IsSharedNetworkPrinter(printer_, known);
}

// True means that the job may go on, which includes each job that is not a form on a shared
// printer. For a form, "PCL" is refused with message 104; other kinds need the user's consent and
// then an escape that returns more than 0.
bool CDocEvent::CheckFormJob()
{
    if (!IsFormJobOnSharedPrinter()) return true;
    CJobCheckContext context(description_, jobDeviceModel_);
    std::string pdl;
    if (jobDeviceModel_.GetOptionA("PDLKind", pdl) != S_OK) return false;
    if (pdl == "PCL") {
        CCstMessage_104(context.Data(), context.Library(), context.Owner()).Show();
        return false;
    }
    if (CCstMessage_44(context.Data(), context.Library(), context.Owner()).Show() == IDCANCEL) return false;
    const DWORD form = 1;
    return SendEscape(kEscapeFormJob, &form, sizeof form, nullptr, 0) > 0;
}

// The order matters: the prompt flag, destination and job id are in the record before
// JobInfoCollect runs, and the prompted answers are written after it.
void CDocEvent::CompleteJobInformation(DWORD jobId)
{
    AccountBlock block{};
    if (accountPromptUsed_ && JobInfoCopyAccountBlock(jobInfo_, block.data())) {
        SetAccountFlags(block, AccountFlags(block) | kAccountFromPrompt);
        JobInfoSetBytes(jobInfo_, kJobInfoAccountBlock, block.data(), block.size());
    }
    SetJobDestinationText();
    JobInfoSetDoubleWord(jobInfo_, kJobInfoJobId, jobId);

    RememberUIPlugInFolder();
    // When the collection fails, the job type fields and the owner are filled in directly, so the
    // record gets them either way.
    if (!JobInfoCollect(jobInfo_, printer_)) {
        JobInfoSetJobTypeFields(jobInfo_);
        JobInfoConvertJobOwner(jobInfo_);
    }

    // Copied out again, since the record may have changed since the first copy; writing the old
    // block back would undo that.
    if (accountPromptUsed_ && JobInfoCopyAccountBlock(jobInfo_, block.data())) {
        WritePromptedAnswers(block, promptedAccount_);
        JobInfoSetBytes(jobInfo_, kJobInfoAccountBlock, block.data(), block.size());
    }
}

// Each false return before the last line leaves the destination in the record as it was.
bool CDocEvent::SetJobDestinationText()
{
    const std::string jobType = JobInfoGetString(jobInfo_, kJobInfoJobType);
    std::u16string text;
    if (jobType == "SaveToMailBox") {
        std::u16string number;
        if (jobDeviceModel_.GetOptionW("MailboxNumber", number) != S_OK) return false;
        std::u16string name;
        // The number follows the mailbox's display name, cleared of access-key marks, and the
        // separator. Without a display name, mailbox 12 gives just "12"; if the separator cannot
        // be loaded, name and number are joined directly.
        if (jobDeviceModel_.GetFeatureDisplayNameW("MailboxNumber", name) && !name.empty()) {
            text = StripAccessKeys(name);
            CJobCheckContext context(description_, jobDeviceModel_);
            std::u16string separator;
            if (context.Data().LoadString(context.Library(), kMailboxDestinationSeparator, separator))
                text.append(separator);
        }
        text.append(number);
    } else if (jobType == "Form") {
        if (jobDeviceModel_.GetOptionW("FormName", text) != S_OK) return false;
    } else {
        // The driver kind decides which feature names the output, and the option's display name,
        // not its keyword, becomes the text.
        const char* feature = driverKind_ == kDriverKindPostScript ? "OutputMethod" : "OutputBin";
        std::string option;
        if (jobDeviceModel_.GetOptionA(feature, option) != S_OK ||
            !jobDeviceModel_.GetOptionDisplayNameW(feature, option, text))
            return false;
    }
    return JobInfoSetWideString(jobInfo_, kJobInfoDestination, text);
}

bool CDocEvent::IsDocumentMonitorWanted()
{
    std::string pdl;
    // Only a form job known to be "PCL" is left out; if the kind cannot be read, the monitor is
    // still wanted.
    return !(jobDeviceModel_.GetOptionA("PDLKind", pdl) == S_OK && pdl == "PCL" &&
             std::string(JobInfoGetString(jobInfo_, kJobInfoJobType)) == "Form");
}

// Every test that can end the method early comes before the record is initialised, so those
// returns have nothing to reset.
void CDocEvent::StartDocumentMonitorJob()
{
    if (!IsDeviceKeywordTrue(jobDeviceModel_, "CapSupport_DOCMON")) return;
    HANDLE probe = OpenDocMon(0);
    if (probe == nullptr) return;
    CloseDocMon(probe);
    if (!IsDocumentMonitorWanted()) return;
    std::string use;
    if (jobDeviceModel_.GetOptionA("UseDocumentMonitor", use) != S_OK || use != "On") return;
    DocMonJobRecord record;
    DocMonJobInit(record);
    DocMonJobStart(record, jobInfo_, jobDeviceModel_);
    // Each step depends on the one before: no submission without a handle, and no display without
    // a submission. The reset stays last because DocMonExec still needs the handle.
    if (record.handle != 0) DocMonJobSubmit(record);
    if (record.submitted != 0) DocMonExec(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(record.handle)));
    DocMonJobReset(record);
}

}  // namespace Kvpf
