#include "jclhandler.h"

#include <cstring>
#include <string>

#include "devicemodelmgrps.h"
#include "documentinfo.h"
#include "pjlmaker.h"
#include "pluginrenderingsystem.h"
#include "qpifmaker.h"

namespace Kvpf {
namespace {

// The cover sheet's PostScript starts after the block's 8-byte record head.
constexpr std::size_t kCoverSheetTextOffset = 8;

}  // namespace

HRESULT JclHandler::Initialize(IKvpsRenderingSystem* system)
{
    const HRESULT hr = RenderingFunction::Initialize(system);
    if (FAILED(hr)) return hr;

    char value[64] = {};
    if (!GetFeatureValue("%OutputFormat", value, 63)) return E_FAIL;
    noHeader_ = std::strcmp(value, "EPS") == 0 || std::strcmp(value, "Archive") == 0;

    std::memset(value, 0, sizeof value);
    if (!GetFeatureValue("%CtrlDAfter", value, sizeof value)) return E_FAIL;
    ctrlDAfter_ = std::strncmp(value, "False", sizeof value) != 0;
    return S_OK;
}

HRESULT JclHandler::OnJobHeader()
{
    if (noHeader_ || headerWritten_) return S_OK;
    headerDue_ = false;
    const HRESULT hr = Attach(system_);
    if (FAILED(hr)) return hr;
    if (accessor_ == nullptr || jobSettings_ == nullptr) return E_FAIL;

    std::string text;
    CQPIFMaker ticket(*accessor_, jobSettings_);
    if (ticket.IsSpecialPagesEnabled()) ticket.MakeSpecialPages(text);

    CPJLMaker header(*accessor_, jobSettings_->record);
    header.outputMode = kJclFullHeader;
    header.WriteAttributes(text);

    // Ticket and header leave in one write: nothing of the job may come
    // between them.
    if (text.empty()) return S_OK;
    // A header the spooler refused fails the event: the job must not go out
    // without it.
    const HRESULT written = system_->WriteSpool(text.data(), static_cast<DWORD>(text.size()));
    if (FAILED(written)) return written;
    headerWritten_ = true;
    return S_OK;
}

HRESULT JclHandler::OnEndStreamLate()
{
    // No trailer for a header that did not go out. A document without a
    // page reaches its end of stream before its output is released: its
    // header is still due, and the trailer joins the held-back output, which
    // the end of the document releases behind the header.
    if (noHeader_ || ctrlDAfter_ || !(headerWritten_ || headerDue_)) return S_OK;
    if (accessor_ == nullptr || jobSettings_ == nullptr || system_ == nullptr) return S_OK;

    std::string text;
    CPJLMaker trailer(*accessor_, jobSettings_->record);
    trailer.outputMode = kJclFullHeader;
    trailer.WriteJobEnd(text);
    if (!text.empty()) system_->WriteDriverOutput(text.data(), static_cast<DWORD>(text.size()));
    return S_OK;
}

HRESULT CDFaxCoverSheet::OnJobHeader()
{
    const HRESULT hr = Attach(system_);
    if (FAILED(hr)) return hr;
    if (jobSettings_ == nullptr) return S_OK;

    std::vector<BYTE>& block = jobSettings_->faxCoverSheet;
    if (block.empty()) return S_OK;
    // The text ends at its NUL or at the end of the block, whichever comes
    // first: the block came from another process and is not trusted to
    // carry its terminator.
    if (block.size() > kCoverSheetTextOffset) {
        const char* text = reinterpret_cast<const char*>(block.data() + kCoverSheetTextOffset);
        const std::size_t room = block.size() - kCoverSheetTextOffset;
        const std::size_t length = strnlen(text, room);
        if (length != 0 && system_ != nullptr) {
            const HRESULT written = system_->WriteSpool(text, static_cast<DWORD>(length));
            if (FAILED(written)) return written;
        }
    }
    // Written once per document.
    block.clear();
    block.shrink_to_fit();
    return S_OK;
}

}  // namespace Kvpf
