#include "host/devmode_file.h"

#include <algorithm>
#include <cstring>

#include "devicemodelcontainer.h"
#include "devicemodelpublic.h"
#include "devmodehandler.h"
#include "host/coredriver/coredriverui.h"
#include "host/coredriver/corepublicdevmode.h"
#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "privatedevmode.h"
#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "win/spooler.h"

namespace host {

// The core driver, which sees none of the plug-ins' headers, knows their
// devmode block by the signature they give it.
static_assert(coredriver::kPluginSignature == Kvpf::kOemDevmodeSignature,
              "the core driver checks the plug-ins' own devmode signature");

namespace {

Kvpf::OemPrivateDevmode* PluginBlock(std::vector<BYTE>& devmode)
{
    if (devmode.size() < sizeof(DEVMODEW)) return nullptr;
    auto* block = Kvpf::GetOemPrivateDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()), Kvpf::kCorePostScript);
    if (block == nullptr || block->size < Kvpf::kOemDevmodeHeaderSize ||
        reinterpret_cast<BYTE*>(block) + block->size > devmode.data() + devmode.size())
        return nullptr;
    return block;
}

}  // namespace

bool HasOtherLayout(HANDLE printer, const std::vector<BYTE>& devmode)
{
    std::vector<BYTE> copy = devmode;
    const Kvpf::OemPrivateDevmode* block = PluginBlock(copy);
    return block != nullptr &&
           !Kvpf::CDevmodeHandler(printer, 2, Kvpf::kCorePostScript).IsCurrentLayout(block, block->size);
}

std::string CarryOverBlock(HANDLE printer, std::vector<BYTE>& from, std::vector<BYTE>& to)
{
    Kvpf::OemPrivateDevmode* out = PluginBlock(to);
    if (out == nullptr) throw HostError("the devmode has no plug-in block to carry values into");
    Kvpf::CDevmodeHandler handler(printer, 2, Kvpf::kCorePostScript);
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer;
    param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(from.data());
    param.pOEMDMIn = PluginBlock(from);
    param.pPublicDMOut = reinterpret_cast<DEVMODEW*>(to.data());
    param.pOEMDMOut = out;
    param.cbBufSize = out->size;
    if (param.pOEMDMIn == nullptr || handler.ConvertDevmode(&param) != S_OK)
        throw HostError("the devmode's plug-in block cannot be converted");
    if (handler.LastLayoutConversion() == Kvpf::CDevmodeHandler::LayoutConversion::kCarriedByKeyword)
        return "the plug-in block was written under an earlier description: " +
               std::to_string(handler.LastCarriedCount()) + " values carried over by keyword";
    return "the plug-in block was written under an unknown description: its values are the defaults";
}

void MarkCurrentLayout(HANDLE printer, std::vector<BYTE>& devmode)
{
    if (Kvpf::OemPrivateDevmode* block = PluginBlock(devmode))
        Kvpf::WriteLayoutIdentity(reinterpret_cast<BYTE*>(block),
                                  Kvpf::CDevmodeHandler(printer, 2, Kvpf::kCorePostScript).CurrentLayout().identity);
}

std::vector<BYTE> NewCoreDevmode(coredriver::CoreDriverUI& ui, Kvpf::CDeviceModel& publicModel)
{
    HANDLE printer = ui.Printer();
    IPrintCoreHelper* core = ui.CoreHelper();
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + machine::CoreDevmodeSize(core));
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    machine::InitCoreDevmode(core, devmode, static_cast<DWORD>(buffer.size()));
    Kvpf::WritePublicDefaults(publicModel, devmode, static_cast<DWORD>(buffer.size()));
    IPrintCoreHelperPS* postScript = ui.Helper();
    if (postScript != nullptr) {
        const auto size = static_cast<DWORD>(buffer.size());
        ResolveInitialDefaults(printer, postScript, devmode, size);
        // The plug-in's default block, merged once, sets the first settings
        // a new user gets (the profile's two-sided printing and colour) in
        // the core's settings; the devmode keeps them without the block,
        // which each command lays out for itself, and the public fields
        // follow the core's settings that changed.
        const CoreOptions before = ReadCoreOptions(postScript, devmode, size);
        const std::vector<BYTE> merged = ui.FreshDevmode(devmode);
        std::vector<BYTE> settled =
            machine::BuildCoreDevmode(core, reinterpret_cast<const DEVMODEW*>(merged.data()), nullptr, 0);
        if (settled.size() != buffer.size())
            throw HostError("the core cannot lay out the new devmode without the plug-in's block");
        buffer = std::move(settled);
        devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
        PublicFieldsFollowOptions(printer, postScript, devmode, ReadCoreOptions(postScript, devmode, size), &before);
    }
    // The job fields filled with their defaults count, as in the core
    // driver's own new devmode: the job's copies are collated as the
    // settings show "Collate" on before anyone touched it.
    devmode->dmFields |= kDefaultJobFieldBits;
    // Every other field the core keeps holds its setting, marked, as in
    // every devmode the core hands on.
    if (postScript != nullptr)
        TakeApplicationDevmode(printer, postScript, devmode, static_cast<DWORD>(buffer.size()));
    return buffer;
}

