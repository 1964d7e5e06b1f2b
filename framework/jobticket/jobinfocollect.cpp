// Filling the job-information record from the spooler, the machine, the
// job's settings and the job-owner helper library.
#include <cstring>

#include "dhdllproxy.h"
#include "jobinforecord.h"
#include "spooler/infobuffers.h"
#include "support/convert.h"
#include "support/hostaddress.h"
#include "win/registry.h"
#include "win/spooler.h"
#include "win/sysinfo.h"
#include "settingread.h"

namespace Kvpf {
namespace {

// A null manager and a failed read both give an empty string; clearing drops whatever a failed
// call may have left in the value.
std::u16string WideSetting(IDeviceModelMgr* manager, const char* feature)
{
    std::u16string value;
    if (manager == nullptr || manager->GetOptionW(feature, value) != S_OK) value.clear();
    return value;
}

// The stored form of a password setting, widened character by character.
std::u16string EncodedSetting(const JobInfoRecord& record, const char* feature)
{
    const std::string stored = EncodeScrambled(CurrentSettingOrEmpty(record.manager, feature), record.passwordKey);
    return std::u16string(stored.begin(), stored.end());
}

// The default user of the interactive logon.
bool GetWinlogonDefaultUserName(std::u16string& name)
{
    WCHAR buffer[UNLEN + 1] = {};
    // The registry call takes the buffer size in bytes, not in characters.
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                     u"DefaultUserName", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return false;
    name = buffer;
    // A value that exists but is empty counts as a failure, so the caller falls back to its fixed
    // name.
    return !name.empty();
}

// True for a name made only of ordinary and ideographic spaces, and also for an empty one, because
// the loop then finds nothing to object to.
bool IsBlankName(const std::u16string& name)
{
    for (char16_t c : name)
        if (c != u' ' && c != u'\x3000') return false;
    return true;
}

// The user's name comes first in the argument list and the administrator's second; swapping them
// at a call would read the other mode's settings.
const char* Choose(bool administrator, const char* user, const char* admin)
{
    return administrator ? admin : user;
}

}  // namespace

// The printer and the job are read independently, so one failing still lets the other fill its
// fields. The result is true only when both were read. A null name from the spooler leaves the
// field as it was.
bool JobInfoSetPrinterNames(JobInfoRecord& record, HANDLE printer, DWORD jobId)
{
    CPrinterInfoBuffer printerInfo(printer, 5);
    const bool printerRead = printerInfo.LoadPrinterInfo();
    if (printerRead) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(printerInfo.Get());
        if (info->pPortName != nullptr) JobInfoSetWideString(record, kJobInfoPortName, info->pPortName);
        if (info->pPrinterName != nullptr) JobInfoSetWideString(record, kJobInfoPrinterName, info->pPrinterName);
    }
    CJobInfoBuffer jobInfo(printer, jobId, 2);
    const bool jobRead = jobInfo.LoadJobInfo();
    if (jobRead) {
        const auto* info = reinterpret_cast<const JOB_INFO_2W*>(jobInfo.Get());
        if (info->pDocument != nullptr) {
            const std::u16string document = info->pDocument;
            // The setter refuses a text that does not fit instead of cutting it. A name of 300
            // single-byte characters needs 301 bytes, more than the field's 261, so its first 260
            // are stored with the terminator.
            if (!JobInfoSetWideString(record, kJobInfoDocumentName, document))
                JobInfoSetWideString(record, kJobInfoDocumentName, document.substr(0, 260));
        }
        if (info->pUserName != nullptr) JobInfoSetWideString(record, kJobInfoUserName, info->pUserName);
        if (info->pMachineName != nullptr) {
            std::u16string machine = info->pMachineName;
            // The host field is for the bare name: "\\PC01" becomes "PC01".
            if (machine.size() >= 2 && machine[0] == u'\\' && machine[1] == u'\\') machine.erase(0, 2);
            JobInfoSetWideString(record, kJobInfoHostName, machine);
        }
    }
    // Stored even when neither read succeeded, so the record keeps the id it was asked about.
    JobInfoSetDoubleWord(record, kJobInfoJobId, jobId);
    return printerRead && jobRead;
}

