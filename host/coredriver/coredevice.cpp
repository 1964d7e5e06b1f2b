// The device's lifetime: the rendering plug-in loaded and bound to a
// printer context, the job devmode made and made again on a reset, the
// device enabled and disabled, the plug-in's hooks over the driver's own
// entry points, and every byte written through the plug-in's WritePrinter.
#include "host/coredriver/coredevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "host/coredriver/coredriverui.h"
#include "host/coredriver/corepublicdevmode.h"
#include "host/host_error.h"
#include "host/spooler_queries.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "spooler/driverinfo.h"
#include "win/modules.h"

namespace host::coredriver {
namespace {

// The core driver's output interface: bytes written here go down the
// device's own output path, and so through the plug-in's WritePrinter.
class CoreOutput final : public IPrintCorePS2 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IPrintCorePS2)) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<IPrintCorePS2*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written,
                                           DWORD flags) override;

private:
    ~CoreOutput() = default;
    std::atomic<ULONG> references_{1};
};

CoreDevice* DeviceOf(SURFOBJ* surface)
{
    return surface != nullptr ? static_cast<CoreDevice*>(surface->hdev) : nullptr;
}

PFN AsPfn(auto function) { return reinterpret_cast<PFN>(function); }

// The escapes whose answer is what they ask, with or without an output
// buffer: whether a code is supported, and the plug-ins' query 'FPDm' (a
// size, a handshake).
bool IsQueryEscape(DWORD escape) { return escape == QUERYESCSUPPORT || escape == kRenderQueryEscape; }

// The size of a devmode given by the application, its driver extra with it.
std::vector<BYTE> CopyOfDevmode(const DEVMODEW* devmode)
{
    if (devmode == nullptr) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

HRESULT CoreOutput::WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written, DWORD)
{
    if (devobj == nullptr || written == nullptr || (buffer == nullptr && size != 0)) return E_INVALIDARG;
    auto* device = static_cast<CoreDevice*>(devobj->hEngine);
    if (device == nullptr) return E_INVALIDARG;
    *written = 0;
    if (!device->Write(std::string_view(static_cast<const char*>(buffer), size))) return E_FAIL;
    *written = size;
    return S_OK;
}

}  // namespace

BOOL CoreDrvStartDoc(SURFOBJ* surface, LPWSTR, DWORD) { return DeviceOf(surface) != nullptr; }
BOOL CoreDrvSendPage(SURFOBJ* surface) { return DeviceOf(surface) != nullptr; }
ULONG CoreDrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

BOOL CoreDrvEndDoc(SURFOBJ* surface, ULONG)
{
    CoreDevice* device = DeviceOf(surface);
    if (device == nullptr) return FALSE;
    device->CoreEndDocCalled();
    return TRUE;
}

bool CoreDevice::LoadPlugin()
{
    const Kvpf::CDriverInfo3 info(printer_);
    if (info.GetInfo() == nullptr) {
        driver_.Note("cannot read the printer's driver: " + WinErrorText(info.GetError()));
        return false;
    }
    // The plug-in lies beside the driver's data file, which the core reads.
    const std::u16string dataFile = info.GetInfo()->pDataFile != nullptr ? info.GetInfo()->pDataFile : u"";
    const std::u16string path = FolderOfDriverFile(dataFile) + kRenderPluginName;
    module_.reset(LoadLibraryW(path.c_str()));
    if (!module_) {
        driver_.Note("the rendering plug-in " + machine::ToUtf8(path) + " does not load: " +
                     WinErrorText(GetLastError()));
        return false;
    }
    const FARPROC exported = GetProcAddress(module_.get(), "DllGetClassObject");
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void (*)()>(exported));
    if (getClassObject == nullptr) {
        driver_.Note("the rendering plug-in exports no DllGetClassObject");
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    win::ScopedInterface<IClassFactory> factory;
    if (!Check("DllGetClassObject", getClassObject(CLSID_OEMRENDER, IID_IClassFactory, factory.outVoid())) ||
        !Check("IClassFactory::CreateInstance", factory->CreateInstance(nullptr, IID_IPrintOemPS2, plugin_.outVoid())))
        return false;
    DWORD needed = 0;
    if (!Check("GetInfo", plugin_->GetInfo(OEMGI_GETSIGNATURE, &signature_, sizeof signature_, &needed))) return false;

    // Bound to the printer, the core reads the font substitution table
    // stored with it.
    helper_ = win::ScopedInterface<IPrintCoreHelperPS>(machine::CreatePostScriptCore(dataFile, printerName_));
    deviceFonts_ = machine::PostScriptDataFileFonts(dataFile);
    if (!helper_) {
        driver_.Note("the core driver cannot read the printer's data file: " + WinErrorText(GetLastError()));
        return false;
    }
    output_ = win::ScopedInterface<IPrintCorePS2>(new CoreOutput);
    // The helper first, then the output interface, as the core publishes them.
    Check("PublishDriverInterface (core helper)", plugin_->PublishDriverInterface(helper_.get()));
    Check("PublishDriverInterface (IPrintCorePS2)", plugin_->PublishDriverInterface(output_.get()));
    return true;
}

