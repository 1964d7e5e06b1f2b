// The document-event handlers: what happens when a device context is made
// or reset, at start of document and after it, at start and end of page and
// on an application's escape; and the exchange with the rendering plug-in
// that keeps the job device model in step with the devmode it really uses.
#include <cstring>

#include "docevent/doceventobject.h"
#include "base/docpropertyfile.h"
#include "watermark/print/wmjobgen.h"
#include "win/docevent.h"

namespace Kvpf {

namespace {

struct RenderRequest {
    DWORD code;
    DWORD reserved;
};
static_assert(sizeof(RenderRequest) == 8);

// The first DWORD of an 8-byte answer to an 'FPDm' request.
DWORD AskRenderFlag(CDocEvent& event, DWORD request)
{
    RenderRequest in{request, 0};
    BYTE answer[8] = {};
    event.SendEscape(kEscapeRenderQuery, &in, sizeof in, answer, sizeof answer);
    DWORD value = 0;
    std::memcpy(&value, answer, sizeof value);
    return value;
}

// The settings block of request 5: pairs of NUL-ended feature and option
// keywords, read only inside its size; an empty keyword ends it, and a last
// pair without its NUL is dropped.
void ApplySettingsBlock(IDeviceModelMgr& model, const BYTE* block, std::size_t size)
{
    const char* at = reinterpret_cast<const char*>(block);
    const char* end = at + size;
    while (at < end) {
        const char* featureEnd = static_cast<const char*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
        if (featureEnd == nullptr || featureEnd == at) return;
        const char* option = featureEnd + 1;
        if (option >= end) return;
        const char* optionEnd =
            static_cast<const char*>(std::memchr(option, 0, static_cast<std::size_t>(end - option)));
        if (optionEnd == nullptr) return;
        model.SetOptionA(std::string(at, featureEnd), std::string(option, optionEnd));
        at = optionEnd + 1;
    }
}

}  // namespace

int CDocEvent::OnCreateDCPre(ULONG inputSize, void* input, ULONG, void*)
{
    if (input == nullptr || inputSize < sizeof(DOCEVENT_CREATEDCPRE)) return kEventSuccess;
    DOCEVENT_CREATEDCPRE pre{};
    std::memcpy(&pre, input, sizeof pre);
    if (pre.pdm != nullptr && pre.pdm->dmDriverExtra > 0) StoreDevmodeCopy(pre.pdm, false);
    return kEventSuccess;
}

void CDocEvent::QueryRenderDevmode(bool skipLocate)
{
    RenderRequest in{GetDevmodeRequestCode(), 0};
    const int size = SendEscape(kEscapeRenderQuery, &in, sizeof in, nullptr, 0);
    if (size < kMinimumRenderDevmode) return;
    std::vector<BYTE> buffer(static_cast<std::size_t>(size));
    const int answered = SendEscape(kEscapeRenderQuery, &in, sizeof in, buffer.data(), static_cast<DWORD>(size));
    if (answered != size) return;
    // The devmode's own sizes are believed only inside what was answered.
    StoreDevmodeCopy(reinterpret_cast<const DEVMODEW*>(buffer.data()), skipLocate, static_cast<DWORD>(size));
}

void CDocEvent::QueryRenderSettings()
{
    if (!inDocument_) {
        QueryRenderDevmode(false);
        BindDeviceModel();
        inDocument_ = true;
    }
    if (settingsReceived_) return;
    RenderRequest in{kRenderQuerySettings, 0};
    const int size = SendEscape(kEscapeRenderQuery, &in, sizeof in, nullptr, 0);
    if (size < 1) return;
    std::vector<BYTE> block(static_cast<std::size_t>(size));
    if (SendEscape(kEscapeRenderQuery, &in, sizeof in, block.data(), static_cast<DWORD>(size)) == size)
        ApplySettingsBlock(jobDeviceModel_, block.data(), block.size());
    settingsReceived_ = true;
}

int CDocEvent::OnStartDoc(ULONG, void*, ULONG, void*)
{
    startDocPostDone_ = false;
    settingsReceived_ = false;
    devmodeToReread_ = false;
    inDocument_ = true;

    CDocPropFile(printer_).CleanUp();

    RenderRequest announce{1, 0};
    SendEscape(kEscapeAnnounceDocument, &announce, sizeof announce, nullptr, 0);
    jobDataMode_ = kJobDataAnnounced;

    QueryRenderDevmode(false);
    const int bound = BindDeviceModel();
    jobInfo_.manager = &jobDeviceModel_;

    int result = bound;
    std::int32_t type = 0;
    // A type that cannot be read is an application's job: its checks run.
    if (!ReadCreateJobType(type) || type == 0) {
        RecordJobType();
        result = RunStartDocPrompts();
        if (result == kEventSuccess) result = CheckJobSettings();
    }
    // A job device model that cannot be set up fails every job.
    return bound == kEventFailure ? kEventFailure : result;
}

int CDocEvent::OnStartDocPost(ULONG inputSize, void* input, ULONG, void*)
{
    jobDataMode_ = AskRenderFlag(*this, kRenderQueryJobDataMode) == 2 ? kJobDataLater : kJobDataBegun;
    if (inputSize >= sizeof(DWORD) && input != nullptr) std::memcpy(&jobId_, input, sizeof jobId_);

    std::int32_t type = 0;
    if (!ReadCreateJobType(type) || type == 0) {
        if (!CheckFormJob()) return kEventFailure;
        CompleteJobInformation(jobId_);
        StartDocumentMonitorJob();
        if (SendRenderData() == kEventFailure) return kEventFailure;
        std::string browser;
        if (jobDeviceModel_.GetOptionA("LaunchWebBrowser", browser) == S_OK && browser == "On")
            LaunchAccountWebPage();
    }
    startDocPostDone_ = true;
    return kEventSuccess;
}

int CDocEvent::OnResetDCPost(ULONG, void*, ULONG, void*)
{
    if (inDocument_) {
        devmodeToReread_ = true;
    } else {
        if (AskRenderFlag(*this, kRenderQueryStartDocSeen) == 1) {
            inDocument_ = true;
            jobDataMode_ = kJobDataLater;
            QueryRenderDevmode(false);
        } else {
            QueryRenderDevmode(true);
        }
        BindDeviceModel();
    }
    if (!startDocPostDone_) return kEventSuccess;

    int result = kEventSuccess;
    if (jobDataMode_ == kJobDataLater && !IsInPrintHost32()) {
        std::int32_t type = 0;
        if (!ReadCreateJobType(type))
            result = kEventFailure;
        else if (type == 0)
            SendRenderData();
    }
    std::string pdl;
    if (jobDeviceModel_.GetOptionA("PDLKind", pdl) == S_OK && pdl != "PCL" && IsFormJobOnSharedPrinter()) {
        const DWORD form = 1;
        if (SendEscape(kEscapeFormJob, &form, sizeof form, nullptr, 0) <= 0) result = kEventFailure;
    }
    return result;
}

int CDocEvent::OnEndPage(ULONG, void*, ULONG, void*)
{
    if (devmodeToReread_) {
        QueryRenderDevmode(false);
        BindDeviceModel();
        devmodeToReread_ = false;
    }
    return kEventSuccess;
}

int CDocEventPS::OnStartPage(ULONG inputSize, void* input, ULONG outputSize, void* output)
{
    OnEndPage(inputSize, input, outputSize, output);
    QueryRenderSettings();
    GenerateWatermarkTexts();
    ++pageCounter_;
    return kEventSuccess;
}

void CDocEventPS::GenerateWatermarkTexts()
{
    WatermarkJobHandler handler;
    handler.dc = dc_;
    handler.manager = &jobDeviceModel_;
    handler.devmode = devmodeCopy_.size() >= sizeof(DEVMODEW) ? reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data())
                                                              : nullptr;
    handler.printer = printer_;
    handler.pageIndex = pageCounter_;
    handler.buffer = &watermarkEscapes_;
    CWMJobGenerator::Generate(handler);
}

int CDocEvent::OnEscape(ULONG inputSize, void* input, ULONG, void*)
{
    // An application's escape reaches the device-data-model session: the
    // first well-formed open request opens it, and it handles the rest.
    if (input == nullptr || inputSize < sizeof(DOCEVENT_ESCAPE)) return kEventUnsupported;
    DOCEVENT_ESCAPE escape{};
    std::memcpy(&escape, input, sizeof escape);
    if (escape.cjInput < 0 || (escape.cjInput > 0 && escape.pvInData == nullptr)) return kEventUnsupported;
    const auto escapeCode = static_cast<DWORD>(escape.iEscape);
    const auto size = static_cast<std::size_t>(escape.cjInput);
    if (ddmSession_)
        return ddmSession_->HandleRequest(coreHelper_, escapeCode, escape.pvInData, size,
                                          driverKind_ == kDriverKindPostScript)
                   ? kEventSuccess
                   : kEventUnsupported;
    ddmSession_ = CDdmSession::Open(printer_, coreHelper_, escapeCode, escape.pvInData, size);
    return ddmSession_ ? kEventSuccess : kEventUnsupported;
}

}  // namespace Kvpf
