/*
 * Connects rendering functions to a rendering system and drives them as one ordered group. Attach
 * caches the system's pointers in a function, and WriteString and GetFeatureValue work on those.
 * The container creates the functions, passes Initialize on to them, and turns each handled event
 * into one or two passes over the list. Its Initialize must succeed before FireEvent does
 * anything, and a handler result other than S_OK ends the pass. FormatPoints stands apart as a
 * conversion helper.
 */
#include "renderingfunction.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "devicemodelmgrps.h"
#include "dxdinvocation.h"
#include "finalpage.h"
#include "jclhandler.h"
#include "pluginrenderingsystem.h"
#include "procserver.h"
#include "support/levellog.h"

namespace Kvpf {
namespace {

// A feature name with its two terminators fits the 64-byte lookup key.
constexpr std::size_t kFeatureKeySize = 64;

}  // namespace

// ----- RenderingFunction ---------------------------------------------------------

HRESULT RenderingFunction::Initialize(IKvpsRenderingSystem* system)
{
    if (system == nullptr) return E_INVALIDARG;
    // A repeated call is only logged; it still attaches again, so the pointers follow the system
    // passed in.
    if (initialized_) Kvps::DebugLogPrintf(3, __FILE__, __LINE__, "", "Function is already initialized.\n");
    const HRESULT hr = Attach(system);
    if (FAILED(hr)) return hr;
    initialized_ = true;
    return S_OK;
}

HRESULT RenderingFunction::Attach(IKvpsRenderingSystem* system)
{
    if (system == nullptr) return E_INVALIDARG;
    system_ = system;
    // The outcome is judged by the pointers rather than by return codes. Printer handle, devmode
    // and job settings are required.
    system->GetPrinterHandle(&printer_);
    system->GetPublicDevmode(&publicDevmode_);
    system->GetJobSettings(&jobSettings_);
    if (printer_ == nullptr || publicDevmode_ == nullptr || jobSettings_ == nullptr) {
        Kvps::DebugLogPrintf(3, __FILE__, __LINE__, "", "Function initialization failed.\n");
        // Clearing system_ makes WriteString refuse to write until a later Attach succeeds.
        system_ = nullptr;
        printer_ = nullptr;
        return E_FAIL;
    }
    // These two are not checked, so an attached function can still have a null accessor, and users
    // such as GetFeatureValue test for it.
    system->GetDevObj(&devobj_);
    system->GetSettingsAccessor(&accessor_);
    return S_OK;
}


bool RenderingFunction::WriteString(const std::string& text)
{
    // The driver call takes a DWORD count, so a longer text is refused instead of having its
    // length cut.
    if (system_ == nullptr || text.size() > 0xFFFFFFFFu) return false;
    return SUCCEEDED(system_->WriteDriverOutput(text.data(), static_cast<DWORD>(text.size())));
}

bool RenderingFunction::GetFeatureValue(const char* feature, char* destination, std::size_t size)
{
    if (feature == nullptr || destination == nullptr) return false;
    const std::size_t nameLength = std::strlen(feature);
    // The longest accepted name has 61 characters. The zero-filled key then still ends in three
    // zero bytes, so it stays doubly terminated.
    if (nameLength + 2 > kFeatureKeySize - 1) {
        Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "pszFeature length too long.");
        return false;
    }
    char key[kFeatureKeySize] = {};
    std::memcpy(key, feature, nameLength);
    const char* option = nullptr;
    if (accessor_ == nullptr || accessor_->GetOption(key, &option) != S_OK || option == nullptr) return false;

    // The pair list "feature NUL option NUL NUL" must fit the lookup text.
    DWORD length = 0;
    // The first call passes no buffer and serves to learn the length, so the text is known to fit
    // lookup_ before the second call writes it.
    if (MakeFeatureOptionText(key, nullptr, &length, option) != S_OK ||
        std::size_t{length} + 3 > sizeof lookup_)
        return false;
    if (MakeFeatureOptionText(key, lookup_, &length, option) != S_OK) return false;

    // Steps from pair to pair until an empty name. For "Duplex" NUL "None" NUL NUL the value
    // starts at offset 7 and the next entry at 12, where the empty string ends the walk.
    for (const char* entry = lookup_; *entry != '\0' && entry < lookup_ + sizeof lookup_;) {
        const char* value = entry + std::strlen(entry) + 1;
        const std::size_t valueLength = std::strlen(value);
        if (std::strcmp(entry, key) == 0) {
            // The terminator counts too: "None" needs a size of 5. A smaller buffer fails and is
            // left unwritten.
            if (valueLength + 1 > size) return false;
            std::memcpy(destination, value, valueLength + 1);
            return true;
        }
        entry = value + valueLength + 1;
    }
    return false;
}

