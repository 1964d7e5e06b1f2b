// Rendering functions: the objects that act at the points of a document's
// life and of the PostScript stream, and the container that turns the core
// driver's calls into numbered render events handed to every function in
// container order.
//
// Events: 1 start of document (OnStartDoc), 2 end of document (OnEndDoc),
// 3 begin of stream (OnBeginStream in every function, then
// OnBeginStreamLate), 4 end of stream (OnEndStream, then OnEndStreamLate),
// 5 job header (OnJobHeader), 6 before end of stream (OnPreEndStream),
// 7 injection point (OnCommand with the PSINJECT index).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderingunknown.h"
#include "win/printoem.h"

namespace Kvpf {

class CDeviceModelMgrPS;
class IKvpsRenderingSystem;
struct JobSettings;

inline constexpr IID IID_IKvpsRenderingFunction = {
    0xbd11c3b9, 0x415c, 0x4876, {0xa8, 0xd4, 0x53, 0x54, 0xb4, 0x2d, 0xb5, 0xbd}};

enum RenderEvent : DWORD {
    kRenderEventStartDoc = 1,
    kRenderEventEndDoc = 2,
    kRenderEventBeginStream = 3,
    kRenderEventEndStream = 4,
    kRenderEventJobHeader = 5,
    kRenderEventPreEndStream = 6,
    kRenderEventCommand = 7,
    kRenderEventReserved = 8,
};

// Argument of event 1.
struct StartDocArgument {
    const WCHAR* documentName;
    DWORD jobId;
};

class RenderingFunction {
public:
    RenderingFunction() = default;
    RenderingFunction(const RenderingFunction&) = delete;
    RenderingFunction& operator=(const RenderingFunction&) = delete;
    virtual ~RenderingFunction() = default;

    virtual HRESULT Initialize(IKvpsRenderingSystem* system);
    // Binds the function to the system's current device: printer handle,
    // public devmode and job settings, then the DEVOBJ and the settings
    // accessor. E_FAIL (system and printer forgotten) when one is missing.
    virtual HRESULT Attach(IKvpsRenderingSystem* system);
    // The event handlers; a function overrides those it acts on.
    virtual HRESULT OnStartDoc(const WCHAR*, DWORD) { return S_OK; }
    virtual HRESULT OnEndDoc() { return S_OK; }
    virtual HRESULT OnBeginStream() { return S_OK; }
    virtual HRESULT OnEndStreamLate() { return S_OK; }
    virtual HRESULT OnBeginStreamLate() { return S_OK; }
    virtual HRESULT OnEndStream() { return S_OK; }
    virtual HRESULT OnJobHeader() { return S_OK; }
    virtual HRESULT OnPreEndStream() { return S_OK; }
    virtual HRESULT OnCommand(DWORD) { return S_OK; }
    virtual HRESULT Reserved() { return E_NOTIMPL; }

    // The text's bytes through the system's WriteDriverOutput.
    bool WriteString(const std::string& text);
    // The current option of a feature (names of at most 61 characters),
    // copied with its terminator when it fits `size`; false, with nothing
    // copied, for a longer name, an option that does not fit the lookup
    // text or the destination, or a failed read.
    bool GetFeatureValue(const char* feature, char* destination, std::size_t size);

protected:
    bool initialized_ = false;
    IKvpsRenderingSystem* system_ = nullptr;
    HANDLE printer_ = nullptr;
    DEVMODEW* publicDevmode_ = nullptr;
    JobSettings* jobSettings_ = nullptr;
    PDEVOBJ devobj_ = nullptr;
    CDeviceModelMgrPS* accessor_ = nullptr;
    char lookup_[1031] = {};
};

// A length as the feature objects carry it.
struct LengthRecord {
    DWORD unit = 0;
    std::int32_t hundredthsOfMillimetre = 0;
    bool round = false;
    std::int64_t hundredThousandthsOfInch = 0;
};

// Whole points of the length: (1/100,000 inch x 72 [+ 50,000 when
// rounding]) / 100,000, truncated, as "%d" in a 64-byte text.
void FormatPoints(const LengthRecord& length, char (&text)[64]);

class IKvpsRenderingFunction : public RenderingUnknown {
public:
    virtual HRESULT Initialize(IKvpsRenderingSystem* system) = 0;
    virtual HRESULT FireEvent(DWORD event, void* argument) = 0;
    virtual HRESULT AddFunction(RenderingFunction* function) = 0;
};

// The five functions of a document, in this order: final-page patch,
// job-control header, device-description invocations, procedure-set server,
// fax cover sheet.
class CFunctionContainer : public IKvpsRenderingFunction {
public:
    // Reference count 1 and the five functions of a document.
    CFunctionContainer();
    // A container without functions, for a caller that adds its own.
    struct Empty {};
    explicit CFunctionContainer(Empty);
    ~CFunctionContainer() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT Initialize(IKvpsRenderingSystem* system) override;
    // Event 1's argument is a StartDocArgument, event 7's a DWORD index.
    HRESULT FireEvent(DWORD event, void* argument) override;
    // Takes ownership; null gives E_INVALIDARG.
    HRESULT AddFunction(RenderingFunction* function) override;

    const std::vector<std::unique_ptr<RenderingFunction>>& Functions() const { return functions_; }

private:
    bool initialized_ = false;
    std::vector<std::unique_ptr<RenderingFunction>> functions_;
};

}  // namespace Kvpf