// OEMDM_SIZE, OEMDM_DEFAULT and OEMDM_MERGE: the job's devmode is the core's
// layout of the given devmode with the plug-in's default block, into which
// the plug-in merges the block the given devmode carries.
bool CoreDevice::MakeJobDevmode(const DEVMODEW* from)
{
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer_;
    param.hModule = module_.get();
    if (!Check("DevMode (OEMDM_SIZE)", plugin_->DevMode(OEMDM_SIZE, &param))) return false;
    const DWORD size = param.cbBufSize;
    std::vector<BYTE> block(size, 0);
    param.pPublicDMIn = const_cast<DEVMODEW*>(from);
    param.pOEMDMOut = block.data();
    if (!Check("DevMode (OEMDM_DEFAULT)", plugin_->DevMode(OEMDM_DEFAULT, &param))) return false;
    devmode_ = machine::BuildCoreDevmode(helper_.get(), from, block.data(), size);
    if (devmode_.empty()) {
        driver_.Note("the plug-in's block of " + std::to_string(size) + " bytes does not fit a devmode");
        return false;
    }
    auto* job = reinterpret_cast<DEVMODEW*>(devmode_.data());
    // The core works with the job's settings: those its helper answers.
    CopyCoreOptions(helper_.get(), job, static_cast<DWORD>(devmode_.size()), nullptr, 0);
    if (from != nullptr) {
        // Core data the core cannot read: it starts from its defaults.
        if (ReadCoreOptions(helper_.get(), from, DWORD{from->dmSize} + from->dmDriverExtra).empty())
            driver_.Note("the devmode's core data cannot be read: the job takes the core's defaults and the public "
                         "fields the devmode marks");
        // The application's devmode becomes the core's own: its public
        // fields hold what the job prints.
        for (const std::string& note :
             TakeApplicationDevmode(printer_, helper_.get(), job, static_cast<DWORD>(devmode_.size())))
            driver_.Note("the devmode's " + note);
    }
    BYTE* given = from != nullptr ? machine::PluginBlockOf(helper_.get(), from, signature_) : nullptr;
    if (given != nullptr) {
        param.pPublicDMIn = const_cast<DEVMODEW*>(from);
        param.pOEMDMIn = given;
        param.pPublicDMOut = job;
        param.pOEMDMOut = machine::PluginBlockOf(helper_.get(), job, signature_);
        param.cbBufSize = size;
        if (!Check("DevMode (OEMDM_MERGE)", plugin_->DevMode(OEMDM_MERGE, &param))) return false;
    }
    return true;
}