void FormatPoints(const LengthRecord& length, char (&text)[64])
{
    // An inch has 72 points. A length of 850000 gives 612; 1169000 comes to 841.68, which is cut
    // to 841, or becomes 842 when round adds half a unit before the division.
    const std::int64_t points = (length.hundredThousandthsOfInch * 72 + (length.round ? 50000 : 0)) / 100000;
    std::snprintf(text, sizeof text, "%" PRId64, points);
    text[sizeof text - 1] = '\0';
}

// ----- CFunctionContainer ----------------------------------------------------------

CFunctionContainer::CFunctionContainer()
{
    // Always in this order: final-page patch, job-control header,
    // description invocations, procedure sets, fax cover sheet. A function
    // that cannot be had is left out.
    AddFunction(new (std::nothrow) CFinalPageReplacer());
    AddFunction(new (std::nothrow) JclHandler());
    AddFunction(new (std::nothrow) DXDInvocation());
    AddFunction(new (std::nothrow) RFPSProcServer());
    AddFunction(new (std::nothrow) CDFaxCoverSheet());
}

// Starts without functions, to be filled through AddFunction. While the list is empty, Initialize
// succeeds and event passes do nothing.
CFunctionContainer::CFunctionContainer(Empty) {}

CFunctionContainer::~CFunctionContainer() = default;

HRESULT CFunctionContainer::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IKvpsRenderingFunction)) {
        // The reference is counted before the pointer is handed out, as COM requires; the caller
        // releases it.
        AddRef();
        *ppv = static_cast<IKvpsRenderingFunction*>(this);
        return S_OK;
    }
    return RenderingUnknown::QueryInterface(riid, ppv);
}

HRESULT CFunctionContainer::Initialize(IKvpsRenderingSystem* system)
{
    if (system == nullptr) return E_INVALIDARG;
    for (const auto& function : functions_) {
        // One-time setup must not run twice: RFPSProcServer, for one, fails when its features
        // exist already. Later calls therefore only attach the functions to the system again.
        const HRESULT hr = initialized_ ? function->Attach(system) : function->Initialize(system);
        if (hr != S_OK) return E_FAIL;
    }
    // Set only after every function succeeded, which keeps FireEvent refusing events until then.
    initialized_ = true;
    return S_OK;
}

HRESULT CFunctionContainer::FireEvent(DWORD event, void* argument)
{
    if (!initialized_) return E_FAIL;
    // One pass of a handler over every function in container order; the
    // first failure stops it.
    auto pass = [this](auto&& call) -> HRESULT {
        for (const auto& function : functions_)
            if (call(*function) != S_OK) return E_FAIL;
        return S_OK;
    };
    switch (event) {
    case kRenderEventStartDoc: {
        const auto* start = static_cast<const StartDocArgument*>(argument);
        // A missing argument is tolerated here and reads as a null name and job id 0, whereas the
        // command event insists on one.
        const WCHAR* name = start != nullptr ? start->documentName : nullptr;
        const DWORD jobId = start != nullptr ? start->jobId : 0;
        return pass([&](RenderingFunction& f) { return f.OnStartDoc(name, jobId); });
    }
    case kRenderEventEndDoc:
        return pass([](RenderingFunction& f) { return f.OnEndDoc(); });
    case kRenderEventBeginStream: {
        // Two full passes, so every function has finished OnBeginStream before any
        // OnBeginStreamLate starts. A failure in the first pass skips the second; the end of the
        // stream works the same way.
        const HRESULT hr = pass([](RenderingFunction& f) { return f.OnBeginStream(); });
        if (hr != S_OK) return hr;
        return pass([](RenderingFunction& f) { return f.OnBeginStreamLate(); });
    }
    case kRenderEventEndStream: {
        const HRESULT hr = pass([](RenderingFunction& f) { return f.OnEndStream(); });
        if (hr != S_OK) return hr;
        return pass([](RenderingFunction& f) { return f.OnEndStreamLate(); });
    }
    case kRenderEventJobHeader:
        return pass([](RenderingFunction& f) { return f.OnJobHeader(); });
    case kRenderEventPreEndStream:
        return pass([](RenderingFunction& f) { return f.OnPreEndStream(); });
    case kRenderEventCommand: {
        if (argument == nullptr) return E_INVALIDARG;
        DWORD index = 0;
        // Copied bytewise, so the argument must point to a readable DWORD but need not be aligned.
        std::memcpy(&index, argument, sizeof index);
        return pass([index](RenderingFunction& f) { return f.OnCommand(index); });
    }
    case kRenderEventReserved:
        return E_NOTIMPL;
    default:
        // Unknown events count as handled, so they do not disturb the caller; only the reserved
        // one reports E_NOTIMPL.
        return S_OK;
    }
}

HRESULT CFunctionContainer::AddFunction(RenderingFunction* function)
{
    // Catches the null that a failed nothrow allocation returns. The constructor ignores the
    // result, so that function is simply absent from the passes. A pointer that is accepted
    // belongs to the container from here on.
    if (function == nullptr) return E_INVALIDARG;
    functions_.emplace_back(function);
    return S_OK;
}

}  // namespace Kvpf