// The record must have its data area and should already hold the job id, which selects the spooler
// job. The spooler's values go in first and the local user and computer names then replace them,
// so this order decides which source wins. A source that fails does not stop the rest, and the
// result is true in either case.
bool JobInfoCollect(JobInfoRecord& record, HANDLE printer)
{
    std::uint32_t jobId = 0;
    // The getter leaves its output alone when the field is absent, so the id is then 0.
    JobInfoGetDoubleWord(record, kJobInfoJobId, jobId);
    JobInfoSetPrinterNames(record, printer, jobId);

    std::u16string user;
    // Code running under the system account would see that account and not the person at the
    // machine, so the interactive logon's default name is tried instead.
    if (!GetCurrentUserName(user) || EqualNoCase(user, std::u16string_view(u"SYSTEM"))) {
        if (!GetWinlogonDefaultUserName(user)) user = u"UnknownUser";
    }
    // A name that was read but shows nothing is treated like a missing one.
    if (user.empty() || IsBlankName(user)) user = u"UnknownUser";
    // Replaces the user name the spooler gave for the job in JobInfoSetPrinterNames.
    JobInfoSetWideString(record, kJobInfoUserName, user);

    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerSize = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computerSize))
        JobInfoSetWideString(record, kJobInfoHostName, computer);
    else
        JobInfoSetString(record, kJobInfoHostName, "UnknownHost");

    if (CurrentSettingOrEmpty(record.manager, "Glimsure") == "On") {
        char address[41] = {};
        std::uint16_t status = 0;
        // The IPv6 address is asked for only when the IPv4 call returns 0; both write to the same
        // buffer. When both return 0 the field stays as it was.
        if (GetLocalIPv4Address(address, sizeof(address), status) != 0 ||
            GetLocalIPv6AddressHex(address, sizeof(address), status) != 0)
            JobInfoSetString(record, kJobInfoNetworkAddress, address);
    }

    static const struct {
        const char* option;
        std::uint16_t pages;
    } kPagesPerSheet[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4}, {"6Up", 6},
                          {"8Up", 8},  {"9Up", 9}, {"16Up", 16}, {"32Up", 32}};
    const std::string multipleUp = CurrentSettingOrEmpty(record.manager, "MultipleUp");
    // Stays 1 when the setting matches no row, for instance when it is empty.
    std::uint16_t pages = 1;
    for (const auto& row : kPagesPerSheet)
        if (multipleUp == row.option) pages = row.pages;
    // A booklet doubles the count of the layout: "2Up" gives 4, and "None" gives 2.
    if (CurrentSettingOrEmpty(record.manager, "PageLayout") == "Booklet") pages = static_cast<std::uint16_t>(pages * 2);
    JobInfoSetWord(record, kJobInfoPagesPerSheet, pages);

    JobInfoSetJobTypeFields(record);
    JobInfoConvertJobOwner(record);
    return true;
}

// Copies the job's account, job-type, secure-print and mail settings into the record. The owner
// name and password go both into the account block and into fields of their own, read from the
// same settings, so the two places must be changed together.
void JobInfoSetJobTypeFields(JobInfoRecord& record)
{
    IDeviceModelMgr* manager = record.manager;
    // Every value but "User" selects the administrator's settings, an empty one included.
    const bool administrator = CurrentSettingOrEmpty(manager, "AccountMode") != "User";
    JobInfoSetAccountBlock(record, administrator);

    JobInfoSetWideString(record, kJobInfoJobOwnerSetting,
                         WideSetting(manager, Choose(administrator, "JobOwnerName_User", "JobOwnerName_Admin")));
    JobInfoSetWideString(record, kJobInfoJobOwnerPassword,
                         EncodedSetting(record, Choose(administrator, "JobOwnerNamePassword_User",
                                                       "JobOwnerNamePassword_Admin")));
    // The getter returns an empty string and not null for an absent field, so it can be
    // dereferenced. A job type already in the record is kept; otherwise the setting is used, or
    // "NormalPrint" when it cannot be read.
    if (*JobInfoGetString(record, kJobInfoJobType) == 0) {
        std::string jobType;
        if (manager == nullptr || manager->GetOptionA("JobType", jobType) != S_OK) jobType = "NormalPrint";
        JobInfoSetString(record, kJobInfoJobType, jobType.c_str());
    }
    JobInfoSetWideString(record, kJobInfoSecureUserId, WideSetting(manager, "SecurePrintUserID"));
    JobInfoSetWideString(record, kJobInfoSecurePasscode, EncodedSetting(record, "SecurePrintPasscode"));
    if (CurrentSettingOrEmpty(manager, "MailNotify") == "On")
        JobInfoSetWideString(record, kJobInfoMailAddress, WideSetting(manager, "EMailAddress"));
}

