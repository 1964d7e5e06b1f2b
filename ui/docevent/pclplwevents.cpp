// The document events under the Unidrv core driver: the base handlers, and
// around them the exchange with the renderer (its job answer at start of
// document, its security-marking data after it, the header/footer record
// again after a reset), the overlay pages at the end of each page and of
// the document, and the render data with the header/footer record.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "docevent/doceventobject.h"
#include "docevent/rendersenddata.h"
#include "dxd/devicedescription.h"
#include "resources/resourcehandler.h"
#include "watermark/print/hfinfo.h"
#include "win/gdi.h"

namespace Kvpf {

PclJobContext::PclJobContext() = default;
PclJobContext::~PclJobContext() = default;

void PclJobContext::Refresh(IDeviceModelMgr* jobModel, CDeviceDescription_PlugIn* jobDescription,
                            const DEVMODEW* jobDevmode, HANDLE jobPrinter)
{
    model = jobModel;
    if (jobDescription != description) resources_.reset();
    description = jobDescription;
    devmode = jobDevmode;
    printer = jobPrinter;
}

CResourceHandler* PclJobContext::Resources()
{
    if (!resources_ && description != nullptr) resources_ = std::make_unique<CResourceHandler>(description->GetDirectory());
    return resources_.get();
}

CDocEventPCLPLW::CDocEventPCLPLW(HANDLE printer) : CDocEvent(printer, kDriverKindUnidrv) {}

CDocEventPCLPLW::~CDocEventPCLPLW() = default;

PclJobContext& CDocEventPCLPLW::RefreshJobContext()
{
    if (!pclJobContext_) pclJobContext_ = std::make_unique<PclJobContext>();
    const auto* devmode =
        devmodeCopy_.size() >= sizeof(DEVMODEW) ? reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data()) : nullptr;
    pclJobContext_->Refresh(&jobDeviceModel_, description_, devmode, printer_);
    return *pclJobContext_;
}

int CDocEventPCLPLW::OnResetDCPost(ULONG inputSize, void* input, ULONG outputSize, void* output)
{
    const int result = CDocEvent::OnResetDCPost(inputSize, input, outputSize, output);
    if (!startDocPostDone_ || !pclJobContext_) return result;
    // The renderer of the reset context gets the header/footer record again.
    auto& record = pclJobContext_->record;
    if (SendEscape(kEscapePclRecord, record.data(), static_cast<DWORD>(record.size()), nullptr, 0) < 1)
        return kEventFailure;
    return result;
}

int CDocEventPCLPLW::OnStartDoc(ULONG inputSize, void* input, ULONG outputSize, void* output)
{
    const int result = CDocEvent::OnStartDoc(inputSize, input, outputSize, output);
    PclJobContext& context = RefreshJobContext();
    context.documentName.clear();
    // The event's input is a pointer to the application's DOCINFOW pointer.
    if (input != nullptr && inputSize >= sizeof(const DOCINFOW*)) {
        const DOCINFOW* info = nullptr;
        std::memcpy(&info, input, sizeof info);
        if (info != nullptr && info->lpszDocName != nullptr) {
            const std::u16string name(reinterpret_cast<const char16_t*>(info->lpszDocName));
            context.documentName = name.substr(0, kPclDocumentNameLimit);
        }
    }
    pclJobRecord_.fill(0);
    SendEscape(kEscapePclJobQuery, nullptr, 0, pclJobRecord_.data(), static_cast<DWORD>(pclJobRecord_.size()));
    return result;
}

int CDocEventPCLPLW::OnStartDocPost(ULONG inputSize, void* input, ULONG outputSize, void* output)
{
    // The renderer's security-marking data: its size, then its bytes.
    const WORD askSize = 0, askData = 1;
    DWORD size = 0;
    if (SendEscape(kEscapePclMarkingData, &askSize, sizeof askSize, &size, sizeof size) > 0 && size != 0) {
        // The size is the renderer's word: room that cannot be had leaves
        // the data out rather than ending the application.
        try {
            std::vector<BYTE> data(size);
            if (SendEscape(kEscapePclMarkingData, &askData, sizeof askData, data.data(), size) > 0)
                rendererMarkingData_.insert(rendererMarkingData_.end(), data.begin(), data.end());
        } catch (const std::bad_alloc&) {
            // Left out; the document goes on.
        }
    }
    const int result = CDocEvent::OnStartDocPost(inputSize, input, outputSize, output);
    if (result != kEventFailure && CheckGlimsure()) {
        ShowMessage();
        return kEventFailure;
    }
    return result;
}

int CDocEventPCLPLW::OnEndPage(ULONG inputSize, void* input, ULONG outputSize, void* output)
{
    CDocEvent::OnEndPage(inputSize, input, outputSize, output);
    QueryRenderSettings();
    return GenerateOverlayPages(kOverlayPassEndPage);
}

int CDocEventPCLPLW::OnEndDoc(ULONG, void*, ULONG, void*)
{
    return inDocument_ ? GenerateOverlayPages(kOverlayPassEndDoc) : kEventSuccess;
}

int CDocEventPCLPLW::SendRenderData()
{
    CRenderSendData data;
    AddJobInfoRecord(data);
    AddOemData(data);
    // A fax asked for with a cover sheet is not sent without it.
    if (GenerateFaxCoverSheet(data) == kEventFailure) return kEventFailure;
    PclJobContext& context = RefreshJobContext();
    HeaderFooterInfo headerFooter(context.model, context.Resources(), context.devmode, context.printer);
    headerFooter.documentName = context.documentName;
    headerFooter.BuildHeaderFooterText();
    context.record = headerFooter.Block();
    data.Write(kJobDataTagHeaderFooter, static_cast<DWORD>(context.record.size()), context.record.data());
    // A job that asked for security marking is not printed without it.
    if (AddGlimsureData(data) == kEventFailure) {
        ShowMessage();
        return kEventFailure;
    }
    data.Write(kJobDataTagPclJob, static_cast<DWORD>(pclJobRecord_.size()), pclJobRecord_.data());
    return SendJobData(data);
}

}  // namespace Kvpf
