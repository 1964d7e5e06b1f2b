#include "host/coredriver/coredriver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "host/coredriver/coredriverui.h"
#include "host/coredriver/corefeatures.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/spooler_queries.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "handoverfile.h"
#include "jobdatablock.h"
#include "privatedevmode.h"
#include "spooler/driverinfo.h"
#include "spooler/infobuffers.h"
#include "win/docevent.h"
#include "win/gdi.h"
#include "win/modules.h"
#include "win/printoem.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace host::coredriver {
namespace {

constexpr ULONG kEndDocAborted = 1;  // DrvEndDoc's ED_ABORTDOC
constexpr const char* kHostProcSet = "KvHostProlog 1.0 0";
constexpr const char* kStartPageAlone =
    "/startpage{userdict begin/pagesave save def end mysetup concat colspRefresh}bind def\r\n";
constexpr const char* kStartPageOnSheet = "/startpage{userdict begin/pagesave save def end}bind def\r\n";
// The printer's resolution when the devmode gives none.
constexpr int kDefaultResolution = 600;

// The procedures the plug-in's PostScript relies on the core driver to
// define: the feature frames (an option the printer cannot take must not
// end the job), the page's device transform and colour space, and the page
// begin and end procedures. Each page's setup sets "mysetup" to its own
// device transform (device pixels, y down, origin at the printable area's
// corner). A page printed alone has it applied by "startpage"; on an N-up
// sheet "startpage" only opens the page, and the page's two graphics states
// that follow apply it, so that what turns the sheet can close them, turn
// it and open the page again with the transform applied once.
constexpr const char* kHostProlog =
    "/featurebegin{countdictstack mark}bind def\r\n"
    "/featurecleanup{stopped{cleartomark}{cleartomark}ifelse\r\n"
    " countdictstack exch sub dup 0 gt{{end}repeat}{pop}ifelse}bind def\r\n"
    "/mysetup matrix def\r\n"
    "/colspRefresh{}bind def\r\n"
    "/finalpage{}bind def\r\n"
    "/framenup true def\r\n"
    "userdict/pagesave null put\r\n";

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

class CoreDevice;

CoreDevice* DeviceOf(SURFOBJ* surface)
{
    return surface != nullptr ? static_cast<CoreDevice*>(surface->hdev) : nullptr;
}

// The driver's own graphics entry points, which the plug-in's hooks chain
// to. The core has nothing of its own to do at these points.
BOOL CoreDrvStartDoc(SURFOBJ* surface, LPWSTR, DWORD) { return DeviceOf(surface) != nullptr; }
BOOL CoreDrvSendPage(SURFOBJ* surface) { return DeviceOf(surface) != nullptr; }
BOOL CoreDrvEndDoc(SURFOBJ* surface, ULONG);
// The core supports no escape of its own: every code is answered 0.
ULONG CoreDrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

PFN AsPfn(auto function) { return reinterpret_cast<PFN>(function); }

class CoreDevice final : public machine::PrinterDevice {
public:
    CoreDevice(PostScriptCoreDriver& driver, JobContent content, bool renderLater = false)
        : driver_(driver), content_(std::move(content)), renderLater_(renderLater)
    {
    }
    ~CoreDevice() override { Teardown(); }

    // Loads and binds the plug-in; false (the last error set) refuses the
    // context.
    bool Open(HANDLE printer, const std::u16string& printerName, const DEVMODEW* devmode);

    machine::PrinterSurface Surface() const override { return surface_; }
    // The printer's fonts: the "*Font" entries of its data file.
    std::vector<machine::PrinterDeviceFont> DeviceFonts() const override { return deviceFonts_; }
    bool StartDoc(const std::u16string& documentName, DWORD jobId) override;
    bool StartPage() override;
    bool SendPage() override;
    bool EndDoc(bool aborted) override;
    int Escape(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize) override;
    bool Reset(const DEVMODEW* devmode) override;

    bool Write(std::string_view bytes);
    void CoreEndDocCalled() { ++coreEndDocs_; }

private:
    bool Check(const char* call, HRESULT hr)
    {
        if (SUCCEEDED(hr)) return true;
        driver_.Note(std::string(call) + ": " + ResultName(hr));
        return false;
    }
    bool LoadPlugin();
    bool MakeJobDevmode(const DEVMODEW* from);
    // EnablePDEV over a device object for the job devmode.
    bool EnableDevice(DEVOBJ& devobj);
    void Command(DWORD index);
    void WriteHeader(const std::u16string& documentName);
    void WriteTrailer();
    // The job's own settings: the marked features and the sheet's layout,
    // read from the job devmode as the stream begins.
    void ReadJobSettings();
    std::string FeaturesOf(const std::vector<const char*>& sections) const;
    std::string CopiesSetting() const;
    std::string FontSubstitutes() const;
    std::string DeviceFontFor(const std::string& needed, const std::vector<std::u16string>& families) const;
    void EndSheet();
    void BeginStream();
    void Teardown();
    // The document of a context that renders later, rendered now by a
    // device of its own into the same job.
    bool RenderSpooledDocument();

