// A rendering plug-in that keeps a journal of the core driver's calls and
// sends all output straight to the spooler, for the tests of the host's core
// driver. It hooks the four graphics entry points and chains every hook to the
// core's own function. At the supplied-resources injection point it writes
// one resource line through the core's output interface. The journal is the
// file named by KVPF_RECORDING_PLUGIN_LOG, one call a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "one_interface.h"
#include "win/com.h"
#include "win/printoem.h"
#include "win/spooler.h"

namespace {

// Answers the core driver's plug-in calls and puts itself between GDI and the core for four entry
// points. EnableDriver hands over the hook table, and EnablePDEV saves the core's own pointers in
// a per-device record that the hooks later reach through the surface. PublishDriverInterface must
// have stored the output interface before Command can write its resource line. Page data takes
// another path, from the WritePrinter method directly to the spooler, and leaves no journal line.
// The journal is opened in append mode and closed again for each line, so what is written stays
// readable in call order; without the environment variable nothing is recorded.
void Journal(const std::string& line)
{
    const char* path = std::getenv("KVPF_RECORDING_PLUGIN_LOG");
    if (path == nullptr) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// The core's own functions for one device, made by EnablePDEV and deleted by DisablePDEV. A
// pointer stays null when the core's table lacks that entry, and the matching hook then answers
// FALSE or 0.
struct RecordedDevice {
    PFN_DrvStartDoc startDoc = nullptr;
    PFN_DrvSendPage sendPage = nullptr;
    PFN_DrvEndDoc endDoc = nullptr;
    PFN_DrvEscape escape = nullptr;
};

// For a hooked call, dhpdev points to the DEVOBJ, whose pdevOEM is the record EnablePDEV returned.
// The result is null for a missing surface or device, and also once DisablePDEV has cleared
// pdevOEM.
RecordedDevice* DeviceOf(SURFOBJ* surface)
{
    if (surface == nullptr || surface->dhpdev == nullptr) return nullptr;
    return static_cast<RecordedDevice*>(static_cast<DEVOBJ*>(surface->dhpdev)->pdevOEM);
}

BOOL HookStartDoc(SURFOBJ* surface, LPWSTR name, DWORD job)
{
    // Written before the device lookup, so a call that cannot be chained still shows in the
    // journal.
    Journal("DrvStartDoc");
    RecordedDevice* device = DeviceOf(surface);
    return device != nullptr && device->startDoc != nullptr ? device->startDoc(surface, name, job) : FALSE;
}
BOOL HookSendPage(SURFOBJ* surface)
{
    Journal("DrvSendPage");
    RecordedDevice* device = DeviceOf(surface);
    return device != nullptr && device->sendPage != nullptr ? device->sendPage(surface) : FALSE;
}
BOOL HookEndDoc(SURFOBJ* surface, ULONG flags)
{
    Journal("DrvEndDoc " + std::to_string(flags));
    RecordedDevice* device = DeviceOf(surface);
    return device != nullptr && device->endDoc != nullptr ? device->endDoc(surface, flags) : FALSE;
}
ULONG HookEscape(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    char text[32];
    // The longest text is 12 characters plus 8 hexadecimal digits and the terminator, 21 bytes of
    // the 32.
    std::snprintf(text, sizeof text, "DrvEscape 0x%08lX", static_cast<unsigned long>(code));
    Journal(text);
    RecordedDevice* device = DeviceOf(surface);
    return device != nullptr && device->escape != nullptr ? device->escape(surface, code, inSize, in, outSize, out)
                                                          : 0;
}

// Static because EnableDriver gives out its address, which must outlive that call. Each function's
// signature has to match its index, since the casts to PFN hide a mismatch from the compiler.
DRVFN g_hooks[] = {{INDEX_DrvSendPage, reinterpret_cast<PFN>(&HookSendPage)},
                   {INDEX_DrvEscape, reinterpret_cast<PFN>(&HookEscape)},
                   {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&HookStartDoc)},
                   {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&HookEndDoc)}};

