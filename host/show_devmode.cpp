// show-devmode: a devmode file as the plug-ins see it: the private block's
// header, every value of the block read through the devmode accessor (no
// settings model), and the public devmode's fields.
#include <cstdio>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dmliteaccess.h"
#include "host/commands.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "privatedevmode.h"
#include "spooler/printercontext.h"
#include "support/convert.h"

namespace host {
namespace {

constexpr const char* kUsage = "show-devmode PRINTER_NAME FILE";

// One dump line: the name in a column of 25, "=  ", the value.
template <typename Value>
void Line(std::ostream& out, const char* name, const Value& value)
{
    out << std::left << std::setw(25) << name << std::right << "=  " << value << "\n";
}

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A value whose description protects it never shows in clear.
bool IsProtected(Kvpf::CDeviceDescription_PlugIn& description, const Kvpf::FeatureDataRecord& record)
{
    const char* security = nullptr;
    DWORD size = 0;
    return description.GetChildValue(&record.node, &security, &size, "*Security:", 0) == S_OK &&
           security != nullptr && std::string(security) == "Encrypt";
}

// A name field of 32 characters, up to its first zero.
std::string FixedText(const WCHAR (&field)[32])
{
    std::size_t length = 0;
    while (length < 32 && field[length] != 0) ++length;
    return Kvpf::WideToUtf8(std::u16string(field, length));
}

}  // namespace

void WritePublicDevmodeDump(std::ostream& out, const DEVMODEW& dm)
{
    out << "<PublicDevmode>\n";
    Line(out, "dmDeviceName", FixedText(dm.dmDeviceName));
    Line(out, "dmSpecVersion", dm.dmSpecVersion);
    Line(out, "dmDriverVersion", dm.dmDriverVersion);
    Line(out, "dmSize", dm.dmSize);
    Line(out, "dmDriverExtra", dm.dmDriverExtra);
    Line(out, "dmFields", dm.dmFields);
    Line(out, "dmOrientation", dm.dmOrientation);
    Line(out, "dmPaperSize", dm.dmPaperSize);
    Line(out, "dmPaperLength", dm.dmPaperLength);
    Line(out, "dmPaperWidth", dm.dmPaperWidth);
    Line(out, "dmScale", dm.dmScale);
    Line(out, "dmCopies", dm.dmCopies);
    Line(out, "dmDefaultSource", dm.dmDefaultSource);
    Line(out, "dmPrintQuality", dm.dmPrintQuality);
    Line(out, "dmColor", dm.dmColor);
    Line(out, "dmDuplex", dm.dmDuplex);
    Line(out, "dmYResolution", dm.dmYResolution);
    Line(out, "dmTTOption", dm.dmTTOption);
    Line(out, "dmCollate", dm.dmCollate);
    Line(out, "dmFormName", FixedText(dm.dmFormName));
    Line(out, "dmLogPixels", dm.dmLogPixels);
    Line(out, "dmBitsPerPel", dm.dmBitsPerPel);
    Line(out, "dmPelsWidth", dm.dmPelsWidth);
    Line(out, "dmPelsHeight", dm.dmPelsHeight);
    Line(out, "dmDisplayFlags", dm.dmNup);  // the same union member
    Line(out, "dmDisplayFrequency", dm.dmDisplayFrequency);
    Line(out, "dmICMMethod", dm.dmICMMethod);
    Line(out, "dmICMIntent", dm.dmICMIntent);
    Line(out, "dmMediaType", dm.dmMediaType);
    Line(out, "dmDitherType", dm.dmDitherType);
    Line(out, "dmReserved1", dm.dmReserved1);
    Line(out, "dmReserved2", dm.dmReserved2);
    Line(out, "dmPanningWidth", dm.dmPanningWidth);
    Line(out, "dmPanningHeight", dm.dmPanningHeight);
}

int RunShowDevmode(const Arguments& args, std::ostream& out)
{
    ExpectArgumentCount(args, 2, 2, kUsage);
    CheckPrinterName(args[0]);
    std::vector<BYTE> bytes = ReadDevmodeFile(args[1]);
    win::ScopedPrinter printer = OpenPrinterOrThrow(args[0], PRINTER_ACCESS_USE);
    std::unique_ptr<Kvpf::CPrinterContext> context = Kvpf::CPrinterContext::Bind(printer.get());
    if (!context || context->Description() == nullptr)
        throw HostError("\"" + args[0] + "\" has no device description");
    Kvpf::CoreDriverKind = Kvpf::kCorePostScript;
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    Kvpf::OemPrivateDevmode* block = Kvpf::GetOemPrivateDevmode(devmode, Kvpf::kCorePostScript);

    out << "<PrivateDevmodeHeader>\n";
    if (block == nullptr) {
        out << "no plug-in block (no \"KVPF\" block behind the core's data)\n";
    } else {
        Line(out, "size", block->size);
        Line(out, "signature", Hex(block->signature));
        Line(out, "version", Hex(block->version));
        Line(out, "sizeCopy", block->sizeCopy);
        Line(out, "signatureCopy", Hex(block->signatureCopy));
        Line(out, "versionCopy", Hex(block->versionCopy));
        Line(out, "initialDefaultsPending", int{block->initialDefaultsPending});
        Line(out, "usMeasure", int{block->usMeasure});
        const auto* start = reinterpret_cast<const BYTE*>(block);
        const DWORD inside = static_cast<DWORD>(bytes.data() + bytes.size() - start);

        Kvpf::CDMLiteAccess lite(printer.get(), context->Description(), devmode, block, nullptr);
        lite.LoadFeatureDataCache();
        lite.Rebind(devmode, block, inside);
        out << "<PrivateValues>\n";
        for (const Kvpf::FeatureDataRecord& record : lite.DevmodeList()) {
            std::string value;
            if (lite.GetOptionValue(record.keyword, value) != S_OK)
                value = "(no value)";
            else if (IsProtected(*context->Description(), record))
                value = "****";
            Line(out, record.keyword.c_str(), value);
        }
    }
    WritePublicDevmodeDump(out, *devmode);
    return kExitOk;
}

}  // namespace host