    PostScriptCoreDriver& driver_;
    JobContent content_;
    HANDLE printer_ = nullptr;
    std::u16string printerName_;
    machine::PrinterSurface surface_;
    std::vector<machine::PrinterDeviceFont> deviceFonts_;
    win::ScopedModule module_;
    win::ScopedInterface<IPrintOemPS2> plugin_;
    win::ScopedInterface<IPrintCoreHelperPS> helper_;
    win::ScopedInterface<IPrintCorePS2> output_;
    bool driverEnabled_ = false;
    std::vector<BYTE> devmode_;
    // The plug-in keeps the device object by its address: a reset makes a
    // new one beside the old.
    std::unique_ptr<DEVOBJ> devobj_ = std::make_unique<DEVOBJ>();
    SURFOBJ surfobj_{};
    PFN_DrvStartDoc startDoc_ = CoreDrvStartDoc;
    PFN_DrvSendPage sendPage_ = CoreDrvSendPage;
    PFN_DrvEndDoc endDoc_ = CoreDrvEndDoc;
    PFN_DrvEscape escape_ = CoreDrvEscape;
    int pages_ = 0;
    int coreEndDocs_ = 0;
    bool writeFailed_ = false;
    bool streamBegun_ = false;
    std::u16string documentName_;
    std::vector<FeatureCode> features_;
    std::optional<SheetLayout> layout_;
    int cell_ = 0;         // the page's place on its sheet
    bool sheetOpen_ = false;
    // The document's pages in the order they go out (from 0), the place on
    // its sheet of each, and after which of them a sheet ends: back to
    // front reverses the sheets, a booklet folds them.
    std::vector<std::size_t> pageOrder_;
    std::vector<int> cells_;
    std::vector<bool> sheetEnds_;
    // A booklet's pages have no frame of the core's: the printer draws the
    // one the job asks for.
    bool booklet_ = false;
    void PlanPageOrder(bool backToFront);
    void PlanBooklet();
    std::size_t DocumentPage(int played) const;
    bool renderLater_ = false;
    std::vector<BYTE> givenDevmode_;
    DWORD jobId_ = 0;
    int spooledPages_ = 0;
};

// Collects one face name per TrueType family of the machine.
int CALLBACK AddTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM families)
{
    if ((type & TRUETYPE_FONTTYPE) != 0)
        reinterpret_cast<std::vector<std::u16string>*>(families)->emplace_back(font->lfFaceName);
    return 1;
}

