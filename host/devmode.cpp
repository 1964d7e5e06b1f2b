// devmode: the core driver's devmode requests of the plug-in, made the way
// the UI plug-in's host makes them (one process lock around every request):
// the size of the private block, the default block (handed out from the
// printer data or the ".dxdm" file, else built from the description's
// defaults), the conversion of a devmode file's block and its merge, after
// which the public devmode receives the plug-in's rules. drvhost plays the
// PostScript core driver: a devmode file holds the public part, the core's
// private data and the plug-in's block.
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "devicemodelcontainer.h"
#include "devmodehandler.h"
#include "host/commands.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/settings_session.h"
#include "machine/printcore.h"
#include "privatedevmode.h"
#include "win/printoem.h"

namespace host {
namespace {

constexpr const char* kUsage = "devmode PRINTER_NAME size|default OUT|convert IN OUT|merge IN OUT";

// The UI plug-in's host serialises every devmode request of the process.
std::mutex g_devmodeLock;

// Where the core keeps the plug-in's block: right behind its own data,
// whatever the block holds; null when the devmode has no room for a header.
void* BlockPlace(std::vector<BYTE>& devmode, IPrintCoreHelper* core)
{
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    const std::size_t at = std::size_t{dm->dmSize} + machine::CoreDevmodeSize(core);
    if (at + Kvpf::kOemDevmodeHeaderSize > std::size_t{dm->dmSize} + dm->dmDriverExtra) return nullptr;
    return devmode.data() + at;
}

class DevmodeRequests {
public:
    explicit DevmodeRequests(const std::string& printerName)
        : printerName_(printerName),
          printer_(OpenPrinterOrThrow(printerName, PRINTER_ACCESS_USE)),
          core_(OpenPostScriptCore(printer_.get(), printerName)),
          handler_(printer_.get(), 2)
    {
        Kvpf::CoreDriverKind = Kvpf::kCorePostScript;
        param_.cbSize = sizeof param_;
        param_.hPrinter = printer_.get();
    }

    DWORD Size()
    {
        std::lock_guard<std::mutex> guard(g_devmodeLock);
        param_.cbBufSize = handler_.GetOemDevmodeSize();
        return param_.cbBufSize;
    }

    // OEMDM_DEFAULT: the stored default, else one built through the
    // settings model bound to the printer. Raises HostError on failure.
    std::vector<BYTE> Default(std::ostream& out)
    {
        const DWORD size = Size();
        std::vector<BYTE> publicPart = NewPublicDevmode();
        std::vector<BYTE> block(size, 0);
        std::lock_guard<std::mutex> guard(g_devmodeLock);
        param_.pPublicDMIn = reinterpret_cast<DEVMODEW*>(publicPart.data());
        param_.pOEMDMOut = block.data();
        param_.cbBufSize = size;
        HRESULT hr = handler_.PrepareDefaultDevmode(&param_, true);
        if (hr == S_OK) {
            out << "OEMDM_DEFAULT: the stored default (" << size << " bytes)\n";
        } else {
            SettingsSession session(printerName_, "", nullptr, SettingsSession::Start::Defaults);
            hr = handler_.BuildDefaultDevmode(&param_, &session.Manager());
            if (hr != S_OK) throw HostError("OEMDM_DEFAULT failed: " + ResultName(hr));
            out << "OEMDM_DEFAULT: a new default from the description (" << size
                << " bytes), stored in the printer data and the .dxdm file where this user may write\n";
        }
        return WithPluginBlock(core_.get(), publicPart, block.data(), size);
    }

    // OEMDM_CONVERT or OEMDM_MERGE of the input devmode into a devmode with
    // the current default block; a merge is followed by the public rules.
    std::vector<BYTE> ConvertOrMerge(std::vector<BYTE> input, bool merge, std::ostream& out)
    {
        std::vector<BYTE> output = Default(out);
        std::lock_guard<std::mutex> guard(g_devmodeLock);
        output = WithPluginBlock(core_.get(), input, BlockPlace(output, core_.get()), param_.cbBufSize);
        param_.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
        param_.pOEMDMIn = BlockPlace(input, core_.get());
        param_.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
        param_.pOEMDMOut = BlockPlace(output, core_.get());
        const HRESULT hr = merge ? handler_.MergeDevmode(&param_) : handler_.ConvertDevmode(&param_);
        out << (merge ? "OEMDM_MERGE: " : "OEMDM_CONVERT: ") << ResultName(hr) << "\n";
        if (hr != S_OK) throw HostError(std::string(merge ? "OEMDM_MERGE" : "OEMDM_CONVERT") + " failed");
        if (merge) {
            auto* block = static_cast<Kvpf::OemPrivateDevmode*>(param_.pOEMDMOut);
            handler_.ConvertPublicDevmode(param_.pPublicDMOut, block, core_.get());
            out << "Public devmode rules applied; initial settings pending: "
                << int{block->initialDefaultsPending} << "\n";
        }
        return output;
    }

private:
    std::vector<BYTE> NewPublicDevmode()
    {
        Kvpf::CDeviceModelContainer models;
        models.SetPublicDevmode(nullptr, false);
        return NewCoreDevmode(core_.get(), *models.GetModel(Kvpf::kPublicModel));
    }

    std::string printerName_;
    win::ScopedPrinter printer_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    Kvpf::CDevmodeHandler handler_;
    OEMDMPARAM param_{};
};

}  // namespace

int RunDevmode(const Arguments& args, std::ostream& out)
{
    const std::string usage = std::string("usage: drvhost ") + kUsage;
    if (args.size() < 2) throw UsageError(usage);
    const std::string& request = args[1];
    const std::size_t wanted = request == "size" ? 2 : request == "default" ? 3 : 4;
    if ((request != "size" && request != "default" && request != "convert" && request != "merge") ||
        args.size() != wanted)
        throw UsageError(usage);
    CheckPrinterName(args[0]);
    DevmodeRequests requests(args[0]);
    if (request == "size") {
        out << "OEMDM_SIZE: " << requests.Size() << " bytes\n";
        return kExitOk;
    }
    if (request == "default") {
        WriteDevmodeFile(args[2], requests.Default(out));
        out << "Devmode written to " << args[2] << "\n";
        return kExitOk;
    }
    std::vector<BYTE> input = ReadDevmodeFile(args[2]);
    const std::vector<BYTE> output = requests.ConvertOrMerge(std::move(input), request == "merge", out);
    WriteDevmodeFile(args[3], output);
    out << "Devmode written to " << args[3] << "\n";
    return kExitOk;
}

}  // namespace host