// Works on a copy of the stored block: the slots and flags are rewritten there, and the record
// changes only with the final store.
void JobInfoSetAccountBlock(JobInfoRecord& record, bool administrator)
{
    IDeviceModelMgr* manager = record.manager;
    AccountBlock block{};
    // Starting from the stored block carries over the prompt's flag, which is read back further
    // down. An absent block comes back as zeros.
    JobInfoCopyAccountBlock(record, block.data());
    // WriteAccountSlot clears the slot before writing, so a shorter text leaves no tail of a
    // longer one.
    auto slot = [&](const AccountSlot& s, const std::u16string& text) { WriteAccountSlot(block, s, text); };
    slot(kAccountJobOwnerName, WideSetting(manager, Choose(administrator, "JobOwnerName_User", "JobOwnerName_Admin")));
    slot(kAccountId, WideSetting(manager, Choose(administrator, "AccountID_User", "AccountID_Admin")));
    slot(kAccountJobOwnerPassword,
         EncodedSetting(record, Choose(administrator, "JobOwnerNamePassword_User", "JobOwnerNamePassword_Admin")));
    slot(kAccountBillingId, WideSetting(manager, Choose(administrator, "BillingID_User", "BillingID_Admin")));
    slot(kAccountBillingPassword,
         EncodedSetting(record, Choose(administrator, "BillingIDPassword_User", "BillingIDPassword_Admin")));

    // Flags 1 and 2 follow the settings of this job; bit 31 is the prompt's.
    std::uint32_t flags = AccountFlags(block) & kAccountFromPrompt;
    // Both setting flags start from zero, so switching an option off also removes its bit.
    if (CurrentSettingOrEmpty(manager, Choose(administrator, "AccountPopup_User", "AccountPopup_Admin")) == "On")
        flags |= kAccountPromptOn;
    if (WideSetting(manager, Choose(administrator, "SpecifyJobOwnerName_User", "SpecifyJobOwnerName_Admin")) ==
        u"EnterName")
        flags |= kAccountOwnerEntered;
    // Lowest byte first, the order AccountFlags reads: 0x80000001 is stored as 01 00 00 80.
    for (int i = 0; i < 4; ++i) block[i] = static_cast<BYTE>(flags >> (8 * i));

    const std::string specify = CurrentSettingOrEmpty(manager, "AccountSpecify");
    if (specify == "JobOwner") {
        slot(kAccountPromptAccountId, WideSetting(manager, "AccountID_Popup"));
        slot(kAccountPromptJobOwnerPassword, EncodedSetting(record, "JobOwnerNamePassword_Popup"));
        slot(kAccountPromptJobOwnerName, WideSetting(manager, "JobOwnerName_Popup"));
    } else if (specify == "BillingID") {
        slot(kAccountPromptBillingId, WideSetting(manager, "BillingID_Popup"));
        slot(kAccountPromptBillingPassword, EncodedSetting(record, "BillingIDPassword_Popup"));
    } else {
        // No prompt data belong to this job: none of an earlier one stays.
        for (const AccountSlot& s : {kAccountPromptJobOwnerName, kAccountPromptAccountId,
                                     kAccountPromptJobOwnerPassword, kAccountPromptBillingId,
                                     kAccountPromptBillingPassword})
            slot(s, u"");
    }
    JobInfoSetBytes(record, kJobInfoAccountBlock, block.data(), block.size());
}

// Both strings come from the helper library through one proxy. A call that fails leaves its field
// untouched.
void JobInfoConvertJobOwner(JobInfoRecord& record)
{
    CDhDllProxy proxy(record.manager);
    char buffer[256] = {};
    // The limit 64 is the capacity of both target fields, terminator included.
    if (proxy.GetJobOwnerQjclString(buffer, 64)) JobInfoSetString(record, kJobInfoJobOwner, buffer);
    // Cleared so that nothing of the first string is left behind the second.
    std::memset(buffer, 0, sizeof(buffer));
    if (proxy.GetHostAddressQjclString(buffer, 64)) JobInfoSetString(record, kJobInfoHostAddressAttr, buffer);
    proxy.Unload();
}

}  // namespace Kvpf