// The size of a devmode given by the application, its driver extra with it.
std::vector<BYTE> CopyOfDevmode(const DEVMODEW* devmode)
{
    if (devmode == nullptr) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

std::string FourCharacters(DWORD code)
{
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
    return text + "'";
}

DWORD DwordAt(const void* input, DWORD size, DWORD offset)
{
    DWORD value = 0;
    if (input != nullptr && size >= offset + sizeof value)
        std::memcpy(&value, static_cast<const BYTE*>(input) + offset, sizeof value);
    return value;
}

// The record tags of a job-data block, read only inside it.
std::string BlockTags(const void* input, DWORD size)
{
    if (input == nullptr || size < Kvpf::kJobDataMinimumSize) return "no block";
    std::string tags;
    for (const JobDataRecordSize& record : JobDataRecords(input, size))
        tags += (tags.empty() ? "" : " ") + Hex(static_cast<DWORD>(record.tag));
    return tags.empty() ? "no records" : "records " + tags;
}

// One line for a private escape the rendering plug-in received.
std::string DescribeEscape(DWORD escape, const void* input, DWORD inputSize, const void* output, DWORD outputSize,
                           int answer)
{
    std::string line = FourCharacters(escape);
    switch (escape) {
    case 0x4650446Du:  // 'FPDm'
        line += " request " + std::to_string(DwordAt(input, inputSize, 0));
        if (output == nullptr)
            line += " (size)";
        else if (outputSize == 8)
            line += " (first DWORD " + std::to_string(answer > 0 ? DwordAt(output, outputSize, 0) : 0) + ")";
        else
            line += " (" + std::to_string(outputSize) + " bytes)";
        break;
    case 0x4650446Au:  // 'FPDj'
        line += " " + std::to_string(inputSize) + " bytes, " + BlockTags(input, inputSize);
        break;
    case 0x4650446Eu: {  // 'FPDn'
        std::u16string name(inputSize / 2, u'\0');
        if (input != nullptr) std::memcpy(name.data(), input, name.size() * 2);
        name.resize(std::min(name.size(), name.find(u'\0')));
        line += " " + machine::ToUtf8(name);
        break;
    }
    default:
        line += " {" + std::to_string(DwordAt(input, inputSize, 0)) + ", " + std::to_string(DwordAt(input, inputSize, 4)) +
                "}, " + std::to_string(inputSize) + " bytes";
        break;
    }
    return line + " -> " + std::to_string(answer);
}

BOOL CoreDrvEndDoc(SURFOBJ* surface, ULONG)
{
    CoreDevice* device = DeviceOf(surface);
    if (device == nullptr) return FALSE;
    device->CoreEndDocCalled();
    return TRUE;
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
    DWORD signature = 0, needed = 0;
    if (!Check("GetInfo", plugin_->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof signature, &needed))) return false;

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
    Kvpf::OemPrivateDevmode* given = from != nullptr ? Kvpf::GetOemPrivateDevmode(from, Kvpf::kCorePostScript) : nullptr;
    if (given != nullptr) {
        param.pPublicDMIn = const_cast<DEVMODEW*>(from);
        param.pOEMDMIn = given;
        param.pPublicDMOut = job;
        param.pOEMDMOut = Kvpf::GetOemPrivateDevmode(job, Kvpf::kCorePostScript);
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

    // The imageable area in micrometres, as the core reports the margins.
    const auto micrometres = [](int pixels, int dpi) { return static_cast<LONG>(static_cast<long long>(pixels) * 25400 / dpi); };
    RECTL area{micrometres(surface_.offsetX, surface_.dpiX), micrometres(surface_.offsetY, surface_.dpiY),
               micrometres(surface_.offsetX + surface_.printableWidth, surface_.dpiX),
               micrometres(surface_.offsetY + surface_.printableHeight, surface_.dpiY)};
    BOOL done = FALSE;
    Check("GetPDEVAdjustment", plugin_->GetPDEVAdjustment(devobj_.get(), PDEV_ADJUST_PAPER_MARGIN_TYPE, &area, sizeof area, &done));
    return true;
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
    devobj.pOEMDM = Kvpf::GetOemPrivateDevmode(job, Kvpf::kCorePostScript);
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

void CoreDevice::WriteHeader(const std::u16string& documentName)
{
    const std::string title =
        content_.document.title.empty() ? machine::ToUtf8(documentName) : content_.document.title;
    Write("%!PS-Adobe-3.0\r\n%%Title: " + title + "\r\n%%Creator: drvhost\r\n%%Pages: (atend)\r\n");
    if (content_.suppliedResources == SuppliedResources::InHeader) {
        Write(std::string("%%DocumentSuppliedResources: procset ") + kHostProcSet + "\r\n");
        Command(PSINJECT_DOCSUPPLIEDRES);
    } else {
        Write("%%DocumentSuppliedResources: (atend)\r\n");
    }
    Write("%%EndComments\r\n");
}

// The spooler form the devmode names when it is none of the data file's
// page sizes: its size in points goes the custom-size road.
void FormOutsideDataFile(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode, DWORD size,
                         double& width, double& length)
{
    width = length = 0;
    // A size of the user's own (a local form) stands in the paper fields.
    constexpr DWORD kPaperFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
    if ((devmode->dmFields & kPaperFields) == kPaperFields && devmode->dmPaperSize == DMPAPER_USER &&
        devmode->dmPaperWidth > 0 && devmode->dmPaperLength > 0) {
        width = devmode->dmPaperWidth * 72.0 / 254.0;
        length = devmode->dmPaperLength * 72.0 / 254.0;
        return;
    }
    if ((devmode->dmFields & DM_FORMNAME) == 0 || devmode->dmFormName[0] == 0) return;
    std::u16string form(devmode->dmFormName, std::find(devmode->dmFormName, devmode->dmFormName + CCHFORMNAME, u'\0'));
    LPCSTR* options = nullptr;
    DWORD count = 0;
    if (core->EnumOptions("PageSize", &options, &count) == S_OK) {
        const std::string name = machine::ToUtf8(form);
        for (DWORD i = 0; i < count; ++i)
            if (options[i] != nullptr && name == options[i]) return;
    }
    DWORD needed = 0;
    GetFormW(printer, form.data(), 1, nullptr, 0, &needed);
    if (needed < sizeof(FORM_INFO_1W)) return;
    std::vector<BYTE> buffer(needed);
    if (!GetFormW(printer, form.data(), 1, buffer.data(), needed, &needed)) return;
    FORM_INFO_1W info{};
    std::memcpy(&info, buffer.data(), sizeof info);
    // A form as large as the selected page size is that page size.
    const JobPaper selected = PaperOf(core, devmode, size, 0, 0);
    const double formWidth = info.Size.cx * 72.0 / 25400.0, formLength = info.Size.cy * 72.0 / 25400.0;
    if (!selected.custom && std::abs(selected.width - formWidth) < 1.5 && std::abs(selected.length - formLength) < 1.5)
        return;
    width = formWidth;
    length = formLength;
}

void CoreDevice::ReadJobSettings()
{
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    const auto size = static_cast<DWORD>(devmode_.size());
    double formWidth = 0, formLength = 0;
    FormOutsideDataFile(printer_, helper_.get(), devmode, size, formWidth, formLength);
    const JobPaper paper = PaperOf(helper_.get(), devmode, size, formWidth, formLength);
    features_ = MarkedFeatures(helper_.get(), devmode, size, paper);
    LPCSTR perSheet = nullptr;
    int pagesPerSheet = 1;
    booklet_ = false;
    if (helper_->GetOption(devmode, size, "%PagePerSheet", &perSheet) == S_OK && perSheet != nullptr) {
        // A booklet's sheet side holds two pages side by side, as two pages
        // a sheet do; only their order differs.
        booklet_ = std::strcmp(perSheet, "Booklet") == 0;
        pagesPerSheet = booklet_ ? 2 : std::atoi(perSheet);
    }
    const bool landscape = (devmode->dmFields & DM_ORIENTATION) != 0 && devmode->dmOrientation == DMORIENT_LANDSCAPE;
    const int scale = (devmode->dmFields & DM_SCALE) != 0 && devmode->dmScale > 0 ? devmode->dmScale : 100;
    const double width = paper.width > 0 ? paper.width : 595.26, length = paper.length > 0 ? paper.length : 841.86;
    layout_.emplace(width, length, landscape, pagesPerSheet, scale);
    const int dpi = devmode->dmPrintQuality > 0 ? devmode->dmPrintQuality : kDefaultResolution;
    layout_->SetDevice(dpi, paper.marginLeft, paper.marginTop);
    LPCSTR order = nullptr;
    if (booklet_)
        PlanBooklet();
    else
        PlanPageOrder(helper_->GetOption(devmode, size, "%PageOrder", &order) == S_OK && order != nullptr &&
                      std::strcmp(order, "BackToFront") == 0);
}

// Back to front, the pages go out last first, so that the stack lies in
// reading order face up; N-up sheets are composed from that sequence, so
// every sheet but the last is full, as the plug-in counts its sheets. The
// core knows the document's pages, as the real one knows the pages it
// spooled.
void CoreDevice::PlanPageOrder(bool backToFront)
{
    const std::size_t count = content_.document.PageCount();
    const auto perSheet = static_cast<std::size_t>(layout_->PagesPerSheet());
    pageOrder_.clear();
    cells_.clear();
    sheetEnds_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        pageOrder_.push_back(backToFront ? count - 1 - i : i);
        cells_.push_back(static_cast<int>(i % perSheet));
        sheetEnds_.push_back((i + 1) % perSheet == 0 || i + 1 == count);
    }
}

// A booklet folds its sheets in the middle: the pages, made up with blanks
// to a multiple of four, go two to a side so that the folded stack reads in
// order. Of M pages, the front of the k-th sheet holds pages M - 2k and
// 2k + 1 (from 1), its back 2k + 2 and M - 2k - 1. A blank leaves its place
// empty; a side of blanks alone is not printed.
void CoreDevice::PlanBooklet()
{
    const std::size_t count = content_.document.PageCount();
    const std::size_t made = (count + 3) / 4 * 4;
    pageOrder_.clear();
    cells_.clear();
    sheetEnds_.clear();
    for (std::size_t side = 0; side < made / 2; ++side) {
        const std::size_t k = side / 2;
        const std::size_t pages[2] = {side % 2 == 0 ? made - 2 * k : 2 * k + 2,
                                      side % 2 == 0 ? 2 * k + 1 : made - 2 * k - 1};
        for (int cell = 0; cell < 2; ++cell) {
            if (pages[cell] > count) continue;
            if (cell == 1 && pages[0] <= count) sheetEnds_.back() = false;
            pageOrder_.push_back(pages[cell] - 1);
            cells_.push_back(cell);
            sheetEnds_.push_back(true);
        }
    }
}

// The document's page that the played page (from 1) prints.
std::size_t CoreDevice::DocumentPage(int played) const
{
    const auto index = static_cast<std::size_t>(played - 1);
    return index < pageOrder_.size() ? pageOrder_[index] : index;
}

// The marked features of these sections, in their order.
std::string CoreDevice::FeaturesOf(const std::vector<const char*>& sections) const
{
    std::string text;
    for (const FeatureCode& feature : features_)
        for (const char* section : sections)
            if (feature.section == section) text += FeatureFrame(feature);
    return text;
}

// The job's copies and their collation, as the devmode asks them.
std::string CoreDevice::CopiesSetting() const
{
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    const int copies = (devmode->dmFields & DM_COPIES) != 0 && devmode->dmCopies > 1 ? devmode->dmCopies : 1;
    const bool collate = (devmode->dmFields & DM_COLLATE) != 0 && devmode->dmCollate == DMCOLLATE_TRUE;
    if (copies == 1) return {};
    return "featurebegin{\r\n<</NumCopies " + std::to_string(copies) + " /Collate " + (collate ? "true" : "false") +
           ">> setpagedevice\r\n}featurecleanup\r\n";
}

// The device font that the printer's substitution table gives for a font
// the document needs, when the font is one of a TrueType family of the
// machine (its PostScript name is the family's name without blanks, with a
// style after a hyphen) and the device font is one of the printer's; empty
// otherwise.
std::string CoreDevice::DeviceFontFor(const std::string& needed, const std::vector<std::u16string>& families) const
{
    const std::u16string* family = nullptr;
    std::size_t matched = 0;
    for (const std::u16string& candidate : families) {
        std::string name;
        for (char16_t c : candidate)
            if (c != u' ') name += c < 0x80 ? static_cast<char>(c) : '?';
        const bool same = needed == name || needed.rfind(name + "-", 0) == 0;
        if (same && name.size() > matched) {
            family = &candidate;
            matched = name.size();
        }
    }
    LPCWSTR device = nullptr;
    if (family == nullptr || helper_->GetFontSubstitution(family->c_str(), &device) != S_OK || device == nullptr)
        return {};
    const std::u16string chosen = device;
    const bool printerHasIt = std::any_of(deviceFonts_.begin(), deviceFonts_.end(),
                                          [&](const machine::PrinterDeviceFont& f) { return f.name == chosen; });
    return printerHasIt ? machine::ToUtf8(chosen) : std::string();
}

// A name that PostScript reads as one literal name: printable ASCII without
// blanks and delimiters, so a name from the document or the printer data
// cannot end the code it is written into.
bool IsPlainPostScriptName(const std::string& name)
{
    if (name.empty() || name.size() > 127) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c > ' ' && c < 0x7F && std::strchr("()<>[]{}/%", c) == nullptr;
    });
}