bool CoreDevice::Open(HANDLE printer, const std::u16string& printerName, const DEVMODEW* devmode)
{
    printer_ = printer;
    printerName_ = printerName;
    givenDevmode_ = CopyOfDevmode(devmode);
    if (!LoadPlugin() || !MakeJobDevmode(devmode)) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_DLL_INIT_FAILED);
        return false;
    }

    // The plug-in's hooks take the place of the driver's own entry points,
    // which the plug-in is handed to chain to.
    DRVENABLEDATA hooks{};
    if (!Check("EnableDriver", plugin_->EnableDriver(PRINTER_OEMINTF_VERSION, sizeof hooks, &hooks))) {
        SetLastError(ERROR_DLL_INIT_FAILED);
        return false;
    }
    driverEnabled_ = true;
    for (ULONG i = 0; hooks.pdrvfn != nullptr && i < hooks.c; ++i) {
        const DRVFN& entry = hooks.pdrvfn[i];
        if (entry.pfn == nullptr) continue;
        switch (entry.iFunc) {
        case INDEX_DrvStartDoc: startDoc_ = reinterpret_cast<PFN_DrvStartDoc>(entry.pfn); break;
        case INDEX_DrvSendPage: sendPage_ = reinterpret_cast<PFN_DrvSendPage>(entry.pfn); break;
        case INDEX_DrvEndDoc: endDoc_ = reinterpret_cast<PFN_DrvEndDoc>(entry.pfn); break;
        case INDEX_DrvEscape: escape_ = reinterpret_cast<PFN_DrvEscape>(entry.pfn); break;
        default: break;
        }
    }
    surfobj_.hdev = this;
    surfobj_.dhpdev = devobj_.get();
    if (!EnableDevice(*devobj_)) {
        SetLastError(ERROR_DLL_INIT_FAILED);
        return false;
    }

    ReportPrintableArea(*devobj_);
    return true;
}

void CoreDevice::ReportPrintableArea(DEVOBJ& devobj)
{
    // Micrometres from the paper's upper left corner (portrait): left, top,
    // right, bottom, the margins of the paper the page setup places the
    // page on.
    const JobPaper paper = CurrentPaper();
    const double width = paper.SheetWidth();
    const double length = paper.SheetLength();
    const auto micrometres = [](double points) { return static_cast<LONG>(std::lround(points * 25400.0 / 72.0)); };
    RECTL area{micrometres(paper.marginLeft), micrometres(paper.marginTop), micrometres(width - paper.marginRight),
               micrometres(length - paper.marginBottom)};
    BOOL done = FALSE;
    Check("GetPDEVAdjustment",
          plugin_->GetPDEVAdjustment(&devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &area, sizeof area, &done));
}

bool CoreDevice::EnableDevice(DEVOBJ& devobj)
{
    static DRVFN own[] = {{INDEX_DrvSendPage, AsPfn(&CoreDrvSendPage)},
                          {INDEX_DrvEscape, AsPfn(&CoreDrvEscape)},
                          {INDEX_DrvStartDoc, AsPfn(&CoreDrvStartDoc)},
                          {INDEX_DrvEndDoc, AsPfn(&CoreDrvEndDoc)}};
    DRVENABLEDATA ownData{PRINTER_OEMINTF_VERSION, static_cast<ULONG>(std::size(own)), own};
    auto* job = reinterpret_cast<DEVMODEW*>(devmode_.data());
    devobj.dwSize = sizeof(DEVOBJ);
    devobj.hEngine = this;
    devobj.hPrinter = printer_;
    devobj.pPublicDM = job;
    devobj.pOEMDM = machine::PluginBlockOf(helper_.get(), job, signature_);
    PDEVOEM pdev = nullptr;
    if (!Check("EnablePDEV", plugin_->EnablePDEV(&devobj, printerName_.data(), 0, nullptr, 0, nullptr, 0, nullptr,
                                                 &ownData, &pdev)) ||
        pdev == nullptr)
        return false;
    devobj.pdevOEM = pdev;
    return true;
}