std::vector<BYTE> WithPluginBlock(IPrintCoreHelper* core, const std::vector<BYTE>& devmode, const void* block,
                                  DWORD blockSize)
{
    const auto* from = devmode.size() >= sizeof(DEVMODEW) ? reinterpret_cast<const DEVMODEW*>(devmode.data()) : nullptr;
    std::vector<BYTE> laidOut = machine::BuildCoreDevmode(core, from, block, blockSize);
    if (laidOut.empty())
        throw HostError("the plug-in block of " + std::to_string(blockSize) + " bytes does not fit a devmode");
    return laidOut;
}

std::vector<BYTE> NewCoreDevmode(coredriver::CoreDriverUI& ui)
{
    Kvpf::CDeviceModelContainer models;
    models.SetPublicDevmode(nullptr, false);
    return NewCoreDevmode(ui, *models.GetModel(Kvpf::kPublicModel));
}

std::vector<BYTE> WithNewPluginBlock(IPrintCoreHelper* core, const std::vector<BYTE>& devmode, DWORD blockSize)
{
    // Laid out as the plug-ins' devmode handler lays out a new block: whole
    // 32-bit words, stamped with this driver's version, so that the plug-ins
    // take its values over when they convert or merge it.
    blockSize = (std::max<DWORD>(blockSize, sizeof(Kvpf::OemPrivateDevmode)) + 3) & ~DWORD{3};
    std::vector<BYTE> block(blockSize, 0);
    Kvpf::OemPrivateDevmode header{};
    header.size = header.sizeCopy = blockSize;
    header.signature = header.signatureCopy = Kvpf::kOemDevmodeSignature;
    header.version = header.versionCopy = Kvpf::CDevmodeHandler::GetDriverVersion();
    std::memcpy(block.data(), &header, sizeof header);
    return WithPluginBlock(core, devmode, block.data(), blockSize);
}

std::vector<BYTE> ReadUserDevmode(HANDLE printer)
{
    // The record alone is offered first: a printer without a user devmode
    // answers with it.
    const Kvpf::SpoolerBlock record = Kvpf::ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 9, buffer, capacity, needed); },
        sizeof(PRINTER_INFO_9W));
    if (record.As<PRINTER_INFO_9W>() == nullptr)
        throw HostError("the spooler gives no user devmode: " + WinErrorText(record.error));
    PRINTER_INFO_9W info{};
    std::memcpy(&info, record.data.get(), sizeof info);
    const DEVMODEW* devmode = info.pDevMode;
    if (devmode == nullptr || devmode->dmSize != sizeof(DEVMODEW)) return {};
    const BYTE* first = reinterpret_cast<const BYTE*>(devmode);
    const std::size_t size = std::size_t{devmode->dmSize} + devmode->dmDriverExtra;
    if (first < record.data.get() || first + size > record.data.get() + record.size) return {};
    return std::vector<BYTE>(first, first + size);
}

void WriteUserDevmode(HANDLE printer, const std::vector<BYTE>& devmode)
{
    std::vector<BYTE> copy = devmode;
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(copy.data())};
    if (!SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0))
        throw HostError("the spooler does not keep the user's devmode: " + WinErrorText(GetLastError()));
}

std::vector<BYTE> ReadDevmodeFile(const std::string& path)
{
    const std::string named = "the devmode file " + ShownPath(path);
    const RegularHostFile file(path, "the devmode file", named + " is ", ", not a regular file", kMaxDevmodeFileBytes,
                               named + " is larger than " + std::to_string(kMaxDevmodeFileBytes) +
                                   " bytes, the largest a devmode can be");
    // The public part first: its sizes say how much more there is to read.
    std::vector<BYTE> bytes(sizeof(DEVMODEW));
    DEVMODEW head{};
    if (file.Size() >= bytes.size()) {
        file.ReadAt(0, reinterpret_cast<char*>(bytes.data()), bytes.size());
        std::memcpy(&head, bytes.data(), sizeof head);
    }
    const std::size_t size = std::size_t{head.dmSize} + head.dmDriverExtra;
    if (file.Size() < bytes.size())
        throw HostError(named + " holds no devmode (" + std::to_string(file.Size()) + " bytes)");
    if (head.dmSize != sizeof(DEVMODEW))
        throw HostError("the devmode in " + named + " has dmSize " + std::to_string(head.dmSize) +
                        ", and the printer's driver takes the DEVMODEW of dmSize " + std::to_string(sizeof(DEVMODEW)) +
                        " alone");
    if (size > file.Size())
        throw HostError("the devmode in " + named + " is cut short: its dmSize and dmDriverExtra give " +
                        std::to_string(size) + " bytes, and the file holds " + std::to_string(file.Size()));
    bytes.resize(size);
    if (size > sizeof(DEVMODEW))
        file.ReadAt(sizeof(DEVMODEW), reinterpret_cast<char*>(bytes.data()) + sizeof(DEVMODEW),
                    size - sizeof(DEVMODEW));
    return bytes;
}

void WriteDevmodeFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    WriteOutputFile(path, "the devmode file",
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace host