// The document's needed TrueType fonts that the printer's substitution table
// replaces with a device font: each name made the device font's, in the
// document's setup before the application's own, so that its findfont gets
// the device font. Only when the job's devmode asks for device fonts in
// place of TrueType fonts (DMTT_SUBDEV, also when it names no choice): a
// job that downloads its TrueType fonts, or draws them as bitmaps, keeps
// every face the document names.
std::string CoreDevice::FontSubstitutes() const
{
    if (content_.document.neededFonts.empty()) return {};
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    if ((devmode->dmFields & DM_TTOPTION) != 0 && devmode->dmTTOption != DMTT_SUBDEV) return {};
    std::vector<std::u16string> families;
    const win::ScopedWindowDc screen(nullptr);
    if (screen.get() != nullptr)
        EnumFontFamiliesW(screen.get(), nullptr, &AddTrueTypeFamily, reinterpret_cast<LPARAM>(&families));
    std::string text;
    for (const std::string& needed : content_.document.neededFonts) {
        const std::string device = DeviceFontFor(needed, families);
        if (!IsPlainPostScriptName(needed) || !IsPlainPostScriptName(device)) continue;
        text += "%%IncludeResource: font " + device + "\r\n/" + needed + "/" + device +
                " findfont dup length dict begin{1 index/FID ne{def}{pop pop}ifelse}forall currentdict end "
                "definefont pop\r\n";
    }
    return text;
}

