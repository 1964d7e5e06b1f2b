// The driver: it opens a device for every printer context with the job
// content set for it, forwards the spooler's document events to the
// user-interface half of each printer handle, and keeps what each context
// saw and what went wrong with the plug-ins.
#include "host/coredriver/coredriver.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "host/coredriver/coredevice.h"
#include "host/coredriver/coredriverui.h"
#include "host/host_error.h"
#include "machine/machine.h"
#include "spooler/infobuffers.h"
#include "win/docevent.h"
#include "win/spooler.h"

namespace host::coredriver {

// The content is read again in two places: Open copies it into each new device, so a device
// already open keeps what it was given, while DocumentEvent looks at userInterface on every event,
// so that switch takes effect at once for open contexts too.
void PostScriptCoreDriver::SetContent(JobContent content)
{
    std::lock_guard guard(lock_);
    content_ = std::move(content);
}

std::unique_ptr<machine::PrinterDevice> PostScriptCoreDriver::Open(HANDLE printer, const std::u16string& printerName,
                                                                   const DEVMODEW* devmode)
{
    // The copy is made in a scope of its own because lock_ is not recursive: TakeRenderLater locks
    // it again, and the device reports failed calls through Note, which locks it too.
    JobContent content;
    {
        std::lock_guard guard(lock_);
        content = content_;
    }
    // The render-later mark is used up here, before the device opens, so a context that is then
    // refused has still consumed it.
    auto device = std::make_unique<CoreDevice>(*this, std::move(content), TakeRenderLater());
    // A device that refuses sets the last error; clearing it first keeps an older error from
    // passing for the reason.
    SetLastError(ERROR_SUCCESS);
    if (!device->Open(printer, printerName, devmode)) return nullptr;
    return device;
}

std::vector<std::string> PostScriptCoreDriver::Log() const
{
    std::lock_guard guard(lock_);
    return log_;
}

void PostScriptCoreDriver::ClearLog()
{
    std::lock_guard guard(lock_);
    log_.clear();
}

// Takes lock_ itself, so a caller that already holds it would deadlock.
void PostScriptCoreDriver::Note(std::string line)
{
    std::lock_guard guard(lock_);
    log_.push_back(std::move(line));
}

void PostScriptCoreDriver::RenderNextLater()
{
    std::lock_guard guard(lock_);
    renderNextLater_ = true;
}

bool PostScriptCoreDriver::TakeRenderLater()
{
    std::lock_guard guard(lock_);
    // Read and cleared in one step under the lock, so one RenderNextLater marks one context, even
    // when two open at once.
    return std::exchange(renderNextLater_, false);
}

ContextReport& PostScriptCoreDriver::ContextOf(HANDLE printer)
{
    // Newest first and past the closed ones, because a handle value can come back after its
    // context ended: the second context on the same value gets a report of its own. The reference
    // given points into the vector and holds only until the next push_back or clear, hence the
    // need for lock_.
    for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it)
        if (it->printer == printer && !it->closed) return *it;
    contexts_.push_back(ContextReport{});
    contexts_.back().printer = printer;
    return contexts_.back();
}

std::vector<ContextReport> PostScriptCoreDriver::Contexts() const
{
    std::lock_guard guard(lock_);
    return contexts_;
}

// Reports of open contexts go as well, but their user-interface halves stay in the map; the next
// event or note for such a handle starts a new report, without the job id.
void PostScriptCoreDriver::ClearContexts()
{
    std::lock_guard guard(lock_);
    contexts_.clear();
}

void PostScriptCoreDriver::NoteEscape(HANDLE printer, std::string line)
{
    std::lock_guard guard(lock_);
    ContextOf(printer).escapes.push_back(std::move(line));
}

void PostScriptCoreDriver::NoteContext(HANDLE printer, std::string line)
{
    std::lock_guard guard(lock_);
    ContextOf(printer).notes.push_back(std::move(line));
}