class RecordingPlugin final : public comserver::OneInterface<IPrintOemPS2, IID_IPrintOemPS2> {
public:
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override
    {
        Journal("GetInfo " + std::to_string(mode));
        if (needed == nullptr) return E_INVALIDARG;
        *needed = 4;
        // The needed size is already set here, so a first call with a null buffer fails but still
        // learns the 4 bytes to provide. This test precedes the mode test: an unsupported mode
        // with no buffer gives E_FAIL, not E_NOTIMPL.
        if (buffer == nullptr || size < 4) return E_FAIL;
        if (mode != OEMGI_GETSIGNATURE) return E_NOTIMPL;
        const DWORD signature = 0x4B565046;
        std::memcpy(buffer, &signature, 4);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) override
    {
        Journal("DevMode " + std::to_string(mode));
        if (param == nullptr) return E_INVALIDARG;
        // The size announced here and the length cleared for OEMDM_DEFAULT are the same 16 bytes
        // and must change together. Other modes succeed with nothing changed.
        if (mode == OEMDM_SIZE) param->cbBufSize = 16;
        if (mode == OEMDM_DEFAULT && param->pOEMDMOut != nullptr) std::memset(param->pOEMDMOut, 0, 16);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnableDriver(DWORD, DWORD, PDRVENABLEDATA data) override
    {
        Journal("EnableDriver");
        if (data == nullptr) return E_INVALIDARG;
        data->iDriverVersion = PRINTER_OEMINTF_VERSION;
        // Must equal the number of entries in g_hooks, as the caller has no other way to know
        // where the table ends.
        data->c = 4;
        data->pdrvfn = g_hooks;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DisableDriver() override
    {
        Journal("DisableDriver");
        // Gives back the references that QueryInterface added in PublishDriverInterface. Clearing
        // the pointers afterwards prevents a second release and lets a later publication fill them
        // again.
        if (output_ != nullptr) output_->Release();
        if (helper_ != nullptr) helper_->Release();
        output_ = nullptr;
        helper_ = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ devobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                                         DRVENABLEDATA* core, PDEVOEM* pdev) override
    {
        Journal("EnablePDEV");
        if (devobj == nullptr || core == nullptr || pdev == nullptr) return E_INVALIDARG;
        auto* device = new RecordedDevice;
        // Searches by index because the order of the core's table is not assumed. With a table
        // holding only DrvStartDoc and DrvSendPage, endDoc and escape remain null.
        for (ULONG i = 0; i < core->c; ++i) {
            const DRVFN& f = core->pdrvfn[i];
            if (f.iFunc == INDEX_DrvStartDoc) device->startDoc = reinterpret_cast<PFN_DrvStartDoc>(f.pfn);
            if (f.iFunc == INDEX_DrvSendPage) device->sendPage = reinterpret_cast<PFN_DrvSendPage>(f.pfn);
            if (f.iFunc == INDEX_DrvEndDoc) device->endDoc = reinterpret_cast<PFN_DrvEndDoc>(f.pfn);
            if (f.iFunc == INDEX_DrvEscape) device->escape = reinterpret_cast<PFN_DrvEscape>(f.pfn);
        }
        *pdev = device;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ devobj) override
    {
        Journal("DisablePDEV");
        if (devobj == nullptr) return E_INVALIDARG;
        delete static_cast<RecordedDevice*>(devobj->pdevOEM);
        devobj->pdevOEM = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ, PDEVOBJ) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* unknown) override
    {
        if (unknown == nullptr) return E_INVALIDARG;
        // Each successful offer fills one slot, the helper first. An object supporting both
        // interfaces is therefore taken as helper on its first offer and as output on its second;
        // a third is refused because both slots are held. The reference gained here is kept until
        // DisableDriver.
        if (helper_ == nullptr && unknown->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&helper_)) == S_OK) {
            Journal("PublishDriverInterface IPrintCoreHelperPS");
            return S_OK;
        }
        if (output_ == nullptr && unknown->QueryInterface(IID_IPrintCorePS2, reinterpret_cast<void**>(&output_)) == S_OK) {
            Journal("PublishDriverInterface IPrintCorePS2");
            return S_OK;
        }
        Journal("PublishDriverInterface refused");
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Command(PDEVOBJ devobj, DWORD index, PVOID, DWORD, PDWORD result) override
    {
        Journal("Command " + std::to_string(index));
        if (devobj == nullptr || result == nullptr) return E_INVALIDARG;
        // Without a published output interface this injection point falls through to S_OK and
        // writes nothing, like every other index.
        if (index == PSINJECT_DOCSUPPLIEDRES && output_ != nullptr) {
            static const char line[] = "%%+ procset Recorded 1.0 0\r\n";
            DWORD written = 0;
            // The length leaves out the string's terminator, so 28 of the array's 29 bytes are
            // sent. Both percent signs go out, as the text is not a format string.
            return output_->WritePrinter(devobj, const_cast<char*>(line), sizeof line - 1, &written, 0);
        }
        return S_OK;
    }
    // As the printer's own plug-in passes a job through: nothing to write
    // succeeds, a refused write gives the spooler's error.
    HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written) override
    {
        if (devobj == nullptr || buffer == nullptr || size == 0) return S_OK;
        DWORD ignored = 0;
        if (written == nullptr) written = &ignored;
        // The leading :: selects the spooler's function; without it the name would resolve to this
        // method.
        if (::WritePrinter(devobj->hPrinter, buffer, size, written)) return S_OK;
        const DWORD error = GetLastError();
        // HRESULT_FROM_WIN32(0) would be S_OK, so a failed write with no error code becomes
        // E_FAIL. Error 5, for example, becomes 0x80070005.
        return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ, DWORD type, PVOID, DWORD, BOOL*) override
    {
        Journal("GetPDEVAdjustment " + std::to_string(type));
        return S_OK;
    }

private:
    IPrintCoreHelperPS* helper_ = nullptr;
    IPrintCorePS2* output_ = nullptr;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return comserver::ServeClass<RecordingPlugin>(rclsid, CLSID_OEMRENDER, riid, ppv);
}

// Always refuses unloading, which keeps g_hooks and the hook functions mapped while the core may
// hold pointers to them; no live objects are counted here.
__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }
}