void CoreDevice::WriteTrailer()
{
    Write("%%Trailer\r\n");
    Write(content_.document.trailer);
    Write("%%Pages: " + std::to_string(pages_) + "\r\n");
    if (content_.suppliedResources == SuppliedResources::AtEnd) {
        Write(std::string("%%DocumentSuppliedResources: procset ") + kHostProcSet + "\r\n");
        Command(PSINJECT_DOCSUPPLIEDRES);
    }
    Write("%%EOF\r\n");
}

bool CoreDevice::StartDoc(const std::u16string& documentName, DWORD jobId)
{
    if (renderLater_) {
        // The document is spooled now and rendered at its end.
        documentName_ = documentName;
        jobId_ = jobId;
        spooledPages_ = 0;
        return true;
    }
    pages_ = 0;
    cell_ = 0;
    sheetOpen_ = false;
    writeFailed_ = false;
    streamBegun_ = false;
    documentName_ = documentName;
    std::u16string name = documentName;
    if (!startDoc_(&surfobj_, name.data(), jobId)) {
        driver_.Note("DrvStartDoc refused the document");
        return false;
    }
    return true;
}

// The job's PostScript begins with its first page (or at its end when it has
// none), as the core driver writes it: by then the application has sent
// what the plug-in needs before the stream, such as its job data.
void CoreDevice::BeginStream()
{
    if (streamBegun_) return;
    streamBegun_ = true;
    Command(PSINJECT_BEGINSTREAM);
    WriteHeader(documentName_);
    Command(PSINJECT_BEGINDEFAULTS);
    ReadJobSettings();
    Write("%%BeginProlog\r\n");
    Command(PSINJECT_BEGINPROLOG);
    Write(std::string("%%BeginResource: procset ") + kHostProcSet + "\r\n" + kHostProlog +
          (layout_->PagesPerSheet() > 1 ? kStartPageOnSheet : kStartPageAlone) + "%%EndResource\r\n");
    Write(FeaturesOf({"Prolog"}));
    Write(content_.document.prolog);
    Command(PSINJECT_ENDPROLOG);
    Write("%%EndProlog\r\n%%BeginSetup\r\n");
    Command(PSINJECT_BEGINSETUP);
    Write(FeaturesOf({"DocumentSetup", "AnySetup"}));
    Write(CopiesSetting());
    Write(FontSubstitutes());
    Write(content_.document.setup);
    Command(PSINJECT_ENDSETUP);
    Write("%%EndSetup\r\n");
}