int PostScriptCoreDriver::DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inputSize, void* input,
                                        ULONG outputSize, void* output)
{
    // A shared reference of this call's own: the half stays alive while the plug-in is called
    // without the lock, even if another thread erases it from the map.
    std::shared_ptr<CoreDriverUI> ui;
    {
        std::lock_guard guard(lock_);
        if (!content_.userInterface) return DOCUMENTEVENT_UNSUPPORTED;
        auto it = userInterfaces_.find(printer);
        if (it != userInterfaces_.end()) ui = it->second;
    }
    if (!ui) {
        // The user-interface half of a new context.
        if (event != DOCUMENTEVENT_QUERYFILTER && event != DOCUMENTEVENT_CREATEDCPRE) return DOCUMENTEVENT_UNSUPPORTED;
        // Loading runs plug-in code, so lock_ is not held. On an exception nothing is stored, and
        // the next filter query or context creation on the handle tries again.
        try {
            Kvpf::CPrinterInfoBuffer info(printer, 4);
            const auto* named = info.LoadPrinterInfo() ? reinterpret_cast<const PRINTER_INFO_4W*>(info.Get()) : nullptr;
            const std::string name = named != nullptr && named->pPrinterName != nullptr
                                         ? machine::ToUtf8(named->pPrinterName)
                                         : std::string("?");
            ui = std::make_shared<CoreDriverUI>(printer, name, uiCore_);
        } catch (const std::exception& e) {
            Note(std::string("no user-interface half for the document events: ") + e.what());
            return DOCUMENTEVENT_UNSUPPORTED;
        }
        std::lock_guard guard(lock_);
        userInterfaces_[printer] = ui;
        ContextOf(printer);
    }
    INT result = DOCUMENTEVENT_UNSUPPORTED;
    // Called without lock_, since an escape the plug-in sends from within the event can end in
    // NoteEscape, which takes it.
    const HRESULT hr = ui->Plugin()->DocumentEvent(printer, dc, event, inputSize, input, outputSize, output, &result);
    if (FAILED(hr)) {
        Note("DocumentEvent (" + DocumentEventName(event) + "): " + ResultName(hr));
        // A failed call overrides whatever answer the plug-in had already written.
        result = DOCUMENTEVENT_UNSUPPORTED;
    }
    DocumentEventRecord record{event, result, {}};
    if (event == DOCUMENTEVENT_QUERYFILTER && result == DOCUMENTEVENT_SUCCESS && output != nullptr) {
        const auto* filter = static_cast<const DOCEVENT_FILTER*>(output);
        const UINT room = (outputSize - offsetof(DOCEVENT_FILTER, aDocEventCall)) / sizeof(DWORD);
        for (UINT i = 0; i < std::min(filter->cElementsReturned, room); ++i)
            record.filter.push_back(filter->aDocEventCall[i]);
    }
    std::shared_ptr<CoreDriverUI> released;
    {
        std::lock_guard guard(lock_);
        // Looked up only now, because other threads may have grown or cleared the list during the
        // plug-in's call.
        ContextReport& context = ContextOf(printer);
        if (event == DOCUMENTEVENT_STARTDOCPOST && input != nullptr && inputSize >= sizeof(DWORD))
            std::memcpy(&context.jobId, input, sizeof(DWORD));
        context.events.push_back(std::move(record));
        // The event is recorded before the report closes, so a report ends with its own DELETEDC.
        // The map's reference moves to `released`, but `ui` holds another, so the half is
        // destroyed at the earliest when this function returns.
        if (event == DOCUMENTEVENT_DELETEDC) {
            context.closed = true;
            auto it = userInterfaces_.find(printer);
            if (it != userInterfaces_.end()) {
                released = std::move(it->second);
                userInterfaces_.erase(it);
            }
        }
    }
    // The plug-in goes outside the lock.
    released.reset();
    return result;
}

}  // namespace host::coredriver
