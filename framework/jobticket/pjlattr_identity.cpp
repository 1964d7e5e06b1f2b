// Who sends the job and how it is accounted: the client identifier, the
// host-address attribute, the client host, the job owner with its password,
// the account and billing identifiers, the document title, the login user
// and the completion-notice address.
#include <vector>

#include "checkstringcode.h"
#include "pjlattrs.h"
#include "pjlstring.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/nls.h"

namespace Kvpf {
namespace {

// Sent in place of a name that cannot be used. WriteJobOwner compares against the same text as a
// wide literal, so the two must be changed together.
constexpr const char* kUnknownUser = "UnknownUser";
constexpr const char* kUnknownHost = "UnknownHost";

// Returns the caller's own copy of the account block, zeroed before it is filled. Flags and slots
// read from one copy therefore belong together.
AccountBlock CopyAccount(CPjlAttr& generator)
{
    AccountBlock block{};
    JobInfoCopyAccountBlock(generator.Record(), block.data());
    return block;
}

// Converts with the system's ANSI code page, not with the device's code page that the document
// title is tested against.
std::string Narrow(const std::u16string& text)
{
    return WideToMultiByteString(text, CP_ACP);
}

// The feature that holds the limits and character rules of the job's texts.
const char* PjlInfoFeature(CPjlAttr& generator)
{
    return generator.Is("pfsst_DeviceType", "Printer") ? "MFPJLInfo_Ponly" : "PJLInfo";
}

// True for BillingID alone. UseAll does not count here, although PjlAttrIsAccountIdSelected
// accepts it, so with UseAll the owner, its password and the default account are still sent.
bool IsBillingIdSelection(CPjlAttr& generator)
{
    return generator.Is("AccountIDSelection", "BillingID");
}

// Writes JOAU by one of two policies. A login name that is unusable is left out, whereas an
// entered name that is unusable is replaced by UnknownUser, so that the attribute still goes out.
void WriteJobOwner(CPjlAttr& generator, std::string& out, std::u16string name, bool login)
{
    if (!generator.PjlAttrReadMaxLength("PJLInfo", "JOAU", kLimitJobOwner)) return;
    const bool billing = IsBillingIdSelection(generator);
    std::uint16_t status = 0;
    const bool valid = generator.PjlAttrValidateWideString(kLimitJobOwner, name, status);
    if (login) {
        // This comes before the billing test: even with billing selected, an invalid login name
        // writes no line.
        if (!valid || name == u"UnknownUser") return;
        if (billing)
            generator.PjlAttrWriteJobAttr(out, "JOAU", kUnknownUser);
        else
            generator.PjlAttrWriteJobAttrWide(out, "JOAU", name);
        return;
    }
    const CCheckStringCode rules(&generator.Manager(), "PJLInfo", "JOAU");
    // An entered name must pass all of these tests. With billing selected it is never sent,
    // however valid it is.
    if (valid && !billing && IsSafePjlValue(name) && rules.CheckWideString(name.c_str(), false))
        generator.PjlAttrWriteJobAttrWide(out, "JOAU", name);
    else
        generator.PjlAttrWriteJobAttr(out, "JOAU", kUnknownUser);
}

}  // namespace

// An accounting setting that cannot be read counts as off, just like None.
bool PjlAttrIsAccountingOn(CPjlAttr& generator)
{
    std::string system;
    return generator.Read("AccountingSystem", system) && system != "None";
}

// UseTool wins over the selection: the answer is then false even if BillingID or UseAll is set.
bool PjlAttrIsAccountIdSelected(CPjlAttr& generator)
{
    if (generator.Is("AccountingSystem", "UseTool")) return false;
    std::string selection;
    return generator.Read("AccountIDSelection", selection) && (selection == "BillingID" || selection == "UseAll");
}

bool PjlAttrIsAccountPopup(CPjlAttr& generator)
{
    return (AccountFlags(CopyAccount(generator)) & kAccountPromptOn) != 0;
}

// The document monitor's identifier comes first; the driver's own is tried only when the first
// call returns false.
void PjlAttrWriteJobId::Write(std::string& out)
{
    if (!PjlAttrWriteDocMonJobId(out)) PjlAttrWriteDriverJobId(out);
}

// Returns false when the monitor setting is unreadable or Off, or when the record has no
// identifier, which lets Write fall back to JobID.
bool PjlAttrWriteJobId::PjlAttrWriteDocMonJobId(std::string& out)
{
    std::string monitor;
    if (!Read("UseDocumentMonitor", monitor) || monitor == "Off") return false;
    const std::string id = JobInfoGetString(Record(), kJobInfoDocMonJobId);
    if (id.empty()) return false;
    return PjlAttrWriteJobClientId(out, id);
}

bool PjlAttrWriteJobId::PjlAttrWriteDriverJobId(std::string& out)
{
    std::string id;
    if (!Read("JobID", id) || id.empty()) return false;
    return PjlAttrWriteJobClientId(out, id);
}

// The result says that an identifier was found, not that a line was written: it is true even when
// the value is refused below, and Write then tries no other source.
bool PjlAttrWriteJobId::PjlAttrWriteJobClientId(std::string& out, const std::string& value)
{
    if (Mode() == kJclPjlSetOnly) {
        // This line is put together by hand instead of by an attribute writer, so the value is
        // tested here first.
        if (IsSafePjlValue(value)) WriteLine(out, "@PJL JOBINFO JOBCLIENTID=" + value);
    } else {
        PjlAttrWriteJobAttr(out, "JCID", value);
    }
    return true;
}

void PjlAttrWriteExtraJobAttr::Write(std::string& out)
{
    // The record's text is passed whole, with no separate attribute name as the other writers
    // take.
    PjlAttrWriteRawJobAttr(out, JobInfoGetString(Record(), kJobInfoHostAddressAttr));
}

// Once the limit is readable a CNAM line is requested in every case, with UnknownHost standing in
// for a name that fails a check.
void PjlAttrWriteHostName::Write(std::string& out)
{
    if (!PjlAttrReadMaxLength("PJLInfo", "CNAM", kLimitHostName)) return;
    std::string host = JobInfoGetString(Record(), kJobInfoHostName);
    std::uint16_t status = 0;
    if (!PjlAttrValidateString(kLimitHostName, host, status) || !IsSafePjlValue(host)) {
        PjlAttrWriteJobAttr(out, "CNAM", kUnknownHost);
        return;
    }
    const CCheckStringCode rules(&Manager(), "PJLInfo", "CNAM");
    PjlAttrWriteJobAttr(out, "CNAM", rules.CheckMultiByteString(host.c_str()) ? host.c_str() : kUnknownHost);
}

// The owner comes from the first source that applies: the prompt's slot, then the stored slot,
// then the login user. Only the last one passes true, so only there can an unusable name suppress
// the line.
void PjlAttrWriteJobOwnerIfAccounting::Write(std::string& out)
{
    if (!PjlAttrIsAccountingOn(*this)) return;
    const AccountBlock block = CopyAccount(*this);
    const std::uint32_t flags = AccountFlags(block);
    if ((flags & kAccountPromptOn) != 0)
        WriteJobOwner(*this, out, ReadAccountSlot(block, kAccountPromptJobOwnerName), false);
    else if ((flags & (kAccountFromPrompt | kAccountOwnerEntered)) != 0)
        WriteJobOwner(*this, out, ReadAccountSlot(block, kAccountJobOwnerName), false);
    else
        WriteJobOwner(*this, out, JobInfoGetWide(Record(), kJobInfoUserName), true);
}

void PjlAttrWriteJobOwnerPasswordIfAccounting::Write(std::string& out)
{
    if (!PjlAttrIsAccountingOn(*this)) return;
    // Billing identifies the job by another attribute, so the password is sent empty instead of
    // being left out.
    if (IsBillingIdSelection(*this)) {
        PjlAttrWriteJobAttr(out, "JOEP", "");
        return;
    }
    const AccountBlock block = CopyAccount(*this);
    // The same flag selects the owner's name in PjlAttrWriteJobOwnerIfAccounting, so name and
    // password come from the same set of slots.
    const bool prompt = (AccountFlags(block) & kAccountPromptOn) != 0;
    PjlAttrWriteJobAttr(
        out, "JOEP", Narrow(ReadAccountSlot(block, prompt ? kAccountPromptJobOwnerPassword : kAccountJobOwnerPassword)));
}

// Follows the password's scheme: empty under BillingID, otherwise the prompt's or the stored slot.
// Form jobs get none.
void PjlAttrWriteDefaultAccountId::Write(std::string& out)
{
    if (PjlAttrGetJobType() == kJobForm || !PjlAttrIsAccountingOn(*this)) return;
    if (IsBillingIdSelection(*this)) {
        PjlAttrWriteJobAttr(out, "DAID", "");
        return;
    }
    const AccountBlock block = CopyAccount(*this);
    const bool prompt = (AccountFlags(block) & kAccountPromptOn) != 0;
    PjlAttrWriteJobAttrWide(out, "DAID", ReadAccountSlot(block, prompt ? kAccountPromptAccountId : kAccountId));
}

// Needs accounting to be on and a billing selection of BillingID or UseAll. Fax and form jobs are
// excluded.
void PjlAttrWriteAccount::Write(std::string& out)
{
    const JobKind kind = PjlAttrGetJobType();
    if (kind == kJobFax || kind == kJobForm) return;
    if (!PjlAttrIsAccountingOn(*this) || !PjlAttrIsAccountIdSelected(*this)) return;
    const AccountBlock block = CopyAccount(*this);
    const bool prompt = (AccountFlags(block) & kAccountPromptOn) != 0;
    const std::u16string id = ReadAccountSlot(block, prompt ? kAccountPromptBillingId : kAccountBillingId);
    const std::u16string password =
        ReadAccountSlot(block, prompt ? kAccountPromptBillingPassword : kAccountBillingPassword);
    // A password without an identifier is never sent; an identifier with an empty password still
    // writes both attributes.
    if (id.empty()) return;
    PjlAttrWriteJobAttrWide(out, "ACID", id);
    PjlAttrWriteJobAttr(out, "ACEP", Narrow(password));
}

void PjlAttrWriteDocumentTitle::Write(std::string& out)
{
    if (PjlAttrGetJobType() == kJobForm) return;
    const char* feature = PjlInfoFeature(*this);
    if (!PjlAttrReadMaxLength(feature, "ACNA", kLimitDocumentTitle)) return;
    std::u16string name = JobInfoGetWide(Record(), kJobInfoDocumentName);
    // Cut to 260 UTF-16 units before the tests, so conversion and validation see the shortened
    // title.
    if (name.size() > 260) name.resize(260);
    if (WideToMultiByteString(name, GetDxdCodePage(Manager())).empty()) return;
    // A line break inside the title would end its header line early and turn the rest into a line
    // of its own.
    if (name.find_first_of(u"\r\n") != std::u16string::npos) return;
    std::uint16_t status = 0;
    if (!PjlAttrValidateWideString(kLimitDocumentTitle, name, status)) return;
    // The character rules apply to this feature set only; other devices rely on the tests above.
    if (Is("pfsst_FeatureSet", "KV")) {
        const CCheckStringCode rules(&Manager(), feature, "ACNA");
        if (!rules.CheckWideString(name.c_str(), false)) return;
    }
    PjlAttrWriteJobAttrWide(out, "ACNA", name);
}

void PjlAttrWriteLoginUserName::Write(std::string& out)
{
    if (PjlAttrGetJobType() == kJobForm) return;
    const std::string user = JobInfoGetString(Record(), kJobInfoUserName);
    if (user.empty()) return;
    // An empty name writes nothing, but one that counts as blank is reported as UnknownUser.
    if (IsBlankPjlString(user.c_str(), 0) == kPjlBlank)
        PjlAttrWriteJobAttr(out, "LUNA", kUnknownUser);
    else
        PjlAttrWriteJobAttr(out, "LUNA", user);
}

void PjlAttrWriteJcrq::Write(std::string& out)
{
    const std::string address = JobInfoGetString(Record(), kJobInfoMailAddress);
    if (!address.empty()) PjlAttrWriteJobAttr(out, "JCRQ", address);
}

}  // namespace Kvpf