bool CoreDevice::StartPage()
{
    if (renderLater_) return true;
    BeginStream();
    ++pages_;
    const std::size_t page = DocumentPage(pages_);
    const auto played = static_cast<std::size_t>(pages_ - 1);
    if (played < cells_.size()) cell_ = cells_[played];
    Write("%%Page: " + std::to_string(page + 1) + " " + std::to_string(pages_) + "\r\n%%BeginPageSetup\r\n");
    const bool nup = layout_->PagesPerSheet() > 1;
    // An N-up sheet keeps its state in a save of its own, which its end
    // restores: what the plug-in does to the sheet at its first page holds
    // for all of the sheet's pages.
    if (nup && !sheetOpen_) Write("userdict/sheetsave save put\r\n");
    sheetOpen_ = true;
    Write(layout_->DeviceSetup(cell_));
    Command(PSINJECT_BEGINPAGESETUP);
    Write(FeaturesOf({"PageSetup"}));
    Write(nup ? "startpage\r\ngsave gsave mysetup concat colspRefresh\r\n" : "startpage\r\n");
    Command(PSINJECT_ENDPAGESETUP);
    Write("%%EndPageSetup\r\n");
    // The document's pages are written in their default user space: the
    // core draws them through the device space, as it draws an
    // application's calls.
    Write("gsave\r\n" + layout_->DeviceToPage());
    if (nup && !booklet_) Write(layout_->Border());
    std::string error;
    if (!content_.document.WritePage(page,
                                     [this](std::string_view piece) { return Write(piece); }, error) &&
        !error.empty()) {
        driver_.Note(error);
        writeFailed_ = true;
    }
    Write("grestore\r\n");
    return !writeFailed_;
}

