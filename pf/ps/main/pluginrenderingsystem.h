// The object the core PostScript driver creates from the rendering
// plug-in's class factory. Toward the core driver it is IPrintOemPS2; toward
// the plug-in's rendering functions it is IKvpsRenderingSystem: the current
// device with its printer handle, devmode, job settings and settings
// accessor, and the two write paths (through the core driver, straight to the
// spooler). It also carries the start of document, the flush of the document
// buffer and the buffering side of WritePrinter.
#pragma once

#include <cstdint>
#include <memory>

#include "renderingunknown.h"
#include "win/printoem.h"

namespace Kvpf {

class CDevmodeHandler;
class CDeviceModelMgrPS;
class CPrinterContext;
class DocumentInfoPS;
class JobInfoRecord;
struct JobSettings;

inline constexpr IID IID_IKvpsRenderingSystem = {
    0x0fa12860, 0x4db6, 0x476e, {0x9b, 0xf9, 0x08, 0x8c, 0xda, 0x7e, 0xe0, 0x49}};

// The 'KVPF' signature of GetInfo and of the private devmode.
inline constexpr DWORD kPluginSignature = 0x4B565046;

class IKvpsRenderingSystem : public RenderingUnknown {
public:
    virtual HRESULT GetDevObj(PDEVOBJ* out) = 0;
    virtual HRESULT GetSettingsAccessor(CDeviceModelMgrPS** out) = 0;
    virtual HRESULT GetPrinterHandle(HANDLE* out) = 0;
    virtual HRESULT GetPublicDevmode(DEVMODEW** out) = 0;
    virtual HRESULT GetJobSettings(JobSettings** out) = 0;
    virtual HRESULT WriteDriverOutput(const void* data, DWORD length) = 0;
    // Straight to the spooler; nothing (S_OK) for a job the UI plug-in made.
    virtual HRESULT WriteSpool(const void* data, DWORD length) = 0;
    // Through the core driver's IPrintCorePS2::WritePrinter, so the bytes are
    // buffered like the driver's own output.
    virtual HRESULT WriteThroughDriver(const void* data, DWORD length) = 0;
};

class PluginRenderingSystem : public IKvpsRenderingSystem, public IPrintOemPS2 {
public:
    PluginRenderingSystem();
    ~PluginRenderingSystem() override;

    // --- IUnknown (both views).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // --- IPrintOemPS2.
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override;
    HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) override;
    HRESULT STDMETHODCALLTYPE EnableDriver(DWORD version, DWORD size, PDRVENABLEDATA data) override;
    HRESULT STDMETHODCALLTYPE DisableDriver() override;
    HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ devobj, PWSTR printerName, ULONG patternCount, HSURF* patterns,
                                         ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                                         DRVENABLEDATA* driverData, PDEVOEM* pdev) override;
    HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ devobj) override;
    HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ oldDevobj, PDEVOBJ newDevobj) override;
    HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* unknown) override;
    HRESULT STDMETHODCALLTYPE Command(PDEVOBJ devobj, DWORD index, PVOID data, DWORD size, PDWORD result) override;
    HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written) override;
    HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ devobj, DWORD type, PVOID buffer, DWORD size,
                                                BOOL* done) override;

    // --- IKvpsRenderingSystem.
    HRESULT GetDevObj(PDEVOBJ* out) override;
    HRESULT GetSettingsAccessor(CDeviceModelMgrPS** out) override;
    HRESULT GetPrinterHandle(HANDLE* out) override;
    HRESULT GetPublicDevmode(DEVMODEW** out) override;
    HRESULT GetJobSettings(JobSettings** out) override;
    HRESULT WriteDriverOutput(const void* data, DWORD length) override;
    HRESULT WriteSpool(const void* data, DWORD length) override;
    HRESULT WriteThroughDriver(const void* data, DWORD length) override;

    // --- Document life (called by the hooks).
    bool StartDoc(PDEVOBJ devobj, const WCHAR* documentName, DWORD jobId);
    void ReadDocumentOptions(PDEVOBJ devobj, CDeviceModelMgrPS* accessor, JobInfoRecord& record);
    // Writes what was held back (after the job's header); false when the
    // spooler refused the buffer, so that the call that caused the flush
    // fails. True when there was nothing to do.
    bool FlushDocumentBuffer(PDEVOBJ devobj);
    // The accessor of the current device's document state, built or rebound;
    // null without a document state or when it cannot be built.
    CDeviceModelMgrPS* GetSettingsAccess();
    // The current device is kept per calling thread: a device driven on one
    // thread never becomes the target of another thread's writes.
    void SetCurrentDevice(PDEVOBJ devobj);
    PDEVOBJ CurrentDevice() const;
    IPrintCoreHelperPS* CoreHelper() const { return coreHelper_; }
    // The printer's context, bound on the first call.
    CPrinterContext& ContextOf(HANDLE printer);
    // The printer handle of the first DevMode call.
    HANDLE DevmodePrinter() const { return devmodePrinter_; }

private:
    IPrintCoreHelperPS* coreHelper_ = nullptr;
    IPrintCorePS2* coreOutput_ = nullptr;
    RECTL paperMargin_{0, 0, 0, 0};
    bool version2_ = false;
    // The printer's context, bound by the first call that names the printer
    // (under the PostScript core); the devmode handler and the settings
    // access answer from it.
    std::unique_ptr<CPrinterContext> context_;
    std::unique_ptr<CDevmodeHandler> devmodeHandler_;
    HANDLE devmodePrinter_ = nullptr;
    // Names this object in the per-thread current-device table (an address
    // could be reused by a later object).
    std::uint64_t serial_ = 0;
};

}  // namespace Kvpf