// As the core driver resets its device: the job devmode made again from the
// new devmode, a new device enabled over it, the plug-in's ResetPDEV carrying
// its state from the old device to the new one, then the old one disabled.
// When any step fails the device keeps the old devmode.
bool CoreDevice::Reset(const DEVMODEW* devmode)
{
    // The old device points into the old job devmode: it stays where it is
    // until that device is gone.
    std::vector<BYTE> oldDevmode = std::move(devmode_);
    std::unique_ptr<DEVOBJ> fresh = std::make_unique<DEVOBJ>();
    if (!MakeJobDevmode(devmode) || !EnableDevice(*fresh)) {
        devmode_ = std::move(oldDevmode);
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The new device's paper may be another one.
    ReportPrintableArea(*fresh);
    if (!Check("ResetPDEV", plugin_->ResetPDEV(devobj_.get(), fresh.get()))) {
        Check("DisablePDEV", plugin_->DisablePDEV(fresh.get()));
        devmode_ = std::move(oldDevmode);
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    Check("DisablePDEV", plugin_->DisablePDEV(devobj_.get()));
    devobj_ = std::move(fresh);
    surfobj_.dhpdev = devobj_.get();
    givenDevmode_ = CopyOfDevmode(devmode);
    return true;
}

void CoreDevice::Teardown()
{
    if (plugin_) {
        if (devobj_->pdevOEM != nullptr) Check("DisablePDEV", plugin_->DisablePDEV(devobj_.get()));
        devobj_->pdevOEM = nullptr;
        if (driverEnabled_) Check("DisableDriver", plugin_->DisableDriver());
    }
    plugin_.reset();
    output_.reset();
    helper_.reset();
    module_.reset();
}

bool CoreDevice::Write(std::string_view bytes)
{
    if (bytes.empty()) return true;
    DWORD written = 0;
    const HRESULT hr = plugin_->WritePrinter(devobj_.get(), const_cast<char*>(bytes.data()),
                                             static_cast<DWORD>(bytes.size()), &written);
    if (FAILED(hr) || written != bytes.size()) {
        if (!writeFailed_)
            driver_.Note("WritePrinter: " + (FAILED(hr) ? ResultName(hr)
                                                        : std::to_string(written) + " of " +
                                                              std::to_string(bytes.size()) + " bytes taken"));
        writeFailed_ = true;
        return false;
    }
    return true;
}

void CoreDevice::Command(DWORD index)
{
    DWORD result = 0;
    const HRESULT hr = plugin_->Command(devobj_.get(), index, nullptr, 0, &result);
    if (FAILED(hr)) driver_.Note("Command " + std::to_string(index) + ": " + ResultName(hr));
}

int CoreDevice::Escape(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize)
{
    // A spooler keeps in the spool data the escapes that ask for no answer,
    // in order, and plays them to the driver when it renders the document;
    // the device's answer says whether it takes one (one it does not take,
    // 0, or refuses, -1, is not kept). An escape with an output buffer, or a
    // question whose answer is its result, cannot wait for the rendering:
    // the device answers it, and it is not kept.
    const bool asksNoAnswer = output == nullptr && outputSize == 0 && !IsQueryEscape(escape);
    const ULONG answer = Hook(escape, input, inputSize, output, outputSize);
    std::string said;
    if (spooling_ && asksNoAnswer && static_cast<int>(answer) > 0) {
        const auto* bytes = static_cast<const BYTE*>(input);
        spooledEscapes_.push_back({escape, std::vector<BYTE>(bytes, bytes + (bytes != nullptr ? inputSize : 0)),
                                   spooledPages_, spooledPageOpen_});
        said = ", kept " + (spooledPageOpen_ ? "in page " + std::to_string(spooledPages_ + 1)
                            : spooledPages_ == 0 ? std::string("before the first page")
                                                 : "after page " + std::to_string(spooledPages_));
    }
    NoteEscape(escape, input, inputSize, output, outputSize, static_cast<int>(answer), said);
    return static_cast<int>(answer);
}

ULONG CoreDevice::Hook(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize)
{
    const bool refused = std::find(content_.refusedEscapes.begin(), content_.refusedEscapes.end(), escape) !=
                         content_.refusedEscapes.end();
    return refused ? static_cast<ULONG>(-1)
                   : escape_(&surfobj_, escape, inputSize, const_cast<void*>(input), outputSize, output);
}

int CoreDevice::Answer(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                       const std::string& said)
{
    const ULONG answer = Hook(escape, input, inputSize, output, outputSize);
    NoteEscape(escape, input, inputSize, output, outputSize, static_cast<int>(answer), said);
    return static_cast<int>(answer);
}

void CoreDevice::NoteEscape(DWORD escape, const void* input, DWORD inputSize, const void* output, DWORD outputSize,
                            int answer, const std::string& said)
{
    // The private escapes ('FPD' and a letter) are the plug-ins' own.
    if ((escape >> 8) == kPrivateEscapePrefix)
        driver_.NoteEscape(printer_,
                           DescribePrivateEscape(escape, input, inputSize, output, outputSize, answer) + said);
}

void CoreDevice::Play(const SpooledEscape& kept, const std::string& place)
{
    Answer(kept.code, kept.input.empty() ? nullptr : kept.input.data(), static_cast<DWORD>(kept.input.size()),
           nullptr, 0, ", played " + place);
}

}  // namespace host::coredriver