bool CoreDevice::SendPage()
{
    if (renderLater_) {
        ++spooledPages_;
        return true;
    }
    if (layout_->PagesPerSheet() > 1) {
        // What is written at the end of an N-up page paints once per
        // logical page: it starts from the page's paper frame on the sheet.
        Write("pagesave restore\r\ngsave\r\n" + layout_->PaperFrame(cell_));
        Command(PSINJECT_SHOWPAGE);
        Write("grestore\r\n");
        const auto played = static_cast<std::size_t>(pages_ - 1);
        const bool sheetEnds = played < sheetEnds_.size() ? sheetEnds_[played] : cell_ + 1 == layout_->PagesPerSheet();
        ++cell_;
        if (sheetEnds) EndSheet();
        Write("%%PageTrailer\r\n");
    } else {
        Command(PSINJECT_SHOWPAGE);
        Write("pagesave restore\r\nfinalpage\r\nshowpage\r\n%%PageTrailer\r\n");
        sheetOpen_ = false;
    }
    const bool sent = sendPage_(&surfobj_) != FALSE;
    if (!sent) driver_.Note("DrvSendPage failed on page " + std::to_string(pages_));
    return sent && !writeFailed_;
}

bool CoreDevice::EndDoc(bool aborted)
{
    if (renderLater_) return aborted || RenderSpooledDocument();
    if (!aborted) {
        BeginStream();
        if (sheetOpen_) EndSheet();
        WriteTrailer();
        Command(PSINJECT_ENDSTREAM);
        // The core's own end of job for a printer that wants one.
        LPCSTR ctrlD = nullptr;
        if (helper_->GetOption(reinterpret_cast<DEVMODEW*>(devmode_.data()), static_cast<DWORD>(devmode_.size()),
                               "%CtrlDAfter", &ctrlD) == S_OK &&
            ctrlD != nullptr && std::strcmp(ctrlD, "True") == 0)
            Write("\x04");
    }
    const int before = coreEndDocs_;
    const bool ended = endDoc_(&surfobj_, aborted ? kEndDocAborted : 0) != FALSE;
    if (!ended) driver_.Note("DrvEndDoc failed");
    if (coreEndDocs_ == before) driver_.Note("the core driver's DrvEndDoc was not called");
    return ended && !writeFailed_;
}

void CoreDevice::EndSheet()
{
    Write("finalpage\r\nshowpage\r\nuserdict/sheetsave get restore\r\n");
    cell_ = 0;
    sheetOpen_ = false;
}

int CoreDevice::Escape(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize)
{
    const bool refused = std::find(content_.refusedEscapes.begin(), content_.refusedEscapes.end(), escape) !=
                         content_.refusedEscapes.end();
    const ULONG answer = refused ? static_cast<ULONG>(-1)
                                 : escape_(&surfobj_, escape, inputSize, const_cast<void*>(input), outputSize, output);
    // The private escapes ('FPD' and a letter) are the plug-ins' own.
    if ((escape >> 8) == 0x465044u)
        driver_.NoteEscape(printer_, DescribeEscape(escape, input, inputSize, output, outputSize,
                                                    static_cast<int>(answer)));
    return static_cast<int>(answer);
}

bool CoreDevice::RenderSpooledDocument()
{
    std::u16string path;
    std::error_code error;
    const bool named = Kvpf::GetHandOverFilePath(printer_, jobId_, path);
    const std::string hostPath = named ? machine::HostPath(path) : std::string();
    const bool handedOver = named && std::filesystem::exists(hostPath, error);
    driver_.NoteContext(printer_, handedOver ? "hand-over file " +
                                                   machine::ToUtf8(path.substr(path.find_last_of(u'\\') + 1)) +
                                                   " waits for the rendering plug-in"
                                             : "no hand-over file waits for the rendering plug-in");
    CoreDevice renderer(driver_, content_);
    const auto* devmode = givenDevmode_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(givenDevmode_.data());
    if (!renderer.Open(printer_, printerName_, devmode)) return false;
    bool done = renderer.StartDoc(documentName_, jobId_);
    for (int page = 0; done && page < spooledPages_; ++page) done = renderer.StartPage() && renderer.SendPage();
    done = renderer.EndDoc(!done) && done;
    if (handedOver)
        driver_.NoteContext(printer_, std::filesystem::exists(hostPath, error)
                                          ? "the hand-over file is still there after rendering"
                                          : "the rendering plug-in read the hand-over file (none left)");
    return done;
}

}  // namespace

