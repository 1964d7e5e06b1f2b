// devmode: the core driver's devmode requests of the plug-in, made through
// the printer's user-interface plug-in as the core driver's user interface
// makes them (the plug-in serialises every request of the process): the
// size of the private block, the default block (handed out from the printer
// data or the ".dxdm" file, else built from the description's defaults),
// the conversion of a devmode file's block and its merge, after which the
// public devmode receives the plug-in's rules. drvhost plays the PostScript
// core driver: a devmode file holds the public part, the core's private data
// and the plug-in's block.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "devicemodelcontainer.h"
#include "devmodehandler.h"
#include "host/commands.h"
#include "host/coredriver/coredriverui.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/utf8_text.h"
#include "host/printer_handle.h"
#include "machine/printcore.h"
#include "privatedevmode.h"
#include "win/printoem.h"

namespace host {
namespace {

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
        : printer_(OpenPrinterOrThrow(printerName, PRINTER_ACCESS_USE)), ui_(printer_.get(), printerName)
    {
    }

    DWORD Size() { return ui_.BlockSize(); }

    // OEMDM_DEFAULT: the stored default, else one the plug-in builds from
    // the description. Raises HostError on failure.
    std::vector<BYTE> Default(std::ostream& out)
    {
        const DWORD size = Size();
        std::vector<BYTE> block(size, 0);
        OEMDMPARAM param{};
        param.pOEMDMOut = block.data();
        param.cbBufSize = size;
        // Whether the plug-in will hand out a stored default, for the report:
        // asked before the public part is made, whose own default block the
        // plug-in may store.
        const bool stored = HasStoredDefault(param);
        std::vector<BYTE> publicPart = NewCoreDevmode(ui_);
        param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(publicPart.data());
        const HRESULT hr = ui_.DevMode(OEMDM_DEFAULT, param);
        if (hr != S_OK) throw HostError("OEMDM_DEFAULT failed: " + ResultName(hr));
        if (stored)
            out << "OEMDM_DEFAULT: the stored default (" << size << " bytes)\n";
        else
            out << "OEMDM_DEFAULT: a new default from the description (" << size
                << " bytes), stored in the printer data and the .dxdm file where this user may write\n";
        blockSize_ = size;
        return WithPluginBlock(ui_.Helper(), publicPart, block.data(), size);
    }

    // OEMDM_CONVERT or OEMDM_MERGE of the input devmode into a devmode with
    // the current default block; a merge is followed by the public rules.
    std::vector<BYTE> ConvertOrMerge(std::vector<BYTE> input, bool merge, std::ostream& out)
    {
        std::vector<BYTE> output = Default(out);
        IPrintCoreHelper* core = ui_.Helper();
        output = WithPluginBlock(core, input, BlockPlace(output, core), blockSize_);
        OEMDMPARAM param{};
        param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
        param.pOEMDMIn = BlockPlace(input, core);
        param.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
        param.pOEMDMOut = BlockPlace(output, core);
        param.cbBufSize = blockSize_;
        const HRESULT hr = ui_.DevMode(merge ? OEMDM_MERGE : OEMDM_CONVERT, param);
        out << (merge ? "OEMDM_MERGE: " : "OEMDM_CONVERT: ") << ResultName(hr) << "\n";
        if (hr != S_OK) throw HostError(std::string(merge ? "OEMDM_MERGE" : "OEMDM_CONVERT") + " failed");
        if (merge) {
            const auto* block = static_cast<const Kvpf::OemPrivateDevmode*>(param.pOEMDMOut);
            out << "Public devmode rules applied; initial settings pending: " << int{block->initialDefaultsPending}
                << "\n";
        }
        return output;
    }

private:
    // Reads the stores as the plug-in will, into a scratch block.
    bool HasStoredDefault(const OEMDMPARAM& request)
    {
        std::vector<BYTE> scratch(request.cbBufSize, 0);
        OEMDMPARAM probe = request;
        probe.cbSize = sizeof probe;
        probe.hPrinter = printer_.get();
        probe.pOEMDMOut = scratch.data();
        Kvpf::CDevmodeHandler stores(printer_.get(), 2, Kvpf::kCorePostScript);
        return stores.PrepareDefaultDevmode(&probe, true) == S_OK;
    }

    win::ScopedPrinter printer_;
    coredriver::CoreDriverUI ui_;
    DWORD blockSize_ = 0;
};

}  // namespace

int RunDevmode(const Arguments& args, std::ostream& out)
{
    const std::string& request = args[1];
    const std::size_t wanted = request == "size" ? 2 : request == "default" ? 3 : 4;
    if ((request != "size" && request != "default" && request != "convert" && request != "merge") ||
        args.size() != wanted)
        throw UsageError("the request is size, default OUT, convert IN OUT or merge IN OUT");
    CheckPrinterName(args[0]);
    if (request != "size") RequireOutputFile(args.back(), "the devmode file");
    DevmodeRequests requests(args[0]);
    if (request == "size") {
        out << "OEMDM_SIZE: " << requests.Size() << " bytes\n";
        return kExitOk;
    }
    if (request == "default") {
        WriteDevmodeFile(args[2], requests.Default(out));
        out << "Devmode written to " << ShownPath(args[2]) << "\n";
        return kExitOk;
    }
    std::vector<BYTE> input = ReadDevmodeFile(args[2]);
    const std::vector<BYTE> output = requests.ConvertOrMerge(std::move(input), request == "merge", out);
    WriteDevmodeFile(args[3], output);
    out << "Devmode written to " << ShownPath(args[3]) << "\n";
    return kExitOk;
}

}  // namespace host
