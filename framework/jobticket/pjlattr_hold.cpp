// Jobs that the printer holds: secure jobs wait for their passcode, sample
// jobs print one proof set, delayed jobs wait for a time of day, mailbox jobs
// are stored in a box. Passcodes and box passwords go out only in their
// scrambled stored form.
#include <cstdio>

#include "checkstringcode.h"
#include "pjlattrs.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "support/timeofday.h"
#include "win/sysinfo.h"

namespace Kvpf {
namespace {

// The two modes written as @PJL SET lines. Bare attributes and any other mode value give false.
bool IsSetMode(JclOutputMode mode)
{
    return mode == kJclPjlSetOnly || mode == kJclFullHeader;
}

// The stored passcode is optional in both forms: the job is still marked as confidential or stored
// when the record holds none.
void WriteSecurePrint(CPjlAttr& generator, std::string& out)
{
    // Field 19 holds the passcode's stored form already.
    const std::string passcode = JobInfoGetString(generator.Record(), kJobInfoSecurePasscode);
    if (generator.Mode() == kJclBareAttributes) {
        generator.PjlAttrWriteJobAttr(out, "ACPR", "CONFIDENTIAL");
        if (!passcode.empty()) generator.PjlAttrWriteJobAttr(out, "EPWD", passcode);
        return;
    }
    generator.PjlAttrWritePjlSet(out, "HOLD", "STORE", false);
    // HOLDTYPE=PRIVATE goes out only together with a key, so a job without a passcode stays a
    // plain stored job.
    if (passcode.empty()) return;
    generator.PjlAttrWritePjlSet(out, "HOLDTYPE", "PRIVATE", false);
    generator.PjlAttrWritePjlSet(out, "HOLDENCRYPTKEY", passcode, true);
}

// Writes PRTM only for a readable, valid time of day; otherwise the job carries no release time at
// all.
void WriteDelayedPrint(CPjlAttr& generator, std::string& out)
{
    std::int32_t time = 0;
    if (generator.Manager().GetOptionInt(kDelayedPrintTimeFeature, time) != S_OK) return;
    // Of the low 16 bits; a value that is no time of day (a devmode another
    // program wrote) is read as no time at all, as an unreadable one is.
    time &= 0xFFFF;
    if (!IsTimeOfDay(time)) return;
    // The local clock is read once here and handed on, so DelayedReleaseTime depends on its
    // arguments alone.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    generator.PjlAttrWriteJobAttr(out, "PRTM", DelayedReleaseTime(now, TimeOfDayHour(time), TimeOfDayMinute(time)));
}

// The caller has already ruled out bare attributes, so only SET lines are written. Password and
// box number are independent: either may be missing without suppressing the other.
void WriteMailbox(CPjlAttr& generator, std::string& out)
{
    generator.PjlAttrWritePjlSet(out, "HOLD", "BOXSTORE", false);
    std::string password;
    generator.Read("MailboxPassword", password);
    if (!password.empty()) {
        generator.PjlAttrWritePjlSet(out, "HOLDTYPE", "PRIVATE", false);
        // The password is read as entered and scrambled with the record's own key here, unlike the
        // secure passcode, which the record already holds in stored form.
        generator.PjlAttrWritePjlSet(out, "BOXENCRYPTKEY", EncodeScrambled(password, generator.Record().passwordKey),
                                     true);
    }
    std::string number;
    generator.Read("MailboxNumber", number);
    if (!number.empty()) generator.PjlAttrWritePjlSet(out, "BOXNUMBER", number, false);
}

}  // namespace

// Gives the next moment at which the clock shows hour:minute, as year:month:day:hour:minute. At
// 18:30 a request for 07:05 compares 425 with 1110 minutes and falls on the next day; a request
// for 19:00 compares 1140 and stays on the same day.
std::string DelayedReleaseTime(const SYSTEMTIME& now, int hour, int minute)
{
    SYSTEMTIME day = now;
    // Seconds are ignored and the comparison is strict, so a request for the current minute keeps
    // today's date.
    if (hour * 60 + minute < now.wHour * 60 + now.wMinute) {
        // Tomorrow: a day later on the same clock.
        FILETIME time{};
        SystemTimeToFileTime(&now, &time);
        // FILETIME counts units of 100 nanoseconds, so a day is 86400 times 10,000,000 ticks. The
        // halves are joined into 64 bits so that the addition carries into the high part, and
        // converting back takes care of month ends, year ends and leap days.
        std::uint64_t ticks = std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
        ticks += 86400ULL * 10000000ULL;
        time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
        time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        FileTimeToSystemTime(&time, &day);
    }
    char text[32];
    // Only the date comes from the computed day; hour and minute are the requested ones.
    std::snprintf(text, sizeof(text), "%4d:%02d:%02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, hour, minute);
    return text;
}

// Chooses the hold lines by job kind; kinds not listed write nothing.
void PjlAttrWriteHoldType::Write(std::string& out)
{
    switch (PjlAttrGetJobType()) {
    case kJobSecure:
        WriteSecurePrint(*this, out);
        break;
    case kJobSample:
        if (Mode() == kJclBareAttributes)
            PjlAttrWriteJobAttr(out, "ACPR", "PROOF");
        else
            PjlAttrWritePjlSet(out, "HOLD", "PROOF", false);
        break;
    case kJobDelayed:
        WriteDelayedPrint(*this, out);
        break;
    case kJobMailbox:
        // A mailbox job has no bare attribute form here, so that mode is skipped.
        if (IsSetMode(Mode())) WriteMailbox(*this, out);
        break;
    default:
        break;
    }
}

// Only secure and sample jobs name their user here; delayed and mailbox jobs do not, and an empty
// user id writes no line.
void PjlAttrWriteUserNameIfHeld::Write(std::string& out)
{
    const JobKind kind = PjlAttrGetJobType();
    if (kind != kJobSecure && kind != kJobSample) return;
    const std::string user = JobInfoGetString(Record(), kJobInfoSecureUserId);
    if (user.empty()) return;
    if (Mode() == kJclBareAttributes)
        PjlAttrWriteJobAttr(out, "ACID", user);
    else
        PjlAttrWritePjlSet(out, "USERNAME", user, true);
}

// The name is either the one typed by the user or the document's own. An unusable name drops the
// line; no substitute is sent.
void PjlAttrWriteDocumentName::Write(std::string& out)
{
    const JobKind kind = PjlAttrGetJobType();
    if (kind != kJobSecure && kind != kJobSample && kind != kJobDelayed && kind != kJobMailbox) return;
    std::u16string name;
    if (Is("RetrieveDocType", "Manual")) {
        ReadWide("RetrieveDocName", name);
        const CCheckStringCode rules(&Manager(), "PJLInfo", "JOBNAME");
        if (!rules.CheckWideString(name.c_str(), false)) return;
    } else {
        const char* feature = Is("pfsst_DeviceType", "Printer") ? "MFPJLInfo_Ponly" : "PJLInfo";
        // Without a readable limit the document's name cannot be checked, so nothing is written.
        if (!PjlAttrReadMaxLength(feature, "JOBNAME", kLimitHeldJobName)) return;
        name = JobInfoGetWide(Record(), kJobInfoDocumentName);
        std::uint16_t status = 0;
        // A name that has no form in the device's code page, or fails validation, is cleared and
        // then stopped by the empty test below.
        if (WideToMultiByteString(name, GetDxdCodePage(Manager())).empty() ||
            !PjlAttrValidateWideString(kLimitHeldJobName, name, status))
            name.clear();
        if (Is("pfsst_FeatureSet", "KV")) {
            const CCheckStringCode rules(&Manager(), feature, "JOBNAME");
            if (!rules.CheckWideString(name.c_str(), false)) return;
        }
    }
    if (name.empty()) return;
    if (Mode() == kJclBareAttributes)
        PjlAttrWriteJobAttrWide(out, "ACNA", name);
    else
        PjlAttrWriteJobName(out, name);
}

}  // namespace Kvpf
