/*
 * Loads the user-interface plug-in from the folder of the driver's data file, makes its object and
 * connects it to a core helper, then runs its devmode requests. A constructor goes through this in
 * a fixed order: library, object and signature, helper, publishing; a step that fails raises
 * HostError. JobDevmode builds a devmode with the plug-in's block in it, and FreshDevmode merges
 * that block once more. BeginSheetDevmode and EndSheetDevmode enclose an edit of the devmode and
 * share the helper's options and sheetStart_. With the Unidrv core helper_ stays empty, and the
 * option steps of both are skipped.
 */
#include "host/coredriver/coredriverui.h"

#include "host/coredriver/corepublicdevmode.h"
#include "host/host_error.h"
#include "host/spooler_queries.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "spooler/driverinfo.h"
#include "win/modules.h"

namespace host::coredriver {

win::ScopedModule LoadUiPlugin(HANDLE printer, const std::string& printerName)
{
    const Kvpf::CDriverInfo3 info(printer);
    if (info.GetInfo() == nullptr)
        throw HostError("cannot read the driver of " + ShownText(printerName) + ": " + WinErrorText(info.GetError()));
    const std::u16string dataFile = info.GetInfo()->pDataFile != nullptr ? info.GetInfo()->pDataFile : u"";
    // The plug-in lies beside the driver's data file, which the core reads.
    const std::u16string path = FolderOfDriverFile(dataFile) + kUiPluginName;
    // The scoped module owns the library and passes to the caller, who must keep it for as long as
    // an object made from it lives.
    win::ScopedModule module(LoadLibraryW(path.c_str()));
    if (!module)
        throw HostError("the user-interface plug-in " + ShownPath(machine::ToUtf8(path)) + " does not load: " +
                        WinErrorText(GetLastError()));
    return module;
}

// Asks the library's own class factory directly, so the plug-in needs no COM registration. The
// caller owns the reference put into `object`; the factory is released on return.
void CreateUiPluginObject(HMODULE module, REFCLSID classId, REFIID interfaceId, const char* interfaceName,
                          void** object)
{
    auto getClassObject = machine::ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (getClassObject == nullptr) throw HostError("the user-interface plug-in exports no DllGetClassObject");
    win::ScopedInterface<IClassFactory> factory;
    HRESULT hr = getClassObject(classId, IID_IClassFactory, factory.outVoid());
    if (FAILED(hr)) throw HostError("DllGetClassObject of the user-interface plug-in: " + ResultName(hr));
    hr = factory->CreateInstance(nullptr, interfaceId, object);
    if (FAILED(hr))
        throw HostError(std::string("IClassFactory::CreateInstance (") + interfaceName + "): " + ResultName(hr));
}

CoreDriverUI::CoreDriverUI(HANDLE printer, const std::string& printerName, CoreKind core)
    : printer_(printer), module_(LoadUiPlugin(printer, printerName))
{
    // If this or a later step throws, the destructor does not run: the members then go in the
    // reverse order of their declaration in the class.
    CreatePlugin();
    if (core == CoreKind::PostScript) {
        helper_ = OpenPostScriptCore(printer, printerName);
    } else {
        uniHelper_ = win::ScopedInterface<IPrintCoreHelperUni>(machine::CreateUnidrvCore());
        if (!uniHelper_) throw HostError("the Unidrv core cannot be made");
    }
    PublishCore();
}

CoreDriverUI::CoreDriverUI(HANDLE printer, const std::string& printerName, IPrintCoreHelperPS* core)
    : printer_(printer), module_(LoadUiPlugin(printer, printerName))
{
    CreatePlugin();
    // The caller keeps its own reference; this one is for helper_, which releases it in the
    // destructor. `core` must not be null.
    core->AddRef();
    helper_.reset(core);
    PublishCore();
}

void CoreDriverUI::CreatePlugin()
{
    CreateUiPluginObject(module_.get(), CLSID_OEMUI, IID_IPrintOemUI2, "IPrintOemUI2", plugin_.outVoid());
    DWORD needed = 0;
    // The signature is kept as well as checked: PluginBlock finds the plug-in's block in a devmode
    // by it. The check also refuses a plug-in whose GetInfo succeeds with another signature.
    const HRESULT hr = plugin_->GetInfo(OEMGI_GETSIGNATURE, &signature_, sizeof signature_, &needed);
    if (FAILED(hr) || signature_ != kPluginSignature)
        throw HostError("the user-interface plug-in's signature is not the driver's (GetInfo: " + ResultName(hr) +
                        ")");
}

void CoreDriverUI::PublishCore()
{
    // Held as a member, so the interface lasts as long as the plug-in's object it is published to.
    coreUI_ = win::ScopedInterface<IPrintCoreUI2>(machine::CreateCoreUI());
    // The helper first, then the core's user interface, as the core
    // publishes them.
    HRESULT hr = plugin_->PublishDriverInterface(CoreHelper());
    if (FAILED(hr)) throw HostError("PublishDriverInterface (core helper): " + ResultName(hr));
    hr = plugin_->PublishDriverInterface(coreUI_.get());
    if (FAILED(hr)) throw HostError("PublishDriverInterface (IPrintCoreUI2): " + ResultName(hr));
}

CoreDriverUI::~CoreDriverUI()
{
    // The plug-in's object goes before its library.
    plugin_.reset();
    // The core's interfaces go after the plug-in's object, whose last release may still use or
    // release those it was given.
    coreUI_.reset();
    helper_.reset();
    uniHelper_.reset();
    module_.reset();
}

// Fills in the fields common to all requests; callers set only the buffers. `param` is a reference
// so that what the plug-in writes back, such as the size BlockSize reads, reaches the caller.
HRESULT CoreDriverUI::DevMode(DWORD mode, OEMDMPARAM& param)
{
    param.cbSize = sizeof param;
    param.hPrinter = printer_;
    param.hModule = module_.get();
    return plugin_->DevMode(mode, &param);
}

DWORD CoreDriverUI::BlockSize()
{
    OEMDMPARAM param{};
    const HRESULT hr = DevMode(OEMDM_SIZE, param);
    // Anything but S_OK counts as failure in the devmode requests, so S_FALSE is refused too,
    // which FAILED would let through.
    if (hr != S_OK) throw HostError("OEMDM_SIZE failed: " + ResultName(hr));
    return param.cbBufSize;
}

// Works in two stages: the plug-in's default block is built into a new devmode, then the block
// that came with `from` is merged over it. With no `from`, or one without a block of this plug-in,
// the result keeps the defaults.
std::vector<BYTE> CoreDriverUI::JobDevmode(const DEVMODEW* from)
{
    const DWORD size = BlockSize();
    std::vector<BYTE> block(size, 0);
    // Without a devmode of the application the core starts from its own
    // defaults.
    std::vector<BYTE> coreDefaults;
    // Declared outside the condition because pPublicDMIn points into it during the OEMDM_DEFAULT
    // call.
    if (from == nullptr) coreDefaults = machine::BuildCoreDevmode(helper_.get(), nullptr, nullptr, 0);
    OEMDMPARAM param{};
    param.pPublicDMIn = from != nullptr ? const_cast<DEVMODEW*>(from) : reinterpret_cast<DEVMODEW*>(coreDefaults.data());
    param.pOEMDMOut = block.data();
    param.cbBufSize = size;
    HRESULT hr = DevMode(OEMDM_DEFAULT, param);
    if (hr != S_OK) throw HostError("OEMDM_DEFAULT failed: " + ResultName(hr));
    std::vector<BYTE> job = machine::BuildCoreDevmode(helper_.get(), from, block.data(), size);
    if (job.empty()) throw HostError("the plug-in's block of " + std::to_string(size) + " bytes does not fit a devmode");
    BYTE* given = from != nullptr ? PluginBlock(from) : nullptr;
    if (given == nullptr) return job;
    auto* output = reinterpret_cast<DEVMODEW*>(job.data());
    // The same param serves the second request, so each field the default request used is set
    // anew, the size included, as the plug-in may have changed it.
    param.pPublicDMIn = const_cast<DEVMODEW*>(from);
    param.pOEMDMIn = given;
    param.pPublicDMOut = output;
    param.pOEMDMOut = PluginBlock(output);
    param.cbBufSize = size;
    hr = DevMode(OEMDM_MERGE, param);
    if (hr != S_OK) throw HostError("OEMDM_MERGE failed: " + ResultName(hr));
    return job;
}

std::vector<BYTE> CoreDriverUI::FreshDevmode(const DEVMODEW* from)
{
    std::vector<BYTE> devmode = JobDevmode(from);
    MergeOwnBlock(devmode);
    return devmode;
}

std::vector<BYTE> CoreDriverUI::BeginSheetDevmode(const DEVMODEW* from, bool fresh)
{
    std::vector<BYTE> devmode = fresh ? FreshDevmode(from) : JobDevmode(from);
    if (helper_) {
        auto* edited = reinterpret_cast<DEVMODEW*>(devmode.data());
        // The helper takes the devmode's options first, as the steps below work on the helper. A
        // fresh devmode then has its public fields set from the core; otherwise the core is set
        // from the public fields.
        CopyCoreOptions(helper_.get(), edited, static_cast<DWORD>(devmode.size()), nullptr, 0);
        if (fresh)
            PublicFieldsFollowCore(printer_, helper_.get(), edited, nullptr);
        else
            CoreFollowsPublicFields(printer_, helper_.get(), edited);
        // Read after the two sides agree, so that EndSheetDevmode compares with the paper the
        // sheet really opened on.
        sheetStart_ = ReadCoreOptions(helper_.get(), nullptr, 0);
    }
    return devmode;
}

BYTE* CoreDriverUI::PluginBlock(const DEVMODEW* devmode) const
{
    return machine::PluginBlockOf(CoreHelper(), devmode, signature_);
}

void CoreDriverUI::MergeOwnBlock(std::vector<BYTE>& devmode)
{
    auto* job = reinterpret_cast<DEVMODEW*>(devmode.data());
    BYTE* own = PluginBlock(job);
    if (own == nullptr) return;
    const DWORD size = BlockSize();
    const BYTE* first = reinterpret_cast<const BYTE*>(own);
    // A block reaching past the end is left unmerged: in a devmode of 1000 bytes with the block at
    // 900, a size of 100 is merged, one of 120 is not.
    if (first + size > devmode.data() + devmode.size()) return;
    // The merge writes into the devmode it reads from, so its input is a copy of the block and of
    // the whole devmode; otherwise the plug-in could read fields it had already overwritten.
    const std::vector<BYTE> block(first, first + size);
    const std::vector<BYTE> publicPart(devmode.begin(), devmode.end());
    OEMDMPARAM param{};
    param.pPublicDMIn = const_cast<DEVMODEW*>(reinterpret_cast<const DEVMODEW*>(publicPart.data()));
    param.pOEMDMIn = const_cast<BYTE*>(block.data());
    param.pPublicDMOut = job;
    param.pOEMDMOut = own;
    param.cbBufSize = size;
    const HRESULT hr = DevMode(OEMDM_MERGE, param);
    if (hr != S_OK) throw HostError("OEMDM_MERGE failed: " + ResultName(hr));
}

void CoreDriverUI::EndSheetDevmode(std::vector<BYTE>& devmode)
{
    if (!helper_) return;
    auto* edited = reinterpret_cast<DEVMODEW*>(devmode.data());
    const auto size = static_cast<DWORD>(devmode.size());
    // The reverse of the copy in BeginSheetDevmode: the devmode is now the target. It comes before
    // the public fields are settled, and is repeated below if the paper changes the core's options
    // again.
    CopyCoreOptions(helper_.get(), nullptr, 0, edited, size);
    // The public fields of the core's features hold what the job prints;
    // the paper's follow a paper the sheet changed.
    const auto paper = sheetStart_.find("PageSize");
    PublicFieldsHoldCore(printer_, helper_.get(), edited, paper != sheetStart_.end() ? paper->second : "");
    // The paper the plug-in wrote into the public fields itself (a size of
    // the user's own) is validated as every devmode the user interface
    // hands back: the core's page size takes it.
    if (CoreFollowsPublicPaper(printer_, helper_.get(), edited)) CopyCoreOptions(helper_.get(), nullptr, 0, edited, size);
}

}  // namespace host::coredriver
