// The document-event object: its routing, the devmode copy and its OEM part,
// and the binding of the job device model.
#include "docevent/doceventobject.h"

#include <array>
#include <cstring>

#include "dhdllproxy.h"
#include "glbinfo.h"
#include "routines/queryroutines.h"
#include "spooler/printercontext.h"
#include "win/docevent.h"
#include "win/modules.h"
#include "win/printcore.h"

namespace Kvpf {

namespace {

// Where the core drivers keep the size of their private part in the
// driver-extra area, and the driver-extra size from which it is read.
constexpr DWORD kPostScriptCoreSizeOffset = 114;
// The size WORD ends at 114 + 2 = 116, so an area of this length contains it whole.
constexpr DWORD kPostScriptCoreSizeMinimumExtra = 117;
constexpr DWORD kUnidrvCoreSizeOffset = 8;
// Likewise the WORD at 8 ends at 10, inside an area of 11 bytes.
constexpr DWORD kUnidrvCoreSizeMinimumExtra = 11;

// The devmode's dmSize and dmDriverExtra, read from their bytes.
bool DevmodeSizes(const BYTE* bytes, std::size_t available, DWORD& publicSize, DWORD& extra)
{
    // The check covers just the bytes up to the end of dmDriverExtra (72), not a whole DEVMODEW.
    // The outputs are written only on success.
    constexpr std::size_t kSizesEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (bytes == nullptr || available < kSizesEnd) return false;
    WORD size = 0, driverExtra = 0;
    std::memcpy(&size, bytes + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&driverExtra, bytes + offsetof(DEVMODEW, dmDriverExtra), sizeof driverExtra);
    publicSize = size;
    extra = driverExtra;
    return true;
}

// The settings kind with which print-time settings are loaded.
constexpr DWORD kPrintTimeSettings = 4;

}  // namespace

// Only the job information is set up here; the device model is bound later, when
// HandleDocumentEvent sees a new core helper.
CDocEvent::CDocEvent(HANDLE printer, int driverKind) : printer_(printer), driverKind_(driverKind)
{
    JobInfoCreate(jobInfo_);
}

CDocEvent::~CDocEvent()
{
    JobInfoRelease(jobInfo_);
}

int CDocEvent::HandleDocumentEvent(int event, HDC dc, ULONG inputSize, void* input, ULONG outputSize, void* output,
                                   IUnknown* coreHelper)
{
    // Kept for SendEscape, which has no device context parameter and uses that of the latest
    // event.
    dc_ = dc;
    // A different helper pointer means the model holds the wrong one, so it is bound again before
    // the event is routed.
    if (coreHelper != coreHelper_) {
        coreHelper_ = coreHelper;
        BindDeviceModel();
    }
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE: return OnCreateDCPre(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_CREATEDCPOST: return OnCreateDCPost(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_RESETDCPRE: return OnResetDCPre(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_RESETDCPOST: return OnResetDCPost(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_STARTDOC: return OnStartDoc(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_STARTPAGE: return OnStartPage(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_ENDPAGE: return OnEndPage(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_ENDDOC: return OnEndDoc(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_ABORTDOC: return OnAbortDoc(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_DELETEDC: return OnDeleteDC(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_ESCAPE: return OnEscape(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_ENDDOCPOST: return OnEndDocPost(inputSize, input, outputSize, output);
    case DOCUMENTEVENT_STARTDOCPOST: return OnStartDocPost(inputSize, input, outputSize, output);
    default: return kEventUnsupported;
    }
}

// Can be called repeatedly: the printer context, its password key and the printer handle are set
// on the first call only, while the core kind, helper and devmode pointers are passed on again
// each time. Without both a devmode copy and an OEM part the model is not initialized, and the
// result is still success; only a failed Initialize gives kEventFailure.
int CDocEvent::BindDeviceModel()
{
    if (!boundOnce_) {
        if (!context_) {
            context_ = CPrinterContext::Bind(printer_);
            description_ = context_->Description();
            // The same key goes to the device model and the job information, so both work with one
            // key.
            passwordKey_ = context_->GetPasswordKey();
            jobDeviceModel_.SetPasswordKey(passwordKey_);
            jobInfo_.passwordKey = passwordKey_;
        }
        jobDeviceModel_.SetPrinterContext(context_.get());
        jobDeviceModel_.SetPrinterHandle(printer_);
    }
    if (driverKind_ == kDriverKindPostScript)
        jobDeviceModel_.SetCoreDriverKind(kCorePostScript);
    else if (driverKind_ == kDriverKindUnidrv || driverKind_ == kDriverKindUnidrvOld)
        jobDeviceModel_.SetCoreDriverKind(kCoreUnidrv);
    if (coreHelper_ != nullptr) {
        // The casts rely on driverKind_ alone, so the helper handed in must be the one belonging
        // to that driver kind.
        if (driverKind_ == kDriverKindPostScript)
            jobDeviceModel_.SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(coreHelper_));
        else
            jobDeviceModel_.SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(coreHelper_));
    }
    // Both pointers lead into devmodeCopy_, whose buffer StoreDevmodeCopy may reallocate; after a
    // new copy the model needs them again.
    auto* devmode = devmodeCopy_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmodeCopy_.data());
    if (devmode != nullptr) jobDeviceModel_.SetPublicDevmode(devmode);
    if (oemPart_ != nullptr) jobDeviceModel_.SetOemDevmode(oemPart_);
    bool failed = false;
    if (devmode != nullptr && oemPart_ != nullptr) {
        failed = FAILED(jobDeviceModel_.Initialize(1));
        // Settings are loaded only while the model reports none loaded, so a second binding does
        // not load over them.
        if (!failed && !jobDeviceModel_.IsLoadedFromSettings()) {
            jobDeviceModel_.LoadSettings(printer_, kPrintTimeSettings, true, false);
            if (CGlbInfo* glb = jobDeviceModel_.GetGlbInfo()) glb->Load(printer_, kPrintTimeSettings);
        }
    }
    boundOnce_ = true;
    return failed ? kEventFailure : kEventSuccess;
}

// Returns the number of bytes copied, or 0 when the devmode is refused, in which case the former
// copy and OEM part stay. A size of 0 means the caller gives no limit: the extent then comes from
// the devmode's own size fields, and that many bytes must be readable.
DWORD CDocEvent::StoreDevmodeCopy(const DEVMODEW* devmode, bool skipLocate, DWORD size)
{
    if (devmode == nullptr) return 0;
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    DWORD publicSize = 0, extra = 0;
    if (!DevmodeSizes(bytes, size != 0 ? size : sizeof(DEVMODEW), publicSize, extra)) return 0;
    // The whole devmode, counted without 16-bit wrap; never more than the
    // bytes the caller said it holds.
    const DWORD whole = publicSize + extra;
    // With dmSize 220 and 1,000 extra bytes the whole is 1,220, so a stated size of 1,200 is
    // refused. The public part must also reach past dmDriverExtra, because later code reads both
    // size fields from the copy.
    if (publicSize < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD) || (size != 0 && whole > size)) return 0;
    devmodeCopy_.assign(bytes, bytes + whole);
    // The old pointer led into the replaced contents. With skipLocate it stays null until
    // LocateOemDevmode is called.
    oemPart_ = nullptr;
    if (!skipLocate) {
        // A core part smaller than the driver-extra area leaves room for an OEM part behind it. A
        // core size of 0, meaning unreadable, passes too when there is extra data; the signature
        // check then decides.
        if (GetCoreDevmodeSize(reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data())) < extra) LocateOemDevmode();
    }
    return whole;
}

WORD CDocEvent::ReadCoreSize(const DEVMODEW* devmode, DWORD sizeOffset) const
{
    if (devmode == nullptr) return 0;
    const DWORD minimumExtra =
        sizeOffset == kPostScriptCoreSizeOffset ? kPostScriptCoreSizeMinimumExtra : kUnidrvCoreSizeMinimumExtra;
    // Too little driver-extra data gives 0, the same answer as for a null devmode.
    if (devmode->dmDriverExtra < minimumExtra) return 0;
    // The WORD must lie inside the copy it is read from.
    const std::size_t at = static_cast<std::size_t>(devmode->dmSize) + sizeOffset;
    // Only the object's own copy has a known length. For PostScript with dmSize 220 the WORD lies
    // at 334, so the copy needs 336 bytes. For other pointers the caller must ensure that the
    // stated sizes are really there.
    if (reinterpret_cast<const BYTE*>(devmode) == devmodeCopy_.data() && at + sizeof(WORD) > devmodeCopy_.size())
        return 0;
    WORD size = 0;
    std::memcpy(&size, reinterpret_cast<const BYTE*>(devmode) + at, sizeof size);
    return size;
}

// Leaves oemPart_ null unless every check passes. With dmSize 220, a core size of 500 and a copy
// of 1,000 bytes, the part starts at 720 and may state at most 280 bytes. The pointer it sets is
// valid only until the copy is next replaced.
void CDocEvent::LocateOemPartAfterCore(WORD coreSize)
{
    oemPart_ = nullptr;
    if (devmodeCopy_.empty()) return;
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
    const std::size_t at = static_cast<std::size_t>(devmode->dmSize) + coreSize;
    // The header, and the size it states, must lie inside the copy.
    if (at + kOemDevmodeHeaderSize > devmodeCopy_.size()) return;
    DWORD stated = 0, signature = 0;
    std::memcpy(&stated, devmodeCopy_.data() + at, sizeof stated);
    std::memcpy(&signature, devmodeCopy_.data() + at + 4, sizeof signature);
    // Subtracting from the copy's length avoids the overflow that adding a huge stated size to the
    // offset could cause.
    if (stated < kOemDevmodeHeaderSize || stated > devmodeCopy_.size() - at) return;
    if (signature != kOemDevmodeSignature) return;
    oemPart_ = reinterpret_cast<OemPrivateDevmode*>(devmodeCopy_.data() + at);
}

// With an empty copy the core size is 0, and LocateOemPartAfterCore returns with no part set.
void CDocEventPS::LocateOemDevmode()
{
    const auto* devmode = devmodeCopy_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
    LocateOemPartAfterCore(GetCoreDevmodeSize(devmode));
}

WORD CDocEventPS::GetCoreDevmodeSize(const DEVMODEW* devmode)
{
    return ReadCoreSize(devmode, kPostScriptCoreSizeOffset);
}

void CDocEventPCLPLW::LocateOemDevmode()
{
    const auto* devmode = devmodeCopy_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
    LocateOemPartAfterCore(GetCoreDevmodeSize(devmode));
}

WORD CDocEventPCLPLW::GetCoreDevmodeSize(const DEVMODEW* devmode)
{
    return ReadCoreSize(devmode, kUnidrvCoreSizeOffset);
}

bool CDocEvent::IsInPrintHost32()
{
    // The cache holds 0 for not yet asked, 1 for no and 2 for yes, so the process is examined once
    // per object.
    if (printHostCache_ == 0) printHostCache_ = IsRunningInPrintHost() ? 2 : 1;
    return printHostCache_ == 2;
}

bool CDocEvent::ReadCreateJobType(std::int32_t& type)
{
    // Cleared first so that the caller's earlier value does not survive a failed read. Only S_OK
    // counts as found.
    type = 0;
    return jobDeviceModel_.GetOptionInt("DocEventCreateJobType", type) == S_OK;
}

// Returns ExtEscape's own result: above zero for success, zero when the escape is not implemented,
// below zero for an error. Call it while an event is being handled, when dc_ is current.
int CDocEvent::SendEscape(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize)
{
    return ExtEscape(dc_, static_cast<int>(code), static_cast<int>(inputSize), static_cast<LPCSTR>(input),
                     static_cast<int>(outputSize), static_cast<LPSTR>(output));
}

}  // namespace Kvpf