std::vector<JobDataRecordSize> JobDataRecords(const void* input, DWORD size)
{
    std::vector<JobDataRecordSize> records;
    if (input == nullptr || size < Kvpf::kJobDataMinimumSize) return records;
    const auto* bytes = static_cast<const BYTE*>(input);
    std::size_t at = 8 + static_cast<std::size_t>(DwordAt(input, size, Kvpf::kJobDataHeaderSizeOffset));
    while (at + Kvpf::kJobDataRecordHeaderSize <= size) {
        std::int32_t tag = 0;
        DWORD length = 0;
        std::memcpy(&tag, bytes + at, sizeof tag);
        std::memcpy(&length, bytes + at + 4, sizeof length);
        if (tag == Kvpf::kJobDataEndTag) break;
        records.push_back({tag, length});
        at += Kvpf::kJobDataRecordHeaderSize + ((static_cast<std::size_t>(length) + 3) & ~std::size_t{3});
    }
    return records;
}

std::string DescribePrivateEscape(DWORD escape, const void* input, DWORD inputSize, const void* output,
                                  DWORD outputSize, int answer)
{
    return DescribeEscape(escape, input, inputSize, output, outputSize, answer);
}

void PostScriptCoreDriver::SetContent(JobContent content)
{
    std::lock_guard guard(lock_);
    content_ = std::move(content);
}

std::unique_ptr<machine::PrinterDevice> PostScriptCoreDriver::Open(HANDLE printer, const std::u16string& printerName,
                                                                   const DEVMODEW* devmode)
{
    JobContent content;
    {
        std::lock_guard guard(lock_);
        content = content_;
    }
    auto device = std::make_unique<CoreDevice>(*this, std::move(content), TakeRenderLater());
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
    return std::exchange(renderNextLater_, false);
}

ContextReport& PostScriptCoreDriver::ContextOf(HANDLE printer)
{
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
    const HRESULT hr = ui->Plugin()->DocumentEvent(printer, dc, event, inputSize, input, outputSize, output, &result);
    if (FAILED(hr)) {
        Note("DocumentEvent (" + DocumentEventName(event) + "): " + ResultName(hr));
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
        ContextReport& context = ContextOf(printer);
        if (event == DOCUMENTEVENT_STARTDOCPOST && input != nullptr && inputSize >= sizeof(DWORD))
            std::memcpy(&context.jobId, input, sizeof(DWORD));
        context.events.push_back(std::move(record));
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

std::string DocumentEventName(int event)
{
    static constexpr const char* kNames[] = {"",          "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE",
                                             "RESETDCPOST", "STARTDOC",  "STARTPAGE",    "ENDPAGE",
                                             "ENDDOC",    "ABORTDOC",    "DELETEDC",     "ESCAPE",
                                             "ENDDOCPOST", "STARTDOCPOST", "QUERYFILTER"};
    if (event >= 1 && event < static_cast<int>(std::size(kNames))) return kNames[event];
    return std::to_string(event);
}

std::string DescribeDocumentEvents(const std::vector<DocumentEventRecord>& events)
{
    std::string text;
    for (std::size_t i = 0; i < events.size();) {
        const DocumentEventRecord& record = events[i];
        std::size_t run = 1;
        while (i + run < events.size() && events[i + run].event == record.event &&
               events[i + run].result == record.result && events[i + run].filter == record.filter)
            ++run;
        if (!text.empty()) text += "; ";
        text += DocumentEventName(record.event) + " ";
        if (!record.filter.empty()) {
            for (std::size_t k = 0; k < record.filter.size(); ++k) {
                if (k != 0) text += ',';
                text += std::to_string(record.filter[k]);
            }
        } else {
            text += std::to_string(record.result);
        }
        if (run > 1) text += " x" + std::to_string(run);
        i += run;
    }
    return text;
}

namespace {

// The driver names this process registered a core driver for.
std::vector<std::u16string>& RegisteredDriverNames()
{
    static std::vector<std::u16string> names;
    return names;
}

}  // namespace

std::shared_ptr<PostScriptCoreDriver> RegisterCoreDriver(HANDLE printer, std::shared_ptr<PostScriptCoreDriver> driver)
{
    const std::u16string name = Kvpf::GetDriverName(printer);
    if (name.empty()) throw HostError("the spooler names no driver for the printer: " + WinErrorText(GetLastError()));
    if (!driver) driver = std::make_shared<PostScriptCoreDriver>();
    machine::RegisterPrinterDriver(name, driver);
    std::vector<std::u16string>& names = RegisteredDriverNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return driver;
}

void UnregisterCoreDrivers()
{
    for (const std::u16string& name : RegisteredDriverNames()) machine::RegisterPrinterDriver(name, nullptr);
    RegisteredDriverNames().clear();
}

}  // namespace host::coredriver
